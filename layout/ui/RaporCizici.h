#pragma once

#include "Rapor.h"

class QPagedPaintDevice;
class QWidget;

// Pages a report onto a printer or a PDF writer: A4 portrait, the column
// heads repeated on every page, the footer "Sayfa n / N" and the template's
// form code at the foot of every page. Returns the number of pages, or the
// report's error (an unset variable, a missing column).
Result<int> raporuCiz(const Rapor& rapor, QPagedPaintDevice& cihaz);

// Writes the report as a PDF file.
Result<int> raporuPdfYaz(const Rapor& rapor, const QString& yol);

// Shows the report in the print preview (print, page set-up, and
// "PDF Olarak Kaydet"). An error of the report is returned before anything
// is shown.
Result<void> raporuOnizle(const Rapor& rapor, QWidget* ebeveyn);
