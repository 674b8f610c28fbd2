/*
 * The message box, plus the centring helper that the other dialogs call from their showEvent.
 * pictureFor maps a kind to a standard picture. The constructor builds an always-on-top tool
 * window with that picture (hidden for an unknown kind), selectable plain text, a default "Tamam",
 * and a copy button that puts the whole text on the clipboard. centreOnParent places any dialog
 * over its parent's top-level window or, failing that, over its screen.
 */
#include "Uyari.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

// The kinds are 0 information, 1 warning and 2 critical. Any other value, such as 5 or -1, gives
// nullopt, and the constructor then hides the picture.
std::optional<QStyle::StandardPixmap> TfrmUyari::pictureFor(int kind) {
    switch (kind) {
    case 0:
        return QStyle::SP_MessageBoxInformation;
    case 1:
        return QStyle::SP_MessageBoxWarning;
    case 2:
        return QStyle::SP_MessageBoxCritical;
    default:
        return std::nullopt;
    }
}

TfrmUyari::TfrmUyari(const QString& text, int kind, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_text(text)
    , m_kind(kind)
    , m_picture(new QLabel(this))
    , m_message(new QLabel(this))
    , m_tamam(new QPushButton(QStringLiteral("Tamam"), this))
    , m_kopyala(new QToolButton(this)) {
    setObjectName(QStringLiteral("frmUyari"));
    // The caption is set empty, so the frame shows a title bar with no text.
    setWindowTitle(QString());
    setModal(true);

    m_picture->setObjectName(QStringLiteral("resimLabel"));
    m_picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    if (const auto picture = pictureFor(kind)) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        m_picture->setPixmap(style()->standardIcon(*picture, nullptr, this).pixmap(size, size));
    } else {
        // Hiding the label, rather than leaving it empty, removes it from the layout so the text
        // takes the whole row.
        m_picture->hide();
    }

    m_message->setObjectName(QStringLiteral("mesajLabel"));
    m_message->setTextFormat(Qt::PlainText); // texts come from the server too: never markup
    m_message->setWordWrap(true);
    // Mouse selection lets the user copy part of the text; the copy button always copies all of
    // it.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message->setText(text);
    m_message->setMinimumWidth(260);

    m_tamam->setObjectName(QStringLiteral("tamamButton"));
    m_tamam->setDefault(true);
    m_tamam->setAutoDefault(true);
    connect(m_tamam, &QPushButton::clicked, this, &QDialog::accept);

    m_kopyala->setObjectName(QStringLiteral("kopyalaButton"));
    m_kopyala->setToolTip(QStringLiteral("Kopyala"));
    m_kopyala->setAutoRaise(true);
    // With NoFocus, the copy button never takes keyboard focus, so Tab and Enter stay with
    // "Tamam".
    m_kopyala->setFocusPolicy(Qt::NoFocus);
    // fromTheme gives a null icon where the platform has no icon theme or no such icon. The button
    // then shows the word instead of staying blank.
    const QIcon copyIcon = QIcon::fromTheme(QStringLiteral("edit-copy"));
    if (copyIcon.isNull())
        m_kopyala->setText(QStringLiteral("Kopyala"));
    else
        m_kopyala->setIcon(copyIcon);
    connect(m_kopyala, &QToolButton::clicked, this, &TfrmUyari::copyText);

    auto* top = new QHBoxLayout;
    top->addWidget(m_picture);
    top->addWidget(m_message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_kopyala);
    buttons->addStretch(1);
    buttons->addWidget(m_tamam);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_tamam->setFocus();
}

void TfrmUyari::copyText() {
    // Copies m_text, the text as given to the constructor. Nothing happens if the application has
    // no clipboard.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_text);
}

void TfrmUyari::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnParent(this);
}

void centreOnParent(QWidget* dialog) {
    // Taking window() means a dialog parented to a child widget centres on the whole top-level
    // window, not on that child.
    const QWidget* parent = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    QRect area;
    // A hidden parent's geometry does not describe anything on screen, so the screen's available
    // area is used instead.
    if (parent && parent->isVisible())
        area = parent->frameGeometry();
    else if (const QScreen* screen = dialog->screen())
        area = screen->availableGeometry();
    // With neither a visible parent nor a screen, the rectangle stays default-constructed and
    // invalid, and the dialog keeps its position.
    if (!area.isValid())
        return;
    QRect frame = dialog->frameGeometry();
    // moveCenter keeps the frame's size. For example, an area of 1920×1080 at (0,0) has centre
    // (959,539), and a 400×200 frame centred there gets its top-left at (760,440).
    frame.moveCenter(area.center());
    dialog->move(frame.topLeft());
}
