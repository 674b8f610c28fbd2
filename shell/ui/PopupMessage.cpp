/*
 * Runs a timed alert as a four-phase state machine: each timer tick calls adim, which advances the
 * phase and opacity and calls uygula to place the window; bitir ends it after the last fade step
 * or on a click. The free function PopupMessage reads its settings from one function-local static
 * that setPopupMessageAyarlari overwrites.
 */
#include "PopupMessage.h"

#include "Clock.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace {

PopupMessageAyarlari& ayarlar() {
    static PopupMessageAyarlari a;
    return a;
}

} // namespace

QString TPopupMessage::baslikMetni(int iCount) {
    // For a count of 3 this gives "Uyari (3)".
    return QStringLiteral("%1 (%2)").arg(QStringLiteral("Uyari"), QString::number(iCount));
}

TPopupMessage::TPopupMessage(Clock& clock, const QString& sMessage, int iCount, const QPixmap& resim,
                             std::function<void()> tiklandi, QWidget* parent)
    : QWidget(parent,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
    , m_timer(clock.createTimer())
    , m_tiklandi(std::move(tiklandi))
    , m_baslik(new QLabel(baslikMetni(iCount), this))
    , m_mesaj(new QLabel(sMessage, this)) {
    setObjectName(QStringLiteral("popupMessage"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    m_baslik->setObjectName(QStringLiteral("baslikLabel"));
    m_baslik->setTextFormat(Qt::PlainText);
    QFont bold = m_baslik->font();
    bold.setBold(true);
    m_baslik->setFont(bold);
    m_mesaj->setObjectName(QStringLiteral("mesajLabel"));
    m_mesaj->setTextFormat(Qt::PlainText);
    m_mesaj->setWordWrap(true);
    auto* resimLabel = new QLabel(this);
    resimLabel->setObjectName(QStringLiteral("resimLabel"));
    if (!resim.isNull())
        resimLabel->setPixmap(resim.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        resimLabel->hide();
    auto* text = new QVBoxLayout;
    text->addWidget(m_baslik);
    text->addWidget(m_mesaj, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(resimLabel, 0, Qt::AlignTop);
    layout->addLayout(text, 1);
    setFixedSize(320, 96);

    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // 8 pixels in from the bottom right of the available area; e.g. area 1920×1040 at the
        // origin: right() 1919, bottom() 1039, target (1591, 935). Without a primary screen the
        // target stays (0, 0).
        m_hedef = QPoint(area.right() - width() - 8, area.bottom() - height() - 8);
    }
    m_timer->setCallback([this] { adim(); });
    m_timer->setInterval(GirisAraligi);
    // Before show(), so the first frame is already transparent and one full height below the
    // target.
    uygula();
    show();
    m_timer->start();
}

TPopupMessage::~TPopupMessage() {
    // The timer's callback holds this, so the timer is stopped before the object goes.
    m_timer->stop();
}

QString TPopupMessage::baslik() const {
    return m_baslik->text();
}

QString TPopupMessage::mesaj() const {
    return m_mesaj->text();
}

void TPopupMessage::uygula() {
    setWindowOpacity(m_opaklik);
    // Slides up from below its place while it fades in.
    const int kalan = m_evre == Evre::Giris ? (AdimSayisi - m_adim) * height() / AdimSayisi : 0;
    move(m_hedef + QPoint(0, kalan));
}

void TPopupMessage::adim() {
    switch (m_evre) {
    case Evre::Giris:
        ++m_adim;
        m_opaklik = double(m_adim) / AdimSayisi;
        uygula();
        if (m_adim >= AdimSayisi) {
            m_evre = Evre::Gosterim;
            m_timer->setInterval(GosterimSuresi);
            m_timer->start();
        }
        break;
    case Evre::Gosterim:
        m_evre = Evre::Cikis;
        m_adim = 0;
        m_timer->setInterval(CikisAraligi);
        m_timer->start();
        break;
    case Evre::Cikis:
        ++m_adim;
        m_opaklik = 1.0 - double(m_adim) / AdimSayisi;
        uygula();
        if (m_adim >= AdimSayisi)
            bitir();
        break;
    case Evre::Bitti:
        break;
    }
}

void TPopupMessage::bitir() {
    // Bitti first, so a late tick or a click does nothing; deleteLater defers destruction because
    // bitir runs inside this object's own timer callback or mouse handler.
    m_evre = Evre::Bitti;
    m_timer->stop();
    hide();
    deleteLater();
}

void TPopupMessage::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (m_evre == Evre::Bitti)
        return;
    bitir();
    // The alert is closed before the handler runs; the handler is still callable since the object
    // is only deleted later.
    if (m_tiklandi)
        m_tiklandi();
}

void setPopupMessageAyarlari(PopupMessageAyarlari a) {
    ayarlar() = std::move(a);
}

TPopupMessage* PopupMessage(const QString& sMessage, int iCount) {
    const PopupMessageAyarlari& a = ayarlar();
    // Settings are read at each call, so a change affects later alerts only; with no parent the
    // alert is a top-level window.
    Clock& clock = a.clock ? *a.clock : systemClock();
    return new TPopupMessage(clock, sMessage, iCount, a.resim, a.tiklandi);
}
