// The quick order on a large demo company (200,000 products by default;
// HIZLI_BENCH_URUN changes it): 10,000 pasted lines resolved and shown in
// the preview, against one raw SELECT of the same 10,000 products by key
// through a plain ODBC loop, in the same run; and the 10,000 lines written
// to the basket, counted in server round trips.
//
//   BM_HamSecim      one SELECT of the product rows (VW_LISTE) of the 10,000
//                    codes, "WHERE STOK_KODU IN (...)", every column read
//   BM_HizliCoz      THizliSiparis: the text parsed, the codes looked up
//                    (staging table, ap_HizliSiparisBul), the lines judged,
//                    the preview model reset and its first screen read;
//                    ratio_to_raw = its time over BM_HamSecim's
//   BM_SepeteEkle    "Sepete Ekle" of the 10,000 lines in batches of 500;
//                    gidis_donus_1000 = server round trips per 1,000 lines
#include "HizliSiparis.h"
#include "HizliSiparisModeli.h"
#include "ProgramUser.h"
#include "Properties.h"

#include "Demo.h"
#include "Engine.h"
#include "TdsServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Number of pasted lines, and of product codes picked for them.
constexpr int kSatir = 10000;
// Rows of the preview read after the reset, standing for the first visible screen.
constexpr int kIlkEkran = 40;
const QString kCari = QStringLiteral("BAYI05");

// An empty variable means 200,000. A non-numeric value turns into 0 through toInt.
int urunSayisi() {
    const QByteArray n = qgetenv("HIZLI_BENCH_URUN");
    return n.isEmpty() ? 200000 : n.toInt();
}

// Holds the in-process engine and TDS server, reached over two connections with the same
// connection string. Raw ODBC handles (env, dbc) serve the baseline and cleanup, and the QODBC
// connection db serves the code under test. Built once through sunucu().
struct Sunucu {
    std::unique_ptr<standin::Engine> engine;
    std::unique_ptr<standin::tds::TdsServer> server;
    std::string baglantiMetni;
    SQLHENV env = nullptr;
    SQLHDBC dbc = nullptr;
    QSqlDatabase db;
    QStringList kodlar; // 10,000 codes spread over the catalogue

