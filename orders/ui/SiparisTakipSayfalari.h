#pragma once

#include "Eylemler.h"
#include "Sayfa.h"

#include <QHash>
#include <QPointer>

#include <functional>
#include <memory>

class QAbstractItemModel;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class SiparisSatirBasliklari;
class TSiparisOnay;
class TSiparisTakip;
template <typename T>
class EylemMenusu;

// One order tab of the "Sipariş" page: the orders, and under them the lines
// of the current order ("Stok Bilgileri"). Its menu: "Sipariş içeriğini
// sepete ekle" (only with a current order) and the program's grid actions.
class TSiparisSekmesi : public QWidget {
    Q_OBJECT
public:
    TSiparisSekmesi(TSiparisTakip& takip, bool onaylanmis, const GridEylemleri* gridEylemleri,
                    QWidget* parent = nullptr);
    ~TSiparisSekmesi() override;
    QTableView* siparisGrid() const { return m_siparisler; }
    QTableView* satirGrid() const { return m_satirlar; }
    int seciliSiparis() const;
    void yukle();
    void tekrarSiparis();

private:
    void satirlariBagla();

    TSiparisTakip& m_takip;
    bool m_onaylanmis;
    QTableView* m_siparisler;
    QTableView* m_satirlar;
    SiparisSatirBasliklari* m_basliklar;
    QAction* m_tekrar;
    GridEylemleri m_eylemler;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_satirMenu;
};

// The customer's order page ("Sipariş"): "Onaylanmamış Siparişler",
// "Onaylanmış Siparişler" (each loaded when shown) and "Sipariş
// Bakiyeleri" with its dates and "Getir", the button "Sipariş İşlemleri"
// for sales representatives and the grid's menu.
class TSiparisSayfasi : public TSayfa {
    Q_OBJECT
public:
    struct Baglam {
        TSiparisTakip* takip = nullptr;
        const GridEylemleri* gridEylemleri = nullptr;
        std::function<QDate()> bugun;
        std::function<bool()> girisYapildi;
        std::function<bool()> plasiyerMi;
        // "Sipariş İşlemleri": the order-balance operations dialog.
        std::function<void()> siparisIslemleri;
        // "Takip Listesine Ekle" on a balance line (the watch list's dialog);
        // empty: the entry is not offered.
        std::function<void(const QString& stokKodu, const QString& stokAdi)> takipListesineEkle;
    };
    TSiparisSayfasi(Baglam baglam, QWidget* parent = nullptr);
    ~TSiparisSayfasi() override;

    void sayfaGosterildi() override;
    QTabWidget* sekmeler() const { return m_sekmeler; }
    TSiparisSekmesi* siparisSekmesi(bool onaylanmis) const { return onaylanmis ? m_onaylanan : m_bekleyen; }
    QTableView* bakiyeGrid() const { return m_bakiyeGrid; }
    QDateEdit* ilkTarih() const { return m_ilk; }
    QDateEdit* sonTarih() const { return m_son; }
    QPushButton* getirButton() const { return m_getir; }
    QPushButton* siparisIslemleriButton() const { return m_islemler; }

    // "Getir" of "Sipariş Bakiyeleri"; errors reach the program's handler.
    void Getir();
    // The start-up's balance fetch: "Getir", and with rows this tab in front.
    bool bakiyeleriGetirVeGoster();
    void bakiyeyiSepeteEkle();
    // Another customer: every list is emptied.
    void musteriDegisti();

private:
    void sekmeGosterildi(int sekme);

    Baglam m_baglam;
    QTabWidget* m_sekmeler;
    TSiparisSekmesi* m_bekleyen;
    TSiparisSekmesi* m_onaylanan;
    QTableView* m_bakiyeGrid;
    QDateEdit* m_ilk;
    QDateEdit* m_son;
    QPushButton* m_getir;
    QPushButton* m_islemler;
    GridEylemleri m_bakiyeEylemleri;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_bakiyeMenu;
};

// "Satış Destek", tab "Sipariş Onay": the incoming orders with their
// footer, "Yenile", "Sipariş Aç", "Kilitle / Aç", the check boxes "Ses",
// "Mesaj", "Kilitliler Gelmesin" and the menu. The selection is kept by
// order number over a refresh.
class KontrolDurumDeposu;

