// Requests through QODBC and FreeTDS: procedures with output parameters,
// sp_executesql, several result sets, row counts, server errors with their
// text, transactions, and cancelling a running query.
#include "StandinServer.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <optional>

#include <sql.h>
#include <sqlext.h>

namespace {

// Used both as input and as the expected output, so each round trip shows whether character data
// outside ASCII comes back through procedures, sp_executesql and output parameters with nothing
// lost.
const QString kTurkish = QStringLiteral("Çıktı: ŞĞİ öçü");
// The driver's codes of time(n) and datetimeoffset(n) columns and parameters.
constexpr int kSqlSsTime2 = -154;
constexpr int kSqlSsTimestampOffset = -155;

// A procedure of the test: one result set, two output parameters and a
// return status, so every part of a procedure reply is exercised.
standin::ProcedureDef testProcedure() {
    standin::ProcedureDef def;
    // Registered in the company database, so the unqualified {call ap_TdsDeneme} texts below
    // resolve only while the connection's current database is that one.
    def.database = StandinServer::companyDatabase();
    def.name = QStringLiteral("ap_TdsDeneme");
    // Entries follow the order of the ? placeholders in the {call} texts; the sixth field is true
    // just for @Toplam and @Mesaj, the two outputs the body sets.
    def.params = {
        {QStringLiteral("@Adet"), standin::SqlType::Int, 4, 10, 0, false, std::nullopt},
        {QStringLiteral("@Ad"), standin::SqlType::NVarChar, 50, 0, 0, false, std::nullopt},
        {QStringLiteral("@Toplam"), standin::SqlType::Int, 4, 10, 0, true, std::nullopt},
        {QStringLiteral("@Mesaj"), standin::SqlType::VarChar, 100, 0, 0, true, std::nullopt},
    };
    // std::get throws std::bad_variant_access unless the client's integer reached the engine as
    // the int64 alternative, so an @Adet held in another alternative fails the call here.
    def.native = [](standin::ProcedureContext& ctx) {
        const auto adet = std::get<std::int64_t>(ctx.arg(QStringLiteral("@Adet")));
        // The row has the name first and the count second; the tests read value(0) as text and
        // value(1) as an integer in that order.
        ctx.exec(QStringLiteral("SELECT @Ad AS ad, @Adet AS adet"),
                 {{QStringLiteral("@Ad"), ctx.arg(QStringLiteral("@Ad"))},
                  {QStringLiteral("@Adet"), standin::Value(adet)}});
        // @Toplam is ten times @Adet: binding 4 gives 40 in procedureWithOutputParameters, binding
        // 2 gives 20 in procedureReturnStatus.
        ctx.setOutput(QStringLiteral("@Toplam"), standin::Value(std::int64_t(adet * 10)));
        ctx.setOutput(QStringLiteral("@Mesaj"), standin::Value(kTurkish));
        // Return status 3 for a positive count, else 0; procedureReturnStatus binds 2 and so
        // expects 3 in its first placeholder.
        return adet > 0 ? 3 : 0;
    };
    return def;
}

// Output parameters of several types, each written back as the client
// declared it.
standin::ProcedureDef typesProcedure() {
    standin::ProcedureDef def;
    def.database = StandinServer::companyDatabase();
    def.name = QStringLiteral("ap_TdsTipler");
    // Every parameter made here is an output; precision 18 and scale 0 apply unless given, so only
    // @Tutar becomes (18,4) and only @Ad gets a length, 50.
    auto out = [](const char* name, standin::SqlType type, int length = 0, int precision = 18,
                  int scale = 0) {
        return standin::ProcParam{
            QString::fromLatin1(name), type, length, precision, scale, true, std::nullopt};
    };
    def.params = {
        out("@Oran", standin::SqlType::Float),     out("@Tutar", standin::SqlType::Decimal, 0, 18, 4),
        out("@Tarih", standin::SqlType::DateTime), out("@Aktif", standin::SqlType::Bit),
        out("@Sayac", standin::SqlType::BigInt),   out("@Ad", standin::SqlType::NVarChar, 50)};
    def.native = [](standin::ProcedureContext& ctx) {
        // Values are compared one for one in outputParameterTypes; 9000000000123 lies beyond the
        // 32-bit range, so @Sayac only checks out if the bigint path keeps all 64 bits.
        ctx.setOutput(QStringLiteral("@Oran"), standin::Value(0.175));
        // Four digits after the point fill the declared scale 4 of @Tutar exactly.
        ctx.setOutput(QStringLiteral("@Tutar"), standin::Value(98765.4321));
        ctx.setOutput(QStringLiteral("@Tarih"),
                      standin::Value(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58))));
        ctx.setOutput(QStringLiteral("@Aktif"), standin::Value(true));
        ctx.setOutput(QStringLiteral("@Sayac"), standin::Value(std::int64_t(9000000000123LL)));
        ctx.setOutput(QStringLiteral("@Ad"), standin::Value(QStringLiteral("Ali")));
        return 0;
    };
    return def;
}

// sp_executesql comes only from SQLExecDirect with bound parameters, which
// Qt never does; this drives unixODBC directly.
struct OdbcStatement {
    // The three handles start as null so the destructor frees only those that were actually
    // allocated, including after a failed connect where the statement handle is never made.
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    QString error;

    // Order matters: the environment gets ODBC 3 behaviour before the connection handle is
    // allocated from it, and the statement handle is made only after SQLDriverConnect succeeds; on
    // failure the first diagnostic goes to error and false is returned.
    bool connect(const QString& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        // The UTF-8 bytes live in a named local so the pointer handed to SQLDriverConnect stays
        // valid for the whole call.
        QByteArray cs = connectionString.toUtf8();
        const SQLRETURN r = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS,
                                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(r))
            return fail(SQL_HANDLE_DBC, dbc);
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        return true;
    }
    // The first column of the next row as text; empty with error set when
    // there is none.
    std::optional<QString> nextText() {
        // 128 bytes hold the longest text compared here; a longer value is cut by the driver,
        // which reports success with information, and SQL_SUCCEEDED accepts that.
        char buf[128] = {};
        SQLLEN got = 0;
        // Running out of rows (SQL_NO_DATA) counts as failure too; then there may be no diagnostic
        // record, and error is left empty because the text buffer starts zeroed.
        if (!SQL_SUCCEEDED(SQLFetch(stmt)) ||
            !SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, buf, sizeof buf, &got))) {
            fail(SQL_HANDLE_STMT, stmt);
            return std::nullopt;
        }
        // Bytes are read as Latin-1, so only ASCII results such as times and dates compare as
        // written.
        return QString::fromLatin1(buf);
    }
    // Stores the first diagnostic's message and always returns false, so callers can write return
    // fail(...) or put it after || in a check where it runs only once the left side has failed.
    bool fail(SQLSMALLINT type, SQLHANDLE h) {
        SQLCHAR state[6] = {};
        SQLCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        // SQLSTATE and the native code are fetched but dropped; only the message text is kept, cut
        // at 1024 bytes.
        SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len);
        error = QString::fromUtf8(reinterpret_cast<char*>(text));
        return false;
    }
    // Frees in the order ODBC needs: the statement before the connection, disconnect before
    // freeing the connection, and the environment last.
    ~OdbcStatement() {
        if (stmt)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (dbc) {
            SQLDisconnect(dbc);
            SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        }
        if (env)
            SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

} // namespace

