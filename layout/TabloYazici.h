#pragma once

#include "AktarimKaynagi.h"
#include "Result.h"

#include <functional>

// The two spreadsheet formats of the export. Each writes the source's
// heading row and every row to the given path; a sheet that reaches the
// format's row limit continues on a further sheet ("Sayfa2", ...) that
// starts with the heading row again. The caller writes to a temporary file
// and renames it (DisaAktarma.h).

// Progress while writing: rows done of all rows; false cancels the export.
using Ilerleme = std::function<bool(qint64 yapilan, qint64 toplam)>;

inline constexpr int kXlsxSatirSiniri = 1048576;
inline constexpr int kXlsSatirSiniri = 65536;
inline constexpr int kXlsKolonSiniri = 256;

// XLSX through libxlsxwriter in constant-memory mode. True: written; false:
// cancelled (the half-written file is the caller's to remove).
Result<bool> xlsxYaz(const AktarimKaynagi& kaynak, const QString& yol, const Ilerleme& ilerleme = {},
                     int sayfaSatirSiniri = kXlsxSatirSiniri);

// XLS (BIFF8 in a compound file, XlsYazici.h).
Result<bool> xlsYaz(const AktarimKaynagi& kaynak, const QString& yol, const Ilerleme& ilerleme = {},
                    int sayfaSatirSiniri = kXlsSatirSiniri);

// The sheet name of the n-th sheet (from 0).
QString sayfaAdi(int n);

// How often the progress is reported (rows).
inline constexpr int kIlerlemeAraligi = 256;

// An error of writing a file: its path and the reason.
sql::Error dosyaHatasi(const QString& yol, const QString& neden);
