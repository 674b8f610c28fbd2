/*
 * Reads a file named by path into a Tablo. dosyaOku checks that the file exists and is not too
 * large, reads all of its bytes, and lets dosyaTuru pick a reader from the first 16 bytes. Text
 * goes through metinDosyasiOku, which decodes UTF-16 with a byte-order mark, then UTF-8, then the
 * Turkish code page, and hands the result to metniOku. XLSX bytes are parsed by liborcus through a
 * factory whose first sheet drops each cell into a HucreToplayici; XLS files are reopened by path
 * through FreeXL and fill the same collector. Problems come back as a message in
 * DosyaSonucu::hata, and exceptions from the XLSX reader are caught and turned into one.
 */
#include "HizliSiparisDosyasi.h"

#include "Codepage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QStringDecoder>

#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>

#if HIZLI_SIPARIS_ORCUS
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>
#include <orcus/zip_archive.hpp>
#include <orcus/zip_archive_stream.hpp>
#endif
#if HIZLI_SIPARIS_FREEXL
#include <freexl.h>
#endif

namespace hizli_siparis {

namespace {

// Shared by dosyaOku, for first bytes of an unknown kind, and by metinDosyasiOku, for bad UTF-16
// or a NUL in the decoded text.
QString tabloDegilMesaji() {
    return QStringLiteral("Dosya okunamadı: bir CSV, XLSX ya da XLS tablosu değil.");
}

// A number cell as the lists mean it: whole numbers without a fraction.
QString sayiMetni(double d) {
    // NaN and infinities become an empty cell, which the collector later treats as blank.
    if (!std::isfinite(d))
        return {};
    // Whole values below 1e15 in size print as integers, which keeps the cast to qlonglong in
    // range: 12.0 gives "12" and 3e6 gives "3000000". 12.5 falls through to 'g' with 15
    // significant digits and gives "12.5".
    if (d == std::floor(d) && std::abs(d) < 1e15)
        return QString::number(static_cast<qlonglong>(d));
    return QString::number(d, 'g', 15);
}

// Cells collected by position, turned into a table of lines.
struct HucreToplayici {
    // Row index maps to (column index maps to text). QMap keeps both levels in ascending order, so
    // tablo() emits rows top to bottom with cells left to right. A later koy at the same place
    // overwrites the earlier value.
    QMap<int, QMap<int, QString>> satirlar;
    void koy(int satir, int kolon, const QString& deger) {
        // Negative places are dropped and columns are capped at 1000, so a stray cell far to the
        // right cannot make a line wider than that.
        if (satir >= 0 && kolon >= 0 && kolon < 1000)
            satirlar[satir][kolon] = deger;
    }
    Tablo tablo() const {
        Tablo t;
        for (auto s = satirlar.cbegin(); s != satirlar.cend(); ++s) {
            Tablo::Satir satir;
            // Rows are 0-based here; satirNo is the 1-based row number the spreadsheet shows.
            satir.satirNo = s.key() + 1;
            const int son = s.value().isEmpty() ? -1 : s.value().lastKey();
            bool bos = true;
            // Gaps are filled in: cells at columns 0 and 3 only give four cells, with the middle
            // two empty.
            for (int k = 0; k <= son; ++k) {
                const QString h = s.value().value(k).trimmed();
                bos = bos && h.isEmpty();
                satir.hucreler << h;
            }
            // Only rows that received some cell reach this point, so rows the reader never touched
            // are not counted in bosSatir.
            if (bos)
                ++t.bosSatir;
            else
                t.satirlar << std::move(satir);
        }
        return t;
    }
};

#if HIZLI_SIPARIS_ORCUS
namespace ss = orcus::spreadsheet;

class OrcusMetinleri : public ss::iface::import_shared_strings {
public:
    std::vector<std::string> metinler;
    std::string parca;
    // Each call stores a new entry, even for a text that is already stored. The returned index is
    // what set_string later receives.
    size_t append(std::string_view s) override {
        metinler.emplace_back(s);
        return metinler.size() - 1;
    }
    size_t add(std::string_view s) override { return append(s); }
    // A list is read from its cell values: fonts of text runs are ignored.
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t,
                                ss::color_elem_t) override {}
    // Rich text arrives in segments. append_segment joins them into parca, and commit_segments
    // stores the whole as one string and clears parca for the next text.
    void append_segment(std::string_view s) override { parca.append(s); }
    size_t commit_segments() override {
        metinler.push_back(std::move(parca));
        parca.clear();
        return metinler.size() - 1;
    }
};

class OrcusSayfasi : public ss::iface::import_sheet {
public:
    // toplayici is null for sheets after the first. metinler is held by reference, so the factory
    // that owns it must outlive the sheet.
    OrcusSayfasi(HucreToplayici* toplayici, const OrcusMetinleri& metinler)
        : m_t(toplayici)
        , m_metinler(metinler) {}
    void set_auto(ss::row_t r, ss::col_t c, std::string_view s) override {
        if (m_t)
            m_t->koy(int(r), int(c), QString::fromUtf8(s.data(), qsizetype(s.size())));
    }
    // The index is checked against the stored strings; an unknown index leaves the cell unset.
    void set_string(ss::row_t r, ss::col_t c, ss::string_id_t i) override {
        if (m_t && i < m_metinler.metinler.size())
            m_t->koy(int(r), int(c), QString::fromStdString(m_metinler.metinler[i]));
    }
    void set_value(ss::row_t r, ss::col_t c, double v) override {
        if (m_t)
            m_t->koy(int(r), int(c), sayiMetni(v));
    }
    void set_bool(ss::row_t r, ss::col_t c, bool b) override {
        if (m_t)
            m_t->koy(int(r), int(c), b ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Only the date part is kept, and month and day are not zero-padded.
    void set_date_time(ss::row_t r, ss::col_t c, int y, int mo, int d, int, int, double) override {
        if (m_t)
            m_t->koy(int(r), int(c), QStringLiteral("%1-%2-%3").arg(y).arg(mo).arg(d));
    }
    // Cell formats and fill-down ranges carry no part number or quantity:
    // ignored.
    void set_format(ss::row_t, ss::col_t, size_t) override {}
    void set_format(ss::row_t, ss::col_t, ss::row_t, ss::col_t, size_t) override {}
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    ss::range_size_t get_sheet_size() const override { return {1048576, 16384}; }

private:
    HucreToplayici* m_t; // null: a sheet after the first, not read
    const OrcusMetinleri& m_metinler;
};

// "B12" to its row and column (0-based); the cells of an XLSX sheet name
// their places so.
class OrcusAdresleri : public ss::iface::import_reference_resolver {
public:
    // & 0x1f maps 'A'..'Z' and 'a'..'z' alike to 1..26. "B12" gives kolon 2 and satir 12, which
    // becomes row 11, column 1. "AA3" gives kolon 1*26+1 = 27, which becomes column 26.
    ss::src_address_t resolve_address(std::string_view a) override {
        ss::src_address_t r{0, 0, 0};
        size_t i = 0;
        int kolon = 0;
        while (i < a.size() && ((a[i] >= 'A' && a[i] <= 'Z') || (a[i] >= 'a' && a[i] <= 'z'))) {
            kolon = kolon * 26 + ((a[i] & 0x1f));
            ++i;
        }
        int satir = 0;
        while (i < a.size() && a[i] >= '0' && a[i] <= '9')
            satir = satir * 10 + (a[i++] - '0');
        // An address with no letters, no digits, or anything after the digits throws; the catch in
        // xlsxOku turns that into its message.
        if (kolon == 0 || satir == 0 || i != a.size())
            throw std::invalid_argument("cell address");
        r.row = satir - 1;
        r.column = kolon - 1;
        return r;
    }
    ss::src_range_t resolve_range(std::string_view a) override {
        // "A1:C3" resolves each end separately; a single address becomes a range of one cell.
        const size_t iki = a.find(':');
        if (iki == std::string_view::npos) {
            const ss::src_address_t t = resolve_address(a);
            return {t, t};
        }
        return {resolve_address(a.substr(0, iki)), resolve_address(a.substr(iki + 1))};
    }
};

class OrcusFabrikasi : public ss::iface::import_factory {
public:
    OrcusAdresleri adresler;
    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t) override {
        return &adresler;
    }
    HucreToplayici toplayici;
    OrcusMetinleri metinler;
    std::vector<std::unique_ptr<OrcusSayfasi>> sayfalar;
    std::vector<std::string> adlar;

    ss::iface::import_shared_strings* get_shared_strings() override { return &metinler; }
    // Every sheet gets an object so orcus can address it by index or name, but only index 0
    // receives the collector. adlar runs parallel to sayfalar for the lookup by name.
    ss::iface::import_sheet* append_sheet(ss::sheet_t index, std::string_view ad) override {
        sayfalar.push_back(std::make_unique<OrcusSayfasi>(index == 0 ? &toplayici : nullptr, metinler));
        adlar.emplace_back(ad);
        return sayfalar.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view ad) override {
        for (size_t i = 0; i < adlar.size(); ++i)
            if (adlar[i] == ad)
                return sayfalar[i].get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t index) override {
        return index >= 0 && size_t(index) < sayfalar.size() ? sayfalar[size_t(index)].get() : nullptr;
    }
    void finalize() override {}
};

// Whether a sheet of the workbook holds texts inside its cells ("inline
// strings"), which liborcus 0.17 passes over: such a file would be read
// without its texts.
bool satirIciMetinVar(const QByteArray& veri) {
    // Opens the same bytes a second time as a ZIP archive and scans the entries under
    // xl/worksheets/ for the attribute that marks an inline-string cell. The first hit answers
    // true.
    orcus::zip_archive_stream_blob akis(reinterpret_cast<const uint8_t*>(veri.constData()),
                                        size_t(veri.size()));
    orcus::zip_archive zip(&akis);
    zip.load();
    std::vector<unsigned char> icerik;
    for (size_t i = 0; i < zip.get_file_entry_count(); ++i) {
        const std::string_view ad = zip.get_file_entry_name(i);
        // 14 is the length of "xl/worksheets/", so this is a prefix test; entries that fail to
        // read are skipped.
        if (ad.substr(0, 14) != "xl/worksheets/" || !zip.read_file_entry(ad, icerik))
            continue;
        const std::string_view xml(reinterpret_cast<const char*>(icerik.data()), icerik.size());
        if (xml.find("t=\"inlineStr\"") != std::string_view::npos)
            return true;
    }
    return false;
}

// Parses the whole workbook from memory; only the first sheet's cells reach the table.
DosyaSonucu xlsxOku(const QByteArray& veri) {
    DosyaSonucu s;
    try {
        OrcusFabrikasi fabrika;
        orcus::orcus_xlsx okuyucu(&fabrika);
        okuyucu.read_stream(std::string_view(veri.constData(), size_t(veri.size())));
        s.tablo = fabrika.toplayici.tablo();
        // Cells without values: the texts are written inside the cells
        // ("inline strings", as some programs export), which this version
        // of liborcus does not read.
        if (satirIciMetinVar(veri))
            s.hata = QStringLiteral("Dosyadaki metin hücreleri okunamadı. Dosyayı tablo programında açıp "
                                    "yeniden kaydediniz ya da CSV olarak kaydediniz.");
    } catch (const std::exception& e) {
        // Both the orcus parse and satirIciMetinVar run inside the try. Errors from orcus, the
        // invalid_argument from OrcusAdresleri and ZIP errors all land here, with what() appended
        // to the message.
        s.hata = QStringLiteral("Dosya okunamadı: XLSX dosyası bozuk ya da desteklenmiyor (%1).")
                     .arg(QString::fromLocal8Bit(e.what()));
    }
    return s;
}
#endif

#if HIZLI_SIPARIS_FREEXL
// FreeXL reads by path, so the file is opened again here instead of using the bytes dosyaOku
// already read.
DosyaSonucu xlsOku(const QString& yol) {
    DosyaSonucu s;
    const void* h = nullptr;
    const QByteArray ad = QFile::encodeName(yol);
    if (freexl_open(ad.constData(), &h) != FREEXL_OK) {
        // A handle that was set despite the failed open is closed before returning.
        if (h)
            freexl_close(h);
        s.hata = QStringLiteral("Dosya okunamadı: XLS dosyası bozuk ya da desteklenmiyor.");
        return s;
    }
    unsigned int satirSayisi = 0;
    unsigned short kolonSayisi = 0;
    HucreToplayici t;
    // Sheet 0 is selected, matching the first-sheet rule of the XLSX path.
    if (freexl_select_active_worksheet(h, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &satirSayisi, &kolonSayisi) != FREEXL_OK) {
        freexl_close(h);
        s.hata = QStringLiteral("Dosya okunamadı: XLS dosyasında okunacak sayfa yok.");
        return s;
    }
    // Columns beyond 1000 are never requested, the same cap koy applies. Cells FreeXL cannot
    // return are skipped.
    for (unsigned int r = 0; r < satirSayisi; ++r)
        for (unsigned short c = 0; c < kolonSayisi && c < 1000; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(h, r, c, &v) != FREEXL_OK)
                continue;
            switch (v.type) {
            case FREEXL_CELL_INT:
                t.koy(int(r), c, QString::number(v.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                t.koy(int(r), c, sayiMetni(v.value.double_value));
                break;
            // Text, shared text, and date or time cells all carry text_value and are taken as
            // UTF-8. Any other type leaves the cell unset.
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                t.koy(int(r), c, QString::fromUtf8(v.value.text_value));
                break;
            default:
                break;
            }
        }
    freexl_close(h);
    s.tablo = t.tablo();
    return s;
}
#endif

} // namespace

// dosyaOku passes only the first 16 bytes, so the NUL test sees only those; a NUL later in a text
// file is caught by metinDosyasiOku after decoding. An empty prefix holds no NUL and counts as
// text.
DosyaTuru dosyaTuru(const QByteArray& bas) {
    if (bas.startsWith(QByteArrayLiteral("PK\x03\x04")))
        return DosyaTuru::Xlsx;
    if (bas.startsWith(QByteArrayLiteral("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")))
        return DosyaTuru::Xls;
    // UTF-16 text has NUL bytes too; it is read when it says so.
    if (bas.startsWith("\xFF\xFE") || bas.startsWith("\xFE\xFF") || !bas.contains('\0'))
        return DosyaTuru::Metin;
    return DosyaTuru::Bilinmiyor;
}

DosyaSonucu metinDosyasiOku(const QByteArray& veri) {
    DosyaSonucu s;
    QString metin;
    // The two-byte mark selects the byte order and is cut off before decoding; a decoding error
    // means the file is not a table.
    if (veri.startsWith("\xFF\xFE") || veri.startsWith("\xFE\xFF")) {
        QStringDecoder d(veri.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        metin = d.decode(veri.mid(2));
        if (d.hasError()) {
            s.hata = tabloDegilMesaji();
            return s;
        }
    } else {
        // A failure reported through hasError triggers the code-page fallback. A UTF-8 byte-order
        // mark stays in the text as U+FEFF, and metniOku drops it.
        QStringDecoder utf8(QStringConverter::Utf8);
        metin = utf8.decode(veri);
        // Not UTF-8: the Turkish Windows code page, which spreadsheet
        // programs set to Turkish save CSV files in.
        if (utf8.hasError())
            metin = codepage::fromCp1254(veri);
    }
    // A NUL after decoding means binary data that got past the 16-byte look in dosyaTuru.
    if (metin.contains(QChar(0))) {
        s.hata = tabloDegilMesaji();
        return s;
    }
    s.tablo = metniOku(metin);
    return s;
}

// Checks run cheapest first: existence, then size from QFileInfo so that an oversized file is
// refused before any byte is read, then open, read and the empty test.
DosyaSonucu dosyaOku(const QString& yol) {
    DosyaSonucu s;
    QFile f(yol);
    const QFileInfo bilgi(yol);
    if (!bilgi.exists() || !bilgi.isFile()) {
        s.hata = QStringLiteral("Dosya bulunamadı: ") + QDir::toNativeSeparators(yol);
        return s;
    }
    if (bilgi.size() > kEnBuyukDosya) {
        // The Turkish locale gives a decimal comma: a file of 26214400 bytes shows as "25,0"
        // against a limit of 20.
        const QLocale tr(QLocale::Turkish, QLocale::Turkey);
        s.hata = QStringLiteral("Dosya çok büyük (%1 MB); en fazla %2 MB okunur.")
                     .arg(tr.toString(double(bilgi.size()) / (1024.0 * 1024.0), 'f', 1))
                     .arg(kEnBuyukDosya / (1024 * 1024));
        return s;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        s.hata = QStringLiteral("Dosya açılamadı: ") + f.errorString();
        return s;
    }
    const QByteArray veri = f.readAll();
    f.close();
    if (veri.isEmpty()) {
        s.hata = QStringLiteral("Dosya boş.");
        return s;
    }
    // The reader is chosen by content, not by file extension. A reader left out of the build
    // yields a message asking for CSV.
    switch (dosyaTuru(veri.left(16))) {
    case DosyaTuru::Metin:
        return metinDosyasiOku(veri);
    case DosyaTuru::Xlsx:
#if HIZLI_SIPARIS_ORCUS
        return xlsxOku(veri);
#else
        s.hata = QStringLiteral("XLSX dosyaları bu kurulumda okunamıyor; dosyayı CSV olarak kaydediniz.");
        return s;
#endif
    case DosyaTuru::Xls:
#if HIZLI_SIPARIS_FREEXL
        // xlsOku gets the path, not veri.
        return xlsOku(yol);
#else
        s.hata = QStringLiteral("XLS dosyaları bu kurulumda okunamıyor; dosyayı CSV olarak kaydediniz.");
        return s;
#endif
    case DosyaTuru::Bilinmiyor:
        break;
    }
    s.hata = tabloDegilMesaji();
    return s;
}

} // namespace hizli_siparis
