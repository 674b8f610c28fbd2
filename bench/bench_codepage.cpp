// Code-page conversion runs for every VARCHAR value on the wire.
#include "Codepage.h"

#include <benchmark/benchmark.h>

static void BM_ToCp1254(benchmark::State& state) {
    // Mixed ASCII and Turkish letters, repeated four times.
    const QString text = QStringLiteral("FREN BALATASI ÖN ŞANZIMAN İĞNE ğüşıöç 1234567890").repeated(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(codepage::toCp1254(text));
    // text.size() counts UTF-16 code units, not encoded bytes.
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ToCp1254);

static void BM_FromCp1254(benchmark::State& state) {
    const QByteArray bytes =
        codepage::toCp1254(QStringLiteral("FREN BALATASI ÖN ŞANZIMAN İĞNE ğüşıöç").repeated(4));
    for (auto _ : state)
        benchmark::DoNotOptimize(codepage::fromCp1254(bytes));
    // Here the count is the encoded byte size.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_FromCp1254);

BENCHMARK_MAIN();
