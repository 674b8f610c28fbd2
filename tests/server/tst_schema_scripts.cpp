// The T-SQL scripts of server/schema and the engine's part in them: every
// script passes the strict (SQL Server 2016) mode of the parser; sqlcmd's
// batch split and variables; procedures created, altered and dropped through
// QODBC and FreeTDS, kept in the database file and described by
// sp_sproc_columns; the demo company's procedures and synonyms come from the
// scripts.
#include "SchemaScripts.h"
#include "StandinServer.h"
#include "Translator.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <stdexcept>

namespace {

// A fresh context for each translation. Both database names are known, the company database is
// current, and any name starting with af_ (in any case) counts as an existing function, so script
// batches that call the demo functions translate before those functions exist.
standin::sql::TranslateContext strictContext() {
    standin::sql::TranslateContext ctx;
    ctx.databases = {StandinServer::companyDatabase(), StandinServer::erpDatabase()};
    ctx.currentDatabase = StandinServer::companyDatabase();
    // The demo company's functions are known by name (dbo.af_...).
    ctx.hasFunction = [](const QString& name) {
        return name.startsWith(QLatin1String("af_"), Qt::CaseInsensitive);
    };
    ctx.strict = true;
    return ctx;
}

// The error number of a translation, 0 when it passes.
int strictError(const QString& sql) {
    // Only SqlMessage is caught. Any other exception escapes and fails the calling test.
    try {
        standin::sql::translate(sql, strictContext());
        return 0;
    } catch (const standin::SqlMessage& m) {
        return m.number;
    }
}

QString errorCode(const QSqlQuery& q) {
    return q.lastError().nativeErrorCode();
}

// Shared by procedureLifeThroughClient for the first create and for the duplicate create. Calling
// it with only @A = 2 gives 2 + 5 = 7, both in the TOPLAM column and in the @TOPLAM output.
const QString kProcedure = QStringLiteral("CREATE PROCEDURE dbo.ap_SemaDeneme\n"
                                          "    @A INT,\n"
                                          "    @B INT = 5,\n"
                                          "    @AD NVARCHAR(20) = N'yok',\n"
                                          "    @TOPLAM INT = NULL OUTPUT\n"
                                          "AS\n"
                                          "BEGIN\n"
                                          "    SET NOCOUNT ON;\n"
                                          "    SET @TOPLAM = @A + @B;\n"
                                          "    SELECT @A + @B AS TOPLAM, @AD AS AD;\n"
                                          "END");

} // namespace

class TestSchemaScripts : public QObject {
    Q_OBJECT

private slots:
    void scriptsPassStrictMode();
    void strictModeRefuses_data();
    void strictModeRefuses();
    void batchesAndVariables();
    void demoObjectsComeFromScripts();
    void procedureLifeThroughClient();
    void procedureDefinitionErrors_data();
    void procedureDefinitionErrors();
    void scriptsRunTwice();
};

// The ErpDatabase variable is substituted before splitting, and each batch is translated on its
// own. A failure names the script, the batch counted from 1, and the parser's line and message.
void TestSchemaScripts::scriptsPassStrictMode() {
    standin::demo::ScriptVariables vars{{QStringLiteral("ErpDatabase"), StandinServer::erpDatabase()}};
    for (const QString& name : standin::demo::schemaScriptNames()) {
        const QStringList batches = standin::demo::scriptBatches(standin::demo::readSchemaScript(name), vars);
        for (qsizetype i = 0; i < batches.size(); ++i) {
            try {
                standin::sql::translate(batches[i], strictContext());
            } catch (const standin::SqlMessage& m) {
                QFAIL(qPrintable(
                    QStringLiteral("%1 batch %2 line %3: %4").arg(name).arg(i + 1).arg(m.line).arg(m.text)));
            }
        }
    }
}

