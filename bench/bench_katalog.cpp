// The product search on a large demo company (200,000 products by default;
// KATALOG_BENCH_URUN=1000000 for the large one), against the stand-in
// server over loopback, each figure a ratio to a raw baseline measured in
// the same iteration:
//
// - BM_IlkEkran: the first screen of rows (40) in the grid's model through
//   the program's loader, against a raw ODBC loop (SQLExecDirect, SQLFetch,
//   SQLGetData of every column) reading the first 40 rows of the same
//   statement.
// - BM_TumSonuc: the whole result in the model, against the raw loop
//   reading every row; also the model's memory against the values' own
//   size.
// - BM_SunucuTarafi: the search procedure's whole answer, read raw, against
//   a plain select of the same rows from VW_LISTE, read raw.
//
// The company is made once in a folder under the temporary directory and
// kept (a minute or more the first time).
#include "Demo.h"
#include "Engine.h"
#include "TdsServer.h"
#include "UrunModeli.h"
#include "UrunYukleyici.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSqlDatabase>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int kIlkEkran = 40;

int urunSayisi() {
    const QByteArray n = qgetenv("KATALOG_BENCH_URUN");
    return n.isEmpty() ? 200000 : n.toInt();
}

// A search of about 20,000 rows: one brand (the quick text empty), and a
// quick-text search of a few thousand.
std::string aramaMetni(const char* metin, const char* marka, bool yeni = false) {
    return std::string("EXEC ") + (yeni ? "ap_ListeNew" : "ap_Liste") + " N'" + metin + "', N'" + marka +
           "', 'BAYI01', '', '', '', '', '', '', '', '', 0, 0, 0";
}

struct Sunucu {
    std::unique_ptr<standin::Engine> engine;
    std::unique_ptr<standin::tds::TdsServer> server;
    std::string baglantiMetni;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;

    Sunucu() {
        const QString dir =
            QDir::temp().filePath(QStringLiteral("siparis-bench-katalog-%1").arg(urunSayisi()));
        standin::demo::DemoOptions options;
        options.products = urunSayisi();
        options.referenceDate = QDate(2026, 6, 15);
        const standin::EngineConfig config = standin::demo::ensureDemoDatabases(dir, options);
        engine = std::make_unique<standin::Engine>(config);
        server = std::make_unique<standin::tds::TdsServer>(*engine, standin::tds::ServerOptions());
        server->start();
        baglantiMetni = "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(server->port()) +
                        ";DATABASE=B2BDEMO;UID=" + standin::demo::kDefaultLogin.toStdString() +
                        ";PWD=" + standin::demo::kDefaultPassword.toStdString() +
                        ";APP=bench;TDS_Version=7.4;ClientCharset=UTF-8;Encryption=off;";
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        std::string cs = baglantiMetni;
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS,
                                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("odbc connect");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench"));
        db.setDatabaseName(QString::fromStdString(baglantiMetni));
        if (!db.open())
            throw std::runtime_error("qodbc connect");
    }

    // The raw ODBC loop: executes, reads up to `sinir` rows (all when -1)
    // with every column, and returns the rows read.
    long ham(const std::string& metin, long sinir = -1) const {
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        std::string t = metin;
        long satir = 0;
        if (SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS))) {
            SQLSMALLINT kolonlar = 0;
            SQLNumResultCols(st, &kolonlar);
            char tampon[8192];
            while ((sinir < 0 || satir < sinir) && SQL_SUCCEEDED(SQLFetch(st))) {
                for (SQLUSMALLINT c = 1; c <= kolonlar; ++c) {
                    SQLLEN n = 0;
                    SQLGetData(st, c, SQL_C_WCHAR, tampon, sizeof tampon, &n);
                }
                ++satir;
            }
        }
        SQLFreeStmt(st, SQL_CLOSE);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return satir;
    }
};

Sunucu& sunucu() {
    static Sunucu s;
    return s;
}

