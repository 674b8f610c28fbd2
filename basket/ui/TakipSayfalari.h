#pragma once

#include "Eylemler.h"
#include "KayitModeli.h"
#include "Sayfa.h"
#include "TakipListesi.h"

#include <functional>
#include <memory>

class QPushButton;
class QTableView;
template <typename T>
class EylemMenusu;

// "Takip Edilecek Stok Listesi" (a tab of the orders page): the current
// customer's watch list. A double-click starts the add-to-basket flow for
// the row's product; "Satır Sil" deletes the row after the question.
class TTakipListesiSayfasi : public TSayfa {
    Q_OBJECT
public:
    struct Baglam {
        const TTakipListesi* liste = nullptr;
        const GridEylemleri* gridEylemleri = nullptr;
        std::function<void(const QString& stokKodu)> siparisEkle;
        std::function<bool()> girisYapildi;
    };
    TTakipListesiSayfasi(Baglam baglam, QWidget* parent = nullptr);
    ~TTakipListesiSayfasi() override;

    static const QString kSilSorusu;

    // Reads the list anew (a failure shows "Hata : " and keeps the rows).
    void Yenile();
    // "Satır Sil" for a row.
    void satirSil(int satir);
    void sayfaGosterildi() override;

    QTableView* grid() const { return m_grid; }
    KayitModeli& model() const { return *m_model; }
    int anahtar(int satir) const { return m_anahtarlar.value(satir); }

private:
    Baglam m_b;
    KayitModeli* m_model;
    QTableView* m_grid;
    QList<int> m_anahtarlar;
    GridEylemleri m_eylemler;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};

// "Takip Listesi Kontrol" (a tab of the sales-representative page): the
// watch lists of the representative's customers (every customer's for a
// user without a representative code), read by "Yenile"; exportable.
class TTakipKontrolSayfasi : public TSayfa {
    Q_OBJECT
public:
    TTakipKontrolSayfasi(const TTakipListesi& liste, const GridEylemleri* gridEylemleri,
                         QWidget* parent = nullptr);
    ~TTakipKontrolSayfasi() override;

    void Yenile();
    QTableView* grid() const { return m_grid; }
    QPushButton* yenileButton() const { return m_yenile; }
    KayitModeli& model() const { return *m_model; }

private:
    const TTakipListesi& m_liste;
    KayitModeli* m_model;
    QTableView* m_grid;
    QPushButton* m_yenile;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};
