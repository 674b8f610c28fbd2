#pragma once

#include "Result.h"

#include <QString>

class Rapor;

// Where the ERP link's documents are printed: the default printer when the
// system has one, else a PDF in the folder of Ayarlar.ini [Netsis]
// BelgeKlasoru (default: the user's documents folder, "B2B Belgeler"). The
// file is named after the template and the document number (letters,
// digits, '-' and '_' only, so a typed number cannot leave the folder).
Result<void> erpBelgesiYazdir(const Rapor& rapor, QString* pdfYolu = nullptr);

// The PDF path of a report in a folder.
QString erpBelgesiPdfYolu(const QString& klasor, const Rapor& rapor);
