// Streaming a large result from the stand-in server to an ODBC client:
// 100,000 rows of 40 columns (int, float, decimal, nvarchar, varchar,
// datetime) read through unixODBC + FreeTDS over loopback. Reports rows per
// second and how much the server buffered: the reply buffer must stay near
// one packet whatever the row count (rows leave as they are produced).
//
// The program's own path, the query helper (sql::Query), is measured
// against a raw ODBC loop on the same connection in the same run
// (BM_StreamRawGetData, then BM_StreamHelper with its ratio to it).
#include "Engine.h"
#include "SqlHelper.h"
#include "TdsServer.h"
#include "Tokens.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Every table row and the larger benchmark argument use this count. BM_ServerSide expects exactly
// this many rows from its unfiltered select, and BM_StreamHelper reports ratio_to_raw only at this
// argument.
constexpr int kRows = 100000;
constexpr int kColumns = 40;
// The same login pair goes into the engine's logins in Fixture and into connectionString, so the
// two must stay equal or every client connect fails.
const char* const kLogin = "bench";
const char* const kPassword = "Bench.Stream.1";

// Peak resident memory of this process in KiB (VmHWM).
long peakRssKb() {
    // Reads the kernel's per-process status text, so it works only where /proc exists and returns
    // 0 elsewhere. A line such as "VmHWM:   52344 kB" has its 6-character prefix dropped, is
    // trimmed, and its first space-separated token is parsed: 52344.
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// SQLITE_DONE and SQLITE_ROW pass as success, so the result of sqlite3_step can go through the
// same check as open, exec and prepare.
void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The column of each position: 8 of each kind.
const char* columnType(int c) {
    // Columns 1 to 39 follow their position modulo 5. For example 5 gives int, 1 gives float, 2
    // gives nvarchar, 3 gives varchar, 4 and 14 give datetime, and 9 and 19 give decimal. Column 0
    // is the id and is not handled here. The bind switch in createTable and the cType lambdas
    // below repeat this rule, so all of them must change together.
    switch (c % 5) {
    case 0:
        return "int";
    case 1:
        return "float";
    case 2:
        return "nvarchar(40)";
    case 3:
        return "varchar(40)";
    default:
        return c % 10 == 4 ? "datetime" : "decimal(18,4)";
    }
}

// Builds the SQLite file that the engine serves as AKIS. All rows go in one transaction through
// one prepared statement that is reset after each row, so the build commits once.
void createTable(const QString& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db, "open");
    // The id plus c1 to c39 gives kColumns (40) columns, matching the 40 placeholders built below.
    std::string create = "CREATE TABLE akis (id int NOT NULL";
    for (int c = 1; c < kColumns; ++c)
        create += ", c" + std::to_string(c) + " " + columnType(c);
    create += ")";
    check(sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr), db, "create");
    std::string insert = "INSERT INTO akis VALUES (?";
    for (int c = 1; c < kColumns; ++c)
        insert += ",?";
    insert += ")";
    sqlite3_stmt* st = nullptr;
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
    check(sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr), db, "prepare");
    // Ids start at 1 and run to kRows, so "WHERE id <= N" returns exactly N rows, which the
    // benchmarks' row-count checks rely on.
    for (int r = 1; r <= kRows; ++r) {
        sqlite3_bind_int(st, 1, r);
        for (int c = 1; c < kColumns; ++c) {
            // SQLite bind indices are 1-based and the id takes index 1, so column c binds at c +
            // 1.
            const int i = c + 1;
            switch (c % 5) {
            case 0:
                // For example, row 2, column 5 stores 10.
                sqlite3_bind_int(st, i, r * c);
                break;
            case 1:
                sqlite3_bind_double(st, i, r / 7.0 + c);
                break;
            case 2: {
                const std::string s = "Ürün açıklaması " + std::to_string(r) + " ğşı";
                // The string is destroyed at the end of the case, so SQLITE_TRANSIENT makes SQLite
                // take its own copy before that.
                sqlite3_bind_text(st, i, s.c_str(), -1, SQLITE_TRANSIENT);
                break;
            }
            case 3: {
                const std::string s = "KOD-" + std::to_string(r * 31 + c);
                sqlite3_bind_text(st, i, s.c_str(), -1, SQLITE_TRANSIENT);
                break;
            }
            default:
                if (c % 10 == 4)
                    sqlite3_bind_text(st, i, "2026-12-12 10:11:12.123", -1, SQLITE_STATIC);
                else
                    sqlite3_bind_double(st, i, (r % 1000) + 0.1234);
                break;
            }
        }
        // An insert step returns SQLITE_DONE, which check accepts. The reset lets the next row
        // rebind every parameter.
        check(sqlite3_step(st), db, "insert");
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

// One instance is shared by every benchmark through fixture(). The temporary directory, and the
// SQLite file in it, lives as long as the instance.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<standin::Engine> engine;
    std::unique_ptr<standin::tds::TdsServer> server;
    // This is taken after the table build and server start, so the growth counters exclude setup
    // but include whatever earlier benchmarks added to the peak.
    long rssBeforeKb = 0;

    Fixture() {
        const QString path = dir.filePath(QStringLiteral("akis.sqlite"));
        createTable(path);
        standin::EngineConfig config;
        // The database name must match DATABASE=AKIS in connectionString.
        config.databases = {{QStringLiteral("AKIS"), path}};
        config.defaultDatabase = QStringLiteral("AKIS");
        config.logins = {{QString::fromLatin1(kLogin), QString::fromLatin1(kPassword)}};
        engine = std::make_unique<standin::Engine>(config);
        server = std::make_unique<standin::tds::TdsServer>(*engine, standin::tds::ServerOptions());
        server->start();
        rssBeforeKb = peakRssKb();
    }

    // FreeTDS to the server's loopback port, using TDS 7.4 with UTF-8 client text and encryption
    // off.
    std::string connectionString() const {
        return "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(server->port()) +
               ";DATABASE=AKIS;UID=" + kLogin + ";PWD=" + kPassword +
               ";APP=bench;TDS_Version=7.4;ClientCharset=UTF-8;Encryption=off;";
    }
};

