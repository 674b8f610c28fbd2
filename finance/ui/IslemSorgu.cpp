/*
 * Asks for the operation password in a modal dialog. The user code is shown read-only, and Tamam
 * passes the typed text to TCariHesap::IslemSifresiKontrol; only a Dogru result accepts the
 * dialog. IslemSorgu builds the dialog on the stack and reports whether it closed accepted, while
 * İptal rejects it.
 */
#include "IslemSorgu.h"

#include "CariHesap.h"
#include "Messages.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmNetsisSifre::TfrmNetsisSifre(TCariHesap& hesap, const QString& kullaniciKodu, QWidget* parent)
    : QDialog(parent)
    , m_hesap(hesap)
    , m_kullanici(new QLineEdit(kullaniciKodu, this))
    , m_sifre(new QLineEdit(this))
    , m_tamam(new QPushButton(QStringLiteral("Tamam"), this))
    , m_iptal(new QPushButton(QStringLiteral("İptal"), this)) {
    setObjectName(QStringLiteral("frmNetsisSifre"));
    setWindowTitle(QStringLiteral("Şifrenizi giriniz.."));
    m_kullanici->setObjectName(QStringLiteral("kullaniciLineEdit"));
    m_kullanici->setAccessibleName(QStringLiteral("Kullanıcı Adı"));
    // The box is for display only: IslemSifresiKontrol receives only the password, so the user
    // code shown here takes no part in the check.
    m_kullanici->setReadOnly(true);
    m_sifre->setObjectName(QStringLiteral("sifreLineEdit"));
    m_sifre->setAccessibleName(QStringLiteral("Şifre"));
    m_sifre->setEchoMode(QLineEdit::Password);
    m_tamam->setObjectName(QStringLiteral("tamamButton"));
    m_tamam->setAccessibleName(QStringLiteral("Tamam"));
    // As the default button, Tamam is clicked when Enter is pressed in the password box.
    m_tamam->setDefault(true);
    m_iptal->setObjectName(QStringLiteral("iptalButton"));
    m_iptal->setAccessibleName(QStringLiteral("İptal"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Kullanıcı Adı"), m_kullanici);
    form->addRow(QStringLiteral("Şifre"), m_sifre);
    auto* dugmeler = new QDialogButtonBox(this);
    dugmeler->addButton(m_tamam, QDialogButtonBox::AcceptRole);
    dugmeler->addButton(m_iptal, QDialogButtonBox::RejectRole);
    auto* yerlesim = new QVBoxLayout(this);
    yerlesim->addLayout(form);
    yerlesim->addWidget(dugmeler);
    connect(m_tamam, &QPushButton::clicked, this, &TfrmNetsisSifre::Tamam);
    connect(m_iptal, &QPushButton::clicked, this, &QDialog::reject);
    m_sifre->setFocus();
}

void TfrmNetsisSifre::Tamam() {
    const Result<IslemSifresiSonucu> sonuc = m_hesap.IslemSifresiKontrol(m_sifre->text());
    // On a query failure the dialog is neither accepted nor rejected, so it stays open after the
    // report.
    if (!sonuc) {
        sorguHatasiBildir(sonuc.error());
        return;
    }
    if (*sonuc == IslemSifresiSonucu::Dogru) {
        accept();
        return;
    }
    // Also without a row: a silent refusal would read as success.
    MesajGoster(kYanlisSifreMesaji, MesajDikkat);
    // Selecting the old text lets the next attempt overwrite it at once.
    m_sifre->selectAll();
    m_sifre->setFocus();
}

bool IslemSorgu(TCariHesap& hesap, const QString& kullaniciKodu, QWidget* parent) {
    TfrmNetsisSifre pencere(hesap, kullaniciKodu, parent);
    // Escape or the window's close button rejects the dialog, so both give false here, just as
    // İptal does.
    return pencere.exec() == QDialog::Accepted;
}
