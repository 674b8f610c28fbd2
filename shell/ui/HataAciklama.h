#pragma once

#include <QDialog>
#include <QSqlDatabase>

class QPlainTextEdit;
class QPushButton;

// "Hata Açıklama Ekranı": the server's explanation (HATAACK) of an order
// whose transfer failed (ONAYLANMIS "X"). "Tekrar Dene" sends the order back
// for another try and closes; "İptal" closes. Opened from the order approval
// list's "Hata  Göster".
class TfrmHataAciklama : public QDialog {
    Q_OBJECT
public:
    TfrmHataAciklama(const QSqlDatabase& db, int siparisNo, const QString& hataAck,
                     QWidget* parent = nullptr);

    int siparisNo() const { return m_siparisNo; }

    // A failure of the statement is not handled here: it reaches HataYakala.
    void btnTekrarDeneClick();
    void btnIptalClick();

private:
    QSqlDatabase m_db;
    int m_siparisNo;
    QPlainTextEdit* m_aciklama;
    QPushButton* m_tekrarDene;
    QPushButton* m_iptal;
};
