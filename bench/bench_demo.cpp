#include "Demo.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// Time to create the demo company from nothing: both SQLite files, schema
// and content. The target is under 60 s for 200,000 products; tests use a
// few hundred products, which must stay well under a second.
static void BM_CreateDemoCompany(benchmark::State& state)
{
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
    state.counters["products/s"] =
        benchmark::Counter(static_cast<double>(options.products), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CreateDemoCompany)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateDemoCompany)->Arg(200000)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
