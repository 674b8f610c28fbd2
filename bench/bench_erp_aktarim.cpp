// The bulk transfer to the ERP (TSiparisAktarim::topluAktar over SqlErpLink)
// of 100 waiting orders of 10 lines each, against a raw baseline on the same
// kind of connection in the same run: the same rows (the ERP order header,
// its 10 lines, its texts and the order's status) inserted with bound
// statements in one transaction per order. The demo company has 200,000
// products (BENCH_URUN to change it). Both sides get fresh orders each
// round; only the transfer (or the inserts) are timed.
// ratio_to_raw: the transfer's time per order over the raw one's.
#include "ProgramUser.h"
#include "Properties.h"
#include "Rapor.h"
#include "SiparisAktarim.h"
#include "SqlErpLink.h"
#include "SqlHelper.h"
#include "StandinServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

// Each round creates and transfers 100 orders of 10 lines, so 1,000 detail rows per round.
constexpr int kSiparis = 100;
constexpr int kSatir = 10;

StandinServer& sunucu() {
    // Built once, on the first call, and shared by both benchmarks. BENCH_URUN is used only when
    // it parses to a positive number; otherwise the company has 200,000 products.
    static std::unique_ptr<StandinServer> s = [] {
        StandinServer::Options o;
        o.products = qEnvironmentVariableIntValue("BENCH_URUN") > 0
                         ? qEnvironmentVariableIntValue("BENCH_URUN")
                         : 200000;
        return std::make_unique<StandinServer>(o);
    }();
    return *s;
}

QStringList urunler(const QSqlDatabase& db) {
    QStringList kodlar;
    sql::Query q(db);
    // Takes the 50 highest product codes. Order lines cycle over them.
    q.exec(QStringLiteral("SELECT TOP 50 STOK_KODU FROM TBLSTSABIT ORDER BY STOK_KODU DESC"));
    while (q.next())
        kodlar << q.value(0).toString();
    return kodlar;
}

// kSiparis new waiting orders of kSatir lines for BAYI01.
QList<qlonglong> siparislerYap(const QSqlDatabase& db, const QStringList& kodlar) {
    QList<qlonglong> nolar;
    for (int i = 0; i < kSiparis; ++i) {
        sql::Query q(db);
        // The insert and the SCOPE_IDENTITY select run as one batch, so next() reads the new order
        // number.
        q.prepare(QStringLiteral(
            "INSERT INTO tb_siparis (cari_kodu, kayit_carikodu, tarih, plasiyermi, plasiyer_kodu, "
            "siparis_not, "
            "SEVKTIPI, SEVKFIRMA, SUBE_KODU, DEPO_KODU, onaylanmis, kilitli) VALUES ('BAYI01', 'BAYI01', "
            "GETDATE(), 'H', '', :NOT, 'KRG', 'Aras', 0, 1, 'H', 'H'); SELECT CAST(SCOPE_IDENTITY() AS INT) "
            "AS NO"));
        q.bind(QStringLiteral("NOT"), QStringLiteral("Ölçüm siparişi %1").arg(i));
        // Any failure returns an empty list, and then the caller has no orders to process that
        // round.
        if (!q.exec() || !q.next())
            return {};
        const int no = q.value(0).toInt();
        // The order's result is released before the line inserts on the same connection.
        q.finish();
        for (int l = 0; l < kSatir; ++l) {
            sql::Query s(db);
            s.prepare(
                QStringLiteral("INSERT INTO tb_siparisdetay (siparis_no, stok_kodu, miktar, netfiyat, "
                               "brutfiyat, kdv_orani, isk1, sp_not) VALUES (:NO, :STOK, :M, 90, 100, 20, 10, "
                               ":NOT)"));
            s.bind(QStringLiteral("NO"), no);
            s.bind(QStringLiteral("STOK"), kodlar.at((i * kSatir + l) % kodlar.size()));
            s.bind(QStringLiteral("M"), l + 1);
            s.bind(QStringLiteral("NOT"), QStringLiteral("satır %1").arg(l + 1));
            if (!s.exec())
                return {};
        }
        nolar << no;
    }
    return nolar;
}

// Written by BM_AktarimHam and read by BM_TopluAktarim for ratio_to_raw. It is set only if the raw
// case runs first, which registration order gives.
double g_ham = 0; // seconds per order

