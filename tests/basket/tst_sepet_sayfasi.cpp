// The basket page offscreen against the stand-in server: totals shown,
// selector, "Tümünü Seç", approving a line when the focus moves on or the
// page is hidden, deleting, emptying, the context menu by role, changing a
// line by double-click, and the model's own checks.
#include "GridAktarici.h"
#include "MusteriSecim.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "Sepet.h"
#include "SepetDeposu.h"
#include "SepetModeli.h"
#include "SepetSayfasi.h"
#include "StandinServer.h"
#include "TestDir.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QtTest>

namespace {

// Formats with the Turkish locale to two decimals. For example, 1234.5 becomes "1.234,50" and 0
// becomes "0,00", the text the empty basket shows.
QString tl(double v) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2);
}

// `sayfa` refers to `sepet`, which refers to `depo` and `user`. Members are destroyed in reverse
// order, so the page goes first and the objects it uses outlive it.
struct Kurulum {
    TProgramUser user;
    std::unique_ptr<TSepetDeposu> depo;
    std::unique_ptr<TSepet> sepet;
    std::unique_ptr<TSepetSayfasi> sayfa;
    // Every product code passed to the page's siparisEkle callback, in call order.
    QStringList eklenen; // siparisEkle calls
    // Read on each call to karsilanabilirGoster, so a test can flip it between SepetAc calls.
    bool karsilanabilir = false;
};

} // namespace

// Each case builds its own page for a customer with no lines, so counts and totals come only from
// that case's writes.
class TestSepetSayfasi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void modelPassesTheTester();
    void openShowsTheTotalsAndFooter();
    void emptyBasketShowsZeros();
    void selectorSwitchesTheScope();
    void approveAllAndItsCaption();
    void tickIsPostedWhenTheFocusMovesOn();
    void tickIsPostedWhenThePageIsHidden();
    void deleteLineAsksFirst();
    void emptyBasketAsksFirst();
    void contextMenuByRole_data();
    void contextMenuByRole();
    void doubleClickChangesTheLine();
    void customerWhoMayNotOrder();
    void gridCarriesTheProductRules_data();
    void gridCarriesTheProductRules();
    void equivalentsHintIsTheLongText();
    void salesSupportExportsTheGrid();
    void gridTakesTheConfiguredColours();

private:
    // Without `plasiyer`, the login is the customer itself with type 0. With it, the login is
    // PLS01 with the given `tip`.
    std::unique_ptr<Kurulum> kur(const QString& cari, bool plasiyer = false, int tip = 1,
                                 const GridEylemleri* gridEylemleri = nullptr);
    QString bosCari();
    QString urun(int sira);
    QString depoUrunu(const QString& kosul);

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    int m_cariSira = 0;
};

void TestSepetSayfasi::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("sayfa"));
    QVERIFY(m_db.isOpen());
}

// Lists customers without basket lines and with a non-empty KOSUL_KODU, in descending code order.
// It returns the row at m_cariSira and advances the index, or empty when the list is shorter.
QString TestSepetSayfasi::bosCari() {
    QSqlQuery q = StandinServer::query(
        m_db, QStringLiteral("SELECT CARI_KOD FROM TB_CARISABIT WHERE CARI_KOD NOT IN (SELECT cari_kodu FROM "
                             "tb_sepet) AND KOSUL_KODU <> '' ORDER BY CARI_KOD DESC"));
    for (int i = 0; q.next(); ++i)
        if (i == m_cariSira) {
            ++m_cariSira;
            return q.value(0).toString();
        }
    return {};
}

// The priced product at offset `sira` in code order. It is stable while the table is unchanged, so
// calling urun(14) again gives the same code.
QString TestSepetSayfasi::urun(int sira) {
    return StandinServer::scalar(
               m_db,
               QStringLiteral("SELECT STOK_KODU FROM TB_STOKSABIT WHERE LISTE_FIAT > 0 ORDER "
                              "BY STOK_KODU OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"),
               {sira})
        .toString();
}

// The first priced product whose main-warehouse row (D) meets a condition.
QString TestSepetSayfasi::depoUrunu(const QString& kosul) {
    return StandinServer::scalar(
               m_db,
               QStringLiteral("SELECT S.STOK_KODU FROM TB_STOKSABIT S JOIN TB_STOKDEPO D ON D.STOK_KODU = "
                              "S.STOK_KODU AND D.DEPO_KODU = 1 WHERE S.LISTE_FIAT > 0 AND ") +
                   kosul + QStringLiteral(" ORDER BY S.STOK_KODU"))
        .toString();
}

