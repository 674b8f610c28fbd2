// Statement engine speed: rows streamed per second from a wide table, the
// cost of one small parameterised request, translation, and transactions
// writing one database file or two (docs/standin-sql.md, "Transactions over
// both databases") against raw SQLite writing the same rows.
//
//   build/bench/bench_sql
//
// The wire layer's end-to-end target is 100,000 rows x 40 columns at
// 100,000 rows/s or more; BM_StreamWideTable shows the engine's share.

#include "Engine.h"
#include "Translator.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace standin;

namespace {

// Discards result data but counts rows and cells, so the benchmarks can check that each run
// returned every row. Error messages are printed to stderr so that a failing batch still shows up.
class NullSink final : public ResultSink {
public:
    std::int64_t rows = 0;
    std::int64_t cells = 0;
    void columns(const std::vector<ColumnInfo>&) override {}
    void row(const std::vector<Value>& values) override {
        ++rows;
        cells += std::int64_t(values.size());
    }
    void statementDone(std::int64_t) override {}
    void message(const SqlMessage& m) override {
        if (m.isError())
            fprintf(stderr, "error %d: %s\n", m.number, qPrintable(m.text));
    }
    void databaseChanged(const QString&, const QString&) override {}
};

// A full scan of the wide table is 100,000 x 40 = 4,000,000 cells.
constexpr int kRows = 100000;
constexpr int kColumns = 40;

// One engine with a 100,000 x 40 table, built once.
struct Fixture {
    // Declared before engine and session, so the files' directory is destroyed after both (members
    // are destroyed in reverse order); session is likewise destroyed before engine.
    QTemporaryDir dir;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Session> session;

    Fixture() {
        EngineConfig config;
        config.databases = {{QStringLiteral("SIRKET"), dir.filePath(QStringLiteral("sirket.db"))},
                            {QStringLiteral("NETSIS"), dir.filePath(QStringLiteral("netsis.db"))}};
        engine = std::make_unique<Engine>(config);
        session = engine->openSession(LoginInfo{});
        // Ten of each: INT, VARCHAR(30), FLOAT, DATETIME.
        QStringList cols;
        QStringList values;
        // i % 4 picks the column's type and its generated value. For example, i = 4 gives C4 INT
        // filled with N * 5, and i = 5 gives C5 VARCHAR(30) with 'STOK-' + N.
        for (int i = 0; i < kColumns; ++i) {
            switch (i % 4) {
            case 0:
                cols << QStringLiteral("C%1 INT").arg(i);
                values << QStringLiteral("N * %1").arg(i + 1);
                break;
            case 1:
                cols << QStringLiteral("C%1 VARCHAR(30)").arg(i);
                values << QStringLiteral("'STOK-' + CAST(N AS VARCHAR(10))");
                break;
            case 2:
                cols << QStringLiteral("C%1 FLOAT").arg(i);
                values << QStringLiteral("N * 1.25");
                break;
            default:
                cols << QStringLiteral("C%1 DATETIME").arg(i);
                values << QStringLiteral("'2026-01-05 09:30:15.123'");
                break;
            }
        }
        // One sink serves all the setup batches; any error in them is printed to stderr.
        NullSink sink;
        session->executeBatch(QStringLiteral("CREATE TABLE WIDE (") + cols.join(QStringLiteral(", ")) + u')',
                              sink);
        // The recursive CTE yields N = 1 .. kRows; MAXRECURSION 0 removes the recursion limit so
        // it can reach 100,000. The explicit transaction makes the whole fill a single insert
        // unit.
        session->executeBatch(
            QStringLiteral("BEGIN TRAN\n"
                           "WITH R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < %1)\n"
                           "INSERT INTO WIDE SELECT %2 FROM R OPTION (MAXRECURSION 0)\n"
                           "COMMIT")
                .arg(kRows)
                .arg(values.join(QStringLiteral(", "))),
            sink);
        // A thousand rows with IDs 1 .. 1000 for BM_ParameterisedLookup; every row has a price, so
        // ISNULL there always takes the stored value.
        session->executeBatch(
            QStringLiteral("CREATE TABLE STOK (ID INT PRIMARY KEY, CODE VARCHAR(20), FIYAT FLOAT)"), sink);
        session->executeBatch(
            QStringLiteral("WITH R(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM R WHERE N < 1000) "
                           "INSERT INTO STOK SELECT N, 'S' + CAST(N AS VARCHAR(10)), N * 2.5 FROM R "
                           "OPTION (MAXRECURSION 0)"),
            sink);
    }
};

// A function-local static, built on first use and shared by the read benchmarks. They call this
// before their timed loop, so the setup is not measured.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// An order's worth of writes in one transaction: ten lines inserted and the
// header's counter raised. BM_RawTransaction and BM_RawTwoFileTransaction
// are SQLite alone on the same files (prepared statements, BEGIN IMMEDIATE
// ... COMMIT): the baselines.
struct Orders {
    QTemporaryDir dir;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Session> session;
    Orders() {
        EngineConfig config;
        config.databases = {{QStringLiteral("SIRKET"), dir.filePath(QStringLiteral("sirket.db"))},
                            {QStringLiteral("NETSIS"), dir.filePath(QStringLiteral("netsis.db"))}};
        engine = std::make_unique<Engine>(config);
        session = engine->openSession(LoginInfo{});
        NullSink sink;
        // BASLIK holds one header row, ID 1, with counter 0. SATIR exists in the company file and
        // in NETSIS; it has no key, so every iteration's lines with NO 0..9 are inserted again
        // without conflict and the tables grow.
        for (const char* sql :
             {"CREATE TABLE BASLIK (ID INT PRIMARY KEY, SAYI INT)", "INSERT INTO BASLIK VALUES (1, 0)",
              "CREATE TABLE SATIR (NO INT, STOK VARCHAR(20), MIKTAR FLOAT)",
              "CREATE TABLE NETSIS.dbo.SATIR (NO INT, STOK VARCHAR(20), MIKTAR FLOAT)"})
            session->executeBatch(QString::fromLatin1(sql), sink);
    }
};

// Shared by the engine and raw benchmarks, so both write to the same two files.
Orders& orders() {
    static Orders o;
    return o;
}

// %2 appears twice and both places take i: for "SATIR" and i = 3 the line is INSERT INTO SATIR
// VALUES (3, 'STOK-3', 2.5). The header update always targets the company file.
QString orderBatch(const QString& linesTable) {
    QString sql = QStringLiteral("BEGIN TRAN\n");
    for (int i = 0; i < 10; ++i)
        sql += QStringLiteral("INSERT INTO %1 VALUES (%2, 'STOK-%2', 2.5)\n").arg(linesTable).arg(i);
    return sql + QStringLiteral("UPDATE BASLIK SET SAYI = SAYI + 1 WHERE ID = 1\nCOMMIT");
}

void runOrders(benchmark::State& state, const QString& linesTable) {
    Orders& o = orders();
    // The batch text is built once, outside the loop, so only its execution is timed.
    const QString sql = orderBatch(linesTable);
    NullSink sink;
    for (auto _ : state)
        o.session->executeBatch(sql, sink);
}

} // namespace

