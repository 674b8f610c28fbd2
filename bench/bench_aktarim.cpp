// Spreadsheet export and statement rendering. Each export case has its raw
// baseline over the same values in the same run: a plain libxlsxwriter loop
// (constant memory) for XLSX, a plain loop of our BIFF8 record writer for
// XLS. The export's figure is its time as a ratio to its baseline
// (docs/reports-and-export.md). "ek_bellek_MB" is the resident memory the
// export added at its peak: flat in the row count means the same at 10,000
// and 100,000 rows. The statement cases render a PDF of n movements; the
// 10,000-line one is compared with the 1,000-line one.
#include "AktarimKaynagi.h"
#include "GridRolleri.h"
#include "RaporCizici.h"
#include "RaporSablonlari.h"
#include "TabloYazici.h"
#include "XlsYazici.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <unistd.h>

namespace {

// Column count shared by the model and both raw loops. deger covers columns 0 to 11 by case, and
// the default case fills column 12.
constexpr int kKolon = 13;

// Row r, column c: texts, amounts, dates, an integer.
QVariant deger(int r, int c) {
    // Built once, on the first call. Column 10 adds r % 700 days to it and column 11 adds r * 97
    // seconds, so row 3 gives 2025-01-04 and 00:04:51 on 2025-01-01.
    static const QDateTime bas(QDate(2025, 1, 1), QTime(0, 0));
    switch (c) {
    case 0:
        // The row number is zero-padded to 8 digits: row 42 gives STK00000042, so every row has
        // its own code.
        return QStringLiteral("STK%1").arg(r, 8, 10, QLatin1Char('0'));
    case 1:
        // Non-ASCII letters are included so the writers must encode them. The number repeats every
        // 977 rows, so this column holds at most 977 distinct texts.
        return QStringLiteral("Ön fren balatası ŞİĞÇÖÜ %1").arg(r % 977);
    case 2:
    case 3:
    case 4:
        // (r * c) % 131 gives at most 131 distinct texts per column. For example, row 10 in column
        // 3 gives "Marka 30".
        return QStringLiteral("Marka %1").arg((r * c) % 131);
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        // Amounts repeat every 1,000 rows. For example, row 1500 in column 5 gives 500 * 1.37 + 5
        // = 690.
        return (r % 1000) * 1.37 + c;
    case 10:
        return bas.addDays(r % 700);
    case 11:
        return bas.addSecs(qint64(r) * 97);
    default:
        // Column 12, and any index past it, returns the row number as an integer.
        return r;
    }
}

// Every cell is computed on request from deger and nothing is stored. The measured memory is
// therefore the export's own, not the data's.
class BuyukModel final : public QAbstractTableModel {
public:
    explicit BuyukModel(int satir)
        : m_satir(satir) {}
    int rowCount(const QModelIndex& = {}) const override { return m_satir; }
    int columnCount(const QModelIndex& = {}) const override { return kKolon; }
    QVariant data(const QModelIndex& i, int rol) const override {
        // The raw-value role and the display role return the same value. Every other role returns
        // an empty variant.
        return rol == grid::HamDegerRolu || rol == Qt::DisplayRole ? deger(i.row(), i.column()) : QVariant();
    }
    QVariant headerData(int k, Qt::Orientation, int rol) const override {
        if (rol == Qt::DisplayRole)
            return QStringLiteral("Kolon %1").arg(k);
        // Only the headers of the amount columns 5 to 9 carry a number format under BicimRolu.
        if (rol == grid::BicimRolu && k >= 5 && k <= 9)
            return QStringLiteral(",0.00;-,0.00");
        return {};
    }

private:
    int m_satir;
};

// The second field of /proc/self/statm is the resident page count. Multiplying by the page size
// and dividing by 1 MiB gives MB, so 25,600 pages of 4,096 bytes is 100 MB. Returns 0 if the file
// cannot be opened or has fewer than two fields.
double yerlesikMB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> p = f.readAll().split(' ');
    return p.size() > 1 ? p.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

void BM_XlsxAktarim(benchmark::State& state) {
    QTemporaryDir dir;
    BuyukModel model(int(state.range(0)));
    const AktarimKaynagi kaynak =
        AktarimKaynagi::gridKolonlari(model, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // Reset at the start of each iteration, so the counter set after the loop holds only the last
    // iteration's peak.
    double tepe = 0;
    for (auto _ : state) {
        // The baseline is taken before each export, so tepe measures growth during that export,
        // not the process total.
        const double bas = yerlesikMB();
        tepe = 0;
        // The progress callback samples resident memory on each call and keeps the maximum growth.
        // It returns true every time.
        const auto r = xlsxYaz(kaynak, dir.filePath(QStringLiteral("a.xlsx")), [&](qint64, qint64) {
            tepe = std::max(tepe, yerlesikMB() - bas);
            return true;
        });
        if (!r.ok())
            state.SkipWithError("xlsx");
    }
    state.counters["ek_bellek_MB"] = tepe;
    // Items are rows, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_XlsxHam(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray yol = QFile::encodeName(dir.filePath(QStringLiteral("h.xlsx")));
    const int n = int(state.range(0));
    for (auto _ : state) {
        lxw_workbook_options o{};
        // In constant-memory mode libxlsxwriter writes each row as it goes. Cells must then be
        // written in row order, which this loop keeps: header row 0 first, then rows 1 to n
        // ascending.
        o.constant_memory = LXW_TRUE;
        lxw_workbook* wb = workbook_new_opt(yol.constData(), &o);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sayfa1");
        lxw_format* para = workbook_add_format(wb);
        format_set_num_format(para, "#,##0.00;-#,##0.00");
        lxw_format* tarih = workbook_add_format(wb);
        format_set_num_format(tarih, "dd.mm.yyyy");
        lxw_format* zaman = workbook_add_format(wb);
        format_set_num_format(zaman, "dd.mm.yyyy hh:mm:ss");
        // The header takes row 0, so data row r is written at sheet row r + 1.
        for (int c = 0; c < kKolon; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c),
                                   QStringLiteral("Kolon %1").arg(c).toUtf8().constData(), nullptr);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < kKolon; ++c) {
                const QVariant v = deger(r, c);
                const lxw_row_t row = lxw_row_t(r + 1);
                // Routing follows deger's layout. Columns 0 to 4 are text, 5 to 9 amounts in the
                // money format, 10 and 11 dates as Excel serial numbers with date or date-time
                // formats, and 12 a plain number.
                if (c <= 4)
                    worksheet_write_string(ws, row, lxw_col_t(c), v.toString().toUtf8().constData(), nullptr);
                else if (c <= 9)
                    worksheet_write_number(ws, row, lxw_col_t(c), v.toDouble(), para);
                else if (c <= 11)
                    worksheet_write_number(ws, row, lxw_col_t(c), excelSeriNo(v.toDateTime()),
                                           c == 10 ? tarih : zaman);
                else
                    worksheet_write_number(ws, row, lxw_col_t(c), v.toDouble(), nullptr);
            }
        // Closing writes the file. Each iteration rebuilds and overwrites the same path.
        workbook_close(wb);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_XlsAktarim(benchmark::State& state) {
    QTemporaryDir dir;
    BuyukModel model(int(state.range(0)));
    // Unlike the XLSX case, which lists all 13 columns explicitly, the XLS export takes every
    // field of the model through tumAlanlar.
    const AktarimKaynagi kaynak = AktarimKaynagi::tumAlanlar(model);
    double tepe = 0;
    for (auto _ : state) {
        const double bas = yerlesikMB();
        tepe = 0;
        const auto r = xlsYaz(kaynak, dir.filePath(QStringLiteral("a.xls")), [&](qint64, qint64) {
            tepe = std::max(tepe, yerlesikMB() - bas);
            return true;
        });
        if (!r.ok())
            state.SkipWithError("xls");
    }
    state.counters["ek_bellek_MB"] = tepe;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Our record writer alone: the same cells and strings, straight to a file.
void BM_XlsHam(benchmark::State& state) {
    QTemporaryDir dir;
    const int n = int(state.range(0));
    for (auto _ : state) {
        QFile hucre(dir.filePath(QStringLiteral("h.bin")));
        QFile metin(dir.filePath(QStringLiteral("m.bin")));
        hucre.open(QIODevice::WriteOnly);
        metin.open(QIODevice::WriteOnly);
        biff::KayitYazici k;
        // Sized with the total cell count, widened to 64 bits before multiplying; 100,000 rows
        // gives 1,300,000.
        biff::PaylasilanMetinler sst(std::uint64_t(n) * kKolon);
        // satir is the sheet row, kept apart from the data row r. It starts at 1 below the header
        // and wraps from 65536 back to 1, so it always fits in std::uint16_t. At 100,000 rows,
        // data row 65535 is written at sheet row 1.
        int satir = 1;
        for (int r = 0; r < n; ++r, ++satir) {
            if (satir == 65536)
                satir = 1;
            for (int c = 0; c < kKolon; ++c) {
                const QVariant v = deger(r, c);
                // Text columns are added to the shared-string table, and the cell stores the index
                // ekle returns. Numeric and date columns are written directly as numbers.
                if (c <= 4)
                    k.sstHucresi(std::uint16_t(satir), std::uint16_t(c), 15, sst.ekle(v.toString()));
                else if (c <= 11)
                    k.sayiHucresi(std::uint16_t(satir), std::uint16_t(c), 17,
                                  c <= 9 ? v.toDouble() : excelSeriNo(v.toDateTime()));
                else
                    k.sayiHucresi(std::uint16_t(satir), std::uint16_t(c), 15, v.toDouble());
            }
            // The cell buffer is flushed once it passes 64 KiB, so its memory stays bounded
            // regardless of the row count.
            if (k.tampon().size() > (1 << 16))
                k.bosalt(hucre);
            // Ready shared-string bytes are written out and cleared at the same 64 KiB threshold.
            if (sst.hazir().size() > (1 << 16)) {
                metin.write(sst.hazir());
                sst.hazir().clear();
            }
        }
        // kapat runs before the last write of hazir, so whatever it completes is included in the
        // final output.
        sst.kapat();
        k.bosalt(hucre);
        metin.write(sst.hazir());
        sst.hazir().clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Ekstre(benchmark::State& state) {
    QTemporaryDir dir;
    // Renders the statement template's PDF from rows built here. Only the rendering is inside the
    // timed loop.
    Rapor r(cariHareketDokumuSablonu());
    RaporVerisi v;
    v.alanlar = {QStringLiteral("tarih"),   QStringLiteral("BELGE_NO"), QStringLiteral("VADE_TARIHI"),
                 QStringLiteral("BORC"),    QStringLiteral("ALACAK"),   QStringLiteral("BAKIYE"),
                 QStringLiteral("aciklama")};
    // Running balance: each row's debit is 10.1 * (i % 50), added to bakiye. Rows 0, 1 and 2 give
    // debits 0, 10.1 and 20.2 and balances 0, 10.1 and 30.3.
    double bakiye = 0;
    for (int i = 0; i < state.range(0); ++i) {
        bakiye += 10.1 * (i % 50);
        // Values follow the order of alanlar. Dates cycle over 365 days, the due date is fixed,
        // and the credit is always 0.
        v.satirlar.append({QDateTime(QDate(2025, 1, 1).addDays(i % 365), QTime(0, 0)),
                           QStringLiteral("FTS%1").arg(i, 9, 10, QLatin1Char('0')), QDate(2025, 2, 1),
                           10.1 * (i % 50), 0.0, bakiye, QStringLiteral("Satış Faturası %1").arg(i)});
    }
    r.veriBagla(std::move(v));
    // Every template variable gets the same fixed text.
    for (const QString& ad : r.sablon().degiskenler)
        r.degiskenAyarla(ad, QStringLiteral("Değer"));
    for (auto _ : state) {
        const auto sayfa = raporuPdfYaz(r, dir.filePath(QStringLiteral("e.pdf")));
        if (!sayfa.ok())
            state.SkipWithError("pdf");
        else
            state.counters["sayfa"] = *sayfa;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each raw baseline is registered before its export at the same row counts, so both run in the
// same process for comparison.
BENCHMARK(BM_XlsxHam)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxAktarim)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsHam)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsAktarim)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ekstre)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Set before QApplication is constructed, because the platform plugin is chosen then.
    // Offscreen lets the PDF rendering run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
