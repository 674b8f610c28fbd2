#pragma once

#include "SiparisBilgi.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;

// "Sipariş Bilgi" (TfrmSiparisBilgi): the balance-tracking choice, the
// shipping type (a list of the customer's types, or free text when there
// are none) with its details, "Tamam" and "İptal". Widgets and wiring only;
// the logic is TSiparisBilgiMantigi, loaded before the dialog opens.
class TfrmSiparisBilgi : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSiparisBilgi(const TSiparisBilgiMantigi& mantik, QWidget* parent = nullptr);

    // The choice; meaningful after the dialog was accepted.
    SiparisBilgisi sonuc() const;

    QGroupBox* bakiyeTakibiGroupBox() const { return m_bakiyeKutu; }
    QRadioButton* bakiyeVarRadio() const { return m_bakiyeVar; }
    QRadioButton* bakiyeYokRadio() const { return m_bakiyeYok; }
    QComboBox* sevkTipiComboBox() const { return m_sevkTipi; }
    QLineEdit* sonSiparisLineEdit() const { return m_sonSiparis; }
    QPlainTextEdit* aciklamaMemo() const { return m_aciklama; }
    QPushButton* tamamButton() const { return m_tamam; }
    QPushButton* iptalButton() const { return m_iptal; }

private:
    void secimDegisti();
    void tamamTiklandi();

    const TSiparisBilgiMantigi& m_mantik;
    QGroupBox* m_bakiyeKutu;
    QRadioButton* m_bakiyeVar;
    QRadioButton* m_bakiyeYok;
    QComboBox* m_sevkTipi;
    QStandardItemModel* m_model = nullptr;
    QLineEdit* m_sonSiparis;
    QPlainTextEdit* m_aciklama;
    QPushButton* m_tamam;
    QPushButton* m_iptal;
};