void TestSchemaScripts::strictModeRefuses_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("error"); // 0: accepted
    // 128 characters is the largest identifier accepted and 129 is refused with 103.
    const QString longName(129, u'X');
    const QString longestName(128, u'X');
    QTest::newRow("identifier of 129") << QStringLiteral("SELECT 1 AS [%1]").arg(longName) << 103;
    QTest::newRow("identifier of 128") << QStringLiteral("SELECT 1 AS [%1]").arg(longestName) << 0;
    // The variable is "@" plus 128 letters, 129 characters in all, so the @ counts toward the
    // limit and the declaration is refused with 103.
    QTest::newRow("variable of 129") << QStringLiteral("DECLARE @%1 INT").arg(QString(128, u'v')) << 103;
    // Forms that are not T-SQL are refused as syntax errors with 102. Unknown functions, and TRIM
    // and STRING_AGG (later than 2016), are refused with 195.
    QTest::newRow("|| concatenation") << QStringLiteral("SELECT 'a' || 'b'") << 102;
    QTest::newRow("IFNULL") << QStringLiteral("SELECT IFNULL(NULL, 1)") << 195;
    QTest::newRow("SUBSTR") << QStringLiteral("SELECT SUBSTR('abc', 1, 2)") << 195;
    QTest::newRow("TRIM is 2017") << QStringLiteral("SELECT TRIM(' a ')") << 195;
    QTest::newRow("STRING_AGG is 2017")
        << QStringLiteral("SELECT STRING_AGG(CARI_KOD, ',') FROM TB_CARISABIT") << 195;
    QTest::newRow("LTRIM(RTRIM())") << QStringLiteral("SELECT LTRIM(RTRIM(' a '))") << 0;
    // LENGTH here is a column reference, not a call, so it is not checked as a function name.
    QTest::newRow("column named like a function") << QStringLiteral("SELECT T.LENGTH FROM TB_X T") << 0;
    QTest::newRow("INSERT OR REPLACE") << QStringLiteral("INSERT OR REPLACE INTO TB_X (A) VALUES (1)") << 102;
    QTest::newRow("AUTOINCREMENT") << QStringLiteral(
                                          "CREATE TABLE TB_X (ID INTEGER PRIMARY KEY AUTOINCREMENT)")
                                   << 102;
    QTest::newRow("IDENTITY") << QStringLiteral("CREATE TABLE TB_X (ID INT IDENTITY(1,1) PRIMARY KEY)") << 0;
    QTest::newRow("LIMIT") << QStringLiteral("SELECT A FROM TB_X LIMIT 1") << 102;
    QTest::newRow("COLLATE NOCASE") << QStringLiteral("CREATE TABLE TB_X (A VARCHAR(5) COLLATE NOCASE)")
                                    << 102;
    // Strict checks reach into procedure bodies too; the next row shows a body using ISNULL
    // passing.
    QTest::newRow("in a procedure body")
        << QStringLiteral("CREATE OR ALTER PROCEDURE dbo.ap_X AS SELECT IFNULL(NULL, 1)") << 195;
    QTest::newRow("procedure body accepted")
        << QStringLiteral("CREATE OR ALTER PROCEDURE dbo.ap_X @A INT = 1 AS SELECT ISNULL(@A, 1)") << 0;
}

void TestSchemaScripts::strictModeRefuses() {
    QFETCH(QString, sql);
    QFETCH(int, error);
    QCOMPARE(strictError(sql), error);
}

// The script checks several edge cases at once: "go" in lower case, "  GO  " with spaces, a \r\n
// line end, GO inside a word or a string not splitting, and $(Db) replaced twice within one
// literal.
void TestSchemaScripts::batchesAndVariables() {
    const QString script = QStringLiteral("SELECT 1;\r\n"
                                          "go\n"
                                          "  GO  \n"
                                          "SELECT 'GOOD' AS GO_ON FROM [$(Db)].dbo.T;\n"
                                          "SELECT '$(Db)$(Db)'\n"
                                          "GO\n");
    const QStringList batches =
        standin::demo::scriptBatches(script, {{QStringLiteral("Db"), QStringLiteral("ERP")}});
    // The empty batch between the two consecutive GO lines and the text after the final GO are
    // both dropped, leaving two batches.
    QCOMPARE(batches.size(), 2);
    QCOMPARE(batches[0].trimmed(), QStringLiteral("SELECT 1;"));
    QCOMPARE(batches[1].trimmed(),
             QStringLiteral("SELECT 'GOOD' AS GO_ON FROM [ERP].dbo.T;\nSELECT 'ERPERP'"));
    // A script that uses $(Db) without a value for it must throw std::runtime_error.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, standin::demo::scriptBatches(script, {}));
}

