/*
 * Builds the wait window and the dimming backdrop as top-level tool windows. The wait window
 * centres itself on the main window, the active window or the primary screen, and paints before
 * returning, while the backdrop lays a translucent black layer over a whole screen.
 */
#include "SurecPencereleri.h"

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

// Made with no parent so it is a top-level window; the main window is used only for placement.
TfrmPreloader::TfrmPreloader(QWidget* anaPencere)
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool)
    , m_anaPencere(anaPencere) {
    setObjectName(QStringLiteral("frmPreloader"));
    auto* etiket = new QLabel(QStringLiteral("Lütfen Bekleyin..."), this);
    etiket->setObjectName(QStringLiteral("bekleyinLabel"));
    QFont f = etiket->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    etiket->setFont(f);
    etiket->setAlignment(Qt::AlignCenter);
    auto* l = new QVBoxLayout(this);
    l->addWidget(etiket);
    setFixedSize(260, 80);
    setStyleSheet(QStringLiteral("TfrmPreloader { background: white; border: 1px solid #707070; }"));
    setAttribute(Qt::WA_StyledBackground);
}

void TfrmPreloader::goster() {
    // For example, a 1000x800 frame at 0,0 has centre 499,399; subtracting the 260x80 rect's
    // centre 129,39 moves the window to 370,360.
    QWidget* merkez = m_anaPencere ? m_anaPencere.data() : QApplication::activeWindow();
    QRect alan;
    if (merkez && merkez->isVisible())
        alan = merkez->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        alan = s->availableGeometry();
    // An invalid rectangle leaves the window wherever it was.
    if (alan.isValid())
        move(alan.center() - rect().center());
    show();
    raise();
    // Let it paint before the check blocks the user-interface thread.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmPreloader::gizle() {
    hide();
}

TFormArkaplan::TFormArkaplan(QWidget* parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool | Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("FormArkaplan"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // 100 of 255 gives an opacity of about 0.39.
    setWindowOpacity(kOpaklik / 255.0);
}

void TFormArkaplan::ortu(QWidget* pencere) {
    QScreen* ekran = pencere ? pencere->screen() : QGuiApplication::primaryScreen();
    // The full screen geometry is used, not the available area, so the panels are covered too.
    if (ekran)
        setGeometry(ekran->geometry());
    show();
}
