#pragma once

#include "GirisMantigi.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login window: logo, "QYN YAZILIM", version, user code, password,
// terminal, "Giriş" (default), "Vazgeç", "Local", "Şifremi Hatırla" and the
// links "Port Kontrol" and "Yardım". Every close request ("Giriş",
// "Vazgeç", the frame, Escape) goes through TGirisMantigi; results 1 and 7
// keep the window open.
//
// Object names: kullaniciKoduLineEdit, sifreLineEdit, terminalLabel,
// versiyonLabel, logoLabel, girisButton, vazgecButton, localCheckBox,
// sifremiHatirlaCheckBox, portKontrolLabel, yardimLabel.
class TfrmGirisEkrani : public QDialog {
    Q_OBJECT
public:
    TfrmGirisEkrani(TGirisMantigi& mantik, const TProperties& props, QWidget* parent = nullptr);

    TGirisMantigi& mantik() { return m_mantik; }

    QLineEdit* kullaniciKodu() const { return m_kod; }
    QLineEdit* sifre() const { return m_sifre; }
    QCheckBox* local() const { return m_local; }
    QCheckBox* sifremiHatirla() const { return m_hatirla; }
    QPushButton* girisButton() const { return m_giris; }
    QPushButton* vazgecButton() const { return m_vazgec; }
    QLabel* logo() const { return m_logo; }

    // The folder of Media/Giris.jpg and of the remote-support program
    // (the executable's folder unless set).
    void setProgramKlasoru(const QString& klasor) { m_klasor = klasor; }

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void gosterimDegerleriniYukle();
    void logoYukle();
    void portKontrolAc();
    void yardimAc();

    TGirisMantigi& m_mantik;
    const TProperties& m_props;
    QString m_klasor;
    bool m_ilkGosterim = true;
    bool m_kapaniyor = false;
    QLabel* m_logo;
    QLabel* m_versiyon;
    QLabel* m_terminal;
    QLineEdit* m_kod;
    QLineEdit* m_sifre;
    QCheckBox* m_local;
    QCheckBox* m_hatirla;
    QPushButton* m_giris;
    QPushButton* m_vazgec;
    QLabel* m_portKontrol;
    QLabel* m_yardim;
};

// The embedded logo ("giris_jpg").
QPixmap gomuluGirisResmi();
