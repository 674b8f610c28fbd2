// Every column type the client reads, through the query helper, unixODBC
// and FreeTDS: values written as literals and as bound parameters come back
// exactly; Turkish text of any length and pictures survive the round trip.
#include "SqlHelper.h"
#include "StandinServer.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cmath>

namespace {

// Compares what Qt read with what was written, by the kind of value written.
bool sameValue(const QVariant& actual, const QVariant& expected, QString& why) {
    // why is filled before any check, so each failing QVERIFY2 prints what was read and its Qt
    // type name. A number that comes back as text shows up here even when its digits look right.
    why = QStringLiteral("got %1 (%2), expected %3")
              .arg(actual.toString(), QString::fromLatin1(actual.typeName()), expected.toString());
    // A null expectation matches only a null result. After this, a null result fails every
    // non-null expectation, so an empty string never passes for NULL.
    if (expected.isNull())
        return actual.isNull();
    if (actual.isNull())
        return false;
    switch (expected.typeId()) {
    // Int, LongLong and Bool are compared as 64-bit integers, so the driver may hand back int,
    // qlonglong or bool. For example, expected true (1) equals a bit read as int 1.
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        return actual.toLongLong() == expected.toLongLong();
    // Exact double equality with no tolerance. A decimal or money column must therefore come back
    // as a value that converts to the very same double the row gives, e.g. 12345.6789.
    case QMetaType::Double:
        return actual.toDouble() == expected.toDouble();
    case QMetaType::QDate:
        return actual.toDate() == expected.toDate();
    // Date and time are compared field by field instead of as QDateTime instants, so a result
    // carrying another time spec still passes when its wall-clock date and time, milliseconds
    // included, agree.
    case QMetaType::QDateTime:
        return actual.toDateTime().date() == expected.toDateTime().date() &&
               actual.toDateTime().time() == expected.toDateTime().time();
    // Binary is compared byte for byte, including embedded zero bytes.
    case QMetaType::QByteArray:
        return actual.toByteArray() == expected.toByteArray();
    // Every other type, in practice text, is compared as a QString.
    default:
        return actual.toString() == expected.toString();
    }
}

// Draws a 640x480 RGB32 picture with one coloured line every third row (160 lines) plus Turkish
// text, then returns it PNG-encoded. The varied colours keep the compressed size large, and
// pngRoundTrip requires it to exceed 20000 bytes.
QByteArray pngPicture() {
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int i = 0; i < 480; i += 3) {
        // Hue cycles through (i * 7) % 360. For i = 60 it is 420 % 360 = 60, so neighbouring lines
        // differ and compress poorly.
        p.setPen(QColor::fromHsv((i * 7) % 360, 200, 220));
        p.drawLine(0, i, 639, 479 - i);
    }
    p.drawText(20, 40, QStringLiteral("Fren balatası ŞĞİ"));
    // Painting is finished before the image is saved, so the saved PNG holds all the lines and the
    // text.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into bytes. It has to be opened for writing before QImage::save
    // can use it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Holds every dotted and dotless Turkish letter pair in both cases, plus an en dash. The tests use
// it as a literal, as a bound parameter and as a search key.
const QString kTurkish = QStringLiteral("ŞşİıĞğÇçÖöÜü – Işık Ağır Çekiş Öğütücü");

} // namespace