std::unique_ptr<Kurulum> TestSepetSayfasi::kur(const QString& cari, bool plasiyer, int tip,
                                               const GridEylemleri* gridEylemleri) {
    auto k = std::make_unique<Kurulum>();
    k->user.CariKodu = cari;
    k->user.KullaniciKodu = plasiyer ? QStringLiteral("PLS01") : cari;
    k->user.Plasiyermi = plasiyer ? QStringLiteral("E") : QStringLiteral("H");
    k->user.PlasiyerKodu = plasiyer ? QStringLiteral("PLS01") : QString();
    k->user.KullaniciTipi = plasiyer ? tip : 0;
    k->user.TerninalNo = 1;
    // The store reaches the shared test connection through the lambda at each use.
    k->depo = std::make_unique<TSepetDeposu>([this] { return m_db; }, k->user);
    k->sepet = std::make_unique<TSepet>(*k->depo, k->user);
    TSepetSayfasi::Baglantilar b;
    // `k` is moved out on return, but the Kurulum it owns stays at the same address. The lambdas
    // therefore capture that raw pointer, which stays valid while the returned object lives.
    Kurulum* kp = k.get();
    b.siparisEkle = [kp](const QString& kod) {
        kp->eklenen << kod;
        return true;
    };
    b.karsilanabilirGoster = [kp] { return kp->karsilanabilir; };
    b.gridEylemleri = gridEylemleri;
    k->sayfa = std::make_unique<TSepetSayfasi>(*k->sepet, std::move(b));
    // A fixed size gives the grid room to lay out, which visualRect and grab rely on.
    k->sayfa->resize(1200, 700);
    return k;
}

