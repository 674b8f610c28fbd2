// The finance page, the operation password and the invoice-detail window
// offscreen against the stand-in server: controls set, buttons pressed.
#include "FaturaDetayPenceresi.h"
#include "FinansSayfasi.h"
#include "IslemSorgu.h"
#include "ModalDialog.h"
#include "Platform.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "RaporSablonTutucu.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

class TestFinansSayfasi : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void islemSifresi_data();
    void islemSifresi();
    void sifreSorusu_data();
    void sifreSorusu();
    void getirVeMusteriDegisimi();
    void faturaDetayiAcilir();
    void babsYenile();

private:
    FinansBaglami baglam();
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    TProgramUser m_user;
    TProperties m_props;
    TfrmUser m_sablonlar;
    GridEylemleri m_eylemler;
    int m_aramayaDonus = 0;
};

// Builds the shared server connection and the default user and settings for every test: dealer
// BAYI01 ("H"), terminal 1, with the operation password and monthly debt display on. Tests that
// change m_user or m_props set them back at their end, so each test starts from these values. The
// URL hook is replaced by a lambda that reports success for any URL.
void TestFinansSayfasi::initTestCase() {
    m_server = std::make_unique<StandinServer>();
    QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    m_db = m_server->openDatabase(QStringLiteral("sayfa"));
    m_user.CariKodu = m_user.KullaniciKodu = QStringLiteral("BAYI01");
    m_user.Cariisim = QStringLiteral("DEMO OTO");
    m_user.Plasiyermi = QStringLiteral("H");
    m_user.TerninalNo = 1;
    m_props.IsHesapPassword = true;
    m_props.AylikBorcGoster = true;
    platform::setOpenUrlHook([](const QUrl&) { return true; });
}

FinansBaglami TestFinansSayfasi::baglam() {
    FinansBaglami b;
    // Both lambdas capture this, so the page reads m_db and bumps m_aramayaDonus through the
    // fixture at call time; the pointers below likewise let a test change m_user or m_props while
    // a page is open and have the page see it.
    b.baglanti = [this] { return m_db; };
    b.user = &m_user;
    b.props = &m_props;
    b.sablonlar = &m_sablonlar;
    b.gridEylemleri = &m_eylemler;
    b.aramayaDon = [this] { ++m_aramayaDonus; };
    return b;
}

void TestFinansSayfasi::islemSifresi_data() {
    QTest::addColumn<QString>("kullanici");
    QTest::addColumn<QString>("sifre");
    QTest::addColumn<bool>("kapanir");
    QTest::newRow("right") << "BAYI01"
                           << "1234" << true;
    QTest::newRow("wrong") << "BAYI01"
                           << "4321" << false;
    // An unknown user code must end the same way as a wrong password: the dialog stays open and
    // the caution message is shown, rather than the dialog doing nothing.
    QTest::newRow("no row: the caution, not silence") << "YOKBOYLE"
                                                      << "1234" << false;
}

void TestFinansSayfasi::islemSifresi() {
    QFETCH(QString, kullanici);
    QFETCH(QString, sifre);
    QFETCH(bool, kapanir);
    ScriptedPresenter presenter;
    // A copy, so setting KullaniciKodu per row never leaks into the fixture's m_user.
    TProgramUser u = m_user;
    u.KullaniciKodu = kullanici;
    TCariHesap hesap([this] { return m_db; }, u, m_props);
    TfrmNetsisSifre pencere(hesap, kullanici);
    pencere.show();
    QCOMPARE(pencere.windowTitle(), QStringLiteral("Şifrenizi giriniz.."));
    QCOMPARE(pencere.sifre()->echoMode(), QLineEdit::Password);
    pencere.sifre()->setText(sifre);
    QTest::mouseClick(pencere.tamamButton(), Qt::LeftButton);
    // The dialog counts as closed only when it was accepted; a rejected or failed entry must leave
    // it visible.
    QCOMPARE(pencere.result() == QDialog::Accepted, kapanir);
    QCOMPARE(pencere.isVisible(), !kapanir);
    if (!kapanir) {
        // Wrong password and unknown user share one message and the MesajDikkat kind.
        QCOMPARE(presenter.lastMessage(), kYanlisSifreMesaji);
        QCOMPARE(presenter.lastKind(), int(MesajDikkat));
    }
    QVERIFY(presenter.verify());
}

void TestFinansSayfasi::sifreSorusu_data() {
    QTest::addColumn<bool>("plasiyer");
    QTest::addColumn<int>("yanit"); // -1 not asked, 0 cancelled, 1 confirmed
    QTest::newRow("dealer confirms") << false << 1;
    QTest::newRow("dealer cancels: back to the search") << false << 0;
    QTest::newRow("sales representative: never asked") << true << -1;
}

void TestFinansSayfasi::sifreSorusu() {
    QFETCH(bool, plasiyer);
    QFETCH(int, yanit);
    // "E" marks a sales representative, who is never asked; the value is set back to "H" at the
    // end so later tests see a dealer again.
    m_user.Plasiyermi = plasiyer ? QStringLiteral("E") : QStringLiteral("H");
    m_aramayaDonus = 0;
    TFinansSayfasi sayfa(baglam());
    sayfa.show();
    bool soruldu = false;
    // The modal handler is registered only when a question is expected. If the dialog appeared in
    // the representative row, soruldu would turn true and the comparison below would fail.
    if (yanit >= 0)
        whenModal([&](QWidget* w) {
            soruldu = true;
            auto* d = qobject_cast<TfrmNetsisSifre*>(w);
            QVERIFY(d);
            if (yanit == 1) {
                d->sifre()->setText(QStringLiteral("1234"));
                QTest::mouseClick(d->tamamButton(), Qt::LeftButton);
            } else {
                // Rejecting the dialog is the cancel path; the page must then call aramayaDon
                // exactly once.
                d->reject();
            }
        });
    // Showing the page is what triggers the password question; afterwards the first tab must be
    // current in every row.
    sayfa.sayfaGosterildi();
    QCOMPARE(sayfa.sekmeler()->currentIndex(), 0);
    QCOMPARE(soruldu, yanit >= 0);
    QCOMPARE(sayfa.sifreGecildi(), yanit == 1);
    QCOMPARE(m_aramayaDonus, yanit == 0 ? 1 : 0);
    if (yanit == 1) {
        // Passed: moving among the tabs asks nothing more.
        sayfa.sekmeler()->setCurrentIndex(2);
        sayfa.sekmeler()->setCurrentIndex(0);
        QVERIFY(sayfa.sifreGecildi());
    }
    m_user.Plasiyermi = QStringLiteral("H");
}

