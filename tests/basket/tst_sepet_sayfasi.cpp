// The basket page offscreen against the stand-in server: totals shown,
// selector, "Tümünü Seç", approving a line when the focus moves on or the
// page is hidden, deleting, emptying, the context menu by role, changing a
// line by double-click, and the model's own checks.
#include "MusteriSecim.h"
#include "ProgramUser.h"
#include "ScriptedPresenter.h"
#include "Sepet.h"
#include "SepetDeposu.h"
#include "SepetModeli.h"
#include "SepetSayfasi.h"
#include "StandinServer.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

namespace {

QString tl(double v) {
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(v, 'f', 2);
}

struct Kurulum {
    TProgramUser user;
    std::unique_ptr<TSepetDeposu> depo;
    std::unique_ptr<TSepet> sepet;
    std::unique_ptr<TSepetSayfasi> sayfa;
    QStringList eklenen; // siparisEkle calls
    bool karsilanabilir = false;
};

} // namespace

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

private:
    std::unique_ptr<Kurulum> kur(const QString& cari, bool plasiyer = false, int tip = 1);
    QString bosCari();
    QString urun(int sira);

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

QString TestSepetSayfasi::urun(int sira) {
    return StandinServer::scalar(
               m_db,
               QStringLiteral("SELECT STOK_KODU FROM TB_STOKSABIT WHERE LISTE_FIAT > 0 ORDER "
                              "BY STOK_KODU OFFSET ? ROWS FETCH NEXT 1 ROWS ONLY"),
               {sira})
        .toString();
}

std::unique_ptr<Kurulum> TestSepetSayfasi::kur(const QString& cari, bool plasiyer, int tip) {
    auto k = std::make_unique<Kurulum>();
    k->user.CariKodu = cari;
    k->user.KullaniciKodu = plasiyer ? QStringLiteral("PLS01") : cari;
    k->user.Plasiyermi = plasiyer ? QStringLiteral("E") : QStringLiteral("H");
    k->user.PlasiyerKodu = plasiyer ? QStringLiteral("PLS01") : QString();
    k->user.KullaniciTipi = plasiyer ? tip : 0;
    k->user.TerninalNo = 1;
    k->depo = std::make_unique<TSepetDeposu>([this] { return m_db; }, k->user);
    k->sepet = std::make_unique<TSepet>(*k->depo, k->user);
    TSepetSayfasi::Baglantilar b;
    Kurulum* kp = k.get();
    b.siparisEkle = [kp](const QString& kod) {
        kp->eklenen << kod;
        return true;
    };
    b.karsilanabilirGoster = [kp] { return kp->karsilanabilir; };
    k->sayfa = std::make_unique<TSepetSayfasi>(*k->sepet, std::move(b));
    k->sayfa->resize(1200, 700);
    return k;
}

void TestSepetSayfasi::modelPassesTheTester() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(1), 2, 0, {}, 0, 0}));
    QVERIFY(k->depo->yaz({urun(2), 3, 0, {}, 0, 0}));
    QAbstractItemModelTester tester(k->sayfa->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    k->sayfa->SepetAc();
    QCOMPARE(k->sayfa->model()->rowCount(), 2);
    const int onay = SepetModeli::kolonIndeksi(QStringLiteral("sp_onay"));
    QVERIFY(k->sayfa->model()->flags(k->sayfa->model()->index(0, onay)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(k->sayfa->model()->flags(k->sayfa->model()->index(0, 1)) & Qt::ItemIsEditable));
    QCOMPARE(k->sayfa->model()->headerData(onay, Qt::Horizontal).toString(), QStringLiteral("Onay"));
}

void TestSepetSayfasi::openShowsTheTotalsAndFooter() {
    const QString cari = bosCari();
    auto k = kur(cari);
    k->karsilanabilir = true;
    QVERIFY(k->depo->yaz({urun(3), 2, 0, {}, 0, 0}));
    QVERIFY(k->depo->yaz({urun(4), 1200, 0, {}, 0, 0}));
    k->sayfa->show();
    k->sayfa->SepetAc();
    const TSepet::AltToplamlar& t = k->sepet->toplamlar();
    QVERIFY(t.genelToplam > 0);
    QCOMPARE(k->sayfa->brutTutar()->text(), tl(t.brutTutar));
    QCOMPARE(k->sayfa->iskonto()->text(), tl(t.iskonto));
    QCOMPARE(k->sayfa->araToplam()->text(), tl(t.araToplam));
    QCOMPARE(k->sayfa->kdv()->text(), tl(t.kdv));
    QCOMPARE(k->sayfa->genelToplam()->text(), tl(t.genelToplam));
    QVERIFY(k->sayfa->karsilanabilirGroupBox()->isVisible());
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
    auto baska = kur(cari, true);
    QVERIFY(k->depo->yaz({urun(5), 1, 0, {}, 0, 0}));
    QVERIFY(baska->depo->yaz({urun(6), 1, 0, {}, 0, 0}));
    k->sayfa->show();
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
    QVERIFY(c->isChecked());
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
    g->setCurrentIndex(k->sayfa->model()->index(0, onay));
    QVERIFY(k->sayfa->model()->setData(k->sayfa->model()->index(0, onay), Qt::Unchecked, Qt::CheckStateRole));
    // Still pending: nothing written yet.
    QCOMPARE(
        StandinServer::scalar(m_db, QStringLiteral("SELECT sp_onay FROM tb_sepet WHERE cari_kodu=?"), {cari})
            .toInt(),
        1);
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
    for (QAction* a : m->actions())
        if (a->isVisible())
            gorunen << a->text();
    QVERIFY(gorunen.contains(QStringLiteral("Satır Sil")));
    QVERIFY(gorunen.contains(QStringLiteral("Miktar Değiştir")));
    QVERIFY(gorunen.contains(QStringLiteral("Stok Kodu Kopyala")));
    QCOMPARE(gorunen.contains(QStringLiteral("Excel'e Aktar")), excel);
    QCOMPARE(gorunen.contains(QStringLiteral("Seçili Ürünleri Farklı Cariye aktar")), aktar);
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
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QCOMPARE(k->eklenen, QStringList{urun(14)});
    // The approval cell is no way to the dialog.
    const QModelIndex onay =
        k->sayfa->model()->index(0, SepetModeli::kolonIndeksi(QStringLiteral("sp_onay")));
    emit g->doubleClicked(onay);
    QCOMPARE(k->eklenen.size(), 1);
    k->sayfa->miktarDegistirAction()->trigger();
    QCOMPARE(k->eklenen.size(), 2);
}

void TestSepetSayfasi::customerWhoMayNotOrder() {
    const QString cari = bosCari();
    auto k = kur(cari);
    QVERIFY(k->depo->yaz({urun(15), 1, 0, {}, 0, 0}));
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

QTEST_MAIN(TestSepetSayfasi)
#include "tst_sepet_sayfasi.moc"
