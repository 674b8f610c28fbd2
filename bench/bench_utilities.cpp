// The shared utilities that run per row or per keystroke: the letter mapping
// of search texts, the amount in words of invoice lines, the radix-64 form,
// and the settings cipher read at every connection.
#include "Utilities.h"

#include <benchmark/benchmark.h>

static void BM_MapTurkishLetters(benchmark::State& state) {
    const QString text = QStringLiteral("FREN BALATASI ÖN ŞANZIMAN İĞNE ğüşıöç 1234567890").repeated(4);
    for (auto _ : state)
        benchmark::DoNotOptimize(mapTurkishLetters(text));
    state.SetItemsProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_MapTurkishLetters);

static void BM_AmountInWords(benchmark::State& state) {
    double amount = 123456789.87;
    for (auto _ : state) {
        benchmark::DoNotOptimize(amountInWords(amount, 0));
        amount += 1.01;
    }
}
BENCHMARK(BM_AmountInWords);

static void BM_Radix64RoundTrip(benchmark::State& state) {
    const QByteArray bytes(int(state.range(0)), '\xA7');
    for (auto _ : state)
        benchmark::DoNotOptimize(radix64DecodeBytes(radix64EncodeBytes(bytes)));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Radix64RoundTrip)->Arg(16)->Arg(4096);

static void BM_CipherRoundTrip(benchmark::State& state) {
    const QString key = QStringLiteral("Q7mKd2xLp9VtR4sN");
    const QString value = QStringLiteral("SUNUCU\\SQLEXPRESS");
    for (auto _ : state)
        benchmark::DoNotOptimize(decipher(encipher(value, key), key));
}
BENCHMARK(BM_CipherRoundTrip);

static void BM_PasswordDigest(benchmark::State& state) {
    const QString password = QStringLiteral("Şifre1234");
    for (auto _ : state)
        benchmark::DoNotOptimize(passwordDigest(password));
}
BENCHMARK(BM_PasswordDigest);

BENCHMARK_MAIN();
