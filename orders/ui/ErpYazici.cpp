/*
 * Prints an ERP document's report to the system's default printer when one exists. Otherwise it
 * writes a PDF into a folder read from Ayarlar.ini, creating the folder first, and names the file
 * from the template name and the document number.
 */
#include "ErpYazici.h"

#include "ErpIslemleri.h"
#include "Rapor.h"
#include "RaporCizici.h"
#include "Utilities.h"

#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

QString erpBelgesiPdfYolu(const QString& klasor, const Rapor& rapor) {
    QString ad = rapor.sablon().ad + QLatin1Char('_') + rapor.degisken(QStringLiteral("BelgeNo"));
    // Any character other than a letter, digit, '-' or '_' becomes '_'. For example, a BelgeNo of
    // "A/1 2" gives "A_1_2", so no path separator reaches the file name.
    for (QChar& c : ad)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            c = QLatin1Char('_');
    return QDir(klasor).filePath(ad + QStringLiteral(".pdf"));
}

Result<void> erpBelgesiYazdir(const Rapor& rapor, QString* pdfYolu) {
    const QPrinterInfo yazici = QPrinterInfo::defaultPrinter();
    if (!yazici.isNull()) {
        QPrinter p(yazici);
        if (const Result<int> r = raporuCiz(rapor, p); !r)
            return r.error();
        return {};
    }
    const QString varsayilan = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                                   .filePath(QStringLiteral("B2B Belgeler"));
    const QString klasor = iniRead(QStringLiteral("Ayarlar.ini"), QStringLiteral("Netsis"),
                                   QStringLiteral("BelgeKlasoru"), varsayilan);
    if (!QDir().mkpath(klasor))
        return erp::hata(QStringLiteral("Belge klasörü oluşturulamadı: %1").arg(klasor));
    const QString yol = erpBelgesiPdfYolu(klasor, rapor);
    if (const Result<int> r = raporuPdfYaz(rapor, yol); !r)
        return r.error();
    // The path is reported only on the PDF branch; after printing to a printer, *pdfYolu is left
    // as it was.
    if (pdfYolu)
        *pdfYolu = yol;
    return {};
}
