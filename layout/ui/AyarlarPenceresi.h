#pragma once

#include "AyarlarMantigi.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

// The column settings window "Ayarlar" (modal, from "Alan Ayarları" of the
// product grid): the property list of check rows ("Alan", "Göster"; a row
// whose value is 2 is not there), the group "Sizin Fiyatınız" with "Başlık
// Adı", "Çarpan", "İsk. Çarpan", the read-only "Stok Durumu" and the
// buttons "Kaydet" and "İptal". Widgets and wiring only: TAyarlarMantigi
// holds the rows, checks the input and writes.
//
// Objects: ayarlarTableWidget, baslikAdiLineEdit, carpanLineEdit,
// iskCarpanLineEdit, stokDurumLineEdit, kaydetButton, iptalButton.
class TfrmAyarlar : public QDialog {
    Q_OBJECT
public:
    // The logic has read the user's row (TAyarlarMantigi::oku).
    TfrmAyarlar(TAyarlarMantigi& mantik, std::function<QSqlDatabase()> baglanti, QWidget* parent = nullptr);

    QTableWidget* liste() const { return m_liste; }
    QLineEdit* baslikAdi() const { return m_baslikAdi; }
    QLineEdit* carpan() const { return m_carpan; }
    QLineEdit* iskCarpan() const { return m_iskCarpan; }
    QLineEdit* stokDurum() const { return m_stokDurum; }
    QPushButton* kaydetButton() const { return m_kaydet; }
    QPushButton* iptalButton() const { return m_iptal; }
    // The table row of a setting (kl_* column); -1 when there is none.
    int satirBul(const QString& alan) const;

private:
    void kaydet();

    TAyarlarMantigi& m_mantik;
    std::function<QSqlDatabase()> m_baglanti;
    QTableWidget* m_liste;
    QLineEdit *m_baslikAdi, *m_carpan, *m_iskCarpan, *m_stokDurum;
    QPushButton *m_kaydet, *m_iptal;
};
