#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class QIODevice;

// The BIFF8 records of an XLS workbook, written by us; libgsf wraps the
// stream in the compound file ("Workbook" stream). xlsYaz (TabloYazici.h)
// writes in two passes so memory stays flat however many rows there are:
// the cell records of the sheets and the shared strings go to temporary
// files while the rows are read, then the workbook's global records (which
// must come first and name the sheets' stream positions) and both files are
// copied into the compound file.

namespace biff {

inline constexpr int kKayitVeriSiniri = 8224; // bytes of data in one record

// Appends records to a byte buffer; flushes it to a device when asked.
class KayitYazici {
public:
    void kayit(std::uint16_t tur, const QByteArray& veri);
    void sayiHucresi(std::uint16_t satir, std::uint16_t kolon, std::uint16_t xf, double sayi);
    void sstHucresi(std::uint16_t satir, std::uint16_t kolon, std::uint16_t xf, std::uint32_t sira);
    QByteArray& tampon() { return m_tampon; }
    // Writes the buffer to the device and empties it; false on a write error.
    bool bosalt(QIODevice& cihaz);

private:
    QByteArray m_tampon;
};

// The shared-string table (SST and its CONTINUE records), built as strings
// arrive. Strings are UTF-16; a string whose characters do not fit in the
// current record continues in a CONTINUE record that starts with the
// option byte again. Also keeps the EXTSST positions of every dsst-th
// string.
class PaylasilanMetinler {
public:
    // enFazlaMetin: an upper bound of the strings, to choose the EXTSST step.
    explicit PaylasilanMetinler(std::uint64_t enFazlaMetin);
    // Adds a string; its index in the table.
    std::uint32_t ekle(QStringView metin);
    std::uint32_t sayi() const { return m_sayi; }
    // The finished records to write (SST head filled in) after which the
    // tampon() holds nothing more. Call kapat() once, after the last ekle().
    void kapat();
    // The bytes ready to be written so far (whole records only until kapat()).
    QByteArray& hazir() { return m_hazir; }
    // EXTSST record data; sstKonumu: the stream position where the SST record starts.
    QByteArray extsst(std::uint32_t sstKonumu) const;
    // Total size of all records written (SST and CONTINUE), once kapat() ran.
    std::uint64_t boyut() const { return m_yazilan; }
    // The head of the SST (total and unique counts) to patch at offset 4 of
    // the first record, once everything is written.
    QByteArray sstBasi() const;

private:
    void kayitBitir();
    void kayitBasla();

    std::uint16_t m_adim = 8;
    std::uint32_t m_sayi = 0;
    QByteArray m_kayit; // the record being filled (data only)
    bool m_ilkKayit = true;
    QByteArray m_hazir; // finished records
    std::uint64_t m_yazilan = 0;
    struct Kova {
        std::uint32_t konum; // of the string, from the SST record start
        std::uint16_t kayitIci;
    };
    std::vector<Kova> m_kovalar;
};

} // namespace biff
