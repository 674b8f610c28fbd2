/*
 * Lays a report out page by page with Qt's rich-text engine and draws it onto any paged device.
 * raporuCiz asks the report for its HTML pieces and lets Sayfalayici split the rows into one
 * document per page, sized to the page minus a footer band. It then paints each document, followed
 * by the page number and the form code. raporuPdfYaz and raporuOnizle set up an A4 portrait device
 * and call raporuCiz. The preview calls raporuCiz again whenever it needs pages, and adds a PDF
 * save action that goes through raporuPdfYaz.
 */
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
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QToolBar>

#include <cmath>
#include <memory>

namespace {

QPageLayout a4Dikey() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                       QPageLayout::Millimeter);
}

} // namespace

namespace {

// Pages a report's pieces itself: one small document per page (the title
// lines on the first, the column heads on each, the summary lines on the
// last), cut at row boundaries. One long document paged by the layout
// costs more than linearly in its rows.
class Sayfalayici {
public:
    Sayfalayici(const Rapor::Parcalar& p, QPaintDevice& cihaz, const QFont& yazi, qreal genislik)
        : m_p(p)
        , m_cihaz(cihaz)
        , m_yazi(yazi)
        , m_genislik(genislik) {}

    // Each document measures with the target device's metrics, so the heights found here match
    // what is painted later. Zero margin means a page's height is made up of its content alone.
    std::unique_ptr<QTextDocument> belge(const QString& icerik) const {
        auto doc = std::make_unique<QTextDocument>();
        doc->documentLayout()->setPaintDevice(&m_cihaz);
        doc->setDefaultFont(m_yazi);
        doc->setDocumentMargin(0);
        doc->setTextWidth(m_genislik);
        doc->setHtml(Rapor::govde(icerik));
        return doc;
    }
    qreal yukseklik(const QString& icerik) const { return belge(icerik)->size().height(); }

    // The height of each row, laid out in chunks as a page lays them out.
    QList<qreal> satirYukseklikleri() const {
        QList<qreal> boylar;
        boylar.reserve(m_p.satirlar.size());
        if (m_p.satirlar.isEmpty())
            return boylar;
        // bos is the height of the table with no body rows, which is what the head and tail markup
        // cost. It is subtracted so that row heights leave it out.
        const qreal bos = yukseklik(m_p.tabloBasi + m_p.tabloSonu);
        constexpr qsizetype kParca = 50;
        for (qsizetype bas = 0; bas < m_p.satirlar.size(); bas += kParca) {
            const qsizetype son = std::min(m_p.satirlar.size(), bas + kParca);
            QString icerik = m_p.tabloBasi;
            for (qsizetype i = bas; i < son; ++i)
                icerik += m_p.satirlar.at(i);
            icerik += m_p.tabloSonu;
            const auto doc = belge(icerik);
            const QTextTable* tablo = nullptr;
            for (QTextFrame* f : doc->rootFrame()->childFrames())
                if ((tablo = qobject_cast<QTextTable*>(f)))
                    break;
            const qsizetype adet = son - bas;
            // The expected table has adet + 1 rows: the chunk's rows plus one head row.
            if (!tablo || tablo->rows() != adet + 1) {
                // Not the expected table: the chunk's height shared evenly.
                for (qsizetype i = 0; i < adet; ++i)
                    boylar << (doc->size().height() - bos) / qreal(adet);
                continue;
            }
            // Finds the top of a table row from the first block of its first cell.
            auto ust = [&](int satir) {
                const QTextBlock b = tablo->cellAt(satir, 0).firstCursorPosition().block();
                return doc->documentLayout()->blockBoundingRect(b).top();
            };
            qreal toplam = 0;
            // Row 0 is the head. A body row's height is the distance from its top to the next
            // row's top. The last row takes what remains of the document height after the empty
            // table and the other rows, and never less than zero. For example, with tops 30, 50,
            // 75, a height of 120 and bos 40, the rows are 20, 25 and 120 − 40 − 45 = 35.
            qreal onceki = ust(1);
            for (int r = 2; r <= int(adet); ++r) {
                const qreal y = ust(r);
                boylar << y - onceki;
                toplam += y - onceki;
                onceki = y;
            }
            boylar << std::max<qreal>(0, doc->size().height() - bos - toplam);
        }
        return boylar;
    }

