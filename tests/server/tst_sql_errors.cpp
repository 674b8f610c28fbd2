/*
 * Drives a SQL statement engine through the fixture's session and checks how it reports errors.
 * Each row of errors_data runs one failing batch, and errors() checks four things: exactly one
 * error arrives with the expected number, severity and text; the last done entry is -1; and the
 * session still answers a count query afterwards. Other tests check which errors end only the
 * statement and which end the batch, that @@ERROR keeps its value, and how transactions opened
 * through the API or inside a batch behave. init and cleanup rebuild the engine around each run,
 * so every case starts from the same four STOK rows.
 */
#include "SqlEngineFixture.h"

#include <QTest>

using namespace standin;

// Statement engine: error numbers and texts, which errors end a statement or the batch, transactions.
class TestSqlErrors : public SqlEngineFixture {
    Q_OBJECT

private slots:
    void init() { setUpEngine(); }
    void cleanup() { tearDownEngine(); }

    // Each row gives a batch, the error number, the severity and the full message text, which is
    // compared exactly.
    void errors_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("severity");
        QTest::addColumn<QString>("text");
        // An unknown table and an unknown database both give 208, and the message repeats the name
        // exactly as written, dots included.
        QTest::newRow("invalid object") << "SELECT * FROM NOPE" << 208 << 16 << "Invalid object name 'NOPE'.";
        QTest::newRow("invalid erp object")
            << "SELECT * FROM NETSIS.dbo.NOPE" << 208 << 16 << "Invalid object name 'NETSIS.dbo.NOPE'.";
        QTest::newRow("unknown database")
            << "SELECT * FROM OTHER.dbo.T" << 208 << 16 << "Invalid object name 'OTHER.dbo.T'.";
        QTest::newRow("invalid column")
            << "SELECT NOPE FROM STOK" << 207 << 16 << "Invalid column name 'NOPE'.";
        // Parse errors here carry severity 15, while errors raised while running carry 16.
        QTest::newRow("syntax") << "SELECT FROM STOK" << 102 << 15 << "Incorrect syntax near 'FROM'.";
        QTest::newRow("syntax at end")
            << "SELECT ID FROM STOK WHERE" << 102 << 15 << "Incorrect syntax near 'WHERE'.";
        QTest::newRow("unclosed quote")
            << "SELECT 'abc" << 105 << 15 << "Unclosed quotation mark after the character string 'abc'.";
        // Numbers written as text are added as integers, with the overflow check.
        QTest::newRow("text plus number overflows")
            << "SELECT '9223372036854775807' + 1" << 8115 << 16
            << "Arithmetic overflow error converting expression to data type bigint.";
        // The literal is the smallest bigint, so subtracting 1 passes the lower bound, just as the
        // row above passes the upper bound.
        QTest::newRow("text minus number overflows")
            << "SELECT '-9223372036854775808' - 1" << 8115 << 16
            << "Arithmetic overflow error converting expression to data type bigint.";
        QTest::newRow("conversion")
            << "SELECT CAST('abc' AS INT)" << 245 << 16
            << "Conversion failed when converting the varchar value 'abc' to data type int.";
        // Unlike the CAST row, which names int, the + case names bigint, because the text side is
        // converted to the integer type used by addition.
        QTest::newRow("conversion in +")
            << "SELECT 'x' + 1" << 245 << 16
            << "Conversion failed when converting the varchar value 'x' to data type bigint.";
        QTest::newRow("date conversion")
            << "SELECT CAST('31.02.2026' AS DATETIME)" << 241 << 16
            << "Conversion failed when converting date and/or time from character string.";
        QTest::newRow("divide by zero")
            << "SELECT 1 / 0" << 8134 << 16 << "Divide by zero error encountered.";
        QTest::newRow("modulo by zero")
            << "SELECT ID % 0 FROM STOK" << 8134 << 16 << "Divide by zero error encountered.";
        // ID 1 already exists in STOK, so the primary key rejects it, and this error carries
        // severity 14.
        QTest::newRow("duplicate key")
            << "INSERT INTO STOK (ID, CODE) VALUES (1, 'X')" << 2627 << 14
            << "Violation of PRIMARY KEY constraint 'PK_STOK'. Cannot insert duplicate key in "
               "object 'dbo.STOK'.";
        // CODE is left out, so it gets NULL. The message names the table with its database,
        // SIRKET.
        QTest::newRow("null into not null")
            << "INSERT INTO STOK (ID) VALUES (99)" << 515 << 16
            << "Cannot insert the value NULL into column 'CODE', table 'SIRKET.dbo.STOK'; "
               "column does not allow nulls. INSERT fails.";
        QTest::newRow("unknown procedure")
            << "EXEC ap_Nope 1" << 2812 << 16 << "Could not find stored procedure 'ap_Nope'.";
        // A batch that is only a name is run as a procedure call, so it fails with the same error
        // as the EXEC row.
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
        // %s and %d take the trailing arguments 'abc' and 5 in order, and a message given as text
        // gets number 50000.
        QTest::newRow("raiserror") << QStringLiteral("RAISERROR('Özel hata %s / %d', 16, 1, 'abc', 5)")
                                   << 50000 << 16 << QStringLiteral("Özel hata abc / 5");
        // THROW keeps the number it was given, and the expected severity is 16.
        QTest::newRow("throw") << "THROW 50001, 'kendi hatası', 1" << 50001 << 16
                               << QStringLiteral("kendi hatası");
        QTest::newRow("unknown set option")
            << "SET FOO ON" << 195 << 15 << "'FOO' is not a recognized SET option.";
        QTest::newRow("cross apply")
            << "SELECT * FROM STOK CROSS APPLY (SELECT 1 AS X) T" << 102 << 15
            << "Incorrect syntax near 'CROSS APPLY'. This construct is not supported by the server.";
        // More than one STOK row has GRUP 'FLT', so the scalar subquery yields several values.
        QTest::newRow("subquery with many rows")
            << "SELECT ID FROM STOK WHERE FIYAT = (SELECT FIYAT FROM STOK WHERE GRUP = 'FLT')" << 512 << 16
            << "Subquery returned more than 1 value. This is not permitted when the subquery follows =, !=, "
               "<, <= , "
               ">, >= or when the subquery is used as an expression.";
        QTest::newRow("system view write") << "DELETE FROM master.sys.sysprocesses" << 259 << 16
                                           << "Ad hoc updates to system catalogs are not allowed.";
        // The anchor gives x = 1, and reaching 102 takes 101 recursive steps, one more than the
        // default limit of 100.
        QTest::newRow("recursion beyond 100")
            << "WITH n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 102) SELECT COUNT(*) FROM n"
            << 530 << 16
            << "The statement terminated. The maximum recursion 100 has been exhausted before statement "
               "completion.";
        // With no WHERE the recursion never ends by itself, so the OPTION limit of 10 is what
        // stops it and is quoted in the message.
        QTest::newRow("recursion beyond MAXRECURSION")
            << "WITH n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x FROM n OPTION (MAXRECURSION "
               "10)"
            << 530 << 16
            << "The statement terminated. The maximum recursion 10 has been exhausted before statement "
               "completion.";
        // The value is checked against 32767 before anything runs, which is why the severity is
        // 15.
        QTest::newRow("MAXRECURSION too big")
            << "WITH n(x) AS (SELECT 1) SELECT x FROM n OPTION (MAXRECURSION 40000)" << 310 << 15
            << "The value 40000 specified for the MAXRECURSION option exceeds the allowed maximum of 32767.";
        // The bracketed name has 129 characters, and the message quotes only its first 128.
        QTest::newRow("identifier too long")
            << QStringLiteral("SELECT 1 AS [%1]").arg(QString(129, QLatin1Char('k'))) << 103 << 15
            << QStringLiteral("The identifier that starts with '%1' is too long. Maximum length is 128.")
                   .arg(QString(128, QLatin1Char('k')));
        // Counting the @, the name is 129 characters long, so the quoted start is @ followed by
        // 127 characters, 128 in all.
        QTest::newRow("variable name too long")
            << QStringLiteral("DECLARE @%1 int").arg(QString(128, QLatin1Char('v'))) << 103 << 15
            << QStringLiteral("The identifier that starts with '@%1' is too long. Maximum length is 128.")
                   .arg(QString(127, QLatin1Char('v')));
        // A value beyond the session's limit ends the batch as out of memory.
        QTest::newRow("doubling loop")
            << "DECLARE @s nvarchar(max) = N'x' WHILE 1 = 1 SET @s = @s + @s" << 701 << 17
            << "There is insufficient system memory in resource pool 'default' to run this query.";
        // The result would be 100,000,000 characters, which is past the session limit, so it fails
        // with the same error as the doubling loop.
        QTest::newRow("replicate beyond the limit")
            << "SELECT REPLICATE(CAST(N'x' AS nvarchar(max)), 100000000)" << 701 << 17
            << "There is insufficient system memory in resource pool 'default' to run this query.";
    }

    // executeBatch returns false when the batch fails, and the sink collects the errors and the
    // done entries the engine sends.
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
        // The last done entry is expected to be -1 after a failure.
        QCOMPARE(sink.done.back(), std::int64_t(-1));
        // The session goes on working.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK")), QStringLiteral("4"));
    }

    void errorsEndStatementOrBatch() {
        // A duplicate key ends the statement; the batch goes on.
        RecordingSink a = run(QStringLiteral("INSERT INTO STOK (ID, CODE) VALUES (1, 'X') SELECT 'after'"));
        QCOMPARE(a.errors().size(), size_t(1));
        // Only the duplicate insert fails, so the later SELECT still yields its single value.
        QCOMPARE(a.flat(), QStringLiteral("after"));
        // An invalid object ends the batch.
        RecordingSink b = run(QStringLiteral("SELECT * FROM NOPE SELECT 'after'"));
        QCOMPARE(b.errors().size(), size_t(1));
        // No result set was sent at all, so nothing after the invalid object ran.
        QVERIFY(b.sets.empty());
        // A syntax error anywhere runs nothing.
        RecordingSink c = run(QStringLiteral("DELETE FROM STOK SELECT FROM"));
        QCOMPARE(c.errors().size(), size_t(1));
        // The count is still 4, which shows the DELETE never ran even though it comes before the
        // bad SELECT.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM STOK")), QStringLiteral("4"));
        // @@ERROR keeps the number of the last error.
        QCOMPARE(scalar(QStringLiteral("SELECT @@ERROR")), QStringLiteral("102"));
        // Rows already sent stay; the error follows them.
        RecordingSink d = run(QStringLiteral("SELECT ID FROM STOK ORDER BY ID SELECT 1 / 0"));
        // flat(0) is expected to give the first result set's IDs joined by semicolons. These rows
        // were sent before the division failed.
        QCOMPARE(d.flat(0), QStringLiteral("1;2;3;4"));
        QCOMPARE(d.errors().at(0).number, 8134);
    }

    // The transaction opened through the API is rolled back, so the insert made inside it is gone.
    void transactions() {
        session->beginTransaction();
        QVERIFY(session->inTransaction());
        run(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('a')"));
        session->rollbackTransaction();
        QVERIFY(!session->inTransaction());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("0"));
        RecordingSink t =
            run(QStringLiteral("BEGIN TRAN INSERT INTO LOG (TEXT_) VALUES ('b') SELECT @@TRANCOUNT COMMIT"));
        QCOMPARE(t.flat(), QStringLiteral("1"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("1"));
        // No transaction is open after the COMMIT above, so a second COMMIT fails with 3902.
        RecordingSink c = run(QStringLiteral("COMMIT"));
        QCOMPARE(c.errors().at(0).number, 3902);
    }
};

// Builds a main function that runs every private slot without a GUI application.
QTEST_GUILESS_MAIN(TestSqlErrors)
#include "tst_sql_errors.moc"
