#pragma once

#include "SepetCariDegisim.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// "Sepette seçili ürünleri Farklı Cariye Aktarma": the current customer
// (read-only), the target code with "..." (the customer lookup limited to
// the representative's customers) and its name, "Değiştir" and "İptal".
// A code the name check does not find is refused with a caution naming it;
// nothing is sent.
class TfrmSepetCariDegisim : public QDialog {
    Q_OBJECT
public:
    struct Baglam {
        const TSepetCariDegisim* degisim = nullptr;
        QString cariKod;
        QString cariIsim;
        bool tumSepet = false;
        // The customer lookup; the chosen code or empty.
        std::function<QString()> rehber;
        std::function<void(const sql::Error&)> hata;
    };
    explicit TfrmSepetCariDegisim(Baglam baglam, QWidget* parent = nullptr);

    static const QString kSoru;

    QLineEdit* hedefKodEdit() const { return m_hedefKod; }
    QLineEdit* hedefIsimEdit() const { return m_hedefIsim; }
    QPushButton* degistirButton() const { return m_degistir; }
    // True once lines were moved.
    bool aktarildi() const { return m_aktarildi; }

    // Leaving the target field: the name, or the focus back on the code.
    void hedefKontrol();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void degistir();

    Baglam m_b;
    QLineEdit* m_hedefKod;
    QLineEdit* m_hedefIsim;
    QPushButton* m_degistir;
    bool m_aktarildi = false;
};