void TestSepetSayfasi::modelPassesTheTester() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(1), 2, 0, {}, 0, 0}));
    QVERIFY(k->depo->yaz({urun(2), 3, 0, {}, 0, 0}));
    // The tester is attached before SepetAc, so the model changes made while loading are checked
    // as well.
    QAbstractItemModelTester tester(k->sayfa->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    k->sayfa->SepetAc();
    QCOMPARE(k->sayfa->model()->rowCount(), 2);
    const int onay = SepetModeli::kolonIndeksi(QStringLiteral("sp_onay"));
    // Only the approval column is user-checkable. Column 1 must not be editable.
    QVERIFY(k->sayfa->model()->flags(k->sayfa->model()->index(0, onay)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(k->sayfa->model()->flags(k->sayfa->model()->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(k->sayfa->model()->headerData(onay, Qt::Horizontal).toString(), QStringLiteral("Onay"));
}

void TestSepetSayfasi::openShowsTheTotalsAndFooter() {
    const QString cari = bosCari();
    auto k = kur(cari);
    // Set before the page opens, so the group box is shown.
    k->karsilanabilir = true;
    QVERIFY(k->depo->yaz({urun(3), 2, 0, {}, 0, 0}));
    QVERIFY(k->depo->yaz({urun(4), 1200, 0, {}, 0, 0}));
    k->sayfa->show();
    // Each total box must show the basket's own total formatted by tl, so the page and TSepet
    // agree.
    k->sayfa->SepetAc();
    const TSepet::AltToplamlar& t = k->sepet->toplamlar();
    QVERIFY(t.genelToplam > 0);
    QCOMPARE(k->sayfa->brutTutar()->text(), tl(t.brutTutar));
    QCOMPARE(k->sayfa->iskonto()->text(), tl(t.iskonto));
    QCOMPARE(k->sayfa->araToplam()->text(), tl(t.araToplam));
    QCOMPARE(k->sayfa->kdv()->text(), tl(t.kdv));
    QCOMPARE(k->sayfa->genelToplam()->text(), tl(t.genelToplam));
    QVERIFY(k->sayfa->karsilanabilirGroupBox()->isVisible());
    // The quantities 2 and 1200 add up to 1202, shown with the Turkish thousands separator as
    // "1.202".
    QCOMPARE(k->sayfa->toplamMiktarLabel()->text(), QStringLiteral("T.Miktar 1.202"));
    QCOMPARE(k->sayfa->satirSayisiLabel()->text(), QStringLiteral("2"));
    k->karsilanabilir = false;
    k->sayfa->SepetAc();
    QVERIFY(!k->sayfa->karsilanabilirGroupBox()->isVisible());
}

void TestSepetSayfasi::emptyBasketShowsZeros() {
    auto k = kur(bosCari());
    k->sayfa->SepetAc();
    for (QLineEdit* e : {k->sayfa->brutTutar(), k->sayfa->iskonto(), k->sayfa->araToplam(), k->sayfa->kdv(),
                         k->sayfa->genelToplam()})
        QCOMPARE(e->text(), QStringLiteral("0,00"));
    QCOMPARE(k->sayfa->satirSayisiLabel()->text(), QStringLiteral("0"));
}

void TestSepetSayfasi::selectorSwitchesTheScope() {
    const QString cari = bosCari();
    auto k = kur(cari);
    // The same customer through a representative login. Both lines land in one basket under
    // different recorders.
    auto baska = kur(cari, true);
    QVERIFY(k->depo->yaz({urun(5), 1, 0, {}, 0, 0}));
    QVERIFY(baska->depo->yaz({urun(6), 1, 0, {}, 0, 0}));
    k->sayfa->show();
    // The whole basket is the default scope and shows both lines. The user's-basket choice shows
    // only `k`'s own line and switches the TSepet scope.
    QVERIFY(k->sayfa->tumSepetRadio()->isChecked());
    k->sayfa->SepetAc();
    QCOMPARE(k->sayfa->model()->rowCount(), 2);
    k->sayfa->kullaniciSepetiRadio()->click();
    QCOMPARE(k->sayfa->model()->rowCount(), 1);
    QVERIFY(!k->sepet->tumSepet());
    k->sayfa->tumSepetRadio()->click();
    QCOMPARE(k->sayfa->model()->rowCount(), 2);
}

void TestSepetSayfasi::approveAllAndItsCaption() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(7), 1, 0, {}, 0, 0}));
    QVERIFY(k->depo->yaz({urun(8), 1, 0, {}, 0, 0}));
    k->sayfa->show();
    k->sayfa->SepetAc();
    QCheckBox* c = k->sayfa->tumunuSecCheckBox();
    // The box starts checked, since both written lines are approved.
    QVERIFY(c->isChecked());
    // Unchecking clears sp_onay on every line in the table and swaps the caption to the opposite
    // action.
    c->click();
    QCOMPARE(c->text(), QStringLiteral("Tümünü Boşalt"));
    QCOMPARE(StandinServer::scalar(
                 m_db, QStringLiteral("SELECT SUM(sp_onay) FROM tb_sepet WHERE cari_kodu=?"), {cari})
                 .toInt(),
             0);
    // Nothing approved: the totals are zero, the lines still listed.
    QCOMPARE(k->sayfa->genelToplam()->text(), QStringLiteral("0,00"));
    QCOMPARE(k->sayfa->model()->rowCount(), 2);
    c->click();
    QCOMPARE(c->text(), QStringLiteral("Tümünü Seç"));
    QCOMPARE(StandinServer::scalar(
                 m_db, QStringLiteral("SELECT SUM(sp_onay) FROM tb_sepet WHERE cari_kodu=?"), {cari})
                 .toInt(),
             2);
}

void TestSepetSayfasi::tickIsPostedWhenTheFocusMovesOn() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(9), 1, 0, {}, 0, 0}));
    k->sayfa->show();
    k->sayfa->SepetAc();
    QTableView* g = k->sayfa->grid();
    const int onay = SepetModeli::kolonIndeksi(QStringLiteral("sp_onay"));
    // Makes the approval cell current, so the edit below stays pending instead of being written.
    g->setCurrentIndex(k->sayfa->model()->index(0, onay));
    QVERIFY(k->sayfa->model()->setData(k->sayfa->model()->index(0, onay), Qt::Unchecked, Qt::CheckStateRole));
    // Still pending: nothing written yet.
    QCOMPARE(
        StandinServer::scalar(m_db, QStringLiteral("SELECT sp_onay FROM tb_sepet WHERE cari_kodu=?"), {cari})
            .toInt(),
        1);
    // Moving to the next column writes the pending tick. Afterwards nothing is pending and the
    // cell keeps its new state.
    g->setCurrentIndex(k->sayfa->model()->index(0, onay + 1));
    QCOMPARE(
        StandinServer::scalar(m_db, QStringLiteral("SELECT sp_onay FROM tb_sepet WHERE cari_kodu=?"), {cari})
            .toInt(),
        0);
    QVERIFY(!k->sayfa->model()->bekleyenOnay());
    QCOMPARE(k->sayfa->model()->index(0, onay).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
}

