// Every value reaches the program whole through the query helper, on the
// real path (sql::Query / sql::Call, unixODBC, FreeTDS, TCP, the stand-in
// server): long Turkish texts in varchar and nvarchar columns, (max) texts
// of a megabyte, pictures, empty text apart from NULL, decimal and money
// with all their digits, datetime with milliseconds. Each value is read as
// a column, as a {call} output, and after a round trip through a table as a
// bound input.
#include "SqlHelper.h"
#include "StandinServer.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QRandomGenerator>
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

struct ServerType {
    // Server-side type that output() gives to the procedure's three value parameters.
    standin::SqlType type = standin::SqlType::NVarChar;
    // Declared length of those parameters; values from -1 upward are passed to standin::ProcParam
    // as they are.
    int length = 4000; // -1: (max)
    // Precision and scale are used by the decimal and money rows, both in the procedure's
    // declaration and in outDecimal on the client side.
    int precision = 18;
    int scale = 0;
};

} // namespace

// Registers ServerType with Qt's meta-type system so QTest can hold it as a data column and QFETCH
// can read it back in output().
Q_DECLARE_METATYPE(ServerType)

namespace {

// A picture of about 2 MB: noise does not compress.
QByteArray bigPng() {
    // Format_RGB32 expects an opaque alpha byte, which is why each random pixel below is ORed with
    // 0xFF000000.
    QImage image(1024, 700, QImage::Format_RGB32);
    // The fixed seed gives the same pixels, and so the same PNG bytes and size, on every run.
    QRandomGenerator random(20261213);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = random.generate() | 0xFF000000u;
    }
    // The PNG is encoded in memory. The QBuffer writes straight into bytes, which then holds the
    // whole file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Twelve Turkish letters in both cases; replicated() is told this length (kHarfler.size()) when it
// builds the 1 MB row.
const QString kHarfler = QStringLiteral("ĞÜŞİÖÇğüşıöç");

// `count` copies of a quoted piece as a T-SQL expression of the given
// (max) type. REPLICATE repeats (max) text whole, as SQL Server does; the
// copies are joined from parts of 30,000 characters, in a balanced tree to
// keep the expression shallow.
QString replicated(const QString& quotedPiece, qsizetype pieceLength, qsizetype count, const QString& type) {
    // Number of pieces per REPLICATE call, chosen so each part stays near 30,000 characters. For
    // the 12-letter piece this gives 2500, so 87382 copies become 34 parts of 2500 and one of
    // 2382.
    const qsizetype perPart = 30000 / pieceLength;
    QStringList parts;
    // The last part takes only the remainder (count - done), so the total number of copies is
    // exactly count.
    for (qsizetype done = 0; done < count; done += perPart)
        parts << QStringLiteral("REPLICATE(CAST(%1 AS %2), %3)")
                     .arg(quotedPiece, type)
                     .arg(std::min(perPart, count - done));
    // Neighbouring parts are joined pairwise until one is left, and an odd last part moves up
    // unchanged. The 35 parts of the 1 MB row go 35, 18, 9, 5, 3, 2, 1, so the nesting is six
    // levels deep, not 34.
    while (parts.size() > 1) {
        QStringList joined;
        for (qsizetype i = 0; i < parts.size(); i += 2)
            joined << (i + 1 < parts.size() ? QStringLiteral("(%1 + %2)").arg(parts.at(i), parts.at(i + 1))
                                            : parts.at(i));
        parts = joined;
    }
    // The outer CAST makes the whole concatenation come back as the requested (max) type.
    return QStringLiteral("CAST(%1 AS %2)").arg(parts.value(0), type);
}

// Where two values differ, in a few words (a megabyte of text does not fit
// a failure message).
QString difference(const QVariant& actual, const QVariant& expected) {
    // A null/non-null mismatch is reported first. After that, the null rows of valueTable reach
    // the branches below only when both sides are null.
    if (actual.isNull() != expected.isNull())
        return QStringLiteral("null: got %1, expected %2").arg(actual.isNull()).arg(expected.isNull());
    // Types must match exactly. For example, a decimal that the helper returns as a double instead
    // of a QString fails here, not in the comparison of digits.
    if (actual.typeId() != expected.typeId())
        return QStringLiteral("type: got %1, expected %2")
            .arg(QString::fromLatin1(actual.typeName()), QString::fromLatin1(expected.typeName()));
    // Text and bytes are compared as byte arrays (strings as UTF-8), so the reported offset is a
    // byte offset even for Turkish letters.
    if (expected.typeId() == QMetaType::QString || expected.typeId() == QMetaType::QByteArray) {
        const QByteArray a =
            expected.typeId() == QMetaType::QString ? actual.toString().toUtf8() : actual.toByteArray();
        const QByteArray e =
            expected.typeId() == QMetaType::QString ? expected.toString().toUtf8() : expected.toByteArray();
        qsizetype at = 0;
        // at ends at the first differing byte, or at the length of the shorter array when one is a
        // prefix of the other.
        while (at < a.size() && at < e.size() && a.at(at) == e.at(at))
            ++at;
        // The arrays are equal only when the lengths match and no byte differed; a matching prefix
        // of different length still counts as a difference.
        if (a.size() == e.size() && at == a.size())
            return {};
        // Up to 40 bytes from the first difference are shown on each side, which keeps the message
        // short even for a megabyte value.
        return QStringLiteral(
                   "%1 bytes, expected %2; first difference at byte %3: got \"%4\", expected \"%5\"")
            .arg(a.size())
            .arg(e.size())
            .arg(at)
            .arg(QString::fromUtf8(a.mid(at, 40)), QString::fromUtf8(e.mid(at, 40)));
    }
    if (expected.typeId() == QMetaType::QDateTime) {
        const QDateTime a = actual.toDateTime();
        const QDateTime e = expected.toDateTime();
        // Only date and time are compared, so two values that differ only in time spec or zone
        // still count as equal.
        if (a.date() == e.date() && a.time() == e.time())
            return {};
        return QStringLiteral("got %1, expected %2")
            .arg(a.toString(Qt::ISODateWithMs), e.toString(Qt::ISODateWithMs));
    }
    // Every other type (int, qlonglong, bool, double, QDate, and typed nulls of those) falls back
    // to QVariant equality.
    if (actual == expected)
        return {};
    return QStringLiteral("got %1, expected %2").arg(actual.toString(), expected.toString());
}

} // namespace

class TestQueryValues : public QObject {
    Q_OBJECT

    std::unique_ptr<StandinServer> m_server;
    // Connection opened in initTestCase and shared by every test; each sql::Query and sql::Call is
    // built on it.
    QSqlDatabase m_db;
    // Incremented by both boundRoundTrip and exactSums, so every table one run creates has its own
    // name.
    int m_tables = 0;
    // Gives each output() row its own procedure name, because that test registers a new procedure
    // per row.
    int m_procedures = 0;

    // The values every test reads: a T-SQL expression giving it, the value, the server type it is stored and
    // returned as, and the size an output parameter needs.
    void valueTable() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("columnType");
        QTest::addColumn<ServerType>("serverType");
        QTest::addColumn<int>("outputSize");

        using standin::SqlType;
        // 12 letters times 87382 copies.
        const QString mega = kHarfler.repeated(87382); // 1,048,584 letters
        // 11 characters times 9310 copies, 102,410 characters; the 100 KB row passes the same 11
        // and 9310 to replicated().
        const QString hundredKb = QStringLiteral("ığüşöç çığ ").repeated(9310);
        // For the text and binary rows, outputSize is the room output() asks for when it binds an
        // output parameter, and it matches the value's length.
        QTest::newRow("nvarchar(100), 60 Turkish letters")
            << QStringLiteral("CAST(REPLICATE(N'ş', 60) AS nvarchar(100))")
            << QVariant(QStringLiteral("ş").repeated(60)) << QStringLiteral("nvarchar(100)")
            << ServerType{SqlType::NVarChar, 100} << 100;
        QTest::newRow("nvarchar(max), 400 letters")
            << QStringLiteral("CAST(REPLICATE(N'ab', 200) AS nvarchar(max))")
            << QVariant(QStringLiteral("ab").repeated(200)) << QStringLiteral("nvarchar(max)")
            << ServerType{SqlType::NVarChar, -1} << 400;
        // The literal has no N prefix, so the Turkish letters have to survive as varchar text and
        // not only as nvarchar.
        QTest::newRow("varchar(50) full of Turkish letters")
            << QStringLiteral("CAST(REPLICATE('Şİ', 25) AS varchar(50))")
            << QVariant(QStringLiteral("Şİ").repeated(25)) << QStringLiteral("varchar(50)")
            << ServerType{SqlType::VarChar, 50} << 50;
        QTest::newRow("nvarchar(max), 1 MB of Turkish letters")
            << replicated(QStringLiteral("N'%1'").arg(kHarfler), kHarfler.size(), 87382,
                          QStringLiteral("nvarchar(max)"))
            << QVariant(mega) << QStringLiteral("nvarchar(max)") << ServerType{SqlType::NVarChar, -1}
            << int(mega.size());
        QTest::newRow("varchar(max), 100 KB")
            << replicated(QStringLiteral("'ığüşöç çığ '"), 11, 9310, QStringLiteral("varchar(max)"))
            << QVariant(hundredKb) << QStringLiteral("varchar(max)") << ServerType{SqlType::VarChar, -1}
            << int(hundredKb.size());
        // The expression is the whole PNG as a hex literal, about twice the picture's byte count.
        // It needs m_png to be set before this data function runs.
        QTest::newRow("2 MB PNG")
            << QStringLiteral("CAST(0x%1 AS varbinary(max))").arg(QString::fromLatin1(m_png.toHex()))
            << QVariant(m_png) << QStringLiteral("varbinary(max)") << ServerType{SqlType::VarBinary, -1}
            << int(m_png.size());
        // The empty rows expect a non-null, zero-length value, so difference fails if the helper
        // turns an empty string into NULL.
        QTest::newRow("empty nvarchar")
            << QStringLiteral("N''") << QVariant(QString(QLatin1String(""))) << QStringLiteral("nvarchar(20)")
            << ServerType{SqlType::NVarChar, 20} << 20;
        QTest::newRow("empty varchar")
            << QStringLiteral("CAST('' AS varchar(20))") << QVariant(QString(QLatin1String("")))
            << QStringLiteral("varchar(20)") << ServerType{SqlType::VarChar, 20} << 20;
        // QVariant(QMetaType) is a null of a given type, so a null that comes back with the wrong
        // type is still reported, by the type check.
        QTest::newRow("null nvarchar")
            << QStringLiteral("CAST(NULL AS nvarchar(20))") << QVariant(QMetaType(QMetaType::QString))
            << QStringLiteral("nvarchar(20)") << ServerType{SqlType::NVarChar, 20} << 20;
        QTest::newRow("empty varbinary")
            << QStringLiteral("CAST('' AS varbinary(20))") << QVariant(QByteArray(""))
            << QStringLiteral("varbinary(20)") << ServerType{SqlType::VarBinary, 20} << 20;
        QTest::newRow("null varbinary")
            << QStringLiteral("CAST(NULL AS varbinary(20))") << QVariant(QMetaType(QMetaType::QByteArray))
            << QStringLiteral("varbinary(20)") << ServerType{SqlType::VarBinary, 20} << 20;
        // Exact decimal text.
        QTest::newRow("decimal(38,10)")
            << QStringLiteral("CAST('-12345.6789012345' AS decimal(38,10))")
            << QVariant(QStringLiteral("-12345.6789012345")) << QStringLiteral("decimal(38,10)")
            << ServerType{SqlType::Decimal, 17, 38, 10} << 50;
        QTest::newRow("decimal(18,4)")
            << QStringLiteral("CAST('98765432109.8765' AS decimal(18,4))")
            << QVariant(QStringLiteral("98765432109.8765")) << QStringLiteral("decimal(18,4)")
            << ServerType{SqlType::Decimal, 9, 18, 4} << 30;
        QTest::newRow("money") << QStringLiteral("CAST('-98765432109.8765' AS money)")
                               << QVariant(QStringLiteral("-98765432109.8765")) << QStringLiteral("money")
                               << ServerType{SqlType::Money, 8, 19, 4} << 30;
        // The ends of each range: more digits than a double holds.
        const struct {
            const char* name;
            const char* text;
            const char* type;
            ServerType server;
        } extremes[] = {
            {"decimal(38,10) largest",
             "9999999999999999999999999999.9999999999",
             "decimal(38,10)",
             {SqlType::Decimal, 17, 38, 10}},
            {"decimal(38,10) smallest",
             "-9999999999999999999999999999.9999999999",
             "decimal(38,10)",
             {SqlType::Decimal, 17, 38, 10}},
            {"decimal(38,0) 38 digits",
             "12345678901234567890123456789012345678",
             "decimal(38,0)",
             {SqlType::Decimal, 17, 38, 0}},
            {"money largest", "922337203685477.5807", "money", {SqlType::Money, 8, 19, 4}},
            {"money smallest", "-922337203685477.5808", "money", {SqlType::Money, 8, 19, 4}},
            {"smallmoney largest", "214748.3647", "smallmoney", {SqlType::Money, 4, 10, 4}},
            {"smallmoney smallest", "-214748.3648", "smallmoney", {SqlType::Money, 4, 10, 4}},
        };
        // Each extreme value is both the literal cast on the server and the expected text.
        for (const auto& e : extremes)
            QTest::newRow(e.name)
                << QStringLiteral("CAST('%1' AS %2)").arg(QLatin1String(e.text), QLatin1String(e.type))
                << QVariant(QString::fromLatin1(e.text)) << QString::fromLatin1(e.type) << e.server << 50;
        // .997 is one of the fractions datetime stores exactly (it rounds to steps of .000, .003
        // and .007), so no rounding is involved.
        QTest::newRow("datetime .997") << QStringLiteral("CAST('2024-02-29 23:59:59.997' AS datetime)")
                                       << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 997)))
                                       << QStringLiteral("datetime") << ServerType{SqlType::DateTime, 8} << 0;
        QTest::newRow("datetime2 .123")
            << QStringLiteral("CAST('2026-12-12 08:09:10.123' AS datetime2)")
            << QVariant(QDateTime(QDate(2026, 12, 12), QTime(8, 9, 10, 123))) << QStringLiteral("datetime2")
            << ServerType{SqlType::DateTime2, 8} << 0;
        // The expected value is a QDate, so the helper must return date columns as QDate, not
        // QDateTime, to pass the type check.
        QTest::newRow("date") << QStringLiteral("CAST('2026-12-31' AS date)") << QVariant(QDate(2026, 12, 31))
                              << QStringLiteral("date") << ServerType{SqlType::Date, 3} << 0;
        // A bare literal in int range is typed int by the server, so no CAST is needed; the
        // expected QVariant is an int too.
        QTest::newRow("int") << QStringLiteral("-2147483647") << QVariant(-2147483647)
                             << QStringLiteral("int") << ServerType{SqlType::Int, 4} << 0;
        QTest::newRow("bigint") << QStringLiteral("CAST(9000000000123 AS bigint)")
                                << QVariant(qlonglong(9000000000123LL)) << QStringLiteral("bigint")
                                << ServerType{SqlType::BigInt, 8} << 0;
        QTest::newRow("bit") << QStringLiteral("CAST(1 AS bit)") << QVariant(true) << QStringLiteral("bit")
                             << ServerType{SqlType::Bit, 1} << 0;
        // Compared with QVariant equality, so all 16 significant digits must come back without
        // change.
        QTest::newRow("float") << QStringLiteral("CAST(-2.718281828459045 AS float)")
                               << QVariant(-2.718281828459045) << QStringLiteral("float")
                               << ServerType{SqlType::Float, 8} << 0;
        QTest::newRow("null int") << QStringLiteral("CAST(NULL AS int)")
                                  << QVariant(QMetaType(QMetaType::Int)) << QStringLiteral("int")
                                  << ServerType{SqlType::Int, 4} << 0;
    }

    // PNG bytes made once in initTestCase and used both as the expression and as the expected
    // value of the "2 MB PNG" row.
    QByteArray m_png;

