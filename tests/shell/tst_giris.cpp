// The login window against the stand-in server, offscreen: result codes and
// whether the window stays, the ini values it reads and writes, the busy
// mark and the wait window, the forced-change flag, the customer load and
// the update check. Real path: TfrmGirisEkrani, TGirisMantigi,
// TDataListeModul, QODBC, FreeTDS, TCP.
#include "BuiltInKeys.h"
#include "DataListeModul.h"
#include "GirisEkrani.h"
#include "GirisMantigi.h"
#include "Guncelleme.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"
#include "Transfer.h"
#include "Utilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// Drives the login window offscreen against a StandinServer and checks what TGirisMantigi and
// TfrmGirisEkrani produce. Each test builds a Kurulum, which writes Ayarlar.ini and then
// constructs properties, data module, login logic and window in dependency order. It also wires a
// counting SayanBekleme and a recording customer loader into the logic. A test then clicks a
// window button through gir, or calls kapanmaIstegi directly, and reads back sonSonuc, the TOturum
// flags, the presenter's messages and the Giris keys of the ini. One server serves the whole
// class, started in initTestCase after the public-IP lookup is made to fail.
const QString kSifre = QStringLiteral("1234");

// Enciphers with appKeys().programKey, the form the tests expect for a stored Pass and for
// Host_Local; rows that need the older radix-64 form call radix64Encode instead.
QString sifrele(const QString& text) {
    return encipher(text, appKeys().programKey);
}

// Counts goster and gizle calls and tracks whether the indicator is currently shown, so a test can
// check the wait window appeared exactly once and was hidden again whatever the outcome.
class SayanBekleme final : public BeklemeGostergesi {
public:
    int gosterildi = 0;
    int gizlendi = 0;
    bool gorunur = false;
    // Optional hook run inside goster after the counters are updated, i.e. while the check is in
    // progress; busyMarkIgnoresASecondRequest uses it to re-enter the logic. Empty by default, so
    // goster then does nothing extra.
    std::function<void()> gosterirken;
    void goster() override {
        ++gosterildi;
        gorunur = true;
        if (gosterirken)
            gosterirken();
    }
    void gizle() override {
        ++gizlendi;
        gorunur = false;
    }
};

// Update checker whose answer is just the yeni flag; sihirbaziCalistir ignores its argument and
// only counts, so a test can see whether the update path replaced the login.
class SahteGuncelleyici final : public Guncelleyici {
public:
    bool yeni = false;
    int calisti = 0;
    bool yeniSurumVar() override { return yeni; }
    void sihirbaziCalistir(const QString&) override { ++calisti; }
};

// One installation: Ayarlar.ini with the server, the installation settings,
// settings, current user, data module, login logic and window.
struct Kurulum {
    TestKurulumu kurulum;
    // Reference into kurulum, so it must stay declared after kurulum: members are initialised in
    // declaration order.
    const TestDir& dir = kurulum.dir();
    std::unique_ptr<TProperties> props;
    TProgramUser user;
    TOturum oturum;
    // Held by unique_ptr so the destructor can remove them in a chosen order; the window uses the
    // logic, and the logic uses the data module, user, properties and session.
    std::unique_ptr<TDataListeModul> dm;
    std::unique_ptr<TGirisMantigi> mantik;
    std::unique_ptr<TfrmGirisEkrani> pencere;
    SayanBekleme bekleme;
    // One entry per customer load the logic asked for, as code/terminal; e.g. code BAYI01 with
    // terminal 2 is recorded as BAYI01/2.
    QStringList musteriYuklenen;