void TestSepetSayfasi::tickIsPostedWhenThePageIsHidden() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(10), 1, 0, {}, 0, 0}));
    k->sayfa->show();
    k->sayfa->SepetAc();
    const int onay = SepetModeli::kolonIndeksi(QStringLiteral("sp_onay"));
    // Here the focus never moves. Hiding the page alone must write the pending change.
    QVERIFY(k->sayfa->model()->setData(k->sayfa->model()->index(0, onay), Qt::Unchecked, Qt::CheckStateRole));
    k->sayfa->hide();
    QCOMPARE(
        StandinServer::scalar(m_db, QStringLiteral("SELECT sp_onay FROM tb_sepet WHERE cari_kodu=?"), {cari})
            .toInt(),
        0);
}

void TestSepetSayfasi::deleteLineAsksFirst() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(11), 1, 0, {}, 0, 0}));
    k->sayfa->show();
    k->sayfa->SepetAc();
    ScriptedPresenter p;
    // A "no" answer keeps the line, and a "yes" answer deletes it and zeroes the totals. The third
    // trigger finds no line, so no question is scripted for it.
    p.expectQuestion(false, QStringLiteral("Satır silinecek eminmisiniz..."));
    k->sayfa->satirSilAction()->trigger();
    QCOMPARE(k->sayfa->model()->rowCount(), 1);
    p.expectQuestion(true, QStringLiteral("Satır silinecek eminmisiniz..."));
    k->sayfa->satirSilAction()->trigger();
    QCOMPARE(k->sayfa->model()->rowCount(), 0);
    QCOMPARE(k->sayfa->genelToplam()->text(), QStringLiteral("0,00"));
    // An empty basket asks nothing.
    k->sayfa->satirSilAction()->trigger();
    QVERIFY(p.verify());
}

void TestSepetSayfasi::emptyBasketAsksFirst() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(12), 1, 0, {}, 0, 0}));
    QVERIFY(k->depo->yaz({urun(13), 1, 0, {}, 0, 0}));
    k->sayfa->show();
    k->sayfa->SepetAc();
    ScriptedPresenter p;
    // As with deleting a line, "no" keeps both lines. "Yes" removes them from the page and from
    // the table.
    p.expectQuestion(false, QStringLiteral("Sepet silinecektir,Eminmisiniz?"));
    k->sayfa->tumSepetiSilButton()->click();
    QCOMPARE(k->sayfa->model()->rowCount(), 2);
    p.expectQuestion(true, QStringLiteral("Sepet silinecektir,Eminmisiniz?"));
    k->sayfa->tumSepetiSilButton()->click();
    QCOMPARE(k->sayfa->model()->rowCount(), 0);
    QCOMPARE(
        StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tb_sepet WHERE cari_kodu=?"), {cari})
            .toInt(),
        0);
    QVERIFY(p.verify());
}

void TestSepetSayfasi::contextMenuByRole_data() {
    QTest::addColumn<bool>("plasiyer");
    QTest::addColumn<int>("tip");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<bool>("aktar");
    QTest::addColumn<bool>("cepKolonu");
    // Customer (type 0): neither export nor move, and the CEP column is hidden. Representative
    // (type 1): move, and the column is shown. Sales support (type 2): the export as well.
    QTest::newRow("customer") << false << 0 << false << false << false;
    QTest::newRow("sales representative") << true << 1 << false << true << true;
    QTest::newRow("sales support") << true << 2 << true << true << true;
}

