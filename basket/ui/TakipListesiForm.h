#pragma once

#include "TakipGelenleri.h"
#include "TakipListesi.h"

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableView;

// "Takip Listesine Ekle": the product (read-only) and the quantity wanted.
// "Takibe Ekle" adds it to the current customer's watch list; a quantity
// of 0 or none gets a caution and the dialog stays open on the field; a
// product already watched gets "Daha önce Takip listesine eklemişsiniz."
// and the dialog closes.
class TfrmTakipListesiEkle : public QDialog {
    Q_OBJECT
public:
    TfrmTakipListesiEkle(const TTakipListesi& liste, const QString& stokKodu, const QString& stokAdi,
                         std::function<void(const sql::Error&)> hata, QWidget* parent = nullptr);

    static const QString kMiktarUyarisi;
    static const QString kZatenVar;

    QLineEdit* miktarEdit() const { return m_miktar; }
    QPushButton* ekleButton() const { return m_ekle; }

private:
    void takibeEkle();

    const TTakipListesi& m_liste;
    QString m_stokKodu;
    std::function<void(const sql::Error&)> m_hata;
    QLineEdit* m_miktar;
    QPushButton* m_ekle;
};

// "Takip Listesi Gelenler": the watched products that came into stock. A
// click on an "Onay" cell ticks or clears it; the tick is written when the
// focused column changes, before "Sepete Ekle" and as the window closes.
// "Sepete Ekle" moves the ticked rows into the basket in one transaction;
// a failure shows "Hata : " and the window stays.
class TfrmTakipListesiGelenler : public QDialog {
    Q_OBJECT
public:
    TfrmTakipListesiGelenler(TTakipGelenModeli& model, QWidget* parent = nullptr);

    static const QString kOnaySiz;
    static const QString kEklendi;

    QTableView* grid() const { return m_grid; }
    QPushButton* sepeteEkleButton() const { return m_sepeteEkle; }
    QPushButton* vazgecButton() const { return m_vazgec; }

    void done(int r) override;

private:
    void sepeteEkle();
    void kaydet();

    TTakipGelenModeli& m_model;
    QTableView* m_grid;
    QPushButton* m_sepeteEkle;
    QPushButton* m_vazgec;
};
