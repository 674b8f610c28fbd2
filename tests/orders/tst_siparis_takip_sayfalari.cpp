// The order pages and the order detail window offscreen, over the
// stand-in server: what a user sees on the "Sipariş" page, the "Sipariş
// Onay" tab (lock pictures, hint, selection over a refresh, a locked order),
// the detail window (figures, grade, red lines, a line deleted), and pages
// that several subsystems share as tabs.
#include "KontrolDurumlari.h"
#include "ManualClock.h"
#include "ModalDialog.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "Rapor.h"
#include "ScriptedPresenter.h"
#include "SiparisAgacModeli.h"
#include "SiparisAktarim.h"
#include "SiparisDetayForm.h"
#include "SiparisOnay.h"
#include "SiparisTakip.h"
#include "SiparisTakipSayfalari.h"
#include "SqlErpLink.h"
#include "StandinServer.h"
#include "TestDir.h"

#include <QAbstractItemModelTester>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// Each private slot is a QtTest case, run in declaration order after initTestCase. All cases share
// one server and one database, so data that one case changes is seen by later cases: the insert in
// the approval test, the deleted detail line and the transferred order.
class TestSiparisTakipSayfalari : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before every other case; a failed check here skips the rest, since no
    // database would be open.
    void initTestCase();
    void orderPageLoadsTabsOnShow();
    void approvalTabShowsLocksAndKeepsSelection();
    void lockedOrderOpensNothing();
    void detailWindowFollowsALineDelete();
    void detailWindowTransfer_data();
    void detailWindowTransfer();
    void sharedPageShowsEveryPageAsATab();
    void approvalGridLayoutSurvivesARestart();

private:
    // Returns the highest siparis_no matching a raw SQL condition appended after WHERE, so the
    // argument must be a complete boolean expression. When no row matches, MAX yields NULL and
    // toInt gives 0, which is why callers check no > 0.
    int siparisNo(const QString& where) const {
        return StandinServer::scalar(m_db,
                                     QStringLiteral("SELECT MAX(siparis_no) FROM tb_siparis WHERE ") + where)
            .toInt();
    }
    // Created in initTestCase and kept for the whole run so that m_db stays reachable.
    std::unique_ptr<StandinServer> m_server;
    // Each model gets its connection through a lambda capturing this, so it always returns this
    // member.
    QSqlDatabase m_db;
    // A customer user (Plasiyermi "H"); the order page must then hide its order-operations button.
    TProgramUser m_bayi;
    // A user of type 2, used for the detail window and the transfer.
    TProgramUser m_destek;
    // Left at its defaults; the detail test relies on that keeping the accounting-approval button
    // hidden.
    TProperties m_props;
};

void TestSiparisTakipSayfalari::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("sayfalar"));
    QVERIFY(m_db.isOpen());
    m_bayi.CariKodu = QStringLiteral("BAYI01");
    m_bayi.KullaniciKodu = QStringLiteral("BAYI01");
    m_bayi.Plasiyermi = QStringLiteral("H");
    m_destek.KullaniciTipi = 2;
    m_destek.KullaniciKodu = QStringLiteral("DESTEK");
}

