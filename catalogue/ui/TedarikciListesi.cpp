/*
 * A modal supplier chooser that lays the names out as equal tiles in a wrapping grid, in the order
 * given. Clicking a tile stores its text as the choice and accepts the dialog. Cancel rejects
 * without setting a choice. Key releases on the list are redirected to the dialog, which moves the
 * current row to the first name starting with the typed character.
 */
#include "TedarikciListesi.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmTedarikciListesi::TfrmTedarikciListesi(const QStringList& tedarikciler, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Tedarikçi Listesi"));
    setObjectName(QStringLiteral("frmTedarikciListesi"));
    resize(760, 480);
    auto* ana = new QVBoxLayout(this);
    m_liste = new QListWidget(this);
    m_liste->setObjectName(QStringLiteral("tedarikciListWidget"));
    m_liste->setAccessibleName(QStringLiteral("Tedarikçiler"));
    m_liste->setViewMode(QListView::IconMode);
    m_liste->setFlow(QListView::LeftToRight);
    m_liste->setWrapping(true);
    m_liste->setResizeMode(QListView::Adjust);
    m_liste->setGridSize(QSize(124, 44));
    m_liste->setUniformItemSizes(true);
    m_liste->setMovement(QListView::Static);
    m_liste->setSpacing(2);
    m_liste->setStyleSheet(
        QStringLiteral("QListWidget::item { border: 1px solid #9aa7b8; border-radius: 4px; "
                       "background: #f3f6fa; }"
                       "QListWidget::item:selected { background: #cfe0f5; color: black; }"));
    for (const QString& t : tedarikciler) {
        auto* oge = new QListWidgetItem(t, m_liste);
        oge->setSizeHint(QSize(120, 40));
        oge->setTextAlignment(Qt::AlignCenter);
    }
    // The list normally holds focus, so without this filter its key releases would never reach the
    // dialog's letter jump.
    m_liste->installEventFilter(this);
    ana->addWidget(m_liste, 1);
    auto* alt = new QHBoxLayout;
    alt->addStretch();
    m_iptal = new QPushButton(QStringLiteral("İptal"), this);
    m_iptal->setObjectName(QStringLiteral("iptalButton"));
    m_iptal->setAccessibleName(QStringLiteral("İptal"));
    alt->addWidget(m_iptal);
    ana->addLayout(alt);
    connect(m_iptal, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_liste, &QListWidget::itemClicked, this, [this](QListWidgetItem* oge) {
        m_secilen = oge->text();
        accept();
    });
}

// Matching is case-sensitive and stops at the first hit in list order. Pressing A gives "A", so
// "Aslan" matches but "aslan" does not. Empty input is ignored.
void TfrmTedarikciListesi::harfeGit(const QString& harf) {
    if (harf.isEmpty())
        return;
    for (int i = 0; i < m_liste->count(); ++i) {
        if (m_liste->item(i)->text().startsWith(harf, Qt::CaseSensitive)) {
            m_liste->setCurrentRow(i);
            m_liste->scrollToItem(m_liste->item(i));
            return;
        }
    }
}

void TfrmTedarikciListesi::keyReleaseEvent(QKeyEvent* event) {
    // The key's code as a character: letter keys give upper-case letters.
    if (event->key() >= Qt::Key_Space && event->key() <= Qt::Key_AsciiTilde)
        harfeGit(QString(QChar(event->key())));
    QDialog::keyReleaseEvent(event);
}

bool TfrmTedarikciListesi::eventFilter(QObject* nesne, QEvent* olay) {
    if (nesne == m_liste && olay->type() == QEvent::KeyRelease) {
        keyReleaseEvent(static_cast<QKeyEvent*>(olay));
        // Returning true keeps the release from the list's own handling; the dialog's base handler
        // has already seen it.
        return true;
    }
    return QDialog::eventFilter(nesne, olay);
}
