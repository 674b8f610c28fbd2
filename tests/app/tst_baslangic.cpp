// The main window's logic against the stand-in server, with a recording
// window, the scripted presenter and the manual clock: the start-up
// sequence and its order, the ends of the program (login cancelled, no
// customer, switched off, version), the exit questions and ap_Logout, the
// version timer, the presence client and the activity clock.
#include "BuiltInKeys.h"
#include "KontrolDurumlari.h"
#include "ListeMainMantigi.h"
#include "ManualClock.h"
#include "ScriptedPresenter.h"
#include "StandinServer.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"
#include "Utilities.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// The password every Program logs in with. forcedChangeComesRightAfterTheLogin also stores its
// digest as the first password.
const QString kSifre = QStringLiteral("1234");

// The chooser opener installed for the whole run in initTestCase. Each call records the chooser
// type and restriction and returns secim; an empty secim stands for choosing nothing.
class SahteRehber final : public RehberAcici {
public:
    QString secim;
    QStringList acilan;
    QString ac(const QSqlDatabase&, TRehberListType tur, const QString& kisit) override {
        // For example, type 0 with restriction "X" is recorded as "0|X".
        // representativeChoosesACustomer checks the prefix "0|".
        acilan << QString::number(int(tur)) + QLatin1Char('|') + kisit;
        return secim;
    }
};

// Never reports a newer version, and records each version it is asked to install. Tests use this
// to see whether the update step ran and with which version.
class SahteGuncelleyici final : public Guncelleyici {
public:
    QStringList calisti;
    bool yeniSurumVar() override { return false; }
    void sihirbaziCalistir(const QString& surum) override { calisti << surum; }
};

// Records every step the logic asks of the window, and (through
// KayitEklentisi) every point of the subsystems' registration it reaches.
class KayitPenceresi final : public ListeMainPenceresi {
public:
    QStringList adimlar;
    TListeMainMantigi* mantik = nullptr;
    QString kod, sifre;
    bool vazgec = false;
    bool sepetDoluMu = false;
    bool sepetAcik = false;
    bool aramaKriteri = false;
    QString baslik;
    std::optional<CariYetkileri> yetkiler;

    // Drives the login at once. The window creates the login logic and requests its close,
    // accepted unless vazgec is set, with the Program's code and password. vazgec = true is
    // therefore a cancelled login.
    void girisPenceresiGoster() override {
        adimlar << QStringLiteral("giris");
        auto g = mantik->girisMantigiOlustur();
        g->kapanmaIstegi(!vazgec, kod, sifre, false);
    }
    void sifreDegistirGoster(bool zorunlu) override {
        adimlar << (zorunlu ? QStringLiteral("sifreDegistir(zorunlu)") : QStringLiteral("sifreDegistir"));
    }
    void pencereyiKapat() override { adimlar << QStringLiteral("kapat"); }
    void uygulamayiSonlandir() override { adimlar << QStringLiteral("sonlandir"); }
    void ayarlariUygula(const TProperties&, const KullaniciEkleri&,
                        const std::optional<TemsilciKarti>&) override {
        adimlar << QStringLiteral("ayarlariUygula");
    }
    void cariSecimGoster(bool plasiyer) override {
        adimlar << QStringLiteral("cariSecimGoster(%1)").arg(plasiyer ? 1 : 0);
    }
    void kullaniciEkraniAyarla(const KullaniciEkranAyari&) override {
        adimlar << QStringLiteral("kullaniciEkrani");
    }
    void baslikAyarla(const QString& b) override {
        adimlar << QStringLiteral("baslik");
        baslik = b;
    }
    void sepetSayfasiniAc() override { adimlar << QStringLiteral("sepetSayfasi"); }
    // Set by the test. customerChangeRunsTheRegisteredSteps uses it to choose which workspace step
    // a customer change runs.
    bool sepetSayfasiAcik() override { return sepetAcik; }
    // Only the panel lines are kept; tests compare the first one with "Kodu : " plus the current
    // customer.
    void musteriBilgisiGoster(const MusteriEkranBilgisi& b) override { panolar = b.panolar; }
    // Collects the text of every database error reported to the window; most tests expect it to
    // stay empty.
    void hataBildir(const sql::Error& e) override { hatalar << e.text; }

    QStringList plasiyerler;
    // The customer-change steps, apart from the start-up sequence.
    QStringList musteriAdimlari;
    QStringList panolar;
    QStringList hatalar;
};

// A subsystem with a step at every point of the start-up sequence and the
// shutdown, written into the window's record under the step's name.
class KayitEklentisi final : public Eklenti {
public:
    explicit KayitEklentisi(KayitPenceresi& pencere)
        : m_pencere(pencere) {}

