#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class TCariHesap;

// The operation password ("Şifrenizi giriniz.."): the user code shown, the
// password hidden; "Tamam" checks the password of the user's terminal and
// closes only when it is right. A wrong password, a terminal outside 1 to
// 12 and a user without a row give the caution and the dialog stays open.
class TfrmNetsisSifre : public QDialog {
    Q_OBJECT
public:
    TfrmNetsisSifre(TCariHesap& hesap, const QString& kullaniciKodu, QWidget* parent = nullptr);
    QLineEdit* sifre() const { return m_sifre; }
    QPushButton* tamamButton() const { return m_tamam; }
    void Tamam();

private:
    TCariHesap& m_hesap;
    QLineEdit* m_kullanici;
    QLineEdit* m_sifre;
    QPushButton* m_tamam;
    QPushButton* m_iptal;
};

// Shows the dialog modally; true only when it closed confirmed.
bool IslemSorgu(TCariHesap& hesap, const QString& kullaniciKodu, QWidget* parent);

inline const QString kYanlisSifreMesaji = QStringLiteral("Gridiğiniz bilgiler yanlış tekrar deneyiniz..");