void TestFinansSayfasi::getirVeMusteriDegisimi() {
    ScriptedPresenter presenter;
    // Password off, so showing the page opens no modal dialog here.
    m_props.IsHesapPassword = false;
    TFinansSayfasi sayfa(baglam());
    sayfa.show();
    sayfa.sayfaGosterildi();
    // Before Getir the balance frame has no title; it gets one only from a loaded balance.
    QCOMPARE(sayfa.bakiyeCercevesi()->title(), QString());
    QTest::mouseClick(sayfa.getirButton(), Qt::LeftButton);
    QVERIFY(sayfa.hareketGrid()->model()->rowCount() > 0);
    QVERIFY(sayfa.aylikGrid()->model()->rowCount() > 0);
    // Each total label must read paraMetni of the matching figure in the loaded balance, so labels
    // and model stay in step.
    const BakiyeGosterimi& b = sayfa.hesap().bakiye();
    QCOMPARE(sayfa.borcToplami()->text(), paraMetni(b.borcToplami));
    QCOMPARE(sayfa.alacakToplami()->text(), paraMetni(b.alacakToplami));
    QCOMPARE(sayfa.bakiyeKutusu()->text(), paraMetni(b.bakiye));
    QCOMPARE(sayfa.bakiyeCercevesi()->title(), b.baslik);
    QVERIFY(!b.baslik.isEmpty());
    // Hidden columns: the cargo column and the identifiers.
    QVERIFY(sayfa.hareketGrid()->isColumnHidden(CariHareketModeli::Kargo));
    QVERIFY(sayfa.hareketGrid()->isColumnHidden(CariHareketModeli::Uuid));
    QVERIFY(!sayfa.hareketGrid()->isColumnHidden(CariHareketModeli::EBelge));
    // Another customer: the page shown again is empty.
    m_user.CariKodu = QStringLiteral("BAYI02");
    sayfa.sayfaGosterildi();
    QCOMPARE(sayfa.hareketGrid()->model()->rowCount(), 0);
    QCOMPARE(sayfa.aylikGrid()->model()->rowCount(), 0);
    QCOMPARE(sayfa.borcToplami()->text(), QStringLiteral("0,00"));
    QCOMPARE(sayfa.bakiyeCercevesi()->title(), QString());
    m_user.CariKodu = QStringLiteral("BAYI01");
    m_props.IsHesapPassword = true;
    QVERIFY(presenter.verify());
}

void TestFinansSayfasi::faturaDetayiAcilir() {
    ScriptedPresenter presenter;
    m_props.IsHesapPassword = false;
    TFinansSayfasi sayfa(baglam());
    sayfa.show();
    // Loads the account directly, without the button, since only the movement rows are needed.
    sayfa.CariHesapGetir();
    const QAbstractItemModel* m = sayfa.hareketGrid()->model();
    int satir = -1;
    // The satir < 0 condition stops the scan at the first row whose movement type is "B".
    for (int r = 0; r < m->rowCount() && satir < 0; ++r)
        if (m->index(r, CariHareketModeli::HareketTuru).data().toString() == QLatin1String("B"))
            satir = r;
    QVERIFY(satir >= 0);
    // This row's document number must turn up in the detail window's FATIRS_NO box.
    const QString no = m->index(satir, CariHareketModeli::BelgeNo).data().toString();
    QString numara, baslik;
    int satirlar = 0;
    // The handler records the window's title, number and line count while it is open and then
    // accepts it; the comparisons run after the double-click returns.
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<TFrmFaturaDetay*>(w);
        QVERIFY(d);
        baslik = d->windowTitle();
        numara = d->kutu(QStringLiteral("FATIRS_NO"))->text();
        satirlar = d->satirGrid()->model()->rowCount();
        QVERIFY(d->kargoButton()->isHidden());
        d->accept();
    });
    // The double-click is given an index in the Tarih column of the chosen row.
    sayfa.hareketCiftTiklandi(m->index(satir, CariHareketModeli::Tarih));
    QCOMPARE(baslik, QStringLiteral("Fatura Detay"));
    QCOMPARE(numara, no);
    QVERIFY(satirlar > 0);
    m_props.IsHesapPassword = true;
    QVERIFY(presenter.verify());
}

void TestFinansSayfasi::babsYenile() {
    // The grid stays empty until Yenile is pressed; after loading, header column 7 must read
    // "Toplam".
    TSatisDestekBabsSayfasi sayfa(baglam());
    sayfa.show();
    QCOMPARE(sayfa.grid()->model()->rowCount(), 0);
    QTest::mouseClick(sayfa.yenileButton(), Qt::LeftButton);
    QVERIFY(sayfa.grid()->model()->rowCount() > 0);
    QCOMPARE(sayfa.grid()->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("Toplam"));
}

QTEST_MAIN(TestFinansSayfasi)
#include "tst_finans_sayfasi.moc"