    // Writes the server's connection section, then overwrites the installation settings with mode,
    // code and terminal before the logic is built, so the logic's own KurulumAyarlari::oku() sees
    // these values. The default loader never reads a customer and always reports success with an
    // empty sql::Error, until a test replaces it.
    Kurulum(quint16 port, int mod, const QString& kod, int terminal, const QByteArray& ekIni = {}) {
        // ekIni is appended after whatever connectSection ends with, so text starting with a
        // section header lands in its own section, while bare key lines join that last section.
        QByteArray ini = connectSection(port) + ekIni;
        dir.write(QStringLiteral("Ayarlar.ini"), ini);
        KurulumAyarlari k = KurulumAyarlari::oku();
        k.girisModu = mod;
        k.kullaniciKodu = kod;
        k.terminalNo = terminal;
        k.yaz();
        props = std::make_unique<TProperties>();
        dm = std::make_unique<TDataListeModul>(*props, user);
        mantik = std::make_unique<TGirisMantigi>(*dm, user, *props, oturum, KurulumAyarlari::oku());
        // The logic keeps a pointer to this member, which is why the destructor must remove the
        // logic before bekleme goes.
        mantik->setBekleme(&bekleme);
        mantik->setMusteriYukle([this](const QString& c, int t) {
            musteriYuklenen << c + QLatin1Char('/') + QString::number(t);
            return sql::Error{};
        });
        pencere = std::make_unique<TfrmGirisEkrani>(*mantik, *props);
        pencere->setProgramKlasoru(dir.path());
    }
    // Resets window, then logic, then data module explicitly; reverse member order alone would
    // destroy musteriYuklenen and bekleme first, while the logic still points at bekleme and its
    // loader lambda appends to musteriYuklenen.
    ~Kurulum() {
        pencere.reset();
        mantik.reset();
        dm.reset();
    }
    // Returns the literal <yok> for an absent key, so tests can tell a missing key from an empty
    // value; rememberedPassword expects an empty Pass, not <yok>.
    QString ini(const QString& section, const QString& key) const {
        return iniRead(dir.file(QStringLiteral("Ayarlar.ini")), section, key, QStringLiteral("<yok>"));
    }
    // Shows the window, types the code and password and presses a button.
    void gir(const QString& kod, const QString& sifre,
             QPushButton* (TfrmGirisEkrani::*dugme)() const = &TfrmGirisEkrani::girisButton) {
        // Shown before the fields are filled: showing reads the ini into the fields, and a second
        // show on a visible window does nothing, so the typed text survives.
        pencere->show();
        pencere->kullaniciKodu()->setText(kod);
        pencere->sifre()->setText(sifre);
        // dugme is a pointer to a const member function returning the button, girisButton by
        // default; vazgecButton clicks cancel. Tests assert right after gir returns, so the whole
        // check runs within this click.
        QTest::mouseClick((pencere.get()->*dugme)(), Qt::LeftButton);
    }
};

} // namespace

// Run by QTEST_MAIN; private slots run in declaration order, initTestCase first and
// cleanupTestCase last.
class TestGiris : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Lives for the whole run and is destroyed last in cleanupTestCase, after the server.
    std::unique_ptr<FailingPublicIpLookup> m_failingIp;

    quint16 port() const { return m_server->port(); }
    // Counts rows of tb_baglanti on the yonetim connection; tests take it before and after an
    // action to show that the action added no row there.
    int baglantiSayisi() {
        return StandinServer::scalar(m_server->connection(QStringLiteral("yonetim")),
                                     QStringLiteral("SELECT COUNT(*) FROM tb_baglanti"))
            .toInt();
    }