// A function-local static is built on its first call. Each benchmark calls this before its timed
// loop, so the table build is never timed.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// unixODBC with bound columns and a row array: the cheapest client, so the
// figure is the server's (and FreeTDS's) rate.
void BM_StreamOdbc(benchmark::State& state) {
    Fixture& f = fixture();
    // The argument is the row count: 10000 or kRows.
    const int rows = static_cast<int>(state.range(0));
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string cs = f.connectionString();
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr,
                                        0, nullptr, SQL_DRIVER_NOPROMPT))) {
        state.SkipWithError("cannot connect");
        return;
    }
    // Each column bound as its C type, as an application reads it.
    constexpr int kArray = 256;
    constexpr int kWidth = 96;
    std::vector<char> buffers(static_cast<std::size_t>(kColumns) * kArray * kWidth);
    std::vector<SQLLEN> lengths(static_cast<std::size_t>(kColumns) * kArray);
    // This mirrors columnType. Ints (column 0 and multiples of 5) bind as SLONG. Floats and
    // decimals (for example 1, 9 and 19) bind as double. Datetimes (for example 4 and 14) bind as
    // the timestamp struct. Both text kinds bind as 8-bit text of kWidth bytes.
    auto cType = [&](int c) -> std::pair<SQLSMALLINT, SQLLEN> {
        if (c == 0 || c % 5 == 0)
            return {SQL_C_SLONG, sizeof(SQLINTEGER)};
        if (c % 5 == 1 || (c % 5 == 4 && c % 10 != 4))
            return {SQL_C_DOUBLE, sizeof(double)};
        if (c % 5 == 4)
            return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
        return {SQL_C_CHAR, kWidth};
    };
    const std::string sql = "SELECT * FROM akis WHERE id <= " + std::to_string(rows);
    std::int64_t total = 0;
    for (auto _ : state) {
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        // Both statement attributes are set before execute. SQLFetch then fills up to 256 rows and
        // writes how many it filled into fetched. For example, 10,000 rows take 39 full fetches of
        // 256 (9,984 rows) plus one of 16.
        SQLSetStmtAttr(st, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kArray), 0);
        SQLULEN fetched = 0;
        SQLSetStmtAttr(st, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        std::string text = sql;
        if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
            state.SkipWithError("query failed");
            SQLFreeHandle(SQL_HANDLE_STMT, st);
            break;
        }
        // The default column-wise binding places row i of a column at its block start plus i × the
        // width passed, so numeric columns use only the front of their 96 × 256 block.
        for (int c = 0; c < kColumns; ++c) {
            const auto [type, width] = cType(c);
            SQLBindCol(st, static_cast<SQLUSMALLINT>(c + 1), type,
                       buffers.data() + static_cast<std::size_t>(c) * kArray * kWidth, width,
                       lengths.data() + static_cast<std::size_t>(c) * kArray);
        }
        std::int64_t n = 0;
        // The loop adds each fetch's count and stops when SQLFetch returns SQL_NO_DATA.
        while (SQL_SUCCEEDED(SQLFetch(st)))
            n += static_cast<std::int64_t>(fetched);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        if (n != rows) {
            state.SkipWithError("row count differs");
            break;
        }
        total += n;
    }
    // The connection is made once per benchmark run, outside the timed loop, and is closed only
    // after every iteration.
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    // kIsRate divides the total rows by the run's elapsed time.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    // The server's peakReplyBuffer is read once after all iterations.
    state.counters["server_reply_buffer_peak_bytes"] = static_cast<double>(f.server->peakReplyBuffer());
    state.counters["process_peak_rss_growth_kb"] = static_cast<double>(peakRssKb() - f.rssBeforeKb);
}
// Running at both 10000 and kRows lets the reply-buffer figure be compared across row counts.
BENCHMARK(BM_StreamOdbc)->Arg(10000)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// The server's own share, without network or client: the engine producing
// the rows (a sink that drops them), and the engine plus the token encoding
// the wire layer does for each row.
class EncodingSink : public standin::ResultSink {
public:
    // With encode false, the sink only counts rows, which gives the engine-only figure.
    explicit EncodingSink(bool encode)
        : m_encode(encode) {}
    // putColMetadata fills m_types, which putRow then uses for each row. This means columns must
    // arrive before any row, or no row can be encoded.
    void columns(const std::vector<standin::ColumnInfo>& columns) override {
        if (m_encode)
            standin::tds::putColMetadata(m_buffer, columns, m_types);
    }
    void row(const std::vector<standin::Value>& values) override {
        ++rows;
        if (!m_encode)
            return;
        standin::tds::putRow(m_buffer, m_types, values);
        // Clearing the buffer once it passes this size keeps it bounded over 100,000 rows, so the
        // time measures encoding and not buffer growth.
        if (m_buffer.size() > 4088)
            m_buffer.clear();
    }
    void statementDone(std::int64_t) override {}
    void message(const standin::SqlMessage&) override {}
    void databaseChanged(const QString&, const QString&) override {}
    // This count is public so BM_ServerSide can check it after executeBatch returns.
    std::int64_t rows = 0;

private:
    bool m_encode;
    QByteArray m_buffer;
    std::vector<standin::tds::WireType> m_types;
};

