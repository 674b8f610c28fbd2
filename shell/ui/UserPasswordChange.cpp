/*
 * The password-change dialog. All checking is left to TSifreDegistir: Tamam passes the three texts
 * to m_mantik.Tamam, focuses the field named in the result, and accepts only when the result says
 * the password changed. done() is the single gate for every way out: while nothing has changed and
 * the logic says the window may not close, it ignores the close. Enter moves between fields
 * instead of pressing a button, and an optional background colour is copied onto the palette.
 */
#include "UserPasswordChange.h"

#include "Uyari.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

TfrmUserPasswordChange::TfrmUserPasswordChange(TSifreDegistir& mantik, const QColor& background,
                                               QWidget* parent)
    : QDialog(parent)
    , m_mantik(mantik)
    , m_eski(new QLineEdit(this))
    , m_yeni(new QLineEdit(this))
    , m_tekrar(new QLineEdit(this))
    , m_tamam(new QPushButton(QStringLiteral("Tamam"), this))
    , m_iptal(new QPushButton(QStringLiteral("İptal"), this)) {
    setObjectName(QStringLiteral("frmUserPasswordChange"));
    setWindowTitle(QStringLiteral("Şifre Değiştir"));
    setModal(true);
    // An invalid colour (the default QColor()) leaves the palette alone. Auto-fill is needed for
    // the Window colour to be painted at all.
    if (background.isValid()) {
        QPalette p = palette();
        p.setColor(QPalette::Window, background);
        setPalette(p);
        setAutoFillBackground(true);
    }

    m_eski->setObjectName(QStringLiteral("eskiSifreLineEdit"));
    m_yeni->setObjectName(QStringLiteral("yeniSifreLineEdit"));
    // Only the two new-password fields are masked; the old password field keeps normal echo.
    m_yeni->setEchoMode(QLineEdit::Password);
    m_tekrar->setObjectName(QStringLiteral("sifreTekrariLineEdit"));
    m_tekrar->setEchoMode(QLineEdit::Password);
    m_tamam->setObjectName(QStringLiteral("tamamButton"));
    m_iptal->setObjectName(QStringLiteral("iptalButton"));
    // No default button: Enter moves between the fields.
    m_tamam->setAutoDefault(false);
    m_iptal->setAutoDefault(false);
    connect(m_tamam, &QPushButton::clicked, this, &TfrmUserPasswordChange::Tamam);
    connect(m_iptal, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Eski Şifre"), m_eski);
    form->addRow(QStringLiteral("Yeni Şifre"), m_yeni);
    form->addRow(QStringLiteral("Şifre Tekrarı"), m_tekrar);
    auto* dugmeler = new QHBoxLayout;
    dugmeler->addStretch();
    dugmeler->addWidget(m_tamam);
    dugmeler->addWidget(m_iptal);
    auto* ana = new QVBoxLayout(this);
    ana->addLayout(form);
    ana->addLayout(dugmeler);
}

void TfrmUserPasswordChange::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    centreOnParent(this);
    // Each show puts the cursor in the old password field, after centring.
    m_eski->setFocus();
}

void TfrmUserPasswordChange::keyPressEvent(QKeyEvent* event) {
    // Both the main Return key and the keypad Enter count. Returning here keeps the key away from
    // QDialog::keyPressEvent, which would treat Enter as pressing a default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    // Every other key goes to QDialog; Escape there calls reject(), which reaches done().
    QDialog::keyPressEvent(event);
}

void TfrmUserPasswordChange::Tamam() {
    // The logic decides both the focus target and whether the change happened. Focus is moved
    // first, even on success, and only then is the dialog accepted.
    const TSifreDegistir::Sonuc s = m_mantik.Tamam(m_eski->text(), m_yeni->text(), m_tekrar->text());
    switch (s.odak) {
    case TSifreDegistir::EskiSifre:
        m_eski->setFocus();
        break;
    case TSifreDegistir::YeniSifre:
        m_yeni->setFocus();
        break;
    case TSifreDegistir::SifreTekrari:
        m_tekrar->setFocus();
        break;
    case TSifreDegistir::Yok:
        break;
    }
    if (s.degisti) {
        // The flag is set before accept(), so done() lets this close through even in mandatory
        // mode.
        m_degisti = true;
        accept();
    }
}

// accept(), reject(), Escape and the window frame all reach this override. When it returns without
// calling the base, the dialog stays open.
void TfrmUserPasswordChange::done(int r) {
    // "İptal", Escape and the frame end here: refused in mandatory mode.
    if (!m_degisti && !m_mantik.kapatilabilir())
        return;
    // Once the password has changed, any result becomes Accepted. For example, a done(Rejected)
    // after a change still ends exec() with Accepted.
    QDialog::done(m_degisti ? QDialog::Accepted : r);
}
