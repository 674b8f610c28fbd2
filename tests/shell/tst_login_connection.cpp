// The data module without a server: connection strings in ODBC form, the
// application name, and the login failures that need no answering server
// (another installation's code, bad Ayarlar.ini values, nobody listening).
#include "BuiltInKeys.h"
#include "DataListeModul.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "ScriptedPresenter.h"
#include "SqlHelper.h"
#include "TestKurulumu.h"
#include "TestNetwork.h"
#include "Utilities.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Enciphers with the program key, the same form the module expects for Ayarlar.ini values; the
// "host in clear" and "port not enciphered" rows show that a clear-text value is refused.
QString sifrele(const QString& text) {
    return encipher(text, appKeys().programKey);
}

// Throwaway ini folder, and a public-IP service that fails at once.
struct Ortam {
    TestKurulumu kurulum;
    // The reference is bound after kurulum is constructed because members are initialised in
    // declaration order; if this line moved above kurulum, dir would refer to an object not yet
    // built.
    const TestDir& dir = kurulum.dir();
    FailingPublicIpLookup ipLookup;
    // Rewrites Ayarlar.ini on each call with only a [Connect] section. A null host or port leaves
    // its key out entirely, while an empty but non-null string still writes "Host=" with no value.
    void connect(const QString& host, const QString& port) const {
        QByteArray text = "[Connect]\n";
        if (!host.isNull())
            text += "Host=" + host.toUtf8() + '\n';
        if (!port.isNull())
            text += "Port=" + port.toUtf8() + '\n';
        dir.write(QStringLiteral("Ayarlar.ini"), text);
    }
};

} // namespace