void TestSiparisTakipSayfalari::orderPageLoadsTabsOnShow() {
    TSiparisTakip takip([this] { return m_db; }, m_bayi);
    TSiparisSayfasi::Baglam b;
    b.takip = &takip;
    // With today fixed at 2026-06-15, the range below runs from 2025-01-01 to 2026-12-31, the
    // start of the previous year to the end of the current one.
    b.bugun = [] { return QDate(2026, 6, 15); };
    b.plasiyerMi = [] { return false; };
    QStringList izlenen; // what "Takip Listesine Ekle" was handed
    // The lambda captures izlenen by reference; it stays valid because both live in this
    // function's scope.
    b.takipListesineEkle = [&izlenen](const QString& kod, const QString& ad) { izlenen << kod << ad; };
    TSiparisSayfasi sayfa(b);
    QCOMPARE(sayfa.ilkTarih()->date(), QDate(2025, 1, 1));
    QCOMPARE(sayfa.sonTarih()->date(), QDate(2026, 12, 31));
    QCOMPARE(sayfa.sekmeler()->tabText(0), QStringLiteral("Onaylanmamış Siparişler"));
    QCOMPARE(sayfa.sekmeler()->tabText(1), QStringLiteral("Onaylanmış Siparişler"));
    QCOMPARE(sayfa.sekmeler()->tabText(2), QStringLiteral("Sipariş Bakiyeleri"));
    // Nothing is read before the page is shown: the unapproved list is still closed.
    QVERIFY(!takip.siparisler(false).acikMi());
    sayfa.show();
    // Called explicitly after show(); this is the call that opens the first tab's list.
    sayfa.sayfaGosterildi();
    QVERIFY(takip.siparisler(false).acikMi());
    QVERIFY(!sayfa.siparisIslemleriButton()->isVisible()); // a customer
    // The first order is current; its lines show under "Stok Bilgileri".
    TSiparisSekmesi* sekme = sayfa.siparisSekmesi(false);
    QCOMPARE(sekme->seciliSiparis(), 0);
    // The line grid's row count is taken under its root index, so it counts only the current
    // order's lines and matches satirSayisi(0).
    QCOMPARE(sekme->satirGrid()->model()->rowCount(sekme->satirGrid()->rootIndex()),
             takip.siparisler(false).satirSayisi(0));
    // The expected header keeps its trailing space; the comparison is exact.
    QCOMPARE(sekme->satirGrid()->model()->headerData(7, Qt::Horizontal).toString(),
             QStringLiteral("Kdv Dahil Net Tutar "));
    // The approved list opens only when its tab becomes current.
    sayfa.sekmeler()->setCurrentIndex(1);
    QVERIFY(takip.siparisler(true).acikMi());
    QCOMPARE(takip.siparisler(true).siparisSayisi(), 2);
    sayfa.sekmeler()->setCurrentIndex(2);
    // The count of 10 comes from the seeded data.
    QCOMPARE(sayfa.bakiyeGrid()->model()->rowCount(), 10); // transferred orders' 4, the merge demo's 6
    // "Takip Listesine Ekle" hands the balance line's product to the watch list.
    sayfa.bakiyeGrid()->setCurrentIndex(sayfa.bakiyeGrid()->model()->index(1, 0));
    // The action is found by object name; the QVERIFY stops the case before a null pointer could
    // be triggered.
    auto* takipEylemi =
        sayfa.bakiyeGrid()->findChild<QAction*>(QStringLiteral("bakiyeTakipListesineEkleAction"));
    QVERIFY(takipEylemi);
    takipEylemi->trigger();
    // One trigger appends exactly two entries: the product code, then its name.
    QCOMPARE(izlenen.size(), 2);
    QCOMPARE(izlenen.at(0), takip.bakiyeler().deger(1, QStringLiteral("stok_kodu")).toString());
    QVERIFY(!izlenen.at(0).isEmpty() && !izlenen.at(1).isEmpty());
    // Another customer: the lists are emptied and read again.
    sayfa.musteriDegisti();
    // Getting the same 10 rows after the reload shows that reading again does not append to the
    // old rows.
    QCOMPARE(sayfa.bakiyeGrid()->model()->rowCount(), 10); // transferred orders' 4, the merge demo's 6
}

