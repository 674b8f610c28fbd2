/*
 * Checks the statement engine's handling of typed parameters, prepared handles, stored procedures
 * written as T-SQL text or as native C++ callbacks, and registered scalar functions. Every slot
 * runs between setUpEngine and tearDownEngine from the fixture. Procedures are registered on the
 * engine as ProcedureDef values. The session then reaches them in one of two ways: by
 * callProcedure, which writes OUTPUT values back into the caller's Param vector and the RETURN
 * value into status, or by EXEC inside a batch. Rows, messages and errors land in a RecordingSink,
 * whose flat text and error list the checks compare.
 */
#include "SqlEngineFixture.h"

#include <QTest>

using namespace standin;

// Statement engine: parameters, stored procedures (T-SQL and native), registered functions.
class TestSqlProcedures : public SqlEngineFixture {
    Q_OBJECT

private slots:
    void init() { setUpEngine(); }
    void cleanup() { tearDownEngine(); }

    void parameters() {
        // The values are Int64 2 and the pattern 'a-%'. Of IDs 2 and up, only A-200 starts with
        // a-, and the lowercase pattern matching uppercase 'A-200' shows LIKE ignores case here.
        std::vector<Param> params = {arg(std::int64_t(2)), arg(QStringLiteral("a-%"))};
        RecordingSink sink;
        // The second argument is the declaration list in sp_executesql form; it types each @Pn,
        // and the values in the vector bind to them in order.
        QVERIFY(session->executeSql(QStringLiteral("SELECT CODE FROM STOK WHERE ID >= @P1 AND CODE LIKE @P2"),
                                    QStringLiteral("@P1 INT,@P2 VARCHAR(5)"), params, sink));
        QCOMPARE(sink.flat(), QStringLiteral("A-200"));

        // A datetime parameter compares with a DATETIME column.
        std::vector<Param> dt = {arg(QDateTime(QDate(2026, 1, 6), QTime(0, 0)))};
        RecordingSink d;
        QVERIFY(session->executeSql(QStringLiteral("SELECT ID FROM STOK WHERE TARIH >= @P1 ORDER BY ID"),
                                    QStringLiteral("@P1 DATETIME2"), dt, d));
        // Only rows 2 and 3 have TARIH on or after 6 January; ORDER BY keeps the joined text in a
        // fixed order.
        QCOMPARE(d.flat(), QStringLiteral("2;3"));

        // A date parameter is that day at midnight, for datetime columns and CAST(... AS DATE).
        std::vector<Param> day = {arg(QDate(2026, 1, 5))};
        RecordingSink byDay;
        // If the DATE value became anything later than midnight, a row from later on 5 January
        // would fail TARIH >= @P1 and the count would be 0 instead of 1.
        QVERIFY(session->executeSql(
            QStringLiteral("SELECT COUNT(*) FROM STOK WHERE CAST(TARIH AS DATE) = @P1 AND TARIH >= @P1"),
            QStringLiteral("@P1 DATE"), day, byDay));
        QCOMPARE(byDay.flat(), QStringLiteral("1"));
        // One batch, two statements; only the SELECT yields rows. The DATE literal converts to
        // midnight, so only a TARIH of exactly 00:00 on that day matches, and the single '9' shows
        // the inserted row is the only one.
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
        // executeSql returns false and the first recorded error carries number 8178.
        QVERIFY(!session->executeSql(QStringLiteral("SELECT @P1"), QStringLiteral("@P1 INT"), none, m));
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
        // After unprepare the same handle no longer resolves, so execute returns false.
        session->unprepare(h);
        std::vector<Param> p = {arg(std::int64_t(1))};
        RecordingSink gone;
        QVERIFY(!session->execute(h, p, gone));
    }