void TestSchemaScripts::demoObjectsComeFromScripts() {
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    // A second engine over the same files finds what the scripts stored:
    // the procedures as T-SQL, and the ERP synonyms.
    standin::Engine engine(server.engine().config());
    // Each listed procedure must be T-SQL text kept in the database file, not a native procedure,
    // and its body must not be empty.
    for (const char* name : {"ap_LoginKontrolNew", "ap_Logout", "ap_GetMessage", "ap_GetMessage2",
                             "ap_CariYetkiGetir", "ap_OnlineMusteri"}) {
        const standin::ProcedureDef* def =
            engine.findProcedure(StandinServer::companyDatabase(), QString::fromLatin1(name));
        QVERIFY2(def, name);
        QVERIFY2(!def->native && !def->sqlBody.trimmed().isEmpty(), name);
    }
    QSqlDatabase db = server.openDatabase(QStringLiteral("sema"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    // TBLSIPATRA is read on the company connection, so the synonym the scripts create must lead to
    // ERP rows.
    const QVariant erpRows = StandinServer::scalar(db, QStringLiteral("SELECT COUNT(*) FROM dbo.TBLSIPATRA"));
    QVERIFY(erpRows.isValid());
    QVERIFY(erpRows.toInt() > 0);
    QSqlQuery versions =
        StandinServer::query(db, QStringLiteral("SELECT BETIK, SURUM FROM TB_SEMA_SURUM ORDER BY BETIK"));
    QStringList installed;
    // Each TB_SEMA_SURUM row names a script without its .sql suffix. Sorted by BETIK, the list
    // must equal schemaScriptNames() exactly, one row per script.
    while (versions.next())
        installed << versions.value(0).toString() + QStringLiteral(".sql");
    QCOMPARE(installed, standin::demo::schemaScriptNames());
    // The demo company's scalar functions are T-SQL kept in the file, and answer.
    QCOMPARE(
        StandinServer::scalar(db, QStringLiteral("SELECT COUNT(*) FROM STANDIN_MODULE WHERE KIND = 'FN' AND "
                                                 "NAME IN ('af_EngChange', 'af_YaslandirmaToplami', "
                                                 "'af_EBelge')"))
            .toInt(),
        3);
    // af_EngChange must turn N'çığ' into 'CIG', and af_EBelge must answer 0 for a NULL first
    // argument.
    QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT dbo.af_EngChange(N'çığ', '')")).toString(),
             QStringLiteral("CIG"));
    QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT dbo.af_EBelge(NULL, 'X')")).toInt(), 0);
}

void TestSchemaScripts::procedureLifeThroughClient() {
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    QSqlDatabase db = server.openDatabase(QStringLiteral("yasam"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));

    // The first CREATE must succeed on the fresh server; the duplicate CREATE later depends on it.
    QSqlQuery create = StandinServer::query(db, kProcedure);
    QVERIFY2(create.isActive(), qPrintable(create.lastError().text()));

    {
        // Defaults, an OUTPUT parameter and a result set.
        QSqlQuery call = StandinServer::query(
            db,
            QStringLiteral("SET NOCOUNT ON; DECLARE @t INT; EXEC dbo.ap_SemaDeneme 2, @TOPLAM = @t OUTPUT; "
                           "SELECT @t AS T"));
        QVERIFY2(call.isActive(), qPrintable(call.lastError().text()));
        QVERIFY(call.next());
        // The first result set holds the SELECT inside the procedure. nextResult moves to SELECT
        // @t, which shows the OUTPUT parameter came back as 7.
        QCOMPARE(call.value(0).toInt(), 7);
        QCOMPARE(call.value(1).toString(), QStringLiteral("yok"));
        QVERIFY(call.nextResult());
        QVERIFY(call.next());
        QCOMPARE(call.value(0).toInt(), 7);
    }

    {
        // sp_sproc_columns describes the declared parameters.
        QSqlQuery columns = StandinServer::query(
            db, QStringLiteral("EXEC sp_sproc_columns @procedure_name = N'ap_SemaDeneme'"));
        QVERIFY2(columns.isActive(), qPrintable(columns.lastError().text()));
        QStringList names;
        int outputType = 0;
        while (columns.next()) {
            const QString name = columns.value(QStringLiteral("COLUMN_NAME")).toString();
            names << name;
            if (name == u"@TOPLAM")
                outputType = columns.value(QStringLiteral("COLUMN_TYPE")).toInt();
        }
        // @RETURN_VALUE comes first, then the parameters in declaration order.
        QCOMPARE(names,
                 QStringList({QStringLiteral("@RETURN_VALUE"), QStringLiteral("@A"), QStringLiteral("@B"),
                              QStringLiteral("@AD"), QStringLiteral("@TOPLAM")}));
        QCOMPARE(outputType, 2); // input/output
    }

    // CREATE of an existing procedure is refused; ALTER replaces it.
    QCOMPARE(errorCode(StandinServer::query(db, kProcedure)), QStringLiteral("2714"));
    // The ALTER drops all parameters except @A, so EXEC with 3 gives 3 * 10 = 30.
    QVERIFY(StandinServer::query(
                db, QStringLiteral("ALTER PROCEDURE dbo.ap_SemaDeneme @A INT AS SELECT @A * 10 AS ON_KAT"))
                .isActive());
    QCOMPARE(StandinServer::scalar(db, QStringLiteral("EXEC dbo.ap_SemaDeneme 3")).toInt(), 30);

    // Kept in the database: another engine over the same files knows it.
    {
        // A new Engine on the same configuration reads what was stored, so the stored definition
        // must show the single parameter and the new body.
        standin::Engine other(server.engine().config());
        const standin::ProcedureDef* def =
            other.findProcedure(StandinServer::companyDatabase(), QStringLiteral("ap_SemaDeneme"));
        QVERIFY(def);
        QCOMPARE(def->params.size(), size_t(1));
        QVERIFY(def->sqlBody.contains(QLatin1String("ON_KAT")));
    }

    // DROP: the procedure is gone, also for the next engine.
    QVERIFY(StandinServer::query(db, QStringLiteral("DROP PROCEDURE dbo.ap_SemaDeneme")).isActive());
    // After the DROP, an EXEC fails with 2812 and a second DROP fails with 3701, while DROP IF
    // EXISTS succeeds without error.
    QCOMPARE(errorCode(StandinServer::query(db, QStringLiteral("EXEC dbo.ap_SemaDeneme 3"))),
             QStringLiteral("2812"));
    QCOMPARE(errorCode(StandinServer::query(db, QStringLiteral("DROP PROCEDURE dbo.ap_SemaDeneme"))),
             QStringLiteral("3701"));
    QVERIFY(
        StandinServer::query(db, QStringLiteral("DROP PROCEDURE IF EXISTS dbo.ap_SemaDeneme")).isActive());
    standin::Engine after(server.engine().config());
    QVERIFY(!after.findProcedure(StandinServer::companyDatabase(), QStringLiteral("ap_SemaDeneme")));
}

void TestSchemaScripts::procedureDefinitionErrors_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("error");
    // Every row names the object ap_Y or af_Y, so the EXEC dbo.ap_Y check in
    // procedureDefinitionErrors can confirm that nothing named ap_Y was left behind.
    QTest::newRow("not first in the batch")
        << QStringLiteral("SELECT 1; CREATE PROCEDURE dbo.ap_Y AS SELECT 1") << QStringLiteral("111");
    QTest::newRow("inside IF") << QStringLiteral("IF 1 = 1 CREATE PROCEDURE dbo.ap_Y AS SELECT 1")
                               << QStringLiteral("111");
    QTest::newRow("database prefix") << QStringLiteral("CREATE PROCEDURE NETSIS.dbo.ap_Y AS SELECT 1")
                                     << QStringLiteral("166");
    QTest::newRow("ALTER of a missing procedure")
        << QStringLiteral("ALTER PROCEDURE dbo.ap_Yok AS SELECT 1") << QStringLiteral("208");
    QTest::newRow("syntax error in the body")
        << QStringLiteral("CREATE PROCEDURE dbo.ap_Y AS SELECT FROM WHERE") << QStringLiteral("102");
    QTest::newRow("body missing") << QStringLiteral("CREATE PROCEDURE dbo.ap_Y AS") << QStringLiteral("102");
    QTest::newRow("CREATE SYNONYM of an existing name")
        << QStringLiteral("CREATE SYNONYM dbo.TBLSTOKBIL FOR NETSIS.dbo.TBLSTOKBIL")
        << QStringLiteral("2714");
    // The CREATE runs through EXEC inside an open transaction and is refused with 226.
    QTest::newRow("inside a transaction")
        << QStringLiteral("BEGIN TRAN; EXEC('CREATE PROCEDURE dbo.ap_Y AS SELECT 1')")
        << QStringLiteral("226");
    QTest::newRow("DROP SYNONYM of a missing name")
        << QStringLiteral("DROP SYNONYM dbo.YOK") << QStringLiteral("3701");
    QTest::newRow("function not first in the batch")
        << QStringLiteral("SELECT 1; CREATE FUNCTION dbo.af_Y () RETURNS INT AS BEGIN RETURN 1 END")
        << QStringLiteral("111");
    QTest::newRow("function with a database prefix")
        << QStringLiteral("CREATE FUNCTION NETSIS.dbo.af_Y () RETURNS INT AS BEGIN RETURN 1 END")
        << QStringLiteral("166");
    QTest::newRow("ALTER of a missing function")
        << QStringLiteral("ALTER FUNCTION dbo.af_Yok () RETURNS INT AS BEGIN RETURN 1 END")
        << QStringLiteral("208");
    QTest::newRow("function body with a syntax error")
        << QStringLiteral("CREATE FUNCTION dbo.af_Y () RETURNS INT AS BEGIN RETURN FROM END")
        << QStringLiteral("102");
    QTest::newRow("DROP FUNCTION of a missing name")
        << QStringLiteral("DROP FUNCTION dbo.af_Yok") << QStringLiteral("3701");
}

