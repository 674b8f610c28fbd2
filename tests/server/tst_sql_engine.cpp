/*
 * Exercises the statement engine end to end: expressions, queries, result column types, row
 * counts, error numbers and how far an error reaches, parameters and prepared handles, stored
 * procedures in SQL or as C++ callbacks, registered functions, several databases, live sessions,
 * cancellation, transactions, concurrent sessions and streaming. Before each test, init builds an
 * Engine over two SQLite files in a TestDir, with the company database as default and the ERP
 * database beside it, fixes its clock, opens the default session and loads both schemas. Batches
 * go through run or scalar on the default session or on sessions from open, and land in a
 * RecordingSink that the tests inspect. The data-driven slots pair a _data function of rows with a
 * test that fetches them.
 */
#include "Engine.h"
#include "RecordingSink.h"
#include "TestDir.h"
#include "Values.h"

#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace standin;

namespace {

// Builds a procedure parameter declaration; by default it is 4000 long, input only and without a
// default, so a call that leaves it out fails with 201, as the procedures test shows.
ProcParam param(const QString& name, SqlType type, int length = 4000, bool output = false,
                std::optional<Value> defaultValue = std::nullopt) {
    ProcParam p;
    p.name = name;
    p.type = type;
    p.length = length;
    p.output = output;
    p.defaultValue = std::move(defaultValue);
    return p;
}

// Builds a call argument: an empty name makes it positional, and output marks it to receive the
// procedure's value back in its value member after the call.
Param arg(Value v, const QString& name = QString(), bool output = false) {
    Param p;
    p.name = name;
    p.value = std::move(v);
    p.output = output;
    return p;
}

// Loaded as one batch inside a transaction: four STOK rows with mixed-case Turkish names, prices
// summing to 135.75 (10.5 + 20 + 5.25 + 100), one NULL date and one NULL-free description, plus an
// empty LOG table whose ID is an identity starting at 1. Many expected values below are worked out
// from these rows.
const char* kCompanySchema = R"(
BEGIN TRAN
CREATE TABLE STOK (ID INT NOT NULL PRIMARY KEY, CODE VARCHAR(20) NOT NULL, NAME NVARCHAR(100), GRUP VARCHAR(10),
                   FIYAT DECIMAL(18,2), AKTIF BIT, TARIH DATETIME, ACIKLAMA NVARCHAR(MAX))
INSERT INTO STOK VALUES (1, 'A-100', N'IŞIK FİLTRE', 'FLT', 10.5, 1, '2026-01-05 09:30:15.123', NULL),
                        (2, 'A-200', N'İSTANBUL KAYIŞ', 'KYS', 20, 1, '2026-01-06 10:00:00.000', 'x'),
                        (3, 'B-300', N'ISTANBUL CONTA', 'FLT', 5.25, 0, '2026-02-01 00:00:00.000', NULL),
                        (4, 'C-400', N'şanzıman yağı', 'YAG', 100, 1, NULL, NULL)
CREATE TABLE LOG (ID INT IDENTITY(1,1) PRIMARY KEY, TEXT_ NVARCHAR(50) NOT NULL)
COMMIT
)";

// ERP balances: A-100 has 7, A-200 has 0 and B-300 has 12.5; C-400 has no row at all, which the
// join and subquery tests rely on.
const char* kErpSchema = R"(
BEGIN TRAN
CREATE TABLE TBLSTOKBIL (STOK_KODU VARCHAR(35) NOT NULL, BAKIYE FLOAT)
INSERT INTO TBLSTOKBIL VALUES ('A-100', 7), ('A-200', 0), ('B-300', 12.5)
COMMIT
)";

} // namespace

// Each test slot works on the engine, default session and database files that init has just built.
class TestSqlEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDir> dir;
    // Built in init from an EngineConfig; the tests also call it directly to register procedures,
    // functions and synonyms.
    std::unique_ptr<Engine> engine;
    // The default session, opened first in init and so seen as spid 51 by the session tests.
    std::unique_ptr<Session> session;

    // Opens a session for login b2b from host1; the app name shows up as program_name in
    // sysprocesses, and a non-empty database becomes the session's starting database instead of
    // the default one.
    std::unique_ptr<Session> open(const QString& app = QStringLiteral("test"),
                                  const QString& db = QString()) {
        LoginInfo login;
        login.login = QStringLiteral("b2b");
        login.appName = app;
        login.hostName = QStringLiteral("host1");
        login.database = db;
        login.clientPid = 4242;
        return engine->openSession(login);
    }

    // Runs a batch on the given session or, when none is given, on the default one, and returns
    // everything sent to the sink; the bool from executeBatch is dropped, so callers check
    // sink.errors().
    RecordingSink run(const QString& sql, Session* s = nullptr) {
        RecordingSink sink;
        (s ? s : session.get())->executeBatch(sql, sink);
        return sink;
    }

    // The first value of the first result set, as text.
    QString scalar(const QString& sql) {
        RecordingSink sink = run(sql);
        // Errors, an empty result and NULL become marker strings, so a failed comparison shows
        // what came back instead of crashing on an empty set.
        if (!sink.errors().empty())
            return QStringLiteral("error ") + sink.errorText();
        if (sink.sets.empty() || sink.sets[0].rows.empty())
            return QStringLiteral("<no row>");
        const Value& v = sink.sets[0].rows[0][0];
        return isNull(v) ? QStringLiteral("NULL") : sql::valueText(v);
    }

