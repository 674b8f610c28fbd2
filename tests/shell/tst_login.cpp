// The login check and the company connection against the stand-in server,
// through the real path: TDataListeModul, QODBC, unixODBC, FreeTDS, TCP.
#include "BuiltInKeys.h"
#include "DataListeModul.h"
#include "Platform.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SqlHelper.h"
#include "StandinServer.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"
#include "Utilities.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

namespace {

// Password given for every login these tests expect to succeed; the rows that test a wrong
// password pass other strings, including an empty one.
const QString kDemoSifre = QStringLiteral("1234");

// Enciphers text with the program key from appKeys(), so values written into Ayarlar.ini are in
// the same form as the installation's own entries.
QString sifrele(const QString& text) {
    return encipher(text, appKeys().programKey);
}

// Collects the program name of each connection the server engine lists as live; tests check
// whether an application name is in this list to see which sessions the server still holds.
QStringList programAdlari(StandinServer& server) {
    QStringList out;
    for (const standin::ConnectionRow& row : server.engine().liveConnections())
        out << row.programName;
    return out;
}

// One installation: Ayarlar.ini pointing at a server, the settings, the
// current user with the installation's code and terminal, the data module.
struct Kurulum {
    // Owns the test directory; dir below refers into it, so kurulum must be declared first to
    // exist when dir is bound.
    TestKurulumu kurulum;
    const TestDir& dir = kurulum.dir();
    // props and user are declared before dm because the data module receives both by reference.
    std::unique_ptr<TProperties> props;
    TProgramUser user;
    std::unique_ptr<TDataListeModul> dm;

    // Steps run in a fixed order: write Ayarlar.ini (connect section for the port plus each extra
    // line ending in '\n'), create the settings, fill in the user's code and terminal, and only
    // then build the data module from props and user.
    Kurulum(quint16 port, const QString& kod, int terminal, const QStringList& ekSatirlar = {}) {
        QByteArray ini = connectSection(port);
        for (const QString& s : ekSatirlar)
            ini += s.toUtf8() + '\n';
        dir.write(QStringLiteral("Ayarlar.ini"), ini);
        props = std::make_unique<TProperties>();
        user.KullaniciKodu = kod;
        user.TerninalNo = terminal;
        dm = std::make_unique<TDataListeModul>(*props, user);
    }
    // Releases the data module first, while props, user and the directory it was built from are
    // still alive.
    ~Kurulum() { dm.reset(); }
    // Reorders the arguments for KullaniciGirisTest, which takes kontrol before mod; kontrol
    // defaults to false. The int returned is the login result code the tests compare against.
    int giris(const QString& kod, const QString& sifre, int mod, bool kontrol = false) {
        return dm->KullaniciGirisTest(kod, sifre, kontrol, mod);
    }
};

} // namespace

class TestLogin : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Kept for the whole test case so every public-IP lookup fails; customerLoginIsAccepted shows
    // the result as an empty WANIP column.
    std::unique_ptr<FailingPublicIpLookup> m_failingIp;

    // A second connection of the test itself, for looking at and changing
    // the server's data.
    QSqlDatabase yonetim() { return m_server->connection(QStringLiteral("yonetim")); }