// Each row gets its own server, so neither a refused definition nor an open transaction carries
// over into the next row.
void TestSchemaScripts::procedureDefinitionErrors() {
    QFETCH(QString, sql);
    QFETCH(QString, error);
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    QSqlDatabase db = server.openDatabase(QStringLiteral("hata"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    QCOMPARE(errorCode(StandinServer::query(db, sql)), error);
    // A refused definition leaves no procedure behind.
    QCOMPARE(errorCode(StandinServer::query(db, QStringLiteral("EXEC dbo.ap_Y"))), QStringLiteral("2812"));
}

// installSchema runs again over the company the server already installed. Any exception it throws
// fails the test with its message.
void TestSchemaScripts::scriptsRunTwice() {
    // The scripts are idempotent: running them again over the installed
    // company changes nothing and fails nowhere.
    StandinServer server;
    QVERIFY2(server.isValid(), qPrintable(server.errorString()));
    try {
        standin::demo::installSchema(server.engine(), StandinServer::companyDatabase(),
                                     {{QStringLiteral("ErpDatabase"), StandinServer::erpDatabase()}});
    } catch (const std::exception& e) {
        QFAIL(e.what());
    }
    QSqlDatabase db = server.openDatabase(QStringLiteral("iki"));
    QVERIFY2(db.isOpen(), qPrintable(db.lastError().text()));
    // The version table still holds exactly one row per script, so the second run added no
    // duplicates.
    QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_SEMA_SURUM")).toInt(),
             int(standin::demo::schemaScriptNames().size()));
    QVERIFY(StandinServer::scalar(db, QStringLiteral("SELECT COUNT(*) FROM dbo.TBLSTOKBIL")).isValid());
}

// Runs under a QCoreApplication without a GUI, which is enough for the QSqlDatabase connections
// used here.
QTEST_GUILESS_MAIN(TestSchemaScripts)
#include "tst_schema_scripts.moc"
