/*
 * Checks how the statement engine handles more than one database: switching with USE, views stored
 * in a database file, synonyms registered by the engine or created in T-SQL, the live-session
 * system views, and the catalogue procedures and SET statements that drivers send. Each test
 * starts with setUpEngine and ends with tearDownEngine from SqlEngineFixture. Each test drives the
 * engine through batches on the default session or on extra sessions opened on the ERP database.
 * Results come back in a RecordingSink, whose flattened rows, errors, messages, done counts and
 * database changes the tests compare.
 */
#include "SqlEngineFixture.h"

#include <QTest>

#include <sqlite3.h>

using namespace standin;

// Statement engine: several databases: USE, views, synonyms, live connections, the driver catalogue.
class TestSqlDatabases : public SqlEngineFixture {
    Q_OBJECT

private slots:
    // Qt Test calls init before every test slot and cleanup after it, so every setUpEngine is
    // paired with a tearDownEngine.
    void init() { setUpEngine(); }
    void cleanup() { tearDownEngine(); }

    // USE switches the session's database for the rest of the batch: the sink records one change
    // from the company database to the ERP database, DB_NAME() returns the new name, and the ERP
    // table answers unqualified.
    void useAndDbName() {
        RecordingSink sink = run(QStringLiteral("USE NETSIS SELECT DB_NAME(), COUNT(*) FROM TBLSTOKBIL"));
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        QCOMPARE(sink.dbChanges.size(), size_t(1));
        QCOMPARE(sink.dbChanges[0].first, QStringLiteral("SIRKET"));
        QCOMPARE(sink.dbChanges[0].second, QStringLiteral("NETSIS"));
        QCOMPARE(sink.flat(), QStringLiteral("NETSIS|3"));
        // The switch outlives the batch that made it; later batches on this session still start in
        // the ERP database.
        QCOMPARE(session->currentDatabase(), QStringLiteral("NETSIS"));
        // The company tables by their three-part names; unqualified they are not here.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM SIRKET.dbo.STOK")), QStringLiteral("4"));
        // Error 208 is the invalid-object error, so after the switch the company table cannot be
        // reached without a database prefix.
        QCOMPARE(run(QStringLiteral("SELECT * FROM STOK")).errors().at(0).number, 208);
        // sysprocesses reports each session's current database id, which must equal the engine's
        // own id for the ERP database.
        QCOMPARE(scalar(QStringLiteral("SELECT dbid FROM master..sysprocesses WHERE spid = @@SPID")),
                 QString::number(engine->databaseId(QStringLiteral("NETSIS"))));
        // Names after a USE in the same batch resolve against the new database.
        RecordingSink mixed =
            run(QStringLiteral("USE SIRKET SELECT COUNT(*) FROM STOK SELECT COUNT(*) FROM "
                               "NETSIS.dbo.TBLSTOKBIL USE NETSIS SELECT COUNT(*) FROM SIRKET..STOK"));
        // Traced: STOK in the company database gives 4, the ERP table by its three-part name gives
        // 3, and after USE of the ERP database the company table by its two-dot name gives 4
        // again.
        QVERIFY2(mixed.errors().empty(), qPrintable(mixed.errorText()));
        QCOMPARE(mixed.flat(0) + u',' + mixed.flat(1) + u',' + mixed.flat(2), QStringLiteral("4,3,4"));
        // USE accepts a bracketed name; the switch back reports message number 5701 in the sink's
        // messages.
        RecordingSink back = run(QStringLiteral("USE [SIRKET]"));
        QCOMPARE(session->currentDatabase(), QStringLiteral("SIRKET"));
        QCOMPARE(back.messages.at(0).number, 5701);
        // DB_ID() without an argument gives the current database, and DB_NAME turns that id back
        // into its name.
        QCOMPARE(scalar(QStringLiteral("SELECT DB_NAME(DB_ID())")), QStringLiteral("SIRKET"));
        // A session opened on the ERP database.
        auto erp = open(QStringLiteral("erp"), QStringLiteral("NETSIS"));
        // A login that names a database starts the session there instead of in the default
        // database.
        QCOMPARE(erp->currentDatabase(), QStringLiteral("NETSIS"));
        // A login naming a database the engine does not have is refused at once: openSession
        // throws SqlMessage instead of handing back a session.
        LoginInfo bad;
        bad.database = QStringLiteral("NODB");
        QVERIFY_THROWS_EXCEPTION(SqlMessage, engine->openSession(bad));
    }

