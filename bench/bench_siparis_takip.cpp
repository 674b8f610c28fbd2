// The back office's approval refresh (TSiparisOnay::yenile: "EXEC
// ap_BekleyenSiparis :KILIT" into the list's model) and a customer's order
// balances (TSiparisTakip::bakiyeleriGetir: "EXEC ap_MSiparisBak ..." into
// the balance grid's model) against a raw ODBC fetch loop of the same
// statement on the same kind of connection, in the same run: SQLFetch, then
// every column with SQLGetData in the C type of its SQL type, no Qt values.
// The demo company has 200,000 products (BENCH_URUN to change it); its
// orders are multiplied to 50,000 and the ERP's order lines to 200,000
// first. ratio_to_raw: the client's time over the raw loop's.
#include "Clock.h"
#include "ProgramUser.h"
#include "SiparisOnay.h"
#include "SiparisTakip.h"
#include "SqlHelper.h"
#include "StandinServer.h"

#include <QCoreApplication>
#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <memory>

namespace {

// The loops below copy rows until these counts are reached.
constexpr int kSiparis = 50000;
constexpr int kErpSatiri = 200000;

// The lambda runs once, on the first call, so the first benchmark to call this pays for filling
// the tables before its timed loop.
StandinServer& sunucu() {
    static std::unique_ptr<StandinServer> s = [] {
        StandinServer::Options o;
        // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so
        // anything not positive falls back to 200,000.
        o.products = qEnvironmentVariableIntValue("BENCH_URUN") > 0
                         ? qEnvironmentVariableIntValue("BENCH_URUN")
                         : 200000;
        auto server = std::make_unique<StandinServer>(o);
        QSqlDatabase db = server->openDatabase(QStringLiteral("bench-doldur"));
        const auto sayi = [&db](const QString& sql) { return StandinServer::scalar(db, sql).toInt(); };
        // Orders: copies of every order (its state, lock and lines' count
        // kept by copying the lines too) until there are 50,000.
        for (int i = 0; i < 20; ++i) {
            // Each round copies at most the rows already there (TOP of the existing rows), so the
            // count at most doubles per round. For example, 30,000 orders get TOP 20,000 and reach
            // 50,000, and the next round's check breaks out. The round limit caps the work.
            const int n = sayi(QStringLiteral("SELECT COUNT(*) FROM tb_siparis"));
            if (n >= kSiparis)
                break;
            StandinServer::query(
                db,
                QStringLiteral(
                    "INSERT INTO tb_siparis (cari_kodu, kayit_carikodu, tarih, plasiyermi, plasiyer_kodu, "
                    "kosul_kodu, siparis_not, SEVKTIPI, SEVKFIRMA, SUBE_KODU, DEPO_KODU, brut_toplam, "
                    "iskonto, "
                    "kdv, genel_toplam, onaylanmis, kilitli, kilit_aciklama, muhasebe_onay) SELECT TOP %1 "
                    "cari_kodu, kayit_carikodu, tarih, plasiyermi, plasiyer_kodu, kosul_kodu, siparis_not, "
                    "SEVKTIPI, SEVKFIRMA, SUBE_KODU, DEPO_KODU, brut_toplam, iskonto, kdv, genel_toplam, "
                    "onaylanmis, kilitli, kilit_aciklama, muhasebe_onay FROM tb_siparis ORDER BY siparis_no")
                    .arg(kSiparis - n));
        }
        // ERP customer-order lines: copies, a tenth of them the demo dealer's.
        for (int i = 1; i < 40; ++i) {
            // The round number i shifts each round's copies i days earlier through DATEADD. Rows
            // whose INCKEYNO is a multiple of 10 are given to BAYI01, so the dealer's balance
            // query has lines to read.
            const int n = sayi(QStringLiteral("SELECT COUNT(*) FROM TBLSIPATRA"));
            if (n >= kErpSatiri)
                break;
            StandinServer::query(
                db,
                QStringLiteral(
                    "INSERT INTO TBLSIPATRA (SUBE_KODU, DEPO_KODU, FISNO, STHAR_FTIRSIP, STOK_KODU, "
                    "STHAR_GCKOD, "
                    "STHAR_HTUR, STHAR_TARIH, STHAR_GCMIK, STHAR_GCMIK2, FIRMA_DOVTUT, STHAR_NF, STHAR_BF, "
                    "STHAR_ACIKLAMA, STHAR_CARIKOD, STRA_SIPKONT) SELECT TOP %1 SUBE_KODU, DEPO_KODU, FISNO, "
                    "STHAR_FTIRSIP, STOK_KODU, STHAR_GCKOD, STHAR_HTUR, DATEADD(DAY, -%2, STHAR_TARIH), "
                    "STHAR_GCMIK, STHAR_GCMIK2, FIRMA_DOVTUT, STHAR_NF, STHAR_BF, STHAR_ACIKLAMA, CASE WHEN "
                    "INCKEYNO % 10 = 0 THEN 'BAYI01' ELSE STHAR_CARIKOD END, STRA_SIPKONT FROM TBLSIPATRA "
                    "ORDER BY INCKEYNO")
                    .arg(kErpSatiri - n)
                    .arg(i));
        }
        return server;
    }();
    return *s;
}

// This reads the QODBC driver's native connection handle, so the raw loop runs on the connection
// that openDatabase returned.
SQLHDBC tutamak(const QSqlDatabase& db) {
    const QVariant h = db.driver()->handle();
    return *static_cast<SQLHANDLE const*>(h.constData());
}

// The raw loop: the statement's rows read whole, every column in the C
// type of its SQL type; the count of rows, -1 on failure.
int hamOku(const QSqlDatabase& db, const std::string& sql) {
    // Every column defaults to UTF-16 text. SQLDescribeCol is used only for the SQL type, and the
    // name it writes is discarded. Integer, float and timestamp types read natively, while
    // decimals read as 8-bit text to keep them exact.
    SQLHSTMT st = nullptr;
    SQLAllocHandle(SQL_HANDLE_STMT, tutamak(db), &st);
    std::string metin = sql;
    if (!SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(metin.data()), SQL_NTS))) {
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return -1;
    }
    SQLSMALLINT kolon = 0;
    SQLNumResultCols(st, &kolon);
    std::vector<SQLSMALLINT> tur(std::size_t(kolon), SQL_C_WCHAR);
    for (SQLSMALLINT c = 0; c < kolon; ++c) {
        SQLSMALLINT sqlTur = 0, ondalik = 0, bos = 0, ad = 0;
        SQLULEN boyut = 0;
        SQLCHAR isim[128];
        SQLDescribeCol(st, SQLUSMALLINT(c + 1), isim, sizeof isim, &ad, &sqlTur, &boyut, &ondalik, &bos);
        switch (sqlTur) {
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_BIT:
            tur[std::size_t(c)] = SQL_C_SLONG;
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_REAL:
            tur[std::size_t(c)] = SQL_C_DOUBLE;
            break;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            tur[std::size_t(c)] = SQL_C_TYPE_TIMESTAMP;
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            tur[std::size_t(c)] = SQL_C_CHAR;
            break;
        default:
            break;
        }
    }
    // One 16 KiB buffer is reused for every value of every row.
    char tampon[16 * 1024];
    int n = 0;
    while (SQL_SUCCEEDED(SQLFetch(st))) {
        for (SQLSMALLINT c = 0; c < kolon; ++c) {
            SQLLEN uzunluk = 0;
            SQLGetData(st, SQLUSMALLINT(c + 1), tur[std::size_t(c)], tampon, sizeof tampon, &uzunluk);
            benchmark::DoNotOptimize(uzunluk);
        }
        ++n;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    return n;
}