private slots:
    // Builds a new engine before every test: two named databases backed by files in a fresh
    // TestDir, the company one as default, and one login.
    void init() {
        dir = std::make_unique<TestDir>();
        EngineConfig config;
        config.databases = {{QStringLiteral("SIRKET"), dir->file(QStringLiteral("sirket.db"))},
                            {QStringLiteral("NETSIS"), dir->file(QStringLiteral("netsis.db"))}};
        config.defaultDatabase = QStringLiteral("SIRKET");
        config.logins = {{QStringLiteral("b2b"), QStringLiteral("secret")}};
        engine = std::make_unique<Engine>(config);
        // A fixed clock makes GETDATE() and every date computed from it give the same values on
        // each run.
        engine->setClock([] { return QDateTime(QDate(2026, 3, 10), QTime(14, 5, 6, 789)); });
        session = open();
        // The company schema loads through the default session, whose database is the configured
        // default.
        RecordingSink a = run(QString::fromUtf8(kCompanySchema));
        QVERIFY2(a.errors().empty(), qPrintable(a.errorText()));
        // The ERP schema needs a session opened on the ERP database, because its unqualified
        // CREATE TABLE resolves against the session's database; that session is destroyed when
        // init returns.
        auto erp = open(QStringLiteral("setup"), QStringLiteral("NETSIS"));
        RecordingSink b = run(QString::fromUtf8(kErpSchema), erp.get());
        QVERIFY2(b.errors().empty(), qPrintable(b.errorText()));
    }

    // Tears down in reverse order of creation: session, then engine, then the directory.
    void cleanup() {
        session.reset();
        engine.reset();
        dir.reset();
    }

    // Each row is a batch whose first value, as text from scalar, must equal the expected string.
    void expressions_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("isnull") << "SELECT ISNULL(NULL, 'x')"
                                << "x";
        QTest::newRow("isnull keeps value") << "SELECT ISNULL(ACIKLAMA, '-') FROM STOK WHERE ID = 2"
                                            << "x";
        QTest::newRow("concat literals") << "SELECT 'a' + 'b' + N'ç'" << QStringLiteral("abç");
        QTest::newRow("concat columns") << "SELECT CODE + ' / ' + GRUP FROM STOK WHERE ID = 1"
                                        << "A-100 / FLT";
        // Concatenation with NULL gives NULL: ACIKLAMA is NULL for ID 1.
        QTest::newRow("concat with null") << "SELECT 'a' + ACIKLAMA FROM STOK WHERE ID = 1"
                                          << "NULL";
        QTest::newRow("numeric add") << "SELECT 1 + 2"
                                     << "3";
        // Text meeting a number converts to a number, so + adds 1 and 2 rather than joining them.
        QTest::newRow("text converts to int") << "SELECT '1' + 2"
                                              << "3";
        QTest::newRow("column add") << "SELECT FIYAT + 1 FROM STOK WHERE ID = 1"
                                    << "11.5";
        QTest::newRow("doubled quotes") << "SELECT 'it''s'"
                                        << "it's";
        // Block comments nest: the inner close does not end the outer comment, and the line
        // comment after 5 is ignored.
        QTest::newRow("comments") << "SELECT /* a /* nested */ comment */ 5 -- trailing"
                                  << "5";
        // Case mapping follows Turkish rules: i upper-cases to İ and ı to I, and back again in
        // LOWER.
        QTest::newRow("upper turkish") << "SELECT UPPER('istanbul ılık')" << QStringLiteral("İSTANBUL ILIK");
        QTest::newRow("lower turkish") << "SELECT LOWER(N'ISPARTA İZMİR')" << QStringLiteral("ısparta izmir");
        QTest::newRow("substring") << "SELECT SUBSTRING('abcdef', 2, 3)"
                                   << "bcd";
        // Positions before 1 still use up the length: starting at 0 for 2 covers positions 0 and
        // 1, leaving only 'a'.
        QTest::newRow("substring before start") << "SELECT SUBSTRING('abc', 0, 2)"
                                                << "a";
        // The first digit of 'abc123' is at position 4.
        QTest::newRow("patindex") << "SELECT PATINDEX('%[0-9]%', 'abc123')"
                                  << "4";
        QTest::newRow("patindex none") << "SELECT PATINDEX('%x%', 'abc')"
                                       << "0";
        // The search ignores case: 'C' matches the first 'c', at position 3.
        QTest::newRow("charindex case-insensitive") << "SELECT CHARINDEX('C', 'abcabc')"
                                                    << "3";
        QTest::newRow("len ignores trailing spaces") << "SELECT LEN('abc  ')"
                                                     << "3";
        QTest::newRow("left right") << "SELECT LEFT('abcdef', 2) + RIGHT('abcdef', 2)"
                                    << "abef";
        QTest::newRow("replace") << "SELECT REPLACE('a-b-c', '-', '')"
                                 << "abc";
        QTest::newRow("ltrim rtrim") << "SELECT '[' + LTRIM(RTRIM('  x  ')) + ']'"
                                     << "[x]";
        // Style 104 gives day, month and year separated by dots.
        QTest::newRow("convert 104") << "SELECT CONVERT(varchar(10), TARIH, 104) FROM STOK WHERE ID = 1"
                                     << "05.01.2026";
        QTest::newRow("convert 112") << "SELECT CONVERT(varchar(8), CAST('2026-01-05' AS date), 112)"
                                     << "20260105";
        QTest::newRow("convert 120 from 104")
            << "SELECT CONVERT(varchar(19), CONVERT(datetime, '05.01.2026', 104), 120)"
            << "2026-01-05 00:00:00";
        QTest::newRow("cast datetime") << "SELECT CAST('2026-01-05T13:45:00' AS datetime)"
                                       << "2026-01-05 13:45:00.000";
        // Adding days keeps the time of day, milliseconds included.
        QTest::newRow("dateadd") << "SELECT DATEADD(day, 30, TARIH) FROM STOK WHERE ID = 1"
                                 << "2026-02-04 09:30:15.123";
        // Adding a month to the 31st clamps to the last day of the shorter month.
        QTest::newRow("dateadd month") << "SELECT DATEADD(mm, 1, '2026-01-31')"
                                       << "2026-02-28 00:00:00.000";
        // 31 days of January plus 28 of February give 59.
        QTest::newRow("datediff") << "SELECT DATEDIFF(day, '2026-01-01', '2026-03-01')"
                                  << "59";
        // DATEDIFF counts month boundaries crossed, so a single day across a year end counts as 1.
        QTest::newRow("datediff month") << "SELECT DATEDIFF(month, '2025-12-31', '2026-01-01')"
                                        << "1";
        QTest::newRow("year month day")
            << "SELECT YEAR(TARIH) * 10000 + MONTH(TARIH) * 100 + DAY(TARIH) FROM STOK WHERE ID = 3"
            << "20260201";
        QTest::newRow("getdate") << "SELECT GETDATE()"
                                 << "2026-03-10 14:05:06.789";
        // DATEDIFF from day 0 counts whole days, and adding them back to 0 gives today's midnight
        // under the fixed clock.
        QTest::newRow("today at midnight") << "SELECT DATEADD(dd, 0, DATEDIFF(dd, 0, GETDATE()))"
                                           << "2026-03-10 00:00:00.000";
        // With the fixed clock, midnight minus 60 days falls after the dates of ID 1 and ID 2;
        // only ID 3 lies between that and now, and ID 4 has a NULL date, so the count is 1.
        QTest::newRow("date column against today") << "SELECT COUNT(*) FROM STOK WHERE TARIH <= GETDATE() "
                                                      "AND TARIH >= DATEADD(dd, 0, DATEDIFF(dd, 0, "
                                                      "GETDATE())) - 60"
                                                   << "1";
        // The lexer has to split 1AND into the number 1 and the keyword AND.
        QTest::newRow("number glued to AND") << "SELECT COUNT(*) FROM STOK WHERE ID = 1AND CODE = 'A-100'"
                                             << "1";
        QTest::newRow("case") << "SELECT CASE WHEN AKTIF = 1 THEN 'E' ELSE 'H' END FROM STOK WHERE ID = 3"
                              << "H";
        QTest::newRow("simple case")
            << "SELECT CASE GRUP WHEN 'FLT' THEN 1 WHEN 'KYS' THEN 2 END FROM STOK WHERE ID = 2"
            << "2";
        QTest::newRow("coalesce") << "SELECT COALESCE(NULL, NULL, 3)"
                                  << "3";
        QTest::newRow("round") << "SELECT ROUND(2.345, 2)"
                               << "2.35";
        // Integer division truncates 3.5 to 3; the next row shows a decimal operand keeping the
        // fraction.
        QTest::newRow("integer division") << "SELECT 7 / 2"
                                          << "3";
        QTest::newRow("decimal division") << "SELECT 7 / 2.0"
                                          << "3.5";
        QTest::newRow("modulo") << "SELECT 7 % 3"
                                << "1";
        // CAST to INT truncates rather than rounds.
        QTest::newRow("cast truncates") << "SELECT CAST(12.7 AS INT)"
                                        << "12";
        // VARCHAR without a length is 30 long in CAST but 1 long in DECLARE, as the next row shows
        // by keeping only 'a'.
        QTest::newRow("cast varchar default length") << "SELECT LEN(CAST(REPLICATE('x', 40) AS VARCHAR))"
                                                     << "30";
        QTest::newRow("declare varchar default length") << "DECLARE @v VARCHAR SET @v = 'abc' SELECT @v"
                                                        << "a";
        // Empty text converts to zero, so the price comes back unchanged.
        QTest::newRow("empty text as number") << "SELECT FIYAT + '' FROM STOK WHERE ID = 1"
                                              << "10.5";
        QTest::newRow("cast varchar length") << "SELECT CAST('abcdef' AS VARCHAR(3))"
                                             << "abc";
        QTest::newRow("db_name") << "SELECT DB_NAME()"
                                 << "SIRKET";
        QTest::newRow("db_id") << "SELECT DB_ID('NETSIS')"
                               << "6";
        // The default session has spid 51.
        QTest::newRow("spid") << "SELECT @@SPID"
                              << "51";
        QTest::newRow("iif") << "SELECT IIF(2 > 1, 'yes', 'no')"
                             << "yes";
        QTest::newRow("count") << "SELECT COUNT(*) FROM STOK"
                               << "4";
        QTest::newRow("top") << "SELECT TOP 1 CODE FROM STOK ORDER BY FIYAT DESC"
                             << "C-400";
        QTest::newRow("top parenthesised") << "SELECT TOP (1) CODE FROM STOK ORDER BY CODE"
                                           << "A-100";
        // Brackets, a schema prefix and a WITH (NOLOCK) hint are all accepted around the same
        // table.
        QTest::newRow("brackets and hints") << "SELECT [CODE] FROM [dbo].[STOK] WITH (NOLOCK) WHERE [ID] = 2"
                                            << "A-200";
        QTest::newRow("three-part name")
            << "SELECT BAKIYE FROM NETSIS.dbo.TBLSTOKBIL WHERE STOK_KODU = 'B-300'"
            << "12.5";
        QTest::newRow("two dots") << "SELECT COUNT(*) FROM NETSIS..TBLSTOKBIL"
                                  << "3";
        QTest::newRow("own database qualified") << "SELECT COUNT(*) FROM SIRKET.dbo.STOK"
                                                << "4";
        // LIKE ignores case, so 'a-1%' matches A-100.
        QTest::newRow("equality ignores case") << "SELECT COUNT(*) FROM STOK WHERE CODE LIKE 'a-1%'"
                                               << "1";
        QTest::newRow("exists")
            << "SELECT CASE WHEN EXISTS (SELECT 1 FROM STOK WHERE GRUP = 'YAG') THEN 1 ELSE 0 END"
            << "1";
        // Only A-100 and B-300 have a positive balance.
        QTest::newRow("in subquery") << "SELECT COUNT(*) FROM STOK WHERE CODE IN (SELECT STOK_KODU FROM "
                                        "NETSIS.dbo.TBLSTOKBIL WHERE BAKIYE > 0)"
                                     << "2";
        QTest::newRow("not in list") << "SELECT COUNT(*) FROM STOK WHERE ID NOT IN (1, 2)"
                                     << "2";
        // Prices 10.5, 20 and 5.25 lie between 5 and 20; 100 does not.
        QTest::newRow("between") << "SELECT COUNT(*) FROM STOK WHERE FIYAT BETWEEN 5 AND 20"
                                 << "3";
        QTest::newRow("scalar subquery, one row") << "SELECT (SELECT CODE FROM STOK WHERE ID = 2)"
                                                  << "A-200";
        // A scalar subquery with no row gives NULL, which ISNULL replaces.
        QTest::newRow("scalar subquery, no row")
            << "SELECT ISNULL((SELECT CODE FROM STOK WHERE ID = 99), 'none')"
            << "none";
        // Per stock row the subquery gives 7, 0, 12.5 and NULL for C-400, which has no ERP row;
        // SUM skips the NULL and gives 19.5.
        QTest::newRow("correlated scalar subquery") << "SELECT SUM((SELECT B.BAKIYE FROM NETSIS..TBLSTOKBIL "
                                                       "B WHERE B.STOK_KODU = S.CODE)) FROM STOK S"
                                                    << "19.5";
        // The inner TOP query may order by its own alias K.
        QTest::newRow("scalar subquery with TOP and alias")
            << "SELECT (SELECT TOP 1 CODE AS K FROM STOK ORDER BY K DESC)"
            << "C-400";
        // MAX(FIYAT) is 100, minus 1 gives 99.
        QTest::newRow("scalar subquery") << "SELECT (SELECT MAX(FIYAT) FROM STOK) - 1"
                                         << "99";
        // Ordered by price, B-300 at 5.25 is row 1 and A-100 at 10.5 is row 2.
        QTest::newRow("row_number")
            << "SELECT CODE FROM (SELECT CODE, ROW_NUMBER() OVER (ORDER BY FIYAT) AS RN FROM STOK) X "
               "WHERE RN = 2"
            << "A-100";
    }

    void expressions() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(scalar(sql), expected);
    }

    // Each row is a batch; the last result set, flattened with | between values and ; between
    // rows, must equal the expected text.
    void queries_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("like dotless i")
            << QStringLiteral("SELECT ID FROM STOK WHERE NAME LIKE N'%ışık%'") << "1";
        QTest::newRow("like dotted capital matches i")
            << QStringLiteral("SELECT ID FROM STOK WHERE NAME LIKE 'istanbul%'") << "2";
        QTest::newRow("like capital I matches ı")
            << QStringLiteral("SELECT ID FROM STOK WHERE NAME LIKE N'ıstanbul%'") << "3";
        QTest::newRow("like ş and ğ")
            << QStringLiteral("SELECT ID FROM STOK WHERE NAME LIKE N'ŞANZIMAN YAĞI'") << "4";
        // [AB]-[0-2]00 matches A-100 and A-200; B-300 fails on its 3.
        QTest::newRow("like class") << "SELECT ID FROM STOK WHERE CODE LIKE '[AB]-[0-2]00' ORDER BY ID"
                                    << "1;2";
        QTest::newRow("like negated class") << "SELECT ID FROM STOK WHERE CODE LIKE '[^A]%' ORDER BY ID"
                                            << "3;4";
        QTest::newRow("not like") << "SELECT ID FROM STOK WHERE CODE NOT LIKE 'A%' ORDER BY ID"
                                  << "3;4";
        QTest::newRow("group by")
            << "SELECT GRUP, COUNT(*), SUM(FIYAT), MAX(FIYAT) FROM STOK GROUP BY GRUP ORDER BY GRUP"
            << "FLT|2|15.75|10.5;KYS|1|20|20;YAG|1|100|100";
        // The UPDATE sets ID 3 to 'flt ', which joins the FLT group with case and trailing space
        // ignored, so the group sizes ordered are 1, 1 and 2.
        QTest::newRow("group by ignores case")
            << "UPDATE STOK SET GRUP = 'flt ' WHERE ID = 3 SELECT COUNT(*) FROM STOK GROUP BY GRUP ORDER BY 1"
            << "1;1;2";
        QTest::newRow("having") << "SELECT GRUP FROM STOK GROUP BY GRUP HAVING COUNT(*) > 1"
                                << "FLT";
        QTest::newRow("join erp")
            << "SELECT S.CODE, B.BAKIYE FROM STOK S INNER JOIN NETSIS.dbo.TBLSTOKBIL B ON B.STOK_KODU = "
               "S.CODE WHERE B.BAKIYE > 0 ORDER BY S.CODE"
            << "A-100|7;B-300|12.5";
        // ID 2 matches the zero balance and ID 4 has no ERP row; ISNULL turns that missing balance
        // into 0 as well.
        QTest::newRow("left join isnull")
            << "SELECT S.ID, ISNULL(B.BAKIYE, 0) FROM STOK S LEFT OUTER JOIN "
               "NETSIS..TBLSTOKBIL B (NOLOCK) ON B.STOK_KODU = S.CODE ORDER BY S.ID"
            << "1|7;2|0;3|12.5;4|0";
        // A-200's company row is in group KYS and fails the extra ON condition, so its S.ID is
        // NULL while the ERP row is kept.
        QTest::newRow("right join")
            << "SELECT B.STOK_KODU, S.ID FROM STOK S RIGHT JOIN NETSIS..TBLSTOKBIL B ON "
               "B.STOK_KODU = S.CODE AND S.GRUP = 'FLT' ORDER BY 1"
            << "A-100|1;A-200|NULL;B-300|3";
        QTest::newRow("union all") << "SELECT CODE FROM STOK WHERE ID = 1 UNION ALL SELECT STOK_KODU FROM "
                                      "NETSIS.dbo.TBLSTOKBIL WHERE BAKIYE = 0 ORDER BY 1"
                                   << "A-100;A-200";
        QTest::newRow("top in union member") << "SELECT TOP 1 CODE FROM STOK ORDER BY CODE"
                                             << "A-100";
        QTest::newRow("turkish order")
            << "SELECT NAME FROM STOK ORDER BY NAME"
            << QStringLiteral("ISTANBUL CONTA;IŞIK FİLTRE;İSTANBUL KAYIŞ;şanzıman yağı");
        // ORDER BY 1 DESC sorts the whole union by its first column; 'a' sorts below every code
        // because, case ignored, it is a prefix of them.
        QTest::newRow("order by position and alias")
            << "SELECT CODE AS K, FIYAT FROM STOK UNION ALL SELECT 'a', 0 ORDER BY 1 DESC, FIYAT"
            << "C-400|100;B-300|5.25;A-200|20;A-100|10.5;a|0";
        QTest::newRow("distinct") << "SELECT DISTINCT GRUP FROM STOK ORDER BY GRUP DESC"
                                  << "YAG;KYS;FLT";
        // Both the name = expression and 'name' = expression forms are accepted as column aliases.
        QTest::newRow("alias = form") << "SELECT Kod = CODE, 'Fiyat' = FIYAT FROM STOK WHERE ID = 4"
                                      << "C-400|100";
        // Three stock rows are active.
        QTest::newRow("cte")
            << "WITH X AS (SELECT ID, FIYAT FROM STOK WHERE AKTIF = 1) SELECT COUNT(*) FROM X"
            << "3";
        // OFFSET skips ID 1 and FETCH takes the next two.
        QTest::newRow("offset fetch")
            << "SELECT ID FROM STOK ORDER BY ID OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY"
            << "2;3";
        // Only ID 1 is in group FLT with ID at most 2.
        QTest::newRow("variables") << "DECLARE @g VARCHAR(10) = 'FLT', @n INT SET @n = 2 "
                                      "SELECT ID FROM STOK WHERE GRUP = @g AND ID <= @n"
                                   << "1";
        // The assigned maximum 100 plus 1 gives 101.
        QTest::newRow("select assign")
            << "DECLARE @m DECIMAL(18,2) SELECT @m = MAX(FIYAT) FROM STOK SELECT @m + 1"
            << "101";
        QTest::newRow("if else") << "IF (SELECT COUNT(*) FROM STOK) > 3 SELECT 'many' ELSE SELECT 'few'"
                                 << "many";
        QTest::newRow("if exists block")
            << "IF NOT EXISTS (SELECT * FROM STOK WHERE ID = 9) BEGIN SELECT 'none' END"
            << "none";
        // Traced: @i runs from 1 to 5, CONTINUE skips adding 2, so @s is 1 + 3 + 4 + 5 = 13.
        QTest::newRow("while")
            << "DECLARE @i INT = 0, @s INT = 0 WHILE @i < 5 BEGIN SET @i = @i + 1 IF @i = 2 CONTINUE "
               "SET @s += @i END SELECT @s"
            << "13";
        // Two rows are in group FLT.
        QTest::newRow("rowcount") << "UPDATE STOK SET AKTIF = 1 WHERE GRUP = 'FLT' SELECT @@ROWCOUNT"
                                  << "2";
        // The CATCH block sees the number and text of the divide-by-zero error raised in the TRY
        // block.
        QTest::newRow("try catch")
            << "BEGIN TRY SELECT 1/0 END TRY BEGIN CATCH SELECT ERROR_NUMBER(), ERROR_MESSAGE() END CATCH"
            << "8134|Divide by zero error encountered.";
        QTest::newRow("temp table")
            << "CREATE TABLE #T (K VARCHAR(10), V INT) INSERT INTO #T VALUES ('a', 1), ('b', 2) "
               "SELECT SUM(V) FROM #T DROP TABLE #T"
            << "3";
        // OBJECT_ID with a tempdb.. prefix finds the temp table before the drop and gives NULL
        // after it, while the permanent table is still found.
        QTest::newRow("object_id of a temp table")
            << "CREATE TABLE #Q (A INT) IF OBJECT_ID('tempdb..#Q') IS NOT NULL DROP TABLE #Q "
               "SELECT CASE WHEN OBJECT_ID('tempdb..#Q') IS NULL AND OBJECT_ID('dbo.STOK') IS NOT NULL THEN "
               "'gone' END"
            << "gone";
        // Prices above 10 are 10.5, 20 and 100, so the temp table gets three rows.
        QTest::newRow("select into temp")
            << "SELECT CODE, FIYAT INTO #X FROM STOK WHERE FIYAT > 10 SELECT COUNT(*) FROM #X"
            << "3";
        // Only B-300's balance exceeds 10, so ID 3 takes 12.5.
        QTest::newRow("update from join") << "UPDATE S SET S.FIYAT = B.BAKIYE FROM STOK S INNER JOIN "
                                             "NETSIS.dbo.TBLSTOKBIL B ON B.STOK_KODU = S.CODE "
                                             "WHERE B.BAKIYE > 10 SELECT FIYAT FROM STOK WHERE ID = 3"
                                          << "12.5";
        // Every joined row takes its balance: 7 + 0 + 12.5 for IDs 1 to 3, plus ID 4's untouched
        // 100, gives 119.5.
        QTest::newRow("update from, target not aliased") << "UPDATE STOK SET FIYAT = B.BAKIYE FROM STOK JOIN "
                                                            "NETSIS..TBLSTOKBIL B ON B.STOK_KODU = STOK.CODE "
                                                            "SELECT SUM(FIYAT) FROM STOK"
                                                         << "119.5";
        // DELETE without FROM removes IDs 3 and 4.
        QTest::newRow("delete without from") << "DELETE STOK WHERE ID > 2 SELECT COUNT(*) FROM STOK"
                                             << "2";
        // INSERT without INTO and without a column list fills LOG's non-identity column from the
        // SELECT, one row each for IDs 1 and 2.
        QTest::newRow("insert without into, select") << "INSERT LOG SELECT CODE FROM STOK WHERE ID < 3 "
                                                        "SELECT COUNT(*) FROM LOG"
                                                     << "2";
        // Without a column list, a single value goes to TEXT_ and the identity numbers the rows 1
        // and 2.
        QTest::newRow("insert values without identity")
            << "INSERT INTO LOG VALUES ('a') INSERT INTO LOG VALUES ('b') "
               "SELECT MAX(ID), COUNT(*) FROM LOG"
            << "2|2";
        // With a value for every column, the identity column takes the given 7.
        QTest::newRow("insert values, all columns") << "INSERT INTO LOG VALUES (7, 'a') SELECT ID FROM LOG"
                                                    << "7";
        // Only A-200 has a zero balance, so only ID 2 is deleted.
        QTest::newRow("delete from join")
            << "DELETE S FROM STOK S JOIN NETSIS..TBLSTOKBIL B ON B.STOK_KODU = S.CODE WHERE "
               "B.BAKIYE = 0 SELECT ID FROM STOK ORDER BY ID"
            << "1;3;4";
        // SCOPE_IDENTITY gives the id of the second insert, 2.
        QTest::newRow("identity")
            << "INSERT INTO LOG (TEXT_) VALUES ('a') INSERT INTO LOG (TEXT_) VALUES ('b') "
               "SELECT SCOPE_IDENTITY()"
            << "2";
        // The doubled quotes inside the dynamic text become 'FLT', which matches two rows.
        QTest::newRow("dynamic exec") << "EXEC('SELECT COUNT(*) FROM STOK WHERE GRUP = ''FLT''')"
                                      << "2";
    }

    // A failing row reports the error text; only the last result set is compared, so the UPDATE or
    // INSERT statements before it only matter through their effect.
    void queries() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        RecordingSink sink = run(sql);
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        QCOMPARE(sink.flat(sink.sets.size() - 1), expected);
    }

    // Result metadata follows its source: declared type, length and scale for table columns, the
    // cast's length, -1 as the length of NVARCHAR(MAX), and derived types for expressions.
    void columnTypes() {
        RecordingSink sink = run(QStringLiteral(
            "SELECT ID, CODE, NAME, FIYAT, AKTIF, TARIH, ACIKLAMA, COUNT(*) OVER () AS N, GETDATE() AS NOW_, "
            "CAST(ID AS VARCHAR(5)) AS TXT, ID * 1.5 AS X, 'lit' + CODE, LEN(CODE) FROM STOK WHERE ID = 1"));
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        QCOMPARE(sink.sets.size(), size_t(1));
        const auto& c = sink.sets[0].columns;
        QCOMPARE(c.size(), size_t(13));
        QCOMPARE(c[0].type, SqlType::Int);
        QCOMPARE(c[1].type, SqlType::VarChar);
        QCOMPARE(c[1].length, 20);
        QCOMPARE(c[2].type, SqlType::NVarChar);
        QCOMPARE(c[2].length, 100);
        QCOMPARE(c[3].type, SqlType::Decimal);
        QCOMPARE(c[3].scale, 2);
        QCOMPARE(c[4].type, SqlType::Bit);
        QCOMPARE(c[5].type, SqlType::DateTime);
        QCOMPARE(c[6].type, SqlType::NVarChar);
        QCOMPARE(c[6].length, -1);
        // COUNT(*) OVER () is typed INT and named by its alias.
        QCOMPARE(c[7].type, SqlType::Int);
        QCOMPARE(c[7].name, QStringLiteral("N"));
        QCOMPARE(c[8].type, SqlType::DateTime);
        QCOMPARE(c[9].type, SqlType::VarChar);
        QCOMPARE(c[9].length, 5);
        // INT times 1.5 gives FLOAT.
        QCOMPARE(c[10].type, SqlType::Float);
        QCOMPARE(c[11].name, QString()); // an expression without alias has no name
        QVERIFY(c[11].type == SqlType::NVarChar || c[11].type == SqlType::VarChar);
        QCOMPARE(c[12].type, SqlType::Int);
        const auto& r = sink.sets[0].rows.at(0);
        // Each value arrives as the variant alternative of its type: std::int64_t for INT, QString
        // for text, double for DECIMAL and FLOAT, bool for BIT and QDateTime with milliseconds for
        // DATETIME.
        QCOMPARE(std::get<std::int64_t>(r[0]), std::int64_t(1));
        QCOMPARE(std::get<QString>(r[2]), QStringLiteral("IŞIK FİLTRE"));
        QCOMPARE(std::get<double>(r[3]), 10.5);
        QCOMPARE(std::get<bool>(r[4]), true);
        QCOMPARE(std::get<QDateTime>(r[5]).date(), QDate(2026, 1, 5));
        QCOMPARE(std::get<QDateTime>(r[5]).time(), QTime(9, 30, 15, 123));
        QVERIFY(isNull(r[6]));
        // GETDATE() returns the fixed clock's time, milliseconds included.
        QCOMPARE(std::get<QDateTime>(r[8]).date(), QDate(2026, 3, 10));
        QCOMPARE(std::get<QDateTime>(r[8]).time(), QTime(14, 5, 6, 789));
        QCOMPARE(std::get<QString>(r[9]), QStringLiteral("1"));
        QCOMPARE(std::get<double>(r[10]), 1.5);
        QCOMPARE(std::get<QString>(r[11]), QStringLiteral("litA-100"));
        // Integers stored in a DECIMAL column still arrive as numbers of the column's type.
        RecordingSink d = run(QStringLiteral("SELECT FIYAT FROM STOK WHERE ID = 2"));
        QCOMPARE(std::get<double>(d.sets.at(0).rows.at(0).at(0)), 20.0);
    }

    // done gets one entry per statement: the UPDATE changes the two FLT rows and the SELECT sends
    // all four.
    void rowCounts() {
        RecordingSink sink =
            run(QStringLiteral("UPDATE STOK SET AKTIF = 0 WHERE GRUP = 'FLT' SELECT ID FROM STOK"));
        QCOMPARE(sink.done, (std::vector<std::int64_t>{2, 4}));
        // Under NOCOUNT the UPDATE reports -1, and the SET statements report -1 too, even the one
        // that turns NOCOUNT off.
        RecordingSink quiet = run(QStringLiteral("SET NOCOUNT ON UPDATE STOK SET AKTIF = 0 SET NOCOUNT OFF"));
        QCOMPARE(quiet.done, (std::vector<std::int64_t>{-1, -1, -1}));
        // A SELECT with no rows still sends its column list and a done count of 0.
        RecordingSink empty = run(QStringLiteral("SELECT ID FROM STOK WHERE 1 = 0"));
        QCOMPARE(empty.sets.size(), size_t(1));
        QCOMPARE(empty.sets[0].columns.size(), size_t(1));
        QCOMPARE(empty.done, std::vector<std::int64_t>{0});
    }

    // Each row is a batch that must fail with exactly one error of this number, severity and text.
    void errors_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("text");
        QTest::newRow("invalid object") << "SELECT * FROM NOPE" << 208 << 16 << "Invalid object name 'NOPE'.";
        QTest::newRow("invalid erp object")
            << "SELECT * FROM NETSIS.dbo.NOPE" << 208 << 16 << "Invalid object name 'NETSIS.dbo.NOPE'.";
        // A database name the engine does not know, inside a three-part name, is reported as an
        // invalid object.
        QTest::newRow("unknown database")
            << "SELECT * FROM OTHER.dbo.T" << 208 << 16 << "Invalid object name 'OTHER.dbo.T'.";
        QTest::newRow("invalid column")
            << "SELECT NOPE FROM STOK" << 207 << 16 << "Invalid column name 'NOPE'.";
        // Syntax errors have severity 15 and name the token where parsing stopped, also when it is
        // the last one.
        QTest::newRow("syntax") << "SELECT FROM STOK" << 102 << 15 << "Incorrect syntax near 'FROM'.";
        QTest::newRow("syntax at end")
            << "SELECT ID FROM STOK WHERE" << 102 << 15 << "Incorrect syntax near 'WHERE'.";
        QTest::newRow("unclosed quote")
            << "SELECT 'abc" << 105 << 15 << "Unclosed quotation mark after the character string 'abc'.";
        QTest::newRow("conversion")
            << "SELECT CAST('abc' AS INT)" << 245 << 16
            << "Conversion failed when converting the varchar value 'abc' to data type int.";
        // Inside + the text is converted to bigint, so the message names bigint, unlike the INT of
        // the CAST above.
        QTest::newRow("conversion in +")
            << "SELECT 'x' + 1" << 245 << 16
            << "Conversion failed when converting the varchar value 'x' to data type bigint.";
        // The text names a day that does not exist, so the date conversion fails with 241.
        QTest::newRow("date conversion")
            << "SELECT CAST('31.02.2026' AS DATETIME)" << 241 << 16
            << "Conversion failed when converting date and/or time from character string.";
        QTest::newRow("divide by zero")
            << "SELECT 1 / 0" << 8134 << 16 << "Divide by zero error encountered.";
        QTest::newRow("modulo by zero")
            << "SELECT ID % 0 FROM STOK" << 8134 << 16 << "Divide by zero error encountered.";
        // A duplicate key has severity 14 and names the constraint and the object.
        QTest::newRow("duplicate key")
            << "INSERT INTO STOK (ID, CODE) VALUES (1, 'X')" << 2627 << 14
            << "Violation of PRIMARY KEY constraint 'PK_STOK'. Cannot insert duplicate key in "
               "object 'dbo.STOK'.";
        // Leaving out CODE, which is NOT NULL, fails with the table's three-part name in the text.
        QTest::newRow("null into not null")
            << "INSERT INTO STOK (ID) VALUES (99)" << 515 << 16
            << "Cannot insert the value NULL into column 'CODE', table 'SIRKET.dbo.STOK'; "
               "column does not allow nulls. INSERT fails.";
        QTest::newRow("unknown procedure")
            << "EXEC ap_Nope 1" << 2812 << 16 << "Could not find stored procedure 'ap_Nope'.";
        // A batch whose first word is an unknown name is taken as a procedure call.
        QTest::newRow("unknown procedure first word")
            << "ap_Nope" << 2812 << 16 << "Could not find stored procedure 'ap_Nope'.";
        QTest::newRow("use unknown")
            << "USE NODB" << 911 << 16
            << "Database 'NODB' does not exist. Make sure that the name is entered correctly.";
        QTest::newRow("unknown function")
            << "SELECT NOFN(1)" << 195 << 15 << "'NOFN' is not a recognized built-in function name.";
        QTest::newRow("unknown user function")
            << "SELECT dbo.af_Nope(1)" << 4121 << 16
            << "Cannot find either column \"dbo\" or the user-defined function or "
               "aggregate \"dbo.af_Nope\", or the name is ambiguous.";
        QTest::newRow("undeclared variable")
            << "SELECT @x" << 137 << 15 << "Must declare the scalar variable \"@x\".";
        // RAISERROR fills %s and %d from its arguments in order and reports number 50000.
        QTest::newRow("raiserror") << QStringLiteral("RAISERROR('Özel hata %s / %d', 16, 1, 'abc', 5)")
                                   << 50000 << 16 << QStringLiteral("Özel hata abc / 5");
        // THROW reports the number and text it is given, with severity 16.
        QTest::newRow("throw") << "THROW 50001, 'kendi hatası', 1" << 50001 << 16
                               << QStringLiteral("kendi hatası");
        QTest::newRow("unknown set option")
            << "SET FOO ON" << 195 << 15 << "'FOO' is not a recognized SET option.";
        // CROSS APPLY is refused with its own message at parse time.
        QTest::newRow("cross apply")
            << "SELECT * FROM STOK CROSS APPLY (SELECT 1 AS X) T" << 102 << 15
            << "Incorrect syntax near 'CROSS APPLY'. This construct is not supported by the server.";
        // The two FLT rows make the subquery after = fail.
        QTest::newRow("subquery with many rows")
            << "SELECT ID FROM STOK WHERE FIYAT = (SELECT FIYAT FROM STOK WHERE GRUP = 'FLT')" << 512 << 16
            << "Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, "
               "<, <= , "
               ">, >= or when the subquery is used as an expression.";
        // Writes to system views are refused.
        QTest::newRow("system view write") << "DELETE FROM master.sys.sysprocesses" << 259 << 16
                                           << "Ad hoc updates to system catalogs are not allowed.";
    }

    // Besides the single error, executeBatch must return false, the last done entry must be -1,
    // and the session must still answer afterwards.
    void errors() {
        QFETCH(QString, sql);
        QFETCH(int, number);
        QFETCH(int, severity);
        QFETCH(QString, text);
        RecordingSink sink;
        QVERIFY(!session->executeBatch(sql, sink));
        const auto errs = sink.errors();
        QCOMPARE(errs.size(), size_t(1));
        QCOMPARE(errs[0].number, number);
        QCOMPARE(errs[0].severity, severity);
        QCOMPARE(errs[0].text, text);
        QVERIFY(!sink.done.empty());
        QCOMPARE(sink.done.back(), std::int64_t(-1));
        // The session goes on working.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK")), QStringLiteral("4"));
    }

    void errorsEndStatementOrBatch() {
        // A duplicate key ends the statement; the batch goes on.
        RecordingSink a = run(QStringLiteral("INSERT INTO STOK (ID, CODE) VALUES (1, 'X') SELECT 'after'"));
        // Only the duplicate-key statement fails; the SELECT after it still sends 'after'.
        QCOMPARE(a.errors().size(), size_t(1));
        QCOMPARE(a.flat(), QStringLiteral("after"));
        // An invalid object ends the batch.
        RecordingSink b = run(QStringLiteral("SELECT * FROM NOPE SELECT 'after'"));
        QCOMPARE(b.errors().size(), size_t(1));
        // The batch stops at the invalid object, so the SELECT after it sends no set.
        QVERIFY(b.sets.empty());
        // A syntax error anywhere runs nothing.
        RecordingSink c = run(QStringLiteral("DELETE FROM STOK SELECT FROM"));
        QCOMPARE(c.errors().size(), size_t(1));
        // The DELETE before the syntax error never ran, so four rows remain, and this successful
        // batch does not reset the @@ERROR value checked next.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK")), QStringLiteral("4"));
        // @@ERROR keeps the number of the last error.
        QCOMPARE(scalar(QStringLiteral("SELECT @@ERROR")), QStringLiteral("102"));
        // Rows already sent stay; the error follows them.
        RecordingSink d = run(QStringLiteral("SELECT ID FROM STOK ORDER BY ID SELECT 1 / 0"));
        // Set 0 holds the four IDs sent before the division failed.
        QCOMPARE(d.flat(0), QStringLiteral("1;2;3;4"));
        QCOMPARE(d.errors().at(0).number, 8134);
    }

    void parameters() {
        // @P1 = 2 and @P2 = 'a-%' select A-200 only: A-100 is below 2, B-300 and C-400 do not
        // match, and LIKE ignores case.
        std::vector<Param> params = {arg(std::int64_t(2)), arg(QStringLiteral("a-%"))};
        RecordingSink sink;
        QVERIFY(session->executeSql(QStringLiteral("SELECT CODE FROM STOK WHERE ID >= @P1 AND CODE LIKE @P2"),
                                    QStringLiteral("@P1 INT,@P2 VARCHAR(5)"), params, sink));
        QCOMPARE(sink.flat(), QStringLiteral("A-200"));

        // A datetime parameter compares with a DATETIME column.
        std::vector<Param> dt = {arg(QDateTime(QDate(2026, 1, 6), QTime(0, 0)))};
        RecordingSink d;
        QVERIFY(session->executeSql(QStringLiteral("SELECT ID FROM STOK WHERE TARIH >= @P1 ORDER BY ID"),
                                    QStringLiteral("@P1 DATETIME2"), dt, d));
        // IDs 2 and 3 are at or after midnight of that day; ID 1 is earlier and ID 4's NULL date
        // never compares true.
        QCOMPARE(d.flat(), QStringLiteral("2;3"));

        // A date parameter is that day at midnight, for datetime columns and CAST(... AS DATE).
        std::vector<Param> day = {arg(QDate(2026, 1, 5))};
        RecordingSink byDay;
        QVERIFY(session->executeSql(
            QStringLiteral("SELECT COUNT(*) FROM STOK WHERE CAST(TARIH AS DATE) = @P1 AND TARIH >= @P1"),
            QStringLiteral("@P1 DATE"), day, byDay));
        // Only ID 1 falls on that day and is at or after its midnight.
        QCOMPARE(byDay.flat(), QStringLiteral("1"));
        // A DATE value compares as midnight, so only ID 9, stored exactly at midnight, is equal;
        // ID 1 on the same day at a later time is not.
        RecordingSink midnight =
            run(QStringLiteral("INSERT INTO STOK (ID, CODE, TARIH) VALUES (9, 'Z', "
                               "CAST('2026-01-05T00:00:00' AS DATETIME)) "
                               "SELECT ID FROM STOK WHERE TARIH = CAST('2026-01-05' AS DATE)"));
        QCOMPARE(midnight.flat(), QStringLiteral("9"));

        // Named parameters (tedious) and NULL.
        std::vector<Param> named = {arg(Value(), QStringLiteral("@v")),
                                    arg(std::int64_t(3), QStringLiteral("id"))};
        RecordingSink n;
        QVERIFY(
            session->executeSql(QStringLiteral("SELECT ISNULL(@v, 'null') + CODE FROM STOK WHERE ID = @id"),
                                QStringLiteral("@id int, @v nvarchar(10)"), named, n));
        QCOMPARE(n.flat(), QStringLiteral("nullB-300"));

        // A missing value is an error, not a NULL.
        std::vector<Param> none;
        RecordingSink m;
        QVERIFY(!session->executeSql(QStringLiteral("SELECT @P1"), QStringLiteral("@P1 INT"), none, m));
        // A declared @P1 without a value fails with 8178 instead of being NULL.
        QCOMPARE(m.errors().at(0).number, 8178);

        // Prepared handles.
        const int h = session->prepare(QStringLiteral("SELECT CODE FROM STOK WHERE ID = @P1"),
                                       QStringLiteral("@P1 INT"));
        for (int id : {1, 4}) {
            std::vector<Param> p = {arg(std::int64_t(id))};
            RecordingSink r;
            QVERIFY(session->execute(h, p, r));
            QCOMPARE(r.flat(), id == 1 ? QStringLiteral("A-100") : QStringLiteral("C-400"));
        }
        session->unprepare(h);
        std::vector<Param> p = {arg(std::int64_t(1))};
        RecordingSink gone;
        QVERIFY(!session->execute(h, p, gone));
    }

    void procedures() {
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Test");
        def.params = {param(QStringLiteral("@A"), SqlType::Int),
                      param(QStringLiteral("@B"), SqlType::VarChar, 10, false, Value(QStringLiteral("def"))),
                      param(QStringLiteral("@OUT"), SqlType::Int, 4, true, Value()),
                      param(QStringLiteral("@TXT"), SqlType::NVarChar, 20, true, Value())};
        // ap_Test doubles @A into @OUT, builds @TXT from @B, sends one row with @B then @A, and
        // RETURN 7 becomes the status.
        def.sqlBody = QStringLiteral("SET NOCOUNT ON\n"
                                     "SET @OUT = @A * 2\n"
                                     "SET @TXT = N'çıktı ' + @B\n"
                                     "SELECT @B AS B, @A AS A\n"
                                     "RETURN 7");
        engine->registerProcedure(def);

        // Named, the default of @B applied.
        std::vector<Param> byName = {arg(std::int64_t(21), QStringLiteral("@A")),
                                     arg(Value(), QStringLiteral("@OUT"), true),
                                     arg(Value(), QStringLiteral("TXT"), true)};
        RecordingSink sink;
        int status = -1;
        QVERIFY2(session->callProcedure(QStringLiteral("ap_Test"), byName, sink, status),
                 qPrintable(sink.errorText()));
        QCOMPARE(status, 7);
        QCOMPARE(sink.flat(), QStringLiteral("def|21"));
        // 21 * 2 = 42.
        QCOMPARE(std::get<std::int64_t>(byName[1].value), std::int64_t(42));
        QCOMPARE(std::get<QString>(byName[2].value), QStringLiteral("çıktı def"));

        // Positional with every value, qualified name.
        std::vector<Param> positional = {arg(std::int64_t(5)), arg(QStringLiteral("xyz")),
                                         arg(Value(), {}, true), arg(Value(), {}, true)};
        RecordingSink p;
        QVERIFY(session->callProcedure(QStringLiteral("SIRKET.dbo.ap_Test"), positional, p, status));
        QCOMPARE(p.flat(), QStringLiteral("xyz|5"));
        QCOMPARE(std::get<std::int64_t>(positional[2].value), std::int64_t(10));

        // Missing parameter without default.
        std::vector<Param> missing = {arg(QStringLiteral("x"), QStringLiteral("@B"))};
        RecordingSink m;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Test"), missing, m, status));
        // Only @B is given, so @A, which has no default, is reported with 201.
        QCOMPARE(m.errors().at(0).number, 201);
        QCOMPARE(m.errors().at(0).text,
                 QStringLiteral(
                     "Procedure or function 'ap_Test' expects parameter '@A', which was not supplied."));

        // Too many.
        std::vector<Param> many(5, arg(std::int64_t(1)));
        RecordingSink t;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Test"), many, t, status));
        // Five values for four parameters fail with 8144.
        QCOMPARE(t.errors().at(0).number, 8144);

        // Unknown parameter name, wrong type.
        std::vector<Param> unknown = {arg(std::int64_t(1), QStringLiteral("@Nope"))};
        RecordingSink u;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Test"), unknown, u, status));
        // A name that is not a parameter fails with 8145.
        QCOMPARE(u.errors().at(0).number, 8145);
        std::vector<Param> wrong = {arg(QStringLiteral("abc"))};
        RecordingSink w;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Test"), wrong, w, status));
        // 'abc' cannot convert to @A's INT and fails with 8114.
        QCOMPARE(w.errors().at(0).number, 8114);

        // EXEC in a batch with OUTPUT variables and the return status, as the client's text calls do.
        RecordingSink b = run(QStringLiteral("DECLARE @o INT, @t NVARCHAR(20), @r INT\n"
                                             "EXEC @r = ap_Test @A = 4, @OUT = @o OUTPUT, @TXT = @t OUT\n"
                                             "SELECT @o, @t, @r"));
        QVERIFY2(b.errors().empty(), qPrintable(b.errorText()));
        // Set 0 is the procedure's own SELECT and set 1 the caller's; @A = 4 gives @o = 8, and @r
        // holds the RETURN 7.
        QCOMPARE(b.flat(1), QStringLiteral("8|çıktı def|7"));

        // sp_prepexec form of the client's "EXEC ap_X :A,:B" call.
        std::vector<Param> prep = {arg(std::int64_t(3)), arg(QStringLiteral("q"))};
        RecordingSink e;
        // The placeholders @P1 and @P2 pass their values on to @A and @B, so the row is 'q|3'.
        QVERIFY(session->executeSql(QStringLiteral("EXEC ap_Test @P1,@P2"),
                                    QStringLiteral("@P1 INT,@P2 VARCHAR(1)"), prep, e));
        QCOMPARE(e.flat(), QStringLiteral("q|3"));

        // Unknown procedure by RPC.
        std::vector<Param> none;
        RecordingSink x;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Nope"), none, x, status));
        QCOMPARE(x.errors().at(0).number, 2812);
        QCOMPARE(x.errors().at(0).severity, 16);
    }

    // Each body writes to LOG and zeroes every price, then fails; the row also gives the error
    // number, text, procedure and line the error must carry.
    void procedureRollsBackOnError_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("line");
        QTest::newRow("raiserror") << "INSERT INTO LOG (TEXT_) VALUES ('one')\n"
                                      "UPDATE STOK SET FIYAT = 0\n"
                                      "RAISERROR('Stok yetersiz: %s', 16, 1, @K)\n"
                                      "INSERT INTO LOG (TEXT_) VALUES ('never')"
                                   << 50000 << QStringLiteral("Stok yetersiz: A-100")
                                   << QStringLiteral("ap_Fails") << 3;
        QTest::newRow("constraint") << "INSERT INTO LOG (TEXT_) VALUES ('one')\n"
                                       "UPDATE STOK SET FIYAT = 0\n"
                                       "INSERT INTO STOK (ID, CODE) VALUES (1, @K)"
                                    << 2627
                                    << "Violation of PRIMARY KEY constraint 'PK_STOK'. Cannot insert "
                                       "duplicate key in object 'dbo.STOK'."
                                    << QStringLiteral("ap_Fails") << 3;
        QTest::newRow("nested procedure")
            << "INSERT INTO LOG (TEXT_) VALUES ('one')\n"
               "UPDATE STOK SET FIYAT = 0\n"
               "EXEC ap_Inner @K"
            << 50000 << QStringLiteral("inner A-100") << QStringLiteral("ap_Inner") << 1;
        // Converting 'A-100' to INT fails while the procedure runs, on its third line.
        QTest::newRow("conversion")
            << "INSERT INTO LOG (TEXT_) VALUES ('one')\n"
               "UPDATE STOK SET FIYAT = 0\n"
               "DECLARE @n INT = @K"
            << 245 << "Conversion failed when converting the varchar value 'A-100' to data type int."
            << QStringLiteral("ap_Fails") << 3;
    }

    // Whatever the cause, the failing procedure's work is undone: LOG is empty and the prices sum
    // to the original 135.75 again.
    void procedureRollsBackOnError() {
        QFETCH(QString, body);
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QString, procedure);
        QFETCH(int, line);
        ProcedureDef inner;
        inner.database = QStringLiteral("SIRKET");
        inner.name = QStringLiteral("ap_Inner");
        inner.params = {param(QStringLiteral("@X"), SqlType::VarChar, 20)};
        // ap_Inner writes to LOG before raising, so the nested case also checks that the inner
        // procedure's work is undone.
        inner.sqlBody =
            QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('inner') RAISERROR('inner %s', 16, 1, @X)");
        engine->registerProcedure(inner);
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Fails");
        def.params = {param(QStringLiteral("@K"), SqlType::VarChar, 20)};
        def.sqlBody = body;
        engine->registerProcedure(def);

        std::vector<Param> params = {arg(QStringLiteral("A-100"))};
        RecordingSink sink;
        int status = 0;
        // callProcedure returns false and exactly one error reaches the sink.
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Fails"), params, sink, status));
        QCOMPARE(sink.errors().size(), size_t(1));
        QCOMPARE(sink.errors()[0].number, number);
        QCOMPARE(sink.errors()[0].text, text);
        QCOMPARE(sink.errors()[0].procedure, procedure);
        QCOMPARE(sink.errors()[0].line, line);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(FIYAT) FROM STOK")), QStringLiteral("135.75"));

        // Called from a batch inside the client's own transaction: the
        // procedure's work goes, the transaction and earlier work stay.
        session->beginTransaction();
        // 'mine' is written by the batch before the EXEC; after the commit it is the only LOG row,
        // and the procedure's rows are gone.
        RecordingSink b =
            run(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('mine') EXEC ap_Fails 'A-100'"));
        QCOMPARE(b.errors().size(), size_t(1));
        QVERIFY(session->inTransaction());
        session->commitTransaction();
        QCOMPARE(scalar(QStringLiteral("SELECT TEXT_ FROM LOG")), QStringLiteral("mine"));
    }

    void procedureCatchesAndGoesOn() {
        // An error caught inside the procedure does not roll back the rest.
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Catch");
        def.params = {param(QStringLiteral("@MSG"), SqlType::NVarChar, 200, true, Value())};
        def.sqlBody =
            QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('before')\n"
                           "BEGIN TRY\n"
                           "  INSERT INTO STOK (ID, CODE) VALUES (1, 'dup')\n"
                           "END TRY\n"
                           "BEGIN CATCH\n"
                           "  SET @MSG = CAST(ERROR_NUMBER() AS VARCHAR(10)) + ': ' + ERROR_MESSAGE()\n"
                           "  PRINT 'caught'\n"
                           "END CATCH\n"
                           "INSERT INTO LOG (TEXT_) VALUES ('after')");
        // The duplicate key on ID 1 is caught; the CATCH block puts its number and text into the
        // OUTPUT @MSG and prints 'caught'.
        engine->registerProcedure(def);
        std::vector<Param> params = {arg(Value(), {}, true)};
        RecordingSink sink;
        int status = -1;
        QVERIFY2(session->callProcedure(QStringLiteral("ap_Catch"), params, sink, status),
                 qPrintable(sink.errorText()));
        // The body has no RETURN, so the status is 0.
        QCOMPARE(status, 0);
        QVERIFY(
            std::get<QString>(params[0].value).startsWith(QStringLiteral("2627: Violation of PRIMARY KEY")));
        // PRINT arrives as the only message, tagged with the procedure's name; the caught error
        // itself is not sent to the sink.
        QCOMPARE(sink.messages.size(), size_t(1));
        QCOMPARE(sink.messages[0].text, QStringLiteral("caught"));
        QCOMPARE(sink.messages[0].procedure, QStringLiteral("ap_Catch"));
        // 'before' and 'after' both stay, 2 rows.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("2"));
    }

    void nativeProcedure() {
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Native");
        def.params = {param(QStringLiteral("@G"), SqlType::VarChar, 10),
                      param(QStringLiteral("@N"), SqlType::Int, 4, true, Value())};
        // The callback reads arguments through ctx, runs a query with its own named value, sets
        // the OUTPUT @N, writes to LOG, sends an info message, and its return value becomes the
        // status.
        def.native = [](ProcedureContext& ctx) {
            const auto rows = ctx.query(QStringLiteral("SELECT COUNT(*) FROM STOK WHERE GRUP = @g"),
                                        {{QStringLiteral("@g"), ctx.arg(QStringLiteral("@G"))}});
            ctx.setOutput(QStringLiteral("@N"), rows.at(0).at(0));
            ctx.exec(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES (@t)"),
                     {{QStringLiteral("t"), Value(QStringLiteral("native"))}});
            ctx.info(QStringLiteral("bilgi"));
            // A thrown makeError becomes the call's error with its text; with 'NONE' the count is
            // 0, so the LOG row written just before is rolled back.
            if (std::get<std::int64_t>(rows.at(0).at(0)) == 0)
                throw sql::makeError(50000, 16, QStringLiteral("no such group"));
            return 3;
        };
        engine->registerProcedure(def);
        std::vector<Param> params = {arg(QStringLiteral("FLT")), arg(Value(), {}, true)};
        RecordingSink sink;
        int status = 0;
        QVERIFY(session->callProcedure(QStringLiteral("ap_Native"), params, sink, status));
        QCOMPARE(status, 3);
        // Two rows are in group FLT.
        QCOMPARE(std::get<std::int64_t>(params[1].value), std::int64_t(2));
        QCOMPARE(sink.messages.size(), size_t(1));
        QCOMPARE(sink.messages[0].text, QStringLiteral("bilgi"));
        // A message from info is not an error.
        QVERIFY(!sink.messages[0].isError());
        std::vector<Param> bad = {arg(QStringLiteral("NONE")), arg(Value(), {}, true)};
        RecordingSink fail;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Native"), bad, fail, status));
        QCOMPARE(fail.errors().at(0).text, QStringLiteral("no such group"));
        // Any other exception of a native procedure is its error too, after the rollback.
        ProcedureDef thrower;
        thrower.database = QStringLiteral("SIRKET");
        thrower.name = QStringLiteral("ap_Throws");
        thrower.native = [](ProcedureContext& ctx) -> int {
            ctx.exec(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('gone')"));
            throw std::runtime_error("broken");
        };
        engine->registerProcedure(thrower);
        std::vector<Param> none;
        RecordingSink thrown;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Throws"), none, thrown, status));
        QCOMPARE(thrown.errors().at(0).text, QStringLiteral("broken"));
        QCOMPARE(thrown.errors().at(0).procedure, QStringLiteral("ap_Throws"));
        // Only the 'native' row of the first, successful call remains; the rows from the 'NONE'
        // call and from ap_Throws were rolled back.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("1"));
    }

    // Before registration dbo.af_Double gives 4121; afterwards it works with a schema, a database
    // and schema, or no prefix at all.
    void registeredFunctions() {
        RecordingSink before = run(QStringLiteral("SELECT dbo.af_Double(21)"));
        QCOMPARE(before.errors().at(0).number, 4121);
        // The callback passes NULL through, doubles an integer, and throws error 245 with 'not a
        // number' for other argument kinds such as the text 'x'.
        engine->registerFunction(QStringLiteral("af_Double"), 1, [](const std::vector<Value>& a) -> Value {
            if (isNull(a[0]))
                return Value();
            if (a[0].index() != 2)
                throw sql::makeError(245, 16, QStringLiteral("not a number"));
            return std::get<std::int64_t>(a[0]) * 2;
        });
        // An open session sees the new function.
        QCOMPARE(scalar(QStringLiteral("SELECT dbo.af_Double(21)")), QStringLiteral("42"));
        // ID 4 doubles to 8.
        QCOMPARE(scalar(QStringLiteral("SELECT SIRKET.dbo.af_Double(ID) FROM STOK WHERE ID = 4")),
                 QStringLiteral("8"));
        QCOMPARE(scalar(QStringLiteral("SELECT af_Double(NULL)")), QStringLiteral("NULL"));
        RecordingSink err = run(QStringLiteral("SELECT dbo.af_Double('x')"));
        QCOMPARE(err.errors().at(0).text, QStringLiteral("not a number"));
    }

    void useAndDbName() {
        // One batch both switches to the ERP database and queries its table unqualified; the sink
        // records the change from the company database to the ERP database.
        RecordingSink sink = run(QStringLiteral("USE NETSIS SELECT DB_NAME(), COUNT(*) FROM TBLSTOKBIL"));
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        QCOMPARE(sink.dbChanges.size(), size_t(1));
        QCOMPARE(sink.dbChanges[0].first, QStringLiteral("SIRKET"));
        QCOMPARE(sink.dbChanges[0].second, QStringLiteral("NETSIS"));
        QCOMPARE(sink.flat(), QStringLiteral("NETSIS|3"));
        // The session keeps the ERP database after the batch ends.
        QCOMPARE(session->currentDatabase(), QStringLiteral("NETSIS"));
        // The company tables by their three-part names; unqualified they are not here.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM SIRKET.dbo.STOK")), QStringLiteral("4"));
        // The company table is 208 unqualified, and sysprocesses shows the session's new database
        // id.
        QCOMPARE(run(QStringLiteral("SELECT * FROM STOK")).errors().at(0).number, 208);
        QCOMPARE(scalar(QStringLiteral("SELECT dbid FROM master..sysprocesses WHERE spid = @@SPID")),
                 QString::number(engine->databaseId(QStringLiteral("NETSIS"))));
        // Names after a USE in the same batch resolve against the new database.
        RecordingSink mixed =
            run(QStringLiteral("USE SIRKET SELECT COUNT(*) FROM STOK SELECT COUNT(*) FROM "
                               "NETSIS.dbo.TBLSTOKBIL USE NETSIS SELECT COUNT(*) FROM SIRKET..STOK"));
        QVERIFY2(mixed.errors().empty(), qPrintable(mixed.errorText()));
        // Traced: 4 stock rows in the company database, 3 ERP rows by three-part name, and 4 again
        // by the two-dot name after switching back to the ERP database.
        QCOMPARE(mixed.flat(0) + u',' + mixed.flat(1) + u',' + mixed.flat(2), QStringLiteral("4,3,4"));
        RecordingSink back = run(QStringLiteral("USE [SIRKET]"));
        QCOMPARE(session->currentDatabase(), QStringLiteral("SIRKET"));
        // The bracketed name is accepted, and the switch reports message number 5701.
        QCOMPARE(back.messages.at(0).number, 5701);
        QCOMPARE(scalar(QStringLiteral("SELECT DB_NAME(DB_ID())")), QStringLiteral("SIRKET"));
        // A session opened on the ERP database.
        auto erp = open(QStringLiteral("erp"), QStringLiteral("NETSIS"));
        QCOMPARE(erp->currentDatabase(), QStringLiteral("NETSIS"));
        LoginInfo bad;
        bad.database = QStringLiteral("NODB");
        // openSession throws SqlMessage for a login that names a database the engine does not
        // have.
        QVERIFY_THROWS_EXCEPTION(SqlMessage, engine->openSession(bad));
    }

    void viewsInEitherDatabase() {
        // Views are written in SQLite's own dialect in the files (as the demo company does).
        sqlite3* db = nullptr;
        // The view goes straight into the ERP file through the SQLite C API, outside the engine,
        // and the handle is closed before the engine reads it.
        QCOMPARE(sqlite3_open(dir->file(QStringLiteral("netsis.db")).toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(
                     db,
                     "CREATE VIEW VW_BAKIYE AS SELECT STOK_KODU, BAKIYE, BAKIYE * 2 AS CIFT FROM TBLSTOKBIL "
                     "WHERE BAKIYE > 0",
                     nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        RecordingSink viaName =
            run(QStringLiteral("SELECT STOK_KODU, BAKIYE, CIFT FROM NETSIS.dbo.VW_BAKIYE ORDER BY 1"));
        QVERIFY2(viaName.errors().empty(), qPrintable(viaName.errorText()));
        // The view keeps positive balances and doubles them: 7 gives 14 and 12.5 gives 25.
        QCOMPARE(viaName.flat(), QStringLiteral("A-100|7|14;B-300|12.5|25"));
        // Column types and lengths come through the view from TBLSTOKBIL: VARCHAR(35) and FLOAT.
        QCOMPARE(viaName.sets[0].columns[0].type, SqlType::VarChar);
        QCOMPARE(viaName.sets[0].columns[0].length, 35);
        QCOMPARE(viaName.sets[0].columns[1].type, SqlType::Float);
        auto erp = open(QStringLiteral("erp"), QStringLiteral("NETSIS"));
        // From a session on the ERP database the view resolves unqualified.
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM VW_BAKIYE"), erp.get()).flat(),
                 QStringLiteral("2"));
    }

    void synonyms() {
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM TBLSTOKBIL")).errors().at(0).number, 208);
        // The synonym lives in the company database and points at the ERP table; before this the
        // unqualified name was 208.
        engine->registerSynonym(QStringLiteral("SIRKET"), QStringLiteral("dbo.TBLSTOKBIL"),
                                QStringLiteral("NETSIS.dbo.TBLSTOKBIL"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TBLSTOKBIL")), QStringLiteral("3"));
        // Joined through the synonym, the balances 7, 0 and 12.5 of matching codes sum to 19.5.
        QCOMPARE(scalar(QStringLiteral(
                     "SELECT SUM(B.BAKIYE) FROM STOK S JOIN dbo.TBLSTOKBIL B ON B.STOK_KODU = S.CODE")),
                 QStringLiteral("19.5"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM SIRKET.dbo.TBLSTOKBIL")), QStringLiteral("3"));
        // In a procedure body too, and only in the database that has the synonym.
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Syn");
        def.sqlBody = QStringLiteral("SELECT COUNT(*) FROM TBLSTOKBIL WHERE BAKIYE > 0");
        engine->registerProcedure(def);
        // The procedure belongs to the company database, so its body sees the synonym and counts
        // the two rows with a positive balance.
        QCOMPARE(scalar(QStringLiteral("EXEC ap_Syn")), QStringLiteral("2"));
        auto erp = open(QStringLiteral("erp"), QStringLiteral("NETSIS"));
        // The ERP session does not reach company tables unqualified, which the T-SQL synonym below
        // changes for that session's database.
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM STOK"), erp.get()).errors().at(0).number, 208);
        // The T-SQL statements do the same for the session's database.
        RecordingSink created =
            run(QStringLiteral("CREATE SYNONYM dbo.STOKLAR FOR SIRKET.dbo.STOK"), erp.get());
        QVERIFY2(created.errors().empty(), qPrintable(created.errorText()));
        // After CREATE SYNONYM in the ERP session, STOKLAR counts the company's 4 stock rows;
        // after DROP SYNONYM it is 208 again.
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM STOKLAR"), erp.get()).flat(), QStringLiteral("4"));
        run(QStringLiteral("DROP SYNONYM STOKLAR"), erp.get());
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM STOKLAR"), erp.get()).errors().at(0).number, 208);
    }

    void liveConnections() {
        // The app name has the customer-code form read by the filters below: code, then '.t'.
        auto second = open(QStringLiteral("C001.t1.v1.0.0.1"));
        RecordingSink sink =
            run(QStringLiteral("SELECT spid, RTRIM(program_name), dbid, RTRIM(loginame), RTRIM(hostname) "
                               "FROM master.sys.sysprocesses ORDER BY spid"));
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        const int sirket = engine->databaseId(QStringLiteral("SIRKET"));
        // Only the two sessions open now are listed, spids 51 and 53, both on the company
        // database, with login and host from open.
        QCOMPARE(sink.flat(),
                 QStringLiteral("51|test|%1|b2b|host1;53|C001.t1.v1.0.0.1|%1|b2b|host1").arg(sirket));
        // The customer list's "Online" filter, as the client writes it.
        RecordingSink setup =
            run(QStringLiteral("CREATE TABLE TB_CARISABIT (CARI_KOD VARCHAR(15), CARI_ISIM NVARCHAR(50)) "
                               "INSERT INTO TB_CARISABIT VALUES ('C001', 'Bir'), ('C002', N'İki')"));
        QVERIFY2(setup.errors().empty(), qPrintable(setup.errorText()));
        std::vector<Param> filter = {arg(QStringLiteral("SIRKET"))};
        RecordingSink online;
        // PATINDEX finds '.t' at position 5, and SUBSTRING from 0 for 5 characters keeps 4,
        // 'C001', which matches customer C001; C002 has no session and 'test' contains no '.t'.
        QVERIFY(session->executeSql(
            QStringLiteral(
                "SELECT CARI_KOD, CARI_ISIM FROM TB_CARISABIT WHERE 1=1\n"
                "AND CARI_KOD IN (SELECT CARI_KOD\tfrom master.sys.dm_exec_connections\n"
                "inner join master.sys.sysprocesses on (spid = session_id)\n"
                "INNER JOIN TB_CARISABIT ON (SUBSTRING(program_name,0,PATINDEX ('%.t%',program_name)) = "
                "TB_CARISABIT.CARI_KOD)\n"
                "AND DB_NAME(dbid)=@P1 AND\tdbid>0  AND program_name <> '' AND program_name LIKE '%.t%')"),
            QStringLiteral("@P1 VARCHAR(6)"), filter, online));
        QVERIFY2(online.errors().empty(), qPrintable(online.errorText()));
        QCOMPARE(online.flat(), QStringLiteral("C001|Bir"));
        // The client's way to list who is online: program name up to ".t".
        QCOMPARE(scalar(QStringLiteral(
                     "SELECT LEFT(program_name, CHARINDEX('.t', program_name) - 1) FROM "
                     "master.sys.sysprocesses WHERE program_name LIKE '%.t%' AND dbid = DB_ID()")),
                 QStringLiteral("C001"));
        RecordingSink c =
            run(QStringLiteral("SELECT session_id, client_net_address FROM master.sys.dm_exec_connections "
                               "WHERE session_id = @@SPID"));
        // The default session is spid 51 at the loopback address.
        QCOMPARE(c.flat(), QStringLiteral("51|127.0.0.1"));
        RecordingSink s =
            run(QStringLiteral("SELECT COUNT(*) FROM sys.dm_exec_sessions WHERE program_name = 'test'"),
                second.get());
        // The second session still sees the default session, named 'test', in dm_exec_sessions.
        QCOMPARE(s.flat(), QStringLiteral("1"));
        QCOMPARE(engine->liveConnections().size(), size_t(2));
        // Resetting the second session closes it, so sysprocesses and liveConnections drop from
        // two to one.
        second.reset();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM master.dbo.sysprocesses")), QStringLiteral("1"));
        QCOMPARE(engine->liveConnections().size(), size_t(1));
    }

    // A cancel from another thread makes a running executeBatch throw Cancelled instead of
    // returning; outcome records which way the worker left.
    void cancelStopsLongQuery() {
        std::atomic<int> outcome{0}; // 1 finished, 2 cancelled
        std::thread worker([&] {
            RecordingSink sink;
            try {
                // The recursive CTE would count up to a billion, which keeps the worker busy long
                // after the 200 ms wait.
                session->executeBatch(
                    QStringLiteral("WITH R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < "
                                   "1000000000) SELECT COUNT(*) FROM R"),
                    sink);
                outcome = 1;
            } catch (const Cancelled&) {
                outcome = 2;
            }
        });
        // The wait lets the batch get going before cancel is called from this thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        session->cancel();
        worker.join();
        QCOMPARE(outcome.load(), 2);
        // The session is usable again after the cancel.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK")), QStringLiteral("4"));

        // Inside a procedure: what it did is rolled back.
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Loop");
        // The endless WHILE keeps the procedure running after its LOG insert, so the cancel lands
        // inside the procedure.
        def.sqlBody = QStringLiteral(
            "INSERT INTO LOG (TEXT_) VALUES ('x') DECLARE @i INT = 0 WHILE 1 = 1 SET @i = @i + 1");
        engine->registerProcedure(def);
        outcome = 0;
        std::thread proc([&] {
            RecordingSink sink;
            std::vector<Param> none;
            int status = 0;
            try {
                session->callProcedure(QStringLiteral("ap_Loop"), none, sink, status);
                outcome = 1;
            } catch (const Cancelled&) {
                outcome = 2;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        session->cancel();
        proc.join();
        QCOMPARE(outcome.load(), 2);
        // The LOG row is gone: the cancelled procedure's work was rolled back.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("0"));

        // A cancel that arrives while idle is cleared by resetCancel.
        session->cancel();
        session->resetCancel();
        QCOMPARE(scalar(QStringLiteral("SELECT 1")), QStringLiteral("1"));
    }

    // The other session's open transaction holds its LOG insert; the default session's insert into
    // LOG then waits, and cancel must end that wait with Cancelled.
    void cancelWhileWaitingForALock() {
        auto other = open(QStringLiteral("other"));
        other->beginTransaction();
        RecordingSink held = run(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('held')"), other.get());
        QVERIFY2(held.errors().empty(), qPrintable(held.errorText()));
        std::atomic<int> outcome{0};
        std::thread waiter([&] {
            RecordingSink sink;
            try {
                session->executeBatch(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('waits')"), sink);
                outcome = 1;
            } catch (const Cancelled&) {
                outcome = 2;
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        session->cancel();
        waiter.join();
        QCOMPARE(outcome.load(), 2);
        // The lock is still held: a time-out would have been error 1222, not a cancel.
        other->rollbackTransaction();
        // Rolling back 'held' leaves LOG empty, which also shows that 'waits' was never written.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("0"));
    }

    void driverCatalogue() {
        // Qt's QODBC open asks for the datetime type: column 3 must be 23 (milliseconds kept).
        RecordingSink sink = run(QStringLiteral("sp_datatype_info_100 11"));
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        QVERIFY(!sink.sets.at(0).rows.empty());
        const auto& first = sink.sets[0].rows[0];
        QCOMPARE(std::get<QString>(first[0]), QStringLiteral("datetime"));
        QCOMPARE(std::get<std::int64_t>(first[1]), std::int64_t(11));
        QCOMPARE(std::get<std::int64_t>(first[2]), std::int64_t(23));
        QCOMPARE(sink.sets[0].columns[2].name, QStringLiteral("PRECISION"));
        // ODBC 3 form.
        std::vector<Param> p3 = {arg(std::int64_t(93), QStringLiteral("@data_type")),
                                 arg(std::int64_t(3), QStringLiteral("@ODBCVer"))};
        RecordingSink odbc3;
        int status = 0;
        // By RPC with named @data_type 93 and @ODBCVer 3, the first row carries 93 as its type
        // code.
        QVERIFY(session->callProcedure(QStringLiteral("sp_datatype_info_100"), p3, odbc3, status));
        QCOMPARE(std::get<std::int64_t>(odbc3.sets.at(0).rows.at(0)[1]), std::int64_t(93));
        // All types.
        QVERIFY(run(QStringLiteral("EXEC sp_datatype_info")).sets.at(0).rows.size() > 20);

        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Params");
        def.params = {param(QStringLiteral("@KOD"), SqlType::VarChar, 35),
                      param(QStringLiteral("@TUTAR"), SqlType::Float, 8, true, Value(0.0))};
        def.sqlBody = QStringLiteral("SET @TUTAR = 1");
        // ap_Params has an input VARCHAR(35) and an OUTPUT FLOAT with a default; the catalogue
        // call only reads its declaration.
        engine->registerProcedure(def);
        std::vector<Param> p = {arg(QStringLiteral("ap_Params"), QStringLiteral("@procedure_name")),
                                arg(std::int64_t(3), QStringLiteral("@ODBCVer"))};
        RecordingSink cols;
        // sp_sproc_columns gives one row per parameter from row 1 on, after one leading row, so
        // two parameters make three rows.
        QVERIFY(session->callProcedure(QStringLiteral("sp_sproc_columns"), p, cols, status));
        QCOMPARE(cols.sets.at(0).columns.at(3).name, QStringLiteral("COLUMN_NAME"));
        QCOMPARE(cols.sets[0].rows.size(), size_t(3));
        QCOMPARE(std::get<QString>(cols.sets[0].rows[1][3]), QStringLiteral("@KOD"));
        QCOMPARE(std::get<std::int64_t>(cols.sets[0].rows[1][4]), std::int64_t(1));  // input
        QCOMPARE(std::get<std::int64_t>(cols.sets[0].rows[1][5]), std::int64_t(12)); // SQL_VARCHAR
        QCOMPARE(std::get<std::int64_t>(cols.sets[0].rows[2][4]), std::int64_t(2));  // input/output
        QCOMPARE(std::get<std::int64_t>(cols.sets[0].rows[2][5]), std::int64_t(6));  // SQL_FLOAT
    }

    void driverSetOptions() {
        // What tedious sends after login, and what Qt and FreeTDS send.
        const QString sql = QStringLiteral(
            "set ansi_nulls on\nset ansi_null_dflt_on on\nset ansi_padding on\nset ansi_warnings on\n"
            "set arithabort on\nset concat_null_yields_null on\nset cursor_close_on_commit off\n"
            "set datefirst 7\nset dateformat mdy\nset implicit_transactions off\nset language us_english\n"
            "set numeric_roundabort off\nset quoted_identifier on\nset textsize 2147483647\n"
            "set transaction isolation level read committed\nset xact_abort off\nSET LOCK_TIMEOUT -1\n"
            "SET TEXTSIZE 2147483647");
        RecordingSink sink;
        QVERIFY(session->executeBatch(sql, sink));
        QVERIFY(sink.messages.empty());
        // All 18 SET statements run without a message, and each adds one done entry.
        QCOMPARE(sink.done.size(), size_t(18));
    }

    // beginTransaction and rollbackTransaction on the API undo a batch's insert; BEGIN TRAN and
    // COMMIT inside a batch keep theirs.
    void transactions() {
        session->beginTransaction();
        QVERIFY(session->inTransaction());
        run(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('a')"));
        session->rollbackTransaction();
        QVERIFY(!session->inTransaction());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("0"));
        RecordingSink t =
            run(QStringLiteral("BEGIN TRAN INSERT INTO LOG (TEXT_) VALUES ('b') SELECT @@TRANCOUNT COMMIT"));
        // @@TRANCOUNT is 1 inside the batch's own transaction.
        QCOMPARE(t.flat(), QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("1"));
        RecordingSink c = run(QStringLiteral("COMMIT"));
        // COMMIT with no open transaction fails with 3902.
        QCOMPARE(c.errors().at(0).number, 3902);
    }

    void concurrentSessions() {
        // A procedure that reads, then writes: concurrent calls must wait for
        // each other, not fail.
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Counter");
        def.params = {param(QStringLiteral("@T"), SqlType::NVarChar, 50)};
        def.sqlBody = QStringLiteral("DECLARE @n INT SELECT @n = COUNT(*) FROM LOG WHERE TEXT_ LIKE 'p%' "
                                     "INSERT INTO LOG (TEXT_) VALUES (@T)");
        engine->registerProcedure(def);
        // 24 threads each open their own session and run 20 rounds of a parameterised
        // insert-and-count batch and an ap_Counter call, which inserts too; every call must
        // succeed.
        constexpr int kThreads = 24;
        constexpr int kRows = 20;
        std::atomic<int> failures{0};
        std::mutex errorMutex;
        QStringList errors;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                auto s = open(QStringLiteral("worker%1").arg(t));
                for (int i = 0; i < kRows; ++i) {
                    RecordingSink sink;
                    std::vector<Param> p = {arg(QStringLiteral("w%1-%2").arg(t).arg(i))};
                    if (!s->executeSql(
                            QStringLiteral("INSERT INTO LOG (TEXT_) VALUES (@P1) SELECT COUNT(*) FROM LOG "
                                           "WHERE TEXT_ LIKE 'w%'"),
                            QStringLiteral("@P1 NVARCHAR(50)"), p, sink))
                        ++failures;
                    RecordingSink proc;
                    std::vector<Param> q = {arg(QStringLiteral("p%1-%2").arg(t).arg(i))};
                    int status = 0;
                    if (!s->callProcedure(QStringLiteral("ap_Counter"), q, proc, status)) {
                        ++failures;
                        // Only procedure errors are kept as text for the failure message; failed
                        // batches are only counted.
                        std::lock_guard lock(errorMutex);
                        errors << proc.errorText();
                    }
                }
                RecordingSink mine;
                // After its rounds, each session must still get a result set from
                // dm_exec_sessions.
                s->executeBatch(QStringLiteral("SELECT COUNT(*) FROM sys.dm_exec_sessions"), mine);
                if (mine.sets.empty())
                    ++failures;
            });
        }
        for (auto& th : threads)
            th.join();
        QVERIFY2(failures.load() == 0, qPrintable(errors.join(u'\n')));
        // Two inserts per round give 2 * 24 * 20 = 960 LOG rows.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QString::number(2 * kThreads * kRows));
    }

    // With the engine destroyed first, the default session still answers and counts 4 stock rows;
    // the session is reset last.
    void sessionOutlivesEngine() {
        engine.reset();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK")), QStringLiteral("4"));
        session.reset();
    }

    void streaming() {
        // Rows reach the sink one by one while the statement runs.
        class CountingSink final : public ResultSink {
        public:
            std::int64_t rows = 0;
            std::int64_t doneAt = -1;
            void columns(const std::vector<ColumnInfo>&) override {}
            void row(const std::vector<Value>&) override { ++rows; }
            void statementDone(std::int64_t n) override { doneAt = n; }
            void message(const SqlMessage&) override {}
            void databaseChanged(const QString&, const QString&) override {}
        } sink;
        // The recursive CTE makes 50000 rows of a number and its text; the sink must see all of
        // them and a done count of 50000.
        QVERIFY(session->executeBatch(
            QStringLiteral("WITH R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < "
                           "50000) SELECT N, 'row ' + CAST(N AS VARCHAR(10)) FROM R"),
            sink));
        QCOMPARE(sink.rows, std::int64_t(50000));
        QCOMPARE(sink.doneAt, std::int64_t(50000));
    }
};

QTEST_GUILESS_MAIN(TestSqlEngine)
#include "tst_sql_engine.moc"