// Runs the loader over the model until the condition holds; seconds taken.
double yukle(UrunModeli& model, UrunYukleyici& yukleyici, const std::string& metin, bool ilkEkran) {
    QEventLoop dongu;
    bool bitti = false;
    auto* baglanti1 = new QObject;
    QObject::connect(&yukleyici, &UrunYukleyici::acildi, baglanti1,
                     [&](int, const QStringList& k, const QList<UrunTablosu::Tur>& t) { model.ac(k, t); });
    QObject::connect(&yukleyici, &UrunYukleyici::satirlarGeldi, baglanti1,
                     [&](int, const std::shared_ptr<const UrunTablosu>& p) {
                         model.ekle(*p);
                         if (ilkEkran && model.rowCount() >= kIlkEkran)
                             dongu.quit();
                     });
    QObject::connect(&yukleyici, &UrunYukleyici::bitti, baglanti1, [&] {
        bitti = true;
        dongu.quit();
    });
    QElapsedTimer saat;
    saat.start();
    yukleyici.baslat(QString::fromStdString(metin), {});
    dongu.exec();
    const double sure = double(saat.nsecsElapsed()) / 1e9;
    delete baglanti1;
    if (!bitti) {
        // The rest is abandoned; wait until the worker is free again.
        yukleyici.birak();
    }
    return sure;
}

void BM_IlkEkran(benchmark::State& state) {
    Sunucu& s = sunucu();
    const std::string metin = state.range(0) == 0 ? aramaMetni("", "BOSCH") : aramaMetni("FREN BALATA", "");
    UrunModeli model(urunGridiKolonlari());
    UrunYukleyici yukleyici(QStringLiteral("bench"));
    double ham = 0, grid = 0;
    for (auto _ : state) {
        QElapsedTimer saat;
        saat.start();
        benchmark::DoNotOptimize(s.ham(metin, kIlkEkran));
        const double h = double(saat.nsecsElapsed()) / 1e9;
        const double g = yukle(model, yukleyici, metin, true);
        ham += h;
        grid += g;
        state.SetIterationTime(g);
    }
    state.counters["ham_ms"] = ham * 1000 / double(state.iterations());
    state.counters["oran"] = grid / ham;
}
BENCHMARK(BM_IlkEkran)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TumSonuc(benchmark::State& state) {
    Sunucu& s = sunucu();
    const std::string metin = state.range(0) == 0 ? aramaMetni("", "BOSCH") : aramaMetni("FREN BALATA", "");
    UrunModeli model(urunGridiKolonlari());
    UrunYukleyici yukleyici(QStringLiteral("bench"));
    double ham = 0, grid = 0;
    long satir = 0;
    for (auto _ : state) {
        QElapsedTimer saat;
        saat.start();
        satir = s.ham(metin);
        const double h = double(saat.nsecsElapsed()) / 1e9;
        const double g = yukle(model, yukleyici, metin, false);
        ham += h;
        grid += g;
        state.SetIterationTime(g);
    }
    state.counters["satir"] = double(satir);
    state.counters["model_satir"] = double(model.rowCount());
    state.counters["ham_ms"] = ham * 1000 / double(state.iterations());
    state.counters["oran"] = grid / ham;
    state.counters["bellek_MB"] = double(model.tablo().bellek()) / 1e6;
    state.counters["bellek_orani"] = double(model.tablo().bellek()) / double(model.tablo().hamBoyut());
}
BENCHMARK(BM_TumSonuc)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SunucuTarafi(benchmark::State& state) {
    Sunucu& s = sunucu();
    const bool metinli = state.range(0) == 1;
    const std::string arama = metinli ? aramaMetni("FREN BALATA", "") : aramaMetni("", "BOSCH");
    const std::string duz = metinli ? "SELECT * FROM VW_LISTE WHERE STOK_ADI LIKE N'%FREN BALATA%'"
                                    : "SELECT * FROM VW_LISTE WHERE MARKA = N'BOSCH'";
    double a = 0, d = 0;
    for (auto _ : state) {
        QElapsedTimer saat;
        saat.start();
        benchmark::DoNotOptimize(s.ham(duz));
        const double dd = double(saat.nsecsElapsed()) / 1e9;
        saat.restart();
        benchmark::DoNotOptimize(s.ham(arama));
        const double aa = double(saat.nsecsElapsed()) / 1e9;
        a += aa;
        d += dd;
        state.SetIterationTime(aa);
    }
    state.counters["vw_liste_ms"] = d * 1000 / double(state.iterations());
    state.counters["oran"] = a / d;
}
BENCHMARK(BM_SunucuTarafi)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return 0;
}
