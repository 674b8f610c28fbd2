// The watch list's windows against the stand-in server: the watch dialog's
// quantity checks, the arrivals window's "Sepete Ekle" (no tick, a failure
// that keeps the window, success) and its ticks written as it closes, and
// the move window refusing a code its check did not find.
#include "ProgramUser.h"
#include "ScriptedPresenter.h"
#include "SepetCariDegisim.h"
#include "SepetCariDegisimForm.h"
#include "StandinServer.h"
#include "TakipListesiForm.h"
#include "TakipSayfalari.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Drives the watch-list windows against a StandinServer for a real customer, checking each outcome
// both through the message captured by ScriptedPresenter and through row counts in the server's
// tables. The slots run in declaration order and share one server, one connection and one user.
// The last slot relies on watch rows left behind by the earlier ones.
class TestTakipPencereleri : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void watchDialogQuantities_data();
    void watchDialogQuantities();
    void arrivalsWindow();
    void moveWindowRefusesAnUnknownCode();
    void customerPageListsAndDeletes();

private:
    // Returns the stock code at zero-based position sira among the '1VAR' rows of vw_liste, sorted
    // by STOK_KODU. Each test passes its own offset so that tests never add the same product
    // twice.
    QString urun(int sira) {
        return StandinServer::scalar(
                   m_db,
                   QStringLiteral("SELECT STOK_KODU FROM vw_liste WHERE STOK_DURUM='1VAR' ORDER BY "
                                  "STOK_KODU OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"),
                   {sira})
            .toString();
    }
    // Runs a single-value query and reads it as an int; used here only for COUNT(*) checks.
    int say(const QString& sql, const QVariantList& v) { return StandinServer::scalar(m_db, sql, v).toInt(); }

    // Owns the server for the whole run; m_db is opened on it once in initTestCase and every test
    // reuses that connection.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    TProgramUser m_user;
};

// Picks the lowest customer code that has no basket rows, no watch rows and no 'BAYI' prefix, so
// every count in later tests starts from zero for this user.
void TestTakipPencereleri::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("pencere"));
    QVERIFY(m_db.isOpen());
    m_user.CariKodu =
        StandinServer::scalar(m_db, QStringLiteral("SELECT MIN(CARI_KOD) FROM TB_CARISABIT WHERE "
                                                   "CARI_KOD NOT IN (SELECT cari_kodu FROM tb_sepet) "
                                                   "AND CARI_KOD NOT IN (SELECT CARI_KODU FROM "
                                                   "tb_stoktakiplistesi) AND CARI_KOD NOT LIKE 'BAYI%'"))
            .toString();
    // The same code serves as both the user code and the customer code of the test user.
    m_user.KullaniciKodu = m_user.CariKodu;
    m_user.Plasiyermi = QStringLiteral("H");
    m_user.TerninalNo = 1;
    // If no customer qualifies, MIN yields NULL, the code reads as empty, and the run stops here
    // rather than testing against the wrong rows.
    QVERIFY(!m_user.CariKodu.isEmpty());
}

void TestTakipPencereleri::watchDialogQuantities_data() {
    QTest::addColumn<QString>("yazilan");
    // The field keeps only digits, so typing "ab" leaves it empty while "0" stays visible. The
    // dialog must refuse both.
    QTest::addColumn<QString>("gorunen"); // what the field holds (it takes nothing else)
    QTest::addColumn<bool>("eklenir");
    QTest::newRow("empty") << QString() << QString() << false;
    QTest::newRow("zero") << QStringLiteral("0") << QStringLiteral("0") << false;
    QTest::newRow("letters") << QStringLiteral("ab") << QString() << false;
    QTest::newRow("seven") << QStringLiteral("7") << QStringLiteral("7") << true;
}

