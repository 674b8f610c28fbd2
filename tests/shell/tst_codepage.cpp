/*
 * Tests codepage's conversion between QString and Windows-1254 bytes. Each table row must convert
 * the same way in both directions and fit the code page. A character outside the code page becomes
 * "?" and does not fit, and each of the 256 byte values decodes to exactly one character.
 */
#include "Codepage.h"

#include <QTest>

class TestCodepage : public QObject {
    Q_OBJECT
private slots:
    void turkishLetters_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("ABC 123") << QByteArray("ABC 123");
        QTest::newRow("six letters") << QStringLiteral("ŞşİıĞğ") << QByteArray("\xDE\xFE\xDD\xFD\xD0\xF0");
        QTest::newRow("shared with latin1")
            << QStringLiteral("ÇçÖöÜü") << QByteArray("\xC7\xE7\xD6\xF6\xDC\xFC");
        QTest::newRow("euro") << QStringLiteral("€") << QByteArray("\x80");
        QTest::newRow("kısa") << QStringLiteral("kısa") << QByteArray("k\xFDsa");
    }
    void turkishLetters() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(codepage::toCp1254(text), bytes);
        QCOMPARE(codepage::fromCp1254(bytes), text);
        QVERIFY(codepage::fitsCp1254(text));
    }

    void unmappableBecomesQuestionMark() {
        QCOMPARE(codepage::toCp1254(QStringLiteral("a\u4E2Db")), QByteArray("a?b"));
        QVERIFY(!codepage::fitsCp1254(QStringLiteral("\u4E2D")));
    }

    void everyByteDecodes() {
        // The array holds every byte value 0 to 255 once; a decoded length of 256 means no byte
        // was dropped or expanded.
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        const QString text = codepage::fromCp1254(all);
        QCOMPARE(text.size(), 256);
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCodepage)
#include "tst_codepage.moc"
