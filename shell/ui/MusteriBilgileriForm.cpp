/*
 * A modal, read-only view of a MusteriBilgileri value: four labelled line edits in a form above a
 * right-aligned "Tamam" button that accepts the dialog.
 */
#include "MusteriBilgileriForm.h"

#include "Uyari.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMusteriBilgileri::TfrmMusteriBilgileri(const MusteriBilgileri& bilgi, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmMusteriBilgileri"));
    setWindowTitle(QStringLiteral("Müşteri Bilgileri"));
    setModal(true);
    auto* form = new QFormLayout;
    // Adds one read-only row with the given object name; the cursor goes to position 0 so a long
    // value shows its start rather than its end.
    auto alan = [this, form](const char* ad, const QString& baslik, const QString& deger) {
        auto* e = new QLineEdit(deger, this);
        e->setObjectName(QString::fromLatin1(ad));
        e->setReadOnly(true);
        e->setMinimumWidth(380);
        e->setCursorPosition(0);
        form->addRow(baslik, e);
    };
    alan("unvanLineEdit", QStringLiteral("Müşteri Ünvanı"), bilgi.unvan);
    alan("adresLineEdit", QStringLiteral("Müşteri Adresi"), bilgi.adres);
    alan("ilIlceLineEdit", QStringLiteral("İl / İlçe"), bilgi.ilIlce);
    alan("telefonLineEdit", QStringLiteral("Telefon"), bilgi.telefon);

    auto* tamam = new QPushButton(QStringLiteral("Tamam"), this);
    tamam->setObjectName(QStringLiteral("tamamButton"));
    // Default button, so Enter accepts the dialog.
    tamam->setDefault(true);
    connect(tamam, &QPushButton::clicked, this, &QDialog::accept);
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(tamam);
    auto* ana = new QVBoxLayout(this);
    ana->addLayout(form);
    ana->addLayout(dugmeler);
}

void TfrmMusteriBilgileri::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs on every show, after the base handling, so the dialog is centred on its parent each
    // time it appears.
    centreOnParent(this);
}