    Sunucu() {
        // The catalogue benchmark's company: made once, kept between runs.
        const QString dir =
            QDir::temp().filePath(QStringLiteral("siparis-bench-katalog-%1").arg(urunSayisi()));
        standin::demo::DemoOptions options;
        options.products = urunSayisi();
        options.referenceDate = QDate(2026, 6, 15);
        const standin::EngineConfig config = standin::demo::ensureDemoDatabases(dir, options);
        engine = std::make_unique<standin::Engine>(config);
        server = std::make_unique<standin::tds::TdsServer>(*engine, standin::tds::ServerOptions());
        server->start();
        // Uses the port the server reports after start, so the server must be started before this.
        baglantiMetni = "DRIVER={FreeTDS};SERVER=127.0.0.1;PORT=" + std::to_string(server->port()) +
                        ";DATABASE=B2BDEMO;UID=" + standin::demo::kDefaultLogin.toStdString() +
                        ";PWD=" + standin::demo::kDefaultPassword.toStdString() +
                        ";APP=bench;TDS_Version=7.4;ClientCharset=UTF-8;Encryption=off;";
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        // The ODBC 3 version is set on the environment before the connection handle is allocated
        // from it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        std::string cs = baglantiMetni;
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS,
                                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT)))
            throw std::runtime_error("odbc connect");
        db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("bench"));
        db.setDatabaseName(QString::fromStdString(baglantiMetni));
        if (!db.open())
            throw std::runtime_error("qodbc connect");
        // Every twentieth product, up to 10,000 of them.
        const std::string sec = "SELECT STOK_KODU FROM TB_STOKSABIT ORDER BY STOK_KODU";
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        std::string t = sec;
        SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS);
        // Step is products / 10,000, at least 1. 50,000 products gives every fifth code; with
        // 10,000 or fewer every code is taken.
        const int adim = std::max(1, urunSayisi() / kSatir);
        char tampon[128];
        for (int i = 0; SQL_SUCCEEDED(SQLFetch(st)) && kodlar.size() < kSatir; ++i) {
            SQLLEN n = 0;
            // Each code is read as text into the 128-byte buffer, with n set to its length.
            SQLGetData(st, 1, SQL_C_CHAR, tampon, sizeof tampon, &n);
            if (i % adim == 0)
                kodlar << QString::fromLatin1(tampon, int(n));
        }
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        // Empties BAYI05's basket once at setup.
        calistir("DELETE FROM tb_sepet WHERE cari_kodu = 'BAYI05'");
    }

    // Runs one statement and ignores its result.
    void calistir(const std::string& metin) const {
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        std::string t = metin;
        SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
    }

    // The raw loop: every row, every column read as text; rows read.
    long ham(const std::string& metin) const {
        SQLHSTMT st = nullptr;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st);
        std::string t = metin;
        long satir = 0;
        if (SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(t.data()), SQL_NTS))) {
            SQLSMALLINT kolonlar = 0;
            SQLNumResultCols(st, &kolonlar);
            // Every column is read as wide text into the buffer and discarded, so the conversion
            // cost is timed.
            char tampon[8192];
            while (SQL_SUCCEEDED(SQLFetch(st))) {
                for (SQLUSMALLINT c = 1; c <= kolonlar; ++c) {
                    SQLLEN n = 0;
                    SQLGetData(st, c, SQL_C_WCHAR, tampon, sizeof tampon, &n);
                }
                ++satir;
            }
        }
        // The cursor is closed before the statement handle is freed.
        SQLFreeStmt(st, SQL_CLOSE);
        SQLFreeHandle(SQL_HANDLE_STMT, st);
        return satir;
    }

    // The pasted list: the codes as a workshop writes them (lower case, a
    // dash inside), a quantity each.
    QString metin() const {
        QString m;
        m.reserve(kodlar.size() * 20);
        for (int i = 0; i < kodlar.size(); ++i) {
            QString kod = kodlar[i].toLower();
            kod.insert(3, u'-');
            m += kod + u'\t' + QString::number(1 + i % 5) + u'\n';
        }
        return m;
    }
};

Sunucu& sunucu() {
    // Built on the first call, so server start and code selection happen outside the first timing.
    static Sunucu s;
    return s;
}

// The dealer BAYI05 is both the user code and the current-account code, with ordering allowed.
TProgramUser bayi() {
    TProgramUser u;
    u.KullaniciKodu = kCari;
    u.CariKodu = kCari;
    u.Plasiyermi = QStringLiteral("H");
    u.TerninalNo = 1;
    u.SiparisGecebilme = true;
    return u;
}

// Set by BM_HamSecim and read by BM_HizliCoz for ratio_to_raw.
double g_hamSaniye = 0;

