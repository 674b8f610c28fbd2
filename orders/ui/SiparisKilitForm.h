#pragma once

#include "SiparisKilit.h"

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The lock dialog (TfrmSiparisKilit): "Sipariş No" (read-only), "Şifre",
// "Kilit Sebebi" (at most 150 characters), "Tamam" and "İptal". Widgets and
// wiring only; the logic is TSiparisKilit. Accepted after a lock or an
// unlock; an error goes to the given handler and the dialog stays open.
class TfrmSiparisKilit : public QDialog {
    Q_OBJECT
public:
    TfrmSiparisKilit(TSiparisKilit& kilit, std::function<void(const sql::Error&)> hataBildir,
                     QWidget* parent = nullptr);

    QLineEdit* siparisNoEdit() const { return m_siparisNo; }
    QLineEdit* sifreEdit() const { return m_sifre; }
    QPlainTextEdit* sebepMemo() const { return m_sebep; }
    QPushButton* tamamButton() const { return m_tamam; }
    QPushButton* iptalButton() const { return m_iptal; }

private:
    void tamamTiklandi();

    TSiparisKilit& m_kilit;
    std::function<void(const sql::Error&)> m_hataBildir;
    QLineEdit* m_siparisNo;
    QLineEdit* m_sifre;
    QPlainTextEdit* m_sebep;
    QPushButton* m_tamam;
    QPushButton* m_iptal;
};
