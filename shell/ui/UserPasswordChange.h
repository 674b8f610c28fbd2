#pragma once

#include "SifreDegistir.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

// "Şifre Değiştir": "Eski Şifre" (in clear), "Yeni Şifre" and "Şifre
// Tekrarı" (masked), "Tamam" and "İptal". There is no default button:
// Enter moves from field to field. In mandatory mode (Zorunlu) the window
// can be left only by changing the password.
//
// Object names: eskiSifreLineEdit, yeniSifreLineEdit, sifreTekrariLineEdit,
// tamamButton, iptalButton.
class TfrmUserPasswordChange : public QDialog {
    Q_OBJECT
public:
    // background: the main window's background colour (invalid: keep).
    TfrmUserPasswordChange(TSifreDegistir& mantik, const QColor& background = QColor(),
                           QWidget* parent = nullptr);

    TSifreDegistir& mantik() { return m_mantik; }
    QLineEdit* eskiSifre() const { return m_eski; }
    QLineEdit* yeniSifre() const { return m_yeni; }
    QLineEdit* sifreTekrari() const { return m_tekrar; }
    QPushButton* tamamButton() const { return m_tamam; }
    QPushButton* iptalButton() const { return m_iptal; }

    void Tamam();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSifreDegistir& m_mantik;
    bool m_degisti = false;
    QLineEdit* m_eski;
    QLineEdit* m_yeni;
    QLineEdit* m_tekrar;
    QPushButton* m_tamam;
    QPushButton* m_iptal;
};