void BM_HamSecim(benchmark::State& state) {
    Sunucu& s = sunucu();
    // One statement whose IN list holds all 10,000 selected codes as quoted literals.
    std::string sql =
        "SELECT STOK_KODU, STOK_ADI, MARKA, URETICI_KODU, LISTE_FIAT, NETMALIYET, KDVNETMALIYET, "
        "STOK_DURUM, STOK_DURUM1, STOK_DURUM2, TSTOKDURUM, BR1_PAYDA, BR2_PAYDA, OLCU_BR1 "
        "FROM VW_LISTE WHERE STOK_KODU IN (";
    for (int i = 0; i < s.kodlar.size(); ++i)
        sql += (i ? ",'" : "'") + s.kodlar[i].toStdString() + "'";
    sql += ")";
    double saniye = 0;
    long satir = 0;
    for (auto _ : state) {
        QElapsedTimer saat;
        saat.start();
        satir = s.ham(sql);
        const double t = double(saat.nsecsElapsed()) / 1e9;
        saniye += t;
        // Manual time, so only the query and reading the rows count.
        state.SetIterationTime(t);
    }
    // Average seconds per iteration, taken as the baseline.
    g_hamSaniye = saniye / double(state.iterations());
    state.counters["satir"] = double(satir);
}
BENCHMARK(BM_HamSecim)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HizliCoz(benchmark::State& state) {
    Sunucu& s = sunucu();
    const QString metin = s.metin();
    const TProgramUser user = bayi();
    TProperties props;
    THizliSiparisDeposu depo([&s] { return s.db; }, user);
    double saniye = 0;
    int bulunan = 0;
    int gidis = 0;
    for (auto _ : state) {
        // The logic and its model are rebuilt every iteration. The repository depo is shared, so
        // round trips are counted as a difference.
        THizliSiparis mantik(depo, user, props);
        THizliSiparisModeli model(mantik);
        const int once = depo.gidisDonus();
        QElapsedTimer saat;
        saat.start();
        const hizli_siparis::Tablo t = hizli_siparis::metniOku(metin);
        const Result<void> r = mantik.tabloAyarla(t, hizli_siparis::eslemeBul(t));
        model.yenile();
        for (int i = 0; i < kIlkEkran && i < model.rowCount(); ++i)
            for (int k = 0; k < model.columnCount(); ++k)
                benchmark::DoNotOptimize(model.index(i, k).data());
        // The time is taken before the error check. A failed lookup ends the run before the time
        // is used.
        const double sure = double(saat.nsecsElapsed()) / 1e9;
        if (!r) {
            state.SkipWithError(r.error().text.toStdString().c_str());
            return;
        }
        saniye += sure;
        state.SetIterationTime(sure);
        // Lines found are all lines minus those in the not-found state.
        bulunan = kSatir - mantik.sayi(THizliSiparis::Durum::Bulunamadi);
        gidis = depo.gidisDonus() - once;
    }
    state.counters["bulunan"] = bulunan;
    state.counters["gidis_donus"] = gidis;
    // The ratio is reported only if BM_HamSecim has already set its average.
    if (g_hamSaniye > 0)
        state.counters["ratio_to_raw"] = saniye / double(state.iterations()) / g_hamSaniye;
}
BENCHMARK(BM_HizliCoz)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SepeteEkle(benchmark::State& state) {
    Sunucu& s = sunucu();
    const QString metin = s.metin();
    const TProgramUser user = bayi();
    TProperties props;
    THizliSiparisDeposu depo([&s] { return s.db; }, user);
    int eklenen = 0;
    int gidis = 0;
    for (auto _ : state) {
        // The basket is emptied before each iteration so every add starts from an empty basket.
        // The parsing and lookup that follow are outside the timed part.
        s.calistir("DELETE FROM tb_sepet WHERE cari_kodu = 'BAYI05'");
        THizliSiparis mantik(depo, user, props);
        const hizli_siparis::Tablo t = hizli_siparis::metniOku(metin);
        if (!mantik.tabloAyarla(t, hizli_siparis::eslemeBul(t))) {
            state.SkipWithError("lookup failed");
            return;
        }
        // Only sepeteEkle's round trips and time count.
        const int once = depo.gidisDonus();
        QElapsedTimer saat;
        saat.start();
        const THizliSiparis::EklemeSonucu e = mantik.sepeteEkle();
        state.SetIterationTime(double(saat.nsecsElapsed()) / 1e9);
        if (e.hata.isError()) {
            state.SkipWithError(e.hata.text.toStdString().c_str());
            return;
        }
        // Both inserted and updated lines count as written.
        eklenen = e.eklenen + e.guncellenen;
        gidis = depo.gidisDonus() - once;
    }
    // Leaves the dealer's basket empty after the run.
    s.calistir("DELETE FROM tb_sepet WHERE cari_kodu = 'BAYI05'");
    state.counters["eklenen"] = eklenen;
    state.counters["gidis_donus"] = gidis;
    // Round trips scaled per 1,000 written lines: 20 trips for 10,000 lines gives 2.
    state.counters["gidis_donus_1000"] = eklenen > 0 ? gidis * 1000.0 / eklenen : 0;
}
BENCHMARK(BM_SepeteEkle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