    void procedures() {
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Test");
        // param takes the name and type, then size, an output flag and a default. Only @A lacks a
        // default, so the call below that omits it fails with 201, while calls omitting @B, @OUT
        // or @TXT succeed.
        def.params = {param(QStringLiteral("@A"), SqlType::Int),
                      param(QStringLiteral("@B"), SqlType::VarChar, 10, false, Value(QStringLiteral("def"))),
                      param(QStringLiteral("@OUT"), SqlType::Int, 4, true, Value()),
                      param(QStringLiteral("@TXT"), SqlType::NVarChar, 20, true, Value())};
        // The body doubles @A into @OUT, prefixes @B for @TXT, returns one row B|A and ends with
        // RETURN 7, the status each successful call below sees.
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
        // Traced: @A 21 gives @OUT 42, and @B takes its default 'def', so the row is def|21 and
        // @TXT is 'çıktı def'.
        QCOMPARE(status, 7);
        QCOMPARE(sink.flat(), QStringLiteral("def|21"));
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
        QCOMPARE(m.errors().at(0).number, 201);
        QCOMPARE(m.errors().at(0).text,
                 QStringLiteral(
                     "Procedure or function 'ap_Test' expects parameter '@A', which was not supplied."));

        // Too many.
        std::vector<Param> many(5, arg(std::int64_t(1)));
        RecordingSink t;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Test"), many, t, status));
        QCOMPARE(t.errors().at(0).number, 8144);

        // Unknown parameter name, wrong type.
        std::vector<Param> unknown = {arg(std::int64_t(1), QStringLiteral("@Nope"))};
        RecordingSink u;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Test"), unknown, u, status));
        QCOMPARE(u.errors().at(0).number, 8145);
        // 'abc' bound positionally to the INT @A fails conversion with 8114.
        std::vector<Param> wrong = {arg(QStringLiteral("abc"))};
        RecordingSink w;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Test"), wrong, w, status));
        QCOMPARE(w.errors().at(0).number, 8114);

        // EXEC in a batch with OUTPUT variables and the return status, as the client's text calls do.
        RecordingSink b = run(QStringLiteral("DECLARE @o INT, @t NVARCHAR(20), @r INT\n"
                                             "EXEC @r = ap_Test @A = 4, @OUT = @o OUTPUT, @TXT = @t OUT\n"
                                             "SELECT @o, @t, @r"));
        QVERIFY2(b.errors().empty(), qPrintable(b.errorText()));
        QCOMPARE(b.flat(1), QStringLiteral("8|çıktı def|7"));

        // sp_prepexec form of the client's "EXEC ap_X :A,:B" call.
        std::vector<Param> prep = {arg(std::int64_t(3)), arg(QStringLiteral("q"))};
        RecordingSink e;
        // Here the procedure is reached through parameterized batch text rather than RPC. @P1 and
        // @P2 pass positionally to @A and @B, giving q|3.
        QVERIFY(session->executeSql(QStringLiteral("EXEC ap_Test @P1,@P2"),
                                    QStringLiteral("@P1 INT,@P2 VARCHAR(1)"), prep, e));
        QCOMPARE(e.flat(), QStringLiteral("q|3"));

        // Unknown procedure by RPC.
        std::vector<Param> none;
        RecordingSink x;
        // An unknown name by RPC gives 2812 at severity 16.
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Nope"), none, x, status));
        QCOMPARE(x.errors().at(0).number, 2812);
        QCOMPARE(x.errors().at(0).severity, 16);
    }

    void procedureRollsBackOnError_data() {
        // Columns are the procedure body, then the number, text, reporting procedure and body line
        // of the single expected error.
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("procedure");
        QTest::addColumn<int>("line");
        // Each body first inserts into LOG and zeroes every FIYAT, then fails on its third line,
        // so the test can see both changes undone. RAISERROR substitutes @K for %s, giving user
        // error 50000.
        QTest::newRow("raiserror") << "INSERT INTO LOG (TEXT_) VALUES ('one')\n"
                                      "UPDATE STOK SET FIYAT = 0\n"
                                      "RAISERROR('Stok yetersiz: %s', 16, 1, @K)\n"
                                      "INSERT INTO LOG (TEXT_) VALUES ('never')"
                                   << 50000 << QStringLiteral("Stok yetersiz: A-100")
                                   << QStringLiteral("ap_Fails") << 3;
        // ID 1 already exists in STOK, so the insert breaks PK_STOK with 2627.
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
        // The DECLARE converts 'A-100' to INT and fails with 245.
        QTest::newRow("conversion")
            << "INSERT INTO LOG (TEXT_) VALUES ('one')\n"
               "UPDATE STOK SET FIYAT = 0\n"
               "DECLARE @n INT = @K"
            << 245 << "Conversion failed when converting the varchar value 'A-100' to data type int."
            << QStringLiteral("ap_Fails") << 3;
    }