// Every slot shares one StandinServer and one connection. Each data row creates a fresh table from
// nextTable, so no row sees another row's data.
class TestTdsTypes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // If the server or the connection fails here, QVERIFY2 aborts the whole test case with the
        // server's or driver's error text.
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        m_db = m_server->openDatabase(QStringLiteral("types"));
        QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().text()));
    }
    // m_db is replaced by an empty handle before removeDatabase, because Qt only removes a
    // connection cleanly once no QSqlDatabase copy still refers to it. The server is stopped last.
    void cleanupTestCase() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("types"));
        m_server.reset();
    }

    // Each row gives a column type, the SQL literal inserted into it, and the value expected back
    // through sql::Query.
    void columnTypes_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("literal");
        QTest::addColumn<QVariant>("expected");
        // A leap-day timestamp with milliseconds, shared by the datetime and datetime2 rows.
        const QDateTime stamp(QDate(2024, 2, 29), QTime(13, 45, 30, 123));
        // The type's minimum value is expected as qlonglong. sameValue compares integers as
        // 64-bit, so a plain int read back still matches.
        QTest::newRow("int") << "int"
                             << "-2147483648" << QVariant(qlonglong(-2147483648LL));
        QTest::newRow("int positive") << "int"
                                      << "42" << QVariant(42);
        QTest::newRow("bigint") << "bigint"
                                << "-9000000000123" << QVariant(qlonglong(-9000000000123LL));
        QTest::newRow("smallint") << "smallint"
                                  << "-300" << QVariant(-300);
        QTest::newRow("tinyint") << "tinyint"
                                 << "250" << QVariant(250);
        QTest::newRow("bit") << "bit"
                             << "1" << QVariant(true);
        QTest::newRow("bit zero") << "bit"
                                  << "0" << QVariant(false);
        QTest::newRow("float") << "float"
                               << "3.141592653589793" << QVariant(3.141592653589793);
        QTest::newRow("real") << "real"
                              << "1.5" << QVariant(1.5);
        // Decimal and numeric rows expect a double. sameValue's exact comparison therefore
        // requires the read value to convert to that double.
        QTest::newRow("decimal") << "decimal(18,4)"
                                 << "12345.6789" << QVariant(12345.6789);
        QTest::newRow("decimal negative") << "decimal(18,2)"
                                          << "-0.05" << QVariant(-0.05);
        QTest::newRow("numeric big") << "numeric(28,6)"
                                     << "123456789012.345678" << QVariant(123456789012.345678);
        QTest::newRow("money") << "money"
                               << "-12.3456" << QVariant(-12.3456);
        QTest::newRow("varchar") << "varchar(50)"
                                 << "'Fren balatası'" << QVariant(QStringLiteral("Fren balatası"));
        QTest::newRow("nvarchar") << "nvarchar(60)" << QStringLiteral("N'%1'").arg(kTurkish)
                                  << QVariant(kTurkish);
        // An empty N'' literal must come back as an empty, non-null string, which the null rows
        // below keep apart from NULL.
        QTest::newRow("empty nvarchar") << "nvarchar(10)"
                                        << "N''" << QVariant(QString(QLatin1String("")));
        // 4000 repetitions of a two-letter string give 8000 characters in a varchar(max) column.
        QTest::newRow("varchar max") << "varchar(max)"
                                     << QStringLiteral("'%1'").arg(QStringLiteral("ağ").repeated(4000))
                                     << QVariant(QStringLiteral("ağ").repeated(4000));
        // kTurkish repeated 100 times fills an nvarchar(max) column with multi-byte text.
        QTest::newRow("nvarchar max")
            << "nvarchar(max)" << QStringLiteral("N'%1'").arg(kTurkish.repeated(100))
            << QVariant(kTurkish.repeated(100));
        QTest::newRow("date") << "date"
                              << "'2024-02-29'" << QVariant(QDate(2024, 2, 29));
        QTest::newRow("datetime") << "datetime"
                                  << "'2024-02-29 13:45:30.123'" << QVariant(stamp);
        // A datetime at midnight, with a zero time part.
        QTest::newRow("datetime midnight")
            << "datetime"
            << "'1999-12-31 00:00:00'" << QVariant(QDateTime(QDate(1999, 12, 31), QTime(0, 0)));
        QTest::newRow("datetime2") << "datetime2"
                                   << "'2024-02-29 13:45:30.123'" << QVariant(stamp);
        QTest::newRow("varbinary") << "varbinary(max)"
                                   << "0x89504E470D0A1A0A00FF"
                                   << QVariant(QByteArray::fromHex("89504E470D0A1A0A00FF"));
        // Null rows expect an invalid QVariant, so sameValue accepts only a null result for each
        // column type.
        QTest::newRow("null int") << "int"
                                  << "NULL" << QVariant();
        QTest::newRow("null nvarchar") << "nvarchar(20)"
                                       << "NULL" << QVariant();
        QTest::newRow("null datetime") << "datetime"
                                       << "NULL" << QVariant();
        QTest::newRow("null decimal") << "decimal(18,4)"
                                      << "NULL" << QVariant();
        QTest::newRow("null varbinary") << "varbinary(max)"
                                        << "NULL" << QVariant();
    }
    // Literal in, column out: the server's result encoding of each type.
    void columnTypes() {
        // Creates a one-column table of the row's type, inserts the literal as SQL text, then
        // reads the column back through sql::Query.
        QFETCH(QString, type);
        QFETCH(QString, literal);
        QFETCH(QVariant, expected);
        const QString table = nextTable();
        // The column is declared NULL so the null rows can be inserted.
        QSqlQuery create =
            StandinServer::query(m_db, QStringLiteral("CREATE TABLE %1 (v %2 NULL)").arg(table, type));
        QVERIFY2(create.isActive(), qPrintable(create.lastError().text()));
        // The literal is pasted into the statement text, so the server parses it from SQL rather
        // than from a bound parameter.
        QSqlQuery insert =
            StandinServer::query(m_db, QStringLiteral("INSERT INTO %1 (v) VALUES (%2)").arg(table, literal));
        QVERIFY2(insert.isActive(), qPrintable(insert.lastError().text()));
        // Exactly one row must be inserted, or the read below would test nothing.
        QCOMPARE(insert.numRowsAffected(), 1);
        // Setup goes through StandinServer::query returning QSqlQuery, while reading goes through
        // sql::Query, the helper whose results are being checked.
        sql::Query q(m_db);
        QVERIFY2(q.exec(QStringLiteral("SELECT v FROM %1").arg(table)), qPrintable(q.error().text));
        QVERIFY(q.next());
        QString why;
        QVERIFY2(sameValue(q.value(0), expected, why), qPrintable(why));
        // The table holds one row, so a second next() must fail.
        QVERIFY(!q.next());
    }

    // Each row binds a QVariant of the given kind to a parameter of a column of the given type.
    void parameters_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("int") << "int" << QVariant(-123456);
        QTest::newRow("bigint") << "bigint" << QVariant(qlonglong(9000000000123LL));
        QTest::newRow("bit") << "bit" << QVariant(true);
        QTest::newRow("float") << "float" << QVariant(-2.718281828459045);
        QTest::newRow("decimal from double") << "decimal(18,4)" << QVariant(98765.4321);
        QTest::newRow("money from double") << "money" << QVariant(1234.5678);
        QTest::newRow("varchar turkish") << "varchar(100)" << QVariant(kTurkish);
        QTest::newRow("nvarchar turkish") << "nvarchar(100)" << QVariant(kTurkish);
        QTest::newRow("long text, PLP") << "nvarchar(max)" << QVariant(kTurkish.repeated(300));
        QTest::newRow("varchar max, PLP")
            << "varchar(max)" << QVariant(QStringLiteral("ığüşöç").repeated(1000));
        QTest::newRow("empty text") << "nvarchar(10)" << QVariant(QString(QLatin1String("")));
        QTest::newRow("date") << "date" << QVariant(QDate(2026, 12, 31));
        QTest::newRow("datetime") << "datetime"
                                  << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 997)));
        QTest::newRow("datetime2") << "datetime2"
                                   << QVariant(QDateTime(QDate(2026, 12, 12), QTime(8, 9, 10, 11)));
        QTest::newRow("varbinary") << "varbinary(max)" << QVariant(QByteArray("\x00\x01\xFF\xFEkısa", 10));
        // QVariant(QMetaType) builds a null that still carries its type, so the binding knows
        // whether the null is text or an integer.
        QTest::newRow("null text") << "nvarchar(10)" << QVariant(QMetaType(QMetaType::QString));
        QTest::newRow("null int") << "int" << QVariant(QMetaType(QMetaType::Int));
    }
    // Bound parameter in (RPC parameter decoding), column out.
    void parameters() {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        // Creates the table, inserts through a prepared sql::Query with a named placeholder, then
        // selects the value back.
        const QString table = nextTable();
        QVERIFY(StandinServer::query(m_db, QStringLiteral("CREATE TABLE %1 (v %2 NULL)").arg(table, type))
                    .isActive());
        sql::Query insert(m_db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO %1 (v) VALUES (:V)").arg(table)));
        // The name "V" matches the :V placeholder in the prepared statement.
        insert.bind(QStringLiteral("V"), value);
        QVERIFY2(insert.exec(), qPrintable(insert.error().text));
        sql::Query q(m_db);
        QVERIFY2(q.exec(QStringLiteral("SELECT v FROM %1").arg(table)), qPrintable(q.error().text));
        QVERIFY(q.next());
        QString why;
        // A typed null is compared as an untyped QVariant, so the check only requires the result
        // to be null.
        QVERIFY2(sameValue(q.value(0), value.isNull() ? QVariant() : value, why), qPrintable(why));
        // For datetime rows the milliseconds are compared on their own, e.g. 997 in the datetime
        // row and 11 in the datetime2 row, giving a direct message when only the fraction differs.
        if (value.typeId() == QMetaType::QDateTime)
            QCOMPARE(q.value(0).toDateTime().time().msec(), value.toDateTime().time().msec());
    }

    // Long (max) text streams as PLP; a text that fills its column comes
    // back whole.
    void longText_data() {
        // Rows pair a column type with text that either needs a max type or exactly fills a sized
        // column.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::newRow("nvarchar max") << "nvarchar(max)" << kTurkish.repeated(500);
        QTest::newRow("varchar max") << "varchar(max)" << QStringLiteral("ağır işçi ").repeated(1000);
        // 4000 characters of ş fill an nvarchar(4000) column completely.
        QTest::newRow("nvarchar 4000") << "nvarchar(4000)" << QStringLiteral("ş").repeated(4000);
        // 60 two-byte-in-UTF-8 letters in a 100-character column.
        QTest::newRow("nvarchar 100, 60 letters") << "nvarchar(100)" << QStringLiteral("ğ").repeated(60);
        // "Şİ" repeated 25 times is 50 characters, exactly filling varchar(50).
        QTest::newRow("varchar 50, full") << "varchar(50)" << QStringLiteral("Şİ").repeated(25);
    }
    void longText() {
        QFETCH(QString, type);
        QFETCH(QString, text);
        const QString table = nextTable();
        QVERIFY(StandinServer::query(m_db, QStringLiteral("CREATE TABLE %1 (v %2 NULL)").arg(table, type))
                    .isActive());
        // The text goes in through a positional ? parameter via StandinServer::query and comes
        // back through sql::Query. It must match in full, not cut short.
        QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO %1 (v) VALUES (?)").arg(table), {text})
                    .isActive());
        sql::Query q(m_db);
        QVERIFY2(q.exec(QStringLiteral("SELECT v FROM %1").arg(table)), qPrintable(q.error().text));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), text);
    }

    // Parameters come back as result values in the same statement.
    void parameterEcho() {
        // Three positional parameters of int, text and double kinds are selected straight back as
        // columns a, b and c, with no table involved.
        QSqlQuery q = StandinServer::query(m_db, QStringLiteral("SELECT ? AS a, ? AS b, ? AS c"),
                                           {QVariant(7), QVariant(kTurkish), QVariant(2.5)});
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 7);
        QCOMPARE(q.value(1).toString(), kTurkish);
        QCOMPARE(q.value(2).toDouble(), 2.5);
    }

    // Turkish text typed into a filter finds the row stored with it.
    void turkishSearch() {
        // The code column is varchar and the name column is nvarchar, so the lookup key passes
        // through the narrow character type.
        const QString table = nextTable();
        QVERIFY(StandinServer::query(
                    m_db, QStringLiteral("CREATE TABLE %1 (kod varchar(20), ad nvarchar(60))").arg(table))
                    .isActive());
        // Both values are bound parameters. The key "ŞĞ-01" contains letters outside ASCII.
        QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table),
                                     {QStringLiteral("ŞĞ-01"), kTurkish})
                    .isActive());
        // The same key, bound again as a parameter, must find the stored row. It fails if the
        // stored and the bound text were encoded differently.
        QSqlQuery q = StandinServer::query(m_db, QStringLiteral("SELECT ad FROM %1 WHERE kod = ?").arg(table),
                                           {QStringLiteral("ŞĞ-01")});
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), kTurkish);
    }

    // A picture bigger than many packets goes in and comes out byte for byte.
    void pngRoundTrip() {
        // Builds a picture large enough to span many packets, checked right below.
        const QByteArray png = pngPicture();
        QVERIFY(png.size() > 20000);
        const QString table = nextTable();
        QVERIFY(
            StandinServer::query(
                m_db, QStringLiteral("CREATE TABLE %1 (kod varchar(20), resim varbinary(max))").arg(table))
                .isActive());
        // The PNG is bound as a QByteArray into a varbinary(max) column.
        QSqlQuery insert = StandinServer::query(
            m_db, QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table), {QStringLiteral("R1"), png});
        QVERIFY2(insert.isActive(), qPrintable(insert.lastError().text()));
        QSqlQuery q =
            StandinServer::query(m_db, QStringLiteral("SELECT resim FROM %1 WHERE kod = 'R1'").arg(table));
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        const QByteArray back = q.value(0).toByteArray();
        // Sizes are compared first so a truncated read reports its length before the byte
        // comparison.
        QCOMPARE(back.size(), png.size());
        QVERIFY(back == png);
        QImage image;
        // Decoding the returned bytes as a PNG of the drawn size shows the data is still a usable
        // picture.
        QVERIFY(image.loadFromData(back, "PNG"));
        QCOMPARE(image.size(), QSize(640, 480));
    }

private:
    // Pre-increments the counter, so the first table is tds_tip_1. Every call in one run gets a
    // new name.
    QString nextTable() { return QStringLiteral("tds_tip_%1").arg(++m_tables); }

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    int m_tables = 0;
};

// QTEST_MAIN creates the application object; with Qt GUI linked it is a QGuiApplication, which the
// QPainter text drawing in pngPicture needs.
QTEST_MAIN(TestTdsTypes)
#include "tst_tds_types.moc"
