// `siparis --ayar-yaz`, the helper mode run.sh writes Ayarlar.ini with: the
// host and port enciphered with the program's cipher, the installation
// settings in [Kurulum], no display needed.
#include "BuiltInKeys.h"
#include "GirisMantigi.h"
#include "Properties.h"
#include "TestDir.h"
#include "TestKurulumu.h"
#include "Utilities.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// Runs the built program in its --ayar-yaz mode as a separate process, then reads the written
// files back through the program's own readers.
class TestAyarYaz : public QObject {
    Q_OBJECT

    static int calistir(const QStringList& args, QByteArray* hata = nullptr) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // DISPLAY and QT_QPA_PLATFORM are removed so that a successful run shows this mode needs
        // no display connection.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(SIPARIS_EXE), QStringList{QStringLiteral("--ayar-yaz")} + args);
        // A run that takes more than 30 seconds gives -1, which cannot be confused with an exit
        // code the tests expect, such as 0 or 2.
        if (!p.waitForFinished(30000))
            return -1;
        // Standard error is read only when the caller passes a buffer; refusesABadPort looks for
        // the option name in it.
        if (hata)
            *hata = p.readAllStandardError();
        return p.exitCode();
    }

private slots:
    void writesAnInstallation() {
        TestDir d;
        // The empty QString after --public-ip-url is passed as an empty argument. This writes the
        // key with an empty value rather than leaving it out.
        QCOMPARE(calistir({QStringLiteral("--klasor"), d.path(), QStringLiteral("--host"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("14330"),
                           QStringLiteral("--giris-modu"), QStringLiteral("0"), QStringLiteral("--terminal"),
                           QStringLiteral("3"), QStringLiteral("--kullanici"), QStringLiteral("PLS01"),
                           QStringLiteral("--public-ip-url"), QString(), QStringLiteral("--web-adresi"),
                           QStringLiteral("http://127.0.0.1:14331")}),
                 0);
        // The value returned by geciciIniKlasoru is kept until the end of the test, so that
        // iniDosyasi() and KurulumAyarlari::oku() read the files the run wrote into d.
        const auto iniGeriAl = geciciIniKlasoru(d.path());
        const QString ham =
            iniRead(TProperties::iniDosyasi(), QStringLiteral("Connect"), QStringLiteral("Host"));
        // The raw stored value must not contain the host in clear; TProperties then has to
        // decipher it back to the same address.
        QVERIFY(!ham.contains(QStringLiteral("127.0.0.1"))); // enciphered
        TProperties props;
        QCOMPARE(props.GetHostName(), QStringLiteral("127.0.0.1"));
        QCOMPARE(props.FCompanyWeb, QStringLiteral("http://127.0.0.1:14331"));
        // The login picture's address is the web address followed by /qyn/giris.jpg.
        QCOMPARE(girisResmiAdresi(props), QStringLiteral("http://127.0.0.1:14331/qyn/giris.jpg"));
        bool ok = false;
        QCOMPARE(props.GetPort(&ok), 14330);
        QVERIFY(ok);
        const KurulumAyarlari k = KurulumAyarlari::oku();
        QCOMPARE(k.girisModu, 0);
        QCOMPARE(k.terminalNo, 3);
        QCOMPARE(k.kullaniciKodu, QStringLiteral("PLS01"));
        // The default "<yok>" separates a missing key from an empty one. Getting an empty string
        // back means the key was written with an empty value.
        QCOMPARE(iniRead(TProperties::iniDosyasi(), QStringLiteral("Anahtarlar"),
                         QStringLiteral("PublicIpUrl"), QStringLiteral("<yok>")),
                 QString());

        // A second run for another installation keeps the connection.
        QCOMPARE(calistir({QStringLiteral("--klasor"), d.path(), QStringLiteral("--giris-modu"),
                           QStringLiteral("1"), QStringLiteral("--kullanici"), QStringLiteral("BAYI01")}),
                 0);
        // The second run passes no --host or --port. The installation values change while the
        // enciphered host from the first run stays in place.
        QCOMPARE(KurulumAyarlari::oku().kullaniciKodu, QStringLiteral("BAYI01"));
        QCOMPARE(KurulumAyarlari::oku().girisModu, 1);
        QCOMPARE(TProperties().GetHostName(), QStringLiteral("127.0.0.1"));
    }

    // The three rows are not a number, zero, and a value above the largest TCP port.
    void refusesABadPort_data() {
        QTest::addColumn<QString>("port");
        QTest::newRow("text") << QStringLiteral("abc");
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("too large") << QStringLiteral("70000");
    }

    void refusesABadPort() {
        QFETCH(QString, port);
        TestDir d;
        QByteArray hata;
        // Exit code 2 with the option named on standard error. The missing Ayarlar.ini shows that
        // the port is checked before anything is written.
        QCOMPARE(calistir({QStringLiteral("--klasor"), d.path(), QStringLiteral("--port"), port}, &hata), 2);
        QVERIFY(hata.contains("--port"));
        QVERIFY(!QFile::exists(d.file(QStringLiteral("Ayarlar.ini"))));
    }
};

QTEST_MAIN(TestAyarYaz)
#include "tst_ayar_yaz.moc"
