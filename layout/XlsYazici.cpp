/*
 * Writes an XLS workbook as raw BIFF8 records inside a libgsf compound file, in two passes.
 * KayitYazici appends records to a byte buffer, and PaylasilanMetinler builds the shared-string
 * table. In pass 1, xlsYaz streams every sheet's cell records and the strings into two temporary
 * files as rows are read, flushing whenever a buffer reaches 64 KiB. In pass 2 it builds the
 * global records in memory, patches each BOUNDSHEET with its sheet's final stream offset, and
 * copies the globals, the strings, EXTSST and EOF, and then the sheets into the "Workbook" stream.
 * Those offsets hold only while that write order is kept.
 */
#include "XlsYazici.h"

#include "TabloYazici.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QTemporaryFile>
#include <QtEndian>

#include <gsf/gsf-infile.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>

namespace biff {

namespace {

// Record types.
constexpr std::uint16_t kBOF = 0x0809;
constexpr std::uint16_t kEOF = 0x000A;
constexpr std::uint16_t kCODEPAGE = 0x0042;
constexpr std::uint16_t kWINDOW1 = 0x003D;
constexpr std::uint16_t kFONT = 0x0031;
constexpr std::uint16_t kFORMAT = 0x041E;
constexpr std::uint16_t kXF = 0x00E0;
constexpr std::uint16_t kSTYLE = 0x0293;
constexpr std::uint16_t kBOUNDSHEET = 0x0085;
constexpr std::uint16_t kSST = 0x00FC;
constexpr std::uint16_t kCONTINUE = 0x003C;
constexpr std::uint16_t kEXTSST = 0x00FF;
constexpr std::uint16_t kDIMENSIONS = 0x0200;
constexpr std::uint16_t kWINDOW2 = 0x023E;
constexpr std::uint16_t kNUMBER = 0x0203;
constexpr std::uint16_t kLABELSST = 0x00FD;

void u8(QByteArray& b, std::uint8_t v) {
    b.append(char(v));
}
void u16(QByteArray& b, std::uint16_t v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void u32(QByteArray& b, std::uint32_t v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void f64(QByteArray& b, double v) {
    char c[8];
    qToLittleEndian(v, c);
    b.append(c, 8);
}
// Appends the characters as raw little-endian UTF-16, two bytes each, with no length or option
// byte; the callers add those.
void utf16(QByteArray& b, QStringView s) {
    const qsizetype bas = b.size();
    b.resize(bas + s.size() * 2);
    qToLittleEndian<char16_t>(s.utf16(), s.size(), b.data() + bas);
}
// A string with a one-byte length (sheet and font names).
void kisaMetin(QByteArray& b, const QString& s) {
    // The length counts characters, not bytes, and is cut to 8 bits; option byte 0x01 says the
    // characters are two-byte UTF-16.
    u8(b, std::uint8_t(s.size()));
    u8(b, 0x01);
    utf16(b, s);
}
// A string with a two-byte length (number formats).
void metin(QByteArray& b, const QString& s) {
    u16(b, std::uint16_t(s.size()));
    u8(b, 0x01);
    utf16(b, s);
}

QByteArray bof(std::uint16_t tur) {
    QByteArray b;
    u16(b, 0x0600); // BIFF8
    u16(b, tur);    // 0x0005 workbook globals, 0x0010 worksheet
    u16(b, 0x0DBB);
    u16(b, 0x07CC);
    u32(b, 0);
    u32(b, 0x00000006);
    return b;
}

} // namespace

// Writes the 4-byte header (type, data length) and then the data; the length is cut to 16 bits, so
// callers keep data within kKayitVeriSiniri.
void KayitYazici::kayit(std::uint16_t tur, const QByteArray& veri) {
    u16(m_tampon, tur);
    u16(m_tampon, std::uint16_t(veri.size()));
    m_tampon.append(veri);
}

// A NUMBER record built in place: 14 data bytes are row, column and XF (2 bytes each) plus the
// 8-byte double.
void KayitYazici::sayiHucresi(std::uint16_t satir, std::uint16_t kolon, std::uint16_t xf, double sayi) {
    u16(m_tampon, kNUMBER);
    u16(m_tampon, 14);
    u16(m_tampon, satir);
    u16(m_tampon, kolon);
    u16(m_tampon, xf);
    f64(m_tampon, sayi);
}

// A LABELSST record: 10 data bytes are row, column, XF and the 4-byte table index that ekle
// returned.
void KayitYazici::sstHucresi(std::uint16_t satir, std::uint16_t kolon, std::uint16_t xf, std::uint32_t sira) {
    u16(m_tampon, kLABELSST);
    u16(m_tampon, 10);
    u16(m_tampon, satir);
    u16(m_tampon, kolon);
    u16(m_tampon, xf);
    u32(m_tampon, sira);
}

// The buffer is emptied even when the write fell short, so after a false result those bytes are
// lost and the file cannot be completed.
bool KayitYazici::bosalt(QIODevice& cihaz) {
    const bool tamam = cihaz.write(m_tampon) == m_tampon.size();
    m_tampon.clear();
    return tamam;
}

// Example of the step: 10000 strings give (10000+127)/128 = 79 strings per bucket; 500 strings
// give 4, which is raised to the minimum of 8.
PaylasilanMetinler::PaylasilanMetinler(std::uint64_t enFazlaMetin) {
    // Excel reads at most 128 buckets of the EXTSST.
    m_adim = std::uint16_t(std::clamp<std::uint64_t>((enFazlaMetin + 127) / 128, 8, 0xFFFF));
    kayitBasla();
}

// Only the first record, the SST itself, reserves the 8-byte count head; CONTINUE records start
// directly with string data.
void PaylasilanMetinler::kayitBasla() {
    m_kayit.clear();
    if (m_ilkKayit)
        m_kayit.append(8, '\0'); // total and unique counts, filled in at the end
}

// Moves the filled record, header included, into m_hazir; m_yazilan counts header plus data, so
// bucket offsets stay relative to the SST start.
void PaylasilanMetinler::kayitBitir() {
    u16(m_hazir, m_ilkKayit ? kSST : kCONTINUE);
    u16(m_hazir, std::uint16_t(m_kayit.size()));
    m_hazir.append(m_kayit);
    m_yazilan += 4 + std::uint64_t(m_kayit.size());
    m_ilkKayit = false;
    kayitBasla();
}

// Each call appends the string, even a repeat, so indices run 0, 1, 2 in call order and the total
// count always equals the unique count.
std::uint32_t PaylasilanMetinler::ekle(QStringView s) {
    // The head (length and option byte) and the first character stay in one record.
    if (m_kayit.size() + 5 > kKayitVeriSiniri)
        kayitBitir();
    // Every m_adim-th string gets an EXTSST bucket. konum is its offset from the SST start
    // (finished bytes, plus this record's 4-byte header, plus the bytes already in it), and
    // kayitIci is its offset inside the current record, counting the header.
    if (m_sayi % m_adim == 0)
        m_kovalar.push_back({std::uint32_t(m_yazilan + 4 + std::uint64_t(m_kayit.size())),
                             std::uint16_t(4 + m_kayit.size())});
    // Example: "abc" takes 2 (length) + 1 (option) + 6 = 9 bytes when it fits in the current
    // record.
    u16(m_kayit, std::uint16_t(s.size()));
    u8(m_kayit, 0x01);
    while (!s.isEmpty()) {
        // sigar is the number of whole characters that still fit, so a character's two bytes are
        // never split across records.
        const qsizetype sigar = (kKayitVeriSiniri - m_kayit.size()) / 2;
        if (sigar <= 0) {
            kayitBitir();
            u8(m_kayit, 0x01); // the characters go on, as UTF-16
            continue;
        }
        const qsizetype n = std::min(sigar, s.size());
        utf16(m_kayit, s.first(n));
        s = s.sliced(n);
    }
    // An empty string writes only its 3-byte head and skips the loop.
    return m_sayi++;
}

// When nothing was added, this still emits an SST holding only its 8-byte head, because the first
// record is then still pending.
void PaylasilanMetinler::kapat() {
    if (!m_kayit.isEmpty() || m_ilkKayit)
        kayitBitir();
}

// Both counts are m_sayi because ekle never merges duplicates.
QByteArray PaylasilanMetinler::sstBasi() const {
    QByteArray b;
    u32(b, m_sayi);
    u32(b, m_sayi);
    return b;
}

// sstKonumu turns each bucket's SST-relative konum into a stream offset; each bucket takes 8 bytes
// after the 2-byte step.
QByteArray PaylasilanMetinler::extsst(std::uint32_t sstKonumu) const {
    QByteArray b;
    u16(b, m_adim);
    for (const Kova& k : m_kovalar) {
        u32(b, sstKonumu + k.konum);
        u16(b, k.kayitIci);
        u16(b, 0);
    }
    return b;
}

} // namespace biff

using namespace biff;

namespace {

// XF indices 0-14 are the style XFs written in pass 2, so 15 is the first cell XF (font 0, no
// number format) and 16 is the bold heading; per-format XFs follow from 17.
constexpr std::uint16_t kIlkHucreXf = 15; // the default cell format
constexpr std::uint16_t kBaslikXf = 16;

// Data of a FONT record for 10-point Arial; kalin selects weight 700 instead of 400.
QByteArray font(bool kalin) {
    QByteArray b;
    u16(b, 200); // 10 pt
    u16(b, 0);
    u16(b, 0x7FFF);
    u16(b, kalin ? 700 : 400);
    u16(b, 0);
    u8(b, 0);
    u8(b, 0);
    u8(b, 0);
    u8(b, 0);
    kisaMetin(b, QStringLiteral("Arial"));
    return b;
}

// Data of an XF record; stil gives a style XF, otherwise a cell XF that uses fontNo and bicimNo.
QByteArray xf(std::uint16_t fontNo, std::uint16_t bicimNo, bool stil) {
    QByteArray b;
    u16(b, fontNo);
    u16(b, bicimNo);
    u16(b, stil ? 0xFFF5 : 0x0001); // locked; a style, or a cell format of style 0
    u8(b, 0x20);                    // bottom aligned
    u8(b, 0);
    u8(b, 0);
    u8(b, stil ? 0x00 : 0xF8); // attributes a cell format sets itself
    u32(b, 0);
    u32(b, 0);
    u16(b, 0x20C0);
    return b;
}

// Rewinds the temporary file and streams it into the gsf output in 64 KiB chunks; an empty read
// before the end and a failed gsf write both return false.
bool kopyala(QIODevice& kaynak, GsfOutput* hedef) {
    if (!kaynak.seek(0))
        return false;
    QByteArray parca;
    while (!kaynak.atEnd()) {
        parca = kaynak.read(1 << 16);
        if (parca.isEmpty())
            return false;
        if (!gsf_output_write(hedef, std::size_t(parca.size()),
                              reinterpret_cast<const guint8*>(parca.constData())))
            return false;
    }
    return true;
}

// Uses the gsf output's own error message and falls back to yedek when there is none.
QString gsfHatasi(GsfOutput* cikis, const QString& yedek) {
    const GError* e = cikis ? gsf_output_error(cikis) : nullptr;
    return e && e->message ? QString::fromUtf8(e->message) : yedek;
}

} // namespace

Result<bool> xlsYaz(const AktarimKaynagi& kaynak, const QString& yol, const Ilerleme& ilerleme,
                    int sayfaSatirSiniri) {
    const QList<AktarimKolonu>& kolonlar = kaynak.kolonlar();
    const int kolonSayisi = int(kolonlar.size());
    // Wider lists are refused before any temporary or output file is opened.
    if (kolonSayisi > kXlsKolonSiniri)
        return dosyaHatasi(yol, QStringLiteral("XLS dosyası en çok %1 sütun alır, bu listede %2 sütun var")
                                    .arg(kXlsKolonSiniri)
                                    .arg(kolonSayisi));
    const qint64 toplam = kaynak.satirSayisi();
    // One row of each sheet is the heading, so each sheet holds veriSiniri data rows; with the
    // default limit of 65536 that is 65535.
    const int veriSiniri = std::min(sayfaSatirSiniri, kXlsSatirSiniri) - 1;
    // Ceiling division with at least one sheet, so an empty list still gets its heading; for
    // example, 100000 rows at 65535 per sheet give 2 sheets.
    const int sayfaSayisi = std::max<int>(1, int((toplam + veriSiniri - 1) / veriSiniri));

    // Number formats and cell formats: per column and kind (number, date,
    // date-time, integer), known before the first row.
    QStringList bicimler;
    QList<QString> bicimSirasi;
    std::vector<std::array<std::uint16_t, 4>> xfler(static_cast<std::size_t>(kolonSayisi));
    QList<std::uint16_t> xfBicimleri; // number format of each cell format from 17 on
    QHash<QString, std::uint16_t> xfNo;
    // For each column, slots 0-2 are the kinds Tur(1) to Tur(3) and slot 3 is an integer Sayi; the
    // row loop indexes xfler the same way.
    for (int k = 0; k < kolonSayisi; ++k) {
        for (int i = 0; i < 4; ++i) {
            AktarimHucresi h;
            h.tur = i == 3 ? AktarimHucresi::Sayi : AktarimHucresi::Tur(i + 1);
            h.tamSayi = i == 3;
            const QString b = hucreBicimi(kolonlar.at(k), h);
            // No number format: the cell uses the default cell XF 15.
            if (b.isEmpty()) {
                xfler[std::size_t(k)][std::size_t(i)] = kIlkHucreXf;
                continue;
            }
            auto it = xfNo.find(b);
            // A format string already seen in any column reuses its XF. A new one gets format
            // number 164+n and XF 17+n, the same numbering the FORMAT and XF records use in pass
            // 2.
            if (it == xfNo.end()) {
                bicimler << b;
                xfBicimleri << std::uint16_t(164 + bicimler.size() - 1);
                it = xfNo.insert(b, std::uint16_t(kBaslikXf + xfBicimleri.size()));
            }
            xfler[std::size_t(k)][std::size_t(i)] = *it;
        }
    }

    // Pass 1: the sheets' cell records and the shared strings to temporary files.
    struct {
        QTemporaryFile dosya;
    } hucreler, metinler;
    if (!hucreler.dosya.open() || !metinler.dosya.open())
        return dosyaHatasi(yol, QStringLiteral("geçici dosya açılamadı: ") + hucreler.dosya.errorString());
    // Upper bound on the string count for the EXTSST step: every cell plus one heading row per
    // sheet.
    PaylasilanMetinler sst(std::uint64_t(toplam + sayfaSayisi) * std::uint64_t(kolonSayisi));
    KayitYazici kayit;
    std::vector<qint64> sayfaBaslari;
    // Writes only once either buffer reaches 64 KiB, which keeps memory bounded; hazir() holds
    // whole records only, so no partial SST record is written early.
    auto yaz = [&]() {
        if (kayit.tampon().size() < (1 << 16) && sst.hazir().size() < (1 << 16))
            return true;
        bool tamam = kayit.bosalt(hucreler.dosya);
        tamam = tamam && metinler.dosya.write(sst.hazir()) == sst.hazir().size();
        sst.hazir().clear();
        return tamam;
    };
    qint64 satir = 0;
    for (int s = 0; s < sayfaSayisi; ++s) {
        const qint64 son = std::min<qint64>(toplam, satir + veriSiniri);
        // A sheet's offset within the cell file is the file position plus the bytes still
        // buffered; pass 2 adds the stream offset at which the sheets begin.
        sayfaBaslari.push_back(hucreler.dosya.pos() + kayit.tampon().size());
        kayit.kayit(kBOF, bof(0x0010));
        QByteArray boyut;
        u32(boyut, 0);
        // The last-row field is exclusive and covers the data rows plus the heading, for example
        // 65535 + 1.
        u32(boyut, std::uint32_t(son - satir + 1));
        u16(boyut, 0);
        u16(boyut, std::uint16_t(kolonSayisi));
        u16(boyut, 0);
        kayit.kayit(kDIMENSIONS, boyut);
        QByteArray pencere;
        u16(pencere, s == 0 ? 0x06B6 : 0x04B6); // grid lines, headings, zeros; the first sheet selected
        u16(pencere, 0);
        u16(pencere, 0);
        u16(pencere, 0x40);
        u16(pencere, 0);
        u16(pencere, 0);
        u16(pencere, 0);
        u32(pencere, 0);
        kayit.kayit(kWINDOW2, pencere);
        // Heading cells are written only for non-empty headings, as shared strings with the bold
        // XF.
        for (int k = 0; k < kolonSayisi; ++k)
            if (!kolonlar.at(k).baslik.isEmpty())
                kayit.sstHucresi(0, std::uint16_t(k), kBaslikXf, sst.ekle(kolonlar.at(k).baslik));
        // r fits in 16 bits because veriSiniri is at most 65535.
        std::uint16_t r = 1;
        for (; satir < son; ++satir, ++r) {
            for (int k = 0; k < kolonSayisi; ++k) {
                const AktarimHucresi h = kaynak.hucre(int(satir), k);
                switch (h.tur) {
                // Empty cells get no record.
                case AktarimHucresi::Bos:
                    break;
                case AktarimHucresi::Metin:
                    kayit.sstHucresi(r, std::uint16_t(k), kIlkHucreXf, sst.ekle(h.metin));
                    break;
                // Every other kind is numeric: integers use column slot 3, and the others use slot
                // tur-1.
                default:
                    kayit.sayiHucresi(r, std::uint16_t(k),
                                      xfler[std::size_t(k)][h.tamSayi ? 3 : std::size_t(h.tur) - 1], h.sayi);
                }
            }
            if (!yaz())
                return dosyaHatasi(yol, hucreler.dosya.errorString());
            // Progress is reported every kIlerlemeAraligi rows. A false answer returns false
            // before anything is created at yol, and the temporary files go away with their
            // objects.
            if (ilerleme && (satir + 1) % kIlerlemeAraligi == 0 && !ilerleme(satir + 1, toplam))
                return false;
        }
        kayit.kayit(kEOF, {});
    }
    // Finishes the pending SST or CONTINUE record before the final flush.
    sst.kapat();
    if (!kayit.bosalt(hucreler.dosya) || metinler.dosya.write(sst.hazir()) != sst.hazir().size())
        return dosyaHatasi(yol, hucreler.dosya.errorString());
    sst.hazir().clear();
    // The strings file starts with the 4-byte SST header, so offset 4 is where the 8 placeholder
    // count bytes are overwritten.
    if (!metinler.dosya.seek(4) || metinler.dosya.write(sst.sstBasi()) != 8 || !metinler.dosya.flush() ||
        !hucreler.dosya.flush())
        return dosyaHatasi(yol, metinler.dosya.errorString());
    // A last report at the full count, which can still cancel before the output file is created.
    if (ilerleme && !ilerleme(toplam, toplam))
        return false;

    // Pass 2: the globals, then both files, in the compound file.
    KayitYazici genel;
    genel.kayit(kBOF, bof(0x0005));
    QByteArray kod;
    u16(kod, 1200); // UTF-16
    genel.kayit(kCODEPAGE, kod);
    QByteArray w1;
    for (std::uint16_t v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        u16(w1, v);
    genel.kayit(kWINDOW1, w1);
    // Five regular fonts, then the bold one that heading XF 16 refers to as font 6.
    for (int i = 0; i < 5; ++i)
        genel.kayit(kFONT, font(false));
    genel.kayit(kFONT, font(true)); // font 6 (there is no font 4)
    // Custom number formats numbered 164+i, matching the numbers stored in xfBicimleri by the
    // format loop.
    for (qsizetype i = 0; i < bicimler.size(); ++i) {
        QByteArray b;
        u16(b, std::uint16_t(164 + i));
        metin(b, bicimler.at(i));
        genel.kayit(kFORMAT, b);
    }
    // Fifteen style XFs, then cell XF 15 (default), 16 (bold heading) and 17 onward, one per
    // custom format, in the order xfler assumed.
    for (int i = 0; i < 15; ++i)
        genel.kayit(kXF, xf(0, 0, true));
    genel.kayit(kXF, xf(0, 0, false));
    genel.kayit(kXF, xf(6, 0, false));
    for (std::uint16_t b : xfBicimleri)
        genel.kayit(kXF, xf(0, b, false));
    QByteArray stil;
    u16(stil, 0x8000); // built-in "Normal" on format 0
    u8(stil, 0);
    u8(stil, 0xFF);
    genel.kayit(kSTYLE, stil);
    std::vector<qsizetype> sayfaKonumlari;
    // The first 4 data bytes of each BOUNDSHEET hold the sheet's stream offset; sayfaKonumlari
    // records where they are (after the 4-byte record header) so they can be patched once known.
    for (int s = 0; s < sayfaSayisi; ++s) {
        QByteArray b;
        sayfaKonumlari.push_back(genel.tampon().size() + 4);
        u32(b, 0); // filled in below
        u8(b, 0);
        u8(b, 0);
        kisaMetin(b, sayfaAdi(s));
        genel.kayit(kBOUNDSHEET, b);
    }
    // The SST is written right after the globals, so its stream offset equals the size of the
    // globals.
    const auto sstKonumu = std::uint32_t(genel.tampon().size());
    const QByteArray ext = sst.extsst(sstKonumu);
    // Stream layout: globals, SST and CONTINUE records (boyut), EXTSST (header plus data), EOF (4
    // bytes), then the sheets; this sum must follow the write order below.
    const std::uint64_t sayfalarKonumu = sstKonumu + sst.boyut() + 4 + std::uint64_t(ext.size()) + 4;
    // The BOUNDSHEET offsets are 32-bit, so a stream larger than 4 GiB is refused.
    if (sayfalarKonumu + std::uint64_t(hucreler.dosya.size()) > 0xFFFFFFFFull)
        return dosyaHatasi(yol, QStringLiteral("liste XLS dosyası için çok büyük"));
    for (int s = 0; s < sayfaSayisi; ++s)
        qToLittleEndian(std::uint32_t(sayfalarKonumu + std::uint64_t(sayfaBaslari[std::size_t(s)])),
                        genel.tampon().data() + sayfaKonumlari[std::size_t(s)]);
    KayitYazici son;
    son.kayit(kEXTSST, ext);
    son.kayit(kEOF, {});

    static std::once_flag gsfHazir;
    // libgsf is initialised once per process, however many exports run.
    std::call_once(gsfHazir, [] { gsf_init(); });
    GError* hata = nullptr;
    const QByteArray ad = QFile::encodeName(yol);
    // The stdio output creates the file at yol; on failure the message is taken before the GError
    // is freed.
    GsfOutput* cikis = gsf_output_stdio_new(ad.constData(), &hata);
    if (!cikis) {
        const QString neden = hata && hata->message ? QString::fromUtf8(hata->message) : QString();
        if (hata)
            g_error_free(hata);
        return dosyaHatasi(yol, neden);
    }
    GsfOutfile* ole = gsf_outfile_msole_new(cikis);
    // All records go into a single "Workbook" stream of the compound file.
    GsfOutput* akim = gsf_outfile_new_child(ole, "Workbook", FALSE);
    const auto tamponYaz = [akim](const QByteArray& b) {
        return gsf_output_write(akim, std::size_t(b.size()), reinterpret_cast<const guint8*>(b.constData()));
    };
    // The order here is the one sayfalarKonumu assumed; && stops at the first failed step.
    bool tamam = tamponYaz(genel.tampon()) && kopyala(metinler.dosya, akim) && tamponYaz(son.tampon()) &&
                 kopyala(hucreler.dosya, akim);
    // The write error is read before the outputs are closed, and closing still runs on failure so
    // the gsf objects are released.
    QString neden = tamam ? QString() : gsfHatasi(akim, QStringLiteral("yazma hatası"));
    tamam = gsf_output_close(akim) && tamam;
    g_object_unref(akim);
    tamam = gsf_output_close(GSF_OUTPUT(ole)) && tamam;
    g_object_unref(ole);
    // When only closing failed, the reason comes from the file output.
    if (!tamam && neden.isEmpty())
        neden = gsfHatasi(cikis, QStringLiteral("yazma hatası"));
    g_object_unref(cikis);
    if (!tamam)
        return dosyaHatasi(yol, neden);
    return true;
}