// Most tests share one server and the connection named "requests"; tests that need a time-out open
// their own QODBC connection with Timeout=1, and those that need driver details or sp_executesql
// use OdbcStatement. Tables made on the server persist between tests and data rows.
class TestTdsRequests : public QObject {
    Q_OBJECT
private slots:
    // The server must be valid before procedures are registered, and both are registered before
    // the shared connection opens.
    void initTestCase() {
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        m_server->engine().registerProcedure(testProcedure());
        m_server->engine().registerProcedure(typesProcedure());
        m_db = m_server->openDatabase(QStringLiteral("requests"));
        QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().text()));
    }
    // Close, drop the held QSqlDatabase, then remove the connection: Qt warns when a connection is
    // removed while a QSqlDatabase still refers to it. The server goes last so the connection ends
    // before its peer does.
    void cleanupTestCase() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("requests"));
        m_server.reset();
    }

    // {call} is an RPC by name: result set, RETURNSTATUS, then one
    // RETURNVALUE per output parameter in order.
    void procedureWithOutputParameters() {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // Four placeholders in the procedure's parameter order: two inputs, then @Toplam and
        // @Mesaj.
        QVERIFY(q.prepare(QStringLiteral("{call ap_TdsDeneme(?, ?, ?, ?)}")));
        q.bindValue(0, 4);
        q.bindValue(1, kTurkish);
        // The int 0 only gives the output its type; the value read back after exec replaces it.
        q.bindValue(2, 0, QSql::Out);
        // A placeholder of 100 characters matches the declared length of @Mesaj; the text that
        // comes back may keep padding, hence trimmed() below.
        q.bindValue(3, QString(100, QLatin1Char(' ')), QSql::Out);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // Exactly one row: the name and count echoed by the procedure body.
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), kTurkish);
        QCOMPARE(q.value(1).toInt(), 4);
        QVERIFY(!q.next());
        QCOMPARE(q.boundValue(2).toInt(), 40);
        // Qt hands a character output back as the driver's UTF-8 bytes.
        const QVariant message = q.boundValue(3);
        // Accepts either form the driver may give and trims padding before comparing.
        const QString text = message.typeId() == QMetaType::QByteArray
                                 ? QString::fromUtf8(message.toByteArray().constData()).trimmed()
                                 : message.toString().trimmed();
        QCOMPARE(text, kTurkish);
    }

    // The initial bound value of each output (double, double for decimal, QDateTime, bool,
    // qlonglong, string) sets the C type the driver is asked to write back.
    void outputParameterTypes() {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        QVERIFY(q.prepare(QStringLiteral("{call ap_TdsTipler(?, ?, ?, ?, ?, ?)}")));
        q.bindValue(0, 0.0, QSql::Out);
        q.bindValue(1, 0.0, QSql::Out);
        q.bindValue(2, QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QSql::Out);
        q.bindValue(3, false, QSql::Out);
        q.bindValue(4, qlonglong(0), QSql::Out);
        q.bindValue(5, QString(50, QLatin1Char(' ')), QSql::Out);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // Reading to the end of the reply places the output values, which ODBC makes available
        // only after all results, before boundValue is read.
        while (q.next()) {
        }
        QCOMPARE(q.boundValue(0).toDouble(), 0.175);
        // The decimal(18,4) value comes back as a double, so it is compared as one.
        QCOMPARE(q.boundValue(1).toDouble(), 98765.4321);
        QCOMPARE(q.boundValue(2).toDateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58)));
        QCOMPARE(q.boundValue(3).toBool(), true);
        QCOMPARE(q.boundValue(4).toLongLong(), 9000000000123LL);
        const QVariant name = q.boundValue(5);
        QCOMPARE(name.typeId() == QMetaType::QByteArray
                     ? QString::fromUtf8(name.toByteArray().constData()).trimmed()
                     : name.toString().trimmed(),
                 QStringLiteral("Ali"));
    }

    void procedureReturnStatus() {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // The leading ? receives the return status, so every procedure parameter moves up one
        // index compared with procedureWithOutputParameters.
        QVERIFY(q.prepare(QStringLiteral("{? = call ap_TdsDeneme(?, ?, ?, ?)}")));
        // -1 only fixes the type; since 2 is positive the procedure returns 3, so a value never
        // written back would fail the comparison.
        q.bindValue(0, -1, QSql::Out);
        q.bindValue(1, 2);
        q.bindValue(2, QStringLiteral("x"));
        q.bindValue(3, 0, QSql::Out);
        q.bindValue(4, QString(100, QLatin1Char(' ')), QSql::Out);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        while (q.next()) {
        }
        QCOMPARE(q.boundValue(0).toInt(), 3);
        // @Toplam is index 3 here: 2 * 10 = 20.
        QCOMPARE(q.boundValue(3).toInt(), 20);
    }

    void unknownProcedure() {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        QVERIFY(q.prepare(QStringLiteral("{call ap_YokBoyle(?)}")));
        q.bindValue(0, 1);
        // Preparing succeeds; the missing procedure shows only when the RPC runs.
        QVERIFY(!q.exec());
        QVERIFY2(q.lastError().text().contains(QStringLiteral("ap_YokBoyle")),
                 qPrintable(q.lastError().text()));
        // A plain query afterwards shows the failed RPC left the connection usable.
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT 5")).toInt(), 5);
    }

    // SQLExecDirect with parameters is sp_executesql (RPC id 10).
    void executeSqlWithParameters() {
        OdbcStatement s;
        QVERIFY2(s.connect(m_server->connectionString()), qPrintable(s.error));
        // 21 doubles to the 42 checked below; numberLen is neither SQL_NULL_DATA nor used as a
        // length for a fixed-size C type.
        SQLINTEGER number = 21;
        SQLLEN numberLen = 0;
        QByteArray text = kTurkish.toUtf8();
        // The length is in UTF-8 bytes, not characters, and fits the column size of 100.
        SQLLEN textLen = text.size();
        SQLBindParameter(s.stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &number, 0, &numberLen);
        SQLBindParameter(s.stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0, text.data(),
                         text.size(), &textLen);
        // Fields are year, month, day, hour, minute, second and fraction in nanoseconds: 123000000
        // is .123 s. Precision 23 with scale 3 matches the 23-character style 121 text compared
        // below, and 29 February 2024 is a leap day.
        SQL_TIMESTAMP_STRUCT stamp{2024, 2, 29, 13, 45, 30, 123000000};
        SQLLEN stampLen = sizeof stamp;
        SQLBindParameter(s.stmt, 3, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &stamp,
                         0, &stampLen);
        // A decimal parameter goes as NUMERICN with its precision and scale.
        char amount[] = "1234.56";
        // SQL_NTS lets the driver find the length at the zero; 1234.56 as decimal(10,2) doubled
        // gives the 2469.12 checked below.
        SQLLEN amountLen = SQL_NTS;
        SQLBindParameter(s.stmt, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 10, 2, amount, sizeof amount,
                         &amountLen);
        // Placeholders are numbered left to right, matching parameters 1 to 4 bound above.
        QByteArray sql(
            "SELECT ? * 2 AS iki_kat, ? AS metin, CONVERT(varchar(23), ?, 121) AS an, ? * 2 AS tutar");
        const SQLRETURN r = SQLExecDirect(s.stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        // fail runs only when SQLExecDirect failed, so error holds the driver's message.
        QVERIFY2(SQL_SUCCEEDED(r) || s.fail(SQL_HANDLE_STMT, s.stmt), qPrintable(s.error));
        QVERIFY(SQL_SUCCEEDED(SQLFetch(s.stmt)));
        SQLINTEGER twice = 0;
        SQLLEN ind = 0;
        QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 1, SQL_C_SLONG, &twice, 0, &ind)));
        QCOMPARE(twice, 42);
        char back[256] = {};
        QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 2, SQL_C_CHAR, back, sizeof back, &ind)));
        // The text went out as UTF-8 bytes and is read back as the same bytes, so it is decoded as
        // UTF-8.
        QCOMPARE(QString::fromUtf8(back), kTurkish);
        char when[64] = {};
        QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 3, SQL_C_CHAR, when, sizeof when, &ind)));
        QCOMPARE(QString::fromLatin1(when), QStringLiteral("2024-02-29 13:45:30.123"));
        double twiceAmount = 0;
        QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 4, SQL_C_DOUBLE, &twiceAmount, 0, &ind)));
        QCOMPARE(twiceAmount, 2469.12);
        // The statement yields exactly one row.
        QCOMPARE(SQLFetch(s.stmt), SQLRETURN(SQL_NO_DATA));
    }

    // Asking for the result's columns between prepare and execute makes
    // FreeTDS use sp_prepare and then sp_execute; executing again reuses the
    // handle.
    void prepareThenExecute() {
        OdbcStatement s;
        QVERIFY2(s.connect(m_server->connectionString()), qPrintable(s.error));
        QByteArray sql("SELECT ? * 3 AS uc_kat");
        // The statement is only prepared here; parameter 1 is bound afterwards and read at each
        // execute.
        QVERIFY(SQL_SUCCEEDED(SQLPrepare(s.stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)));
        SQLINTEGER number = 0;
        SQLLEN numberLen = 0;
        SQLBindParameter(s.stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &number, 0, &numberLen);
        SQLSMALLINT columns = -1;
        // Only the call matters here; the column count it returns is not checked.
        QVERIFY(SQL_SUCCEEDED(SQLNumResultCols(s.stmt, &columns)));
        // Two runs on one prepared handle: 5 gives 15 and 11 gives 33.
        for (int value : {5, 11}) {
            // The binding is by address, so the new value in number is what the next SQLExecute
            // sends.
            number = value;
            const SQLRETURN r = SQLExecute(s.stmt);
            QVERIFY2(SQL_SUCCEEDED(r) || s.fail(SQL_HANDLE_STMT, s.stmt), qPrintable(s.error));
            QVERIFY(SQL_SUCCEEDED(SQLFetch(s.stmt)));
            SQLINTEGER result = 0;
            SQLLEN ind = 0;
            QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 1, SQL_C_SLONG, &result, 0, &ind)));
            QCOMPARE(result, value * 3);
            // Without closing the cursor the statement still holds a result, and the next
            // SQLExecute would fail with an invalid cursor state.
            SQLCloseCursor(s.stmt);
        }
    }

    // USE answers with ENVCHANGE; FreeTDS follows it.
    void useSwitchesDatabase() {
        // The switch succeeds if DB_NAME() then reports the other database.
        QVERIFY(StandinServer::query(m_db, QStringLiteral("USE %1").arg(StandinServer::erpDatabase()))
                    .isActive());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT DB_NAME()")).toString(),
                 StandinServer::erpDatabase());
        // Switching back matters beyond this test: the procedures live in the company database and
        // catalogueQueries expects it as TABLE_CATALOG.
        QVERIFY(StandinServer::query(m_db, QStringLiteral("USE %1").arg(StandinServer::companyDatabase()))
                    .isActive());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT DB_NAME()")).toString(),
                 StandinServer::companyDatabase());
        // A USE of an unknown database fails and the current database stays as it was.
        QSqlQuery bad = StandinServer::query(m_db, QStringLiteral("USE YOKBOYLEDB"));
        QVERIFY(!bad.isActive());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT DB_NAME()")).toString(),
                 StandinServer::companyDatabase());
    }

    void severalResultSets() {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        QVERIFY2(q.exec(QStringLiteral("SELECT 1 AS a; SELECT N'iki' AS b, 2 AS c")),
                 qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // FreeTDS reports the first statement's count as a result of its own
        // when its rows were not all read; read them, as the client does.
        QVERIFY(!q.next());
        // The second SELECT's result has two columns.
        QVERIFY(q.nextResult());
        QCOMPARE(q.record().count(), 2);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("iki"));
        QCOMPARE(q.value(1).toInt(), 2);
        QVERIFY(!q.next());
        // Two statements give two results and no third.
        QVERIFY(!q.nextResult());
    }

    void rowCounts() {
        // Created without DROP; the table is new because the server starts fresh in initTestCase.
        QVERIFY(StandinServer::query(m_db, QStringLiteral("CREATE TABLE tds_sayim (n int)")).isActive());
        QSqlQuery ins =
            StandinServer::query(m_db, QStringLiteral("INSERT INTO tds_sayim VALUES (1), (2), (3)"));
        QVERIFY2(ins.isActive(), qPrintable(ins.lastError().text()));
        // Three VALUES rows report 3 affected.
        QCOMPARE(ins.numRowsAffected(), 3);
        QSqlQuery upd = StandinServer::query(
            m_db, QStringLiteral("UPDATE tds_sayim SET n = n + ? WHERE n >= ?"), {10, 2});
        QVERIFY2(upd.isActive(), qPrintable(upd.lastError().text()));
        QCOMPARE(upd.numRowsAffected(), 2);
    }

    void serverErrorReachesClient_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown table") << QStringLiteral("SELECT * FROM tds_yok_tablo")
                                       << QStringLiteral("Invalid object name 'tds_yok_tablo'.");
        QTest::newRow("raiserror") << QStringLiteral("RAISERROR('Sipariş limiti aşıldı', 16, 1)")
                                   << QStringLiteral("Sipariş limiti aşıldı");
        QTest::newRow("divide by zero") << QStringLiteral("SELECT 1 / 0") << QStringLiteral("Divide by zero");
    }
    // contains() rather than equality, since the client's message may carry more text around the
    // server's.
    void serverErrorReachesClient() {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QSqlQuery q = StandinServer::query(m_db, sql);
        QVERIFY(!q.isActive());
        QVERIFY2(q.lastError().text().contains(text), qPrintable(q.lastError().text()));
        // The connection stays usable.
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT 11")).toInt(), 11);
    }

    void transactions() {
        QVERIFY(StandinServer::query(m_db, QStringLiteral("CREATE TABLE tds_islem (n int)")).isActive());
        // Qt's transaction(); the insert inside it is undone by rollback(), so the count is 0.
        QVERIFY(m_db.transaction());
        QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO tds_islem VALUES (1)")).isActive());
        QVERIFY(m_db.rollback());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_islem")).toInt(), 0);
        QVERIFY(m_db.transaction());
        QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO tds_islem VALUES (2)")).isActive());
        // Only the second transaction commits, so exactly one row remains.
        QVERIFY(m_db.commit());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_islem")).toInt(), 1);
    }

    // SAVE TRANSACTION and ROLLBACK TRANSACTION name: back to a savepoint
    // the work before it stays and the transaction goes on; the
    // transaction's own name rolls back everything; an unknown name is an
    // error that leaves the transaction as it was.
    void savepoints_data() {
        QTest::addColumn<QString>("batch"); // runs first
        QTest::addColumn<QString>("last");  // then this, alone: its error reaches the client
        QTest::addColumn<int>("error");     // of last; 0: none
        QTest::addColumn<QString>("rows");  // what the table holds once an open transaction commits
        // Row 2 is undone by the rollback to S1, row 3 is inserted after it, and COMMIT keeps 1
        // and 3.
        QTest::newRow("back to a savepoint")
            << "BEGIN TRAN T1 INSERT INTO tds_kayit VALUES (1) SAVE TRAN S1 INSERT INTO tds_kayit VALUES (2) "
               "ROLLBACK TRAN S1 INSERT INTO tds_kayit VALUES (3)"
            << "COMMIT" << 0 << "1,3";
        QTest::newRow("nested savepoints, back to the first")
            << "BEGIN TRAN INSERT INTO tds_kayit VALUES (1) SAVE TRAN A INSERT INTO tds_kayit VALUES (2) "
               "SAVE TRAN B INSERT INTO tds_kayit VALUES (3) ROLLBACK TRAN A"
            << "COMMIT" << 0 << "1";
        QTest::newRow("back to the inner one")
            << "BEGIN TRAN INSERT INTO tds_kayit VALUES (1) SAVE TRAN A INSERT INTO tds_kayit VALUES (2) "
               "SAVE TRAN B INSERT INTO tds_kayit VALUES (3) ROLLBACK TRAN B"
            << "COMMIT" << 0 << "1,2";
        QTest::newRow("savepoint name in a variable")
            << "DECLARE @ad varchar(32) = 'KAYIT' BEGIN TRAN INSERT INTO tds_kayit VALUES (1) SAVE TRAN @ad "
               "INSERT INTO tds_kayit VALUES (2) ROLLBACK TRAN @ad"
            << "COMMIT" << 0 << "1";
        // DIS names the transaction itself, so the rollback ends it entirely and the table stays
        // empty.
        QTest::newRow("the transaction's name rolls back all")
            << "BEGIN TRAN DIS INSERT INTO tds_kayit VALUES (1) SAVE TRAN S1 INSERT INTO tds_kayit VALUES (2)"
            << "ROLLBACK TRAN DIS" << 0 << "";
        // Each rollback to S undoes the insert before it yet keeps S, so the second rollback to S
        // succeeds and only 3 is committed.
        QTest::newRow("savepoint stays after a rollback to it")
            << "BEGIN TRAN SAVE TRAN S INSERT INTO tds_kayit VALUES (1) ROLLBACK TRAN S "
               "INSERT INTO tds_kayit VALUES (2) ROLLBACK TRAN S INSERT INTO tds_kayit VALUES (3)"
            << "COMMIT" << 0 << "3";
        // The failed rollback leaves the transaction open with row 1; the test then commits it, so
        // "1" remains.
        QTest::newRow("unknown name") << "BEGIN TRAN INSERT INTO tds_kayit VALUES (1)"
                                      << "ROLLBACK TRAN YOK" << 6401 << "1";
        // An empty batch is skipped, so SAVE TRAN runs with no transaction open.
        QTest::newRow("save outside a transaction") << ""
                                                    << "SAVE TRAN S" << 628 << "";
    }
    void savepoints() {
        QFETCH(QString, batch);
        QFETCH(QString, last);
        QFETCH(int, error);
        QFETCH(QString, rows);
        // Each data row starts with an empty tds_kayit.
        QVERIFY(StandinServer::query(
                    m_db, QStringLiteral("DROP TABLE IF EXISTS tds_kayit CREATE TABLE tds_kayit (n int)"))
                    .isActive());
        if (!batch.isEmpty())
            QVERIFY(StandinServer::query(m_db, batch).isActive());
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        // last runs alone so the error its reply carries is the one lastError() reports.
        const bool ok = q.exec(last);
        // Native code and text together, since the expected number is searched in both.
        const QString why = q.lastError().nativeErrorCode() + u' ' + q.lastError().text();
        // Releases the statement before the next query on the same connection.
        q.finish();
        // Whatever the error left open ends here, keeping its rows.
        const bool open = StandinServer::scalar(m_db, QStringLiteral("SELECT @@TRANCOUNT")).toInt() > 0;
        if (open)
            QVERIFY(StandinServer::query(m_db, QStringLiteral("COMMIT")).isActive());
        // Success is expected exactly when no error number is given.
        QCOMPARE(ok, error == 0);
        if (error)
            QVERIFY2(why.contains(QString::number(error)), qPrintable(why));
        // An unknown name leaves the transaction going on.
        QCOMPARE(open, error == 6401);
        QStringList kept;
        QSqlQuery all = StandinServer::query(m_db, QStringLiteral("SELECT n FROM tds_kayit ORDER BY n"));
        while (all.next())
            kept << all.value(0).toString();
        // An empty table joins to "", which matches the rows whose expected value is empty.
        QCOMPARE(kept.join(u','), rows);
    }

    // Reading one row of a long result and closing the statement sends an
    // attention while rows still stream; a short result is complete before
    // the attention arrives. Either way the next query works.
    void partialReadThenNextQuery_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("first");
        // The cross join gives 1000 × 1000 rows ordered by a.n, so the first row has n = 1 and
        // many rows remain unread when the statement closes.
        QTest::newRow("streaming") << QStringLiteral("SELECT a.n, b.t FROM tds_cok a, tds_cok b ORDER BY a.n")
                                   << 1;
        // Three rows, small enough to be complete before the attention.
        QTest::newRow("complete") << QStringLiteral("SELECT n, t FROM tds_cok WHERE n <= 3 ORDER BY n") << 1;
    }
    void partialReadThenNextQuery() {
        QFETCH(QString, sql);
        QFETCH(int, first);
        // A data-driven test runs once per row; the table is filled on the first row only and kept
        // for the rest.
        if (!m_filled) {
            QVERIFY(
                StandinServer::query(m_db, QStringLiteral("CREATE TABLE tds_cok (n int, t nvarchar(100))"))
                    .isActive());
            // 1000 rows with n from 1 to 1000, inserted one execute at a time.
            QVERIFY(fillRows(QStringLiteral("tds_cok"), 1000));
            // Every row gets the same longer nvarchar text so the streaming result carries many
            // bytes per row.
            QVERIFY(StandinServer::query(m_db,
                                         QStringLiteral("UPDATE tds_cok SET t = N'satır uzun bir metin ğüş'"))
                        .isActive());
            m_filled = true;
        }
        // Three rounds show that repeated cancels leave the connection in step each time.
        for (int round = 0; round < 3; ++round) {
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), first);
            // Closes the statement with rows still unread.
            q.finish();
            // The count must be this query's own 1000, not rows left over from the closed result.
            QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_cok")).toInt(),
                     1000);
        }
    }

    // The client's command time-out sends an attention while the query runs;
    // the server stops it and the connection serves the next query.
    void cancelLongQuery_data() {
        QTest::addColumn<bool>("prepared");
        QTest::newRow("batch") << false;
        // With a bound value the query takes the prepared path this row's name gives; without one
        // it is a plain batch.
        QTest::newRow("sp_prepexec") << true;
    }
    void cancelLongQuery() {
        QFETCH(bool, prepared);
        const QString name = QStringLiteral("timeout");
        {
            // A separate connection so the one-second time-out applies only here; the inner block
            // ends db and q before removeDatabase, which Qt warns about while a connection is
            // still used.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(m_server->connectionString() + QStringLiteral("Timeout=1;"));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            // 200 rows are made once, on the first data row, through this connection.
            if (!m_longFilled) {
                QVERIFY(StandinServer::query(db, QStringLiteral("CREATE TABLE tds_uzun (n int)")).isActive());
                QVERIFY(fillRows(QStringLiteral("tds_uzun"), 200, db));
                m_longFilled = true;
            }
            // Five copies of 200 rows make 200^5 = 320,000,000,000 combinations to count, far more
            // than can finish within the one-second time-out.
            const QString sql = QStringLiteral(
                "SELECT COUNT(*) FROM tds_uzun a, tds_uzun b, tds_uzun c, tds_uzun d, tds_uzun e");
            QElapsedTimer timer;
            timer.start();
            // a.n > 0 keeps every row, so both forms do the same amount of work.
            QSqlQuery q = prepared ? StandinServer::query(db, sql + QStringLiteral(" WHERE a.n > ?"), {0})
                                   : StandinServer::query(db, sql);
            const qint64 elapsed = timer.elapsed();
            QVERIFY(!q.isActive());
            const QString error = q.lastError().text();
            // Either message is accepted, since the client may report the cancel in either form.
            QVERIFY2(error.contains(QStringLiteral("Timeout expired")) ||
                         error.contains(QStringLiteral("cancel")),
                     qPrintable(error));
            // The elapsed time is only logged, not compared.
            qInfo("cancelled after %lld ms", elapsed);
            QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT 99")).toInt(), 99);
            // Of n = 1..200, exactly 100 are above 100; this shows a parameterised query works
            // after the cancel.
            QCOMPARE(
                StandinServer::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tds_uzun WHERE n > ?"), {100})
                    .toInt(),
                100);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // What Qt asks of the catalogue (SQLTables, SQLColumns, SQLPrimaryKeys
    // through sp_tables, sp_columns, sp_pkeys) describes the tables as they
    // were declared.
    void catalogueThroughQt() {
        QVERIFY(StandinServer::query(m_db,
                                     QStringLiteral("CREATE TABLE tds_katalog (ID int IDENTITY(1,1) PRIMARY "
                                                    "KEY, AD nvarchar(40) NOT NULL, TUTAR decimal(18,4), "
                                                    "TARIH datetime, KOD char(5))"))
                    .isActive());
        // TB_STOKSABIT and VW_CARI already exist on the server; the checks show that the Tables
        // listing holds base tables only and does not include STANDIN_MODULE.
        const QStringList tables = m_db.tables(QSql::Tables);
        QVERIFY2(tables.contains(QStringLiteral("tds_katalog")), qPrintable(tables.join(u' ')));
        QVERIFY(tables.contains(QStringLiteral("TB_STOKSABIT")));
        QVERIFY(!tables.contains(QStringLiteral("VW_CARI")));
        QVERIFY(!tables.contains(QStringLiteral("STANDIN_MODULE")));
        const QStringList views = m_db.tables(QSql::Views);
        QVERIFY2(views.contains(QStringLiteral("VW_CARI")), qPrintable(views.join(u' ')));
        QVERIFY(!views.contains(QStringLiteral("tds_katalog")));

        // Qt builds the record from the column catalogue: int, nvarchar(40), decimal(18,4),
        // datetime, char(5).
        const QSqlRecord record = m_db.record(QStringLiteral("tds_katalog"));
        QCOMPARE(record.count(), 5);
        QCOMPARE(record.fieldName(0), QStringLiteral("ID"));
        QCOMPARE(record.field(0).metaType().id(), QMetaType::Int);
        QCOMPARE(record.field(1).metaType().id(), QMetaType::QString);
        // The nvarchar length is counted in characters, 40, not bytes.
        QCOMPARE(record.field(1).length(), 40);
        QCOMPARE(record.field(1).requiredStatus(), QSqlField::Required);
        // decimal(18,4) maps to Double, with 18 as length and 4 as precision.
        QCOMPARE(record.field(2).metaType().id(), QMetaType::Double);
        QCOMPARE(record.field(2).length(), 18);
        QCOMPARE(record.field(2).precision(), 4);
        QCOMPARE(record.field(2).requiredStatus(), QSqlField::Optional);
        QCOMPARE(record.field(3).metaType().id(), QMetaType::QDateTime);
        QCOMPARE(record.fieldName(4), QStringLiteral("KOD"));
        QCOMPARE(record.field(4).length(), 5);

        // The primary key has one column, ID.
        const QSqlIndex key = m_db.primaryIndex(QStringLiteral("tds_katalog"));
        QCOMPARE(key.count(), 1);
        QCOMPARE(key.fieldName(0), QStringLiteral("ID"));
        // An unknown table gives an empty record rather than an error.
        QVERIFY(m_db.record(QStringLiteral("tds_yok")).isEmpty());
    }

    // The catalogue views, SERVERPROPERTY and @@OPTIONS as administrators
    // and tools query them.
    void catalogueQueries_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sys.tables")
            << "SELECT COUNT(*) FROM sys.tables WHERE name = 'TB_STOKSABIT' AND type = 'U'"
            << "1";
        QTest::newRow("sys.tables has no views") << "SELECT COUNT(*) FROM sys.tables WHERE name = 'VW_CARI'"
                                                 << "0";
        // The name differs in case from VW_CARI yet one row is expected, so the name comparison
        // ignores case.
        QTest::newRow("sys.views") << "SELECT COUNT(*) FROM sys.views WHERE name = 'Vw_CARI'"
                                   << "1";
        QTest::newRow("object_id agrees")
            << "SELECT COUNT(*) FROM sys.tables WHERE object_id = OBJECT_ID('dbo.TB_STOKSABIT')"
            << "1";
        // max_length is in bytes: nvarchar(40) takes 2 × 40 = 80, and NOT NULL makes is_nullable
        // 0, giving "AD:80:0".
        QTest::newRow("sys.columns") << "SELECT c.name + ':' + CAST(c.max_length AS varchar(10)) + ':' + "
                                        "CAST(c.is_nullable AS varchar(1)) "
                                        "FROM sys.columns c JOIN sys.tables t ON t.object_id = c.object_id "
                                        "WHERE t.name = 'tds_katalog2' AND c.column_id = 2"
                                     << "AD:80:0";
        QTest::newRow("sys.columns identity")
            << "SELECT name FROM sys.columns WHERE object_id = OBJECT_ID('tds_katalog2') AND is_identity = 1"
            << "ID";
        // The catalog is the company database, which useSwitchesDatabase restored as current.
        QTest::newRow("INFORMATION_SCHEMA.TABLES")
            << "SELECT TABLE_CATALOG + '.' + TABLE_SCHEMA + '.' + TABLE_TYPE FROM INFORMATION_SCHEMA.TABLES "
               "WHERE TABLE_NAME = 'tds_katalog2'"
            << StandinServer::companyDatabase() + QStringLiteral(".dbo.BASE TABLE");
        QTest::newRow("INFORMATION_SCHEMA.COLUMNS")
            << "SELECT DATA_TYPE + ':' + CAST(NUMERIC_PRECISION AS varchar(5)) + ',' + "
               "CAST(NUMERIC_SCALE AS varchar(5)) + ':' + IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS "
               "WHERE TABLE_NAME = 'tds_katalog2' AND COLUMN_NAME = 'TUTAR'"
            << "decimal:18,4:YES";
        // CHARACTER_MAXIMUM_LENGTH counts characters, so 40 where sys.columns gave 80 bytes.
        QTest::newRow("INFORMATION_SCHEMA.COLUMNS text")
            << "SELECT DATA_TYPE + ':' + CAST(CHARACTER_MAXIMUM_LENGTH AS varchar(5)) FROM "
               "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'tds_katalog2' AND ORDINAL_POSITION = 2"
            << "nvarchar:40";
        // Creating and querying in one batch shows the catalogue sees the new table at once.
        QTest::newRow("a new table shows at once")
            << "CREATE TABLE tds_katalog3 (n int) SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE "
               "TABLE_NAME = 'tds_katalog3'"
            << "1";
        QTest::newRow("ProductVersion") << "SELECT SERVERPROPERTY('ProductVersion')"
                                        << "15.0.2000.5";
        // The added 1 makes the expected 4 mean the property itself is 3, and shows it converts to
        // int.
        QTest::newRow("EngineEdition") << "SELECT CAST(SERVERPROPERTY('EngineEdition') AS int) + 1"
                                       << "4";
        QTest::newRow("Collation") << "SELECT SERVERPROPERTY('Collation')"
                                   << "Turkish_CI_AS";
        // ISNULL turns the NULL of an unknown property into the text 'NULL'.
        QTest::newRow("unknown property") << "SELECT ISNULL(SERVERPROPERTY('Yok'), 'NULL')"
                                          << "NULL";
        // Of the three bits 16384, 512 and 32, only 32 is set on a fresh ODBC connection.
        QTest::newRow("@@OPTIONS of an ODBC connection") << "SELECT @@OPTIONS & (16384 | 512 | 32)"
                                                         << "32";
        // After the three SETs the mask gives 16896 = 16384 + 512, with 32 cleared; the trailing
        // SETs restore the options, so later rows see the defaults again.
        QTest::newRow("@@OPTIONS follows SET")
            << "SET XACT_ABORT ON SET NOCOUNT ON SET ANSI_NULLS OFF SELECT @@OPTIONS & (16384 | 512 | 32) "
               "SET XACT_ABORT OFF SET NOCOUNT OFF SET ANSI_NULLS ON"
            << "16896";
    }
    void catalogueQueries() {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // Every data row runs this; IF OBJECT_ID IS NULL creates tds_katalog2 only on the first.
        QVERIFY(StandinServer::query(m_db, QStringLiteral("IF OBJECT_ID('tds_katalog2') IS NULL CREATE TABLE "
                                                          "tds_katalog2 (ID int IDENTITY PRIMARY KEY, AD "
                                                          "nvarchar(40) NOT NULL, TUTAR decimal(18,4))"))
                    .isActive());
        QSqlQuery q = StandinServer::query(m_db, sql);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QVERIFY2(q.next(), qPrintable(sql));
        // Only the first row's first value is compared, as text.
        QCOMPARE(q.value(0).toString(), expected);
    }

    // SET XACT_ABORT ON: a run-time error rolls back the whole transaction
    // and ends the batch; OFF: only the failing statement ends.
    void xactAbort_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("rows");   // what the table holds afterwards (an open transaction commits)
        QTest::addColumn<bool>("stillOpen"); // a transaction is still open after the batch
        // NOCOUNT: the error, not a first row count, is what the client sees first.
        const QString body = QStringLiteral("SET NOCOUNT ON BEGIN TRAN INSERT INTO tds_xact VALUES (1) "
                                            "INSERT INTO tds_xact VALUES (1) INSERT INTO tds_xact "
                                            "VALUES (3)");
        // The second insert repeats key 1; with XACT_ABORT ON the whole transaction is undone and
        // the batch ends, so nothing remains and none is open.
        QTest::newRow("on") << QStringLiteral("SET XACT_ABORT ON ") + body << 2627 << "" << false;
        // OFF: only the duplicate insert fails, 3 is still inserted and the transaction stays
        // open; the test commits it, so "1,3".
        QTest::newRow("off") << QStringLiteral("SET XACT_ABORT OFF ") + body << 2627 << "1,3" << true;
        QTest::newRow("on, conversion error")
            << "SET XACT_ABORT ON SET NOCOUNT ON BEGIN TRAN INSERT INTO tds_xact VALUES (1) INSERT INTO "
               "tds_xact VALUES (CAST('x' AS int))"
            << 245 << "" << false;
        // RAISERROR ends neither batch nor transaction even with XACT_ABORT ON, so 2 is inserted
        // and the commit keeps "1,2".
        QTest::newRow("on, RAISERROR leaves the transaction")
            << "SET XACT_ABORT ON SET NOCOUNT ON BEGIN TRAN INSERT INTO tds_xact VALUES (1) RAISERROR('dur', "
               "16, 1) INSERT INTO tds_xact VALUES (2)"
            << 50000 << "1,2" << true;
        // Without a transaction the first insert commits on its own, the duplicate ends the batch,
        // and 3 is never inserted: "1".
        QTest::newRow("on, no transaction: the batch ends")
            << "SET XACT_ABORT ON SET NOCOUNT ON INSERT INTO tds_xact VALUES (1) INSERT INTO tds_xact VALUES "
               "(1) INSERT INTO tds_xact VALUES (3)"
            << 2627 << "1" << false;
    }
    void xactAbort() {
        QFETCH(QString, batch);
        QFETCH(int, error);
        QFETCH(QString, rows);
        QFETCH(bool, stillOpen);
        // The primary key makes the repeated VALUES (1) fail; the table is rebuilt for every data
        // row.
        QVERIFY(
            StandinServer::query(m_db, QStringLiteral("DROP TABLE IF EXISTS tds_xact CREATE TABLE tds_xact "
                                                      "(n int PRIMARY KEY)"))
                .isActive());
        QString why;
        {
            // Gone before the next statement: the rest of the batch's reply goes with it.
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            // The result of exec is not checked; the expected number is looked for in the error
            // instead.
            q.exec(batch);
            why = q.lastError().nativeErrorCode() + u' ' + q.lastError().text();
        }
        QVERIFY2(why.contains(QString::number(error)), qPrintable(why));
        // Whatever transaction the batch left open is committed so its rows can be counted.
        const bool open = StandinServer::scalar(m_db, QStringLiteral("SELECT @@TRANCOUNT")).toInt() > 0;
        if (open)
            QVERIFY(StandinServer::query(m_db, QStringLiteral("COMMIT")).isActive());
        // SET options outlive the batch on this connection, so both are turned off before the next
        // test.
        const QSqlQuery reset =
            StandinServer::query(m_db, QStringLiteral("SET XACT_ABORT OFF SET NOCOUNT OFF"));
        QVERIFY2(reset.isActive(), qPrintable(reset.lastError().text()));
        QCOMPARE(open, stillOpen);
        QStringList kept;
        QSqlQuery all = StandinServer::query(m_db, QStringLiteral("SELECT n FROM tds_xact ORDER BY n"));
        while (all.next())
            kept << all.value(0).toString();
        QCOMPARE(kept.join(u','), rows);
    }

    // A transaction Qt began (a transaction-manager request) that an error
    // under XACT_ABORT ON rolled back: the rows are gone and the connection
    // goes on, its next transaction working.
    void xactAbortEndsClientTransaction() {
        QVERIFY(
            StandinServer::query(m_db, QStringLiteral("DROP TABLE IF EXISTS tds_xact CREATE TABLE tds_xact "
                                                      "(n int PRIMARY KEY)"))
                .isActive());
        QVERIFY(StandinServer::query(m_db, QStringLiteral("SET XACT_ABORT ON")).isActive());
        // Qt starts the transaction through the driver rather than with a BEGIN TRAN in the SQL.
        QVERIFY(m_db.transaction());
        QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO tds_xact VALUES (1)")).isActive());
        // The duplicate key fails, and under XACT_ABORT ON the server rolls back the whole
        // transaction.
        QVERIFY(!StandinServer::query(m_db, QStringLiteral("INSERT INTO tds_xact VALUES (1)")).isActive());
        // The server already holds no transaction once the error has rolled it back.
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT @@TRANCOUNT")).toInt(), 0);
        // The client side still ends its transaction; the result is not checked because the server
        // has none left to undo.
        m_db.rollback();
        QVERIFY(StandinServer::query(m_db, QStringLiteral("SET XACT_ABORT OFF")).isActive());
        // Row 1 went with the rolled-back transaction.
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_xact")).toInt(), 0);
        // A fresh transaction commits normally, leaving exactly one row.
        QVERIFY(m_db.transaction());
        QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO tds_xact VALUES (2)")).isActive());
        QVERIFY(m_db.commit());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_xact")).toInt(), 1);
    }

    // WAITFOR DELAY waits; the client's command time-out (an attention)
    // ends the wait at once and the connection serves the next query.
    void waitFor_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("error"); // empty: the statement completes
        // 200 ms is well under the one-second time-out, so the SELECT runs.
        QTest::newRow("short delay") << "WAITFOR DELAY '00:00:00.200' SELECT 5"
                                     << "";
        QTest::newRow("delay in a variable")
            << "DECLARE @d varchar(12) = '00:00:00.100' WAITFOR DELAY @d SELECT 5"
            << "";
        // Text that is not a time fails with error 148 rather than waiting.
        QTest::newRow("bad time text") << "WAITFOR DELAY 'yarın' SELECT 5"
                                       << "148";
        // A one-minute wait outlasts Timeout=1, so the client cancels it.
        QTest::newRow("cancelled by the time-out") << "WAITFOR DELAY '00:01:00' SELECT 5"
                                                   << "Timeout expired";
        // The wait inside EXEC(...) must be cancelled too, not only one in the batch itself.
        QTest::newRow("cancelled inside dynamic SQL") << "EXEC('WAITFOR DELAY ''00:01:00''') SELECT 5"
                                                      << "Timeout expired";
    }
    void waitFor() {
        QFETCH(QString, sql);
        QFETCH(QString, error);
        const QString name = QStringLiteral("waitfor");
        {
            // A connection of its own carrying Timeout=1; the inner block ends db and q before
            // removeDatabase.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(m_server->connectionString() + QStringLiteral("Timeout=1;"));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q = StandinServer::query(db, sql);
            // Native code and text together, so both "148" and "Timeout expired" can be found in
            // it.
            const QString why = q.lastError().nativeErrorCode() + u' ' + q.lastError().text();
            if (error.isEmpty()) {
                QVERIFY2(q.isActive(), qPrintable(why));
                QVERIFY(q.next());
                QCOMPARE(q.value(0).toInt(), 5);
            } else {
                QVERIFY(!q.isActive());
                QVERIFY2(why.contains(error), qPrintable(why));
            }
            // Ends the statement, whether it succeeded or not, before the next query.
            q.finish();
            // Had the wait gone on, the driver would have dropped the
            // connection for want of an acknowledgement.
            QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT 99")).toInt(), 99);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    // SELECT of a variable alone has the variable's declared type; char,
    // nchar and binary values are padded to their length, in variables,
    // conversions and table columns alike.
    void declaredTypes_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("odbcType"); // as the driver describes the column (QSqlField::typeID)
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("length"); // of the column; -1: not checked
        QTest::addColumn<int>("precision");
        // Each row gives the ODBC type code, the value as text, and the length and precision to
        // check, where -1 skips the check.
        QTest::newRow("bit") << "DECLARE @p bit = 1 SELECT @p" << SQL_BIT << "1" << -1 << -1;
        QTest::newRow("bigint") << "DECLARE @p bigint = 9000000000123 SELECT @p" << SQL_BIGINT
                                << "9000000000123" << -1 << -1;
        // datetime keeps 1/300 s, as on SQL Server: .789 is .790.
        QTest::newRow("datetime") << "DECLARE @p datetime = '2026-03-10 14:05:06.789' SELECT @p"
                                  << SQL_TYPE_TIMESTAMP << "2026-03-10T14:05:06.790" << -1 << -1;
        // The value prints as "12.5"; the declared 18 and 4 must reach the field's length and
        // precision.
        QTest::newRow("decimal(18,4)")
            << "DECLARE @p decimal(18,4) = 12.5 SELECT @p AS tutar" << SQL_NUMERIC << "12.5" << 18 << 4;
        QTest::newRow("varchar(10)") << "DECLARE @p varchar(10) = 'abc' SELECT @p" << SQL_VARCHAR << "abc"
                                     << 10 << -1;
        // 'ab' in char(5) is padded to five characters with three spaces.
        QTest::newRow("char(5) variable")
            << "DECLARE @p char(5) = 'ab' SELECT @p" << SQL_CHAR << "ab   " << 5 << -1;
        QTest::newRow("nchar(3) variable")
            << "DECLARE @p nchar(3) = N'ş' SELECT @p" << SQL_WCHAR << "ş  " << 3 << -1;
        // The padded cast keeps its spaces in the concatenation, and the result is described as
        // SQL_WVARCHAR.
        QTest::newRow("char cast") << "SELECT CAST('ab' AS char(4)) + '|'" << SQL_WVARCHAR << "ab  |" << -1
                                   << -1;
        // LEN ignores trailing spaces (2) while DATALENGTH counts them (4).
        QTest::newRow("char length") << "SELECT CAST(LEN(CAST('ab' AS char(4))) AS varchar(5)) + ',' + "
                                        "CAST(DATALENGTH(CAST('ab' AS char(4))) AS varchar(5))"
                                     << SQL_WVARCHAR << "2,4" << -1 << -1;
        // binary(4) pads with zero bytes on the right, so 0x0102 becomes 01020000 in hex.
        QTest::newRow("binary(4)") << "SELECT CAST(0x0102 AS binary(4))" << SQL_BINARY << "01020000" << 4
                                   << -1;
        QTest::newRow("char column")
            << "DROP TABLE IF EXISTS tds_sabit CREATE TABLE tds_sabit (k char(5), n nchar(3)) "
               "INSERT INTO tds_sabit VALUES ('ab', N'ç') SELECT k FROM tds_sabit WHERE k = 'ab'"
            << SQL_CHAR << "ab   " << 5 << -1;
        QTest::newRow("nchar column")
            << "DROP TABLE IF EXISTS tds_sabit CREATE TABLE tds_sabit (k char(5), n nchar(3)) "
               "INSERT INTO tds_sabit VALUES ('ab', N'ç') SELECT n FROM tds_sabit"
            << SQL_WCHAR << "ç  " << 3 << -1;
        // SELECT ... INTO makes its columns of the types the query gives.
        const QString kaynak = QStringLiteral(
            "DROP TABLE IF EXISTS tds_kaynak CREATE TABLE tds_kaynak (t datetime, d decimal(18,2), k "
            "varchar(8)) INSERT INTO tds_kaynak VALUES ('2026-03-10 14:05:06', 12.25, 'ab') ");
        // SELECT * INTO keeps datetime; the source has no milliseconds, hence .000.
        QTest::newRow("select into: a datetime column")
            << kaynak + QStringLiteral("SELECT * INTO #tds_kopya FROM tds_kaynak SELECT t FROM #tds_kopya "
                                       "DROP TABLE #tds_kopya")
            << SQL_TYPE_TIMESTAMP << "2026-03-10T14:05:06.000" << -1 << -1;
        // The copied decimal(18,2) column keeps 18 and 2 as length and precision.
        QTest::newRow("select into: decimal, summed")
            << kaynak + QStringLiteral("SELECT d INTO #tds_kopya FROM tds_kaynak SELECT d FROM #tds_kopya "
                                       "DROP TABLE #tds_kopya")
            << SQL_NUMERIC << "12.25" << 18 << 2;
        // y is DATEADD(day, 1, t): 2026-03-10 becomes 2026-03-11, still datetime.
        QTest::newRow("select into: an expression's type")
            << kaynak +
                   QStringLiteral(
                       "SELECT CAST(k AS varchar(5)) + 'x' AS e, DATEADD(day, 1, t) AS y INTO #tds_kopya "
                       "FROM tds_kaynak SELECT y FROM #tds_kopya DROP TABLE #tds_kopya")
            << SQL_TYPE_TIMESTAMP << "2026-03-11T14:05:06.000" << -1 << -1;
        // Any value is accepted; only the column type copied from the view is checked.
        QTest::newRow("select into: a view's columns")
            << QStringLiteral(
                   "SELECT * INTO #tds_kopya FROM VW_SEPET SELECT TOP 1 kayit_zamani FROM #tds_kopya "
                   "WHERE kayit_zamani IS NOT NULL DROP TABLE #tds_kopya")
            << SQL_TYPE_TIMESTAMP << "*" << -1 << -1;
    }
    void declaredTypes() {
        QFETCH(QString, sql);
        QFETCH(int, odbcType);
        QFETCH(QString, value);
        QFETCH(int, length);
        QFETCH(int, precision);
        // NOCOUNT keeps row counts from the setup statements in a row's batch ahead of the SELECT,
        // so the first result is the SELECT's.
        QSqlQuery q = StandinServer::query(m_db, QStringLiteral("SET NOCOUNT ON ") + sql);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        const QVariant v = q.value(0);
        // Binary values compare as hex text, timestamps as ISO text with milliseconds, and
        // everything else through toString.
        const QString text = odbcType == SQL_BINARY           ? QString::fromLatin1(v.toByteArray().toHex())
                             : odbcType == SQL_TYPE_TIMESTAMP ? v.toDateTime().toString(Qt::ISODateWithMs)
                                                              : v.toString();
        // An expected value of "*" skips the value check.
        if (value != u'*') // "*": any value
            QCOMPARE(text, value);
        const QSqlField field = q.record().field(0);
        // ODBC 2 applications see timestamps as SQL_TIMESTAMP (11).
        QCOMPARE(field.typeID() == SQL_TIMESTAMP ? int(SQL_TYPE_TIMESTAMP) : field.typeID(), odbcType);
        if (length >= 0)
            QCOMPARE(field.length(), length);
        if (precision >= 0)
            QCOMPARE(field.precision(), precision);
        q.finish();
        // NOCOUNT stays set on the connection otherwise, and rowCounts-style checks rely on
        // counts.
        QVERIFY(StandinServer::query(m_db, QStringLiteral("SET NOCOUNT OFF")).isActive());
    }

    // Scalar functions in T-SQL: created, altered and dropped by a client,
    // called from queries, from each other and from procedures.
    void scalarFunctions_data() {
        QTest::addColumn<QStringList>("batches"); // run in order; the last one's first value counts
        QTest::addColumn<QString>("expected");    // or the error number
        const QString square =
            QStringLiteral("CREATE OR ALTER FUNCTION dbo.tf_Kare (@n INT) RETURNS INT AS BEGIN "
                           "RETURN @n * @n END");
        // 7 × 7 = 49.
        QTest::newRow("plain") << QStringList{square, QStringLiteral("SELECT dbo.tf_Kare(7)")} << "49";
        // The squares are 1, 4 and 9; the WHERE keeps those above 1, so 4 + 9 = 13.
        QTest::newRow("in a query over rows")
            << QStringList{square,
                           QStringLiteral(
                               "SELECT SUM(dbo.tf_Kare(n)) FROM (SELECT 1 AS n UNION ALL SELECT 2 UNION "
                               "ALL SELECT 3) x WHERE dbo.tf_Kare(n) > 1")}
            << "13";
        // No customer has the code 'YOK-BOYLE', giving 'yok'; the first existing code gives 'var'.
        QTest::newRow("body with a query and flow")
            << QStringList{QStringLiteral("CREATE OR ALTER FUNCTION dbo.tf_Kac (@kod VARCHAR(35)) RETURNS "
                                          "VARCHAR(10) AS BEGIN DECLARE @n INT = (SELECT COUNT(*) FROM "
                                          "dbo.TB_CARISABIT WHERE CARI_KOD = @kod) IF @n = 0 RETURN 'yok' "
                                          "RETURN 'var' END"),
                           QStringLiteral("SELECT dbo.tf_Kac('YOK-BOYLE') + ',' + dbo.tf_Kac((SELECT TOP 1 "
                                          "CARI_KOD FROM TB_CARISABIT))")}
            << "yok,var";
        // 'abcdef' is cut to the declared VARCHAR(3), giving 'abc'.
        QTest::newRow("the declared result type")
            << QStringList{QStringLiteral(
                               "CREATE OR ALTER FUNCTION dbo.tf_Kisa () RETURNS VARCHAR(3) AS BEGIN "
                               "RETURN 'abcdef' END"),
                           QStringLiteral("SELECT dbo.tf_Kisa()")}
            << "abc";
        // The function calls the other one: 3 × 3 × 3 = 27.
        QTest::newRow("nested")
            << QStringList{square,
                           QStringLiteral("CREATE OR ALTER FUNCTION dbo.tf_Kup (@n INT) RETURNS INT AS BEGIN "
                                          "RETURN dbo.tf_Kare(@n) * @n END"),
                           QStringLiteral("SELECT dbo.tf_Kup(3)")}
            << "27";
        // After ALTER the body is @n + @n, so 7 gives 14 rather than 49.
        QTest::newRow("altered") << QStringList{square,
                                                QStringLiteral(
                                                    "ALTER FUNCTION dbo.tf_Kare (@n INT) RETURNS INT "
                                                    "AS BEGIN RETURN @n + @n END"),
                                                QStringLiteral("SELECT dbo.tf_Kare(7)")}
                                 << "14";
        // A procedure calling the function: 5 × 5 = 25.
        QTest::newRow("from a procedure")
            << QStringList{square,
                           QStringLiteral("CREATE OR ALTER PROCEDURE dbo.tp_Kare @n INT AS BEGIN SELECT "
                                          "dbo.tf_Kare(@n) END"),
                           QStringLiteral("EXEC dbo.tp_Kare 5")}
            << "25";
        // 10 / 0 inside the body surfaces as error 8134.
        QTest::newRow("an error inside")
            << QStringList{QStringLiteral("CREATE OR ALTER FUNCTION dbo.tf_Bol (@n "
                                          "INT) RETURNS INT AS BEGIN RETURN 10 / @n END"),
                           QStringLiteral("SELECT dbo.tf_Bol(0)")}
            << "8134";
        QTest::newRow("create twice")
            << QStringList{square, QStringLiteral("CREATE FUNCTION dbo.tf_Kare (@n INT) "
                                                  "RETURNS INT AS BEGIN RETURN 1 END")}
            << "2714";
        // Calling a dropped function fails with 4121.
        QTest::newRow("dropped") << QStringList{square, QStringLiteral("DROP FUNCTION dbo.tf_Kare"),
                                                QStringLiteral("SELECT dbo.tf_Kare(2)")}
                                 << "4121";
        // The second DROP ... IF EXISTS finds nothing and is no error, so SELECT 1 gives 1.
        QTest::newRow("drop if exists twice")
            << QStringList{square, QStringLiteral("DROP FUNCTION IF EXISTS dbo.tf_Kare"),
                           QStringLiteral("DROP FUNCTION IF EXISTS dbo.tf_Kare SELECT 1")}
            << "1";
        QTest::newRow("table-valued is refused")
            << QStringList{QStringLiteral(
                   "CREATE FUNCTION dbo.tf_Tablo () RETURNS TABLE AS RETURN (SELECT 1 AS "
                   "n)")}
            << "102";
    }
    void views_data() {
        QTest::addColumn<QStringList>("batches"); // run in order; the last one's first value counts
        QTest::addColumn<QString>("expected");    // or the error number
        // Drops the view before the table and rebuilds tds_urun with rows A (10.5) and B (20), so
        // every row starts from the same state.
        const QString tablo = QStringLiteral(
            "DROP VIEW IF EXISTS dbo.tv_Liste DROP TABLE IF EXISTS tds_urun CREATE TABLE tds_urun (kod "
            "varchar(10), fiyat decimal(18,2), tarih datetime) INSERT INTO tds_urun VALUES ('A', 10.5, "
            "'2026-01-02'), ('B', 20, '2026-01-03')");
        const QString gorunum = QStringLiteral(
            "CREATE OR ALTER VIEW dbo.tv_Liste AS SELECT kod, fiyat * 2 AS cift, tarih FROM tds_urun WHERE "
            "fiyat > 0");
        // cift doubles each price: 21 + 40 = 61.
        QTest::newRow("create and read")
            << QStringList{tablo, gorunum, QStringLiteral("SELECT SUM(cift) FROM dbo.tv_Liste")} << "61";
        // A's date 2026-01-02 plus one day, in style 104 (dd.mm.yyyy), is 03.01.2026.
        QTest::newRow("a column's type through the view")
            << QStringList{tablo, gorunum,
                           QStringLiteral("SELECT CONVERT(varchar(10), DATEADD(day, 1, tarih), 104) FROM "
                                          "tv_Liste WHERE kod = 'A'")}
            << "03.01.2026";
        // The replaced view counts the table's two rows.
        QTest::newRow("create or alter replaces")
            << QStringList{tablo, gorunum,
                           QStringLiteral("CREATE OR ALTER VIEW dbo.tv_Liste AS SELECT COUNT(*) AS n FROM "
                                          "tds_urun"),
                           QStringLiteral("SELECT n FROM tv_Liste")}
            << "2";
        // The column list renames kod and fiyat to k and f: MAX(k) is B and (10.5 + 20) × 2 = 61.
        QTest::newRow("column names")
            << QStringList{tablo,
                           QStringLiteral("CREATE VIEW tv_Liste (k, f) AS SELECT kod, fiyat FROM tds_urun"),
                           QStringLiteral(
                               "SELECT MAX(k) + '|' + CAST(SUM(f) * 2 AS varchar(10)) FROM tv_Liste")}
            << "B|61";
        QTest::newRow("create twice")
            << QStringList{tablo, gorunum, QStringLiteral("CREATE VIEW dbo.tv_Liste AS SELECT 1 AS x")}
            << "2714";
        QTest::newRow("alter a missing view")
            << QStringList{tablo, QStringLiteral("ALTER VIEW dbo.tv_Liste AS SELECT 1 AS x")} << "208";
        // The name is already taken by the table, so the view cannot be created.
        QTest::newRow("a name a table has")
            << QStringList{tablo, QStringLiteral("CREATE VIEW tds_urun AS SELECT 1 AS x")} << "2714";
        QTest::newRow("dropped") << QStringList{tablo, gorunum, QStringLiteral("DROP VIEW dbo.tv_Liste"),
                                                QStringLiteral("SELECT COUNT(*) FROM tv_Liste")}
                                 << "208";
        QTest::newRow("drop a missing view")
            << QStringList{tablo, QStringLiteral("DROP VIEW tv_Liste")} << "3701";
        // The ALTER names a column that does not exist; the view keeps its old definition, so the
        // count is still 2.
        QTest::newRow("a failed alter keeps the old view")
            << QStringList{tablo, gorunum,
                           QStringLiteral("ALTER VIEW dbo.tv_Liste AS SELECT yok FROM tds_urun") +
                               QStringLiteral(" --"),
                           QStringLiteral("SELECT COUNT(*) FROM tv_Liste")}
            << "2";
    }
    void views() {
        QFETCH(QStringList, batches);
        QFETCH(QString, expected);
        // Every batch but the last is set-up and must succeed, except the ALTER the last data row
        // expects to fail, matched by the start of its text.
        for (qsizetype i = 0; i + 1 < batches.size(); ++i) {
            QSqlQuery q = StandinServer::query(m_db, batches[i]);
            // A failing step is allowed only where the case says so (its error is not the answer).
            if (!q.isActive() &&
                !batches[i].startsWith(QStringLiteral("ALTER VIEW dbo.tv_Liste AS SELECT yok")))
                QFAIL(qPrintable(batches[i] + u' ' + q.lastError().text()));
        }
        QSqlQuery q = StandinServer::query(m_db, batches.last());
        // A row gives a value to compare; otherwise the native code comes first in why, so an
        // expected error number must be its prefix.
        if (q.isActive() && q.next()) {
            QCOMPARE(q.value(0).toString(), expected);
        } else {
            const QString why = q.lastError().nativeErrorCode() + u' ' + q.lastError().text();
            QVERIFY2(why.startsWith(expected), qPrintable(why));
        }
    }

    void scalarFunctions() {
        QFETCH(QStringList, batches);
        QFETCH(QString, expected);
        // Same scheme as views(), but here every set-up batch must succeed.
        for (qsizetype i = 0; i + 1 < batches.size(); ++i) {
            QSqlQuery q = StandinServer::query(m_db, batches[i]);
            QVERIFY2(q.isActive(), qPrintable(batches[i] + u' ' + q.lastError().text()));
        }
        QSqlQuery q = StandinServer::query(m_db, batches.last());
        if (q.isActive() && q.next()) {
            QCOMPARE(q.value(0).toString(), expected);
        } else {
            const QString why = q.lastError().nativeErrorCode() + u' ' + q.lastError().text();
            QVERIFY2(why.startsWith(expected), qPrintable(why));
        }
    }

    // time and datetimeoffset columns, variables and conversions travel as
    // their own wire types: the driver describes them as SQL_SS_TIME2 and
    // SQL_SS_TIMESTAMPOFFSET with the declared scale and reads them as text.
    void timeTypes_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("type");     // SQLDescribeCol; 0: an error is expected
        QTest::addColumn<int>("digits");   // decimal digits (the scale)
        QTest::addColumn<QString>("text"); // SQLGetData as SQL_C_CHAR, or the error's start
        // time without a scale means scale 7, all seven digits kept.
        QTest::newRow("time(7)") << "SELECT CAST('13:45:07.1234567' AS time)" << kSqlSsTime2 << 7
                                 << "13:45:07.1234567";
        // .5 at scale 0 rounds the seconds up, 07 to 08.
        QTest::newRow("time(0) rounds")
            << "SELECT CAST('13:45:07.5' AS time(0))" << kSqlSsTime2 << 0 << "13:45:08";
        // 8:05 PM reads as 20:05, shown with the variable's three digits.
        QTest::newRow("a variable, AM/PM")
            << "DECLARE @t time(3) = '8:05 PM' SELECT @t" << kSqlSsTime2 << 3 << "20:05:00.000";
        // .250 kept at scale 2 is .25.
        QTest::newRow("time of a datetime")
            << "SELECT CAST(CAST('2026-03-10 07:30:15.250' AS datetime2) AS time(2))" << kSqlSsTime2 << 2
            << "07:30:15.25";
        // The table's time(2) column holds the .26 inserted in timeTypes.
        QTest::newRow("column") << "SELECT t FROM tds_zaman" << kSqlSsTime2 << 2 << "07:30:15.26";
        QTest::newRow("datetimeoffset column")
            << "SELECT d FROM tds_zaman" << kSqlSsTimestampOffset << 3 << "2026-03-10 14:05:06.789 +03:00";
        QTest::newRow("datetimeoffset, west of Greenwich")
            << "SELECT CAST('2026-12-31 22:00:00 -05:00' AS datetimeoffset(0))" << kSqlSsTimestampOffset << 0
            << "2026-12-31 22:00:00 -05:00";
        // CAST to datetime keeps 14:05:06 and drops the +03:00 offset; as a varchar row, only the
        // text is checked.
        QTest::newRow("to datetime keeps the local clock")
            << "SELECT CONVERT(varchar(30), CAST(d AS datetime), 120) FROM tds_zaman" << SQL_VARCHAR << 0
            << "2026-03-10 14:05:06";
        QTest::newRow("as text")
            << "SELECT CONVERT(varchar(40), d) + '|' + CONVERT(varchar(20), t) FROM tds_zaman" << SQL_VARCHAR
            << 0 << "2026-03-10 14:05:06.789 +03:00|07:30:15.26";
        // Hour 25 and minute 61 are out of range.
        QTest::newRow("not a time") << "SELECT CAST('25:61' AS time)" << 0 << 0 << "Conversion failed";
        QTest::newRow("offset beyond 14 hours")
            << "SELECT CAST('2026-01-01 10:00 +15:00' AS datetimeoffset)" << 0 << 0 << "Conversion failed";
    }
    void timeTypes() {
        QFETCH(QString, sql);
        QFETCH(int, type);
        QFETCH(int, digits);
        QFETCH(QString, text);
        // The table is rebuilt for every data row with one time(2) and one datetimeoffset(3)
        // value.
        QVERIFY(
            StandinServer::query(
                m_db, QStringLiteral("DROP TABLE IF EXISTS tds_zaman CREATE TABLE tds_zaman (t time(2), d "
                                     "datetimeoffset(3)) INSERT INTO tds_zaman VALUES ('07:30:15.26', "
                                     "'2026-03-10 14:05:06.789 +03:00')"))
                .isActive());
        // Raw ODBC shows the driver's own type codes and decimal digits, which Qt would map to its
        // own types.
        OdbcStatement o;
        QVERIFY2(o.connect(m_server->connectionString()), qPrintable(o.error));
        QByteArray q = sql.toUtf8();
        const SQLRETURN r = SQLExecDirect(o.stmt, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS);
        if (type == 0) {
            // The conversion error may surface at execute or only at the first fetch, so either
            // failing is accepted.
            QVERIFY(!SQL_SUCCEEDED(r) || !SQL_SUCCEEDED(SQLFetch(o.stmt)));
            // Reads the diagnostic so its text can be matched against the expected start.
            o.fail(SQL_HANDLE_STMT, o.stmt);
            QVERIFY2(o.error.contains(text), qPrintable(o.error));
            return;
        }
        // The comma operator calls fail for its side effect and then passes error as the message.
        QVERIFY2(SQL_SUCCEEDED(r), qPrintable((o.fail(SQL_HANDLE_STMT, o.stmt), o.error)));
        SQLCHAR name[64];
        SQLSMALLINT nameLength = 0, dataType = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        // Describes only the first column: its type code and decimal digits are what the row
        // expects.
        QVERIFY(SQL_SUCCEEDED(SQLDescribeCol(o.stmt, 1, name, sizeof name, &nameLength, &dataType, &size,
                                             &decimals, &nullable)));
        if (type != SQL_VARCHAR) { // text rows check the text only
            QCOMPARE(int(dataType), type);
            QCOMPARE(int(decimals), digits);
        }
        // The value as SQL_C_CHAR text, compared whatever the column type.
        const std::optional<QString> got = o.nextText();
        QVERIFY2(got, qPrintable(o.error));
        QCOMPARE(*got, text);
    }

    // Bound time and datetimeoffset parameters arrive with their scale and
    // offset and come back unchanged.
    void timeParameters_data() {
        QTest::addColumn<int>("sqlType");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("time(7)") << kSqlSsTime2 << 7 << "23:59:59.9999999"
                                 << "23:59:59.9999999";
        // The driver sends values given as text with scale 7, and reads no
        // zone offset from text (the offsets' wire form: tst_tds_wire).
        QTest::newRow("time(0)") << kSqlSsTime2 << 0 << "06:07:08"
                                 << "06:07:08.0000000";
        // Text with no offset arrives as +00:00, and the value is sent at scale 7, so .125 comes
        // back as .1250000.
        QTest::newRow("datetimeoffset") << kSqlSsTimestampOffset << 3 << "2026-03-10 01:30:00.125"
                                        << "2026-03-10 01:30:00.1250000 +00:00";
    }
    void timeParameters() {
        QFETCH(int, sqlType);
        QFETCH(int, scale);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        OdbcStatement o;
        QVERIFY2(o.connect(m_server->connectionString()), qPrintable(o.error));
        // The values are ASCII, so Latin-1 bytes are the same text.
        QByteArray in = value.toLatin1();
        SQLLEN inLength = SQL_NTS;
        // The column size is the text length: "hh:mm:ss" is 8, "yyyy-mm-dd hh:mm:ss +hh:mm" is 26,
        // plus the point and the digits when the scale is above 0. time(7) gives 8 + 8 = 16,
        // time(0) gives 8, datetimeoffset(3) gives 26 + 4 = 30.
        const SQLULEN columnSize =
            sqlType == kSqlSsTime2 ? 8 + (scale ? scale + 1 : 0) : 26 + (scale ? scale + 1 : 0);
        // The buffer length counts the terminating zero that QByteArray keeps after its data.
        QVERIFY(SQL_SUCCEEDED(SQLBindParameter(o.stmt, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQLSMALLINT(sqlType),
                                               columnSize, SQLSMALLINT(scale), in.data(), in.size() + 1,
                                               &inLength)));
        // CONVERT to varchar returns the server's own text form of the received value.
        QByteArray q("SELECT CONVERT(varchar(40), ?)");
        const SQLRETURN r = SQLExecDirect(o.stmt, reinterpret_cast<SQLCHAR*>(q.data()), SQL_NTS);
        QVERIFY2(SQL_SUCCEEDED(r), qPrintable((o.fail(SQL_HANDLE_STMT, o.stmt), o.error)));
        const std::optional<QString> got = o.nextText();
        QVERIFY2(got, qPrintable(o.error));
        QCOMPARE(*got, expected);
    }

    // SCOPE_IDENTITY() is the last identity value inserted in the same
    // scope (the batch, or one procedure call); @@IDENTITY the session's
    // last. Both start as NULL; inserts into a table without an identity do
    // not count for SCOPE_IDENTITY().
    void scopeIdentity_data() {
        QTest::addColumn<QString>("batch");
        QTest::addColumn<QString>("expected"); // first row's columns joined by '|'; NULL as "-"
        // Both are NULL only while nothing has yet inserted into an identity column in this
        // session.
        QTest::newRow("nothing inserted yet") << "SELECT SCOPE_IDENTITY(), @@IDENTITY"
                                              << "-|-";
        // Two inserts give id 1 and 2; both functions report 2.
        QTest::newRow("after an identity insert")
            << "INSERT INTO tds_kimlik (ad) VALUES ('a') INSERT INTO tds_kimlik (ad) VALUES ('b') "
               "SELECT SCOPE_IDENTITY(), @@IDENTITY"
            << "2|2";
        // The later insert into tds_kayit, which has no identity, leaves SCOPE_IDENTITY() at 1
        // while @@IDENTITY shows NULL.
        QTest::newRow("a table without identity leaves it")
            << "INSERT INTO tds_kimlik (ad) VALUES ('a') INSERT INTO tds_kayit VALUES (70) "
               "SELECT SCOPE_IDENTITY(), @@IDENTITY"
            << "1|-";
        // The caller inserts id 1 and the procedure id 2: the caller's scope sees 1, the session's
        // last is 2, and the procedure's own SCOPE_IDENTITY() returned 2.
        QTest::newRow("a procedure's insert is not the caller's")
            << "INSERT INTO tds_kimlik (ad) VALUES ('a') DECLARE @ic INT "
               "EXEC tds_kimlik_ekle @ic OUTPUT SELECT SCOPE_IDENTITY(), @@IDENTITY, @ic"
            << "1|2|2";
        // Only the procedure inserted, so the caller's SCOPE_IDENTITY() is NULL while @ic carries
        // 1.
        QTest::newRow("nothing in this scope yet, something in the callee")
            << "DECLARE @ic INT EXEC tds_kimlik_ekle @ic OUTPUT SELECT SCOPE_IDENTITY(), @ic"
            << "-|1";
        // One INSERT of three rows gives ids 1 to 3; the last, 3, is reported.
        QTest::newRow("insert from a select gives the last one")
            << "INSERT INTO tds_kimlik (ad) SELECT 'x' UNION ALL SELECT 'y' UNION ALL SELECT 'z' "
               "SELECT CAST(SCOPE_IDENTITY() AS INT)"
            << "3";
    }
    void scopeIdentity() {
        QFETCH(QString, batch);
        QFETCH(QString, expected);
        // Both tables are rebuilt for each data row, so the identity starts again at 1.
        QVERIFY(StandinServer::query(
                    m_db, QStringLiteral("DROP TABLE IF EXISTS tds_kimlik DROP TABLE IF EXISTS tds_kayit "
                                         "CREATE TABLE tds_kimlik (id INT IDENTITY(1,1) PRIMARY KEY, ad "
                                         "VARCHAR(10)) CREATE TABLE tds_kayit (n int)"))
                    .isActive());
        // The procedure inserts one row and returns the id from its own scope through @ic.
        QVERIFY(
            StandinServer::query(
                m_db, QStringLiteral("CREATE OR ALTER PROCEDURE tds_kimlik_ekle @ic INT OUTPUT AS BEGIN "
                                     "INSERT INTO tds_kimlik (ad) VALUES ('p') SET @ic = SCOPE_IDENTITY() "
                                     "END"))
                .isActive());
        // NOCOUNT keeps the inserts' row counts from coming before the SELECT's result.
        QSqlQuery q = StandinServer::query(m_db, QStringLiteral("SET NOCOUNT ON ") + batch);
        QVERIFY2(q.isActive(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QStringList got;
        for (int i = 0; i < q.record().count(); ++i)
            got << (q.isNull(i) ? QStringLiteral("-") : QString::number(q.value(i).toLongLong()));
        q.finish();
        QCOMPARE(got.join(u'|'), expected);
        // The next batch is a new scope.
        QSqlQuery next = StandinServer::query(m_db, QStringLiteral("SELECT SCOPE_IDENTITY()"));
        QVERIFY(next.next());
        QVERIFY(next.isNull(0));
    }

private:
    // Inserts n = 1..rows, one execute of a single prepared statement per row, into the given
    // connection or, when none is passed, the shared one. It stops at the first failure and
    // returns false, so the table must have a column n.
    bool fillRows(const QString& table, int rows, QSqlDatabase db = {}) {
        if (!db.isValid())
            db = m_db;
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.prepare(QStringLiteral("INSERT INTO %1 (n) VALUES (?)").arg(table)))
            return false;
        for (int i = 1; i <= rows; ++i) {
            q.bindValue(0, i);
            if (!q.exec())
                return false;
        }
        return true;
    }

    // Owns the server for the whole run; m_db is the shared connection "requests" opened in
    // initTestCase.
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    // Set once the first data row of partialReadThenNextQuery has made and filled tds_cok, so
    // later rows reuse it.
    bool m_filled = false;
    // The same for tds_uzun in cancelLongQuery, made through that test's own connection.
    bool m_longFilled = false;
};

// A test main without a GUI application object; the moc output included below supplies the slots'
// meta-data.
QTEST_GUILESS_MAIN(TestTdsRequests)
#include "tst_tds_requests.moc"