class TSiparisOnaySayfasi : public TSayfa {
    Q_OBJECT
public:
    struct Baglam {
        TSiparisOnay* onay = nullptr;
        const GridEylemleri* gridEylemleri = nullptr;
        // Opens the order detail window for an order (modal).
        std::function<void(int siparisNo)> siparisAc;
        // Entries whose windows another part brings: the lock dialog, the
        // bulk transfer of the selected order numbers; the error window of a
        // failed order ("Hata Açıklama Ekranı").
        std::function<void(int satir)> kilitle;
        std::function<void(const QList<qlonglong>& siparisler)> aktar;
        std::function<void(int siparisNo, const QString& hata)> hataGoster;
    };
    TSiparisOnaySayfasi(Baglam baglam, QWidget* parent = nullptr);
    ~TSiparisOnaySayfasi() override;

    QTableView* grid() const { return m_grid; }
    QLabel* altBilgi() const { return m_altBilgi; }
    QCheckBox* sesKutusu() const { return m_ses; }
    QCheckBox* mesajKutusu() const { return m_mesaj; }
    QCheckBox* kilitliKutusu() const { return m_kilitli; }
    QPushButton* yenileButton() const { return m_yenile; }
    QPushButton* acButton() const { return m_ac; }
    QPushButton* kilitButton() const { return m_kilit; }
    QList<qlonglong> seciliSiparisler() const;
    int guncelSatir() const;
    // The grid's column widths and visibility in the layout store, keyed by
    // column name (a hidden column keeps its last visible width).
    void duzeniBagla(KontrolDurumDeposu& depo, const QString& gridAdi);
    // Shown the first time: the list is read.
    void sayfaGosterildi() override;

    // "Yenile": a failure is shown.
    void Yenile();
    // After any refresh of the list: the selection back, the footer.
    void listeYenilendi(const QList<qlonglong>& secili);
    void SiparisAc();
    void CariKoduKopyala();
    void HataGoster();

    bool eventFilter(QObject* nesne, QEvent* olay) override;

private:
    void altBilgiyiYaz();

    Baglam m_baglam;
    QTableView* m_grid;
    QLabel* m_altBilgi;
    QCheckBox* m_ses;
    QCheckBox* m_mesaj;
    QCheckBox* m_kilitli;
    QHash<int, int> m_sonGenislik; // column → last visible width
    QPushButton* m_yenile;
    QPushButton* m_ac;
    QPushButton* m_kilit;
    GridEylemleri m_eylemler;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
    QList<qlonglong> m_secim; // the selection while the list is reloaded
};

// "Satış Destek", tabs "Sevke Hazır" and "Sevk Edilemeyen": open order
// lines with "Yenile". A double-click on a ready line opens the merge
// window for its customer (another part brings it).
class TSevkSayfasi : public TSayfa {
    Q_OBJECT
public:
    TSevkSayfasi(TSiparisOnay& onay, bool hazir, const GridEylemleri* gridEylemleri,
                 std::function<void(const QString& cariKod)> birlestir, QWidget* parent = nullptr);
    ~TSevkSayfasi() override;
    QTableView* grid() const { return m_grid; }
    QPushButton* yenileButton() const { return m_yenile; }
    void Yenile();

private:
    TSiparisOnay& m_onay;
    bool m_hazir;
    QTableView* m_grid;
    QPushButton* m_yenile;
    QLabel* m_altBilgi;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};

// "Plasiyer", tab "Müşteri Sipariş Bakiyeleri": "Yenile" and the grid
// with its "Excel'e Aktar".
class TPlsSiparisBakiyeSayfasi : public TSayfa {
    Q_OBJECT
public:
    TPlsSiparisBakiyeSayfasi(TSiparisTakip& takip, const GridEylemleri* gridEylemleri,
                             std::function<bool()> girisYapildi, QWidget* parent = nullptr);
    ~TPlsSiparisBakiyeSayfasi() override;
    QTableView* grid() const { return m_grid; }
    QPushButton* yenileButton() const { return m_yenile; }
    void Yenile();

private:
    TSiparisTakip& m_takip;
    std::function<bool()> m_girisYapildi;
    QTableView* m_grid;
    QPushButton* m_yenile;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};

// A grid of the order pages: read-only rows, widths from a KayitModeli.
QTableView* siparisGridi(QAbstractItemModel* model, const QString& nesneAdi, const QString& erisimAdi,
                         QWidget* parent);