private slots:
    // The extra login "ozel" with a password containing ';', '=' and '{' is what
    // passwordWithOdbcSignsGetsThrough writes, enciphered, into Ayarlar.ini.
    void initTestCase() {
        // The public-IP lookup fails at once: nothing listens there.
        m_failingIp = std::make_unique<FailingPublicIpLookup>();
        StandinServer::Options o;
        o.extraLogin = QStringLiteral("ozel");
        o.extraPassword = QStringLiteral("p;w=d{x");
        m_server = std::make_unique<StandinServer>(o);
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
    }

    // The "yonetim" connection is closed and removed before the server it points at is destroyed.
    void cleanupTestCase() {
        QSqlDatabase::database(QStringLiteral("yonetim"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("yonetim"));
        m_server.reset();
        m_failingIp.reset();
    }

    // PlasiyerKodu and CepIsk are set to stale values first, so the checks below show that a
    // customer login overwrites them.
    void customerLoginIsAccepted() {
        ScriptedPresenter p;
        Kurulum k(m_server->port(), QStringLiteral("BAYI01"), 1);
        k.user.PlasiyerKodu = QStringLiteral("eski");
        k.user.CepIsk = true;
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 0);
        QVERIFY(k.dm->dbSirket().isOpen());
        // The login fills in the company database name.
        QCOMPARE(k.props->KDatabase, QStringLiteral("B2BDEMO"));
        QCOMPARE(k.user.KullaniciTipi, 0);
        QCOMPARE(k.user.Plasiyermi, QStringLiteral("H"));
        QVERIFY(k.user.PlasiyerKodu.isEmpty());
        QVERIFY(!k.user.CepIsk);
        QCOMPARE(k.user.TerninalNo, 1);
        QVERIFY(!k.user.CariPlasiyerKodu.isEmpty());
        QVERIFY(k.dm->BaglantiId > 0);
        QVERIFY(p.messages().isEmpty());

        // The application name is what the server lists for the connection.
        const QString app = QStringLiteral("BAYI01.t1.v") + buildVersionText();
        QCOMPARE(k.dm->uygulamaAdi(), app);
        QVERIFY2(programAdlari(*m_server).contains(app), qPrintable(programAdlari(*m_server).join(u',')));
        // ... and what another client reads from the live-connections view.
        QSqlQuery live = StandinServer::query(
            yonetim(), QStringLiteral("SELECT RTRIM(program_name) FROM master.sys.sysprocesses"));
        QStringList gorulen;
        while (live.next())
            gorulen << live.value(0).toString();
        QVERIFY2(gorulen.contains(app), qPrintable(gorulen.join(u',') + live.lastError().text()));

        // Every parameter reached the procedure; the failed public-IP lookup
        // sent an empty WANIP.
        QSqlQuery row = StandinServer::query(
            yonetim(),
            QStringLiteral("SELECT KULLANICI_KODU, PLASIYERMI, TERMINAL_NO, ISKONTROL, PROGRAM_ADI, "
                           "WANIP, LANIP, CPUID, PRODUCTID FROM tb_baglanti WHERE BAGLANTIID = ?"),
            {k.dm->BaglantiId});
        // Column indexes follow the SELECT list; index 4, PROGRAM_ADI, is selected but not
        // compared.
        QVERIFY2(row.next(), qPrintable(row.lastError().text()));
        QCOMPARE(row.value(0).toString(), QStringLiteral("BAYI01"));
        QCOMPARE(row.value(1).toBool(), false);
        QCOMPARE(row.value(2).toInt(), 1);
        QCOMPARE(row.value(3).toBool(), false);
        // An empty string, not a null or placeholder value, is what the failed lookup produced.
        QCOMPARE(row.value(5).toString(), QString());
        QCOMPARE(row.value(6).toString(), platform::localIpAddress());
        QCOMPARE(row.value(7).toString(), platform::processorId());
        QCOMPARE(row.value(8).toString(), platform::productId());
    }

    // Each row gives the code, password, mode (1 for customer rows, 0 for representative rows),
    // installation terminal and expected result. In these rows 0 means accepted, 7 a wrong
    // password or an unknown code, 2 a customer without terms or a representative without code,
    // and 8 a terminal with no definition (terminal 9).
    void resultCodes_data() {
        QTest::addColumn<QString>("kod");
        QTest::addColumn<QString>("sifre");
        QTest::addColumn<int>("mod");
        QTest::addColumn<int>("terminal");
        QTest::addColumn<int>("sonuc");
        QTest::newRow("customer accepted") << QStringLiteral("BAYI01") << kDemoSifre << 1 << 1 << 0;
        QTest::newRow("customer, second terminal") << QStringLiteral("BAYI01") << kDemoSifre << 1 << 2 << 0;
        QTest::newRow("customer wrong password")
            << QStringLiteral("BAYI01") << QStringLiteral("4321") << 1 << 1 << 7;
        QTest::newRow("customer without terms") << QStringLiteral("BAYI04") << kDemoSifre << 1 << 1 << 2;
        QTest::newRow("no terminal definition") << QStringLiteral("BAYI01") << kDemoSifre << 1 << 9 << 8;
        QTest::newRow("unknown customer") << QStringLiteral("YOKBAYI") << kDemoSifre << 1 << 1 << 7;
        QTest::newRow("representative accepted") << QStringLiteral("PLS01") << kDemoSifre << 0 << 1 << 0;
        // An empty password is rejected with the same code as a wrong one.
        QTest::newRow("representative wrong password") << QStringLiteral("PLS01") << QString() << 0 << 1 << 7;
        QTest::newRow("representative without code") << QStringLiteral("PLS99") << kDemoSifre << 0 << 1 << 2;
    }

    // The installation code is the login code in every row, so none of these reach the mismatch
    // case that wrongCodeCausesNoTraffic shows returning 6.
    void resultCodes() {
        QFETCH(QString, kod);
        QFETCH(QString, sifre);
        QFETCH(int, mod);
        QFETCH(int, terminal);
        QFETCH(int, sonuc);
        ScriptedPresenter p;
        Kurulum k(m_server->port(), kod, terminal);
        QCOMPARE(k.giris(kod, sifre, mod), sonuc);
        // Whatever the answer, the connection stays open for the next try.
        QVERIFY(k.dm->dbSirket().isOpen());
        QVERIFY(p.messages().isEmpty());
    }

    // kullaniciTipi is 1 for PLS01 and 2 for DESTEK; netsisSifre is the value expected in
    // TicarisetPassword after login.
    void salesRepresentativeLogin_data() {
        QTest::addColumn<QString>("kod");
        QTest::addColumn<int>("kullaniciTipi");
        QTest::addColumn<QString>("netsisSifre");
        QTest::newRow("sales representative") << QStringLiteral("PLS01") << 1 << QStringLiteral("netsis1");
        QTest::newRow("sales support") << QStringLiteral("DESTEK") << 2 << QStringLiteral("netsisdestek");
    }

    void salesRepresentativeLogin() {
        QFETCH(QString, kod);
        QFETCH(int, kullaniciTipi);
        QFETCH(QString, netsisSifre);
        ScriptedPresenter p;
        // The installation uses terminal 7; after login TerninalNo reads 1, but the application
        // name still carries t7.
        Kurulum k(m_server->port(), kod, 7);
        QCOMPARE(k.giris(kod, kDemoSifre, 0), 0);
        QCOMPARE(k.user.Plasiyermi, QStringLiteral("E"));
        QCOMPARE(k.user.PlasiyerKodu, kod);
        QCOMPARE(k.user.TerninalNo, 1);
        QCOMPARE(k.user.KullaniciTipi, kullaniciTipi);
        // Exactly one customer restriction entry is loaded.
        QCOMPARE(k.user.PlasiyerCariKisit.size(), 1);
        QCOMPARE(k.user.TicarisetUser, kod);
        QCOMPARE(k.user.TicarisetPassword, netsisSifre);
        QVERIFY(k.user.SiparisGecebilme);
        QVERIFY(k.dm->BaglantiId > 0);
        // The name is built before the terminal is set to 1.
        QCOMPARE(k.dm->uygulamaAdi(), kod + QStringLiteral(".t7.v") + buildVersionText());
        QVERIFY(p.messages().isEmpty());
    }

    // Fields are preset to "?" and BaglantiId to -1, so each check proves the wrong-password path
    // (result 7) still wrote that value.
    void wrongPasswordStillFillsTheUser() {
        Kurulum k(m_server->port(), QStringLiteral("BAYI01"), 1);
        k.user.Plasiyermi = QStringLiteral("?");
        k.user.Durumu = QStringLiteral("?");
        k.user.PlasiyerKodu = QStringLiteral("?");
        k.dm->BaglantiId = -1;
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), QStringLiteral("yanlis"), 1), 7);
        QCOMPARE(k.user.Plasiyermi, QStringLiteral("H"));
        QVERIFY(k.user.Durumu != QStringLiteral("?"));
        QVERIFY(k.user.PlasiyerKodu.isEmpty());
        QVERIFY(k.dm->BaglantiId != -1);
        // A repeated attempt closes and re-opens the connection.
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 0);
        QVERIFY(k.dm->dbSirket().isOpen());
    }

    // Connection and log counts are taken before the call. A code other than the installation's
    // returns 6 and leaves both counts unchanged with no open connection, so the rejection happens
    // before the server is contacted.
    void wrongCodeCausesNoTraffic() {
        Kurulum k(m_server->port(), QStringLiteral("BAYI01"), 1);
        const int baglantilar = m_server->server().connectionCount();
        const qsizetype kayitlar = m_server->logLines().size();
        QCOMPARE(k.giris(QStringLiteral("BAYI02"), kDemoSifre, 1), 6);
        QCOMPARE(m_server->server().connectionCount(), baglantilar);
        QCOMPARE(m_server->logLines().size(), kayitlar);
        QVERIFY(!k.dm->dbSirket().isOpen());
    }

    void secondLoginReplacesTheConnectionString() {
        Kurulum k(m_server->port(), QStringLiteral("BAYI01"), 1);
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 0);
        const QString ilk = QStringLiteral("BAYI01.t1.v") + buildVersionText();
        QVERIFY(programAdlari(*m_server).contains(ilk));
        // A forced check (Kontrol) lets another code through step one.
        QCOMPARE(k.giris(QStringLiteral("PLS01"), kDemoSifre, 0, true), 0);
        const QString ikinci = QStringLiteral("PLS01.t1.v") + buildVersionText();
        QCOMPARE(k.dm->uygulamaAdi(), ikinci);
        // The trailing ';' ensures APP= holds exactly the new name and not a longer one.
        QVERIFY(k.dm->dbSirket().databaseName().contains(QStringLiteral("APP=") + ikinci + u';'));
        // QTRY_VERIFY retries until its time-out instead of checking once, so the old session may
        // stay listed for a moment after the second login.
        QTRY_VERIFY(!programAdlari(*m_server).contains(ilk));
        QVERIFY(programAdlari(*m_server).contains(ikinci));
    }

    // The UserName and Password lines match the extra login defined in initTestCase.
    void passwordWithOdbcSignsGetsThrough() {
        // The database login comes from Ayarlar.ini; its password holds ';',
        // '=' and '{', which must not break or extend the string.
        Kurulum k(m_server->port(), QStringLiteral("BAYI01"), 1,
                  {QStringLiteral("UserName=") + sifrele(QStringLiteral("ozel")),
                   QStringLiteral("Password=") + sifrele(QStringLiteral("p;w=d{x"))});
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 0);
        QVERIFY(k.dm->dbSirket().isOpen());
    }

    void loginProcedureFailureIsReported_data() {
        QTest::addColumn<int>(
            "tur"); // 0: the procedure raises an error; 1: a column is missing; 2: SONUC null
        QTest::addColumn<QString>("metin");
        QTest::newRow("procedure error") << 0 << QStringLiteral("Giriş tablosu kilitli");
        QTest::newRow("missing column") << 1 << QStringLiteral("Field 'IS_KARGOLIMIT' not found");
        QTest::newRow("empty SONUC") << 2 << QStringLiteral("no SONUC value");
    }

    // Replaces the login procedure: runs on its own server.
    void loginProcedureFailureIsReported() {
        // tur 0 raises an error, 1 returns a row without IS_KARGOLIMIT and the later columns, 2
        // returns every column but a NULL SONUC; metin is the text expected in SonHata.
        QFETCH(int, tur);
        QFETCH(QString, metin);
        StandinServer server;
        QVERIFY2(server.isValid(), qPrintable(server.errorString()));
        // Only the ten parameter names are given, so the login call finds a procedure with that
        // signature here.
        standin::ProcedureDef def;
        def.database = StandinServer::companyDatabase();
        def.name = QStringLiteral("ap_LoginKontrolNew");
        for (const char* name : {"@GIRISKODU", "@PASS", "@TERMINALNO", "@ISPLASIYER", "@ISKONTROL", "@HDDID",
                                 "@CPUID", "@PRODUCTID", "@WANIP", "@LANIP"}) {
            standin::ProcParam param;
            param.name = QString::fromLatin1(name);
            def.params.push_back(param);
        }
        // Captures tur by value; the lambda is the whole procedure body and runs on the server for
        // each call.
        def.native = [tur](standin::ProcedureContext& c) {
            if (tur == 0)
                throw standin::SqlMessage{50000, 1, 16, QStringLiteral("Giriş tablosu kilitli"), {}, 1};
            if (tur == 1)
                c.exec(QStringLiteral("SELECT 0 AS SONUC, 'A' AS CARIDURUM, 'P01' AS PLSKODU"));
            else
                c.exec(
                    QStringLiteral("SELECT CAST(NULL AS INT) AS SONUC, 'A' AS CARIDURUM, 'P01' AS PLSKODU, "
                                   "1 AS IS_KARGOLIMIT, 0 AS BYEDEK, 0.0 AS FYEDEK, '' AS SYEDEK, "
                                   "'' AS IADEYETKI, 5 AS BAGLANTIID"));
            return 0;
        };
        server.engine().registerProcedure(def);

        ScriptedPresenter p;
        Kurulum k(server.port(), QStringLiteral("BAYI01"), 1);
        // All three failures give the same result code; they differ only in the error text, and
        // none counts as a connection error or shows a message.
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), TDataListeModul::GirisProsedurHatasi);
        QVERIFY(k.dm->SonHata().isError());
        QVERIFY2(k.dm->SonHata().text.contains(metin), qPrintable(k.dm->SonHata().text));
        QVERIFY(!k.dm->SonHata().isConnectionError());
        QVERIFY(p.messages().isEmpty());
    }

    void serverSettingsRow() {
        Kurulum k(m_server->port(), QStringLiteral("BAYI01"), 1);
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 0);
        // Settings are read from the company connection opened by the login, so the login must
        // come first.
        const sql::Error hata = k.props->AyarlariYukle(k.dm->dbSirket()).error();
        QVERIFY2(!hata.isError(), qPrintable(hata.text));
        QCOMPARE(k.props->Company, QStringLiteral("Demo Otomotiv Yedek Parça B2B"));
        QCOMPARE(k.props->BannerLeftTekrar, 100);
        QCOMPARE(k.props->SiparisLimitTutar, 100.0); // the demo keeps ordinary orders above it
        QVERIFY(k.props->SiparisLimitAktif);
        QCOMPARE(k.props->StokDurumCaption3, QStringLiteral("Toplam"));
        QVERIFY(k.props->SeriOtomatik);
        QVERIFY(!k.props->MuhasebeOnay);
        QVERIFY(k.props->Ekran.has_value());
        const AyarEkranEtkileri& e = *k.props->Ekran;
        // renk1 is compared as an optional holding that value; renk3 below has none.
        QCOMPARE(e.renk1, std::optional<TColor>(11599871));
        QVERIFY(!e.renk3.has_value());
        QVERIFY(e.posImage.isEmpty());
        QCOMPARE(k.props->IsCokluSube, true);
        // The branch list must match all three entries in this order, each with name, code and
        // number.
        QCOMPARE(e.subeListesi,
                 (QList<SubeSecimi>{{QStringLiteral("Merkez İstanbul"), QStringLiteral("01"), 1},
                                    {QStringLiteral("Ankara Şube"), QStringLiteral("12"), 2},
                                    {QStringLiteral("Merkez Gebze"), QStringLiteral("03"), 3}}));
    }

    // Placeholders are named; bind accepts the name with or without the leading ':' ("DEPO" and
    // ":IL").
    void queryHelper() {
        QSqlDatabase db = yonetim();
        sql::Query q(db);
        QVERIFY(q.prepare(
            QStringLiteral("SELECT SUBE_ADI FROM TB_SUBELER WHERE DEPO_KODU = :DEPO AND IL = :IL")));
        q.bind(QStringLiteral("DEPO"), 2);
        // An unbound placeholder fails before anything is sent.
        QVERIFY(!q.exec());
        // The error text names the missing placeholder in quotes.
        QVERIFY(q.error().text.contains(QStringLiteral("'IL'")));
        q.bind(QStringLiteral(":IL"), QStringLiteral("ANKARA"));
        QVERIFY2(q.exec(), qPrintable(q.error().text));
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("SUBE_ADI")).toString(), QStringLiteral("Ankara Şube"));
        // Asking for an absent column gives an invalid QVariant and sets the error text, the same
        // wording the missing-column login case expects.
        QVERIFY(!q.value(QStringLiteral("YOK")).isValid());
        QCOMPARE(q.error().text, QStringLiteral("Field 'YOK' not found"));
        // The filter matches exactly one branch.
        QVERIFY(!q.next());

        // A query on a missing table fails as an SQL error but not as a connection error;
        // reconnectAfterRestart relies on the opposite case being told apart.
        sql::Query bozuk(db);
        QVERIFY(!bozuk.exec(QStringLiteral("SELECT * FROM TB_OLMAYAN")));
        QVERIFY(bozuk.error().isError());
        QVERIFY(!bozuk.error().isConnectionError());
    }

    // Outputs of a procedure called through the helper arrive, text ones too.
    void callWithOutputs() {
        // The sixth field of each parameter is false only for @GIRDI, the one parameter the call
        // passes in only.
        standin::ProcedureDef def;
        def.database = StandinServer::companyDatabase();
        def.name = QStringLiteral("ap_TestCikti");
        def.params = {
            {QStringLiteral("@GIRDI"), standin::SqlType::Int, 4, 10, 0, false, std::nullopt},
            {QStringLiteral("@SAYI"), standin::SqlType::Int, 4, 10, 0, true, std::nullopt},
            {QStringLiteral("@TUTAR"), standin::SqlType::Float, 8, 53, 0, true, std::nullopt},
            {QStringLiteral("@MESAJ"), standin::SqlType::VarChar, 100, 0, 0, true, std::nullopt},
            {QStringLiteral("@EK"), standin::SqlType::VarChar, 50, 0, 0, true, std::nullopt},
        };
        // Traced with the call below: @GIRDI 21 gives @SAYI 42 and @MESAJ "Sipariş kaydedildi
        // (21)"; @EK arrives as "girdi", is trimmed and gets "+çıktı" appended, giving
        // "girdi+çıktı".
        def.native = [](standin::ProcedureContext& c) {
            const std::int64_t girdi = std::get<std::int64_t>(c.arg(QStringLiteral("@GIRDI")));
            c.setOutput(QStringLiteral("@SAYI"), standin::Value(girdi * 2));
            c.setOutput(QStringLiteral("@TUTAR"), standin::Value(1234.5));
            c.setOutput(QStringLiteral("@MESAJ"),
                        standin::Value(QStringLiteral("Sipariş kaydedildi (%1)").arg(girdi)));
            const standin::Value ek = c.arg(QStringLiteral("@EK"));
            c.setOutput(QStringLiteral("@EK"),
                        standin::Value(std::get<QString>(ek).trimmed() + QStringLiteral("+çıktı")));
            return 0;
        };
        // Registered on the shared server; it adds a new procedure rather than replacing an
        // existing one.
        m_server->engine().registerProcedure(def);

        // The text outputs get the sizes 100 and 50, the same as their VarChar lengths in the
        // definition.
        sql::Call call(yonetim(), QStringLiteral("ap_TestCikti"));
        call.in(QStringLiteral("@GIRDI"), 21);
        call.out(QStringLiteral("@SAYI"), QMetaType::Int);
        call.out(QStringLiteral("@TUTAR"), QMetaType::Double);
        call.out(QStringLiteral("@MESAJ"), QMetaType::QString, 100);
        call.inOut(QStringLiteral("@EK"), QStringLiteral("girdi"), 50);
        QVERIFY2(call.exec(), qPrintable(call.error().text));
        QCOMPARE(call.output(QStringLiteral("@SAYI")).toInt(), 42);
        QCOMPARE(call.output(QStringLiteral("@TUTAR")).toDouble(), 1234.5);
        QCOMPARE(call.output(QStringLiteral("@MESAJ")).toString(), QStringLiteral("Sipariş kaydedildi (21)"));
        QCOMPARE(call.output(QStringLiteral("@EK")).toString(), QStringLiteral("girdi+çıktı"));
    }

    // A command that runs longer than the 5 s command time-out is given up.
    void commandTimeOut() {
        standin::ProcedureDef def;
        def.database = StandinServer::companyDatabase();
        def.name = QStringLiteral("ap_TestYavas");
        def.native = [](standin::ProcedureContext& c) {
            // 7000 ms lies between the 5 s command time-out and the 15 given to the second query
            // below.
            QThread::msleep(7000);
            c.exec(QStringLiteral("SELECT 1 AS BITTI"));
            return 0;
        };
        m_server->engine().registerProcedure(def);

        Kurulum k(m_server->port(), QStringLiteral("BAYI01"), 1);
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 0);
        sql::Query q(k.dm->dbSirket());
        QVERIFY(!q.exec(QStringLiteral("EXEC ap_TestYavas")));
        // SQLSTATE "Timeout expired" (S1T00 in the ODBC 2 form Qt asks for).
        QVERIFY2(q.error().sqlState == QStringLiteral("HYT00") ||
                     q.error().sqlState == QStringLiteral("S1T00"),
                 qPrintable(q.error().text + u' ' + q.error().sqlState));

        // A query given a longer time-out of its own waits for the answer.
        sql::Query uzun(k.dm->dbSirket());
        // 15 exceeds the procedure's 7 s sleep, so this query receives its BITTI row.
        uzun.setTimeout(15);
        QVERIFY2(uzun.exec(QStringLiteral("EXEC ap_TestYavas")), qPrintable(uzun.error().text));
        QVERIFY(uzun.next());
        QCOMPARE(uzun.value(QStringLiteral("BITTI")).toInt(), 1);
    }

    // Changes the server's data: runs on its own server.
    void noSettingsRowChangesNothing() {
        StandinServer server;
        QVERIFY2(server.isValid(), qPrintable(server.errorString()));
        {
            QSqlDatabase db = server.openDatabase(QStringLiteral("silme"));
            QVERIFY(db.isOpen());
            // Empties the settings table on this private server only.
            QVERIFY(StandinServer::query(db, QStringLiteral("DELETE FROM TB_AYARLAR")).isActive());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("silme"));
        Kurulum k(server.port(), QStringLiteral("BAYI01"), 1);
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 0);
        // Loading from an empty table is not an error: Ekran stays unset, Company empty and
        // BannerLeftTekrar 0.
        const sql::Error hata = k.props->AyarlariYukle(k.dm->dbSirket()).error();
        QVERIFY2(!hata.isError(), qPrintable(hata.text));
        QVERIFY(!k.props->Ekran.has_value());
        QVERIFY(k.props->Company.isEmpty());
        QCOMPARE(k.props->BannerLeftTekrar, 0);
    }

    void unreachableServer() {
        // The installation is set up while the server runs; the server is stopped just before the
        // login.
        Kurulum k(m_server->port(), QStringLiteral("BAYI01"), 1);
        m_server->stop();
        // With the server down the login returns 1 and leaves no open connection.
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 1);
        QVERIFY(!k.dm->dbSirket().isOpen());
        // With QYNHost false the same unreachable server gives 3 instead.
        k.props->QYNHost = false;
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 3);
        // Restarting on the same port lets the unchanged installation log in again and leaves the
        // shared server running.
        QVERIFY(m_server->start());
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 0);
    }

    void reconnectAfterRestart() {
        ScriptedPresenter p;
        Kurulum k(m_server->port(), QStringLiteral("BAYI01"), 1);
        QCOMPARE(k.giris(QStringLiteral("BAYI01"), kDemoSifre, 1), 0);
        // Spies are attached after the first login so they count only the events below.
        QSignalSpy yenilendi(k.dm.get(), &TDataListeModul::baglantiYenilendi);
        QSignalSpy koptu(k.dm.get(), &TDataListeModul::baglantiKoptu);

        m_server->stop();
        QVERIFY(m_server->start());
        // The old connection is gone; the query fails as a connection error.
        sql::Query once(k.dm->dbSirket());
        QVERIFY(!once.exec(QStringLiteral("SELECT COUNT(*) AS N FROM TB_SUBELER")));
        QVERIFY2(once.error().isConnectionError(),
                 qPrintable(once.error().text + u' ' + once.error().nativeCode));

        // BaglantiKontrol reconnects, emits baglantiYenilendi once and returns true; the new
        // session is listed under the same application name.
        QVERIFY(k.dm->BaglantiKontrol());
        QCOMPARE(yenilendi.size(), 1);
        sql::Query sonra(k.dm->dbSirket());
        QVERIFY2(sonra.exec(QStringLiteral("SELECT COUNT(*) AS N FROM TB_SUBELER")),
                 qPrintable(sonra.error().text));
        QVERIFY(sonra.next());
        // TB_SUBELER holds three rows, the three branches in serverSettingsRow.
        QCOMPARE(sonra.value(QStringLiteral("N")).toInt(), 3);
        QVERIFY(programAdlari(*m_server).contains(k.dm->uygulamaAdi()));
        QVERIFY(p.messages().isEmpty());

        m_server->stop();
        // With the server stopped, BaglantiKontrol returns false, emits baglantiKoptu once and
        // shows exactly one message of kind 1.
        QVERIFY(!k.dm->BaglantiKontrol());
        QCOMPARE(koptu.size(), 1);
        QCOMPARE(p.messages().size(), 1);
        QCOMPARE(p.lastMessage(),
                 QStringLiteral("Ana Makina ile bağlantı koptu. Daha sonra tekrar deneyiniz"));
        QCOMPARE(p.lastKind(), 1);
        // Started again so the shared server is running for cleanupTestCase.
        QVERIFY(m_server->start());
    }
};

// Builds main() on a QCoreApplication without a GUI and runs every private slot of TestLogin in
// order.
QTEST_GUILESS_MAIN(TestLogin)
#include "tst_login.moc"
