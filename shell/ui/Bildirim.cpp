/*
 * Builds the borderless notice window for a server notice, and the callable that shows one. The
 * constructor picks the content by notice type. "M" builds a label whose pixmap is a painted
 * gradient, with a heading and wrapped text laid over it. "R" loads PNG bytes into a label and
 * fixes the window to the picture's size. Any other type leaves the layout empty. showEvent
 * centres the window on its screen, and any mouse press accepts it. bildirimGosterici wraps
 * construction, a modal exec and deletion into one call per notice.
 */
#include "Bildirim.h"

#include "Properties.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The text panel's background: a soft vertical gradient with a thin frame.
QPixmap arkaPlan(const QSize& size) {
    // The new pixmap's contents are undefined; the full-rect fill below paints every pixel before
    // anything else is drawn.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0.0, QColor(0xF4, 0xF7, 0xFB));
    g.setColorAt(1.0, QColor(0xC9, 0xD8, 0xEA));
    p.fillRect(pixmap.rect(), g);
    p.setPen(QColor(0x5A, 0x78, 0x9E));
    // The rectangle is shrunk by one pixel on the right and bottom because a one-pixel pen covers
    // width+1 by height+1 pixels; without it the right and bottom frame lines would fall outside
    // the pixmap.
    p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return pixmap;
}

QFont yaziTipi(const QString& family, int pixels, bool bold) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

} // namespace

TfrmBildirim::TfrmBildirim(const TBildirim& bildirim, const QString& company, const QString& mesajBaslik,
                           QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
    , m_bildirim(bildirim) {
    setObjectName(QStringLiteral("frmBildirim"));
    setWindowTitle(company);
    setModal(true);
    resize(400, 250);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    if (bildirim.fTip == QLatin1String("M")) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QStringLiteral("metinPaneli"));
        // The background is painted at the default window size, and setScaledContents stretches it
        // if the label gets a different size.
        panel->setPixmap(arkaPlan(QSize(400, 250)));
        panel->setScaledContents(true);
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(16, 12, 16, 12);
        auto* baslik = new QLabel(mesajBaslik, panel);
        baslik->setObjectName(QStringLiteral("baslikLabel"));
        baslik->setTextFormat(Qt::PlainText);
        baslik->setFont(yaziTipi(QStringLiteral("Tahoma"), 15, true));
        auto* metin = new QLabel(bildirim.fMesaj, panel);
        metin->setObjectName(QStringLiteral("mesajLabel"));
        // Notices come from the server: shown as plain text, never markup.
        metin->setTextFormat(Qt::PlainText);
        metin->setWordWrap(true);
        metin->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        metin->setFont(yaziTipi(QStringLiteral("Calibri"), 13, false));
        inner->addWidget(baslik);
        inner->addWidget(metin, 1);
        layout->addWidget(panel);
        m_metinPaneli = panel;
    } else if (bildirim.fTip == QLatin1String("R")) {
        m_resim = new QLabel(this);
        m_resim->setObjectName(QStringLiteral("resimLabel"));
        m_resim->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_resim);
        QPixmap pixmap;
        // Empty bytes are not parsed. A load failure leaves m_resimVar false and takes the
        // fallback size. Example: a readable 300 x 200 PNG fixes the window at 300 x 200.
        if (!bildirim.resim.isEmpty() && pixmap.loadFromData(bildirim.resim, "PNG") && !pixmap.isNull()) {
            m_resim->setPixmap(pixmap);
            m_resimVar = true;
            setFixedSize(pixmap.size());
        } else {
            setFixedSize(408, 371);
        }
    }
}

void TfrmBildirim::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // screen() can be null before the window has been placed, so the primary screen is used then.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Example: with an available area of 1920 x 1040 at the origin, the centre is (959, 519),
        // so a 400 x 250 window moves to (759, 394).
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmBildirim::mousePressEvent(QMouseEvent* event) {
    // The press is marked as handled so it does not propagate to a parent, and accept() ends the
    // modal exec.
    event->accept();
    accept();
}

TSunucuMesajlari::Gosterici bildirimGosterici(const TProperties& props, QWidget* parent) {
    // The QPointer becomes null if the parent is destroyed before a notice arrives, so the window
    // is then created without a parent.
    QPointer<QWidget> sahip = parent;
    // props is captured by reference, so Company and MesajBaslik are read at each call, and the
    // settings object has to outlive the returned callable.
    return [&props, sahip](const TBildirim& b) {
        auto* pencere = new TfrmBildirim(b, props.Company, props.MesajBaslik, sahip);
        pencere->exec();
        // The window is deleted as soon as exec returns, so repeated notices do not pile up as
        // children of the parent.
        delete pencere;
    };
}
