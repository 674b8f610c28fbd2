#pragma once

#include "CariHesap.h"
#include "Eylemler.h"
#include "Sayfa.h"
#include "Yaslandirma.h"

#include <QPersistentModelIndex>

#include <memory>

class GridAltBilgisi;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QToolBar;
class TProgramUser;
struct RaporSablonu;
template <typename T>
class EylemMenusu;

// The sales-rep page ("Plasiyer"): its tab "Bölge Yaşlandırma Listesi".
// "Yenile" lists the representative's customers (every region for a login
// without a representative code) with the six age buckets; the footer sums
// the balance and the buckets; a navigator bar moves through the rows,
// keeps a bookmark and filters; typing in the grid searches the focused
// column. The grid's menu: "Cari Hareket Göster" (the statement of the
// row's customer), "Yaşlandırma Göster" (its printed ageing) and the
// program's grid actions ("Excel'e Aktar").
class TBolgeYaslandirmaSayfasi : public TSayfa {
    Q_OBJECT
public:
    struct Baglam {
        std::function<QSqlDatabase()> baglanti;
        const TProgramUser* user = nullptr;
        const TProperties* props = nullptr;
        const RaporSablonu* dokumSablonu = nullptr;
        const GridEylemleri* gridEylemleri = nullptr;
        // True once a login has succeeded.
        std::function<bool()> girisYapildi;
    };
    TBolgeYaslandirmaSayfasi(const Baglam& baglam, QWidget* parent = nullptr);
    ~TBolgeYaslandirmaSayfasi() override;

    TYaslandirma& yaslandirma() { return m_yaslandirma; }
    QPushButton* yenileButton() const { return m_yenile; }
    QTableView* grid() const { return m_grid; }
    QTableView* altBilgi() const;
    QToolBar* gezgin() const { return m_gezgin; }
    QLineEdit* filtre() const { return m_filtre; }
    QLabel* kayitGostergesi() const { return m_kayit; }
    // The customer code of the focused row; empty without one.
    QString seciliCari() const;

    void Yenile();
    void gezin(Gezinme gezinme);
    void CariHareketGoster();
    void YaslandirmaGoster();

private:
    void kayitGostergesiniYenile();

    Baglam m_baglam;
    TYaslandirma m_yaslandirma;
    TCariHesap m_hesap;
    QPushButton* m_yenile;
    QTableView* m_grid;
    QSortFilterProxyModel* m_suzgec;
    AltBilgiModeli m_toplam;
    GridAltBilgisi* m_altBilgi;
    QToolBar* m_gezgin;
    QLineEdit* m_filtre;
    QLabel* m_kayit;
    QPersistentModelIndex m_yerImi;
    GridEylemleri m_eylemler;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};