void TestTakipPencereleri::watchDialogQuantities() {
    QFETCH(QString, yazilan);
    QFETCH(QString, gorunen);
    QFETCH(bool, eklenir);
    // The first letter of the row tag is a char added to 30, so each row gets its own product:
    // "empty" gives 30 + 'e' (101) = 131 and "seven" gives 30 + 's' (115) = 145. A new row whose
    // tag starts with a letter already in use would reuse a product.
    const QString stok = urun(30 + QTest::currentDataTag()[0]);
    TTakipListesi liste([this] { return m_db; }, m_user);
    TfrmTakipListesiEkle d(liste, stok, QStringLiteral("Ürün"), {});
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QTest::keyClicks(d.miktarEdit(), yazilan);
    QCOMPARE(d.miktarEdit()->text(), gorunen);
    // Created before the click, so the message the click raises can be read afterwards from
    // lastMessage().
    ScriptedPresenter p;
    d.ekleButton()->click();
    // A row for this customer and product exists only when the quantity was accepted, so a refused
    // quantity must leave the table untouched.
    QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM tb_stoktakiplistesi WHERE CARI_KODU=? AND STOK_KODU=?"),
                 {m_user.CariKodu, stok}),
             eklenir ? 1 : 0);
    if (eklenir) {
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        // Again: the caution, and the dialog closes.
        TfrmTakipListesiEkle ikinci(liste, stok, QStringLiteral("Ürün"), {});
        // setText bypasses typing, and "3" is a valid quantity. The only thing left to refuse is
        // the row that already exists for this product.
        ikinci.miktarEdit()->setText(QStringLiteral("3"));
        ikinci.ekleButton()->click();
        QCOMPARE(p.lastMessage(), TfrmTakipListesiEkle::kZatenVar);
    } else {
        QCOMPARE(p.lastMessage(), TfrmTakipListesiEkle::kMiktarUyarisi);
        // A refused quantity keeps the dialog open and puts the focus back on the quantity field
        // for retyping.
        QVERIFY(d.isVisible());
        QCOMPARE(QApplication::focusWidget(), d.miktarEdit());
    }
}

void TestTakipPencereleri::arrivalsWindow() {
    TTakipListesi liste([this] { return m_db; }, m_user);
    // Offsets 50 and 51 keep these products apart from the dialog test's; a is never ticked, b is
    // ticked and moved.
    const QString a = urun(50), b = urun(51);
    QCOMPARE(*liste.ekle(a, 2), TTakipListesi::Ekleme::Eklendi);
    QCOMPARE(*liste.ekle(b, 3), TTakipListesi::Ekleme::Eklendi);
    ScriptedPresenter p;
    {
        // The window is built in a block so that it and its model are destroyed before gelenler()
        // is read again at 124.
        TTakipGelenModeli model(liste, *liste.gelenler());
        TfrmTakipListesiGelenler w(model);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // With no row ticked, "Sepete Ekle" only warns and the window stays open.
        w.sepeteEkleButton()->click();
        QCOMPARE(p.lastMessage(), TfrmTakipListesiGelenler::kOnaySiz);
        QVERIFY(w.isVisible());
        // A click on the second row's "Onay" cell, then "Vazgeç": written as it closes.
        const QModelIndex onay = model.index(1, TTakipGelenModeli::Onay);
        // The click lands on the centre of row 1's Onay cell in viewport coordinates, which is
        // what toggles the check state.
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, w.grid()->visualRect(onay).center());
        QCOMPARE(onay.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        w.vazgecButton()->click();
        QVERIFY(!w.isVisible());
    }
    // A fresh read from the list proves the tick set at 119 was stored when the window closed. The
    // same snapshot seeds the second window, so b starts ticked there.
    const auto gelen = liste.gelenler();
    QCOMPARE(gelen->at(1).onay, true);
    {
        // The second product already in the basket: the move fails, the
        // window stays with "Hata : ".
        StandinServer::query(
            m_db,
            QStringLiteral("INSERT INTO tb_sepet (cari_kodu,stok_kodu,miktar,plasiyermi,"
                           "plasiyer_kodu,terminal_no,cep_isk,kayit_id,sp_not,OZELFIYAT) VALUES "
                           "(?,?,1,'H','',1,0,?,'',0)"),
            {m_user.CariKodu, b, m_user.CariKodu});
        TTakipGelenModeli model(liste, *gelen);
        TfrmTakipListesiGelenler w(model);
        w.show();
        w.sepeteEkleButton()->click();
        QVERIFY(p.lastMessage().startsWith(QStringLiteral("Hata : ")));
        QVERIFY(w.isVisible());
        // Removing that basket row lets the second click succeed, and the same window then closes
        // accepted.
        StandinServer::query(m_db, QStringLiteral("DELETE FROM tb_sepet WHERE cari_kodu=?"),
                             {m_user.CariKodu});
        w.sepeteEkleButton()->click();
        QCOMPARE(p.lastMessage(), TfrmTakipListesiGelenler::kEklendi);
        QCOMPARE(w.result(), int(QDialog::Accepted));
    }
    // Exactly one basket row for b shows that the failed attempt left nothing behind.
    QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=? AND stok_kodu=?"),
                 {m_user.CariKodu, b}),
             1);
    // The moved product left the watch list; the other stays.
    QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM tb_stoktakiplistesi WHERE CARI_KODU=? AND STOK_KODU=?"),
                 {m_user.CariKodu, b}),
             0);
    // a was never ticked, so it stays on the watch list.
    QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM tb_stoktakiplistesi WHERE CARI_KODU=? AND STOK_KODU=?"),
                 {m_user.CariKodu, a}),
             1);
}

