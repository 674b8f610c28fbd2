/*
 * Shows the server's explanation of a failed order transfer in a read-only text box and offers a
 * retry. "Tekrar Dene" runs the retry statement for the stored order number on the given
 * connection, passes its error on, and then accepts. "İptal" rejects without touching the
 * database.
 */
#include "HataAciklama.h"

#include "HataYakala.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmHataAciklama::TfrmHataAciklama(const QSqlDatabase& db, int siparisNo, const QString& hataAck,
                                   QWidget* parent)
    : QDialog(parent)
    , m_db(db)
    , m_siparisNo(siparisNo)
    , m_aciklama(new QPlainTextEdit(this))
    , m_tekrarDene(new QPushButton(QStringLiteral("Tekrar Dene"), this))
    , m_iptal(new QPushButton(QStringLiteral("İptal"), this)) {
    setObjectName(QStringLiteral("frmHataAciklama"));
    setWindowTitle(QStringLiteral("Hata Açıklama Ekranı"));
    setModal(true);
    m_aciklama->setObjectName(QStringLiteral("aciklamaTextEdit"));
    m_aciklama->setReadOnly(true);
    m_aciklama->setPlainText(hataAck);
    m_tekrarDene->setObjectName(QStringLiteral("tekrarDeneButton"));
    m_iptal->setObjectName(QStringLiteral("iptalButton"));
    connect(m_tekrarDene, &QPushButton::clicked, this, &TfrmHataAciklama::btnTekrarDeneClick);
    connect(m_iptal, &QPushButton::clicked, this, &TfrmHataAciklama::btnIptalClick);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_tekrarDene);
    buttons->addWidget(m_iptal);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_aciklama, 1);
    layout->addLayout(buttons);
    resize(480, 300);
}

void TfrmHataAciklama::btnTekrarDeneClick() {
    // A failure goes to the application-wide handler.
    dbHatasiVarsaFirlat(siparisiTekrarDene(m_db, m_siparisNo).error());
    accept();
}

void TfrmHataAciklama::btnIptalClick() {
    reject();
}