// One session is opened outside the loop. Each iteration gets a new sink, so the row count and
// buffer start empty.
void BM_ServerSide(benchmark::State& state) {
    Fixture& f = fixture();
    standin::LoginInfo login;
    login.login = QString::fromLatin1(kLogin);
    login.spid = 99;
    auto session = f.engine->openSession(login);
    std::int64_t total = 0;
    for (auto _ : state) {
        EncodingSink sink(state.range(0) != 0);
        // There is no WHERE, so every row is expected: kRows.
        session->executeBatch(QStringLiteral("SELECT * FROM akis"), sink);
        if (sink.rows != kRows) {
            state.SkipWithError("row count differs");
            break;
        }
        total += sink.rows;
    }
    state.SetLabel(state.range(0) ? "engine + encoding" : "engine only");
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ServerSide)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The application's path: a forward-only QSqlQuery reading every value.
void BM_StreamQodbc(benchmark::State& state) {
    Fixture& f = fixture();
    const int rows = static_cast<int>(state.range(0));
    std::int64_t total = 0;
    {
        // The QSqlDatabase lives only inside this block, so removeDatabase below runs after it is
        // destroyed and no handle still refers to the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench"));
        db.setDatabaseName(QString::fromStdString(f.connectionString()));
        if (!db.open()) {
            state.SkipWithError("cannot connect");
            return;
        }
        for (auto _ : state) {
            QSqlQuery q(db);
            // Forward-only mode lets QSqlQuery skip caching rows for backward scrolling, so memory
            // does not hold the whole result.
            q.setForwardOnly(true);
            // The query's own result is not checked here. A failure shows up as a row-count
            // mismatch.
            q.exec(QStringLiteral("SELECT * FROM akis WHERE id <= %1").arg(rows));
            std::int64_t n = 0;
            while (q.next()) {
                for (int c = 0; c < kColumns; ++c)
                    benchmark::DoNotOptimize(q.value(c));
                ++n;
            }
            if (n != rows) {
                state.SkipWithError("row count differs");
                break;
            }
            total += n;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    state.counters["server_reply_buffer_peak_bytes"] = static_cast<double>(f.server->peakReplyBuffer());
}
// Two fixed iterations at kRows only.
BENCHMARK(BM_StreamQodbc)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The application's connection: QODBC, as TDataListeModul opens it.
struct QodbcConnection {
    // Each live instance needs its own connection name. The benchmarks use "bench-raw" and
    // "bench-helper".
    QString name;
    QSqlDatabase db;
    explicit QodbcConnection(const QString& connectionName)
        : name(connectionName) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        db.setDatabaseName(QString::fromStdString(fixture().connectionString()));
        // An open failure is not thrown. Callers check db.isOpen() and skip.
        db.open();
    }
    // The connection is closed and this object's own handle is dropped before removeDatabase, so
    // no QSqlDatabase still refers to the named connection when it is removed.
    ~QodbcConnection() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    // This reads the QODBC driver's native connection handle from the QVariant. The raw loop can
    // then run on the very connection the helper would use.
    SQLHDBC handle() const {
        const QVariant h = db.driver()->handle();
        return *static_cast<SQLHANDLE const*>(h.constData());
    }
};

// Seconds per row of the raw loop, for the helper's ratio.
double g_rawSecondsPerRow = 0;

// A raw ODBC loop on the application's connection: SQLFetch, then every
// column with SQLGetData into a fixed buffer in the C type the helper asks
// for (UTF-16 text, exact decimal text), no Qt values made. This is the
// least any reader of values of unknown length does.
void BM_StreamRawGetData(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    QodbcConnection c(QStringLiteral("bench-raw"));
    if (!c.db.isOpen()) {
        state.SkipWithError("cannot connect");
        return;
    }
    // Ints read as SLONG and floats as double. Datetimes (for example 24) read as timestamp,
    // decimals (for example 19) as 8-bit text, and both string kinds (for example 2 and 3) as
    // UTF-16.
    auto cType = [](int col) -> SQLSMALLINT {
        if (col == 0 || col % 5 == 0)
            return SQL_C_SLONG;
        if (col % 5 == 1)
            return SQL_C_DOUBLE;
        if (col % 5 == 4)
            return col % 10 == 4 ? SQL_C_TIMESTAMP : SQL_C_CHAR;
        return SQL_C_WCHAR;
    };
    const std::string sql = "SELECT * FROM akis WHERE id <= " + std::to_string(rows);
    // One 16 KiB buffer is reused for every column. Forty-character text fits, so each SQLGetData
    // returns the whole value in one call.
    char buffer[16 * 1024];
    std::int64_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        // The timed span covers statement allocation, execute, every fetch and read, and the free,
        // the same span BM_StreamHelper times.
        const auto start = std::chrono::steady_clock::now();
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, c.handle(), &st);
        std::string text = sql;
        if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS))) {
            state.SkipWithError("query failed");
            SQLFreeHandle(SQL_HANDLE_STMT, st);
            break;
        }
        std::int64_t n = 0;
        while (SQL_SUCCEEDED(SQLFetch(st))) {
            for (int col = 0; col < kColumns; ++col) {
                SQLLEN length = 0;
                SQLGetData(st, static_cast<SQLUSMALLINT>(col + 1), cType(col), buffer, sizeof buffer,
                           &length);
                benchmark::DoNotOptimize(length);
            }
            ++n;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (n != rows) {
            state.SkipWithError("row count differs");
            break;
        }
        total += n;
    }
    // The guard leaves the global at 0 when no iteration completed, and BM_StreamHelper then omits
    // its ratio.
    if (total > 0)
        g_rawSecondsPerRow = seconds / static_cast<double>(total);
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
}
// This is registered before BM_StreamHelper, so by default it runs first and sets
// g_rawSecondsPerRow. If it is filtered out, the helper reports no ratio.
BENCHMARK(BM_StreamRawGetData)->Arg(kRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The query helper on the same kind of connection, every value read as the
// program reads it (QVariant). ratio_to_raw: its time per row over the raw
// loop's. The process's peak memory may not grow with the row count.
void BM_StreamHelper(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    QodbcConnection c(QStringLiteral("bench-helper"));
    if (!c.db.isOpen()) {
        state.SkipWithError("cannot connect");
        return;
    }
    // Taken after the connection is open, so the growth counter reflects the queries alone.
    const long rssBefore = peakRssKb();
    std::int64_t total = 0;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The helper is constructed inside the timed span, so its setup counts toward each
        // iteration.
        sql::Query q(c.db);
        if (!q.exec(QStringLiteral("SELECT * FROM akis WHERE id <= %1").arg(rows))) {
            state.SkipWithError("query failed");
            break;
        }
        std::int64_t n = 0;
        while (q.next()) {
            for (int col = 0; col < kColumns; ++col)
                benchmark::DoNotOptimize(q.value(col));
            ++n;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (n != rows) {
            state.SkipWithError("row count differs");
            break;
        }
        total += n;
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    // The raw loop ran only at kRows, so the ratio is given only for that argument, per row. For
    // example, a raw 2 µs per row against the helper's 3 µs per row gives 1.5.
    if (total > 0 && g_rawSecondsPerRow > 0 && rows == kRows)
        state.counters["ratio_to_raw"] = seconds / static_cast<double>(total) / g_rawSecondsPerRow;
    state.counters["peak_rss_growth_kb"] = static_cast<double>(peakRssKb() - rssBefore);
}
// Running at both row counts lets peak_rss_growth_kb be compared between 10,000 and 100,000 rows.
BENCHMARK(BM_StreamHelper)
    ->Arg(10000)
    ->Arg(kRows)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace
