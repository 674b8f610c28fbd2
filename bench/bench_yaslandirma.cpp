// The regional ageing for every region ("EXEC ap_BolgeYaslandirmaListesi
// NULL": one row per customer with its balance, weighted days and six
// buckets) against a plain grouped scan of the same open items ("SELECT
// CARI_KOD, SUM(TUTAR) FROM TB_CARIACIKKALEM GROUP BY CARI_KOD"), both read
// whole through the query helper on the same kind of connection, in the same
// run. The company's open items are multiplied to 100,000 first.
// ratio_to_scan: the procedure's time over the scan's.
#include "SqlHelper.h"
#include "StandinServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kKalem = 100000;

StandinServer& sunucu() {
    static std::unique_ptr<StandinServer> s = [] {
        StandinServer::Options o;
        o.products = 20000;
        auto server = std::make_unique<StandinServer>(o);
        QSqlDatabase db = server->openDatabase(QStringLiteral("bench-doldur"));
        // Doubled, each copy a week earlier, until there are 100,000 items.
        for (int i = 1; i < 64; ++i) {
            const int n =
                StandinServer::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_CARIACIKKALEM")).toInt();
            if (n >= kKalem)
                break;
            StandinServer::query(
                db, QStringLiteral("INSERT INTO TB_CARIACIKKALEM (CARI_KOD, BELGE_NO, BELGE_TARIHI, "
                                   "VADE_TARIHI, TUTAR) SELECT TOP %1 CARI_KOD, BELGE_NO, "
                                   "DATEADD(DAY, -7 * %2, BELGE_TARIHI), DATEADD(DAY, -7 * %2, "
                                   "VADE_TARIHI), TUTAR FROM TB_CARIACIKKALEM ORDER BY ID")
                        .arg(kKalem - n)
                        .arg(i));
        }
        return server;
    }();
    return *s;
}

int satirlariOku(sql::Query& q, int kolon) {
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < kolon; ++c)
            benchmark::DoNotOptimize(q.value(c));
        ++n;
    }
    return n;
}

double g_taramaSaniye = 0; // seconds per grouped scan
int g_musteri = 0;

void BM_GrupluTarama(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-tarama"));
    double saniye = 0;
    std::int64_t tur = 0;
    for (auto _ : state) {
        const auto bas = std::chrono::steady_clock::now();
        sql::Query q(db);
        if (!q.exec(QStringLiteral(
                "SELECT CARI_KOD, SUM(TUTAR) AS BAKIYE FROM TB_CARIACIKKALEM GROUP BY CARI_KOD"))) {
            state.SkipWithError("scan failed");
            return;
        }
        g_musteri = satirlariOku(q, 2);
        saniye += std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
        ++tur;
    }
    g_taramaSaniye = saniye / double(tur);
    state.counters["customers"] = g_musteri;
}
BENCHMARK(BM_GrupluTarama)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_BolgeYaslandirma(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-bolge"));
    double saniye = 0;
    std::int64_t tur = 0;
    int n = 0;
    for (auto _ : state) {
        const auto bas = std::chrono::steady_clock::now();
        sql::Query q(db);
        q.prepare(QStringLiteral("EXEC ap_BolgeYaslandirmaListesi :PLASIYERKODU"));
        q.bind(QStringLiteral("PLASIYERKODU"), QVariant(QMetaType(QMetaType::QString)));
        if (!q.exec()) {
            state.SkipWithError("procedure failed");
            return;
        }
        n = satirlariOku(q, 16);
        saniye += std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
        ++tur;
    }
    if (g_musteri > 0 && n != g_musteri) {
        state.SkipWithError("the procedure lists another number of customers than the scan");
        return;
    }
    state.counters["customers"] = n;
    if (g_taramaSaniye > 0)
        state.counters["ratio_to_scan"] = saniye / double(tur) / g_taramaSaniye;
}
BENCHMARK(BM_BolgeYaslandirma)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