class TestLoginConnection : public QObject {
    Q_OBJECT
private slots:
    // The rows set the quoting rule. Plain text and Turkish letters pass unchanged and a null
    // value gives an empty string. A value with ';' or '=', a leading blank or a leading '{' is
    // wrapped in braces, so "{abc" becomes "{{abc}". Any '}' is refused outright, because a
    // closing brace would end the braced value early.
    void odbcValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written"); // null: refused
        QTest::newRow("plain") << QStringLiteral("B2b.Demo.2026") << QStringLiteral("B2b.Demo.2026");
        QTest::newRow("empty") << QString() << QStringLiteral("");
        QTest::newRow("semicolon") << QStringLiteral("a;UID=sa") << QStringLiteral("{a;UID=sa}");
        QTest::newRow("opening brace") << QStringLiteral("{abc") << QStringLiteral("{{abc}");
        QTest::newRow("equals") << QStringLiteral("a=b") << QStringLiteral("{a=b}");
        QTest::newRow("leading blank") << QStringLiteral(" pw") << QStringLiteral("{ pw}");
        QTest::newRow("Turkish letters") << QStringLiteral("Şifre") << QStringLiteral("Şifre");
        QTest::newRow("closing brace") << QStringLiteral("x};PWD=y") << QString();
        QTest::newRow("closing brace alone") << QStringLiteral("ab}") << QString();
    }

    void odbcValues() {
        QFETCH(QString, value);
        QFETCH(QString, written);
        const std::optional<QString> actual = odbcDegeri(value);
        // Refusal is an empty optional, so has_value must be false exactly on the rows whose
        // expected text is null.
        QCOMPARE(actual.has_value(), !written.isNull());
        if (actual)
            QCOMPARE(*actual, written);
    }

    // The query helper refuses to run a statement with an unbound
    // placeholder, so it must find every one of them.
    void placeholders_data() {
        // The rows show that a repeated name is listed once, in order of first use. Names inside
        // single quotes, double quotes or square brackets are skipped, a time literal such as
        // '12:30' yields nothing, "::" is a cast rather than a placeholder, and positional '?'
        // markers have no names.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("login") << QStringLiteral("EXEC ap_LoginKontrolNew :GIRISKODU,:PASS,:TERMINALNO")
                               << QStringList{QStringLiteral("GIRISKODU"), QStringLiteral("PASS"),
                                              QStringLiteral("TERMINALNO")};
        QTest::newRow("repeated") << QStringLiteral("SELECT * FROM T WHERE A = :K OR B = :K")
                                  << QStringList{QStringLiteral("K")};
        QTest::newRow("quoted text") << QStringLiteral("SELECT ':X', \"a:b\", [c:d] FROM T WHERE A = :Y")
                                     << QStringList{QStringLiteral("Y")};
        QTest::newRow("time literal")
            << QStringLiteral("SELECT '12:30' WHERE A = :Saat_1") << QStringList{QStringLiteral("Saat_1")};
        QTest::newRow("double colon") << QStringLiteral("SELECT a::int") << QStringList();
        QTest::newRow("none") << QStringLiteral("{call ap_Sepet(?,?)}") << QStringList();
    }

    void placeholders() {
        QFETCH(QString, statement);
        QFETCH(QStringList, names);
        QCOMPARE(sql::placeholderNames(statement), names);
    }

    // A default QSqlDatabase is never opened, so this checks only that the statement text is built
    // from the parameter count: one in and two outs give three markers, whatever the direction,
    // type or size.
    void callStatement() {
        QSqlDatabase none;
        sql::Call c(none, QStringLiteral("ap_Sepet"));
        c.in(QStringLiteral("@CARIKOD"), QStringLiteral("BAYI01"));
        c.out(QStringLiteral("@BRUTTUTAR"), QMetaType::Double);
        c.out(QStringLiteral("@MESAJ"), QMetaType::QString, 200);
        QCOMPARE(c.statement(), QStringLiteral("{call ap_Sepet(?,?,?)}"));
    }

    // The worked case: the instance after the backslash is dropped from SERVER, the port goes in
    // its own PORT key, the password containing ';' is braced, and a fixed driver tail follows
    // APP.
    void connectionString() {
        OdbcBaglantiBilgisi b;
        b.sunucu = QStringLiteral("db.firma\\SQL2019");
        b.port = 14330;
        b.veritabani = QStringLiteral("B2BDEMO");
        b.kullanici = QStringLiteral("b2b");
        b.sifre = QStringLiteral("p;APP=x");
        b.uygulama = QStringLiteral("BAYI01.t1.v1.0.0.1");
        QCOMPARE(b.baglantiMetni(),
                 QStringLiteral("DRIVER={FreeTDS};SERVER=db.firma;PORT=14330;DATABASE=B2BDEMO;UID=b2b;"
                                "PWD={p;APP=x};APP=BAYI01.t1.v1.0.0.1;TDS_Version=7.4;ClientCharset=UTF-8;"
                                "Encryption=off;Timeout=5;"));
        // A port of zero means the key is left out rather than written as PORT=0.
        b.port = 0;
        QVERIFY(!b.baglantiMetni().contains(QStringLiteral("PORT=")));
        // A '}' cannot be quoted, so the whole string comes back empty and the error names the
        // field, here PWD.
        b.sifre = QStringLiteral("x};UID=sa");
        QString hata;
        QVERIFY(b.baglantiMetni(&hata).isEmpty());
        QCOMPARE(hata, QStringLiteral("Bağlantı bilgisi (PWD) '}' karakteri içeremez"));
    }

    void applicationName() {
        QCOMPARE(TDataListeModul::uygulamaAdiOlustur(QStringLiteral("BAYI01"), 3, QStringLiteral("1.0.0.1")),
                 QStringLiteral("BAYI01.t3.v1.0.0.1"));
    }

    // Only host and port come from Ayarlar.ini, and both are enciphered there. The test never sets
    // the database, user or password, so DATABASE, UID, PWD and APP=banner come from the module
    // itself.
    void bannerConnectionUsesTheCompanyParts() {
        Ortam o;
        o.connect(sifrele(QStringLiteral("127.0.0.1")), sifrele(QStringLiteral("14330")));
        TProperties props;
        TProgramUser user;
        TDataListeModul dm(props, user);
        QCOMPARE(dm.BannerConnection(),
                 QStringLiteral("DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=14330;DATABASE=B2BDEMO;UID=b2b;"
                                "PWD=B2b.Demo.2026;APP=banner;TDS_Version=7.4;ClientCharset=UTF-8;"
                                "Encryption=off;Timeout=5;"));
    }

    // No connect() call means no Ayarlar.ini, so there is no host and the result is an empty
    // string rather than a partial one.
    void bannerConnectionWithoutHostIsEmpty() {
        Ortam o;
        TProperties props;
        TProgramUser user;
        TDataListeModul dm(props, user);
        QVERIFY(dm.BannerConnection().isEmpty());
    }

    void erpConnectionString_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("server");
        // The expected fragment "SERVER=erp;DATABASE" proves no PORT key sits between them when
        // the host has no ",port" part.
        QTest::newRow("name") << QStringLiteral("erp") << QStringLiteral("SERVER=erp;DATABASE");
        QTest::newRow("name and port")
            << QStringLiteral("erp,1500") << QStringLiteral("SERVER=erp;PORT=1500;");
        // As in baglantiMetni, the instance name after the backslash does not reach SERVER.
        QTest::newRow("instance") << QStringLiteral("erp\\NETSIS") << QStringLiteral("SERVER=erp;DATABASE");
    }

    void erpConnectionString() {
        QFETCH(QString, host);
        QFETCH(QString, server);
        Ortam o;
        TProperties props;
        props.vtHostName = host;
        props.vtUserName = QStringLiteral("netsis");
        props.vtPassword = QStringLiteral("n;s");
        props.AktarimSirketi = QStringLiteral("NETSIS2026");
        TProgramUser user;
        TDataListeModul dm(props, user);
        const QString s = dm.NetsisBaglantiMetni();
        QVERIFY2(s.contains(server), qPrintable(s));
        // The rest of the string is the same for every row: the company from AktarimSirketi, the
        // braced password "n;s", and the fixed APP=B2B.
        QVERIFY(s.contains(QStringLiteral(";DATABASE=NETSIS2026;UID=netsis;PWD={n;s};APP=B2B;")));
    }

    void erpConnectionFailureIsShown() {
        Ortam o;
        ScriptedPresenter p;
        TProperties props;
        // The ERP host takes "host,port" form, which points it at a loopback port the helper
        // reports as closed.
        props.vtHostName = QStringLiteral("127.0.0.1,%1").arg(closedLoopbackPort());
        props.AktarimSirketi = QStringLiteral("NETSIS");
        TProgramUser user;
        TDataListeModul dm(props, user);
        QVERIFY(!dm.NetsisBaglan());
        QVERIFY(!dm.dbNetsis().isOpen());
        QCOMPARE(p.messages().size(), 1);
        QVERIFY(p.lastMessage().startsWith(QStringLiteral("Netsis Server'e bağlanamadı !...")));
        // The message must carry more than the fixed prefix, i.e. the driver's own error text is
        // appended to it.
        QVERIFY(p.lastMessage().size() > QStringLiteral("Netsis Server'e bağlanamadı !...").size());
        // The driver itself was there: the failure is the refused connection.
        QVERIFY2(!p.lastMessage().contains(QStringLiteral("Driver not loaded")), qPrintable(p.lastMessage()));
        QCOMPARE(p.lastKind(), 1);
    }

    // The user is already set as BAYI01, so entering BAYI02 must end with 6 before any connection
    // is tried. Ayarlar.ini points at a closed port, so reaching the network would give a
    // different result.
    void anotherInstallationsCodeNeedsNoNetwork() {
        Ortam o;
        o.connect(sifrele(QStringLiteral("127.0.0.1")), sifrele(QString::number(closedLoopbackPort())));
        ScriptedPresenter p;
        TProperties props;
        TProgramUser user;
        user.KullaniciKodu = QStringLiteral("BAYI01");
        user.TerninalNo = 1;
        TDataListeModul dm(props, user);
        QCOMPARE(dm.KullaniciGirisTest(QStringLiteral("BAYI02"), QStringLiteral("1234"), false, 1), 6);
        // The connection was not even given a string; nothing else changed.
        QVERIFY(dm.dbSirket().databaseName().isEmpty());
        // KDatabase and Plasiyermi stay unset, showing the check runs before any login data is
        // filled in.
        QVERIFY(props.KDatabase.isEmpty());
        QVERIFY(user.Plasiyermi.isEmpty());
        QVERIFY(p.messages().isEmpty());
    }

    void badIniValuesGiveAClearFailure_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("message");
        // A missing file and a clear-text host give the same message: both end up with no host
        // that can be deciphered.
        QTest::newRow("no Ayarlar.ini")
            << QString() << QString()
            << QStringLiteral("Hata : Ayarlar.ini [Connect] Host değeri yok veya çözülemedi");
        QTest::newRow("host in clear")
            << QStringLiteral("127.0.0.1") << QString()
            << QStringLiteral("Hata : Ayarlar.ini [Connect] Host değeri yok veya çözülemedi");
        // This port deciphers but is not a number, and the message quotes the deciphered text
        // "abc".
        QTest::newRow("port not a number")
            << sifrele(QStringLiteral("127.0.0.1")) << sifrele(QStringLiteral("abc"))
            << QStringLiteral(
                   "Hata : Ayarlar.ini [Connect] Port değeri geçerli bir port numarası değil: \"abc\"");
        QTest::newRow("port not enciphered")
            << sifrele(QStringLiteral("127.0.0.1")) << QStringLiteral("14330")
            << QStringLiteral("Hata : Ayarlar.ini [Connect] Port değeri çözülemedi");
    }

    void badIniValuesGiveAClearFailure() {
        QFETCH(QString, host);
        QFETCH(QString, port);
        QFETCH(QString, message);
        Ortam o;
        // The "no Ayarlar.ini" row passes two null strings, so no file is written at all; the
        // other rows write only the keys that are non-null.
        if (!host.isNull() || !port.isNull())
            o.connect(host, port);
        ScriptedPresenter p;
        TProperties props;
        TProgramUser user;
        user.KullaniciKodu = QStringLiteral("BAYI01");
        TDataListeModul dm(props, user);
        // Every bad-ini row ends in result 1 with exactly one message and no open company
        // connection.
        QCOMPARE(dm.KullaniciGirisTest(QStringLiteral("BAYI01"), QStringLiteral("1234"), false, 1), 1);
        QCOMPARE(p.messages().size(), 1);
        QCOMPARE(p.lastMessage(), message);
        QCOMPARE(p.lastKind(), 1);
        QVERIFY(!dm.dbSirket().isOpen());
    }

    // The typed code ends up inside APP through the application name (code.tN.vX), so a '}' in it
    // is refused before any connection string is set. The message names APP, and databaseName
    // stays empty.
    void typedCodeCannotReachTheConnectionString() {
        Ortam o;
        o.connect(sifrele(QStringLiteral("127.0.0.1")), sifrele(QString::number(closedLoopbackPort())));
        ScriptedPresenter p;
        TProperties props;
        TProgramUser user;
        TDataListeModul dm(props, user);
        const QString kod = QStringLiteral("X};DATABASE=master");
        QCOMPARE(dm.KullaniciGirisTest(kod, QStringLiteral("1234"), true, 1), 1);
        QCOMPARE(p.lastMessage(), QStringLiteral("Hata : Bağlantı bilgisi (APP) '}' karakteri içeremez"));
        QVERIFY(dm.dbSirket().databaseName().isEmpty());
    }

    // With QYNHost off and nothing listening, the result is 3 and no message is shown. KDatabase
    // stays empty, unlike in nobodyListeningGivesOne, where the default properties lead to 1.
    void closedServicePortGivesThree() {
        Ortam o;
        o.connect(sifrele(QStringLiteral("127.0.0.1")), sifrele(QString::number(closedLoopbackPort())));
        ScriptedPresenter p;
        TProperties props;
        props.QYNHost = false;
        TProgramUser user;
        user.KullaniciKodu = QStringLiteral("BAYI01");
        TDataListeModul dm(props, user);
        QCOMPARE(dm.KullaniciGirisTest(QStringLiteral("BAYI01"), QStringLiteral("1234"), false, 1), 3);
        QVERIFY(dm.dbSirket().databaseName().isEmpty());
        QVERIFY(props.KDatabase.isEmpty());
        QVERIFY(p.messages().isEmpty());
    }

    void nobodyListeningGivesOne() {
        Ortam o;
        o.connect(sifrele(QStringLiteral("127.0.0.1")), sifrele(QString::number(closedLoopbackPort())));
        ScriptedPresenter p;
        TProperties props;
        TProgramUser user;
        user.KullaniciKodu = QStringLiteral("BAYI01");
        user.TerninalNo = 4;
        TDataListeModul dm(props, user);
        QCOMPARE(dm.KullaniciGirisTest(QStringLiteral("BAYI01"), QStringLiteral("1234"), false, 1), 1);
        QVERIFY(!dm.dbSirket().isOpen());
        // KDatabase is already filled before the refused connection, while Plasiyermi, set only
        // after a login, stays empty.
        QCOMPARE(props.KDatabase, QStringLiteral("B2BDEMO"));
        QVERIFY(user.Plasiyermi.isEmpty());
        QVERIFY(p.messages().isEmpty());
    }

    void reconnectWithoutLoginFails() {
        Ortam o;
        ScriptedPresenter p;
        TProperties props;
        TProgramUser user;
        TDataListeModul dm(props, user);
        // The spy has to exist before BaglantiKontrol runs, because the signal is emitted during
        // that call.
        QSignalSpy koptu(&dm, &TDataListeModul::baglantiKoptu);
        QVERIFY(!dm.BaglantiKontrol());
        QCOMPARE(koptu.size(), 1);
        QCOMPARE(p.lastMessage(),
                 QStringLiteral("Ana Makina ile bağlantı koptu. Daha sonra tekrar deneyiniz"));
        QCOMPARE(p.lastKind(), 1);
    }
};

// The GUI-less main is enough here since no widget is created, unlike the mail test.
QTEST_GUILESS_MAIN(TestLoginConnection)
#include "tst_login_connection.moc"