    // A view created straight in the ERP file through the SQLite C API is used by the engine, both
    // by its three-part name and unqualified from a session on that database.
    void viewsInEitherDatabase() {
        // Views are written in SQLite's own dialect in the files (as the demo company does).
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(dir->file(QStringLiteral("netsis.db")).toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(
                     db,
                     "CREATE VIEW VW_BAKIYE AS SELECT STOK_KODU, BAKIYE, BAKIYE * 2 AS CIFT FROM TBLSTOKBIL "
                     "WHERE BAKIYE > 0",
                     nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The handle is closed before the engine reads the view.
        sqlite3_close(db);
        RecordingSink viaName =
            run(QStringLiteral("SELECT STOK_KODU, BAKIYE, CIFT FROM NETSIS.dbo.VW_BAKIYE ORDER BY 1"));
        QVERIFY2(viaName.errors().empty(), qPrintable(viaName.errorText()));
        // Only rows with a balance above 0 pass the view's filter, and CIFT doubles them: 7 gives
        // 14 and 12.5 gives 25; the zero-balance row is left out.
        QCOMPARE(viaName.flat(), QStringLiteral("A-100|7|14;B-300|12.5|25"));
        // Column metadata follows the base table through the view: the code keeps VARCHAR(35) and
        // the balance stays FLOAT.
        QCOMPARE(viaName.sets[0].columns[0].type, SqlType::VarChar);
        QCOMPARE(viaName.sets[0].columns[0].length, 35);
        QCOMPARE(viaName.sets[0].columns[1].type, SqlType::Float);
        // Unqualified, the view name resolves for a session whose current database is the ERP one.
        auto erp = open(QStringLiteral("erp"), QStringLiteral("NETSIS"));
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM VW_BAKIYE"), erp.get()).flat(),
                 QStringLiteral("2"));
    }

    // Before any synonym exists, the ERP table name is unknown in the company database and gives
    // 208.
    void synonyms() {
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM TBLSTOKBIL")).errors().at(0).number, 208);
        // registerSynonym takes the database that owns the synonym, its schema-qualified name and
        // the three-part name it points to.
        engine->registerSynonym(QStringLiteral("SIRKET"), QStringLiteral("dbo.TBLSTOKBIL"),
                                QStringLiteral("NETSIS.dbo.TBLSTOKBIL"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM TBLSTOKBIL")), QStringLiteral("3"));
        // The synonym joins like a table: the balances 7, 0 and 12.5 of the three matching codes
        // sum to 19.5.
        QCOMPARE(scalar(QStringLiteral(
                     "SELECT SUM(B.BAKIYE) FROM STOK S JOIN dbo.TBLSTOKBIL B ON B.STOK_KODU = S.CODE")),
                 QStringLiteral("19.5"));
        // The synonym also answers to its own three-part name in the company database.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM SIRKET.dbo.TBLSTOKBIL")), QStringLiteral("3"));
        // In a procedure body too, and only in the database that has the synonym.
        ProcedureDef def;
        def.database = QStringLiteral("SIRKET");
        def.name = QStringLiteral("ap_Syn");
        def.sqlBody = QStringLiteral("SELECT COUNT(*) FROM TBLSTOKBIL WHERE BAKIYE > 0");
        // The body resolves against the procedure's database, where the synonym exists, so only
        // the two rows with a positive balance are counted.
        engine->registerProcedure(def);
        QCOMPARE(scalar(QStringLiteral("EXEC ap_Syn")), QStringLiteral("2"));
        auto erp = open(QStringLiteral("erp"), QStringLiteral("NETSIS"));
        // A session on the ERP database does not see company tables unqualified; the CREATE
        // SYNONYM below gives it a name for one.
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM STOK"), erp.get()).errors().at(0).number, 208);
        // The T-SQL statements do the same for the session's database.
        RecordingSink created =
            run(QStringLiteral("CREATE SYNONYM dbo.STOKLAR FOR SIRKET.dbo.STOK"), erp.get());
        // CREATE SYNONYM works in the session's current database, so the ERP session now reaches
        // the company STOK table and counts its 4 rows.
        QVERIFY2(created.errors().empty(), qPrintable(created.errorText()));
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM STOKLAR"), erp.get()).flat(), QStringLiteral("4"));
        run(QStringLiteral("DROP SYNONYM STOKLAR"), erp.get());
        // After DROP SYNONYM the name is unknown again and gives 208.
        QCOMPARE(run(QStringLiteral("SELECT COUNT(*) FROM STOKLAR"), erp.get()).errors().at(0).number, 208);
    }

    // Both open sessions appear in master.sys.sysprocesses with spid, program name, database id,
    // login and host taken from their logins.
    void liveConnections() {
        auto second = open(QStringLiteral("C001.t1.v1.0.0.1"));
        RecordingSink sink =
            run(QStringLiteral("SELECT spid, RTRIM(program_name), dbid, RTRIM(loginame), RTRIM(hostname) "
                               "FROM master.sys.sysprocesses ORDER BY spid"));
        QVERIFY2(sink.errors().empty(), qPrintable(sink.errorText()));
        const int sirket = engine->databaseId(QStringLiteral("SIRKET"));
        // Only the two sessions open now are listed, spids 51 and 53, both on the company
        // database.
        QCOMPARE(sink.flat(),
                 QStringLiteral("51|test|%1|b2b|host1;53|C001.t1.v1.0.0.1|%1|b2b|host1").arg(sirket));
        // The customer list's "Online" filter, as the client writes it.
        RecordingSink setup =
            run(QStringLiteral("CREATE TABLE TB_CARISABIT (CARI_KOD VARCHAR(15), CARI_ISIM NVARCHAR(50)) "
                               "INSERT INTO TB_CARISABIT VALUES ('C001', 'Bir'), ('C002', N'İki')"));
        // Customer C002 has no live session, so only C001 can pass the filter below.
        QVERIFY2(setup.errors().empty(), qPrintable(setup.errorText()));
        std::vector<Param> filter = {arg(QStringLiteral("SIRKET"))};
        RecordingSink online;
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
        // dm_exec_connections reports the loopback address for the default session.
        QCOMPARE(c.flat(), QStringLiteral("51|127.0.0.1"));
        // Run from the second session, dm_exec_sessions still lists the other session whose
        // program name is 'test'.
        RecordingSink s =
            run(QStringLiteral("SELECT COUNT(*) FROM sys.dm_exec_sessions WHERE program_name = 'test'"),
                second.get());
        QCOMPARE(s.flat(), QStringLiteral("1"));
        QCOMPARE(engine->liveConnections().size(), size_t(2));
        // Resetting the pointer closes the second session: sysprocesses and liveConnections both
        // drop to one.
        second.reset();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM master.dbo.sysprocesses")), QStringLiteral("1"));
        QCOMPARE(engine->liveConnections().size(), size_t(1));
    }

    // Catalogue procedures answer driver probes: called by first word with a positional type code,
    // by RPC with named parameters, and for a registered procedure's parameters.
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
        // By RPC with named @data_type and @ODBCVer, the first row carries the type code that was
        // passed in.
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
        // ap_Params has one input VARCHAR(35) and one OUTPUT FLOAT with a default; its body is
        // never run here.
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
        // All 18 SET statements are accepted silently: no message reaches the sink, and each
        // statement adds one done entry.
        QCOMPARE(sink.done.size(), size_t(18));
    }
};

QTEST_GUILESS_MAIN(TestSqlDatabases)
#include "tst_sql_databases.moc"
