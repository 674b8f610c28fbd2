/*
 * Writes the export as XLSX through libxlsxwriter in constant-memory mode, and also holds the
 * sheet-naming and file-error helpers that xlsYaz uses too. XlsxKitabi owns the workbook, closing
 * it on any early return, and caches one format object per number-format string. xlsxYaz writes
 * rows in order and opens a new sheet with the heading row whenever the current sheet's data rows
 * are full. Each column's format is looked up at most once per cell kind.
 */
#include "TabloYazici.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <xlsxwriter.h>

#include <array>
#include <memory>

// Sheets are numbered from 1: n = 0 gives "Sayfa1".
QString sayfaAdi(int n) {
    return QStringLiteral("Sayfa%1").arg(n + 1);
}

sql::Error dosyaHatasi(const QString& yol, const QString& neden) {
    return sql::Error::make(QSqlError::UnknownError,
                            QStringLiteral("%1 yazılamadı: %2").arg(QDir::toNativeSeparators(yol), neden));
}

namespace {

// Deleter that closes the workbook, and with it writes the file, on early returns; kapat()
// releases the pointer first, so the workbook is closed only once.
struct KitapKapat {
    void operator()(lxw_workbook* k) const {
        if (k)
            workbook_close(k);
    }
};

class XlsxKitabi {
public:
    XlsxKitabi(const QString& yol) {
        const QByteArray ad = QFile::encodeName(yol);
        lxw_workbook_options secenek{};
        secenek.constant_memory = LXW_TRUE;
        m_kitap.reset(workbook_new_opt(ad.constData(), &secenek));
    }
    lxw_workbook* kitap() { return m_kitap.get(); }

    // An empty format gives nullptr, libxlsxwriter's default format; equal strings share one
    // format object.
    lxw_format* bicim(const QString& numara) {
        if (numara.isEmpty())
            return nullptr;
        auto it = m_bicimler.find(numara);
        if (it != m_bicimler.end())
            return *it;
        lxw_format* f = workbook_add_format(m_kitap.get());
        format_set_num_format(f, numara.toUtf8().constData());
        m_bicimler.insert(numara, f);
        return f;
    }

    // Closes and writes; the error text of libxlsxwriter on failure.
    QString kapat() {
        const lxw_error e = workbook_close(m_kitap.release());
        return e == LXW_NO_ERROR ? QString() : QString::fromUtf8(lxw_strerror(e));
    }

private:
    std::unique_ptr<lxw_workbook, KitapKapat> m_kitap;
    QHash<QString, lxw_format*> m_bicimler;
};

} // namespace

Result<bool> xlsxYaz(const AktarimKaynagi& kaynak, const QString& yol, const Ilerleme& ilerleme,
                     int sayfaSatirSiniri) {
    XlsxKitabi kitap(yol);
    if (!kitap.kitap())
        return dosyaHatasi(yol, QStringLiteral("dosya oluşturulamadı"));
    const QList<AktarimKolonu>& kolonlar = kaynak.kolonlar();
    const int kolonSayisi = int(kolonlar.size());
    const qint64 toplam = kaynak.satirSayisi();
    const int veriSiniri = sayfaSatirSiniri - 1; // the heading row comes first
    lxw_format* baslikBicimi = workbook_add_format(kitap.kitap());
    format_set_bold(baslikBicimi);

    // Formats per column and cell kind, looked up once.
    std::vector<std::array<lxw_format*, 4>> bicimler(static_cast<std::size_t>(kolonSayisi));
    // Separate flags are needed because nullptr is a valid cached result, so a null entry cannot
    // mean "not looked up yet".
    std::vector<std::array<bool, 4>> bicimHazir(static_cast<std::size_t>(kolonSayisi));

    lxw_worksheet* sayfa = nullptr;
    lxw_row_t satirNo = 0;
    int sayfaNo = 0;
    QByteArray tampon;
    // The sayfa == nullptr condition gives an empty source one sheet with its heading; the break
    // below ends that case.
    for (qint64 satir = 0; satir < toplam || sayfa == nullptr; ++satir) {
        // A new sheet starts once satirNo passes veriSiniri: with the default limit, rows 1 to
        // 1048575 hold data and the next row opens Sayfa2.
        if (sayfa == nullptr || int(satirNo) > veriSiniri) {
            sayfa = workbook_add_worksheet(kitap.kitap(), sayfaAdi(sayfaNo++).toUtf8().constData());
            if (!sayfa)
                return dosyaHatasi(yol, QStringLiteral("sayfa eklenemedi"));
            for (int k = 0; k < kolonSayisi; ++k) {
                // tampon keeps the UTF-8 bytes alive through the write call; headings are written
                // even when empty.
                tampon = kolonlar.at(k).baslik.toUtf8();
                worksheet_write_string(sayfa, 0, lxw_col_t(k), tampon.constData(), baslikBicimi);
            }
            satirNo = 1;
        }
        if (satir >= toplam)
            break;
        for (int k = 0; k < kolonSayisi; ++k) {
            const AktarimHucresi h = kaynak.hucre(int(satir), k);
            if (h.tur == AktarimHucresi::Bos)
                continue;
            if (h.tur == AktarimHucresi::Metin) {
                tampon = h.metin.toUtf8();
                worksheet_write_string(sayfa, satirNo, lxw_col_t(k), tampon.constData(), nullptr);
                continue;
            }
            // Matches xlsYaz's slots: kinds 1-3 go to slots 0-2, and an integer of kind 1 goes to
            // slot 3.
            const std::size_t i =
                std::size_t(h.tur) + (h.tamSayi ? 3 : 0) - 1; // Sayi, Tarih, TarihSaat, tamSayi
            auto& hazir = bicimHazir[std::size_t(k)];
            auto& f = bicimler[std::size_t(k)];
            if (!hazir[i]) {
                f[i] = kitap.bicim(hucreBicimi(kolonlar.at(k), h));
                hazir[i] = true;
            }
            worksheet_write_number(sayfa, satirNo, lxw_col_t(k), h.sayi, f[i]);
        }
        ++satirNo;
        // On a false answer this returns false, and the deleter then closes the half-written
        // workbook, which the caller removes.
        if (ilerleme && (satir + 1) % kIlerlemeAraligi == 0 && !ilerleme(satir + 1, toplam))
            return false;
    }
    if (ilerleme && !ilerleme(toplam, toplam))
        return false;
    const QString hata = kitap.kapat();
    if (!hata.isEmpty())
        return dosyaHatasi(yol, hata);
    return true;
}