// NULL is passed as the lock argument. The balance query's dates span 1900 to 2050, matching the
// QDates BM_BakiyeListesi passes, so both read the same rows.
const std::string kOnaySql = "EXEC ap_BekleyenSiparis NULL";
const std::string kBakiyeSql = "EXEC ap_MSiparisBak 'BAYI01', '19000101', '20501231'";

// These are set by the raw benchmarks and read by the client ones registered after them. They stay
// 0 when a raw run fails or is filtered out, and the ratio is then omitted.
double g_hamOnay = 0;
double g_hamBakiye = 0;

// Times each call of f and returns the mean seconds per call. The rows counter is the last call's
// count. A negative count stops the run with an error and returns 0.
template <typename F>
double olc(benchmark::State& state, F&& f, int* satir) {
    double saniye = 0;
    std::int64_t tur = 0;
    for (auto _ : state) {
        const auto bas = std::chrono::steady_clock::now();
        *satir = f();
        saniye += std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
        ++tur;
        if (*satir < 0) {
            state.SkipWithError("statement failed");
            return 0;
        }
    }
    state.counters["rows"] = *satir;
    return tur ? saniye / double(tur) : 0;
}

void BM_OnayHam(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-onay-ham"));
    int n = 0;
    g_hamOnay = olc(
        state, [&] { return hamOku(db, kOnaySql); }, &n);
}
BENCHMARK(BM_OnayHam)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_OnayYenile(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-onay"));
    TSiparisOnay onay([db] { return db; }, systemClock());
    int n = 0;
    const double s = olc(
        state, [&] { return onay.yenile(TSiparisOnay::Kaynak::Dugme) ? onay.siparisSayisi() : -1; }, &n);
    if (g_hamOnay > 0)
        state.counters["ratio_to_raw"] = s / g_hamOnay;
}
BENCHMARK(BM_OnayYenile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_BakiyeHam(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-bakiye-ham"));
    int n = 0;
    g_hamBakiye = olc(
        state, [&] { return hamOku(db, kBakiyeSql); }, &n);
}
BENCHMARK(BM_BakiyeHam)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_BakiyeListesi(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-bakiye"));
    TProgramUser bayi;
    bayi.CariKodu = QStringLiteral("BAYI01");
    TSiparisTakip takip([db] { return db; }, bayi);
    int n = 0;
    const double s = olc(
        state,
        [&] {
            // A failed fetch maps to -1. A successful one reports the balance model's row count,
            // to compare with the raw loop's.
            return takip.bakiyeleriGetir(QDate(1900, 1, 1), QDate(2050, 12, 31))
                       ? takip.bakiyeler().rowCount()
                       : -1;
        },
        &n);
    if (g_hamBakiye > 0)
        state.counters["ratio_to_raw"] = s / g_hamBakiye;
}
BENCHMARK(BM_BakiyeListesi)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace
