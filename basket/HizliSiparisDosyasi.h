#pragma once

#include "HizliSiparisGirdisi.h"

#include <QByteArray>
#include <QString>

// Reading a quick order's file: CSV or text (UTF-8, or the Turkish
// Windows code page when it is not UTF-8), XLSX (liborcus) and XLS
// (FreeXL). The kind is told by the file's first bytes, not by its name.
// The first sheet of a workbook is read; numbers come as their plain text
// ("12", "12.5"). A file that cannot be read gives a message for the file
// and no lines at all.
namespace hizli_siparis {

// Larger files are refused before they are read (a list of 10,000 part
// numbers is well under 1 MB).
inline constexpr qint64 kEnBuyukDosya = 20 * 1024 * 1024;

struct DosyaSonucu {
    Tablo tablo;
    QString hata; // not empty: nothing was read
};

enum class DosyaTuru { Metin, Xlsx, Xls, Bilinmiyor };
// By the first bytes: a ZIP container (XLSX), an OLE compound file (XLS),
// text without NUL bytes (CSV), anything else.
DosyaTuru dosyaTuru(const QByteArray& bas);

DosyaSonucu dosyaOku(const QString& yol);
// CSV or pasted text given as bytes.
DosyaSonucu metinDosyasiOku(const QByteArray& veri);

} // namespace hizli_siparis