    void procedureRollsBackOnError() {
        QFETCH(QString, body);
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QString, procedure);
        QFETCH(int, line);
        // ap_Inner is registered for every row, even those that never call it; it logs 'inner',
        // then raises with @X in the text.
        ProcedureDef inner;
        inner.database = QStringLiteral("SIRKET");
        inner.name = QStringLiteral("ap_Inner");
        inner.params = {param(QStringLiteral("@X"), SqlType::VarChar, 20)};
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
        // callProcedure returns false, and exactly one error reaches the sink even when a nested
        // procedure raised it.
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Fails"), params, sink, status));
        QCOMPARE(sink.errors().size(), size_t(1));
        QCOMPARE(sink.errors()[0].number, number);
        QCOMPARE(sink.errors()[0].text, text);
        QCOMPARE(sink.errors()[0].procedure, procedure);
        QCOMPARE(sink.errors()[0].line, line);
        // LOG empty and SUM(FIYAT) still 135.75 mean the inserts, the UPDATE and any work of
        // ap_Inner were all undone.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("0"));
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(FIYAT) FROM STOK")), QStringLiteral("135.75"));

        // Called from a batch inside the client's own transaction: the
        // procedure's work goes, the transaction and earlier work stay.
        session->beginTransaction();
        RecordingSink b =
            run(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('mine') EXEC ap_Fails 'A-100'"));
        // The EXEC reports its one error, yet inTransaction stays true; after commit the LOG row
        // read is 'mine', written before the EXEC.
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
        // @MSG is an output with a NULL default, filled by the CATCH block.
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
        engine->registerProcedure(def);
        // One unnamed output, bound positionally to @MSG.
        std::vector<Param> params = {arg(Value(), {}, true)};
        RecordingSink sink;
        int status = -1;
        QVERIFY2(session->callProcedure(QStringLiteral("ap_Catch"), params, sink, status),
                 qPrintable(sink.errorText()));
        // The body has no RETURN, so the status is 0.
        QCOMPARE(status, 0);
        // Inside CATCH, ERROR_NUMBER and ERROR_MESSAGE see the caught duplicate key error, 2627.
        QVERIFY(
            std::get<QString>(params[0].value).startsWith(QStringLiteral("2627: Violation of PRIMARY KEY")));
        // The PRINT is the only message and names ap_Catch as its procedure; the caught error
        // itself never reaches the sink.
        QCOMPARE(sink.messages.size(), size_t(1));
        QCOMPARE(sink.messages[0].text, QStringLiteral("caught"));
        QCOMPARE(sink.messages[0].procedure, QStringLiteral("ap_Catch"));
        // Both the 'before' and the 'after' rows remain, two in all.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("2"));
    }