// linesTable "SATIR": both in the company file; "NETSIS.SATIR": the lines
// in the ERP's file (attached), the header in the company's.
static void rawOrders(benchmark::State& state, const char* linesTable) {
    Orders& o = orders();
    sqlite3* db = nullptr;
    // Opens the engine's company file directly and attaches the second file as NETSIS, so one
    // SQLite transaction can span both.
    sqlite3_open_v2(QFile::encodeName(o.dir.filePath(QStringLiteral("sirket.db"))).constData(), &db,
                    SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray attach =
        "ATTACH DATABASE '" + QFile::encodeName(o.dir.filePath(QStringLiteral("netsis.db"))) + "' AS NETSIS";
    sqlite3_exec(db, attach.constData(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous = NORMAL; PRAGMA NETSIS.synchronous = NORMAL", nullptr, nullptr,
                 nullptr);
    // Waits up to 10 s for a lock instead of failing at once when the engine's session holds the
    // file.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* ins = nullptr;
    sqlite3_stmt* upd = nullptr;
    // "NETSIS.SATIR" is SQLite's schema.table form and names the table in the attached file.
    const QByteArray insert = QByteArray("INSERT INTO ") + linesTable + " VALUES (?1, ?2, 2.5)";
    sqlite3_prepare_v2(db, insert.constData(), -1, &ins, nullptr);
    sqlite3_prepare_v2(db, "UPDATE BASLIK SET SAYI = SAYI + 1 WHERE ID = 1", -1, &upd, nullptr);
    for (auto _ : state) {
        // IMMEDIATE takes the write lock at the start, so the inserts never have to upgrade a read
        // lock.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < 10; ++i) {
            const QByteArray code = "STOK-" + QByteArray::number(i);
            sqlite3_bind_int(ins, 1, i);
            // SQLITE_TRANSIENT makes SQLite copy the text, so code may go out of scope after the
            // step.
            sqlite3_bind_text(ins, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
            sqlite3_step(ins);
            // Reset lets the prepared statement run again; the next bind overwrites both values.
            sqlite3_reset(ins);
        }
        sqlite3_step(upd);
        sqlite3_reset(upd);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(ins);
    sqlite3_finalize(upd);
    sqlite3_close_v2(db);
}

static void BM_RawTransaction(benchmark::State& state) {
    rawOrders(state, "SATIR");
}
BENCHMARK(BM_RawTransaction)->Unit(benchmark::kMicrosecond);

static void BM_RawTwoFileTransaction(benchmark::State& state) {
    rawOrders(state, "NETSIS.SATIR");
}
BENCHMARK(BM_RawTwoFileTransaction)->Unit(benchmark::kMicrosecond);

// The same rows through the engine, all in the company file.
static void BM_OneFileTransaction(benchmark::State& state) {
    runOrders(state, QStringLiteral("SATIR"));
}
BENCHMARK(BM_OneFileTransaction)->Unit(benchmark::kMicrosecond);

// The lines in the ERP's file, the header in the company's: the commit
// over both files (undo, marks, two more commits).
static void BM_TwoFileTransaction(benchmark::State& state) {
    // A three-part name with an empty schema, the engine's form for the table created as
    // NETSIS.dbo.SATIR.
    runOrders(state, QStringLiteral("NETSIS..SATIR"));
}
BENCHMARK(BM_TwoFileTransaction)->Unit(benchmark::kMicrosecond);

static void BM_StreamWideTable(benchmark::State& state) {
    Fixture& f = fixture();
    std::int64_t rows = 0;
    for (auto _ : state) {
        // A new sink each pass, so sink.rows counts just this pass and can be checked against
        // kRows.
        NullSink sink;
        f.session->executeBatch(QStringLiteral("SELECT * FROM WIDE"), sink);
        rows += sink.rows;
        if (sink.rows != kRows)
            state.SkipWithError("wrong row count");
    }
    state.SetItemsProcessed(rows);
    // kIsRate divides the row total by the elapsed time, which gives rows per second.
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamWideTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ORDER BY on text sorts with the Turkish collation (no index use).
static void BM_OrderByText(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        NullSink sink;
        f.session->executeBatch(QStringLiteral("SELECT C1, C0 FROM WIDE ORDER BY C1"), sink);
        if (sink.rows != kRows)
            state.SkipWithError("wrong row count");
    }
    // Each pass is credited with kRows items and is not checked further.
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_OrderByText)->Unit(benchmark::kMillisecond);

static void BM_ParameterisedLookup(benchmark::State& state) {
    Fixture& f = fixture();
    std::int64_t id = 1;
    for (auto _ : state) {
        Param p;
        p.type = SqlType::Int;
        p.value = id;
        std::vector<Param> params{p};
        NullSink sink;
        // The second argument declares the parameter types for @P1, in the manner of
        // sp_executesql.
        f.session->executeSql(QStringLiteral("SELECT CODE, ISNULL(FIYAT, 0) + 1 FROM STOK WHERE ID = @P1"),
                              QStringLiteral("@P1 INT"), params, sink);
        // Cycles id through 1 .. 1000: 999 becomes 1000 and 1000 wraps to 1.
        id = id % 1000 + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParameterisedLookup);

static void BM_TranslateQuery(benchmark::State& state) {
    sql::TranslateContext ctx;
    ctx.databases = {QStringLiteral("SIRKET"), QStringLiteral("NETSIS")};
    ctx.currentDatabase = QStringLiteral("SIRKET");
    const QString sql =
        QStringLiteral("SELECT TOP 50 S.STOK_KODU, ISNULL(S.STOK_ADI, '') + ' ' + S.GRUP AS AD, B.BAKIYE, "
                       "CONVERT(varchar(10), S.TARIH, 104) FROM TB_STOKSABIT S WITH (NOLOCK) LEFT JOIN "
                       "NETSIS.dbo.TBLSTOKBIL B "
                       "ON B.STOK_KODU = S.STOK_KODU WHERE S.STOK_ADI LIKE @P1 AND S.FIYAT BETWEEN @P2 AND "
                       "@P3 ORDER BY S.STOK_KODU");
    // Measures translation alone with nothing executed; DoNotOptimize keeps the result from being
    // discarded.
    for (auto _ : state)
        benchmark::DoNotOptimize(sql::translate(sql, ctx));
}
BENCHMARK(BM_TranslateQuery);

BENCHMARK_MAIN();
