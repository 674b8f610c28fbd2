/*
 * Checks the engine's value helpers and its translator without opening any database. Most slots
 * come in pairs: a _data slot fills a table of named rows, and the slot of the same name reads one
 * row with QFETCH, calls one free function from standin::sql and compares the result. Values go in
 * as Value, QString or declaration text, and come back through valueText, doubleText or
 * dateTimeText, so most expectations are literal strings. Errors are caught as SqlMessage and
 * checked only by their number. The slots share no state, and QtTest runs each row on its own.
 */
#include "Translator.h"
#include "Values.h"

#include <QTest>

#include <limits>

using namespace standin;
using namespace standin::sql;

// The engine's value rules on their own: LIKE, Turkish folding and order,
// date texts, conversions, and the translator's handling of names and syntax.
class TestSqlValues : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a pattern, a text, an optional one-character escape (an empty QString for
    // none) and whether likeMatch must accept. A '[' with no closing bracket counts as a literal.
    // '_' needs exactly one character, so "a_c" fails on "ac".
    void like_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("escape");
        QTest::addColumn<bool>("match");
        QTest::newRow("exact") << "abc"
                               << "abc" << QString() << true;
        QTest::newRow("percent") << "a%c"
                                 << "abbbc" << QString() << true;
        QTest::newRow("percent empty") << "a%"
                                       << "a" << QString() << true;
        QTest::newRow("underscore") << "a_c"
                                    << "abc" << QString() << true;
        QTest::newRow("underscore needs one") << "a_c"
                                              << "ac" << QString() << false;
        QTest::newRow("class") << "[ab]x"
                               << "bx" << QString() << true;
        QTest::newRow("range") << "[0-9][0-9]"
                               << "42" << QString() << true;
        QTest::newRow("negated") << "[^0-9]%"
                                 << "4x" << QString() << false;
        QTest::newRow("unclosed bracket is literal") << "a[b"
                                                     << "a[b" << QString() << true;
        QTest::newRow("escape") << "10!%"
                                << "10%" << QStringLiteral("!") << true;
        QTest::newRow("escaped percent is literal") << "10!%"
                                                    << "100" << QStringLiteral("!") << false;
        QTest::newRow("turkish I") << QStringLiteral("IŞIK") << QStringLiteral("ışık") << QString() << true;
        QTest::newRow("turkish dotted")
            << QStringLiteral("İZMİR") << QStringLiteral("izmir") << QString() << true;
        QTest::newRow("I is not i") << QStringLiteral("I") << QStringLiteral("i") << QString() << false;
        QTest::newRow("ç ğ ö ş ü") << QStringLiteral("ÇĞÖŞÜ") << QStringLiteral("çğöşü") << QString() << true;
        QTest::newRow("trailing text") << "ab"
                                       << "abc" << QString() << false;
        // The text has no 'b', so the answer is false. With sixteen '%' over 5000 characters, this
        // row also puts the matcher through heavy backtracking.
        QTest::newRow("many percents, long text")
            << "%a%a%a%a%a%a%a%a%a%a%a%a%a%a%a%b" << QString(5000, u'a') << QString() << false;
        // Each '%' here must skip a run of x's before the next letter can match.
        QTest::newRow("backtracking") << "%a%b%c"
                                      << "xxaxxbxxc" << QString() << true;
    }

    void like() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(QString, escape);
        QFETCH(bool, match);
        // The pattern, the text and the escape are all folded, so the matcher compares like with
        // like. Rows with no escape pass a null QChar.
        const QChar esc = escape.isEmpty() ? QChar() : foldChar(escape[0]);
        QCOMPARE(likeMatch(foldText(pattern), foldText(text), esc), match);
    }

    // Positions start at 1, and 0 means no match. "%.t%" in "C001.t1.v1" finds the '.' at 5.
    // "%abc" gives 0 on "abcdef" because the pattern must reach the end of the text.
    void patIndex_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        QTest::newRow("middle") << "%.t%"
                                << "C001.t1.v1" << 5;
        QTest::newRow("digit") << "%[0-9]%"
                               << "abc123" << 4;
        QTest::newRow("at end") << "%def"
                                << "abcdef" << 4;
        QTest::newRow("not at end") << "%abc"
                                    << "abcdef" << 0;
        QTest::newRow("anchored") << "abc%"
                                  << "abcdef" << 1;
        QTest::newRow("none") << "%x%"
                              << "abc" << 0;
    }

    void patIndex() {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(int, position);
        // patIndex takes folded texts, as likeMatch does, but has no escape argument.
        QCOMPARE(sql::patIndex(foldText(pattern), foldText(text)), position);
    }

    void turkishOrder() {
        QVERIFY(compareTurkishCi(u"ılık", u"ilik") < 0); // ı before i
        QVERIFY(compareTurkishCi(u"çay", u"dal") < 0);   // ç between c and d
        QVERIFY(compareTurkishCi(u"cam", u"çay") < 0);
        QVERIFY(compareTurkishCi(u"şeker", u"tuz") < 0);
        QVERIFY(compareTurkishCi(u"sabun", u"şeker") < 0);
        QCOMPARE(compareTurkishCi(u"ABC  ", u"abc"), 0); // case and trailing spaces ignored
        QVERIFY(compareTurkishCi(u"I", u"i") != 0);
        // Case mapping keeps the dotted and dotless letters in their pairs: ı uppercases to I, i
        // to İ, and the same pairs map back.
        QCOMPARE(upperTurkish(u"ılık iş"), QStringLiteral("ILIK İŞ"));
        QCOMPARE(lowerTurkish(u"ILIK İŞ"), QStringLiteral("ılık iş"));
    }

    // Style -1 lets the parser choose the form. With no style, slashes read month first, so
    // "01/05/2026" is the 5th of January. Style 103 reads the day first, so "05/01/2026" is that
    // same day.
    void parseDates_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("stored"); // empty: not a date
        QTest::newRow("iso") << "2026-01-05" << -1 << "2026-01-05 00:00:00.000";
        QTest::newRow("iso time") << "2026-01-05 13:45" << -1 << "2026-01-05 13:45:00.000";
        // Fraction digits beyond three are not kept: .1234567 is stored as .123.
        QTest::newRow("iso T ms") << "2026-01-05T13:45:30.1234567" << -1 << "2026-01-05 13:45:30.123";
        QTest::newRow("compact") << "20260105" << -1 << "2026-01-05 00:00:00.000";
        QTest::newRow("turkish dots") << "05.01.2026" << -1 << "2026-01-05 00:00:00.000";
        QTest::newRow("us slashes") << "01/05/2026" << -1 << "2026-01-05 00:00:00.000";
        QTest::newRow("british style 103") << "05/01/2026" << 103 << "2026-01-05 00:00:00.000";
        // A time given with no date falls on 1900-01-01.
        QTest::newRow("time only") << "10:30:00" << -1 << "1900-01-01 10:30:00.000";
        QTest::newRow("pm") << "2026-01-05 1:05PM" << -1 << "2026-01-05 13:05:00.000";
        // These rows must not parse at all: an impossible day, a word, and a valid date followed
        // by extra characters.
        QTest::newRow("bad day") << "2026-02-30" << -1 << "";
        QTest::newRow("words") << "yesterday" << -1 << "";
        QTest::newRow("trailing junk") << "2026-01-05x" << -1 << "";
    }

    void parseDates() {
        QFETCH(QString, text);
        QFETCH(int, style);
        QFETCH(QString, stored);
        const auto dt = parseDateTime(text, style);
        if (stored.isEmpty()) {
            QVERIFY(!dt);
            return;
        }
        // dateTimeText writes the date, a space, the time and three fraction digits. That is the
        // stored form the rows expect.
        QVERIFY(dt);
        QCOMPARE(dateTimeText(*dt), stored);
        // The stored form reads back through the fast path.
        const QByteArray utf8 = stored.toUtf8();
        const auto back = parseStoredDateTime(utf8.constData(), int(utf8.size()));
        QVERIFY(back);
        // The round trip must give back an equal value, so writing and re-reading the stored form
        // loses nothing.
        QCOMPARE(*back, *dt);
    }

    // The result is valueText of the converted value, "NULL" for a null, or "error" plus the
    // SqlMessage number. A length of 0 tells the slot to fill in its default.
    void conversions_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("result"); // "error N" for an error
        // Text is trimmed before it becomes an int. An empty text converts to 0 instead of
        // failing.
        QTest::newRow("text to int") << Value(QStringLiteral(" 42 ")) << int(SqlType::Int) << 0 << "42";
        QTest::newRow("empty text to int") << Value(QString()) << int(SqlType::Int) << 0 << "0";
        QTest::newRow("bad text to int")
            << Value(QStringLiteral("4x")) << int(SqlType::Int) << 0 << "error 245";
        // 3000000000 is outside the 32-bit INT range and 40000 is outside SMALLINT's, so both fail
        // with the same number.
        QTest::newRow("int overflow")
            << Value(std::int64_t(3000000000LL)) << int(SqlType::Int) << 0 << "error 8115";
        QTest::newRow("smallint overflow")
            << Value(std::int64_t(40000)) << int(SqlType::SmallInt) << 0 << "error 8115";
        // A float goes to INT by dropping its fraction toward zero: -2.7 gives -2.
        QTest::newRow("float truncates to int") << Value(-2.7) << int(SqlType::Int) << 0 << "-2";
        QTest::newRow("text to float") << Value(QStringLiteral("1.5e2")) << int(SqlType::Float) << 0 << "150";
        QTest::newRow("bad text to float")
            << Value(QStringLiteral("x")) << int(SqlType::Float) << 0 << "error 8114";
        QTest::newRow("bit from text") << Value(QStringLiteral("true")) << int(SqlType::Bit) << 0 << "1";
        // Text longer than a VARCHAR's length is cut, so "abcdef" at length 3 gives "abc". A
        // number too wide for the length becomes "*" instead.
        QTest::newRow("varchar truncates")
            << Value(QStringLiteral("abcdef")) << int(SqlType::VarChar) << 3 << "abc";
        QTest::newRow("number too long for varchar")
            << Value(std::int64_t(123456)) << int(SqlType::VarChar) << 3 << "*";
        QTest::newRow("bad date") << Value(QStringLiteral("31.02.2026")) << int(SqlType::DateTime) << 0
                                  << "error 241";
        // An integer converts to DATETIME as a count of days after 1900-01-01, so 1 gives
        // 1900-01-02.
        QTest::newRow("days to datetime")
            << Value(std::int64_t(1)) << int(SqlType::DateTime) << 0 << "1900-01-02 00:00:00.000";
        QTest::newRow("null stays null") << Value() << int(SqlType::Int) << 0 << "NULL";
    }

    void conversions() {
        QFETCH(Value, value);
        QFETCH(int, type);
        QFETCH(int, length);
        QFETCH(QString, result);
        TypeSpec t;
        t.type = static_cast<SqlType>(type);
        // A zero length becomes 4000. That is the same length typeFromDecl reports for types
        // declared without one.
        t.length = length ? length : 4000;
        QString got;
        // convertValue reports a failure by throwing SqlMessage, and the catch turns it into the
        // "error N" text.
        try {
            const Value v = convertValue(value, t);
            got = isNull(v) ? QStringLiteral("NULL") : valueText(v);
        } catch (const SqlMessage& m) {
            got = QStringLiteral("error %1").arg(m.number);
        }
        QCOMPARE(got, result);
    }

    // The lenient readers that native procedures and the wire layer use:
    // each row reads one value as an integer, a number, a date and time, a
    // flag and bytes ("-" where the reader has nothing).
    void lenientReaders_data() {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("integer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("null") << Value() << "-"
                              << "-"
                              << "-" << false << QByteArray();
        QTest::newRow("bit") << Value(true) << "1"
                             << "1"
                             << "-" << true << QByteArray("1");
        QTest::newRow("int") << Value(std::int64_t(42)) << "42"
                             << "42"
                             << "-" << true << QByteArray("42");
        // integerOf rounds half away from zero, 2.5 to 3 and -2.5 to -3. numberOf keeps the
        // fraction.
        QTest::newRow("float rounds half away") << Value(2.5) << "3"
                                                << "2.5"
                                                << "-" << true << QByteArray("2.5");
        QTest::newRow("negative float") << Value(-2.5) << "-3"
                                        << "-2.5"
                                        << "-" << true << QByteArray("-2.5");
        // Infinity gives no integer, no number and a false flag. bytesOf still writes it as "inf".
        QTest::newRow("infinity") << Value(std::numeric_limits<double>::infinity()) << "-"
                                  << "-"
                                  << "-" << false << QByteArray("inf");
        QTest::newRow("number text") << Value(QStringLiteral(" 17 ")) << "17"
                                     << "17"
                                     << "-" << true << QByteArray(" 17 ");
        // Decimal text rounds the same way as a float, so "12.6" reads as 13.
        QTest::newRow("decimal text") << Value(QStringLiteral("12.6")) << "13"
                                      << "12.6"
                                      << "-" << true << QByteArray("12.6");
        QTest::newRow("word") << Value(QStringLiteral("abc")) << "-"
                              << "-"
                              << "-" << false << QByteArray("abc");
        // Blank text reads as nothing here, unlike convertValue, which turned an empty text into
        // 0.
        QTest::newRow("blank text") << Value(QStringLiteral("  ")) << "-"
                                    << "-"
                                    << "-" << false << QByteArray("  ");
        // Only the flag reader accepts "True"; the number readers turn it down.
        QTest::newRow("true text") << Value(QStringLiteral("True")) << "-"
                                   << "-"
                                   << "-" << true << QByteArray("True");
        // Text in the stored date form reads as a date and time but not as a flag. A QDate gets
        // midnight as its time, while its bytes carry only the date.
        QTest::newRow("date text") << Value(QStringLiteral("2026-03-10 14:05:06.789")) << "-"
                                   << "-"
                                   << "2026-03-10 14:05:06.789" << false
                                   << QByteArray("2026-03-10 14:05:06.789");
        QTest::newRow("date") << Value(QDate(2026, 3, 10)) << "-"
                              << "-"
                              << "2026-03-10 00:00:00.000" << false << QByteArray("2026-03-10");
        QTest::newRow("binary") << Value(QByteArray("\x01\x02", 2)) << "-"
                                << "-"
                                << "-" << false << QByteArray("\x01\x02", 2);
    }

    void lenientReaders() {
        QFETCH(Value, value);
        QFETCH(QString, integer);
        QFETCH(QString, number);
        QFETCH(QString, dateTime);
        QFETCH(bool, flag);
        QFETCH(QByteArray, bytes);
        // An empty optional prints as "-", so one string column covers both outcomes. Numbers go
        // through doubleText, so 2.5 is compared as text.
        const auto i = integerOf(value);
        QCOMPARE(i ? QString::number(*i) : QStringLiteral("-"), integer);
        const auto n = numberOf(value);
        QCOMPARE(n ? doubleText(*n) : QStringLiteral("-"), number);
        const auto d = dateTimeOf(value);
        QCOMPARE(d ? dateTimeText(*d) : QStringLiteral("-"), dateTime);
        QCOMPARE(flagOf(value), flag);
        QCOMPARE(bytesOf(value), bytes);
    }

    // Every row formats 2026-01-05 09:07:03.045. Style 0 pads the day and the hour with spaces to
    // two places, giving "Jan  5" and "  9:07AM". Style 121 keeps the .045.
    void dateStyles_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("text");
        QTest::newRow("101") << 101 << "01/05/2026";
        QTest::newRow("103") << 103 << "05/01/2026";
        QTest::newRow("104") << 104 << "05.01.2026";
        QTest::newRow("108") << 108 << "09:07:03";
        QTest::newRow("112") << 112 << "20260105";
        QTest::newRow("120") << 120 << "2026-01-05 09:07:03";
        QTest::newRow("121") << 121 << "2026-01-05 09:07:03.045";
        QTest::newRow("0") << 0 << "Jan  5 2026  9:07AM";
    }

    void dateStyles() {
        QFETCH(int, style);
        QFETCH(QString, text);
        // The fourth QTime argument, 45, is the milliseconds that style 121 shows as .045.
        QCOMPARE(formatDateStyle(naiveDateTime(QDate(2026, 1, 5), QTime(9, 7, 3, 45)), style), text);
    }

    // CHAR and TEXT map to VarChar, NTEXT to NVarChar and IMAGE to VarBinary. MAX, -1 and the long
    // types give length -1, types without a length report 4000, and keywords match in any case.
    void declaredTypes_data() {
        QTest::addColumn<QString>("decl");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("length");
        QTest::newRow("varchar") << "VARCHAR(30)" << int(SqlType::VarChar) << 30;
        QTest::newRow("char") << "CHAR(1)" << int(SqlType::VarChar) << 1;
        QTest::newRow("nvarchar max") << "NVARCHAR(MAX)" << int(SqlType::NVarChar) << -1;
        QTest::newRow("nvarchar -1") << "NVARCHAR(-1)" << int(SqlType::NVarChar) << -1;
        QTest::newRow("text") << "TEXT" << int(SqlType::VarChar) << -1;
        QTest::newRow("ntext") << "ntext" << int(SqlType::NVarChar) << -1;
        QTest::newRow("image") << "IMAGE" << int(SqlType::VarBinary) << -1;
        QTest::newRow("integer") << "INTEGER" << int(SqlType::Int) << 4000;
        QTest::newRow("decimal") << "DECIMAL(18,4)" << int(SqlType::Decimal) << 4000;
        QTest::newRow("datetime") << "datetime" << int(SqlType::DateTime) << 4000;
    }

    void declaredTypes() {
        QFETCH(QString, decl);
        QFETCH(int, type);
        QFETCH(int, length);
        const auto t = typeFromDecl(decl.toUtf8().constData());
        QVERIFY(t);
        QCOMPARE(int(t->type), type);
        QCOMPARE(t->length, length);
    }

    // 100000 nested parentheses must be refused with message 191. A chain of 50000 IF statements
    // only has to throw, with any number.
    void deepNestingIsAnError() {
        TranslateContext ctx;
        const QString deep = QStringLiteral("SELECT ") + QString(100000, u'(') + u'1' + QString(100000, u')');
        try {
            translate(deep, ctx);
            QFAIL("no error");
        } catch (const SqlMessage& m) {
            QCOMPARE(m.number, 191);
        }
        const QString ifs = QStringLiteral("IF 1 = 1 ").repeated(50000) + QStringLiteral("SELECT 1");
        QVERIFY_THROWS_EXCEPTION(SqlMessage, translate(ifs, ctx));
    }

    // Declarations are split on commas, and a space after a comma is allowed. OUTPUT sets the
    // output flag, MAX gives length -1, DECIMAL's second number becomes the scale, and DATETIME2
    // keeps its own type.
    void parameterDeclarations() {
        const auto decls =
            parseParamDeclarations(QStringLiteral("@P1 INT,@P2 VARCHAR(5),@P3 NVARCHAR(MAX) OUTPUT, "
                                                  "@P4 DECIMAL(18,2),@P5 DATETIME2"));
        QCOMPARE(decls.size(), size_t(5));
        QCOMPARE(decls[1].name, QStringLiteral("@P2"));
        QCOMPARE(decls[1].type.length, 5);
        QCOMPARE(decls[2].type.length, -1);
        QVERIFY(decls[2].output);
        QCOMPARE(decls[3].type.scale, 2);
        QCOMPARE(decls[4].type.type, SqlType::DateTime2);
        // An empty string gives no declarations, while an unknown type name throws.
        QVERIFY(parseParamDeclarations(QString()).empty());
        QVERIFY_THROWS_EXCEPTION(SqlMessage, parseParamDeclarations(QStringLiteral("@P1 NOTATYPE")));
    }

    // The database comes back empty unless the name has three parts. dbo is dropped, brackets are
    // removed, and an empty schema between two dots is accepted.
    void procedureNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("plain") << "ap_X"
                               << ""
                               << "ap_X";
        QTest::newRow("dbo") << "dbo.ap_X"
                             << ""
                             << "ap_X";
        QTest::newRow("three parts") << "[SIRKET].[dbo].[ap_X]"
                                     << "SIRKET"
                                     << "ap_X";
        QTest::newRow("two dots") << "NETSIS..sp_x"
                                  << "NETSIS"
                                  << "sp_x";
    }

    void procedureNames() {
        QFETCH(QString, name);
        QFETCH(QString, database);
        QFETCH(QString, procedure);
        QString db;
        QString proc;
        // The results come back through the two out parameters, not a return value.
        splitProcedureName(name, db, proc);
        QCOMPARE(db, database);
        QCOMPARE(proc, procedure);
    }

    // The expected texts show the rules: names are double-quoted, and tables of the current
    // database get main. Tables of another known database get its quoted name, and #temp tables
    // get no prefix. TOP becomes LIMIT at the end, ORDER BY gets the Turkish collation, and WITH
    // (NOLOCK) is dropped.
    void translation_data() {
        QTest::addColumn<QString>("tsql");
        QTest::addColumn<QString>("sqlite");
        QTest::newRow("top") << "SELECT TOP 5 A FROM T ORDER BY A"
                             << "SELECT \"A\" FROM main.\"T\" ORDER BY \"A\" COLLATE TURKISH_CI_AS LIMIT 5";
        QTest::newRow("names") << "SELECT [x y] FROM dbo.[T] WITH (NOLOCK)"
                               << "SELECT \"x y\" FROM main.\"T\"";
        QTest::newRow("erp") << "SELECT A FROM NETSIS..T"
                             << "SELECT \"A\" FROM \"NETSIS\".\"T\"";
        QTest::newRow("temp") << "SELECT A FROM #T"
                              << "SELECT \"A\" FROM \"#T\"";
        // String + goes through tsql_add and ISNULL becomes ifnull. Number addition stays an infix
        // + inside parentheses.
        QTest::newRow("isnull and plus") << "SELECT ISNULL(A, '') + 'x' FROM T"
                                         << "SELECT tsql_add(ifnull(\"A\", ''), 'x') FROM main.\"T\"";
        QTest::newRow("numeric plus") << "SELECT 1 + 2.5"
                                      << "SELECT (1 + 2.5)";
        // Variables pass through unchanged, and comparisons are wrapped in parentheses, with !=
        // written as <>.
        QTest::newRow("variables") << "SELECT A FROM T WHERE B = @P1"
                                   << "SELECT \"A\" FROM main.\"T\" WHERE (\"B\" = @P1)";
        QTest::newRow("not equal") << "SELECT 1 WHERE 1 != 2"
                                   << "SELECT 1 WHERE (1 <> 2)";
    }

    void translation() {
        QFETCH(QString, tsql);
        QFETCH(QString, sqlite);
        TranslateContext ctx;
        // Only SIRKET and NETSIS are known, with SIRKET current. That choice sets the main. and
        // "NETSIS" prefixes in the expected texts.
        ctx.databases = {QStringLiteral("SIRKET"), QStringLiteral("NETSIS")};
        ctx.currentDatabase = QStringLiteral("SIRKET");
        const StmtList list = translate(tsql, ctx);
        // Each row is a single statement, so the translation must give exactly one entry.
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0]->sql, sqlite);
    }
};

// QTEST_GUILESS_MAIN runs the slots with only a QCoreApplication. The .moc include supplies the
// Q_OBJECT code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestSqlValues)
#include "tst_sql_values.moc"