    void kaydet(EklentiKaydi& kayit) override {
        ProgramNesneleri& program = kayit.program();
        // Each step appends a fixed name. ad points to a string literal, so it is still valid when
        // the step runs later.
        const auto kaydeden = [this](const char* ad) {
            return [this, ad] { m_pencere.adimlar << QString::fromLatin1(ad); };
        };
        using N = BaslangicNoktasi;
        // The names registered below are interleaved with the window's own steps (ayarlariUygula,
        // cariSecimGoster, kullaniciEkrani, baslik) in the expected list of
        // dealerStartUpRunsEveryStepInOrder.
        kayit.adim(N::GirisMesajlari, kaydeden("MesajlariGetir"));
        kayit.adim(N::PlasiyerListesi, [this, &program] {
            m_pencere.adimlar << QStringLiteral("plasiyerListesi");
            // Copies the representatives list that the program holds at this point of the
            // start-up. The dealer test expects it to be non-empty.
            m_pencere.plasiyerler = program.plasiyerler();
        });
        kayit.adim(N::FiltreListeleri, kaydeden("FiltreListeleriniYukle"));
        kayit.adim(N::TakipListesi, kaydeden("TakipListesiZamanlayici"));
        kayit.adim(N::GridDuzenleri, kaydeden("GridDuzenleriniYukle"));
        kayit.adim(N::FirmaSunumu, kaydeden("FirmaSunumFarklari"));
        kayit.adim(N::VadeKontrolleri, kaydeden("VadeKontrolleri"));
        kayit.adim(N::WebOnbellek, kaydeden("WebOnbellekTemizle"));
        kayit.adim(N::CariYetkileri, [this, &program] {
            m_pencere.adimlar << QStringLiteral("yetkiler");
            // Keeps the permissions the customer chooser reports. For a representative this step
            // is expected not to run.
            m_pencere.yetkiler = program.musteriSecim().yetkiler();
        });
        kayit.adim(N::HizliCariPaneli, kaydeden("hizliCariPaneli"));
        kayit.adim(N::SepetUrunleriMenusu, kaydeden("sepetUrunleriMenusu"));
        kayit.adim(N::OzelYaslandirma, kaydeden("OzelYaslandirma"));
        kayit.adim(N::YeniSiparisSesi, kaydeden("YeniSiparisSesi"));
        kayit.adim(N::SiparisBakiyeleri, kaydeden("SiparisBakiyeleri"));
        kayit.adim(N::StokHareketMenusu, kaydeden("StokHareketMenusu"));
        kayit.adim(N::Zamanlayicilar, kaydeden("MesajZamanlayicilari"));
        // The logic asks these two callbacks whether the basket is full and whether search
        // criteria are set. The answers come from flags the tests set on the window.
        kayit.sepetDoluSorgusu([this] { return m_pencere.sepetDoluMu; });
        kayit.aramaKriteriSorgusu([this] { return m_pencere.aramaKriteri; });
        using O = MusteriOlayi;
        // Each step records its name together with the customer code current when the step runs.
        // This shows which steps run before and which after the switch to the new customer.
        const auto musteriAdimi = [this, &program](const char* ad) {
            return [this, &program, ad] {
                m_pencere.musteriAdimlari
                    << QString::fromLatin1(ad) + QLatin1Char(':') + program.user().CariKodu;
            };
        };
        kayit.musteriOlayi(O::AramayiTemizle, musteriAdimi("aramayiTemizle"));
        kayit.musteriOlayi(O::SepetiYenile, musteriAdimi("sepetiYenile"));
        kayit.musteriOlayi(O::AramayiYenile, musteriAdimi("aramayiYenile"));
        kayit.musteriOlayi(O::AramaSonuclariniTemizle, musteriAdimi("aramaSonuclariniTemizle"));
        kayit.musteriOlayi(O::CariHareketTemizle, musteriAdimi("cariHareketTemizle"));
        kayit.musteriOlayi(O::VadeKontrolleri, musteriAdimi("vadeKontrolleri"));
        // Both shutdown steps are expected in the record once ProgramClose has run after an
        // answered exit question.
        kayit.kapanis(KapanisNoktasi::Zamanlayicilar, kaydeden("zamanlayicilariDurdur"));
        kayit.kapanis(KapanisNoktasi::KontrolDurumlari, kaydeden("kontrolDurumlariniKaydet"));
    }

private:
    KayitPenceresi& m_pencere;
};

// One installation and its main window logic.
struct Program {
    // Declared first, so the installation's files exist before the constructor body builds the
    // logic that reads them.
    TestKurulumu kurulum;
    ManualClock clock;
    KayitPenceresi pencere;
    SahteGuncelleyici guncelleyici;
    std::unique_ptr<TListeMainMantigi> mantik;

    // ekIni is appended to the installation group made for the mode and code.
    // forcedChangeComesRightAfterTheLogin uses it to add an IlkSifreOzeti line.
    Program(quint16 port, int mod, const QString& kurulumKodu, const QByteArray& ekIni = {})
        : kurulum(port, TestKurulumu::kurulumGrubu(mod, kurulumKodu) + ekIni) {
        mantik = std::make_unique<TListeMainMantigi>(pencere, clock);
        pencere.mantik = mantik.get();
        pencere.kod = kurulumKodu;
        pencere.sifre = kSifre;
        mantik->setGuncelleyici(&guncelleyici);
        // Creation, the data module, and registration of the recording subsystem happen here.
        // FormShow, which runs the start-up, is left to each test.
        mantik->FormCreate();
        mantik->veriModuluOlustur();
        mantik->eklentiEkle(std::make_unique<KayitEklentisi>(pencere));
    }
    // ProgramClose runs for every Program, including those whose test already called it. The logic
    // is then destroyed while the window and clock it refers to still exist.
    ~Program() {
        mantik->ProgramClose();
        mantik.reset();
    }
    // The steps from the login on, without the shutdown.
    QStringList adimlar() const { return pencere.adimlar; }
};

} // namespace