void BM_AktarimHam(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-aktarim-ham"));
    const QStringList kodlar = urunler(db);
    double saniye = 0;
    std::int64_t adet = 0;
    int tur = 0;
    for (auto _ : state) {
        // Order creation is excluded from timing. Each round gets fresh waiting orders because the
        // previous ones were marked transferred.
        state.PauseTiming();
        const QList<qlonglong> nolar = siparislerYap(db, kodlar);
        ++tur;
        state.ResumeTiming();
        // Timed separately with steady_clock so seconds per order can be averaged over rounds.
        const auto bas = std::chrono::steady_clock::now();
        int k = 0;
        for (const qlonglong no : nolar) {
            // Document numbers are tur * 1000 + k, zero-padded to 12 digits. Round 2, order 5
            // gives HAM000000002005, and k never exceeds 100, so numbers do not repeat across
            // rounds.
            const QString belgeNo = QStringLiteral("HAM%1").arg(tur * 1000 + (++k), 12, 10, QLatin1Char('0'));
            // One transaction per order. ok short-circuits the remaining steps once any one fails.
            bool ok = db.transaction();
            sql::Query h(db);
            h.prepare(QStringLiteral(
                "INSERT INTO TBLSIPAMAS (SUBE_KODU, FTIRSIP, FATIRS_NO, CARI_KODU, TARIH, ODEMETARIHI, "
                "SIPARIS_TEST, "
                "FIYATTARIHI, KOSULTARIHI, KAYITTARIHI, TIPI, ACIKLAMA, KDV_DAHILMI, HESAPLAMA, PLA_KODU, "
                "BRUTTUTAR, KDV, GENELTOPLAM) VALUES (0, '6', :NO, 'BAYI01', :T, :T, :T, :T, :T, :T, 2, "
                ":ACIKLAMA, "
                "'H', 'N', '', 1000, 200, 1200)"));
            h.bind(QStringLiteral("NO"), belgeNo);
            h.bind(QStringLiteral("T"), QDateTime::currentDateTime());
            h.bindUnicode(QStringLiteral("ACIKLAMA"), QString::number(no));
            ok = ok && h.exec();
            // The line loop stops at the first failed insert.
            for (int l = 0; ok && l < kSatir; ++l) {
                sql::Query s(db);
                s.prepare(QStringLiteral(
                    "INSERT INTO TBLSIPATRA (SUBE_KODU, DEPO_KODU, FISNO, STHAR_FTIRSIP, STOK_KODU, "
                    "STHAR_GCKOD, "
                    "STHAR_HTUR, STHAR_TARIH, STHAR_GCMIK, STHAR_GCMIK2, STHAR_NF, STHAR_BF, STHAR_KDV, "
                    "STHAR_SATISK, STHAR_ACIKLAMA, STHAR_CARIKOD, STRA_SIPKONT, EKALAN1) VALUES (0, 1, :NO, "
                    "'6', "
                    ":STOK, 'C', 'H', :T, :M, :M, 90, 100, 20, 10, 'BAYI01', 'BAYI01', :K, :NOT)"));
                s.bind(QStringLiteral("NO"), belgeNo);
                s.bind(QStringLiteral("STOK"), kodlar.at(l % kodlar.size()));
                s.bind(QStringLiteral("T"), QDateTime::currentDateTime());
                s.bind(QStringLiteral("M"), double(l + 1));
                s.bind(QStringLiteral("K"), l + 1);
                s.bindUnicode(QStringLiteral("NOT"), QStringLiteral("satýr"));
                ok = s.exec();
            }
            sql::Query e(db);
            e.prepare(QStringLiteral(
                "INSERT INTO TBLFATUEK (SUBE_KODU, FKOD, FATIRSNO, CKOD, ACIK8) VALUES (0, '6', "
                ":NO, 'BAYI01', :ACIK)"));
            e.bind(QStringLiteral("NO"), belgeNo);
            e.bindUnicode(QStringLiteral("ACIK"), QStringLiteral("Ölçüm"));
            ok = ok && e.exec();
            sql::Query d(db);
            d.prepare(
                QStringLiteral("UPDATE tb_siparis SET onaylanmis = 'E', entegre = 'E', entegre_no = :NO, "
                               "onay_tarih = GETDATE() WHERE siparis_no = :SIP AND onaylanmis = 'H'"));
            d.bind(QStringLiteral("NO"), belgeNo);
            d.bind(QStringLiteral("SIP"), no);
            ok = ok && d.exec();
            ok = ok && db.commit();
            // A failure rolls back the open order and ends the benchmark with an error.
            if (!ok) {
                db.rollback();
                state.SkipWithError("raw insert failed");
                return;
            }
        }
        saniye += std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
        adet += nolar.size();
    }
    // Total insert seconds divided by the orders handled; stays 0 if no order was handled.
    g_ham = adet ? saniye / double(adet) : 0;
    state.counters["ms_per_order"] = g_ham * 1000;
}
// Three fixed rounds, measured in wall time.
BENCHMARK(BM_AktarimHam)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_TopluAktarim(benchmark::State& state) {
    QSqlDatabase db = sunucu().openDatabase(QStringLiteral("bench-aktarim"));
    const QStringList kodlar = urunler(db);
    TProgramUser user;
    user.KullaniciKodu = QStringLiteral("DESTEK");
    TProperties props;
    props.SeriNo = QStringLiteral("BNC");
    props.AktarimSirketi = StandinServer::erpDatabase();
    erp::SqlErpAyarlari a;
    // The ERP link and the transfer both use the connection the orders are created on.
    a.baglanti = [db] { return db; };
    // The print callback returns success without doing anything.
    a.yazici = [](const Rapor&) -> Result<void> { return {}; };
    TSiparisAktarim aktarim([db] { return db; }, erp::sqlErpFabrikasi(a), user, props);
    double saniye = 0;
    std::int64_t adet = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QList<qlonglong> nolar = siparislerYap(db, kodlar);
        state.ResumeTiming();
        const auto bas = std::chrono::steady_clock::now();
        const TSiparisAktarim::TopluSonuc t = aktarim.topluAktar(nolar, QDateTime::currentDateTime(), {});
        saniye += std::chrono::duration<double>(std::chrono::steady_clock::now() - bas).count();
        // Any order not transferred ends the run, reporting the transfer's error text.
        if (t.aktarilan != nolar.size()) {
            state.SkipWithError(qPrintable(QStringLiteral("transfer failed: ") + t.hata.text));
            return;
        }
        adet += nolar.size();
    }
    const double s = adet ? saniye / double(adet) : 0;
    state.counters["ms_per_order"] = s * 1000;
    // The ratio is reported only if the raw case produced a per-order time.
    if (g_ham > 0)
        state.counters["ratio_to_raw"] = s / g_ham;
}
BENCHMARK(BM_TopluAktarim)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