private slots:
    void initTestCase() {
        m_png = bigPng();
        // The check confirms the picture is over 2,000,000 bytes, so the row deserves its name;
        // the random noise keeps PNG from shrinking it.
        QVERIFY2(m_png.size() > 2'000'000, qPrintable(QString::number(m_png.size())));
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        // Opens the connection that every later test uses. Any failure up to here stops the whole
        // run.
        m_db = m_server->openDatabase(QStringLiteral("degerler"));
        QVERIFY(m_db.isOpen());
    }
    void cleanupTestCase() {
        m_db.close();
        // Assigning a default handle drops this object's copy of the connection after closing it.
        m_db = QSqlDatabase();
    }

    // The value as a column of a SELECT.
    void column_data() { valueTable(); }
    // Reads the row's value as column V and checks that the result has exactly one row and no
    // pending error.
    void column() {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        sql::Query q(m_db);
        // The expression is pasted into the statement as text. For the PNG row that means several
        // megabytes of SQL.
        QVERIFY2(q.exec(QStringLiteral("SELECT %1 AS V, 7 AS SONRAKI").arg(expression)),
                 qPrintable(q.error().text));
        QVERIFY(q.next());
        const QVariant v = q.value(QStringLiteral("V"));
        const QString why = difference(v, expected);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The column after a long one is intact too.
        QCOMPARE(q.value(QStringLiteral("SONRAKI")).toInt(), 7);
        QVERIFY(!q.next());
        QVERIFY2(!q.error().isError(), qPrintable(q.error().text));
    }

    // The value stored through a bound parameter and read back.
    void boundRoundTrip_data() { valueTable(); }
    // Writes the expected value through a bound parameter into a new table with a column of the
    // row's type, then reads it back through a second prepared statement.
    void boundRoundTrip() {
        QFETCH(QVariant, expected);
        QFETCH(QString, columnType);
        const QString table = QStringLiteral("TMP_DEGER_%1").arg(++m_tables);
        sql::Query create(m_db);
        // V is declared NULL so the null rows can be inserted too.
        QVERIFY2(create.exec(QStringLiteral("CREATE TABLE %1 (KOD int, V %2 NULL)").arg(table, columnType)),
                 qPrintable(create.error().text));
        sql::Query insert(m_db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO %1 (KOD, V) VALUES (:KOD, :V)").arg(table)));
        // One name is bound without a colon and one with it, so bind() gets both spellings in the
        // same statement.
        insert.bind(QStringLiteral("KOD"), 1);
        insert.bind(QStringLiteral(":V"), expected);
        QVERIFY2(insert.exec(), qPrintable(insert.error().text));
        // Exactly one row must be reported inserted, even when V holds a megabyte or NULL.
        QCOMPARE(insert.numRowsAffected(), 1);

        sql::Query q(m_db);
        // The read is also prepared with a bound parameter, so the value comes back as a result
        // column of a parameterised statement.
        QVERIFY(q.prepare(QStringLiteral("SELECT V FROM %1 WHERE KOD = :KOD").arg(table)));
        q.bind(QStringLiteral("KOD"), 1);
        QVERIFY2(q.exec(), qPrintable(q.error().text));
        QVERIFY(q.next());
        const QString why = difference(q.value(0), expected);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // SUM over a table adds decimals and money exactly, where a double
    // would lose the last digits (values stored through bound parameters).
    void exactSums_data() {
        // Each row gives a column type, the values inserted as text, and the sum written without
        // trailing fraction zeros.
        QTest::addColumn<QString>("columnType");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("sum");
        QTest::newRow("nine 15-digit amounts")
            << QStringLiteral("decimal(38,4)") << QStringList(9, QStringLiteral("99999999999.9999"))
            << QStringLiteral("899999999999.9991");
        // Largest plus smallest money is -0.0001, and adding 0.0001 brings it to exactly 0.
        QTest::newRow("money ends cancel out")
            << QStringLiteral("money")
            << QStringList{QStringLiteral("922337203685477.5807"), QStringLiteral("-922337203685477.5808"),
                           QStringLiteral("0.0001")}
            << QStringLiteral("0");
        QTest::newRow("decimal(38,10) beyond a double")
            << QStringLiteral("decimal(38,10)")
            << QStringList(3, QStringLiteral("12345678901234567.0000000001"))
            << QStringLiteral("37037036703703701.0000000003");
        QTest::newRow("seven 17-digit amounts")
            << QStringLiteral("decimal(19,4)") << QStringList(7, QStringLiteral("1234567890123.4567"))
            << QStringLiteral("8641975230864.1969");
    }
    // Inserts each value as bound text into a fresh table, then has the server compute SUM(V) and
    // compares the result as text.
    void exactSums() {
        QFETCH(QString, columnType);
        QFETCH(QStringList, values);
        QFETCH(QString, sum);
        const QString table = QStringLiteral("TMP_TOPLAM_%1").arg(++m_tables);
        sql::Query create(m_db);
        QVERIFY2(create.exec(QStringLiteral("CREATE TABLE %1 (V %2 NULL)").arg(table, columnType)),
                 qPrintable(create.error().text));
        // Each value gets its own prepared INSERT; a failed bind or exec stops the row at once.
        for (const QString& value : values) {
            sql::Query insert(m_db);
            QVERIFY(insert.prepare(QStringLiteral("INSERT INTO %1 (V) VALUES (:V)").arg(table)));
            insert.bind(QStringLiteral("V"), value);
            QVERIFY2(insert.exec(), qPrintable(insert.error().text));
        }
        sql::Query q(m_db);
        QVERIFY2(q.exec(QStringLiteral("SELECT SUM(V) FROM %1").arg(table)), qPrintable(q.error().text));
        QVERIFY(q.next());
        // The digits count, not the scale the sum is shown with.
        QString got = q.value(0).toString();
        // Trailing zeros are stripped only when there is a decimal point, so an integer sum such
        // as 10 keeps its zero. For money's 0.0000 the stripping gives "0.", and then the point
        // goes too, leaving "0".
        if (got.contains(u'.')) {
            while (got.endsWith(u'0'))
                got.chop(1);
            if (got.endsWith(u'.'))
                got.chop(1);
        }
        QCOMPARE(got, sum);
    }

    // The value as an output parameter of a procedure called as {call}.
    void output_data() { valueTable(); }
    // Registers a new procedure for the row and calls it through sql::Call. It checks a value the
    // procedure selected itself, the row's value passed in and handed back, and a small int output
    // after those two.
    void output() {
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        QFETCH(ServerType, serverType);
        QFETCH(int, outputSize);

        // The procedure reads the value with its own SELECT and hands it
        // out, and hands back the same value bound as its input.
        standin::ProcedureDef def;
        def.database = StandinServer::companyDatabase();
        def.name = QStringLiteral("ap_TestDeger%1").arg(++m_procedures);
        // Builds a parameter with the row's server type, length, precision and scale, either as
        // input or as output.
        const auto declared = [&](const char* name, bool output) {
            return standin::ProcParam{
                QString::fromLatin1(name), serverType.type, serverType.length, serverType.precision,
                serverType.scale,          output,          std::nullopt};
        };
        // @SAYI is declared last, after the two long outputs, so its value 42 shows that outputs
        // following a megabyte still arrive.
        def.params = {
            declared("@GIRDI", false),
            declared("@DEGER", true),
            declared("@YANKI", true),
            {QStringLiteral("@SAYI"), standin::SqlType::Int, 4, 10, 0, true, std::nullopt},
        };
        def.native = [expression](standin::ProcedureContext& c) {
            // The first column of the first row of the procedure's own SELECT becomes @DEGER.
            c.setOutput(QStringLiteral("@DEGER"),
                        c.query(QStringLiteral("SELECT %1").arg(expression)).at(0).at(0));
            c.setOutput(QStringLiteral("@YANKI"), c.arg(QStringLiteral("@GIRDI")));
            c.setOutput(QStringLiteral("@SAYI"), standin::Value(std::int64_t(42)));
            return 0;
        };
        // The procedure must be registered before sql::Call runs it; the numbered name keeps rows
        // from clashing.
        m_server->engine().registerProcedure(def);

        sql::Call call(m_db, def.name);
        // The expected value goes in as @GIRDI and comes back unchanged as @YANKI, so it crosses
        // the bound-input path and the output path.
        call.in(QStringLiteral("@GIRDI"), expected);
        for (const QString& name : {QStringLiteral("@DEGER"), QStringLiteral("@YANKI")}) {
            // Decimal and money outputs are bound with precision and scale; other types are bound
            // with the expected value's meta-type and the row's outputSize.
            if (serverType.type == standin::SqlType::Decimal || serverType.type == standin::SqlType::Money)
                call.outDecimal(name, serverType.precision, serverType.scale);
            else
                call.out(name, QMetaType::Type(expected.typeId()), outputSize);
        }
        // No size is given here; the int output has a fixed width.
        call.out(QStringLiteral("@SAYI"), QMetaType::Int);
        QVERIFY2(call.exec(), qPrintable(call.error().text));
        // Each output is checked separately, and a prefix in the message tells which path lost the
        // value.
        QString why = difference(call.output(QStringLiteral("@DEGER")), expected);
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("from the SELECT: ") + why));
        why = difference(call.output(QStringLiteral("@YANKI")), expected);
        QVERIFY2(why.isEmpty(), qPrintable(QStringLiteral("bound and returned: ") + why));
        QCOMPARE(call.output(QStringLiteral("@SAYI")).toInt(), 42);
        QVERIFY2(!call.error().isError(), qPrintable(call.error().text));
    }

    // A procedure with two result sets and outputs after them: each result
    // is read in turn, then the outputs.
    void severalResultsThenOutputs() {
        // The procedure returns two result sets, a one-row set with a 3000-letter nvarchar(max)
        // column and up to @ADET product codes, and then a long @MESAJ output.
        standin::ProcedureDef def;
        def.database = StandinServer::companyDatabase();
        def.name = QStringLiteral("ap_TestIkiSonuc");
        def.params = {
            {QStringLiteral("@ADET"), standin::SqlType::Int, 4, 10, 0, false, std::nullopt},
            {QStringLiteral("@MESAJ"), standin::SqlType::NVarChar, -1, 0, 0, true, std::nullopt},
        };
        // @ADET is read as std::int64_t even though it is declared Int, and it is passed on as the
        // TOP count @N.
        def.native = [](standin::ProcedureContext& c) {
            const auto adet = std::get<std::int64_t>(c.arg(QStringLiteral("@ADET")));
            c.exec(
                QStringLiteral("SELECT 'ilk' AS AD, CAST(REPLICATE(N'ğ', 3000) AS nvarchar(max)) AS UZUN"));
            c.exec(QStringLiteral("SELECT TOP (@N) STOK_KODU FROM TB_STOKSABIT ORDER BY STOK_KODU"),
                   {{QStringLiteral("@N"), standin::Value(adet)}});
            // 2000 copies of a 6-character piece, 12,000 characters, which fits within the 20000
            // the client asks for.
            c.setOutput(QStringLiteral("@MESAJ"), standin::Value(QStringLiteral("Çıktı ").repeated(2000)));
            return 0;
        };
        m_server->engine().registerProcedure(def);

        // Runs the same call twice: once reading both result sets row by row, and once going
        // straight to the output.
        for (const bool readRows : {true, false}) {
            sql::Call call(m_db, def.name);
            call.in(QStringLiteral("@ADET"), 5);
            call.out(QStringLiteral("@MESAJ"), QMetaType::QString, 20000);
            QVERIFY2(call.exec(), qPrintable(call.error().text));
            if (readRows) {
                // The first set must have exactly one row before nextResult() moves to the second.
                QVERIFY(call.next());
                QCOMPARE(call.value(QStringLiteral("AD")).toString(), QStringLiteral("ilk"));
                QCOMPARE(call.value(QStringLiteral("UZUN")).toString(), QStringLiteral("ğ").repeated(3000));
                QVERIFY(!call.next());
                QVERIFY2(call.nextResult(), qPrintable(call.error().text));
                int rows = 0;
                while (call.next()) {
                    QVERIFY(!call.value(QStringLiteral("STOK_KODU")).toString().isEmpty());
                    ++rows;
                }
                // Needs at least five rows in TB_STOKSABIT so that TOP (5) returns five.
                QCOMPARE(rows, 5);
            }
            // Without reading the rows, output() reads past them.
            QCOMPARE(call.output(QStringLiteral("@MESAJ")).toString(),
                     QStringLiteral("Çıktı ").repeated(2000));
            QVERIFY2(!call.error().isError(), qPrintable(call.error().text));
        }
    }

    // An output text longer than the room asked for is an error, not a
    // shortened value.
    void outputLongerThanItsRoom() {
        // The procedure writes 500 characters into @MESAJ while the client offers room for only
        // 100.
        standin::ProcedureDef def;
        def.database = StandinServer::companyDatabase();
        def.name = QStringLiteral("ap_TestUzunCikti");
        def.params = {{QStringLiteral("@MESAJ"), standin::SqlType::NVarChar, -1, 0, 0, true, std::nullopt}};
        def.native = [](standin::ProcedureContext& c) {
            c.setOutput(QStringLiteral("@MESAJ"), standin::Value(QStringLiteral("ş").repeated(500)));
            return 0;
        };
        m_server->engine().registerProcedure(def);
        sql::Call call(m_db, def.name);
        call.out(QStringLiteral("@MESAJ"), QMetaType::QString, 100);
        // exec() itself still succeeds; the overflow is seen only when the output is fetched.
        QVERIFY2(call.exec(), qPrintable(call.error().text));
        const QVariant v = call.output(QStringLiteral("@MESAJ"));
        // The fetched output must be null and the call must now report an error, so a cut-off
        // value can never pass for a whole one.
        QVERIFY(v.isNull());
        QVERIFY(call.error().isError());
    }

    // Columns can be asked for in any order; record() carries the row.
    void columnsInAnyOrderAndRecord() {
        // :A appears twice and a 5000-letter (max) column sits between the bound values, so both
        // repeated parameters and reads past a long column are exercised.
        sql::Query q(m_db);
        QVERIFY(q.prepare(QStringLiteral(
            "SELECT :A AS BIR, REPLICATE(CAST(N'ı' AS nvarchar(max)), 5000) AS IKI, :B AS UC, :A AS DORT")));
        q.bind(QStringLiteral("A"), QStringLiteral("Işık"));
        q.bind(QStringLiteral("B"), 3);
        QVERIFY2(q.exec(), qPrintable(q.error().text));
        QVERIFY(q.next());
        // DORT is read before BIR, the reverse of the select order.
        QCOMPARE(q.value(QStringLiteral("DORT")).toString(), QStringLiteral("Işık"));
        QCOMPARE(q.value(QStringLiteral("BIR")).toString(), QStringLiteral("Işık"));
        // Index 2 is UC, the bound integer 3.
        QCOMPARE(q.value(2).toInt(), 3);
        // record() has all four fields with their names, including the long IKI value.
        const QSqlRecord r = q.record();
        QCOMPARE(r.count(), 4);
        QCOMPARE(r.fieldName(1), QStringLiteral("IKI"));
        QCOMPARE(r.value(QStringLiteral("IKI")).toString(), QStringLiteral("ı").repeated(5000));
        // The lower-case lookup succeeds, so hasColumn() ignores case; a name not in the row gives
        // false.
        QVERIFY(q.hasColumn(QStringLiteral("uc")));
        QVERIFY(!q.hasColumn(QStringLiteral("BES")));
    }

    // A statement of several results: nextResult() moves on, row counts
    // and rows of each.
    void severalResultsInABatch() {
        sql::Query q(m_db);
        // Two statements in one batch: the first returns two rows, the second one row.
        QVERIFY2(q.exec(QStringLiteral("SELECT 1 AS A UNION ALL SELECT 2; SELECT N'ikinci' AS B")),
                 qPrintable(q.error().text));
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("A")).toInt(), 1);
        // The unread second row is skipped.
        QVERIFY(q.nextResult());
        QVERIFY(q.next());
        QCOMPARE(q.value(QStringLiteral("B")).toString(), QStringLiteral("ikinci"));
        // After the last row of the last result, both next() and nextResult() return false, and no
        // error is left behind.
        QVERIFY(!q.next());
        QVERIFY(!q.nextResult());
        QVERIFY2(!q.error().isError(), qPrintable(q.error().text));
    }

    // The demo company's long texts full of Turkish letters arrive whole:
    // the dealer's title, the login notice and a long product name.
    void demoLongTexts_data() {
        // Each row is a statement that returns the text as V and the server's LEN of it as N, a
        // minimum length, and a piece of text it must contain.
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QString>("part");
        QTest::newRow("customer title")
            << QStringLiteral(
                   "SELECT CARI_ISIM AS V, LEN(CARI_ISIM) AS N FROM VW_CARI WHERE CARI_KOD = 'BAYI01'")
            << 80 << QStringLiteral("LİMİTED ŞİRKETİ İKİTELLİ ŞUBESİ");
        QTest::newRow("login notice")
            << QStringLiteral("SELECT ACIKLAMA AS V, LEN(ACIKLAMA) AS N FROM TB_REKLAM WHERE YERI = 'A'")
            << 600 << QStringLiteral("İyi çalışmalar dileriz.");
        QTest::newRow("product name")
            << QStringLiteral("SELECT TOP 1 STOK_ADI AS V, LEN(STOK_ADI) AS N FROM TB_STOKSABIT "
                              "WHERE STOK_ADI LIKE '%ÖZEL İŞÇİLİK%' ORDER BY LEN(STOK_ADI) DESC")
            << 70 << QStringLiteral("ÇİFT KATLI DÖKÜM FREN KAMPANASI (ÖZEL İŞÇİLİK)");
    }
    void demoLongTexts() {
        QFETCH(QString, statement);
        QFETCH(int, minimum);
        QFETCH(QString, part);
        sql::Query q(m_db);
        QVERIFY2(q.exec(statement), qPrintable(q.error().text));
        QVERIFY(q.next());
        const QString v = q.value(QStringLiteral("V")).toString();
        // The length must equal the server's own LEN, so a value that is cut short or has lost
        // characters fails even if it passes the minimum.
        QCOMPARE(v.size(), q.value(QStringLiteral("N")).toInt());
        QVERIFY2(v.size() >= minimum, qPrintable(v));
        QVERIFY2(v.contains(part), qPrintable(v));
    }

    // A server error keeps its text and SQLSTATE; the connection goes on.
    void serverErrorThenNextStatement() {
        // Querying a table that does not exist must fail on the server side. The error must name
        // the table, carry a SQLSTATE and not count as a connection error.
        sql::Query q(m_db);
        QVERIFY(!q.exec(QStringLiteral("SELECT * FROM TB_OLMAYAN_TABLO")));
        QVERIFY2(q.error().text.contains(QStringLiteral("TB_OLMAYAN_TABLO")), qPrintable(q.error().text));
        QVERIFY(!q.error().sqlState.isEmpty());
        QVERIFY(!q.error().isConnectionError());
        // The same Query object runs a new statement on the same connection, which shows the
        // failure did not break either one.
        QVERIFY2(q.exec(QStringLiteral("SELECT 5 AS N")), qPrintable(q.error().text));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 5);
    }
};

// Expands to a main() that uses a QCoreApplication and runs the private slots of TestQueryValues.
QTEST_GUILESS_MAIN(TestQueryValues)
#include "tst_query_values.moc"
