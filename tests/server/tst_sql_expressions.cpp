/*
 * Runs the SQL statement engine from SqlEngineFixture through Qt Test slots that feed it T-SQL
 * text and compare what comes back. Short checks use scalar, which returns a single value as text,
 * or an "error NNNN" string followed by a colon. Fuller checks use run and read the RecordingSink
 * it returns: the result sets with their column metadata and rows, the error list, and the
 * per-statement row counts in done. The expected values in each *_data table assume the fixture's
 * tables, a second database with a stock table, and a fixed GETDATE value. init and cleanup wrap
 * every data row, so updates, deletes and temp tables stay within one row.
 */
#include "SqlEngineFixture.h"

#include <QTest>

using namespace standin;

// Statement engine: expressions, queries, result column types and row counts.
class TestSqlExpressions : public SqlEngineFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init before each test function, and before each data row of a data-driven one.
    // So every row starts from whatever setUpEngine builds, and rows such as "rowcount" or "delete
    // without from", which change STOK, cannot disturb later rows.
    void init() { setUpEngine(); }
    // Runs after each row, paired with init, so the next row's setUpEngine starts from a torn-down
    // engine.
    void cleanup() { tearDownEngine(); }

    // Each row's sql must yield one value, compared as text; a NULL is expected as the word NULL,
    // and decimals keep no trailing zeros, as in 11.5.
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
        // ACIKLAMA is expected to be NULL for row 1, so concatenating text with it gives NULL
        // rather than "a".
        QTest::newRow("concat with null") << "SELECT 'a' + ACIKLAMA FROM STOK WHERE ID = 1"
                                          << "NULL";
        QTest::newRow("numeric add") << "SELECT 1 + 2"
                                     << "3";
        // The text '1' is converted to a number before the addition, so the result is 3 and not
        // the concatenation "12".
        QTest::newRow("text converts to int") << "SELECT '1' + 2"
                                              << "3";
        QTest::newRow("column add") << "SELECT FIYAT + 1 FROM STOK WHERE ID = 1"
                                    << "11.5";
        QTest::newRow("doubled quotes") << "SELECT 'it''s'"
                                        << "it's";
        QTest::newRow("comments") << "SELECT /* a /* nested */ comment */ 5 -- trailing"
                                  << "5";
        // Casing follows Turkish rules: i becomes İ and ı becomes I, and LOWER maps them back the
        // same way.
        QTest::newRow("upper turkish") << "SELECT UPPER('istanbul ılık')" << QStringLiteral("İSTANBUL ILIK");
        QTest::newRow("lower turkish") << "SELECT LOWER(N'ISPARTA İZMİR')" << QStringLiteral("ısparta izmir");
        QTest::newRow("substring") << "SELECT SUBSTRING('abcdef', 2, 3)"
                                   << "bcd";
        // A start of 0 with length 2 covers positions 0 and 1, and only position 1 exists, so just
        // "a" is returned.
        QTest::newRow("substring before start") << "SELECT SUBSTRING('abc', 0, 2)"
                                                << "a";
        // PATINDEX counts from 1: the first digit of 'abc123' is at position 4, and no match gives
        // 0.
        QTest::newRow("patindex") << "SELECT PATINDEX('%[0-9]%', 'abc123')"
                                  << "4";
        QTest::newRow("patindex none") << "SELECT PATINDEX('%x%', 'abc')"
                                       << "0";
        // CHARINDEX ignores case, so 'C' finds 'c' at 3. From start 4 the next one is at 6, a
        // start past the end gives 0, and an empty pattern also gives 0.
        QTest::newRow("charindex case-insensitive") << "SELECT CHARINDEX('C', 'abcabc')"
                                                    << "3";
        QTest::newRow("charindex start") << "SELECT CHARINDEX('C', 'abcabc', 4)"
                                         << "6";
        QTest::newRow("charindex start past the end") << "SELECT CHARINDEX('C', 'abc', 9)"
                                                      << "0";
        QTest::newRow("charindex empty") << "SELECT CHARINDEX('', 'abc')"
                                         << "0";
        QTest::newRow("charindex dotted i is not I") << "SELECT CHARINDEX('i', 'FILTRE')"
                                                     << "0";
        QTest::newRow("charindex I") << "SELECT CHARINDEX('I', 'filtre FILTRE')"
                                     << "9";
        QTest::newRow("charindex Turkish I") << "SELECT CHARINDEX(N'İ', 'filtre')"
                                             << "2";
        // Unlike PATINDEX, CHARINDEX treats % as an ordinary character, found at position 2.
        QTest::newRow("charindex percent is plain") << "SELECT CHARINDEX('%', 'a%b')"
                                                    << "2";
        // LEN does not count trailing spaces: 'abc' followed by two spaces is 5 characters, yet
        // LEN gives 3.
        QTest::newRow("len ignores trailing spaces") << "SELECT LEN('abc  ')"
                                                     << "3";
        QTest::newRow("left right") << "SELECT LEFT('abcdef', 2) + RIGHT('abcdef', 2)"
                                    << "abef";
        QTest::newRow("replace") << "SELECT REPLACE('a-b-c', '-', '')"
                                 << "abc";
        QTest::newRow("ltrim rtrim") << "SELECT '[' + LTRIM(RTRIM('  x  ')) + ']'"
                                     << "[x]";
        // Styles 104, 112 and 120 are the day.month.year, packed digits and ISO-like layouts shown
        // in the expected text. The last row parses with 104 and prints with 120.
        QTest::newRow("convert 104") << "SELECT CONVERT(varchar(10), TARIH, 104) FROM STOK WHERE ID = 1"
                                     << "05.01.2026";
        QTest::newRow("convert 112") << "SELECT CONVERT(varchar(8), CAST('2026-01-05' AS date), 112)"
                                     << "20260105";
        QTest::newRow("convert 120 from 104")
            << "SELECT CONVERT(varchar(19), CONVERT(datetime, '05.01.2026', 104), 120)"
            << "2026-01-05 00:00:00";
        // A datetime turned into text always shows three digits of milliseconds, even when they
        // are zero.
        QTest::newRow("cast datetime") << "SELECT CAST('2026-01-05T13:45:00' AS datetime)"
                                       << "2026-01-05 13:45:00.000";
        QTest::newRow("dateadd") << "SELECT DATEADD(day, 30, TARIH) FROM STOK WHERE ID = 1"
                                 << "2026-02-04 09:30:15.123";
        // Adding a month to the 31st clamps to the last day of the shorter month, as the expected
        // value shows.
        QTest::newRow("dateadd month") << "SELECT DATEADD(mm, 1, '2026-01-31')"
                                       << "2026-02-28 00:00:00.000";
        // 31 days of January plus 28 days of February give 59.
        QTest::newRow("datediff") << "SELECT DATEDIFF(day, '2026-01-01', '2026-03-01')"
                                  << "59";
        // DATEDIFF counts month boundaries crossed, not whole months, so dates one day apart
        // across a year end give 1.
        QTest::newRow("datediff month") << "SELECT DATEDIFF(month, '2025-12-31', '2026-01-01')"
                                        << "1";
        // Multiplying YEAR by 10000 and MONTH by 100, then adding DAY, packs the date into one
        // eight-digit number.
        QTest::newRow("year month day")
            << "SELECT YEAR(TARIH) * 10000 + MONTH(TARIH) * 100 + DAY(TARIH) FROM STOK WHERE ID = 3"
            << "20260201";
        // The expected value is a fixed instant, so GETDATE here must read a clock set by the
        // fixture. Rows 94 and 96 and columnTypes rely on that same instant.
        QTest::newRow("getdate") << "SELECT GETDATE()"
                                 << "2026-03-10 14:05:06.789";
        // DATEDIFF(dd, 0, x) counts whole days since day 0, and DATEADD adds them back onto day 0.
        // This drops the time of day and leaves midnight of the same day.
        QTest::newRow("today at midnight") << "SELECT DATEADD(dd, 0, DATEDIFF(dd, 0, GETDATE()))"
                                           << "2026-03-10 00:00:00.000";
        // Subtracting 60 from a datetime subtracts days. The filter keeps rows from the last 60
        // days up to now, and only one STOK row is expected inside it.
        QTest::newRow("date column against today") << "SELECT COUNT(*) FROM STOK WHERE TARIH <= GETDATE() "
                                                      "AND TARIH >= DATEADD(dd, 0, DATEDIFF(dd, 0, "
                                                      "GETDATE())) - 60"
                                                   << "1";
        // The tokenizer must end the number at the letter, so 1AND reads as 1 followed by AND.
        QTest::newRow("number glued to AND") << "SELECT COUNT(*) FROM STOK WHERE ID = 1AND CODE = 'A-100'"
                                             << "1";
        QTest::newRow("case") << "SELECT CASE WHEN AKTIF = 1 THEN 'E' ELSE 'H' END FROM STOK WHERE ID = 3"
                              << "H";
        // The simple form compares GRUP against each WHEN value in turn; row 2's KYS matches the
        // second one.
        QTest::newRow("simple case")
            << "SELECT CASE GRUP WHEN 'FLT' THEN 1 WHEN 'KYS' THEN 2 END FROM STOK WHERE ID = 2"
            << "2";
        QTest::newRow("coalesce") << "SELECT COALESCE(NULL, NULL, 3)"
                                  << "3";
        // ROUND rounds half away from zero: 2.345 to two places gives 2.35.
        QTest::newRow("round") << "SELECT ROUND(2.345, 2)"
                               << "2.35";
        // Two integers divide as integers, so 7 / 2 is 3. Making one side 2.0 gives a decimal
        // result of 3.5.
        QTest::newRow("integer division") << "SELECT 7 / 2"
                                          << "3";
        QTest::newRow("decimal division") << "SELECT 7 / 2.0"
                                          << "3.5";
        QTest::newRow("modulo") << "SELECT 7 % 3"
                                << "1";
        QTest::newRow("cast truncates") << "SELECT CAST(12.7 AS INT)"
                                        << "12";
        // CAST to VARCHAR without a length means 30 characters, so 40 x's shrink to 30. A DECLAREd
        // VARCHAR without a length holds 1 character, so 'abc' keeps only "a".
        QTest::newRow("cast varchar default length") << "SELECT LEN(CAST(REPLICATE('x', 40) AS VARCHAR))"
                                                     << "30";
        QTest::newRow("declare varchar default length") << "DECLARE @v VARCHAR SET @v = 'abc' SELECT @v"
                                                        << "a";
        // Empty text converts to 0 when added to a number, so the price stays 10.5.
        QTest::newRow("empty text as number") << "SELECT FIYAT + '' FROM STOK WHERE ID = 1"
                                              << "10.5";
        QTest::newRow("cast varchar length") << "SELECT CAST('abcdef' AS VARCHAR(3))"
                                             << "abc";
        // The DB_NAME, DB_ID and @@SPID values are constants the tests expect from the engine's
        // setup.
        QTest::newRow("db_name") << "SELECT DB_NAME()"
                                 << "SIRKET";
        QTest::newRow("db_id") << "SELECT DB_ID('NETSIS')"
                               << "6";
        QTest::newRow("spid") << "SELECT @@SPID"
                              << "51";
        QTest::newRow("iif") << "SELECT IIF(2 > 1, 'yes', 'no')"
                             << "yes";
        QTest::newRow("count") << "SELECT COUNT(*) FROM STOK"
                               << "4";
        // TOP picks the first row after sorting, so the descending price order returns the most
        // expensive code.
        QTest::newRow("top") << "SELECT TOP 1 CODE FROM STOK ORDER BY FIYAT DESC"
                             << "C-400";
        QTest::newRow("top parenthesised") << "SELECT TOP (1) CODE FROM STOK ORDER BY CODE"
                                           << "A-100";
        // Bracketed names, a dbo schema and a WITH (NOLOCK) hint must all be accepted without
        // changing the result.
        QTest::newRow("brackets and hints") << "SELECT [CODE] FROM [dbo].[STOK] WITH (NOLOCK) WHERE [ID] = 2"
                                            << "A-200";
        // A three-part name reads a table in the other database; "two dots" leaves the schema out,
        // and the engine's own database may also be named explicitly.
        QTest::newRow("three-part name")
            << "SELECT BAKIYE FROM NETSIS.dbo.TBLSTOKBIL WHERE STOK_KODU = 'B-300'"
            << "12.5";
        QTest::newRow("two dots") << "SELECT COUNT(*) FROM NETSIS..TBLSTOKBIL"
                                  << "3";
        QTest::newRow("own database qualified") << "SELECT COUNT(*) FROM SIRKET.dbo.STOK"
                                                << "4";
        // LIKE ignores case, so the lowercase pattern 'a-1%' matches A-100.
        QTest::newRow("equality ignores case") << "SELECT COUNT(*) FROM STOK WHERE CODE LIKE 'a-1%'"
                                               << "1";
        QTest::newRow("exists")
            << "SELECT CASE WHEN EXISTS (SELECT 1 FROM STOK WHERE GRUP = 'YAG') THEN 1 ELSE 0 END"
            << "1";
        QTest::newRow("in subquery") << "SELECT COUNT(*) FROM STOK WHERE CODE IN (SELECT STOK_KODU FROM "
                                        "NETSIS.dbo.TBLSTOKBIL WHERE BAKIYE > 0)"
                                     << "2";
        QTest::newRow("not in list") << "SELECT COUNT(*) FROM STOK WHERE ID NOT IN (1, 2)"
                                     << "2";
        QTest::newRow("between") << "SELECT COUNT(*) FROM STOK WHERE FIYAT BETWEEN 5 AND 20"
                                 << "3";
        QTest::newRow("scalar subquery, one row") << "SELECT (SELECT CODE FROM STOK WHERE ID = 2)"
                                                  << "A-200";
        // A scalar subquery with no row yields NULL, which ISNULL replaces with 'none'.
        QTest::newRow("scalar subquery, no row")
            << "SELECT ISNULL((SELECT CODE FROM STOK WHERE ID = 99), 'none')"
            << "none";
        // The subquery runs once for each outer row. Codes without a balance row give NULL, which
        // SUM skips, so the expected 19.5 is 7 + 0 + 12.5.
        QTest::newRow("correlated scalar subquery") << "SELECT SUM((SELECT B.BAKIYE FROM NETSIS..TBLSTOKBIL "
                                                       "B WHERE B.STOK_KODU = S.CODE)) FROM STOK S"
                                                    << "19.5";
        // The ORDER BY inside the subquery may use the select-list alias K.
        QTest::newRow("scalar subquery with TOP and alias")
            << "SELECT (SELECT TOP 1 CODE AS K FROM STOK ORDER BY K DESC)"
            << "C-400";
        // MAX(FIYAT) is 100, and subtracting 1 gives 99.
        QTest::newRow("scalar subquery") << "SELECT (SELECT MAX(FIYAT) FROM STOK) - 1"
                                         << "99";
        // ROW_NUMBER counts rows in price order from 1. The second cheapest row is A-100 at 10.5,
        // after B-300 at 5.25.
        QTest::newRow("row_number")
            << "SELECT CODE FROM (SELECT CODE, ROW_NUMBER() OVER (ORDER BY FIYAT) AS RN FROM STOK) X "
               "WHERE RN = 2"
            << "A-100";
    }

    // The same scalar helper serves every row; a mismatch prints both texts.
    void expressions() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        QCOMPARE(scalar(sql), expected);
    }

    // The expected strings join the columns of a row with | and the rows with ;, in the order the
    // final result set returns them.
    void queries_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // These LIKE rows need Turkish case folding: ı matches I, i matches İ, and ş and ğ match
        // their capitals.
        QTest::newRow("like dotless i")
            << QStringLiteral("SELECT ID FROM STOK WHERE NAME LIKE N'%ışık%'") << "1";
        QTest::newRow("like dotted capital matches i")
            << QStringLiteral("SELECT ID FROM STOK WHERE NAME LIKE 'istanbul%'") << "2";
        QTest::newRow("like capital I matches ı")
            << QStringLiteral("SELECT ID FROM STOK WHERE NAME LIKE N'ıstanbul%'") << "3";
        QTest::newRow("like ş and ğ")
            << QStringLiteral("SELECT ID FROM STOK WHERE NAME LIKE N'ŞANZIMAN YAĞI'") << "4";
        // Square brackets give a set or range of characters, and a leading ^ negates it, so [^A]%
        // keeps codes that do not start with A.
        QTest::newRow("like class") << "SELECT ID FROM STOK WHERE CODE LIKE '[AB]-[0-2]00' ORDER BY ID"
                                    << "1;2";
        QTest::newRow("like negated class") << "SELECT ID FROM STOK WHERE CODE LIKE '[^A]%' ORDER BY ID"
                                            << "3;4";
        QTest::newRow("not like") << "SELECT ID FROM STOK WHERE CODE NOT LIKE 'A%' ORDER BY ID"
                                  << "3;4";
        // For FLT the sum is 10.5 + 5.25 = 15.75 and the maximum is 10.5. Integral results such as
        // 20 print without decimals.
        QTest::newRow("group by")
            << "SELECT GRUP, COUNT(*), SUM(FIYAT), MAX(FIYAT) FROM STOK GROUP BY GRUP ORDER BY GRUP"
            << "FLT|2|15.75|10.5;KYS|1|20|20;YAG|1|100|100";
        // Row 3 already belongs to FLT. The counts stay 1, 1 and 2 only if 'flt ' still groups
        // with 'FLT', so grouping ignores case and trailing spaces. The UPDATE runs before the
        // SELECT in the same batch.
        QTest::newRow("group by ignores case")
            << "UPDATE STOK SET GRUP = 'flt ' WHERE ID = 3 SELECT COUNT(*) FROM STOK GROUP BY GRUP ORDER BY 1"
            << "1;1;2";
        QTest::newRow("having") << "SELECT GRUP FROM STOK GROUP BY GRUP HAVING COUNT(*) > 1"
                                << "FLT";
        QTest::newRow("join erp")
            << "SELECT S.CODE, B.BAKIYE FROM STOK S INNER JOIN NETSIS.dbo.TBLSTOKBIL B ON B.STOK_KODU = "
               "S.CODE WHERE B.BAKIYE > 0 ORDER BY S.CODE"
            << "A-100|7;B-300|12.5";
        // Codes with no balance row come back with NULL on the B side, and ISNULL turns that into
        // 0.
        QTest::newRow("left join isnull")
            << "SELECT S.ID, ISNULL(B.BAKIYE, 0) FROM STOK S LEFT OUTER JOIN "
               "NETSIS..TBLSTOKBIL B (NOLOCK) ON B.STOK_KODU = S.CODE ORDER BY S.ID"
            << "1|7;2|0;3|12.5;4|0";
        // The extra ON condition limits only the S side. Every balance row stays, and A-200, whose
        // STOK row is not FLT, gets NULL for S.ID.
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
        // ORDER BY 1 refers to the first column, aliased K; FIYAT breaks ties. Under the
        // descending order the union's 'a' sorts last, below A-100.
        QTest::newRow("order by position and alias")
            << "SELECT CODE AS K, FIYAT FROM STOK UNION ALL SELECT 'a', 0 ORDER BY 1 DESC, FIYAT"
            << "C-400|100;B-300|5.25;A-200|20;A-100|10.5;a|0";
        QTest::newRow("distinct") << "SELECT DISTINCT GRUP FROM STOK ORDER BY GRUP DESC"
                                  << "YAG;KYS;FLT";
        // Both "name = expression" and "'quoted name' = expression" set a column alias.
        QTest::newRow("alias = form") << "SELECT Kod = CODE, 'Fiyat' = FIYAT FROM STOK WHERE ID = 4"
                                      << "C-400|100";
        QTest::newRow("cte")
            << "WITH X AS (SELECT ID, FIYAT FROM STOK WHERE AKTIF = 1) SELECT COUNT(*) FROM X"
            << "3";
        // OFFSET skips the first ID in order, and FETCH NEXT then takes the following two.
        QTest::newRow("offset fetch")
            << "SELECT ID FROM STOK ORDER BY ID OFFSET 1 ROWS FETCH NEXT 2 ROWS ONLY"
            << "2;3";
        QTest::newRow("variables") << "DECLARE @g VARCHAR(10) = 'FLT', @n INT SET @n = 2 "
                                      "SELECT ID FROM STOK WHERE GRUP = @g AND ID <= @n"
                                   << "1";
        // The SELECT assigns the maximum price, 100, to @m, and the next statement adds 1, giving
        // 101.
        QTest::newRow("select assign")
            << "DECLARE @m DECIMAL(18,2) SELECT @m = MAX(FIYAT) FROM STOK SELECT @m + 1"
            << "101";
        QTest::newRow("if else") << "IF (SELECT COUNT(*) FROM STOK) > 3 SELECT 'many' ELSE SELECT 'few'"
                                 << "many";
        QTest::newRow("if exists block")
            << "IF NOT EXISTS (SELECT * FROM STOK WHERE ID = 9) BEGIN SELECT 'none' END"
            << "none";
        // @i runs 1 to 5, and CONTINUE skips the addition when @i is 2, so @s = 1 + 3 + 4 + 5 =
        // 13.
        QTest::newRow("while")
            << "DECLARE @i INT = 0, @s INT = 0 WHILE @i < 5 BEGIN SET @i = @i + 1 IF @i = 2 CONTINUE "
               "SET @s += @i END SELECT @s"
            << "13";
        // @@ROWCOUNT reads the count of the statement just before it: the UPDATE touched the two
        // FLT rows.
        QTest::newRow("rowcount") << "UPDATE STOK SET AKTIF = 1 WHERE GRUP = 'FLT' SELECT @@ROWCOUNT"
                                  << "2";
        // The divide by zero is caught, and inside CATCH ERROR_NUMBER and ERROR_MESSAGE report it
        // as one row.
        QTest::newRow("try catch")
            << "BEGIN TRY SELECT 1/0 END TRY BEGIN CATCH SELECT ERROR_NUMBER(), ERROR_MESSAGE() END CATCH"
            << "8134|Divide by zero error encountered.";
        QTest::newRow("temp table")
            << "CREATE TABLE #T (K VARCHAR(10), V INT) INSERT INTO #T VALUES ('a', 1), ('b', 2) "
               "SELECT SUM(V) FROM #T DROP TABLE #T"
            << "3";
        // OBJECT_ID with the tempdb.. prefix finds a temp table and returns NULL once it is
        // dropped, while a normal table still resolves, so the CASE yields 'gone'.
        QTest::newRow("object_id of a temp table")
            << "CREATE TABLE #Q (A INT) IF OBJECT_ID('tempdb..#Q') IS NOT NULL DROP TABLE #Q "
               "SELECT CASE WHEN OBJECT_ID('tempdb..#Q') IS NULL AND OBJECT_ID('dbo.STOK') IS NOT NULL THEN "
               "'gone' END"
            << "gone";
        // SELECT INTO creates #X from the result. Prices above 10 are 10.5, 20 and 100, so three
        // rows.
        QTest::newRow("select into temp")
            << "SELECT CODE, FIYAT INTO #X FROM STOK WHERE FIYAT > 10 SELECT COUNT(*) FROM #X"
            << "3";
        // Only B-300 has a balance above 10, so only ID 3 takes the new price, 12.5.
        QTest::newRow("update from join") << "UPDATE S SET S.FIYAT = B.BAKIYE FROM STOK S INNER JOIN "
                                             "NETSIS.dbo.TBLSTOKBIL B ON B.STOK_KODU = S.CODE "
                                             "WHERE B.BAKIYE > 10 SELECT FIYAT FROM STOK WHERE ID = 3"
                                          << "12.5";
        // With no WHERE, every joined row is updated: 7 + 0 + 12.5 for the matched codes, plus the
        // unmatched 100, gives 119.5.
        QTest::newRow("update from, target not aliased") << "UPDATE STOK SET FIYAT = B.BAKIYE FROM STOK JOIN "
                                                            "NETSIS..TBLSTOKBIL B ON B.STOK_KODU = STOK.CODE "
                                                            "SELECT SUM(FIYAT) FROM STOK"
                                                         << "119.5";
        // DELETE without FROM removes IDs 3 and 4, leaving 2 rows.
        QTest::newRow("delete without from") << "DELETE STOK WHERE ID > 2 SELECT COUNT(*) FROM STOK"
                                             << "2";
        QTest::newRow("insert without into, select") << "INSERT LOG SELECT CODE FROM STOK WHERE ID < 3 "
                                                        "SELECT COUNT(*) FROM LOG"
                                                     << "2";
        // Two inserts that name no ID are expected to get IDs ending at 2, so MAX(ID) and COUNT(*)
        // are both 2.
        QTest::newRow("insert values without identity")
            << "INSERT INTO LOG VALUES ('a') INSERT INTO LOG VALUES ('b') "
               "SELECT MAX(ID), COUNT(*) FROM LOG"
            << "2|2";
        // A VALUES list with one value for every column sets ID to 7 as given.
        QTest::newRow("insert values, all columns") << "INSERT INTO LOG VALUES (7, 'a') SELECT ID FROM LOG"
                                                    << "7";
        // Only A-200 has a zero balance, so only ID 2 is deleted.
        QTest::newRow("delete from join")
            << "DELETE S FROM STOK S JOIN NETSIS..TBLSTOKBIL B ON B.STOK_KODU = S.CODE WHERE "
               "B.BAKIYE = 0 SELECT ID FROM STOK ORDER BY ID"
            << "1;3;4";
        // SCOPE_IDENTITY returns the ID generated by the last insert, the second one.
        QTest::newRow("identity")
            << "INSERT INTO LOG (TEXT_) VALUES ('a') INSERT INTO LOG (TEXT_) VALUES ('b') "
               "SELECT SCOPE_IDENTITY()"
            << "2";
        // Inside the EXEC string, doubled quotes stand for single quotes, so the inner query
        // compares with FLT.
        QTest::newRow("dynamic exec") << "EXEC('SELECT COUNT(*) FROM STOK WHERE GRUP = ''FLT''')"
                                      << "2";
        // Recursive common table expressions: 100 levels by default (the
        // anchor is level 0), more or no limit with OPTION (MAXRECURSION n).
        QTest::newRow("recursion to 100 levels") << "WITH n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                                    "WHERE x < 101) SELECT COUNT(*), MAX(x) FROM n"
                                                 << "101|101";
        // The recursive member refers to columns x and y by the names the anchor gives them.
        // Joining STOK on ID and stopping at x = 3 yields three rows.
        QTest::newRow("recursion columns named by the anchor")
            << "WITH n AS (SELECT 1 AS x, CAST('a' AS varchar(10)) AS y UNION ALL "
               "SELECT k.x + 1, y FROM n AS k JOIN STOK s ON s.ID = k.x WHERE k.x < 3) SELECT * FROM n"
            << "1|a;2|a;3|a";
        // Counting from 1 to 1000 takes 999 recursive levels, beyond the default 100, so the hint
        // is required.
        QTest::newRow("recursion with MAXRECURSION")
            << "WITH n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 1000) "
               "SELECT COUNT(*) FROM n OPTION (MAXRECURSION 1000)"
            << "1000";
        // MAXRECURSION 0 removes the limit, allowing the 4999 levels needed to reach 5000.
        QTest::newRow("recursion without limit")
            << "WITH n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000) "
               "SELECT MAX(x) FROM n OPTION (MAXRECURSION 0)"
            << "5000";
        // Inside the CTE, dbo.STOK names the real table, so this is not recursion; the outer STOK
        // refers to the CTE, which holds IDs 1 and 2.
        QTest::newRow("not recursive, named like a table")
            << "WITH STOK AS (SELECT ID FROM dbo.STOK WHERE ID < 3) SELECT COUNT(*) FROM STOK"
            << "2";
        // REPLICATE: (max) text whole; other text at most 8,000 bytes.
        QTest::newRow("replicate max variable")
            << "DECLARE @s nvarchar(max) = N'ab' SELECT LEN(REPLICATE(@s, 10000))"
            << "20000";
        // A (max) argument is not cut, so all 50000 copies remain.
        QTest::newRow("replicate max cast") << "SELECT LEN(REPLICATE(CAST(N'ş' AS nvarchar(max)), 50000))"
                                            << "50000";
        // Without (max), the result is limited to 8000 bytes: 4000 two-byte nvarchar characters,
        // or 8000 varchar characters.
        QTest::newRow("replicate nvarchar cut") << "SELECT LEN(REPLICATE(N'ab', 10000))"
                                                << "4000";
        QTest::newRow("replicate varchar cut") << "SELECT LEN(REPLICATE('ab', 10000))"
                                               << "8000";
        // A space between two letters is not trailing, so all three count: 1 + 3 + 1 = 5.
        QTest::newRow("space") << "SELECT LEN('a' + SPACE(3) + 'b')"
                               << "5";
        // The bracketed alias is 128 characters long and must be accepted.
        QTest::newRow("identifier of 128 characters")
            << QStringLiteral("SELECT 7 AS [%1]").arg(QString(128, QLatin1Char('k'))) << "7";
    }

    // Only the last result set is compared, so earlier statements in the batch (UPDATE, DECLARE,
    // CREATE) may produce counts or sets of their own. Any error fails the row and prints
    // errorText.
    void queries() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        RecordingSink sink = run(sql);
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        QCOMPARE(sink.flat(sink.sets.size() - 1), expected);
    }

    // Checks both the column metadata and the value types for one STOK row. Values arrive as
    // std::variant alternatives, so a std::get of the wrong alternative throws and fails the test.
    void columnTypes() {
        RecordingSink sink = run(QStringLiteral(
            "SELECT ID, CODE, NAME, FIYAT, AKTIF, TARIH, ACIKLAMA, COUNT(*) OVER () AS N, GETDATE() AS NOW_, "
            "CAST(ID AS VARCHAR(5)) AS TXT, ID * 1.5 AS X, 'lit' + CODE, LEN(CODE) FROM STOK WHERE ID = 1"));
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        // The single SELECT must produce exactly one result set with the 13 selected columns.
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
        // COUNT(*) OVER () is a window over the whole result, typed Int and named by its alias N.
        QCOMPARE(c[7].type, SqlType::Int);
        QCOMPARE(c[7].name, QStringLiteral("N"));
        QCOMPARE(c[8].type, SqlType::DateTime);
        QCOMPARE(c[9].type, SqlType::VarChar);
        QCOMPARE(c[9].length, 5);
        // ID * 1.5 is expected to come back as Float, not Decimal.
        QCOMPARE(c[10].type, SqlType::Float);
        QCOMPARE(c[11].name, QString()); // an expression without alias has no name
        // Either text type is accepted for a literal concatenated with CODE.
        QVERIFY(c[11].type == SqlType::NVarChar || c[11].type == SqlType::VarChar);
        QCOMPARE(c[12].type, SqlType::Int);
        const auto& r = sink.sets[0].rows.at(0);
        QCOMPARE(std::get<std::int64_t>(r[0]), std::int64_t(1));
        QCOMPARE(std::get<QString>(r[2]), QStringLiteral("IŞIK FİLTRE"));
        // The DECIMAL column's value arrives as a double, and the BIT column's as a bool.
        QCOMPARE(std::get<double>(r[3]), 10.5);
        QCOMPARE(std::get<bool>(r[4]), true);
        QCOMPARE(std::get<QDateTime>(r[5]).date(), QDate(2026, 1, 5));
        QCOMPARE(std::get<QDateTime>(r[5]).time(), QTime(9, 30, 15, 123));
        // ACIKLAMA holds NULL for this row, which isNull checks instead of std::get.
        QVERIFY(isNull(r[6]));
        QCOMPARE(std::get<QDateTime>(r[8]).date(), QDate(2026, 3, 10));
        QCOMPARE(std::get<QDateTime>(r[8]).time(), QTime(14, 5, 6, 789));
        QCOMPARE(std::get<QString>(r[9]), QStringLiteral("1"));
        QCOMPARE(std::get<double>(r[10]), 1.5);
        QCOMPARE(std::get<QString>(r[11]), QStringLiteral("litA-100"));
        // Integers stored in a DECIMAL column still arrive as numbers of the column's type.
        RecordingSink d = run(QStringLiteral("SELECT FIYAT FROM STOK WHERE ID = 2"));
        // The stored value is whole, yet the alternative read is double, the one used for DECIMAL.
        QCOMPARE(std::get<double>(d.sets.at(0).rows.at(0).at(0)), 20.0);
    }

    // Decimal and money arithmetic is exact to 38 digits, as on SQL Server:
    // + - * SUM ROUND FLOOR CAST and comparisons keep digits a double loses,
    // and a value beyond its type's range is 8115, not a rounded number.
    void exactDecimals_data() {
        // Each expr is appended after SELECT and run through scalar; the error rows compare only
        // the part before the colon.
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("expected");
        const QString big =
            QStringLiteral("CAST('9999999999999999999999999999.9999999999' AS DECIMAL(38,10))");
        QTest::newRow("largest decimal") << big << "9999999999999999999999999999.9999999999";
        QTest::newRow("negative largest")
            << QStringLiteral("-") + big << "-9999999999999999999999999999.9999999999";
        // Subtracting one unit in the tenth decimal place must change the last digit exactly.
        QTest::newRow("subtract the last digit")
            << big + QStringLiteral(" - CAST('0.0000000001' AS DECIMAL(38,10))")
            << "9999999999999999999999999999.9999999998";
        // 39 digits do not fit the decimal(38,10) it is typed as.
        QTest::newRow("add past 38 digits") << big + QStringLiteral(" + 1") << "error 8115";
        // The sum keeps the wider scale, 3, so 12345678901234567.891 + 0.009 prints as .900.
        QTest::newRow("literal of 20 digits") << "12345678901234567.891 + 0.009"
                                              << "12345678901234567.900";
        // 12345678901234567.89 times 3 is 37037036703703703.67 exactly.
        QTest::newRow("multiply") << "CAST('12345678901234567.89' AS DECIMAL(38,2)) * 3"
                                  << "37037036703703703.67";
        // Money keeps four decimal places, so multiplying by 10 shows .5800.
        QTest::newRow("multiply money") << "CAST('92233720368547.7580' AS MONEY) * 10"
                                        << "922337203685477.5800";
        // The two values differ only in their 19th significant digit, beyond what a double holds,
        // so the comparison must be exact to give 1.
        QTest::newRow("compare beyond 15 digits")
            << "CASE WHEN CAST('10000000000000000.01' AS DECIMAL(38,2)) > "
               "CAST('10000000000000000.00' AS DECIMAL(38,2)) THEN 1 ELSE 0 END"
            << "1";
        // .785 rounds half away to .79, and the result keeps scale 3, printed as .790.
        QTest::newRow("round half away") << "ROUND(CAST('1234567890123456.785' AS DECIMAL(38,3)), 2)"
                                         << "1234567890123456.790";
        // 2.675 is held as a decimal literal, not as a double just below it, so it rounds up to
        // 2.68.
        QTest::newRow("round a double's decimal") << "ROUND(2.675, 2)"
                                                  << "2.68";
        // FLOOR goes toward negative infinity, so -...567.5 becomes -...568; CEILING takes
        // ...567.1 up to ...568.
        QTest::newRow("floor negative") << "FLOOR(CAST('-12345678901234567.5' AS DECIMAL(38,1)))"
                                        << "-12345678901234568";
        QTest::newRow("ceiling") << "CEILING(CAST('12345678901234567.1' AS DECIMAL(38,1)))"
                                 << "12345678901234568";
        QTest::newRow("to text keeps every digit")
            << "CAST(CAST('12345678901234567.891' AS DECIMAL(38,3)) AS VARCHAR(40))"
            << "12345678901234567.891";
        // Cutting to scale 2 rounds the third decimal half away: .125 becomes .13.
        QTest::newRow("cast rounds half away") << "CAST('1234567890123456789.125' AS DECIMAL(38,2))"
                                               << "1234567890123456789.13";
        // DECIMAL(10,2) leaves 8 integer digits, and 123456789 has 9, so the cast raises 8115.
        QTest::newRow("decimal overflow") << "CAST('123456789' AS DECIMAL(10,2))"
                                          << "error 8115";
        // Money is a 64-bit count of ten-thousandths, so its range is from -922337203685477.5808
        // to 922337203685477.5807. One step past the top raises 8115, and SMALLMONEY's 32-bit
        // range ends the same way at 214748.3647.
        QTest::newRow("largest money") << "CAST('922337203685477.5807' AS MONEY)"
                                       << "922337203685477.5807";
        QTest::newRow("smallest money") << "CAST('-922337203685477.5808' AS MONEY)"
                                        << "-922337203685477.5808";
        QTest::newRow("money overflow") << "CAST('922337203685477.5808' AS MONEY)"
                                        << "error 8115";
        QTest::newRow("smallmoney overflow") << "CAST('214748.3648' AS SMALLMONEY)"
                                             << "error 8115";
        QTest::newRow("smallmoney smallest") << "CAST('-214748.3648' AS SMALLMONEY)"
                                             << "-214748.3648";
        // Casting to BIGINT drops the fraction, leaving the largest BIGINT.
        QTest::newRow("to bigint") << "CAST(CAST('9223372036854775807.9' AS DECIMAL(38,1)) AS BIGINT)"
                                   << "9223372036854775807";
    }
    void exactDecimals() {
        QFETCH(QString, expr);
        QFETCH(QString, expected);
        const QString got = scalar(QStringLiteral("SELECT ") + expr);
        // The text before the first colon is kept only for errors, so a row expects just "error"
        // and the number.
        QCOMPARE(got.startsWith(QStringLiteral("error ")) ? got.section(u':', 0, 0) : got, expected);
    }

    // Stored, added up and read back: values beyond 15 digits stay exact in
    // a table, in a variable and through SUM (also as a window).
    void exactDecimalsStored() {
        // #D holds two G = 1 rows of 12345678901234567.0000000001 with the largest and smallest
        // money, and one G = 2 row.
        RecordingSink sink = run(
            QStringLiteral("CREATE TABLE #D (G INT, V DECIMAL(38,10), M MONEY) "
                           "DECLARE @v DECIMAL(38,10) = '12345678901234567.0000000001' "
                           "INSERT INTO #D (G, V, M) VALUES (1, @v, '922337203685477.5807'), "
                           "(1, '12345678901234567.0000000001', '-922337203685477.5808'), (2, 0.5, 0.0001) "
                           "SELECT V, M FROM #D WHERE G = 1 ORDER BY M DESC "
                           "SELECT SUM(V), SUM(M) FROM #D "
                           "SELECT SUM(V) OVER (PARTITION BY G) FROM #D WHERE G = 1 "
                           "SELECT @v * 2"));
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        // Only the four SELECTs produce sets; CREATE, DECLARE and INSERT add none.
        QCOMPARE(sink.sets.size(), size_t(4));
        QCOMPARE(sql::valueText(sink.sets[0].rows.at(0).at(0)),
                 QStringLiteral("12345678901234567.0000000001"));
        QCOMPARE(sql::valueText(sink.sets[0].rows.at(0).at(1)), QStringLiteral("922337203685477.5807"));
        QCOMPARE(sql::valueText(sink.sets[0].rows.at(1).at(1)), QStringLiteral("-922337203685477.5808"));
        // Adding V over all rows gives 2 × 12345678901234567.0000000001 + 0.5 =
        // 24691357802469134.5000000002.
        QCOMPARE(sql::valueText(sink.sets[1].rows.at(0).at(0)),
                 QStringLiteral("24691357802469134.5000000002"));
        // The largest money, the smallest money and 0.0001 cancel: .5807 - .5808 + .0001 is 0.
        QCOMPARE(sql::valueText(sink.sets[1].rows.at(0).at(1)), QStringLiteral("0"));
        // Each G = 1 row carries its partition's total, so the second row shows the two V values
        // added, without the 0.5.
        QCOMPARE(sql::valueText(sink.sets[2].rows.at(1).at(0)),
                 QStringLiteral("24691357802469134.0000000002"));
        QCOMPARE(sql::valueText(sink.sets[3].rows.at(0).at(0)),
                 QStringLiteral("24691357802469134.0000000002"));
    }

    // SUM and AVG keep the kind of number they add up: integers stay exact
    // integers, decimals keep their scale (AVG at least 6), money stays money.
    // (The arguments are cast: the translator knows the type of an expression;
    // a column's declared type counts only where it is selected as it is.)
    void aggregateTypes_data() {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("value");
        // The two inserted rows make I 1 and 2: SUM gives 3, and AVG gives 1.5 cut to the integer
        // 1.
        QTest::newRow("sum int") << "SUM(CAST(I AS INT))" << int(SqlType::Int) << 0 << 0 << "3";
        QTest::newRow("avg int cuts the fraction")
            << "AVG(CAST(I AS INT))" << int(SqlType::Int) << 0 << 0 << "1";
        // 9007199254740992 + 1 cannot be held in a double, so the exact 9007199254740993 proves
        // integer addition. AVG halves it, cutting the .5.
        QTest::newRow("sum bigint stays exact")
            << "SUM(CAST(B AS BIGINT))" << int(SqlType::BigInt) << 0 << 0 << "9007199254740993";
        QTest::newRow("avg bigint") << "AVG(CAST(B AS BIGINT))" << int(SqlType::BigInt) << 0 << 0
                                    << "4503599627370496";
        // SUM keeps scale 2 with precision 38, while AVG widens to scale 6; 1.25 + 2.50 = 3.75,
        // and halving gives 1.875.
        QTest::newRow("sum decimal keeps its scale")
            << "SUM(CAST(D AS DECIMAL(18,2)))" << int(SqlType::Decimal) << 38 << 2 << "3.75";
        QTest::newRow("avg decimal has six decimals")
            << "AVG(CAST(D AS DECIMAL(18,2)))" << int(SqlType::Decimal) << 38 << 6 << "1.875";
        QTest::newRow("sum money") << "SUM(CAST(M AS MONEY))" << int(SqlType::Money) << 0 << 0 << "4.5";
        QTest::newRow("sum float") << "SUM(CAST(F AS FLOAT))" << int(SqlType::Float) << 0 << 0 << "0.75";
        // MIN returns the argument's own DECIMAL(18,2) type, not the widened one.
        QTest::newRow("min keeps the column's type")
            << "MIN(CAST(D AS DECIMAL(18,2)))" << int(SqlType::Decimal) << 18 << 2 << "1.25";
        QTest::newRow("avg int over a window")
            << "AVG(CAST(I AS INT)) OVER (PARTITION BY G)" << int(SqlType::Int) << 0 << 0 << "1";
    }

    void aggregateTypes() {
        QFETCH(QString, expr);
        QFETCH(int, type);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(QString, value);
        // The FROM #N query is built from expr, so every row reads the same two rows.
        RecordingSink sink =
            run(QStringLiteral("CREATE TABLE #N (G INT, I INT, B BIGINT, D DECIMAL(18,2), M MONEY, F FLOAT) "
                               "INSERT INTO #N VALUES (1, 1, 9007199254740992, 1.25, 1.5, 0.25), "
                               "(1, 2, 1, 2.50, 3, 0.5) "
                               "SELECT ") +
                expr + QStringLiteral(" AS X FROM #N"));
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        QCOMPARE(sink.sets.size(), size_t(1));
        const ColumnInfo& c = sink.sets[0].columns.at(0);
        QCOMPARE(int(c.type), type);
        // Precision and scale are checked only for Decimal results; the other types carry 0 in the
        // table.
        if (c.type == SqlType::Decimal) {
            QCOMPARE(c.precision, precision);
            QCOMPARE(c.scale, scale);
        }
        QCOMPARE(sql::valueText(sink.sets[0].rows.at(0).at(0)), value);
    }

    // Every built-in the dialect knows is read through the function table:
    // a call with too few or too many arguments is refused with the table's
    // count, and a name that is not in the table is not a built-in.
    void builtinArity_data() {
        // Each row expects one error whose number and text match exactly, including the function
        // name as written.
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("LEN without argument")
            << "SELECT LEN()" << 174 << "The LEN function requires 1 argument(s).";
        QTest::newRow("ltrim with three")
            << "SELECT ltrim('a', 'b', 'c')" << 174 << "The ltrim function requires 1 argument(s).";
        // COALESCE reports its minimum of 2 even though it takes more arguments.
        QTest::newRow("COALESCE with one")
            << "SELECT COALESCE(1)" << 174 << "The COALESCE function requires 2 argument(s).";
        QTest::newRow("DATEADD without date")
            << "SELECT DATEADD(day, 1)" << 174 << "The DATEADD function requires 3 argument(s).";
        QTest::newRow("GETDATE with one")
            << "SELECT GETDATE(1)" << 174 << "The GETDATE function requires 0 argument(s).";
        // A missing OVER clause gives a different error from a wrong count, with the name in
        // lowercase.
        QTest::newRow("ROW_NUMBER without OVER")
            << "SELECT ROW_NUMBER()" << 10753 << "The function 'row_number' must have an OVER clause.";
        QTest::newRow("unknown function")
            << "SELECT NOSUCHFN(1)" << 195 << "'NOSUCHFN' is not a recognized built-in function name.";
    }

    void builtinArity() {
        QFETCH(QString, sql);
        QFETCH(int, number);
        QFETCH(QString, text);
        RecordingSink sink = run(sql);
        // Exactly one error is expected, so a bad call must stop at its first error.
        QCOMPARE(sink.errors().size(), size_t(1));
        QCOMPARE(sink.errors()[0].number, number);
        QCOMPARE(sink.errors()[0].text, text);
    }

    // done holds one row count per statement: the UPDATE touches the two FLT rows, and the SELECT
    // returns all 4.
    void rowCounts() {
        RecordingSink sink =
            run(QStringLiteral("UPDATE STOK SET AKTIF = 0 WHERE GRUP = 'FLT' SELECT ID FROM STOK"));
        QCOMPARE(sink.done, (std::vector<std::int64_t>{2, 4}));
        RecordingSink quiet = run(QStringLiteral("SET NOCOUNT ON UPDATE STOK SET AKTIF = 0 SET NOCOUNT OFF"));
        // Under NOCOUNT each of the three statements reports -1, including SET NOCOUNT OFF itself.
        QCOMPARE(quiet.done, (std::vector<std::int64_t>{-1, -1, -1}));
        RecordingSink empty = run(QStringLiteral("SELECT ID FROM STOK WHERE 1 = 0"));
        // A SELECT that matches nothing still sends one set with its column description, and a
        // count of 0.
        QCOMPARE(empty.sets.size(), size_t(1));
        QCOMPARE(empty.sets[0].columns.size(), size_t(1));
        QCOMPARE(empty.done, std::vector<std::int64_t>{0});
    }
};

// QTEST_GUILESS_MAIN builds a main with a QCoreApplication. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSqlExpressions)
#include "tst_sql_expressions.moc"