void TestTakipPencereleri::moveWindowRefusesAnUnknownCode() {
    TProgramUser pls;
    pls.KullaniciKodu = QStringLiteral("PLS01");
    pls.PlasiyerKodu = QStringLiteral("PLS01");
    pls.CariPlasiyerKodu = QStringLiteral("P01");
    pls.Plasiyermi = QStringLiteral("E");
    pls.CariKodu = QStringLiteral("BAYI01");
    // degisim is declared before w and is destroyed after it, so the pointer handed over in Baglam
    // stays valid for the window's whole life.
    const TSepetCariDegisim degisim([this] { return m_db; }, pls);
    TfrmSepetCariDegisim::Baglam b;
    b.degisim = &degisim;
    b.cariKod = pls.CariKodu;
    TfrmSepetCariDegisim w(std::move(b));
    w.show();
    ScriptedPresenter p;
    w.hedefKodEdit()->setText(QStringLiteral("YOK-9"));
    // Called directly to run the code check that normally follows editing; an unknown code leaves
    // the name field empty.
    w.hedefKontrol();
    QVERIFY(w.hedefIsimEdit()->text().isEmpty());
    w.degistirButton()->click();
    QCOMPARE(p.lastMessage(), TSepetCariDegisim::bulunamadiUyarisi(QStringLiteral("YOK-9")));
    QVERIFY(!w.aktarildi());
    // The current customer code in lower case draws kYeniKodUyarisi, not the not-found warning,
    // and as at 176 no move happens.
    w.hedefKodEdit()->setText(QStringLiteral("bayi01"));
    w.degistirButton()->click();
    QCOMPARE(p.lastMessage(), TSepetCariDegisim::kYeniKodUyarisi);
    QVERIFY(p.verify()); // no question was asked
}

void TestTakipPencereleri::customerPageListsAndDeletes() {
    TTakipListesi liste([this] { return m_db; }, m_user);
    QStringList eklenen;
    TTakipListesiSayfasi::Baglam b;
    b.liste = &liste;
    b.siparisEkle = [&eklenen](const QString& kod) { eklenen << kod; };
    TTakipListesiSayfasi sayfa(b);
    sayfa.Yenile();
    // Counts whatever watch rows earlier slots left for this customer, at least a and the "seven"
    // product, so n > 0 depends on those slots running first.
    const int n =
        say(QStringLiteral("SELECT COUNT(*) FROM tb_stoktakiplistesi WHERE CARI_KODU=?"), {m_user.CariKodu});
    QVERIFY(n > 0);
    QCOMPARE(sayfa.model().rowCount(), n);
    const QString ilk = sayfa.model().deger(0, QStringLiteral("STOK_KODU")).toString();
    QCOMPARE(sayfa.model().deger(0, QStringLiteral("STOK_DURUM")).toString(), QStringLiteral("Var"));
    // Emitting the signal stands in for a real double-click; the page hands the row's stock code
    // to siparisEkle, which here just records it.
    emit sayfa.grid()->doubleClicked(sayfa.model().index(0, 1));
    QCOMPARE(eklenen, QStringList{ilk});
    ScriptedPresenter p;
    // Answering no to the delete question keeps the row. Answering yes removes it from both the
    // model and the table.
    p.expectQuestion(false, TTakipListesiSayfasi::kSilSorusu);
    sayfa.satirSil(0);
    QCOMPARE(sayfa.model().rowCount(), n);
    p.expectQuestion(true, TTakipListesiSayfasi::kSilSorusu);
    sayfa.satirSil(0);
    QVERIFY(p.verify());
    QCOMPARE(sayfa.model().rowCount(), n - 1);
    QCOMPARE(say(QStringLiteral("SELECT COUNT(*) FROM tb_stoktakiplistesi WHERE CARI_KODU=? AND STOK_KODU=?"),
                 {m_user.CariKodu, ilk}),
             0);
}

QTEST_MAIN(TestTakipPencereleri)
#include "tst_takip_pencereleri.moc"
