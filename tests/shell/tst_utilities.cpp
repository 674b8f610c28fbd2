// The shared utilities that need no network: amount in words, letter
// mapping, radix-64, digest, cipher, version text, ini access, small helpers.
#include "BuiltInKeys.h"
#include "Platform.h"
#include "TestDir.h"
#include "Utilities.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// The program key the known cipher texts below were made with.
const QString kTestKey = QStringLiteral("Q7mKd2xLp9VtR4sN");

// Records what reaches the system error box.
struct SystemErrorRecorder {
    // Each call is recorded as title|text.
    QStringList calls;
    // The hook captures this recorder, so the destructor clears it before the recorder goes away;
    // each test creates one for its own scope.
    SystemErrorRecorder() {
        platform::setSystemErrorHook([this](const QString& title, const QString& text) {
            calls.append(title + QLatin1Char('|') + text);
        });
    }
    ~SystemErrorRecorder() { platform::setSystemErrorHook({}); }
};

} // namespace

class TestUtilities : public QObject {
    Q_OBJECT
private slots:
    // Mode 0 gives lira and kurus, mode 1 only lira, mode 2 only kurus, and any other mode an
    // empty text. A zero part gives no words but keeps its .TL or .KR tag, and every result ends
    // in a space.
    void amountInWords_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, double amount, int mode, const char* expected) {
            QTest::newRow(name) << amount << mode << QString::fromUtf8(expected);
        };
        row("1234,5", 1234.5, 0, "BİNİKİYÜZOTUZDÖRT.TL / ELLİ.KR ");
        row("2001", 2001, 0, "İKİBİNBİR.TL / .KR ");
        row("1000000", 1000000, 0, "BİRMİLYON.TL / .KR ");
        row("100 empty kurus", 100, 0, "YÜZ.TL / .KR ");
        row("0 mode 1", 0, 1, ".TL ");
        row("0 mode 0", 0, 0, ".TL / .KR ");
        row("0 mode 2", 0, 2, ".KR ");
        row("negative zero", -0.0, 0, ".TL / .KR ");
        row("one digit fraction", 12.5, 0, "ONİKİ.TL / ELLİ.KR ");
        // The fraction is cut to two digits, not rounded, so 12.345 gives 34 kurus.
        row("three digit fraction no rounding", 12.345, 0, "ONİKİ.TL / OTUZDÖRT.KR ");
        row("kurus only", 12.345, 2, "OTUZDÖRT.KR ");
        row("lira only", 1234.5, 1, "BİNİKİYÜZOTUZDÖRT.TL ");
        row("five kurus", 0.05, 0, ".TL / BEŞ.KR ");
        row("ninety nine kurus", 19.99, 0, "ONDOKUZ.TL / DOKSANDOKUZ.KR ");
        // As a double, 0.1 + 0.2 is 0.30000000000000004; read at 15 significant digits it is 0.3,
        // which gives 30 kurus.
        row("0.1+0.2 at 15 digits", 0.1 + 0.2, 2, "OTUZ.KR ");
        row("0.7+0.1 at 15 digits is 0,8", 0.7 + 0.1, 0, ".TL / SEKSEN.KR ");
        // 1.15 is stored slightly below 1.15, but at 15 digits it reads 1.15, so it keeps 15 kurus
        // instead of 14.
        row("1.15 keeps its 15 kurus", 1.15, 0, "BİR.TL / ONBEŞ.KR ");
        row("small fraction below a kurus", 0.001, 0, ".TL / .KR ");
        // A lone thousand is BİN with no BİR before it, while 101000 keeps the BİR of YÜZBİR and a
        // million keeps BİRMİLYON.
        row("1000 is BIN", 1000, 1, "BİN.TL ");
        row("11000", 11000, 1, "ONBİRBİN.TL ");
        row("101000 keeps BIR", 101000, 1, "YÜZBİRBİN.TL ");
        row("1001000", 1001000, 1, "BİRMİLYONBİN.TL ");
        row("million keeps BIR", 1000000, 1, "BİRMİLYON.TL ");
        row("milyar", 2000000000.0, 1, "İKİMİLYAR.TL ");
        row("hundreds", 999, 1, "DOKUZYÜZDOKSANDOKUZ.TL ");
        row("hundred one", 101, 1, "YÜZBİR.TL ");
        row("trilyon", 3000000000000.0, 1, "ÜÇTRİLYON.TL ");
        row("just below 10^15", 999999999999999.0, 1,
            "DOKUZYÜZDOKSANDOKUZTRİLYONDOKUZYÜZDOKSANDOKUZMİLYARDOKUZYÜZDOKSANDOKUZMİLYON"
            "DOKUZYÜZDOKSANDOKUZBİNDOKUZYÜZDOKSANDOKUZ.TL ");
        // 1e15 is read in fixed notation, not as an exponent, so it reaches the KATRİLYON scale.
        row("10^15 in fixed notation", 1e15, 1, "BİRKATRİLYON.TL ");
        // Only 15 significant digits are used: 123456789012345680 reads as 123456789012346000,
        // which ends in ÜÇYÜZKIRKALTIBİN with nothing below the thousands.
        row("every scale, 15 significant digits", 123456789012345680.0, 1,
            "YÜZYİRMİÜÇKATRİLYONDÖRTYÜZELLİALTITRİLYONYEDİYÜZSEKSENDOKUZMİLYARONİKİMİLYON"
            "ÜÇYÜZKIRKALTIBİN.TL ");
        row("unknown mode", 5, 3, "");
        row("unknown negative mode", 5, -1, "");
    }

    void amountInWords() {
        QFETCH(double, amount);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        QCOMPARE(::amountInWords(amount, mode), expected);
    }

    // The separator argument leaves the output unchanged in every mode tried.
    void amountInWordsIgnoresSeparatorChoice() {
        QCOMPARE(::amountInWords(1234.5, 0, QLatin1Char('.')), ::amountInWords(1234.5, 0, QLatin1Char(',')));
        QCOMPARE(::amountInWords(12.345, 2, QLatin1Char('.')), QStringLiteral("OTUZDÖRT.KR "));
    }

    void amountInWordsRejects_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("negative") << -1.0 << QStringLiteral("Negatif");
        QTest::newRow("negative kurus") << -0.01 << QStringLiteral("Negatif");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("sayı");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("sayı");
        QTest::newRow("10^18") << 1e18 << QStringLiteral("büyük");
        QTest::newRow("huge") << 1e300 << QStringLiteral("büyük");
    }

    // Every mode rejects the same inputs with an AmountError whose message contains the row's
    // word, and the call must also be catchable as std::invalid_argument. 1e18 is already too big,
    // while 1.2e17 in amountInWords passes.
    void amountInWordsRejects() {
        QFETCH(double, amount);
        QFETCH(QString, messagePart);
        for (int mode = 0; mode <= 2; ++mode) {
            try {
                ::amountInWords(amount, mode);
                QFAIL("no error raised");
            } catch (const AmountError& e) {
                QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
                QVERIFY(std::string(e.what()).size() > 0);
            }
        }
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ::amountInWords(amount, 0));
    }

    // The six letters CP1254 adds to Latin-1 are moved to the Latin-1 characters at the same code
    // positions, such as Ş to Þ and ı to ý; Ç, Ö, Ü and ASCII are the same in both and stay.
    void turkishLetters_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("six letters") << QStringLiteral("ŞşİıĞğ") << QStringLiteral("ÞþÝýÐð");
        QTest::newRow("others stay") << QStringLiteral("ÇçÖöÜü") << QStringLiteral("ÇçÖöÜü");
        QTest::newRow("mixed") << QStringLiteral("FİLTRE yağ şişesi") << QStringLiteral("FÝLTRE yað þiþesi");
        QTest::newRow("ascii") << QStringLiteral("ABC-123 iI") << QStringLiteral("ABC-123 iI");
        QTest::newRow("empty") << QString() << QString();
    }

    void turkishLetters() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(mapTurkishLetters(input), expected);
        // What the ERP keeps comes back as it was written.
        QCOMPARE(unmapTurkishLetters(expected), input);
    }

    // Encoded texts are checked against fixed values and decoded back; no padding characters are
    // written, so one byte gives two characters.
    void radix64Known_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("one byte, padded bits") << QStringLiteral("a") << QStringLiteral("OG");
        QTest::newRow("three bytes") << QStringLiteral("Man") << QStringLiteral("JM5k");
        QTest::newRow("six bytes") << QStringLiteral("Kavdor") << QStringLiteral("Is5sP6zo");
        // Turkish letters are encoded as their CP1254 bytes, one byte each, so three letters give
        // four characters.
        QTest::newRow("cp1254 letters") << QStringLiteral("ŞĞİ") << QStringLiteral("tj3T");
    }

    void radix64Known() {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(radix64Encode(text), encoded);
        QCOMPARE(radix64Decode(encoded), text);
    }

    // Lengths 0 to 9 cover every remainder of the byte count modulo 3, with zero bytes and bytes
    // whose top bit is set included.
    void radix64RoundTrip_data() {
        QTest::addColumn<QByteArray>("bytes");
        for (int n = 0; n <= 9; ++n)
            QTest::addRow("%d bytes", n) << QByteArray("\xff\x00\x80password").left(n);
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        QTest::newRow("every byte value") << all;
        QTest::newRow("4 MB") << QByteArray(4 * 1024 * 1024, '\xA7');
    }

    void radix64RoundTrip() {
        QFETCH(QByteArray, bytes);
        const QString encoded = radix64EncodeBytes(bytes);
        // One character for every six bits, rounded up: 1 byte is (8+5)/6 = 2 characters, 3 bytes
        // give 4, and 0 bytes give none.
        QCOMPARE(encoded.size(), (bytes.size() * 8 + 5) / 6);
        for (const QChar c : encoded)
            QVERIFY(QByteArray(kRadix64Alphabet).contains(char(c.unicode())));
        QCOMPARE(radix64DecodeBytes(encoded), bytes);
    }

    // Decoding stops at the first character outside the alphabet and keeps only the whole bytes
    // read before it: Is5s gives Kav, and a single character holds six bits, too few for one byte.
    void radix64DecodeStops_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("at =") << QStringLiteral("JM5k=JM5k") << QStringLiteral("Man");
        QTest::newRow("base64 padding") << QStringLiteral("OG==") << QStringLiteral("a");
        QTest::newRow("at /") << QStringLiteral("JM5k/JM5k") << QStringLiteral("Man");
        QTest::newRow("at space") << QStringLiteral("Is5s P6zo") << QStringLiteral("Kav");
        QTest::newRow("at non-latin") << QStringLiteral("JM5kŞ") << QStringLiteral("Man");
        QTest::newRow("first char unknown") << QStringLiteral("=JM5k") << QString();
        QTest::newRow("single char too short") << QStringLiteral("J") << QString();
    }

    void radix64DecodeStops() {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(radix64Decode(input), expected);
    }

    void radix64OutsideCodePage() {
        // Characters without a CP1254 form are written as '?'.
        QCOMPARE(radix64Decode(radix64Encode(QStringLiteral("a中b"))), QStringLiteral("a?b"));
        // € and ş both have CP1254 forms, so they survive the round trip.
        QCOMPARE(radix64Decode(radix64Encode(QStringLiteral("€ş"))), QStringLiteral("€ş"));
    }

    // Each row pins the 32-hex-digit upper-case digest for one input, Turkish letters and the
    // empty password included.
    void passwordDigest_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("digest");
        QTest::newRow("turkish") << QStringLiteral("Şifre1")
                                 << QStringLiteral("1EF6553213EFACCBE8A15D82F5CB5845");
        QTest::newRow("turkish mixed")
            << QStringLiteral("şİfRE ğüç") << QStringLiteral("63A307DBA893329D54BCCA1E18D26D6B");
        QTest::newRow("ascii") << QStringLiteral("123456")
                               << QStringLiteral("E10ADC3949BA59ABBE56E057F20F883E");
        QTest::newRow("empty") << QString() << QStringLiteral("D41D8CD98F00B204E9800998ECF8427E");
    }

    void passwordDigest() {
        QFETCH(QString, password);
        QFETCH(QString, digest);
        QCOMPARE(::passwordDigest(password), digest);
    }

    void cipherRoundTrip_data() {
        QTest::addColumn<QString>("text");
        const QString source = QStringLiteral("Şifre-ğüİı1234567890abcdef");
        for (int n = 0; n <= 17; ++n)
            QTest::addRow("%d bytes", n) << source.left(n);
        QTest::newRow("server with instance") << QStringLiteral("SUNUCU\\SQLEXPRESS");
        QTest::newRow("1 MB") << QString(1024 * 1024, QLatin1Char('x'));
    }

    void cipherRoundTrip() {
        QFETCH(QString, text);
        const QString enciphered = encipher(text, kTestKey);
        const QByteArray raw = QByteArray::fromBase64(enciphered.toLatin1());
        // Whole blocks before the final block, which is always there.
        QCOMPARE(raw.size(), (text.size() / 8 + 1) * 8);
        QCOMPARE(decipher(enciphered, kTestKey), text);
        QCOMPARE(tryDecipher(enciphered, kTestKey).value_or(QStringLiteral("<none>")), text);
        // The plain text must not appear in the output; an empty text is skipped because every
        // string contains it.
        if (!text.isEmpty())
            QVERIFY(!enciphered.contains(text));
    }

    void cipherKnownValues_data() {
        // Made with "openssl enc -des-ede-ecb -nopad" and the key MD5(radix-64 decode of the program key).
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("enciphered");
        QTest::newRow("short") << QStringLiteral("sa") << QStringLiteral("bsTFJJV1d8Q=");
        QTest::newRow("one whole block")
            << QStringLiteral("12345678") << QStringLiteral("rI3is7uTsWXMcEQQiu6jBA==");
        QTest::newRow("address") << QStringLiteral("127.0.0.1") << QStringLiteral("ml2qwKuBe49tKjLi3l5ZtA==");
    }

    void cipherKnownValues() {
        QFETCH(QString, text);
        QFETCH(QString, enciphered);
        QCOMPARE(encipher(text, kTestKey), enciphered);
        QCOMPARE(decipher(enciphered, kTestKey), text);
    }

    // Each input breaks one rule, from bad base64 and lengths that are not whole 8-byte blocks to
    // a final block that is malformed or was made with another key; all give no value from
    // tryDecipher and an empty string from decipher.
    void decipherRejects_data() {
        QTest::addColumn<QString>("input");
        QTest::newRow("empty") << QString();
        QTest::newRow("not base64") << QStringLiteral("not base64!");
        QTest::newRow("non-latin") << QStringLiteral("ŞŞŞŞŞŞŞŞŞŞŞ=");
        QTest::newRow("three bytes") << QStringLiteral("AAAA");
        QTest::newRow("seven bytes") << QStringLiteral("AAAAAAAAAA==");
        QTest::newRow("count above 7") << QStringLiteral("Hq3IBHtB3LI=");
        QTest::newRow("fill not zero") << QStringLiteral("ltibYQYv5CQ=");
        QTest::newRow("no final block") << QStringLiteral("oJb2DI/Yrp8=");
        QTest::newRow("other key") << encipher(QStringLiteral("12345678"),
                                               QStringLiteral("OtherKey00000000"));
    }

    void decipherRejects() {
        QFETCH(QString, input);
        QVERIFY(!tryDecipher(input, kTestKey).has_value());
        QCOMPARE(decipher(input, kTestKey), QString());
    }

    // A key differing only in its last character gives a different cipher text, which still
    // deciphers with that key.
    void cipherKeyMatters() {
        const QString a = encipher(QStringLiteral("sa"), kTestKey);
        const QString b = encipher(QStringLiteral("sa"), QStringLiteral("Q7mKd2xLp9VtR4sM"));
        QVERIFY(a != b);
        QCOMPARE(decipher(b, QStringLiteral("Q7mKd2xLp9VtR4sM")), QStringLiteral("sa"));
    }

    // The built-in key is 16 radix-64 characters, 96 bits or exactly 12 bytes, so decoding and
    // re-encoding give back the same text.
    void programKeyIsASetting() {
        QCOMPARE(AppKeys::builtIn().programKey.size(), 16);
        QCOMPARE(radix64EncodeBytes(radix64DecodeBytes(AppKeys::builtIn().programKey)),
                 AppKeys::builtIn().programKey);
        QCOMPARE(appKeys().programKey, AppKeys::builtIn().programKey);

        TestDir dir;
        const QString path = dir.file(QStringLiteral("keys.ini"));
        {
            QSettings s(path, QSettings::IniFormat);
            s.setValue(QStringLiteral("Anahtarlar/ProgramKey"), QStringLiteral("Abcdefgh12345678"));
        }
        QSettings s(path, QSettings::IniFormat);
        const AppKeys keys = AppKeys::fromSettings(s);
        QCOMPARE(keys.programKey, QStringLiteral("Abcdefgh12345678"));
        QCOMPARE(keys.publicIpUrl, AppKeys::builtIn().publicIpUrl); // absent: default

        // The key set is global, so the previous one is saved and restored and later tests see the
        // built-in key.
        const AppKeys saved = appKeys();
        setAppKeys(keys);
        QCOMPARE(appKeys().programKey, QStringLiteral("Abcdefgh12345678"));
        setAppKeys(saved);
    }

    // The test's own executable must give four dot-separated numbers equal to the build's version
    // macros. A file without that data, a missing file, a folder and an empty path all give an
    // empty string.
    void versionText() {
        const QString own = SurumMetni(QCoreApplication::applicationFilePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(own).hasMatch(),
                 qPrintable(own));
        QCOMPARE(own, QStringLiteral("%1.%2.%3.%4")
                          .arg(APP_VERSION_MAJOR)
                          .arg(APP_VERSION_MINOR)
                          .arg(APP_VERSION_PATCH)
                          .arg(APP_VERSION_TWEAK));
        QCOMPARE(buildVersionText(), own);

        TestDir dir;
        QCOMPARE(SurumMetni(dir.write(QStringLiteral("other.exe"), "MZ not really")), QString());
        QCOMPARE(SurumMetni(dir.file(QStringLiteral("missing.exe"))), QString());
        QCOMPARE(SurumMetni(dir.path()), QString());
        QCOMPARE(SurumMetni(QString()), QString());
    }

    void replaceChar_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("from");
        QTest::addColumn<QChar>("to");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal comma")
            << QStringLiteral("1234,56") << QChar(u',') << QChar(u'.') << QStringLiteral("1234.56");
        QTest::newRow("every occurrence")
            << QStringLiteral("1,2,3") << QChar(u',') << QChar(u'.') << QStringLiteral("1.2.3");
        QTest::newRow("none") << QStringLiteral("12") << QChar(u',') << QChar(u'.') << QStringLiteral("12");
        QTest::newRow("turkish") << QStringLiteral("şış") << QChar(u'ş') << QChar(u's')
                                 << QStringLiteral("sıs");
        QTest::newRow("empty") << QString() << QChar(u',') << QChar(u'.') << QString();
    }

    // replaceChar changes the string in place and replaces every occurrence, Turkish letters
    // included.
    void replaceChar() {
        QFETCH(QString, text);
        QFETCH(QChar, from);
        QFETCH(QChar, to);
        QFETCH(QString, expected);
        ::replaceChar(text, from, to);
        QCOMPARE(text, expected);
    }

    // Minutes since midnight with seconds and milliseconds dropped: 9:30:59.999 is 9*60+30 = 570,
    // 23:59:59 is 1439, and an invalid time is 0.
    void timeToMinute_data() {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("minutes");
        QTest::newRow("midnight") << QTime(0, 0) << 0.0;
        QTest::newRow("seconds dropped") << QTime(9, 30, 59, 999) << 570.0;
        QTest::newRow("last minute") << QTime(23, 59, 59) << 1439.0;
        QTest::newRow("invalid") << QTime() << 0.0;
    }

    void timeToMinute() {
        QFETCH(QTime, time);
        QFETCH(double, minutes);
        QCOMPARE(TimeToMinute(time), minutes);
    }

    void iniRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("abc");
        QTest::newRow("turkish") << QStringLiteral("Şişli Ğ İ ı");
        QTest::newRow("comma") << QStringLiteral("DBMSSOCN,host,2500");
        QTest::newRow("base64") << QStringLiteral("ml2qwKuBe49tKjLi3l5ZtA==");
        QTest::newRow("semicolon and quotes") << QStringLiteral("a;b \"c\" = d");
        QTest::newRow("backslash") << QStringLiteral("SUNUCU\\SQLEXPRESS");
        QTest::newRow("minus one") << QStringLiteral("-1");
        QTest::newRow("empty") << QString();
    }

    // The ini folder is a global setting, so each ini test points it at its own temporary folder
    // and sets it back to empty at the end. Values with commas, quotes, semicolons, backslashes or
    // base64 padding must come back exactly, with no system error.
    void iniRoundTrip() {
        QFETCH(QString, value);
        TestDir dir;
        setIniFolder(dir.path());
        SystemErrorRecorder errors;
        QVERIFY(iniWrite(QStringLiteral("Ayarlar.ini"), QStringLiteral("Giris"), QStringLiteral("bayi_kodu"),
                         value));
        QVERIFY(QFileInfo::exists(dir.file(QStringLiteral("Ayarlar.ini"))));
        QCOMPARE(iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Giris"), QStringLiteral("bayi_kodu"),
                         QStringLiteral("default")),
                 value);
        QVERIFY(errors.calls.isEmpty());
        setIniFolder(QString());
    }

    // The file is written with CRLF line ends and a blank line between sections; missing keys and
    // missing sections both give the default.
    void iniReadsWindowsFiles() {
        TestDir dir;
        setIniFolder(dir.path());
        SystemErrorRecorder errors;
        dir.write(
            QStringLiteral("Ayarlar.ini"),
            "[Connect]\r\nHost=bsTFJJV1d8Q=\r\nAlias=DBMSSOCN,host,2500\r\n\r\n[Giris]\r\nlocal=-1\r\n");
        const auto read = [](const char* section, const char* key) {
            return iniRead(QStringLiteral("Ayarlar.ini"), QString::fromLatin1(section),
                           QString::fromLatin1(key), QStringLiteral("yok"));
        };
        QCOMPARE(read("Connect", "Host"), QStringLiteral("bsTFJJV1d8Q="));
        QCOMPARE(read("Connect", "Alias"), QStringLiteral("DBMSSOCN,host,2500"));
        QCOMPARE(read("Giris", "local"), QStringLiteral("-1"));
        QCOMPARE(read("Giris", "PassChk"), QStringLiteral("yok"));
        QCOMPARE(read("Baska", "Host"), QStringLiteral("yok"));
        // A second write keeps the other keys.
        QVERIFY(iniWrite(QStringLiteral("Ayarlar.ini"), QStringLiteral("Giris"), QStringLiteral("PassChk"),
                         QStringLiteral("0")));
        QCOMPARE(read("Giris", "PassChk"), QStringLiteral("0"));
        QCOMPARE(read("Connect", "Host"), QStringLiteral("bsTFJJV1d8Q="));
        // Section and key names are case-insensitive, as in Windows ini files; a
        // write keeps the spelling the file uses.
        QCOMPARE(read("CONNECT", "host"), QStringLiteral("bsTFJJV1d8Q="));
        QVERIFY(iniWrite(QStringLiteral("Ayarlar.ini"), QStringLiteral("giris"), QStringLiteral("LOCAL"),
                         QStringLiteral("0")));
        QCOMPARE(read("Giris", "local"), QStringLiteral("0"));
        QVERIFY(!dir.read(QStringLiteral("Ayarlar.ini")).contains("LOCAL"));
        QVERIFY(!dir.read(QStringLiteral("Ayarlar.ini")).contains("[giris]"));
        // An absolute path is used as it is.
        QCOMPARE(iniRead(dir.file(QStringLiteral("Ayarlar.ini")), QStringLiteral("Giris"),
                         QStringLiteral("local")),
                 QStringLiteral("0"));
        QVERIFY(errors.calls.isEmpty());
        setIniFolder(QString());
    }

    // Reading from a missing file gives the default, empty when none is passed, shows no error and
    // does not create the file.
    void iniMissingFileGivesDefaults() {
        TestDir dir;
        setIniFolder(dir.path());
        SystemErrorRecorder errors;
        QCOMPARE(iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Connect"), QStringLiteral("Host")),
                 QString());
        QCOMPARE(iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Giris"), QStringLiteral("local"),
                         QStringLiteral("False")),
                 QStringLiteral("False"));
        QVERIFY(errors.calls.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("Ayarlar.ini"))));
        setIniFolder(QString());
    }

    void iniReadFailureShowsSystemError_data() {
        QTest::addColumn<QByteArray>("content"); // empty: a folder in the file's place
        QTest::newRow("not a file") << QByteArray();
        QTest::newRow("broken section header") << QByteArray("[Giris\r\nlocal=-1\r\n");
    }

    // A folder named like the file, or a section header without its closing bracket, makes the
    // read fail: the default is returned and exactly one system error box is raised, titled Hata.
    void iniReadFailureShowsSystemError() {
        QFETCH(QByteArray, content);
        TestDir dir;
        setIniFolder(dir.path());
        if (content.isEmpty())
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Ayarlar.ini")));
        else
            dir.write(QStringLiteral("Ayarlar.ini"), content);
        SystemErrorRecorder errors;
        QCOMPARE(iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Giris"), QStringLiteral("local"),
                         QStringLiteral("False")),
                 QStringLiteral("False"));
        QCOMPARE(errors.calls, QStringList{QStringLiteral("Hata|Ini dosyadan okunamadı")});
        setIniFolder(QString());
    }

    // Writes that cannot happen, into a folder standing in the file's place or into a folder that
    // does not exist, return false with no error box, and the missing folder is not created.
    void iniWriteFailureIsSilent() {
        TestDir dir;
        SystemErrorRecorder errors;
        setIniFolder(dir.path());
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Ayarlar.ini")));
        QVERIFY(!iniWrite(QStringLiteral("Ayarlar.ini"), QStringLiteral("Giris"), QStringLiteral("local"),
                          QStringLiteral("-1")));
        setIniFolder(dir.file(QStringLiteral("no-such-folder")));
        QVERIFY(!iniWrite(QStringLiteral("Ayarlar.ini"), QStringLiteral("Giris"), QStringLiteral("local"),
                          QStringLiteral("-1")));
        QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("no-such-folder"))));
        QVERIFY(errors.calls.isEmpty());
        setIniFolder(QString());
    }

    // An empty ini folder means the executable's folder, and any other value is used as given.
    void iniFolderDefaultsToExecutable() {
        setIniFolder(QString());
        QCOMPARE(iniFolder(), QCoreApplication::applicationDirPath());
        setIniFolder(QStringLiteral("/tmp/x"));
        QCOMPARE(iniFolder(), QStringLiteral("/tmp/x"));
        setIniFolder(QString());
    }
};

QTEST_GUILESS_MAIN(TestUtilities)
#include "tst_utilities.moc"
