// Requests through QODBC and FreeTDS: procedures with output parameters,
// sp_executesql, several result sets, row counts, server errors with their
// text, transactions, and cancelling a running query.
#include "StandinServer.h"

#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <sql.h>
#include <sqlext.h>

namespace {

const QString kTurkish = QStringLiteral("Çıktı: ŞĞİ öçü");

// A procedure of the test: one result set, two output parameters and a
// return status, so every part of a procedure reply is exercised.
standin::ProcedureDef testProcedure() {
    standin::ProcedureDef def;
    def.database = StandinServer::companyDatabase();
    def.name = QStringLiteral("ap_TdsDeneme");
    def.params = {
        {QStringLiteral("@Adet"), standin::SqlType::Int, 4, 10, 0, false, std::nullopt},
        {QStringLiteral("@Ad"), standin::SqlType::NVarChar, 50, 0, 0, false, std::nullopt},
        {QStringLiteral("@Toplam"), standin::SqlType::Int, 4, 10, 0, true, std::nullopt},
        {QStringLiteral("@Mesaj"), standin::SqlType::VarChar, 100, 0, 0, true, std::nullopt},
    };
    def.native = [](standin::ProcedureContext& ctx) {
        const auto adet = std::get<std::int64_t>(ctx.arg(QStringLiteral("@Adet")));
        ctx.exec(QStringLiteral("SELECT @Ad AS ad, @Adet AS adet"),
                 {{QStringLiteral("@Ad"), ctx.arg(QStringLiteral("@Ad"))},
                  {QStringLiteral("@Adet"), standin::Value(adet)}});
        ctx.setOutput(QStringLiteral("@Toplam"), standin::Value(std::int64_t(adet * 10)));
        ctx.setOutput(QStringLiteral("@Mesaj"), standin::Value(kTurkish));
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
        ctx.setOutput(QStringLiteral("@Oran"), standin::Value(0.175));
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
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    QString error;

    bool connect(const QString& connectionString) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        QByteArray cs = connectionString.toUtf8();
        const SQLRETURN r = SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS,
                                             nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        if (!SQL_SUCCEEDED(r))
            return fail(SQL_HANDLE_DBC, dbc);
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
        return true;
    }
    bool fail(SQLSMALLINT type, SQLHANDLE h) {
        SQLCHAR state[6] = {};
        SQLCHAR text[1024] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT len = 0;
        SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len);
        error = QString::fromUtf8(reinterpret_cast<char*>(text));
        return false;
    }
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

class TestTdsRequests : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        m_server->engine().registerProcedure(testProcedure());
        m_server->engine().registerProcedure(typesProcedure());
        m_db = m_server->openDatabase(QStringLiteral("requests"));
        QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().text()));
    }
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
        QVERIFY(q.prepare(QStringLiteral("{call ap_TdsDeneme(?, ?, ?, ?)}")));
        q.bindValue(0, 4);
        q.bindValue(1, kTurkish);
        q.bindValue(2, 0, QSql::Out);
        q.bindValue(3, QString(100, QLatin1Char(' ')), QSql::Out);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), kTurkish);
        QCOMPARE(q.value(1).toInt(), 4);
        QVERIFY(!q.next());
        QCOMPARE(q.boundValue(2).toInt(), 40);
        // Qt hands a character output back as the driver's UTF-8 bytes.
        const QVariant message = q.boundValue(3);
        const QString text = message.typeId() == QMetaType::QByteArray
                                 ? QString::fromUtf8(message.toByteArray().constData()).trimmed()
                                 : message.toString().trimmed();
        QCOMPARE(text, kTurkish);
    }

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
        while (q.next()) {
        }
        QCOMPARE(q.boundValue(0).toDouble(), 0.175);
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
        QVERIFY(q.prepare(QStringLiteral("{? = call ap_TdsDeneme(?, ?, ?, ?)}")));
        q.bindValue(0, -1, QSql::Out);
        q.bindValue(1, 2);
        q.bindValue(2, QStringLiteral("x"));
        q.bindValue(3, 0, QSql::Out);
        q.bindValue(4, QString(100, QLatin1Char(' ')), QSql::Out);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        while (q.next()) {
        }
        QCOMPARE(q.boundValue(0).toInt(), 3);
        QCOMPARE(q.boundValue(3).toInt(), 20);
    }

    void unknownProcedure() {
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        QVERIFY(q.prepare(QStringLiteral("{call ap_YokBoyle(?)}")));
        q.bindValue(0, 1);
        QVERIFY(!q.exec());
        QVERIFY2(q.lastError().text().contains(QStringLiteral("ap_YokBoyle")),
                 qPrintable(q.lastError().text()));
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT 5")).toInt(), 5);
    }

    // SQLExecDirect with parameters is sp_executesql (RPC id 10).
    void executeSqlWithParameters() {
        OdbcStatement s;
        QVERIFY2(s.connect(m_server->connectionString()), qPrintable(s.error));
        SQLINTEGER number = 21;
        SQLLEN numberLen = 0;
        QByteArray text = kTurkish.toUtf8();
        SQLLEN textLen = text.size();
        SQLBindParameter(s.stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &number, 0, &numberLen);
        SQLBindParameter(s.stmt, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 100, 0, text.data(),
                         text.size(), &textLen);
        SQL_TIMESTAMP_STRUCT stamp{2024, 2, 29, 13, 45, 30, 123000000};
        SQLLEN stampLen = sizeof stamp;
        SQLBindParameter(s.stmt, 3, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 23, 3, &stamp,
                         0, &stampLen);
        // A decimal parameter goes as NUMERICN with its precision and scale.
        char amount[] = "1234.56";
        SQLLEN amountLen = SQL_NTS;
        SQLBindParameter(s.stmt, 4, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_DECIMAL, 10, 2, amount, sizeof amount,
                         &amountLen);
        QByteArray sql(
            "SELECT ? * 2 AS iki_kat, ? AS metin, CONVERT(varchar(23), ?, 121) AS an, ? * 2 AS tutar");
        const SQLRETURN r = SQLExecDirect(s.stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS);
        QVERIFY2(SQL_SUCCEEDED(r) || s.fail(SQL_HANDLE_STMT, s.stmt), qPrintable(s.error));
        QVERIFY(SQL_SUCCEEDED(SQLFetch(s.stmt)));
        SQLINTEGER twice = 0;
        SQLLEN ind = 0;
        QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 1, SQL_C_SLONG, &twice, 0, &ind)));
        QCOMPARE(twice, 42);
        char back[256] = {};
        QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 2, SQL_C_CHAR, back, sizeof back, &ind)));
        QCOMPARE(QString::fromUtf8(back), kTurkish);
        char when[64] = {};
        QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 3, SQL_C_CHAR, when, sizeof when, &ind)));
        QCOMPARE(QString::fromLatin1(when), QStringLiteral("2024-02-29 13:45:30.123"));
        double twiceAmount = 0;
        QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 4, SQL_C_DOUBLE, &twiceAmount, 0, &ind)));
        QCOMPARE(twiceAmount, 2469.12);
        QCOMPARE(SQLFetch(s.stmt), SQLRETURN(SQL_NO_DATA));
    }

    // Asking for the result's columns between prepare and execute makes
    // FreeTDS use sp_prepare and then sp_execute; executing again reuses the
    // handle.
    void prepareThenExecute() {
        OdbcStatement s;
        QVERIFY2(s.connect(m_server->connectionString()), qPrintable(s.error));
        QByteArray sql("SELECT ? * 3 AS uc_kat");
        QVERIFY(SQL_SUCCEEDED(SQLPrepare(s.stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)));
        SQLINTEGER number = 0;
        SQLLEN numberLen = 0;
        SQLBindParameter(s.stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &number, 0, &numberLen);
        SQLSMALLINT columns = -1;
        QVERIFY(SQL_SUCCEEDED(SQLNumResultCols(s.stmt, &columns)));
        for (int value : {5, 11}) {
            number = value;
            const SQLRETURN r = SQLExecute(s.stmt);
            QVERIFY2(SQL_SUCCEEDED(r) || s.fail(SQL_HANDLE_STMT, s.stmt), qPrintable(s.error));
            QVERIFY(SQL_SUCCEEDED(SQLFetch(s.stmt)));
            SQLINTEGER result = 0;
            SQLLEN ind = 0;
            QVERIFY(SQL_SUCCEEDED(SQLGetData(s.stmt, 1, SQL_C_SLONG, &result, 0, &ind)));
            QCOMPARE(result, value * 3);
            SQLCloseCursor(s.stmt);
        }
    }

    // USE answers with ENVCHANGE; FreeTDS follows it.
    void useSwitchesDatabase() {
        QVERIFY(StandinServer::query(m_db, QStringLiteral("USE %1").arg(StandinServer::erpDatabase()))
                    .isActive());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT DB_NAME()")).toString(),
                 StandinServer::erpDatabase());
        QVERIFY(StandinServer::query(m_db, QStringLiteral("USE %1").arg(StandinServer::companyDatabase()))
                    .isActive());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT DB_NAME()")).toString(),
                 StandinServer::companyDatabase());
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
        QVERIFY(q.nextResult());
        QCOMPARE(q.record().count(), 2);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("iki"));
        QCOMPARE(q.value(1).toInt(), 2);
        QVERIFY(!q.next());
        QVERIFY(!q.nextResult());
    }

    void rowCounts() {
        QVERIFY(StandinServer::query(m_db, QStringLiteral("CREATE TABLE tds_sayim (n int)")).isActive());
        QSqlQuery ins =
            StandinServer::query(m_db, QStringLiteral("INSERT INTO tds_sayim VALUES (1), (2), (3)"));
        QVERIFY2(ins.isActive(), qPrintable(ins.lastError().text()));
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
        QVERIFY(m_db.transaction());
        QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO tds_islem VALUES (1)")).isActive());
        QVERIFY(m_db.rollback());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_islem")).toInt(), 0);
        QVERIFY(m_db.transaction());
        QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO tds_islem VALUES (2)")).isActive());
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
        QTest::newRow("the transaction's name rolls back all")
            << "BEGIN TRAN DIS INSERT INTO tds_kayit VALUES (1) SAVE TRAN S1 INSERT INTO tds_kayit VALUES (2)"
            << "ROLLBACK TRAN DIS" << 0 << "";
        QTest::newRow("savepoint stays after a rollback to it")
            << "BEGIN TRAN SAVE TRAN S INSERT INTO tds_kayit VALUES (1) ROLLBACK TRAN S "
               "INSERT INTO tds_kayit VALUES (2) ROLLBACK TRAN S INSERT INTO tds_kayit VALUES (3)"
            << "COMMIT" << 0 << "3";
        QTest::newRow("unknown name") << "BEGIN TRAN INSERT INTO tds_kayit VALUES (1)"
                                      << "ROLLBACK TRAN YOK" << 6401 << "1";
        QTest::newRow("save outside a transaction") << ""
                                                    << "SAVE TRAN S" << 628 << "";
    }
    void savepoints() {
        QFETCH(QString, batch);
        QFETCH(QString, last);
        QFETCH(int, error);
        QFETCH(QString, rows);
        QVERIFY(StandinServer::query(
                    m_db, QStringLiteral("DROP TABLE IF EXISTS tds_kayit CREATE TABLE tds_kayit (n int)"))
                    .isActive());
        if (!batch.isEmpty())
            QVERIFY(StandinServer::query(m_db, batch).isActive());
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        const bool ok = q.exec(last);
        const QString why = q.lastError().nativeErrorCode() + u' ' + q.lastError().text();
        q.finish();
        // Whatever the error left open ends here, keeping its rows.
        const bool open = StandinServer::scalar(m_db, QStringLiteral("SELECT @@TRANCOUNT")).toInt() > 0;
        if (open)
            QVERIFY(StandinServer::query(m_db, QStringLiteral("COMMIT")).isActive());
        QCOMPARE(ok, error == 0);
        if (error)
            QVERIFY2(why.contains(QString::number(error)), qPrintable(why));
        // An unknown name leaves the transaction going on.
        QCOMPARE(open, error == 6401);
        QStringList kept;
        QSqlQuery all = StandinServer::query(m_db, QStringLiteral("SELECT n FROM tds_kayit ORDER BY n"));
        while (all.next())
            kept << all.value(0).toString();
        QCOMPARE(kept.join(u','), rows);
    }

    // Reading one row of a long result and closing the statement sends an
    // attention while rows still stream; a short result is complete before
    // the attention arrives. Either way the next query works.
    void partialReadThenNextQuery_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("first");
        QTest::newRow("streaming") << QStringLiteral("SELECT a.n, b.t FROM tds_cok a, tds_cok b ORDER BY a.n")
                                   << 1;
        QTest::newRow("complete") << QStringLiteral("SELECT n, t FROM tds_cok WHERE n <= 3 ORDER BY n") << 1;
    }
    void partialReadThenNextQuery() {
        QFETCH(QString, sql);
        QFETCH(int, first);
        if (!m_filled) {
            QVERIFY(
                StandinServer::query(m_db, QStringLiteral("CREATE TABLE tds_cok (n int, t nvarchar(100))"))
                    .isActive());
            QVERIFY(fillRows(QStringLiteral("tds_cok"), 1000));
            QVERIFY(StandinServer::query(m_db,
                                         QStringLiteral("UPDATE tds_cok SET t = N'satır uzun bir metin ğüş'"))
                        .isActive());
            m_filled = true;
        }
        for (int round = 0; round < 3; ++round) {
            QSqlQuery q(m_db);
            q.setForwardOnly(true);
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), first);
            q.finish();
            QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_cok")).toInt(),
                     1000);
        }
    }

    // The client's command time-out sends an attention while the query runs;
    // the server stops it and the connection serves the next query.
    void cancelLongQuery_data() {
        QTest::addColumn<bool>("prepared");
        QTest::newRow("batch") << false;
        QTest::newRow("sp_prepexec") << true;
    }
    void cancelLongQuery() {
        QFETCH(bool, prepared);
        const QString name = QStringLiteral("timeout");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(m_server->connectionString() + QStringLiteral("Timeout=1;"));
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            if (!m_longFilled) {
                QVERIFY(StandinServer::query(db, QStringLiteral("CREATE TABLE tds_uzun (n int)")).isActive());
                QVERIFY(fillRows(QStringLiteral("tds_uzun"), 200, db));
                m_longFilled = true;
            }
            const QString sql = QStringLiteral(
                "SELECT COUNT(*) FROM tds_uzun a, tds_uzun b, tds_uzun c, tds_uzun d, tds_uzun e");
            QElapsedTimer timer;
            timer.start();
            QSqlQuery q = prepared ? StandinServer::query(db, sql + QStringLiteral(" WHERE a.n > ?"), {0})
                                   : StandinServer::query(db, sql);
            const qint64 elapsed = timer.elapsed();
            QVERIFY(!q.isActive());
            const QString error = q.lastError().text();
            QVERIFY2(error.contains(QStringLiteral("Timeout expired")) ||
                         error.contains(QStringLiteral("cancel")),
                     qPrintable(error));
            qInfo("cancelled after %lld ms", elapsed);
            QCOMPARE(StandinServer::scalar(db, QStringLiteral("SELECT 99")).toInt(), 99);
            QCOMPARE(
                StandinServer::scalar(db, QStringLiteral("SELECT COUNT(*) FROM tds_uzun WHERE n > ?"), {100})
                    .toInt(),
                100);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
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

    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
    bool m_filled = false;
    bool m_longFilled = false;
};

QTEST_GUILESS_MAIN(TestTdsRequests)
#include "tst_tds_requests.moc"
