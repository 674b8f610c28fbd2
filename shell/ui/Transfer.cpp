/*
 * The "Port Kontrol" dialog. On its first show, it runs portKontrol once with the properties and
 * the service port and stores the resulting PortDurumu. For each of the two ports it shows an
 * apply or cancel picture whose accessible name and tooltip read "açık" or "kapalı". "Tamam"
 * accepts.
 */
#include "Transfer.h"

#include "Uyari.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

// m_props is held by reference, so the properties must outlive the dialog.
TfrmTransfer::TfrmTransfer(const TProperties& props, QWidget* parent)
    : QDialog(parent)
    , m_props(props)
    , m_qyn(new QLabel(this))
    , m_sql(new QLabel(this))
    , m_tamam(new QPushButton(QStringLiteral("Tamam"), this)) {
    setObjectName(QStringLiteral("frmTransfer"));
    setWindowTitle(QStringLiteral("Port Kontrol"));
    setModal(true);
    m_qyn->setObjectName(QStringLiteral("qynPortLabel"));
    m_sql->setObjectName(QStringLiteral("sqlPortLabel"));
    m_tamam->setObjectName(QStringLiteral("tamamButton"));
    m_tamam->setDefault(true);
    connect(m_tamam, &QPushButton::clicked, this, &QDialog::accept);

    auto* l = new QGridLayout(this);
    l->addWidget(new QLabel(QStringLiteral("QYN Port"), this), 0, 0);
    l->addWidget(m_qyn, 0, 1);
    l->addWidget(new QLabel(QStringLiteral("SQL Port"), this), 1, 0);
    l->addWidget(m_sql, 1, 1);
    l->addWidget(m_tamam, 2, 0, 1, 2, Qt::AlignRight);
}

// An open port gets the apply picture and a closed one the cancel picture, both at 24×24. The
// accessible name is copied into the tooltip, so a test and a mouse hover read the same word.
void TfrmTransfer::resimGoster(QLabel* label, bool acik) {
    const QStyle::StandardPixmap p = acik ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton;
    label->setPixmap(style()->standardIcon(p, nullptr, this).pixmap(24, 24));
    label->setAccessibleName(acik ? QStringLiteral("açık") : QStringLiteral("kapalı"));
    label->setToolTip(label->accessibleName());
}

void TfrmTransfer::kontrolEt() {
    // m_servisPortu is the default port unless setServisPortu changed it before this call.
    m_durum = portKontrol(m_props, m_servisPortu);
    resimGoster(m_qyn, m_durum.qynPort);
    resimGoster(m_sql, m_durum.sqlPort);
    m_kontrolEdildi = true;
}

void TfrmTransfer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnParent(this);
    // The flag makes the probe run only on the first show; a dialog hidden and shown again keeps
    // its first result. If kontrolEt was called before showing, no second probe runs.
    if (!m_kontrolEdildi)
        kontrolEt();
}