void TestSepetSayfasi::contextMenuByRole() {
    QFETCH(bool, plasiyer);
    QFETCH(int, tip);
    QFETCH(bool, excel);
    QFETCH(bool, aktar);
    QFETCH(bool, cepKolonu);
    auto k = kur(QStringLiteral("BAYI01"), plasiyer, tip);
    QMenu* m = k->sayfa->baglamMenusu();
    QStringList gorunen;
    // Only visible actions count, so role-hidden entries are excluded even though they stay in the
    // menu.
    for (QAction* a : m->actions())
        if (a->isVisible())
            gorunen << a->text();
    QVERIFY(gorunen.contains(QStringLiteral("Satır Sil")));
    QVERIFY(gorunen.contains(QStringLiteral("Miktar Değiştir")));
    QVERIFY(gorunen.contains(QStringLiteral("Stok Kodu Kopyala")));
    QCOMPARE(gorunen.contains(QStringLiteral("Excel'e Aktar")), excel);
    QCOMPARE(gorunen.contains(QStringLiteral("Seçili Ürünleri Farklı Cariye aktar")), aktar);
    // The copy shortcut is the same for every role.
    QCOMPARE(k->sayfa->stokKoduKopyalaAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    QCOMPARE(!k->sayfa->grid()->isColumnHidden(SepetModeli::kolonIndeksi(QStringLiteral("cep_isk"))),
             cepKolonu);
}

void TestSepetSayfasi::doubleClickChangesTheLine() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(14), 1, 0, {}, 0, 0}));
    k->sayfa->show();
    k->sayfa->SepetAc();
    QTableView* g = k->sayfa->grid();
    const QModelIndex hucre =
        k->sayfa->model()->index(0, SepetModeli::kolonIndeksi(QStringLiteral("STOK_ADI")));
    g->setCurrentIndex(hucre);
    const QRect r = g->visualRect(hucre);
    // A click before the double-click makes the view see a real double-click on the STOK_ADI cell.
    // That calls siparisEkle once with the line's product.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(k->eklenen, QStringList{urun(14)});
    // The approval cell is no way to the dialog.
    const QModelIndex onay =
        k->sayfa->model()->index(0, SepetModeli::kolonIndeksi(QStringLiteral("sp_onay")));
    // A double-click on the approval cell must not call siparisEkle, but the quantity action must
    // call it again.
    emit g->doubleClicked(onay);
    QCOMPARE(k->eklenen.size(), 1);
    k->sayfa->miktarDegistirAction()->trigger();
    QCOMPARE(k->eklenen.size(), 2);
}

void TestSepetSayfasi::customerWhoMayNotOrder() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(15), 1, 0, {}, 0, 0}));
    // A customer who may not order: delete-all hidden, line delete disabled, approval edits
    // refused, and the quantity action calls nothing. The IMG column is hidden because resimKolonu
    // is false.
    CariYetkileri y;
    y.siparisGecebilme = false;
    y.resimKolonu = false;
    k->sayfa->yetkileriUygula(y);
    k->sayfa->show();
    k->sayfa->SepetAc();
    QVERIFY(!k->sayfa->tumSepetiSilButton()->isVisible());
    QVERIFY(!k->sayfa->satirSilAction()->isEnabled());
    QVERIFY(!k->sayfa->model()->setData(
        k->sayfa->model()->index(0, SepetModeli::kolonIndeksi(QStringLiteral("sp_onay"))), Qt::Unchecked,
        Qt::CheckStateRole));
    QVERIFY(k->sayfa->grid()->isColumnHidden(SepetModeli::kolonIndeksi(QStringLiteral("IMG"))));
    k->sayfa->miktarDegistirAction()->trigger();
    QVERIFY(k->eklenen.isEmpty());
}

void TestSepetSayfasi::gridCarriesTheProductRules_data() {
    QTest::addColumn<QString>("kosul"); // the main-warehouse row of the product
    QTest::addColumn<uint>("zemin");    // background of "BAKIYE"
    QTest::addColumn<uint>("yazi");     // its text colour
    QTest::addColumn<QString>("ipucu"); // hint of "Stok Durumu" for a customer; empty: not checked
    // Each row picks a product by its warehouse-1 row. The expected background and text colours of
    // the balance cell are compared as uint values, and the hint is checked only where given.
    QTest::newRow("in stock") << "D.BAKIYE > 0 AND D.DURUM = '1VAR'" << 0x79FF79u << 0x000000u
                              << QStringLiteral("Stok Var");
    QTest::newRow("none, at the factory")
        << "D.BAKIYE = 0 AND D.FABRIKA_DURUM = 1" << 0x099AE9u << 0x000000u << QString();
    QTest::newRow("none") << "D.BAKIYE = 0 AND D.FABRIKA_DURUM = 0" << 0xFF5B5Bu << 0xFFFFFFu << QString();
}