void TestSiparisTakipSayfalari::approvalTabShowsLocksAndKeepsSelection() {
    ManualClock clock;
    TSiparisOnay onay([this] { return m_db; }, clock);
    TSiparisOnaySayfasi::Baglam b;
    b.onay = &onay;
    TSiparisOnaySayfasi sayfa(b);
    QCOMPARE(sayfa.windowTitle(), QStringLiteral("Sipariş Onay"));
    sayfa.show();
    sayfa.sayfaGosterildi();
    QTableView* grid = sayfa.grid();
    // The tester checks the model's invariants on every change, including the refresh after the
    // insert, and reports failures through QtTest.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const int n = grid->model()->rowCount();
    QVERIFY(n >= 10);
    QVERIFY(grid->isColumnHidden(0)); // "Sebep"
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Sipariş No"));
    QCOMPARE(grid->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("Kilit"));
    int kilitli = -1;
    for (int i = 0; i < n; ++i) {
        const QModelIndex k = grid->model()->index(i, 6);
        // Every lock cell carries an icon and no display text; the lock state is read from
        // AccessibleTextRole, and locked rows also carry a tooltip.
        QVERIFY(!k.data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(k.data(Qt::DisplayRole).toString().isEmpty());
        if (k.data(Qt::AccessibleTextRole).toString() == QLatin1String("Kilitli")) {
            kilitli = i;
            QVERIFY(!k.data(Qt::ToolTipRole).toString().isEmpty());
        }
        // Column 18 may hold only the two states allowed for listed orders.
        const QString durum = grid->model()->index(i, 18).data().toString();
        QVERIFY2(durum == QStringLiteral("Beklemede") || durum == QStringLiteral("Hata Aktarılamadı"),
                 qPrintable(durum));
    }
    // The seeded data must hold at least one locked order for the checks above to run.
    QVERIFY(kilitli >= 0);
    QVERIFY(sayfa.altBilgi()->text().contains(QStringLiteral("Sipariş Sayısı: %1").arg(n)));
    // Two rows selected; a new order arrives; the refresh keeps them.
    grid->selectionModel()->select(grid->model()->index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(3, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The selection is kept as order numbers, not row positions, so it can be compared after rows
    // shift in the refresh.
    const QList<qlonglong> secili = sayfa.seciliSiparisler();
    QCOMPARE(secili.size(), 2);
    QSqlQuery ekle = StandinServer::query(
        m_db, QStringLiteral("INSERT INTO tb_siparis (cari_kodu, kayit_carikodu, tarih, onaylanmis, kilitli) "
                             "VALUES ('BAYI04', 'BAYI04', GETDATE(), 'H', 'H')"));
    QVERIFY2(ekle.isActive(), qPrintable(ekle.lastError().text()));
    // After re-reading, the new unlocked, unapproved order adds exactly one row: n + 1.
    sayfa.Yenile();
    QCOMPARE(grid->model()->rowCount(), n + 1);
    QCOMPARE(sayfa.seciliSiparisler(), secili);
    // Removes the inserted order so that later cases see the original counts; the result is not
    // checked.
    StandinServer::query(m_db, QStringLiteral("DELETE FROM tb_siparis WHERE cari_kodu = 'BAYI04'"));
}

// The approval grid's widths and hidden columns are kept by column name
// across a restart; a hidden column comes back with its last width.
void TestSiparisTakipSayfalari::approvalGridLayoutSurvivesARestart() {
    TestDir dir;
    const QString dosya = dir.file(QStringLiteral("duzen.ini"));
    ManualClock clock;
    TSiparisOnay onay([this] { return m_db; }, clock);
    TSiparisOnaySayfasi::Baglam b;
    b.onay = &onay;
    // The values are stored under this prefix plus the column name, e.g.
    // "SiparisOnay/siparisOnayGridi/siparis_not/genislik".
    const QString grid = QStringLiteral("SiparisOnay/siparisOnayGridi");
    {
        // The inner block destroys the store and the page before the file is read again, which
        // acts as the restart.
        auto depo = KontrolDurumDeposu::dosyada(dosya);
        TSiparisOnaySayfasi sayfa(b);
        sayfa.duzeniBagla(*depo, grid);
        sayfa.grid()->setColumnWidth(12, 333); // "Cari İsim"
        // The width is set before the column is hidden, so 150 is what the hidden column must
        // remember.
        sayfa.grid()->setColumnWidth(16, 150); // "Siparis Not", then hidden
        sayfa.grid()->setColumnHidden(16, true);
        // sakla writes the file and reports success.
        QVERIFY(depo->sakla());
    }
    auto depo = KontrolDurumDeposu::dosyada(dosya);
    // The file is checked directly, before any page is bound to it.
    QCOMPARE(depo->deger(grid + QStringLiteral("/siparis_not/genislik")).toInt(), 150);
    TSiparisOnaySayfasi sayfa(b);
    sayfa.duzeniBagla(*depo, grid);
    QCOMPARE(sayfa.grid()->columnWidth(12), 333);
    QVERIFY(sayfa.grid()->isColumnHidden(16));
    // Column 0 is hidden by the page itself, whatever the stored layout says.
    QVERIFY(sayfa.grid()->isColumnHidden(0)); // hidden by design, stays so
    sayfa.grid()->setColumnHidden(16, false);
    // Unhiding restores the width saved while the column was hidden.
    QCOMPARE(sayfa.grid()->columnWidth(16), 150);
}

void TestSiparisTakipSayfalari::lockedOrderOpensNothing() {
    ManualClock clock;
    TSiparisOnay onay([this] { return m_db; }, clock);
    TSiparisOnaySayfasi::Baglam b;
    b.onay = &onay;
    QList<int> acilan;
    // Records each order number the page asks to open.
    b.siparisAc = [&acilan](int no) { acilan << no; };
    TSiparisOnaySayfasi sayfa(b);
    sayfa.show();
    // Yenile loads the list directly, without sayfaGosterildi.
    sayfa.Yenile();
    ScriptedPresenter p;
    for (int i = 0; i < sayfa.grid()->model()->rowCount(); ++i) {
        sayfa.grid()->setCurrentIndex(sayfa.grid()->model()->index(i, 1));
        // The lock is read from the list's kilitli column, where "E" means locked.
        const bool kilitli =
            onay.liste().deger(i, QStringLiteral("kilitli")).toString() == QLatin1String("E");
        const int once = acilan.size();
        sayfa.acButton()->click();
        // A locked row adds nothing to acilan; an unlocked row adds one entry.
        QCOMPARE(acilan.size(), once + (kilitli ? 0 : 1));
        if (kilitli)
            QCOMPARE(p.lastMessage(), QStringLiteral("Sipariş Kilitlenmiş işlem yapamazsınız..."));
    }
}

void TestSiparisTakipSayfalari::detailWindowFollowsALineDelete() {
    // A waiting order of another customer with three lines, one of them
    // with a fourth discount.
    const int no =
        siparisNo(QStringLiteral("onaylanmis = 'H' AND kilitli = 'H' AND muhasebe_onay IS NULL AND "
                                 "cari_kodu LIKE '120.%' AND (SELECT COUNT(*) FROM tb_siparisdetay D "
                                 "WHERE D.siparis_no = tb_siparis.siparis_no) = 3 AND EXISTS (SELECT 1 "
                                 "FROM tb_siparisdetay D WHERE D.siparis_no = tb_siparis.siparis_no AND "
                                 "D.isk4 > 0)"));
    QVERIFY(no > 0);
    auto detay = std::make_unique<TSiparisDetay>([this] { return m_db; }, m_destek, m_props);
    detay->SiparisNo = no;
    TFrmSiparisDetay::Baglam b;
    TFrmSiparisDetay pencere(std::move(detay), b);
    QCOMPARE(pencere.windowTitle(), QStringLiteral("Sipariş Detay"));
    // The fields are empty until doldur reads the order.
    pencere.doldur();
    QCOMPARE(pencere.alan(QStringLiteral("siparis_no"))->text(), QString::number(no));
    QVERIFY(!pencere.puanLabel()->text().isEmpty());
    // isVisibleTo is used because the window is never shown, so isVisible would be false for every
    // button.
    QVERIFY(!pencere.muhasebeOnayButton()->isVisibleTo(&pencere)); // MuhasebeOnay off
    QVERIFY(pencere.siparisSilButton()->isVisibleTo(&pencere));
    QTableView* satirlar = pencere.satirGrid();
    QCOMPARE(satirlar->model()->rowCount(), 3);
    // The line with a fourth discount is red.
    bool kirmizi = false;
    // Any one red line in column 1 is enough.
    for (int i = 0; i < 3; ++i)
        kirmizi = kirmizi ||
                  satirlar->model()->index(i, 1).data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red);
    QVERIFY(kirmizi);
    const QString once = pencere.alan(QStringLiteral("genel_toplam"))->text();
    ScriptedPresenter p;
    // The question is answered yes, so the delete goes ahead; this removes a line from the shared
    // data.
    p.expectQuestion(true, QStringLiteral("Satır silinecek eminmisiniz..."));
    // The current row, row 0, is the line that SatirSil deletes.
    satirlar->setCurrentIndex(satirlar->model()->index(0, 1));
    pencere.SatirSil();
    QVERIFY(p.verify());
    QCOMPARE(satirlar->model()->rowCount(), 2);
    // The grand total is recomputed after the delete.
    QVERIFY(pencere.alan(QStringLiteral("genel_toplam"))->text() != once);
    // The grade label is refreshed to the detail object's recomputed grade.
    QCOMPARE(pencere.puanLabel()->text(), pencere.detay().puan());
}

void TestSiparisTakipSayfalari::detailWindowTransfer_data() {
    QTest::addColumn<QString>("siparis"); // which waiting order
    QTest::addColumn<QString>("belgeNo"); // typed into the number field
    QTest::addColumn<bool>("soru");       // the question is asked
    QTest::addColumn<bool>("cevap");      // and answered
    QTest::addColumn<QString>("mesaj");   // the last message
    QTest::addColumn<QString>("durum");   // the order's state after
    // Orders with no accounting-approval value at all.
    const QString sade = QStringLiteral("muhasebe_onay IS NULL");
    // A 14-character number is refused before any question; focus returns to the number field and
    // the order stays "H".
    QTest::newRow("14 characters: cursor in the number, nothing asked")
        << sade << QStringLiteral("PNC12345678901") << false << false << QString() << QStringLiteral("H");
    // With MuhasebeOnay on, an order marked 'H' for accounting is refused with a message and no
    // question.
    QTest::newRow("awaiting accounting approval")
        << QStringLiteral("muhasebe_onay = 'H'") << QString() << false << false
        << QStringLiteral("Muhasebe Onayından sonra netsise çevirebilirsiniz....") << QStringLiteral("H");
    QTest::newRow("declined: nothing written")
        << sade << QString() << true << false << QString() << QStringLiteral("H");
    // An empty number is filled from the "PNC" series and the order becomes "E".
    QTest::newRow("numbered from the series and transferred")
        << sade << QString() << true << true
        << QStringLiteral("Sipariş hatasız bir şekilde Netsis'e aktarıldı...") << QStringLiteral("E");
}

void TestSiparisTakipSayfalari::detailWindowTransfer() {
    QFETCH(QString, siparis);
    QFETCH(QString, belgeNo);
    QFETCH(bool, soru);
    QFETCH(bool, cevap);
    QFETCH(QString, mesaj);
    QFETCH(QString, durum);
    // Rows run in order; only the last row changes an order's state.
    const int no = siparisNo(
        QStringLiteral("onaylanmis = 'H' AND kilitli = 'H' AND cari_kodu LIKE '120.%' AND ") + siparis);
    QVERIFY(no > 0);
    TProperties props;
    // MuhasebeOnay drives the second row; SeriNo with SeriOtomatik drives the automatic numbering
    // in the last row.
    props.MuhasebeOnay = true;
    props.SeriNo = QStringLiteral("PNC");
    props.SeriOtomatik = true;
    props.AktarimSirketi = StandinServer::erpDatabase();
    erp::SqlErpAyarlari a;
    a.baglanti = [this] { return m_db; };
    // The report writer does nothing and reports success.
    a.yazici = [](const Rapor&) -> Result<void> { return {}; };
    TSiparisAktarim aktarim([this] { return m_db; }, erp::sqlErpFabrikasi(a), m_destek, props);
    auto detay = std::make_unique<TSiparisDetay>([this] { return m_db; }, m_destek, props);
    detay->SiparisNo = no;
    TFrmSiparisDetay::Baglam b;
    b.aktarim = &aktarim;
    TFrmSiparisDetay pencere(std::move(detay), b);
    pencere.doldur();
    // In most rows the text is empty, so the series numbering applies.
    pencere.erpBelgeNo()->setText(belgeNo);
    ScriptedPresenter p;
    // The expected question is registered only for rows where it should appear.
    if (soru)
        p.expectQuestion(cevap, QStringLiteral("Sipariş Netsis'e Aktarılacak. Eminmisiniz"));
    pencere.netsiseAktarButton()->click();
    QVERIFY(p.verify());
    QCOMPARE(p.lastMessage(), mesaj);
    if (belgeNo.size() == 14)
        QCOMPARE(pencere.focusWidget(), pencere.erpBelgeNo());
    // The window closes once the question was answered.
    QCOMPARE(pencere.result() == QDialog::Accepted, soru);
    QCOMPARE(StandinServer::scalar(
                 m_db, QStringLiteral("SELECT onaylanmis FROM tb_siparis WHERE siparis_no = ?"), {no})
                 .toString(),
             durum);
    // For a transferred order, the number in the field is 15 characters long, starts with "PNC"
    // and is written to entegre_no.
    if (durum == QLatin1String("E")) {
        const QString numara = pencere.erpBelgeNo()->text();
        QCOMPARE(numara.size(), 15);
        QVERIFY(numara.startsWith(QLatin1String("PNC")));
        QCOMPARE(StandinServer::scalar(
                     m_db, QStringLiteral("SELECT entegre_no FROM tb_siparis WHERE siparis_no = ?"), {no})
                     .toString(),
                 numara);
    }
}

void TestSiparisTakipSayfalari::sharedPageShowsEveryPageAsATab() {
    TSekmeliSayfa ortak(Sayfa::SatisDestek);
    ManualClock clock;
    TSiparisOnay onay([this] { return m_db; }, clock);
    TSiparisOnaySayfasi::Baglam b;
    b.onay = &onay;
    // Pages are added in order, and tab indexes follow the order of the ekle calls.
    auto* ilk = new TSiparisOnaySayfasi(b);
    ortak.ekle(ilk);
    ortak.ekle(new TSevkSayfasi(onay, true, nullptr, {}));
    // A page without a title holding one tab of its own gives that tab's text.
    auto* baska = new TBosSayfa(Sayfa::SatisDestek);
    // The inner tab widget is a child of baska, so it can supply that page's tab text.
    auto* ic = new QTabWidget(baska);
    ic->addTab(new QWidget, QStringLiteral("BA - BS"));
    ortak.ekle(baska);
    QCOMPARE(ortak.sekmeler()->count(), 3);
    QCOMPARE(ortak.sekmeler()->tabText(0), QStringLiteral("Sipariş Onay"));
    QCOMPARE(ortak.sekmeler()->tabText(1), QStringLiteral("Sevke Hazır"));
    QCOMPARE(ortak.sekmeler()->tabText(2), QStringLiteral("BA - BS"));
    ortak.show();
    // sekmeyiOneGetir is called while another tab is current, so switching back to index 0 is its
    // doing.
    ortak.sekmeler()->setCurrentIndex(2);
    sekmeyiOneGetir(ilk);
    QCOMPARE(ortak.sekmeler()->currentIndex(), 0);
    // ilk was made current only through its tab, so its list was read on being shown.
    QVERIFY(onay.liste().acikMi()); // shown: the list was read
}

// QTEST_MAIN supplies main for this case class; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestSiparisTakipSayfalari)
#include "tst_siparis_takip_sayfalari.moc"