// One server serves the whole test case. Tests that change TB_AYARLAR set the column back before
// their checks, so later tests start from the same settings.
class TestBaslangic : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    std::unique_ptr<FailingPublicIpLookup> m_failingIp;
    SahteRehber m_rehber;

    // A named connection to the server's yonetim database, used for direct SQL from the tests.
    QSqlDatabase yonetim() { return m_server->connection(QStringLiteral("yonetim")); }
    // A failed QVERIFY2 inside this helper returns only from the helper; the failure is recorded
    // and the calling test continues.
    void calistir(const QString& sql, const QVariantList& degerler = {}) {
        QSqlQuery q = StandinServer::query(yonetim(), sql, degerler);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
    }
    // True once the connection's row in tb_baglanti has a CIKIS_TARIHI, that is, once a logout has
    // reached the server.
    bool cikisYazildi(int baglantiId) {
        return !StandinServer::scalar(
                    yonetim(), QStringLiteral("SELECT CIKIS_TARIHI FROM tb_baglanti WHERE BAGLANTIID = ?"),
                    {baglantiId})
                    .isNull();
    }

private slots:
    void initTestCase() {
        m_failingIp = std::make_unique<FailingPublicIpLookup>();
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        // From here on, every customer chooser the logic opens goes to m_rehber.
        setVarsayilanRehberAcici(&m_rehber);
    }

    void cleanupTestCase() {
        setVarsayilanRehberAcici(nullptr);
        // The named connection is closed and removed before the server goes away.
        QSqlDatabase::database(QStringLiteral("yonetim"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("yonetim"));
        m_server.reset();
        m_failingIp.reset();
    }

    void init() {
        // Clears the choice and the record, so a customer chosen in one test never answers a
        // chooser in the next.
        m_rehber.secim.clear();
        m_rehber.acilan.clear();
    }

    void dealerStartUpRunsEveryStepInOrder() {
        ScriptedPresenter p;
        // Mode 1 with code BAYI01 logs in as a dealer, so no customer chooser is opened.
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        QVERIFY(prg.mantik->FormShow());
        const QStringList beklenen = {
            QStringLiteral("giris"),
            QStringLiteral("MesajlariGetir"),
            QStringLiteral("ayarlariUygula"),
            QStringLiteral("cariSecimGoster(0)"), // BAYI01 has BAYI05 in its group
            QStringLiteral("kullaniciEkrani"),
            QStringLiteral("plasiyerListesi"),
            QStringLiteral("FiltreListeleriniYukle"),
            QStringLiteral("TakipListesiZamanlayici"),
            QStringLiteral("GridDuzenleriniYukle"),
            QStringLiteral("baslik"),
            QStringLiteral("FirmaSunumFarklari"),
            QStringLiteral("VadeKontrolleri"),
            QStringLiteral("WebOnbellekTemizle"),
            QStringLiteral("yetkiler"),
            QStringLiteral("StokHareketMenusu"),
            QStringLiteral("MesajZamanlayicilari"),
        };
        QStringList adimlar = prg.adimlar();
        // Optional steps the demo settings may switch on.
        adimlar.removeAll(QStringLiteral("SiparisBakiyeleri"));
        // The expected list contains cariSecimGoster(0), which only holds with CokluCari on.
        // Without it the test is skipped rather than failed.
        if (!prg.mantik->props().CokluCari)
            QSKIP("the demo settings row has COKLUCARI off");
        QCOMPARE(adimlar, beklenen);
        QVERIFY(prg.mantik->oturum().girisYapildi);
        QCOMPARE(prg.mantik->user().CariKodu, QStringLiteral("BAYI01"));
        QCOMPARE(prg.pencere.baslik, prg.mantik->props().Company);
        QVERIFY(!prg.pencere.plasiyerler.isEmpty());
        QVERIFY(prg.pencere.yetkiler.has_value());
        // The version timer is running once the start-up has completed.
        QVERIFY(prg.mantik->versiyonZamanlayiciAktif());
        // Equal versions never start the update step.
        QVERIFY(prg.guncelleyici.calisti.isEmpty());
        QVERIFY(prg.pencere.hatalar.isEmpty());
        QVERIFY(p.verify());
    }

    void representativeChoosesACustomer() {
        ScriptedPresenter p;
        // Mode 0 with PLS01 logs in as a representative, so the start-up opens the chooser and
        // gets BAYI01 from m_rehber.
        Program prg(m_server->port(), 0, QStringLiteral("PLS01"));
        m_rehber.secim = QStringLiteral("BAYI01");
        QVERIFY(prg.mantik->FormShow());
        QCOMPARE(m_rehber.acilan.size(), 1);
        QVERIFY(m_rehber.acilan.first().startsWith(QStringLiteral("0|"))); // rbCari with the restriction
        QCOMPARE(prg.mantik->user().CariKodu, QStringLiteral("BAYI01"));
        // A representative gets cariSecimGoster(1) and the basket-products menu, but not the
        // permissions step.
        QVERIFY(prg.adimlar().contains(QStringLiteral("cariSecimGoster(1)")));
        QVERIFY(prg.adimlar().contains(QStringLiteral("sepetUrunleriMenusu")));
        QVERIFY(!prg.adimlar().contains(QStringLiteral("yetkiler")));
        QCOMPARE(prg.pencere.panolar.value(0), QStringLiteral("Kodu : BAYI01"));
    }

    // A representative's customer change runs the subsystems' steps in the
    // chooser's order, each seeing the new customer (the search is cleared
    // while the previous one is still current).
    void customerChangeRunsTheRegisteredSteps_data() {
        // The rows are, in order: basket page open (refresh the basket), search criteria only
        // (rerun the search), and neither (clear the results). The open basket page wins even with
        // search criteria set.
        QTest::addColumn<bool>("sepetAcik");
        QTest::addColumn<bool>("aramaKriteri");
        QTest::addColumn<QString>("calismaAlani");
        QTest::newRow("basket page open") << true << true << QStringLiteral("sepetiYenile");
        QTest::newRow("search set up") << false << true << QStringLiteral("aramayiYenile");
        QTest::newRow("nothing set up") << false << false << QStringLiteral("aramaSonuclariniTemizle");
    }
    void customerChangeRunsTheRegisteredSteps() {
        QFETCH(bool, sepetAcik);
        QFETCH(bool, aramaKriteri);
        QFETCH(QString, calismaAlani);
        ScriptedPresenter p;
        Program prg(m_server->port(), 0, QStringLiteral("PLS01"));
        m_rehber.secim = QStringLiteral("BAYI01");
        QVERIFY(prg.mantik->FormShow());
        const QString ikinci = QStringLiteral("BAYI04");
        m_rehber.secim = ikinci;
        prg.pencere.sepetAcik = sepetAcik;
        prg.pencere.aramaKriteri = aramaKriteri;
        // Only the steps of this second choice are recorded; those of the start-up's first choice
        // are cleared.
        prg.pencere.musteriAdimlari.clear();
        // Opens the chooser again, which now returns BAYI04.
        prg.mantik->musteriSecim().ackCariSecim();
        QVERIFY2(prg.pencere.hatalar.isEmpty(), qPrintable(prg.pencere.hatalar.join(u'\n')));
        QCOMPARE(prg.mantik->user().CariKodu, ikinci);
        // Only the search clearing still sees BAYI01. Every later step, and the panel, already see
        // BAYI04.
        const QStringList beklenen = {
            QStringLiteral("aramayiTemizle:BAYI01"),
            calismaAlani + QLatin1Char(':') + ikinci,
            QStringLiteral("cariHareketTemizle:") + ikinci,
            QStringLiteral("vadeKontrolleri:") + ikinci,
        };
        QCOMPARE(prg.pencere.musteriAdimlari, beklenen);
        QCOMPARE(prg.pencere.panolar.value(0), QStringLiteral("Kodu : ") + ikinci);
    }

    void representativeWithoutCustomerEnds() {
        ScriptedPresenter p;
        Program prg(m_server->port(), 0, QStringLiteral("PLS01"));
        // An empty choice means no customer, so the start-up stops and closes the window before
        // the user screen is set up.
        m_rehber.secim.clear();
        QVERIFY(!prg.mantik->FormShow());
        QVERIFY(!prg.mantik->oturum().girisYapildi);
        QCOMPARE(prg.adimlar().last(), QStringLiteral("kapat"));
        QVERIFY(!prg.adimlar().contains(QStringLiteral("kullaniciEkrani")));
        // Closing now asks nothing and sends no logout.
        QVERIFY(prg.mantik->FormCloseQuery());
        // No logout is written for this session's connection row.
        QVERIFY(!cikisYazildi(prg.mantik->dm().BaglantiId));
        QVERIFY(p.verify());
    }

    void cancelledLoginEndsWithoutQuestions() {
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        prg.pencere.vazgec = true;
        QVERIFY(!prg.mantik->FormShow());
        // A cancelled login reaches only the login step and the close. The presenter received
        // nothing at all.
        QCOMPARE(prg.adimlar(), (QStringList{QStringLiteral("giris"), QStringLiteral("kapat")}));
        QVERIFY(prg.mantik->FormCloseQuery());
        QVERIFY(p.entries().isEmpty());
    }

    void salesSupportUser() {
        ScriptedPresenter p;
        Program prg(m_server->port(), 0, QStringLiteral("DESTEK"));
        m_rehber.secim = QStringLiteral("BAYI02");
        QVERIFY(prg.mantik->FormShow());
        // The DESTEK login is user type 2, and for it the start-up includes the new-order sound
        // step.
        QCOMPARE(prg.mantik->user().KullaniciTipi, 2);
        QVERIFY(prg.adimlar().contains(QStringLiteral("YeniSiparisSesi")));
        // A representative sees the fixed lock text of a customer in state "B".
        QCOMPARE(p.lastMessage(), QStringLiteral("Müşteri Fatura işlemlerine kilitli"));
    }

    void forcedChangeComesRightAfterTheLogin() {
        ScriptedPresenter p;
        // The extra ini line stores the digest of the very password the login uses, which makes
        // the change mandatory. The expected order shows it right after the login, before the
        // login messages.
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"),
                    "IlkSifreOzeti=" + passwordDigest(kSifre).toUtf8() + "\n");
        QVERIFY(prg.mantik->FormShow());
        QCOMPARE(prg.adimlar().mid(0, 3),
                 (QStringList{QStringLiteral("giris"), QStringLiteral("sifreDegistir(zorunlu)"),
                              QStringLiteral("MesajlariGetir")}));
    }

    void invoiceLockMessage_data() {
        QTest::addColumn<bool>("faturaKilit");
        QTest::addColumn<bool>("mesaj");
        QTest::newRow("FaturaKilit on") << true << true;
        QTest::newRow("FaturaKilit off") << false << false;
    }

    void invoiceLockMessage() {
        QFETCH(bool, faturaKilit);
        QFETCH(bool, mesaj);
        // Sets the lock flag and its text on every settings row. The scope guard puts the flag
        // back to 0 when the test returns, including on a failed check.
        calistir(QStringLiteral("UPDATE TB_AYARLAR SET FATURA_KILIT = ?, FATURA_MESAJ = ?"),
                 {faturaKilit ? 1 : 0, QStringLiteral("Fatura işlemleriniz kilitli, muhasebeyi arayın")});
        const auto geriAl =
            qScopeGuard([this] { calistir(QStringLiteral("UPDATE TB_AYARLAR SET FATURA_KILIT = 0")); });
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI02"));
        QVERIFY(prg.mantik->FormShow());
        QCOMPARE(prg.mantik->user().Durumu, QStringLiteral("B"));
        // True only when a message was shown and the last one is exactly the lock text set above.
        const bool var = !p.messages().isEmpty() &&
                         p.lastMessage() == QStringLiteral("Fatura işlemleriniz kilitli, muhasebeyi arayın");
        QCOMPARE(var, mesaj);
    }

    void switchedOffProgramEndsWithTheServersMessage_data() {
        QTest::addColumn<QString>("kolon");
        QTest::addColumn<int>("mod");
        QTest::addColumn<QString>("kod");
        QTest::addColumn<bool>("kapanir");
        // Only the representatives' switch ends the representative PLS01. It leaves the dealer and
        // the sales support user running, while the customers' switch ends the dealer.
        QTest::newRow("customers off, dealer")
            << QStringLiteral("PROGRAMMUSTERI_ISPASSIVE") << 1 << QStringLiteral("BAYI01") << true;
        QTest::newRow("representatives off, representative")
            << QStringLiteral("PROGRAMPLASIYER_ISPASSIVE") << 0 << QStringLiteral("PLS01") << true;
        QTest::newRow("representatives off, dealer")
            << QStringLiteral("PROGRAMPLASIYER_ISPASSIVE") << 1 << QStringLiteral("BAYI01") << false;
        QTest::newRow("representatives off, sales support")
            << QStringLiteral("PROGRAMPLASIYER_ISPASSIVE") << 0 << QStringLiteral("DESTEK") << false;
    }

    void switchedOffProgramEndsWithTheServersMessage() {
        QFETCH(QString, kolon);
        QFETCH(int, mod);
        QFETCH(QString, kod);
        QFETCH(bool, kapanir);
        const QString metin = QStringLiteral("Program bakım nedeniyle kapalıdır.");
        // The column name comes from the data row; the message text is bound as a parameter.
        calistir(QStringLiteral("UPDATE TB_AYARLAR SET %1 = 1, PROGRAMPASSIVE_MESSAGE = ?").arg(kolon),
                 {metin});
        ScriptedPresenter p;
        Program prg(m_server->port(), mod, kod);
        // Rows in mode 0 need a customer choice to get through their start-up.
        m_rehber.secim = QStringLiteral("BAYI05");
        const bool calisiyor = prg.mantik->FormShow();
        // The switch is turned off again right after the start-up, before any check can end the
        // test.
        calistir(QStringLiteral("UPDATE TB_AYARLAR SET %1 = 0").arg(kolon));
        QCOMPARE(calisiyor, !kapanir);
        QCOMPARE(prg.adimlar().contains(QStringLiteral("sonlandir")), kapanir);
        QCOMPARE(!p.messages().isEmpty() && p.lastMessage() == metin, kapanir);
        if (kapanir) {
            QVERIFY(!prg.adimlar().contains(QStringLiteral("kullaniciEkrani")));
            QVERIFY(!prg.mantik->oturum().girisYapildi);
            QVERIFY(prg.mantik->FormCloseQuery()); // no question (the presenter would fail)
            // An ended start-up writes no logout for the connection.
            QVERIFY(!cikisYazildi(prg.mantik->dm().BaglantiId));
        }
        QVERIFY(p.verify());
    }

    void exitQuestions_data() {
        // The basket question is asked only when IsSepetSorgu is on and the basket is full. In
        // every other row, the plain exit question is asked.
        QTest::addColumn<bool>("sepetSorgu");
        QTest::addColumn<bool>("sepetDolu");
        QTest::addColumn<bool>("cevap");
        QTest::addColumn<QString>("soru");
        const QString sepet =
            QStringLiteral("Sepetinizde ürün bulunmaktadır. Göndermeden çıkmak istiyormusunuz.");
        const QString duz = QStringLiteral("Programdan çıkılacak eminmisiniz?.");
        QTest::newRow("plain, Evet") << false << false << true << duz;
        QTest::newRow("plain, Hayır") << false << false << false << duz;
        QTest::newRow("basket question on, empty basket") << true << false << true << duz;
        QTest::newRow("basket question off, full basket") << false << true << true << duz;
        QTest::newRow("full basket, Evet") << true << true << true << sepet;
        QTest::newRow("full basket, Hayır") << true << true << false << sepet;
    }

    void exitQuestions() {
        QFETCH(bool, sepetSorgu);
        QFETCH(bool, sepetDolu);
        QFETCH(bool, cevap);
        QFETCH(QString, soru);
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        QVERIFY(prg.mantik->FormShow());
        const int id = prg.mantik->dm().BaglantiId;
        QVERIFY(id > 0);
        // The settings are changed after the start-up, since FormShow may load them from the
        // server.
        prg.mantik->props().IsSepetSorgu = sepetSorgu;
        prg.pencere.sepetDoluMu = sepetDolu;
        // The presenter answers the next question with cevap, and FormCloseQuery returns that
        // answer.
        p.expectQuestion(cevap, soru);
        QCOMPARE(prg.mantik->FormCloseQuery(), cevap);
        QVERIFY(p.verify());
        QCOMPARE(p.questions().size(), 1);
        QCOMPARE(p.questions().first().text, soru);
        // "Hayır" keeps the program open and sends no logout.
        QCOMPARE(cikisYazildi(id), cevap);
        // The basket page is opened only when the basket question is answered with "Hayır".
        QCOMPARE(prg.adimlar().contains(QStringLiteral("sepetSayfasi")),
                 !cevap && soru.startsWith(QStringLiteral("Sepet")));
        if (cevap) {
            // After "Evet", ProgramClose closes the company database, stops the version timer, and
            // runs both registered shutdown steps.
            prg.mantik->ProgramClose();
            QVERIFY(!prg.mantik->dm().dbSirket().isOpen());
            QVERIFY(!prg.mantik->versiyonZamanlayiciAktif());
            QVERIFY(prg.adimlar().contains(QStringLiteral("zamanlayicilariDurdur")));
            QVERIFY(prg.adimlar().contains(QStringLiteral("kontrolDurumlariniKaydet")));
        } else {
            // After "Hayır", the program keeps its database connection.
            QVERIFY(prg.mantik->dm().dbSirket().isOpen());
        }
    }

    // A logout the server does not receive is written to the log file and
    // the program still closes.
    void failedLogoutIsLoggedAndClosingProceeds() {
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        const QString log = prg.kurulum.dir().file(QStringLiteral("siparis.log"));
        prg.mantik->setLogDosyasi(log);
        QVERIFY(prg.mantik->FormShow());
        p.expectQuestion(true);
        // With the server down, the logout cannot arrive. The server is restarted right after the
        // close query and before the checks.
        m_server->stop();
        const bool kapanir = prg.mantik->FormCloseQuery();
        QVERIFY(m_server->start());
        QSqlDatabase::database(QStringLiteral("yonetim"), false).close(); // went with the server
        QVERIFY(kapanir);
        QVERIFY(p.verify());
        QFile f(log);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString satir = QString::fromUtf8(f.readAll());
        // The log holds exactly one line for the logout, containing " : ap_Logout : " and ending
        // in CR LF.
        QVERIFY2(satir.contains(QStringLiteral(" : ap_Logout : ")), qPrintable(satir));
        QVERIFY(satir.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(satir.count(QStringLiteral("\r\n")), 1);
    }

    // Control states bound to the program's store are saved at the shutdown
    // and restored when bound again after a restart.
    void controlStatesSurviveARestart() {
        TestDir depoKlasoru;
        // The same file is used by both programs, so the second one reads what the first one
        // saved.
        const QString dosya = depoKlasoru.file(QStringLiteral("kontroller.ini"));
        bool ses = false;
        QVariantList genislikler;
        {
            ScriptedPresenter p;
            Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
            // The file store is set after the Program is built, and the keys are bound before
            // FormShow.
            prg.mantik->setKontrolDurumlari(KontrolDurumDeposu::dosyada(dosya));
            KontrolDurumDeposu& depo = prg.mantik->kontrolDurumlari();
            depo.bagla(
                QStringLiteral("SiparisOnay/sesCheckBox"), [&ses] { return QVariant(ses); },
                [&ses](const QVariant& v) { ses = v.toBool(); });
            depo.bagla(
                QStringLiteral("Arama/kolonlar"),
                [] {
                    // At saving time this key is read as {120, -1, 40}. Its restorer fails the
                    // test if called, because the file is still empty when it is bound.
                    return QVariant(QVariantList{120, -1, 40});
                },
                [](const QVariant&) { QFAIL("nothing stored yet"); });
            QVERIFY(prg.mantik->FormShow());
            // Changed after binding: the store reads the value at shutdown, so true is what gets
            // saved.
            ses = true; // the user ticks the box
            p.expectQuestion(true);
            QVERIFY(prg.mantik->FormCloseQuery());
            prg.mantik->ProgramClose();
        }
        // Reset to false, so only a restore from the file can make it true again.
        ses = false;
        Program sonraki(m_server->port(), 1, QStringLiteral("BAYI01"));
        sonraki.mantik->setKontrolDurumlari(KontrolDurumDeposu::dosyada(dosya));
        KontrolDurumDeposu& depo = sonraki.mantik->kontrolDurumlari();
        // Binding a key the file already holds calls the restorer at once. That is why both checks
        // below pass without a FormShow.
        depo.bagla(
            QStringLiteral("SiparisOnay/sesCheckBox"), [&ses] { return QVariant(ses); },
            [&ses](const QVariant& v) { ses = v.toBool(); });
        depo.bagla(
            QStringLiteral("Arama/kolonlar"), [&genislikler] { return QVariant(genislikler); },
            [&genislikler](const QVariant& v) { genislikler = v.toList(); });
        QVERIFY(ses);
        QCOMPARE(genislikler, (QVariantList{120, -1, 40}));
    }

    void versionTimer() {
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        QVERIFY(prg.mantik->FormShow());
        QVERIFY(prg.mantik->versiyonZamanlayiciAktif());
        // Equal: the check runs again and again, nothing else happens.
        prg.clock.advance(3LL * TListeMainMantigi::kVersiyonMs);
        QVERIFY(prg.mantik->versiyonZamanlayiciAktif());
        QVERIFY(prg.guncelleyici.calisti.isEmpty());
        QVERIFY(p.messages().isEmpty());
        QVERIFY(!prg.adimlar().contains(QStringLiteral("kapat")));

        // One period with a different server version is enough to trigger the update. The version
        // is put back right after, before the checks.
        calistir(QStringLiteral("UPDATE TB_AYARLAR SET VERSIYON = '9.9.9.9'"));
        prg.clock.advance(TListeMainMantigi::kVersiyonMs);
        calistir(QStringLiteral("UPDATE TB_AYARLAR SET VERSIYON = ?"), {buildVersionText()});
        // The logic announces the update, hands the server's version to the updater, closes the
        // window, and stops the timer.
        QCOMPARE(p.lastMessage(), QStringLiteral("Uygulamada yeni versiyon güncellemesi yapılacak.."));
        QCOMPARE(prg.guncelleyici.calisti, QStringList{QStringLiteral("9.9.9.9")});
        QCOMPARE(prg.adimlar().last(), QStringLiteral("kapat"));
        QVERIFY(!prg.mantik->versiyonZamanlayiciAktif());
    }

    void differentVersionAtStartUpEnds() {
        // The server reports a different version from the start, so the update runs during the
        // start-up.
        calistir(QStringLiteral("UPDATE TB_AYARLAR SET VERSIYON = '0.9.0.0'"));
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        const bool calisiyor = prg.mantik->FormShow();
        calistir(QStringLiteral("UPDATE TB_AYARLAR SET VERSIYON = ?"), {buildVersionText()});
        QVERIFY(!calisiyor);
        QCOMPARE(prg.guncelleyici.calisti, QStringList{QStringLiteral("0.9.0.0")});
        // The updater here never reports a newer version after running, and the start-up ends with
        // the failure message before the message timers are registered.
        QCOMPARE(p.lastMessage(), QStringLiteral("Güncelleme başarısız.."));
        QVERIFY(prg.adimlar().contains(QStringLiteral("sonlandir")));
        QVERIFY(!prg.adimlar().contains(QStringLiteral("MesajZamanlayicilari")));
        QVERIFY(!prg.mantik->oturum().girisYapildi);
        QVERIFY(prg.mantik->FormCloseQuery());
    }

    void updateStepOfThisPlatformSaysWhereToGetIt() {
        TestKurulumu d;
        // The update step of this platform reads its address from the [Guncelleme] group of the
        // installation's Ayarlar.ini.
        d.dir().write(QStringLiteral("Ayarlar.ini"),
                      "[Guncelleme]\nAdres=https://guncelleme.example/siparis\n");
        TProperties props;
        TGuncellemeBildirimi g(props);
        QVERIFY(!g.yeniSurumVar());
        ScriptedPresenter p;
        g.sihirbaziCalistir(QStringLiteral("2.0.0.0"));
        // It never reports a newer version. Running it shows one message containing both the
        // requested version and the address.
        QCOMPARE(p.messages().size(), 1);
        QVERIFY(p.lastMessage().contains(QStringLiteral("2.0.0.0")));
        QVERIFY(p.lastMessage().contains(QStringLiteral("https://guncelleme.example/siparis")));
    }

    void lostConnectionEndsWithoutQuestions() {
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        QVERIFY(prg.mantik->FormShow());
        // A lost connection ends the session and closes the window. Closing afterwards asks no
        // question.
        emit prg.mantik->dm().baglantiKoptu();
        QVERIFY(!prg.mantik->oturum().girisYapildi);
        QCOMPARE(prg.adimlar().last(), QStringLiteral("kapat"));
        QVERIFY(prg.mantik->FormCloseQuery());
        QVERIFY(p.verify());
    }

    void presenceClient() {
        QTcpServer servis;
        // Port 0 lets the system pick a free port; serverPort() then tells the client which one.
        QVERIFY(servis.listen(QHostAddress::LocalHost, 0));
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        // The presence service of this test.
        TAppUserKontrol istemci(
            prg.clock, [] { return QStringLiteral("127.0.0.1"); }, [&] { return prg.mantik->varlikSatiri(); },
            servis.serverPort());
        QVERIFY(prg.mantik->FormShow());
        // The presence line is the customer code, ".t1.v" and the build version.
        QCOMPARE(prg.mantik->varlikSatiri(), QStringLiteral("BAYI01.t1.v") + buildVersionText());

        istemci.AppUserKontrol();
        QTRY_VERIFY(servis.hasPendingConnections());
        std::unique_ptr<QTcpSocket> baglanti(servis.nextPendingConnection());
        QTRY_VERIFY(baglanti->canReadLine());
        // The first contact sends the presence line, ending in CR LF.
        QCOMPARE(baglanti->readLine(), QByteArray("BAYI01.t1.v") + buildVersionText().toUtf8() + "\r\n");

        istemci.zamanlayiciyiBaslat();
        prg.clock.advance(TAppUserKontrol::kKontrolMs);
        QTRY_VERIFY(baglanti->canReadLine());
        // A tick of the timer over an open connection sends "PNG" followed by CR LF.
        QCOMPARE(baglanti->readLine(), QByteArray("PNG\r\n"));
        QVERIFY(istemci.zamanlayiciAktif());

        // Dropped by the service: the next tick connects again.
        baglanti->abort();
        // After the service drops the connection, the client notices and the next tick connects
        // again, starting with the presence line.
        QTRY_VERIFY(!istemci.bagli());
        prg.clock.advance(TAppUserKontrol::kKontrolMs);
        QTRY_VERIFY(servis.hasPendingConnections());
        baglanti.reset(servis.nextPendingConnection());
        QTRY_VERIFY(baglanti->canReadLine());
        QVERIFY(baglanti->readLine().startsWith("BAYI01.t1.v"));
    }

    void presenceFailuresAreSilent() {
        ScriptedPresenter p;
        ManualClock clock;
        TAppUserKontrol istemci(
            clock, [] { return QStringLiteral("127.0.0.1"); }, [] { return QStringLiteral("X.t1.v1"); },
            closedLoopbackPort());
        istemci.AppUserKontrol();
        // The short wait gives the failed connection attempt time to be noticed.
        QTest::qWait(50);
        QVERIFY(!istemci.bagli());
        istemci.zamanlayiciyiBaslat();
        clock.advance(TAppUserKontrol::kKontrolMs);
        QVERIFY(!istemci.bagli());
        // Neither the first attempt nor a timer tick reaches the user through the presenter.
        QVERIFY(p.entries().isEmpty());
    }

    void presenceOnlyWithoutHostedServer_data() {
        QTest::addColumn<bool>("qynHost");
        QTest::newRow("QYNHost on") << true;
        QTest::newRow("QYNHost off") << false;
    }

    void presenceOnlyWithoutHostedServer() {
        QFETCH(bool, qynHost);
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        prg.mantik->props().QYNHost = qynHost;
        QVERIFY(prg.mantik->FormShow());
        // The presence timer runs only when QYNHost is off.
        QCOMPARE(prg.mantik->appUser().zamanlayiciAktif(), !qynHost);
    }

    void activityClock() {
        ManualClock clock;
        TAktiflikSaati saat(clock);
        QCOMPARE(saat.metin(), QStringLiteral("00:00:00"));
        // Time counts only between ActivePrg and DeactivePrg. 90 s active gives 00:01:30, and the
        // hour in the background adds nothing.
        saat.ActivePrg();
        clock.advance(90 * 1000);
        saat.DeactivePrg();
        clock.advance(3600 * 1000); // in the background: not counted
        QCOMPARE(saat.metin(), QStringLiteral("00:01:30"));
        saat.ActivePrg();
        clock.advance(45 * 1000 + 3600 * 1000);
        // Adding 45 s + 3600 s to 90 s gives 3735 s, 01:02:15. dakika() gives 62.0, the whole
        // minutes, not 62.25.
        QCOMPARE(saat.metin(), QStringLiteral("01:02:15"));
        QCOMPARE(saat.dakika(), 62.0);
        // A second ActivePrg keeps counting from where it was: one more second gives 01:02:16.
        saat.ActivePrg(); // a second activation does not restart it
        clock.advance(1000);
        QCOMPARE(saat.metin(), QStringLiteral("01:02:16"));
    }

    void activityFlagAndDimming() {
        ScriptedPresenter p;
        Program prg(m_server->port(), 1, QStringLiteral("BAYI01"));
        prg.mantik->ActivePrg();
        // The active flag in the session follows ActivePrg and DeactivePrg.
        QVERIFY(prg.mantik->oturum().uygulamaAktif);
        prg.mantik->DeactivePrg();
        QVERIFY(!prg.mantik->oturum().uygulamaAktif);

        // EKRAN_KARARTMA is read from the server during the start-up into EkrarKarartma, and
        // modalKarartma follows that property, including a later change made directly on it.
        calistir(QStringLiteral("UPDATE TB_AYARLAR SET EKRAN_KARARTMA = 1"));
        QVERIFY(!prg.mantik->modalKarartma());
        const bool calisiyor = prg.mantik->FormShow();
        calistir(QStringLiteral("UPDATE TB_AYARLAR SET EKRAN_KARARTMA = 0"));
        QVERIFY(calisiyor);
        QVERIFY(prg.mantik->props().EkrarKarartma);
        QVERIFY(prg.mantik->modalKarartma());
        prg.mantik->props().EkrarKarartma = false;
        QVERIFY(!prg.mantik->modalKarartma());
    }
};

QTEST_MAIN(TestBaslangic)
#include "tst_baslangic.moc"
