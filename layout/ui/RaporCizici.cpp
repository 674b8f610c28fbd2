#include "RaporCizici.h"

#include "Messages.h"
#include "TabloYazici.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QToolBar>

#include <cmath>

namespace {

QPageLayout a4Dikey() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

} // namespace

Result<int> raporuCiz(const Rapor& rapor, QPagedPaintDevice& cihaz) {
    const Result<QString> belge = rapor.belge();
    if (!belge)
        return belge.error();
    const QRect sayfa = cihaz.pageLayout().paintRectPixels(cihaz.logicalDpiX());

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(&cihaz);
    QFont yazi(QStringLiteral("DejaVu Sans"));
    yazi.setPointSizeF(8.5);
    doc.setDefaultFont(yazi);
    doc.setDocumentMargin(0);
    doc.setHtml(*belge);

    const QFontMetricsF olcu(yazi, &cihaz);
    const qreal altBosluk = olcu.height() * 2;
    const QSizeF govde(sayfa.width(), sayfa.height() - altBosluk);
    doc.setPageSize(govde);
    const int sayfaSayisi = std::max(1, doc.pageCount());

    QPainter p(&cihaz);
    if (!p.isActive())
        return sql::Error::make(QSqlError::UnknownError, QStringLiteral("Rapor çizilemedi"));
    p.setFont(yazi);
    for (int i = 0; i < sayfaSayisi; ++i) {
        if (i > 0)
            cihaz.newPage();
        p.save();
        p.translate(0, -i * govde.height());
        doc.drawContents(&p, QRectF(QPointF(0, i * govde.height()), govde));
        p.restore();
        const QRectF alt(0, sayfa.height() - olcu.height() * 1.2, sayfa.width(), olcu.height() * 1.2);
        p.drawText(alt, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Sayfa %1 / %2").arg(i + 1).arg(sayfaSayisi));
        if (!rapor.sablon().formKodu.isEmpty())
            p.drawText(alt, Qt::AlignLeft | Qt::AlignVCenter, rapor.sablon().formKodu);
    }
    return sayfaSayisi;
}

Result<int> raporuPdfYaz(const Rapor& rapor, const QString& yol) {
    {
        // QPdfWriter says only that it could not start: find the reason first.
        QFile dosya(yol);
        if (!dosya.open(QIODevice::WriteOnly))
            return dosyaHatasi(yol, dosya.errorString());
    }
    QPdfWriter pdf(yol);
    pdf.setPageLayout(a4Dikey());
    pdf.setResolution(300);
    pdf.setTitle(rapor.sablon().ad);
    pdf.setCreator(QStringLiteral("Sipariş"));
    return raporuCiz(rapor, pdf);
}

Result<void> raporuOnizle(const Rapor& rapor, QWidget* ebeveyn) {
    const Result<QString> belge = rapor.belge();
    if (!belge)
        return belge.error();
    QPrinter yazici(QPrinter::HighResolution);
    yazici.setPageLayout(a4Dikey());
    yazici.setDocName(rapor.sablon().ad);
    QPrintPreviewDialog onizleme(&yazici, ebeveyn);
    onizleme.setObjectName(QStringLiteral("raporOnizlemeDialog"));
    onizleme.setWindowTitle(rapor.sablon().ad);
    onizleme.setAccessibleName(rapor.sablon().ad);
    QObject::connect(&onizleme, &QPrintPreviewDialog::paintRequested, &onizleme,
                     [&rapor](QPrinter* p) { (void)raporuCiz(rapor, *p); });
    // Saving as PDF needs no printer.
    if (QToolBar* arac = onizleme.findChild<QToolBar*>()) {
        auto* pdf = new QAction(QStringLiteral("PDF Olarak Kaydet"), &onizleme);
        pdf->setObjectName(QStringLiteral("pdfKaydetAction"));
        arac->addSeparator();
        arac->addAction(pdf);
        QObject::connect(pdf, &QAction::triggered, &onizleme, [&rapor, &onizleme] {
            QString yol = QFileDialog::getSaveFileName(&onizleme, QStringLiteral("PDF Olarak Kaydet"),
                                                       rapor.sablon().ad + QStringLiteral(".pdf"),
                                                       QStringLiteral("PDF (*.pdf)"));
            if (yol.isEmpty())
                return;
            if (!yol.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                yol += QStringLiteral(".pdf");
            const Result<int> sonuc = raporuPdfYaz(rapor, yol);
            if (!sonuc)
                sorguHatasiBildir(sonuc.error());
        });
    }
    onizleme.exec();
    return {};
}