private slots:
    void initTestCase() {
        // The public-IP lookup fails at once: nothing listens there.
        m_failingIp = std::make_unique<FailingPublicIpLookup>();
        m_server = std::make_unique<StandinServer>();
        // A failure here stops the whole class, with the server's own error text as the message.
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    }

    // Closes and removes the yonetim connection before the server goes; the false argument fetches
    // the handle without opening it, and that temporary handle is gone before removeDatabase runs.
    void cleanupTestCase() {
        QSqlDatabase::database(QStringLiteral("yonetim"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("yonetim"));
        m_server.reset();
        m_failingIp.reset();
    }

    // Each row gives installation mode, installation code and terminal, the typed code and
    // password, whether to aim at a closed port, whether to turn props->QYNHost off, and the
    // expected result, last message and whether the window stays open. Rows expecting 0 expect no
    // message at all.
    void resultCodes_data() {
        QTest::addColumn<int>("mod");
        QTest::addColumn<QString>("kurulumKodu");
        QTest::addColumn<int>("terminal");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<bool>("kapaliPort");
        QTest::addColumn<bool>("qynHostKapali");
        QTest::addColumn<int>("sonuc");
        QTest::addColumn<QString>("mesaj");
        QTest::addColumn<bool>("acikKalir");

        const QString bayi = QStringLiteral("BAYI01");
        QTest::newRow("0 dealer") << 1 << bayi << 1 << bayi << kSifre << false << false << 0 << QString()
                                  << false;
        QTest::newRow("0 representative") << 0 << QStringLiteral("PLS01") << 1 << QStringLiteral("PLS01")
                                          << kSifre << false << false << 0 << QString() << false;
        // A closed port with QYNHost left on gives 1 and keeps the window; the same closed port
        // with QYNHost off gives 3 and the window closes.
        QTest::newRow("1 no connection")
            << 1 << bayi << 1 << bayi << kSifre << true << false << 1
            << QStringLiteral("Veritabanına bağlanılamadı,Daha sonra tekrar deneyiniz...") << true;
        // BAYI04 is the server account these rows expect to give result 2, both as installation
        // and typed code.
        QTest::newRow("2 faulty definitions")
            << 1 << QStringLiteral("BAYI04") << 1 << QStringLiteral("BAYI04") << kSifre << false << false << 2
            << QStringLiteral("Tanımlamalarınızla ilgili bir problem var. Satıcınızı arayın") << false;
        QTest::newRow("3 service host silent")
            << 1 << bayi << 1 << bayi << kSifre << true << true << 3
            << QStringLiteral(
                   "Ana makinaya ulaşılamadı... Internet bağlantınızı kontrol edin,yada Satıcı firma "
                   "ile görüşünüz..")
            << false;
        // BAYI02 is typed into an installation set up for BAYI01, which must give 6.
        QTest::newRow("6 another installation's code")
            << 1 << bayi << 1 << QStringLiteral("BAYI02") << kSifre << false << false << 6
            << QStringLiteral("Bu kullanıcı kodu ile giriş yapamazsınız...") << false;
        // In these rows only results 1 and 7 keep the window open; every other nonzero code closes
        // it.
        QTest::newRow("7 wrong password")
            << 1 << bayi << 1 << bayi << QStringLiteral("yanlis") << false << false << 7
            << QStringLiteral("Şifreniz yanlış tekrar deneyiniz...") << true;
        QTest::newRow("7 representative wrong password")
            << 0 << QStringLiteral("PLS01") << 1 << QStringLiteral("PLS01") << QStringLiteral("x") << false
            << false << 7 << QStringLiteral("Şifreniz yanlış tekrar deneyiniz...") << true;
        // Terminal 9 is expected to be absent on the server, giving 8 for an otherwise valid
        // login.
        QTest::newRow("8 no terminal") << 1 << bayi << 9 << bayi << kSifre << false << false << 8
                                       << QStringLiteral("Terminal Ayarları bulunamadı...") << false;
    }

    void resultCodes() {
        QFETCH(int, mod);
        QFETCH(QString, kurulumKodu);
        QFETCH(int, terminal);
        QFETCH(QString, kod);
        QFETCH(QString, sifre);
        QFETCH(bool, kapaliPort);
        QFETCH(bool, qynHostKapali);
        QFETCH(int, sonuc);
        QFETCH(QString, mesaj);
        QFETCH(bool, acikKalir);

        // Collects every message shown during the test; the checks below read its last message and
        // kind.
        ScriptedPresenter p;
        // closedLoopbackPort gives a port with nothing listening, so the connection attempt fails.
        Kurulum k(kapaliPort ? closedLoopbackPort() : port(), mod, kurulumKodu, terminal);
        // Changed after construction but before the click, so the logic reads the new value during
        // the check.
        if (qynHostKapali)
            k.props->QYNHost = false;
        k.gir(kod, sifre);

        QCOMPARE(k.mantik->sonSonuc(), sonuc);
        QCOMPARE(k.pencere->isVisible(), acikKalir);
        // In every row girisYapildi is expected exactly when the result is 0.
        QCOMPARE(k.oturum.girisYapildi, sonuc == 0);
        if (mesaj.isEmpty()) {
            QVERIFY2(p.messages().isEmpty(), qPrintable(p.lastMessage()));
        } else {
            QCOMPARE(p.lastMessage(), mesaj);
            // Every failing row expects kind 1 from the presenter.
            QCOMPARE(p.lastKind(), 1);
        }
        if (acikKalir) {
            // The typed code and password stay for another try.
            QCOMPARE(k.pencere->kullaniciKodu()->text(), kod);
            QCOMPARE(k.pencere->sifre()->text(), sifre);
        } else {
            // Failing codes 2, 3, 6 and 8 also close the window as Accepted, so the dialog result
            // alone does not tell success from failure; sonSonuc does.
            QCOMPARE(k.pencere->result(), int(QDialog::Accepted));
        }
        // The wait window was shown exactly while the check ran.
        QCOMPARE(k.bekleme.gosterildi, 1);
        // The wait window and the busy mark are expected to be cleared on success and on failure
        // alike.
        QVERIFY(!k.bekleme.gorunur);
        QVERIFY(!k.mantik->mesgul());
        // A successful login remembers the code and the terminal.
        if (sonuc == 0) {
            // The terminal is compared with user.TerninalNo, which the login fills from the
            // installation settings, rather than with the row's own value.
            QCOMPARE(k.ini(QStringLiteral("Giris"), QStringLiteral("bayi_kodu")), kod);
            QCOMPARE(k.ini(QStringLiteral("Giris"), QStringLiteral("Terminal")),
                     QString::number(k.user.TerninalNo));
        } else {
            // On failure the key must be absent, read as the <yok> default, not just left
            // unchanged.
            QCOMPARE(k.ini(QStringLiteral("Giris"), QStringLiteral("bayi_kodu")), QStringLiteral("<yok>"));
        }
    }

    // A dealer login in mode 1 asks the loader once for its own code and the installation's
    // terminal, giving BAYI01/2. A representative login in mode 0 succeeds without asking and
    // leaves user.plasiyerMi() true.
    void customerInstallationLoadsTheCustomer() {
        ScriptedPresenter p;
        Kurulum dealer(port(), 1, QStringLiteral("BAYI01"), 2);
        dealer.gir(QStringLiteral("BAYI01"), kSifre);
        QCOMPARE(dealer.mantik->sonSonuc(), 0);
        QCOMPARE(dealer.musteriYuklenen, QStringList{QStringLiteral("BAYI01/2")});

        Kurulum rep(port(), 0, QStringLiteral("PLS01"), 1);
        rep.gir(QStringLiteral("PLS01"), kSifre);
        QCOMPARE(rep.mantik->sonSonuc(), 0);
        QVERIFY(rep.musteriYuklenen.isEmpty());
        QVERIFY(rep.user.plasiyerMi());
    }

    // Result 0 with a customer that does not load: the error is shown once,
    // the user is not logged in and the login window stays open.
    void customerLoadFailureKeepsTheWindowOpen() {
        ScriptedPresenter p;
        Kurulum dealer(port(), 1, QStringLiteral("BAYI01"), 2);
        QList<sql::Error> bildirilen;
        // Replaces the error hook with a recorder; the loader set next returns a StatementError,
        // which must reach this hook exactly once.
        dealer.mantik->setHataBildirimi([&](const sql::Error& e) { bildirilen << e; });
        dealer.mantik->setMusteriYukle([](const QString&, int) {
            return sql::Error::make(QSqlError::StatementError, QStringLiteral("müşteri okunamadı"));
        });
        dealer.gir(QStringLiteral("BAYI01"), kSifre);
        // sonSonuc still reads 0 because the server check passed and the failure comes after it,
        // so the code alone does not show the login failed; girisYapildi and the open window do.
        QCOMPARE(dealer.mantik->sonSonuc(), 0);
        QCOMPARE(bildirilen.size(), 1);
        QCOMPARE(bildirilen.first().text, QStringLiteral("müşteri okunamadı"));
        QVERIFY(!dealer.oturum.girisYapildi);
        QVERIFY(dealer.pencere->isVisible());
        // The wait window and busy mark are expected to be cleared on this failure path too.
        QVERIFY(!dealer.bekleme.gorunur);
        QVERIFY(!dealer.mantik->mesgul());
    }

    // vazgecButton rejects the window without any check: sonSonuc stays -1, tb_baglanti gains no
    // row and nothing is shown.
    void cancelRunsNoCheck() {
        ScriptedPresenter p;
        Kurulum k(port(), 1, QStringLiteral("BAYI01"), 1);
        const int once = baglantiSayisi();
        k.gir(QStringLiteral("BAYI01"), kSifre, &TfrmGirisEkrani::vazgecButton);
        QVERIFY(!k.pencere->isVisible());
        QCOMPARE(k.pencere->result(), int(QDialog::Rejected));
        QVERIFY(!k.oturum.girisYapildi);
        QCOMPARE(k.mantik->sonSonuc(), -1);
        QCOMPARE(baglantiSayisi(), once);
        QVERIFY(p.messages().isEmpty());
    }

    // close() sends a close event instead of clicking a button, which covers closing by the window
    // frame. No code is typed and no login happens, yet the ticked remember box still stores the
    // typed text, read back through sifreCoz.
    void escapeAndFrameGoThroughTheCloseRequest() {
        ScriptedPresenter p;
        Kurulum k(port(), 1, QStringLiteral("BAYI01"), 1);
        k.pencere->show();
        k.pencere->sifremiHatirla()->setChecked(true);
        k.pencere->sifre()->setText(QStringLiteral("abc"));
        k.pencere->close();
        QVERIFY(!k.pencere->isVisible());
        QVERIFY(!k.oturum.girisYapildi);
        // Remembered on the way out, as for any close.
        QCOMPARE(TGirisMantigi::sifreCoz(k.ini(QStringLiteral("Giris"), QStringLiteral("Pass"))),
                 QStringLiteral("abc"));
    }

    // Rows cover a successful login, results 2 and 6, and a cancel with a typed password. The
    // window closes in every row, so the remembered password must be stored on each of these
    // exits.
    void rememberedPassword_data() {
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<bool>("vazgec");
        QTest::newRow("accepted") << QStringLiteral("BAYI01") << kSifre << false;
        QTest::newRow("result 2") << QStringLiteral("BAYI04") << kSifre << false;
        QTest::newRow("result 6") << QStringLiteral("BAYI09") << kSifre << false;
        QTest::newRow("Vazgeç") << QStringLiteral("BAYI01") << QStringLiteral("yazılan şifre") << true;
    }

    void rememberedPassword() {
        QFETCH(QString, kod);
        QFETCH(QString, sifre);
        QFETCH(bool, vazgec);
        ScriptedPresenter p;
        // For the BAYI09 row the installation is set up as BAYI01, so the typed code belongs to
        // another installation and gives 6; other rows use the typed code as installation code.
        const QString kurulumKodu = kod == QLatin1String("BAYI09") ? QStringLiteral("BAYI01") : kod;
        Kurulum k(port(), 1, kurulumKodu, 1);
        // Shown and ticked before gir; gir's own show is then a no-op on a visible window, so the
        // tick survives.
        k.pencere->show();
        k.pencere->sifremiHatirla()->setChecked(true);
        k.gir(kod, sifre, vazgec ? &TfrmGirisEkrani::vazgecButton : &TfrmGirisEkrani::girisButton);
        QVERIFY(!k.pencere->isVisible());

        // A ticked box is written as -1, and local as 0 because the Local box was never ticked.
        QCOMPARE(k.ini(QStringLiteral("Giris"), QStringLiteral("PassChk")), QStringLiteral("-1"));
        QCOMPARE(k.ini(QStringLiteral("Giris"), QStringLiteral("local")), QStringLiteral("0"));
        const QString saklanan = k.ini(QStringLiteral("Giris"), QStringLiteral("Pass"));
        // Enciphered, not the radix-64 text form and not in clear.
        QVERIFY(!saklanan.isEmpty());
        // Compared against radix64Encode and the plain text to rule out both other forms; only
        // sifreCoz must give the typed password back.
        QVERIFY(saklanan != radix64Encode(sifre));
        QVERIFY(!saklanan.contains(sifre));
        QCOMPARE(TGirisMantigi::sifreCoz(saklanan), sifre);

        // The next window shows it again.
        Kurulum* kp = &k;
        // A second logic and window on the same installation read the same Ayarlar.ini, as the
        // next program start would; the ticked box and the password come back on show.
        TGirisMantigi ikinci(*kp->dm, kp->user, *kp->props, kp->oturum, KurulumAyarlari::oku());
        TfrmGirisEkrani pencere(ikinci, *kp->props);
        pencere.show();
        QVERIFY(pencere.sifremiHatirla()->isChecked());
        QCOMPARE(pencere.sifre()->text(), sifre);

        // Unchecked: emptied at the next close.
        pencere.sifremiHatirla()->setChecked(false);
        // Cancel closes this second window, and any close with the box unticked rewrites the keys.
        QTest::mouseClick(pencere.vazgecButton(), Qt::LeftButton);
        // Pass is expected empty rather than absent, so the key is rewritten, not removed.
        QCOMPARE(k.ini(QStringLiteral("Giris"), QStringLiteral("Pass")), QString());
        QCOMPARE(k.ini(QStringLiteral("Giris"), QStringLiteral("PassChk")), QStringLiteral("0"));
    }

    // giris is extra text placed after the Giris section that each run writes with bayi_kodu=ABC;
    // the other columns give what the window should show after show. In these rows Local is
    // visible only in mode 0.
    void showReadsTheIni_data() {
        QTest::addColumn<int>("mod");
        QTest::addColumn<QByteArray>("giris");
        QTest::addColumn<bool>("localGorunur");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("hatirla");
        QTest::addColumn<QString>("sifre");
        QTest::newRow("absent keys") << 1 << QByteArray() << false << false << false << QString();
        QTest::newRow("representative installation, Local on")
            << 0 << QByteArray("local=-1\n") << true << true << false << QString();
        // PassChk=True counts as ticked, just as -1 does.
        QTest::newRow("True and a remembered password")
            << 1 << QByteArray("PassChk=True\nPass=") + sifrele(QStringLiteral("gizli")).toUtf8() + '\n'
            << false << false << true << QStringLiteral("gizli");
        // A radix-64 Pass is not deciphered: PassChk=-1 ticks the box, but the password field
        // stays empty.
        QTest::newRow("remembered in the old radix-64 form is not read")
            << 1 << QByteArray("PassChk=-1\nPass=") + radix64Encode(QStringLiteral("gizli")).toUtf8() + '\n'
            << false << false << true << QString();
        // With PassChk=0 a validly enciphered Pass is ignored and the box stays unticked.
        QTest::newRow("password ignored while PassChk is off")
            << 1 << QByteArray("PassChk=0\nPass=") + sifrele(QStringLiteral("gizli")).toUtf8() + '\n'
            << false << false << false << QString();
    }

    // The installation code PLS01 and terminal 7 differ from bayi_kodu=ABC in the ini. This shows
    // the code field comes from Giris/bayi_kodu, while the terminal label and the user fields come
    // from the installation settings.
    void showReadsTheIni() {
        QFETCH(int, mod);
        QFETCH(QByteArray, giris);
        QFETCH(bool, localGorunur);
        QFETCH(bool, local);
        QFETCH(bool, hatirla);
        QFETCH(QString, sifre);
        ScriptedPresenter p;
        Kurulum k(port(), mod, QStringLiteral("PLS01"), 7, "[Giris]\nbayi_kodu=ABC\n" + giris);
        k.pencere->show();
        QCOMPARE(k.pencere->kullaniciKodu()->text(), QStringLiteral("ABC"));
        // isVisibleTo the window, so the check covers only whether the window hides the box.
        QCOMPARE(k.pencere->local()->isVisibleTo(k.pencere.get()), localGorunur);
        QCOMPARE(k.pencere->local()->isChecked(), local);
        QCOMPARE(k.pencere->sifremiHatirla()->isChecked(), hatirla);
        QCOMPARE(k.pencere->sifre()->text(), sifre);
        QCOMPARE(k.pencere->findChild<QLabel*>(QStringLiteral("terminalLabel"))->text(),
                 QStringLiteral("Terminal : 7"));
        QCOMPARE(k.pencere->findChild<QLabel*>(QStringLiteral("versiyonLabel"))->text(),
                 QStringLiteral("Versiyon: ") + buildVersionText());
        // Focus starts on the password field, not the code field.
        QCOMPARE(k.pencere->focusWidget(), static_cast<QWidget*>(k.pencere->sifre()));
        QCOMPARE(k.pencere->sifre()->echoMode(), QLineEdit::Password);
        QVERIFY(!k.pencere->logo()->pixmap().isNull());
        QCOMPARE(k.user.TerninalNo, 7);
        QCOMPARE(k.user.KullaniciKodu, QStringLiteral("PLS01"));
        k.pencere->hide();
    }

    void localBoxSelectsHostLocal() {
        ScriptedPresenter p;
        // No Host; Host_Local points at the server.
        Kurulum k(port(), 0, QStringLiteral("PLS01"), 1,
                  "Host_Local=" + sifrele(QStringLiteral("127.0.0.1")).toUtf8() + "\n");
        // Host is blanked after the constructor wrote the section, leaving Host_Local as the only
        // address. A direct close request made before Local is ticked must then fail with 1 and
        // keep the window open.
        QVERIFY(iniWrite(k.dir.file(QStringLiteral("Ayarlar.ini")), QStringLiteral("Connect"),
                         QStringLiteral("Host"), QString()));
        QCOMPARE(k.mantik->kapanmaIstegi(true, QStringLiteral("PLS01"), kSifre, false),
                 TGirisMantigi::Kapanis::AcikKalir);
        QCOMPARE(k.mantik->sonSonuc(), 1);
        k.pencere->show();
        // With Local ticked the same login reaches the server through Host_Local, sets
        // props->FLocalConnection and writes Giris/local as -1.
        k.pencere->local()->setChecked(true);
        k.gir(QStringLiteral("PLS01"), kSifre);
        QCOMPARE(k.mantik->sonSonuc(), 0);
        QVERIFY(k.props->FLocalConnection);
        QCOMPARE(k.ini(QStringLiteral("Giris"), QStringLiteral("local")), QStringLiteral("-1"));
    }

    // ilkSifre is digested with passwordDigest into Kurulum/IlkSifreOzeti, while the password
    // typed is always kSifre; the change is forced only in the row where the two match.
    void initialPasswordSetsTheForcedChange_data() {
        QTest::addColumn<QString>("ilkSifre");
        QTest::addColumn<bool>("zorunlu");
        QTest::newRow("typed the initial password") << kSifre << true;
        QTest::newRow("another initial password") << QStringLiteral("123") << false;
    }

    void initialPasswordSetsTheForcedChange() {
        QFETCH(QString, ilkSifre);
        QFETCH(bool, zorunlu);
        ScriptedPresenter p;
        Kurulum k(port(), 1, QStringLiteral("BAYI01"), 1,
                  "[Kurulum]\nIlkSifreOzeti=" + passwordDigest(ilkSifre).toUtf8() + "\n");
        // Called on a separate logic with no window involved; a successful request returns Kapanir
        // and sets girisYapildi.
        TGirisMantigi mantik(*k.dm, k.user, *k.props, k.oturum, KurulumAyarlari::oku());
        QCOMPARE(mantik.kapanmaIstegi(true, QStringLiteral("BAYI01"), kSifre, false),
                 TGirisMantigi::Kapanis::Kapanir);
        QVERIFY(k.oturum.girisYapildi);
        QCOMPARE(k.oturum.sifreDegisimZorunlu, zorunlu);
    }

    // With no Ayarlar.ini the installation settings fall back to mode 1, terminal 1 and the digest
    // of 123. Once the file has a Kurulum section, its keys are used and the spaces around
    // KullaniciKodu are trimmed.
    void defaultInitialPasswordIsASetting() {
        TestDir d;
        // The returned object is kept in a named local so it lives to the end of the test; the
        // reads below come from d's folder.
        const auto iniGeriAl = geciciIniKlasoru(d.path());
        QCOMPARE(KurulumAyarlari::oku().ilkSifreOzeti, passwordDigest(QStringLiteral("123")));
        QCOMPARE(KurulumAyarlari::oku().girisModu, 1);
        QCOMPARE(KurulumAyarlari::oku().terminalNo, 1);
        d.write(QStringLiteral("Ayarlar.ini"),
                "[Kurulum]\nGirisModu=0\nTerminalNo=5\nKullaniciKodu= PLS01 \n");
        const KurulumAyarlari k = KurulumAyarlari::oku();
        QCOMPARE(k.girisModu, 0);
        QCOMPARE(k.terminalNo, 5);
        QCOMPARE(k.kullaniciKodu, QStringLiteral("PLS01"));
    }

    void busyMarkIgnoresASecondRequest() {
        ScriptedPresenter p;
        Kurulum k(port(), 1, QStringLiteral("BAYI01"), 1);
        // Starts as Kapanir, so the later Mesgul comparison also proves the hook actually ran.
        TGirisMantigi::Kapanis ikinci = TGirisMantigi::Kapanis::Kapanir;
        k.bekleme.gosterirken = [&] {
            // A second close request while the check runs.
            ikinci = k.mantik->kapanmaIstegi(true, QStringLiteral("BAYI01"), kSifre, false);
        };
        // The first request shows the wait window, whose hook re-enters with a second request
        // while the first is still checking. That one must return Mesgul at once without a check
        // of its own, so the window is shown once and the busy mark clears when the first ends.
        QCOMPARE(k.mantik->kapanmaIstegi(true, QStringLiteral("BAYI01"), kSifre, false),
                 TGirisMantigi::Kapanis::Kapanir);
        QCOMPARE(ikinci, TGirisMantigi::Kapanis::Mesgul);
        QCOMPARE(k.bekleme.gosterildi, 1);
        QVERIFY(!k.mantik->mesgul());
    }

    // When the update checker reports a newer version, the wizard runs once and the window closes
    // without a login and with no tb_baglanti row added.
    void newerVersionRunsTheUpdateInstead() {
        ScriptedPresenter p;
        Kurulum k(port(), 1, QStringLiteral("BAYI01"), 1);
        SahteGuncelleyici g;
        g.yeni = true;
        k.mantik->setGuncelleyici(&g);
        const int once = baglantiSayisi();
        k.gir(QStringLiteral("BAYI01"), kSifre);
        QCOMPARE(g.calisti, 1);
        QVERIFY(!k.pencere->isVisible());
        QVERIFY(!k.oturum.girisYapildi);
        QCOMPARE(baglantiSayisi(), once);
    }

    // TfrmTransfer checks two ports on show: the service port given by setServisPortu and the SQL
    // port from props. The state appears as the label's accessibleName; sqlPort stays open in both
    // windows because the server keeps running.
    void portCheckWindow() {
        ScriptedPresenter p;
        QTcpServer servis;
        // Port 0 lets the system pick a free port; serverPort then gives the number passed on.
        QVERIFY(servis.listen(QHostAddress::LocalHost, 0));
        Kurulum k(port(), 1, QStringLiteral("BAYI01"), 1);
        TfrmTransfer acik(*k.props);
        acik.setServisPortu(servis.serverPort());
        acik.show();
        QVERIFY(acik.durum().qynPort);
        QVERIFY(acik.durum().sqlPort);
        QCOMPARE(acik.findChild<QLabel*>(QStringLiteral("qynPortLabel"))->accessibleName(),
                 QStringLiteral("açık"));
        // Closed before the second window; that window is given closedLoopbackPort rather than
        // this number.
        servis.close();

        TfrmTransfer kapali(*k.props);
        kapali.setServisPortu(closedLoopbackPort());
        kapali.show();
        QVERIFY(!kapali.durum().qynPort);
        QVERIFY(kapali.durum().sqlPort);
        QCOMPARE(kapali.findChild<QLabel*>(QStringLiteral("qynPortLabel"))->accessibleName(),
                 QStringLiteral("kapalı"));
        // tamamButton closes the window.
        QTest::mouseClick(kapali.findChild<QPushButton*>(QStringLiteral("tamamButton")), Qt::LeftButton);
        QVERIFY(!kapali.isVisible());
    }

    void webPictureOfTheLoginWindow_data() {
        QTest::addColumn<bool>("girisResmi");
        QTest::addColumn<QByteArray>("cevap");
        QTest::addColumn<bool>("indirildi");
        // Rows: a 200 answer whose Content-Length of 6 matches the six body bytes, a 404 with an
        // empty body, and the setting off, where the built address is empty.
        QTest::newRow("setting on, picture there")
            << true
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: image/jpeg\r\nContent-Length: 6\r\n\r\nRESIM!")
            << true;
        QTest::newRow("setting on, not found")
            << true << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n") << false;
        QTest::newRow("setting off") << false << QByteArray() << false;
    }

    // A one-answer HTTP server serves the download. The test checks the address built from
    // FCompanyWeb, the bytes returned, the file under Media, the raw request, and finally that the
    // window shows a logo whatever the download did.
    void webPictureOfTheLoginWindow() {
        QFETCH(bool, girisResmi);
        QFETCH(QByteArray, cevap);
        QFETCH(bool, indirildi);
        // A one-answer web server on loopback.
        QTcpServer web;
        QVERIFY(web.listen(QHostAddress::LocalHost, 0));
        // Accumulates across readyRead calls because a request can arrive in pieces; the answer
        // goes out once the blank line ending the headers has come.
        QByteArray istek;
        connect(&web, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = web.nextPendingConnection();
            // Captures s by value and the rest by reference; with s as context, the connection
            // ends when the socket is destroyed.
            connect(s, &QTcpSocket::readyRead, s, [&, s] {
                istek += s->readAll();
                if (istek.contains("\r\n\r\n")) {
                    s->write(cevap);
                    // disconnectFromHost waits until the pending reply bytes are written before
                    // closing.
                    s->disconnectFromHost();
                }
            });
        });
        TestDir d;
        // Settings reads for the rest of the test come from d, so the logic below sees an empty
        // folder.
        const auto iniGeriAl = geciciIniKlasoru(d.path());
        TProperties props;
        props.FGirisResmi = girisResmi;
        // No scheme: plain HTTP is put in front.
        props.FCompanyWeb = QStringLiteral("127.0.0.1:%1").arg(web.serverPort());
        QCOMPARE(girisResmiAdresi(props),
                 girisResmi ? QStringLiteral("http://127.0.0.1:%1/qyn/giris.jpg").arg(web.serverPort())
                            : QString());
        // The server above runs in this same thread, so girisResmiIndir must process events while
        // it waits for the answer.
        const QByteArray resim = girisResmiIndir(props, d.path(), 3000);
        QCOMPARE(resim.isEmpty(), !indirildi);
        // The file is written only when the download succeeds; a 404 leaves no Media/Giris.jpg
        // behind.
        QCOMPARE(QFile::exists(d.file(QStringLiteral("Media/Giris.jpg"))), indirildi);
        if (indirildi) {
            QCOMPARE(resim, QByteArray("RESIM!"));
            QCOMPARE(d.read(QStringLiteral("Media/Giris.jpg")), QByteArray("RESIM!"));
            // The request path and the User-Agent header are checked on the raw bytes the server
            // received.
            QVERIFY(istek.startsWith("GET /qyn/giris.jpg "));
            QVERIFY(istek.contains("User-Agent: InetURL:/1.0"));
        }
        // Whatever the web says, the window has a picture.
        ScriptedPresenter p;
        TProgramUser u;
        TOturum o;
        TDataListeModul dm(props, u);
        TGirisMantigi m(dm, u, props, o, KurulumAyarlari::oku());
        TfrmGirisEkrani w(m, props);
        // Same folder d, where a successful row has just written Media/Giris.jpg.
        w.setProgramKlasoru(d.path());
        w.show();
        QVERIFY(!w.logo()->pixmap().isNull());
        w.hide();
    }

    // uzakYardimBaslat is expected to start a program only when it lies in the given folder and
    // can run. A missing name and a relative path climbing out of the folder both return false,
    // and an owner-executable shell script written there returns true.
    void remoteHelpStartsOnlyAProgramBesideTheClient() {
        TestDir d;
        QVERIFY(!uzakYardimBaslat(d.path(), QStringLiteral("QYNDestek")));    // not installed
        QVERIFY(!uzakYardimBaslat(d.path(), QStringLiteral("../../bin/sh"))); // elsewhere: refused
        const QString yol = d.write(QStringLiteral("QYNDestek"), "#!/bin/sh\nexit 0\n");
        // Made executable for the owner before the start is tried.
        QFile::setPermissions(yol, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(uzakYardimBaslat(d.path(), QStringLiteral("QYNDestek")));
    }
};

// Creates the application object and runs every private slot of TestGiris.
QTEST_MAIN(TestGiris)
#include "tst_giris.moc"