    void nativeProcedure() {
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Native");
        def.params = {param(QStringLiteral("@G"), SqlType::VarChar, 10),
                      param(QStringLiteral("@N"), SqlType::Int, 4, true, Value())};
        // A native callback replaces sqlBody; it gets a ProcedureContext, and its return value
        // becomes the status.
        def.native = [](ProcedureContext& ctx) {
            // query returns rows of Values and takes name-value pairs; ctx.arg reads the value
            // bound to @G.
            const auto rows = ctx.query(QStringLiteral("SELECT COUNT(*) FROM STOK WHERE GRUP = @g"),
                                        {{QStringLiteral("@g"), ctx.arg(QStringLiteral("@G"))}});
            // The row count of group @G becomes @N; for 'FLT' it is 2.
            ctx.setOutput(QStringLiteral("@N"), rows.at(0).at(0));
            // The name "t" without the at sign binds @t.
            ctx.exec(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES (@t)"),
                     {{QStringLiteral("t"), Value(QStringLiteral("native"))}});
            ctx.info(QStringLiteral("bilgi"));
            // A count of 0 throws an error built by sql::makeError; the call then fails with its
            // text, and the LOG insert made just before is undone.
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
        QCOMPARE(std::get<std::int64_t>(params[1].value), std::int64_t(2));
        QCOMPARE(sink.messages.size(), size_t(1));
        QCOMPARE(sink.messages[0].text, QStringLiteral("bilgi"));
        QVERIFY(!sink.messages[0].isError());
        std::vector<Param> bad = {arg(QStringLiteral("NONE")), arg(Value(), {}, true)};
        RecordingSink fail;
        // 'NONE' matches no row, so the throw path runs.
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Native"), bad, fail, status));
        QCOMPARE(fail.errors().at(0).text, QStringLiteral("no such group"));
        // Any other exception of a native procedure is its error too, after the rollback.
        ProcedureDef thrower;
        thrower.database = QStringLiteral("SIRKET");
        thrower.name = QStringLiteral("ap_Throws");
        // The return type is spelled out because the body never returns.
        thrower.native = [](ProcedureContext& ctx) -> int {
            ctx.exec(QStringLiteral("INSERT INTO LOG (TEXT_) VALUES ('gone')"));
            throw std::runtime_error("broken");
        };
        engine->registerProcedure(thrower);
        std::vector<Param> none;
        RecordingSink thrown;
        QVERIFY(!session->callProcedure(QStringLiteral("ap_Throws"), none, thrown, status));
        // A plain std::runtime_error becomes an error carrying its what() text, attributed to
        // ap_Throws.
        QCOMPARE(thrown.errors().at(0).text, QStringLiteral("broken"));
        QCOMPARE(thrown.errors().at(0).procedure, QStringLiteral("ap_Throws"));
        // The one LOG row is the 'native' insert of the first successful call; the inserts of the
        // 'NONE' call and of ap_Throws were rolled back.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG")), QStringLiteral("1"));
    }

    void registeredFunctions() {
        // Before registration the name is unknown, giving 4121.
        RecordingSink before = run(QStringLiteral("SELECT dbo.af_Double(21)"));
        QCOMPARE(before.errors().at(0).number, 4121);
        // Name, argument count 1, and a callback over the argument values. NULL in gives NULL out.
        // Any alternative other than index 2 throws error 245; index 2 is read as int64 and
        // doubled.
        engine->registerFunction(QStringLiteral("af_Double"), 1, [](const std::vector<Value>& a) -> Value {
            if (isNull(a[0]))
                return Value();
            if (a[0].index() != 2)
                throw sql::makeError(245, 16, QStringLiteral("not a number"));
            return std::get<std::int64_t>(a[0]) * 2;
        });
        // An open session sees the new function.
        QCOMPARE(scalar(QStringLiteral("SELECT dbo.af_Double(21)")), QStringLiteral("42"));
        // dbo-qualified, database-qualified and bare names all reach af_Double; ID 4 doubles to 8.
        QCOMPARE(scalar(QStringLiteral("SELECT SIRKET.dbo.af_Double(ID) FROM STOK WHERE ID = 4")),
                 QStringLiteral("8"));
        QCOMPARE(scalar(QStringLiteral("SELECT af_Double(NULL)")), QStringLiteral("NULL"));
        // 'x' fails the index check, and the thrown text reaches the sink.
        RecordingSink err = run(QStringLiteral("SELECT dbo.af_Double('x')"));
        QCOMPARE(err.errors().at(0).text, QStringLiteral("not a number"));
    }
};

QTEST_GUILESS_MAIN(TestSqlProcedures)
#include "tst_sql_procedures.moc"