    // ilk..son is the page's half-open range of rows, and when ilk == son the page has no table.
    // bas and ozet say whether the title lines and the summary are on the page.
    struct Sayfa {
        qsizetype ilk = 0;
        qsizetype son = 0; // one past the last row
        bool bas = false;
        bool ozet = false;
        std::shared_ptr<QTextDocument> belge; // laid out, ready to draw
    };

    QString icerik(const Sayfa& s) const {
        QString html;
        if (s.bas)
            html += m_p.bas;
        if (s.son > s.ilk) {
            html += m_p.tabloBasi;
            for (qsizetype i = s.ilk; i < s.son; ++i)
                html += m_p.satirlar.at(i);
            html += m_p.tabloSonu;
        }
        if (s.ozet)
            html += m_p.son;
        return html;
    }

    // Rows to pages: as many as fit, at least one a page.
    QList<Sayfa> sayfalar(qreal sayfaBoyu) const {
        // A page starts with the title height (first page only) plus the empty table, then takes
        // rows while they fit. A row taller than the page still goes alone on its own page. For
        // example, with a page of 1000, a title of 100, an empty table of 50 and rows of 200, the
        // first page takes 4 rows (950) and so does each later page (850; a fifth row would make
        // 1050).
        const QList<qreal> boylar = satirYukseklikleri();
        const qreal tabloBos = m_p.satirlar.isEmpty() ? 0 : yukseklik(m_p.tabloBasi + m_p.tabloSonu);
        const qreal basBoyu = m_p.bas.isEmpty() ? 0 : yukseklik(m_p.bas);
        QList<Sayfa> sonuc;
        qsizetype i = 0;
        // The do loop makes at least one page even when there are no rows, so a report with only a
        // title and a summary still prints.
        do {
            Sayfa s;
            s.ilk = i;
            s.bas = sonuc.isEmpty();
            qreal dolu = (s.bas ? basBoyu : 0) + tabloBos;
            while (i < boylar.size() && (i == s.ilk || dolu + boylar.at(i) <= sayfaBoyu)) {
                dolu += boylar.at(i);
                ++i;
            }
            s.son = i;
            // The measured heights are close, not exact: a page that does not
            // fit gives back its last rows.
            s.belge = belge(icerik(s));
            // Rows are dropped one at a time until the real document fits, but a page never goes
            // below one row. The dropped rows start the next page.
            while (s.son - s.ilk > 1 && s.belge->size().height() > sayfaBoyu) {
                --s.son;
                s.belge = belge(icerik(s));
            }
            i = s.son;
            sonuc << s;
        } while (i < boylar.size());
        // The summary goes under the last rows, or on a page of its own.
        if (!m_p.son.isEmpty()) {
            Sayfa& sonSayfa = sonuc.last();
            sonSayfa.ozet = true;
            std::shared_ptr<QTextDocument> ozetli = belge(icerik(sonSayfa));
            if (ozetli->size().height() <= sayfaBoyu) {
                sonSayfa.belge = std::move(ozetli);
            } else {
                sonSayfa.ozet = false;
                Sayfa ozet;
                // Setting ilk == son to the row count gives a page with no title and no table,
                // only the summary.
                ozet.ilk = ozet.son = boylar.size();
                ozet.ozet = true;
                ozet.belge = belge(icerik(ozet));
                sonuc << ozet;
            }
        }
        return sonuc;
    }

private:
    const Rapor::Parcalar& m_p;
    QPaintDevice& m_cihaz;
    QFont m_yazi;
    qreal m_genislik;
};

} // namespace