// The basket grid is the product grid's view and model over the basket's
// lines: the balance colours, the stock-status icon and its hint, the date.
void TestSepetSayfasi::gridCarriesTheProductRules() {
    QFETCH(QString, kosul);
    QFETCH(uint, zemin);
    QFETCH(uint, yazi);
    QFETCH(QString, ipucu);
    const QString kod = depoUrunu(kosul);
    // No matching product fails the row, printing the condition.
    QVERIFY2(!kod.isEmpty(), qPrintable(kosul));
    auto k = kur(bosCari());
    QVERIFY(k->depo->yaz({kod, 1, 0, {}, 0, 0}));
    k->sayfa->show();
    k->sayfa->SepetAc();
    SepetModeli* m = k->sayfa->model();
    QCOMPARE(m->rowCount(), 1);
    const QModelIndex bakiye = m->index(0, SepetModeli::kolonIndeksi(QStringLiteral("STOK_BAKIYE")));
    QCOMPARE(bakiye.data(UrunModeli::ZeminRolu).toUInt(), zemin);
    QCOMPARE(bakiye.data(UrunModeli::YaziRengiRolu).toUInt(), yazi);
    const QString durum =
        StandinServer::scalar(
            m_db, QStringLiteral("SELECT DURUM FROM TB_STOKDEPO WHERE STOK_KODU = ? AND DEPO_KODU = 1"),
            {kod})
            .toString();
    const QModelIndex durumHucresi = m->index(0, SepetModeli::kolonIndeksi(QStringLiteral("stok_durum")));
    // The status cell carries the DURUM text of warehouse 1 in its icon role and displays no text.
    QCOMPARE(durumHucresi.data(UrunModeli::IkonRolu).toString(), durum);
    QVERIFY(durumHucresi.data(Qt::DisplayRole).toString().isEmpty());
    if (!ipucu.isEmpty())
        QCOMPARE(k->sayfa->grid()->ipucuMetni(durumHucresi), ipucu);
    const QString zaman =
        m->index(0, SepetModeli::kolonIndeksi(QStringLiteral("kayit_zamani"))).data().toString();
    // The record time must read as two-digit day and month, a four-digit year, then hours and
    // minutes.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{2}\\.\\d{2}\\.\\d{4} \\d{2}:\\d{2}$"))
                 .match(zaman)
                 .hasMatch(),
             qPrintable(zaman));
    // Painting the whole grid with these roles must produce an image.
    QVERIFY(!k->sayfa->grid()->grab().isNull());
}

// Unlike the product grid, the basket's equivalents hint always says
// whether an equivalent is in stock.
void TestSepetSayfasi::equivalentsHintIsTheLongText() {
    // The first priced product with an equivalent (MUADILID > 0).
    const QString kod = StandinServer::scalar(
                            m_db, QStringLiteral("SELECT STOK_KODU FROM TB_STOKSABIT WHERE MUADILID > 0 AND "
                                                 "LISTE_FIAT > 0 ORDER BY STOK_KODU"))
                            .toString();
    QVERIFY(!kod.isEmpty());
    auto k = kur(bosCari());
    QVERIFY(k->depo->yaz({kod, 1, 0, {}, 0, 0}));
    k->sayfa->SepetAc();
    const QModelIndex m = k->sayfa->model()->index(0, SepetModeli::kolonIndeksi(QStringLiteral("muadil")));
    QVERIFY(!m.data(UrunModeli::IkonRolu).toString().isEmpty());
    QVERIFY2(k->sayfa->grid()->ipucuMetni(m).startsWith(QStringLiteral("Muadili var, stokta mevcut")),
             qPrintable(k->sayfa->grid()->ipucuMetni(m)));
}

