#include "Demo.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <stdexcept>

namespace {

// Time to create the demo company from nothing: both SQLite files, schema
// and content. The target is under 60 s for 200,000 products; tests use a
// few hundred products, which must stay well under a second.
void BM_CreateDemoCompany(benchmark::State& state) {
    standin::demo::DemoOptions options;
    options.products = static_cast<int>(state.range(0));
    options.seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        const standin::EngineConfig config = standin::demo::ensureDemoDatabases(dir.path(), options);
        benchmark::DoNotOptimize(config.databases.size());
        state.PauseTiming();
        dir.remove();
        state.ResumeTiming();
    }
    state.counters["products/s"] = benchmark::Counter(static_cast<double>(options.products),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

// A company of 200,000 products made once for the view benchmarks.
struct LargeCompany {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    LargeCompany() {
        standin::demo::DemoOptions options;
        options.products = 200000;
        const auto config = standin::demo::ensureDemoDatabases(dir.path(), options);
        if (sqlite3_open_v2(config.databases.at(0).path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the company database");
    }
    ~LargeCompany() { sqlite3_close(db); }
    static LargeCompany& get() {
        static LargeCompany company;
        return company;
    }
};

// Reads every column of every row a query returns; reports the row count.
void readAll(benchmark::State& state, const char* sql) {
    sqlite3* db = LargeCompany::get().db;
    std::int64_t rows = 0;
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
            ++rows;
        }
        sqlite3_finalize(stmt);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The product list filtered by a name word, as a quick search does.
void BM_ListeByName(benchmark::State& state) {
    readAll(state, "SELECT * FROM VW_LISTE WHERE STOK_ADI LIKE '%BALATA%' AND ARAC_MARKA = 'FIAT'");
}

// One brand's products at one condition code's prices.
void BM_PricesUnderCondition(benchmark::State& state) {
    readAll(state, "SELECT K.* FROM VW_LISTE_KOSUL K JOIN TB_STOKSABIT S ON S.STOK_KODU = K.STOK_KODU "
                   "WHERE K.KOSUL_KODU = 'A1' AND S.MARKA = 'BOSCH'");
}

} // namespace

BENCHMARK(BM_CreateDemoCompany)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateDemoCompany)->Arg(200000)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ListeByName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PricesUnderCondition)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