Result<int> raporuCiz(const Rapor& rapor, QPagedPaintDevice& cihaz) {
    const Result<Rapor::Parcalar> parcalar = rapor.parcalar();
    if (!parcalar)
        return parcalar.error();
    // The size is in device pixels. At the PDF's 300 dpi, A4 minus 12 mm margins is roughly 2197 ×
    // 3224.
    const QRect sayfa = cihaz.pageLayout().paintRectPixels(cihaz.logicalDpiX());

    QFont yazi(QStringLiteral("DejaVu Sans"));
    yazi.setPointSizeF(8.5);
    const QFontMetricsF olcu(yazi, &cihaz);
    // Two line heights are kept free at the foot for the footer. The footer text sits in a band
    // 1.2 line heights tall at the very bottom.
    const qreal altBosluk = olcu.height() * 2;
    const QSizeF govde(sayfa.width(), sayfa.height() - altBosluk);

    const Sayfalayici sayfalayici(*parcalar, cihaz, yazi, govde.width());
    const QList<Sayfalayici::Sayfa> sayfalar = sayfalayici.sayfalar(govde.height());
    const int sayfaSayisi = int(sayfalar.size());

    QPainter p(&cihaz);
    if (!p.isActive())
        return sql::Error::make(QSqlError::UnknownError, QStringLiteral("Rapor çizilemedi"));
    p.setFont(yazi);
    for (int i = 0; i < sayfaSayisi; ++i) {
        // The device already has the first page open, so a new page is started only before the
        // later ones.
        if (i > 0)
            cihaz.newPage();
        sayfalar.at(i).belge->drawContents(&p, QRectF(QPointF(0, 0), govde));
        const QRectF alt(0, sayfa.height() - olcu.height() * 1.2, sayfa.width(), olcu.height() * 1.2);
        p.drawText(alt, Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("Sayfa %1 / %2").arg(i + 1).arg(sayfaSayisi));
        // The form code is drawn on the left and the page number on the right of the same footer
        // band.
        if (!rapor.sablon().formKodu.isEmpty())
            p.drawText(alt, Qt::AlignLeft | Qt::AlignVCenter, rapor.sablon().formKodu);
    }
    return sayfaSayisi;
}

Result<int> raporuPdfYaz(const Rapor& rapor, const QString& yol) {
    {
        // QPdfWriter says only that it could not start: find the reason first.
        QFile dosya(yol);
        // Opening with WriteOnly creates or empties the file before QPdfWriter writes to it.
        if (!dosya.open(QIODevice::WriteOnly))
            return dosyaHatasi(yol, dosya.errorString());
    }
    QPdfWriter pdf(yol);
    pdf.setPageLayout(a4Dikey());
    // The resolution sets the pixel size of the page, and the layout is measured in these pixels.
    pdf.setResolution(300);
    pdf.setTitle(rapor.sablon().ad);
    pdf.setCreator(QStringLiteral("Sipariş"));
    return raporuCiz(rapor, pdf);
}

Result<void> raporuOnizle(const Rapor& rapor, QWidget* ebeveyn) {
    const Result<Rapor::Parcalar> parcalar = rapor.parcalar();
    if (!parcalar)
        return parcalar.error();
    QPrinter yazici(QPrinter::HighResolution);
    yazici.setPageLayout(a4Dikey());
    yazici.setDocName(rapor.sablon().ad);
    QPrintPreviewDialog onizleme(&yazici, ebeveyn);
    onizleme.setObjectName(QStringLiteral("raporOnizlemeDialog"));
    onizleme.setWindowTitle(rapor.sablon().ad);
    onizleme.setAccessibleName(rapor.sablon().ad);
    // The preview requests pages again after changes such as page set-up, so the report is redrawn
    // each time. The lambda's error is dropped because parcalar already succeeded above. Capturing
    // rapor by reference holds because exec() blocks until the dialog closes.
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
            // A name typed without the extension gets ".pdf" added, compared case-insensitively.
            if (!yol.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
                yol += QStringLiteral(".pdf");
            const Result<int> sonuc = raporuPdfYaz(rapor, yol);
            if (!sonuc)
                sorguHatasiBildir(sonuc.error());
        });
    }
    onizleme.exec();
    // The result is success whether the user printed, saved or cancelled.
    return {};
}