// "Excel'e Aktar" on the basket grid (sales support): the grid's columns as
// shown, every line, quantities and amounts as numbers, the time as a date.
void TestSepetSayfasi::salesSupportExportsTheGrid() {
    // The exporter's file callback returns a path in a temporary test directory. The written file
    // then ends in .xlsx.
    TestDir dir;
    GridAktarici aktarici([&](const QString&) { return dir.file(QStringLiteral("sepet")); });
    GridEylemleri eylemler;
    eylemler.ekle(aktarici.eylem());
    // A sales-support login with the export action, so "Excel'e Aktar" is in the menu and enabled.
    auto k = kur(bosCari(), true, 2, &eylemler);
    QVERIFY(k->depo->yaz({urun(20), 3, 0, {}, 0, 0}));
    QVERIFY(k->depo->yaz({urun(21), 1250, 0, {}, 0, 0}));
    k->sayfa->show();
    k->sayfa->SepetAc();
    QVERIFY(k->sayfa->baglamMenusu()->actions().contains(k->sayfa->excelAktarAction()));
    QVERIFY(k->sayfa->excelAktarAction()->isVisible());
    QVERIFY(k->sayfa->excelAktarAction()->isEnabled());
    k->sayfa->excelAktarAction()->trigger();
    QCOMPARE(aktarici.yazilanDosya(), dir.file(QStringLiteral("sepet.xlsx")));

    QProcess p;
    // Runs the PYTHON3 script TABLO_OKU on the file and waits up to 60 seconds. Its standard
    // output is a JSON array whose first entry is the sheet.
    p.start(QStringLiteral(PYTHON3),
            {QStringLiteral(TABLO_OKU), aktarici.yazilanDosya(), QStringLiteral("3")});
    QVERIFY(p.waitForFinished(60000));
    const QJsonObject sayfa = QJsonDocument::fromJson(p.readAllStandardOutput()).array().at(0).toObject();
    // Three rows: the header plus the two written lines.
    QCOMPARE(sayfa[QStringLiteral("nrows")].toInt(), 3);
    const QJsonArray satirlar = sayfa[QStringLiteral("rows")].toArray();
    const QJsonArray baslik = satirlar.at(0).toArray();
    // The sheet's columns follow the grid's visible columns in order. `sutun` maps a model column
    // name to its position in the sheet.
    const QList<int> kolonlar = GridAktarici::gorunenKolonlar(*k->sayfa->grid());
    QCOMPARE(baslik.size(), kolonlar.size());
    const auto sutun = [&](const QString& alan) {
        return int(kolonlar.indexOf(SepetModeli::kolonIndeksi(alan)));
    };
    QCOMPARE(baslik.at(sutun(QStringLiteral("miktar")))[QStringLiteral("s")].toString(),
             QStringLiteral("Miktar"));
    QCOMPARE(baslik.at(sutun(QStringLiteral("cep_isk")))[QStringLiteral("s")].toString(),
             QStringLiteral("CEP %"));
    QList<double> miktarlar;
    for (int r = 1; r <= 2; ++r) {
        const QJsonArray satir = satirlar.at(r).toArray();
        const QJsonValue miktar = satir.at(sutun(QStringLiteral("miktar")));
        // Each quantity cell must carry this number format and a numeric value. The amount must be
        // a positive number, the time cell must have a "d" entry, and the approval must be the
        // number 1.
        QCOMPARE(miktar[QStringLiteral("f")].toString(), QStringLiteral("#,##0;-#,##0"));
        miktarlar << miktar[QStringLiteral("n")].toDouble();
        QVERIFY(satir.at(sutun(QStringLiteral("NETTOPLAM")))[QStringLiteral("n")].toDouble() > 0);
        QVERIFY(satir.at(sutun(QStringLiteral("kayit_zamani"))).toObject().contains(QStringLiteral("d")));
        QCOMPARE(satir.at(sutun(QStringLiteral("sp_onay")))[QStringLiteral("n")].toDouble(), 1.0);
    }
    // Sorted, because the test does not fix the order of the lines in the sheet.
    std::sort(miktarlar.begin(), miktarlar.end());
    QCOMPARE(miktarlar, (QList<double>{3, 1250}));
}

// The basket grid takes the settings' grid colours as the product grid does.
void TestSepetSayfasi::gridTakesTheConfiguredColours() {
    auto k = kur(bosCari());
    TProperties p;
    // The colours come in with red in the lowest byte. For example, 0x00336699 must become red
    // 0x99, green 0x66, blue 0x33, and the active colour goes to Highlight.
    p.FP_GridFirstColor = 0x00336699;
    p.FP_GridNextColor = 0x00CCEEDD;
    p.FP_GridActiveColor = 0x00112233;
    k->sayfa->ekranAyarlariniUygula(p, KullaniciEkleri{}, KullaniciEkranAyari{});
    const QPalette palet = k->sayfa->grid()->palette();
    QCOMPARE(palet.color(QPalette::Base), QColor(0x99, 0x66, 0x33));
    QCOMPARE(palet.color(QPalette::AlternateBase), QColor(0xDD, 0xEE, 0xCC));
    QCOMPARE(palet.color(QPalette::Highlight), QColor(0x33, 0x22, 0x11));
}

// QTEST_MAIN creates a QApplication, which the page's widgets need.
QTEST_MAIN(TestSepetSayfasi)
#include "tst_sepet_sayfasi.moc"
