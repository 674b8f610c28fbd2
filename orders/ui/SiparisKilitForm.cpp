/*
 * Builds the lock dialog over a TSiparisKilit. The window title and the read-only order number
 * come from the logic, and the reason field starts with the order's note cut to the limit. "Tamam"
 * hands the password and the reason to the logic's tamam(), and its enum answer decides whether
 * the dialog closes or the password field gets the focus again.
 */
#include "SiparisKilitForm.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSiparisKilit::TfrmSiparisKilit(TSiparisKilit& kilit, std::function<void(const sql::Error&)> hataBildir,
                                   QWidget* parent)
    : QDialog(parent)
    , m_kilit(kilit)
    , m_hataBildir(std::move(hataBildir)) {
    setObjectName(QStringLiteral("frmSiparisKilit"));
    setWindowTitle(kilit.baslik());

    // The number comes from the logic's order and cannot be edited here.
    m_siparisNo = new QLineEdit(QString::number(kilit.siparis().siparisNo), this);
    m_siparisNo->setObjectName(QStringLiteral("siparisNoEdit"));
    m_siparisNo->setReadOnly(true);
    // A password is masked while it is typed, as at the login.
    m_sifre = new QLineEdit(this);
    m_sifre->setObjectName(QStringLiteral("sifreEdit"));
    m_sifre->setEchoMode(QLineEdit::Password);
    // The initial note is cut here because the length handler below is connected only afterwards
    // and would not see it.
    m_sebep = new QPlainTextEdit(kilit.siparis().aciklama.left(TSiparisKilit::kAciklamaUzunlugu), this);
    m_sebep->setObjectName(QStringLiteral("kilitSebebiMemo"));
    // Tab moves to the next field instead of inserting a tab character.
    m_sebep->setTabChangesFocus(true);
    m_sebep->setMaximumHeight(90);
    // At most 150 characters: longer input is cut as it is typed.
    connect(m_sebep, &QPlainTextEdit::textChanged, this, [this] {
        const QString t = m_sebep->toPlainText();
        if (t.size() <= TSiparisKilit::kAciklamaUzunlugu)
            return;
        // setPlainText fires textChanged again, but the new text is within the limit, so that
        // second run returns at once; the cursor then goes to the end.
        m_sebep->setPlainText(t.left(TSiparisKilit::kAciklamaUzunlugu));
        m_sebep->moveCursor(QTextCursor::End);
    });

    auto* form = new QFormLayout;
    const auto satir = [&](const QString& etiket, QWidget* w) {
        auto* l = new QLabel(etiket, this);
        l->setBuddy(w);
        w->setAccessibleName(etiket);
        form->addRow(l, w);
    };
    satir(QStringLiteral("Sipariş No"), m_siparisNo);
    satir(QStringLiteral("Şifre"), m_sifre);
    satir(QStringLiteral("Kilit Sebebi"), m_sebep);

    m_tamam = new QPushButton(QStringLiteral("Tamam"), this);
    m_tamam->setObjectName(QStringLiteral("tamamButton"));
    m_tamam->setAccessibleName(QStringLiteral("Tamam"));
    // As the default button, "Tamam" is pressed by Enter in the password field.
    m_tamam->setDefault(true);
    m_iptal = new QPushButton(QStringLiteral("İptal"), this);
    m_iptal->setObjectName(QStringLiteral("iptalButton"));
    m_iptal->setAccessibleName(QStringLiteral("İptal"));
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(m_tamam);
    dugmeler->addWidget(m_iptal);
    auto* y = new QVBoxLayout(this);
    y->addLayout(form);
    y->addLayout(dugmeler);

    connect(m_tamam, &QPushButton::clicked, this, &TfrmSiparisKilit::tamamTiklandi);
    connect(m_iptal, &QPushButton::clicked, this, &QDialog::reject);
    m_sifre->setFocus();
}

void TfrmSiparisKilit::tamamTiklandi() {
    const Result<TSiparisKilit::Sonuc> r = m_kilit.tamam(m_sifre->text(), m_sebep->toPlainText());
    if (!r) {
        // With no handler the error is dropped silently; in both cases the dialog stays open.
        if (m_hataBildir)
            m_hataBildir(r.error());
        return;
    }
    switch (*r) {
    // Empty or wrong password: the text is selected so the next try overwrites it.
    case TSiparisKilit::Sonuc::SifreBos:
    case TSiparisKilit::Sonuc::SifreHatali:
        m_sifre->setFocus();
        m_sifre->selectAll();
        return;
    case TSiparisKilit::Sonuc::Kilitlendi:
    case TSiparisKilit::Sonuc::KilitAcildi:
        accept();
        return;
    }
}
