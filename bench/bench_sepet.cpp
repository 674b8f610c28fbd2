// Listing a basket of 1,000 lines: the program's path (TSepetDeposu::listele:
// "{call ap_Sepet(...)}" through the query helper, every value of the
// listing read into the rows, then the four output totals) against a raw
// ODBC loop that fetches the same rows (the same columns of the same view,
// SQLGetData into a fixed buffer) on the same kind of connection, in the
// same run. ratio_to_raw: the listing's time over the raw fetch's.
#include "ProgramUser.h"
#include "SepetDeposu.h"
#include "StandinServer.h"

#include <QCoreApplication>
#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kSatir = 1000;
const QString kCari = QStringLiteral("BAYI01");

StandinServer& sunucu() {
    static std::unique_ptr<StandinServer> s = [] {
        StandinServer::Options o;
        o.products = 3000;
        auto server = std::make_unique<StandinServer>(o);
        QSqlDatabase db = server->openDatabase(QStringLiteral("bench-doldur"));
        // BAYI01's basket: 1,000 lines of distinct products.
        StandinServer::query(db, QStringLiteral("DELETE FROM tb_sepet WHERE cari_kodu = ?"), {kCari});
        StandinServer::query(
            db,
            QStringLiteral("INSERT INTO tb_sepet (cari_kodu, stok_kodu, miktar, plasiyermi, plasiyer_kodu, "
                           "terminal_no, cep_isk, kayit_id, sp_not, OZELFIYAT) "
                           "SELECT TOP %1 'BAYI01', STOK_KODU, 3, 'H', '', 1, 0, 'BAYI01', N'bench', 0 "
                           "FROM TB_STOKSABIT ORDER BY STOK_KODU")
                .arg(kSatir));
        return server;
    }();
    return *s;
}

SQLHDBC tutamak(const QSqlDatabase& db) {
    const QVariant h = db.driver()->handle();
    return *static_cast<SQLHANDLE const*>(h.constData());
}

double g_hamSaniye = 0; // seconds per listing of the raw loop

void BM_HamOkuma(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-ham"));
    QString sql = QStringLiteral("SELECT ");
    sql += TSepetDeposu::listeKolonlari().join(QStringLiteral(", "));
    sql += QStringLiteral(" FROM VW_SEPET WHERE cari_kodu = 'BAYI01' ORDER BY INCKEYNO");
    const int kolon = int(TSepetDeposu::listeKolonlari().size());
    std::string metin = sql.toStdString();
    char tampon[16 * 1024];
    double saniye = 0;
    std::int64_t tur = 0;
    for (auto _ : state) {
        const auto bas = std::chrono::steady_clock::now();
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, tutamak(db), &st);
        if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(metin.data()), SQL_NTS))) {
            state.SkipWithError("query failed");
            SQLFreeHandle(SQL_HANDLE_STMT, st);
            return;
        }
        int n = 0;
        while (SQL_SUCCEEDED(SQLFetch(st))) {
            for (int c = 1; c <= kolon; ++c) {
                SQLLEN uzunluk = 0;
                SQLGetData(st, SQLUSMALLINT(c), SQL_C_WCHAR, tampon, sizeof tampon, &uzunluk);
                benchmark::DoNotOptimize(uzunluk);
            }
            ++n;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        saniye += std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
        ++tur;
        if (n != kSatir) {
            state.SkipWithError("row count differs");
            return;
        }
    }
    g_hamSaniye = saniye / double(tur);
    state.counters["rows"] = kSatir;
}
BENCHMARK(BM_HamOkuma)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_SepetListele(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-liste"));
    TProgramUser u;
    u.CariKodu = kCari;
    u.Plasiyermi = QStringLiteral("H");
    u.TerninalNo = 1;
    TSepetDeposu depo([db] { return db; }, u);
    double saniye = 0;
    std::int64_t tur = 0;
    for (auto _ : state) {
        const auto bas = std::chrono::steady_clock::now();
        const Result<TSepetDeposu::Liste> l = depo.listele(true);
        saniye += std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
        ++tur;
        if (!l || l->satirlar.size() != kSatir || !(l->toplamlar.brutTutar > 0)) {
            state.SkipWithError("listing failed");
            return;
        }
    }
    state.counters["rows"] = kSatir;
    if (g_hamSaniye > 0)
        state.counters["ratio_to_raw"] = saniye / double(tur) / g_hamSaniye;
}
BENCHMARK(BM_SepetListele)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
