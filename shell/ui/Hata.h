#pragma once

#include "HataYakala.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The error window: the fields of the error (read-only) and four buttons.
// "Hata Gönder" mails the HTML report (success: closes; failure: stays),
// "Kaydet" saves it through a save dialog (cancel: nothing happens),
// "Devam" closes, "Çıkış" closes with the result Cikis so that the opener
// ends the program without questions.
class TfrmHata : public QDialog {
    Q_OBJECT
public:
    enum Sonuc { Devam = QDialog::Rejected, Gonderildi = QDialog::Accepted, Kaydedildi = 2, Cikis = 3 };

    // The save dialog: parent, name filter, default suffix -> chosen file,
    // empty when cancelled. Tests replace it; an empty function restores the
    // system dialog.
    using KaydetDiyalogu =
        std::function<QString(QWidget* parent, const QString& filter, const QString& defaultSuffix)>;
    static void setKaydetDiyalogu(KaydetDiyalogu diyalog);

    TfrmHata(const HataPencereAlanlari& alanlar, const HataRaporBaglami& rapor, const HataMailAyarlari& mail,
             QWidget* parent = nullptr);

    const HataPencereAlanlari& alanlar() const { return m_alanlar; }
    QStringList rapor() const { return hataRaporu(m_rapor, m_alanlar); }

    void btnGonderClick();
    void btnKaydetClick();
    void btnDevamClick();
    void btnCikisClick();

private:
    QLineEdit* alan(const QString& name, const QString& text);

    HataPencereAlanlari m_alanlar;
    HataRaporBaglami m_rapor;
    HataMailAyarlari m_mail;
    QPlainTextEdit* m_aciklama;
    QPushButton* m_gonder;
    QPushButton* m_kaydet;
    QPushButton* m_devam;
    QPushButton* m_cikis;
};
