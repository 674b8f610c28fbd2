/*
 * Builds the modal yes/no confirmation box: the style's question picture, the question as wrapped
 * plain text, and the buttons "Evet" and "Hayır". Only a click on "Evet" sets m_evet before
 * accept(). Every other way out ("Hayır", Escape, the close button) ends in reject(), so m_evet
 * stays false. On each show, the box is centred with centreOnParent from Uyari.
 */
#include "Sorgu.h"

#include "Uyari.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// CustomizeWindowHint makes the frame show only the hints listed with it: a title and a close
// button, with no minimise or maximise buttons.
TfrmSorgu::TfrmSorgu(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , m_text(text)
    , m_picture(new QLabel(this))
    , m_message(new QLabel(this))
    , m_evetButton(new QPushButton(QStringLiteral("Evet"), this))
    , m_hayirButton(new QPushButton(QStringLiteral("Hayır"), this)) {
    setObjectName(QStringLiteral("frmSorgu"));
    setWindowTitle(QStringLiteral("Onay"));
    setModal(true);

    m_picture->setObjectName(QStringLiteral("resimLabel"));
    m_picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // The size comes from the style's message-box metric, so the picture matches the size a
    // standard message box would use.
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_picture->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(size, size));

    m_message->setObjectName(QStringLiteral("mesajLabel"));
    // With PlainText, any "<" or "&" in the question is shown as written rather than read as
    // markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setText(text);
    // The minimum width keeps a short question from giving a narrow box. Longer text wraps at the
    // width the fixed-size layout settles on.
    m_message->setMinimumWidth(260);

    m_evetButton->setObjectName(QStringLiteral("evetButton"));
    m_hayirButton->setObjectName(QStringLiteral("hayirButton"));
    m_evetButton->setDefault(true);
    m_evetButton->setAutoDefault(true);
    // Because "Hayır" is not auto-default, it does not become the default button when it takes
    // focus. Enter therefore still presses "Evet".
    m_hayirButton->setAutoDefault(false);
    connect(m_evetButton, &QPushButton::clicked, this, [this] {
        // The flag is set before accept(), so it is already true when exec() returns.
        m_evet = true;
        accept();
    });
    // Escape and the close button end in reject() as well.
    connect(m_hayirButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(m_picture);
    top->addWidget(m_message, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_evetButton);
    buttons->addWidget(m_hayirButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);
    // SetFixedSize gives the dialog its layout's size hint and stops the user from resizing it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_evetButton->setFocus();
}

void TfrmSorgu::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centring happens after the base showEvent, so frameGeometry already has the size the dialog
    // is shown with.
    centreOnParent(this);
}
