#pragma once

#include "CariHesap.h"
#include "Eylemler.h"
#include "Sayfa.h"
#include "Yaslandirma.h"

#include <memory>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class TBekleyenEvrakSekmesi;
class TProgramUser;
class TYaslandirmaSekmesi;
class TProperties;
class TfrmUser;
template <typename T>
class EylemMenusu;

// What the finance page needs from the program.
struct FinansBaglami {
    std::function<QSqlDatabase()> baglanti;
    const TProgramUser* user = nullptr;
    const TProperties* props = nullptr;
    const TfrmUser* sablonlar = nullptr;
    const GridEylemleri* gridEylemleri = nullptr;
    // Back to the search page (the operation password was cancelled).
    std::function<void()> aramayaDon;
    // Shows and hides the wait window around a fetch.
    std::function<void(bool)> bekleme;
    // The ageing, the pending cheques and bills (shared with the warnings
    // after login and customer change); today's date.
    TYaslandirma* yaslandirma = nullptr;
    std::function<QDate()> bugun;
};

// The finance page ("Finans"): the tabs "Cari Hareket" (movements, the
// monthly debt strip, totals, the statement prints, the printed ageing and
// the average-due-date calculator), "BA / BS", "Banka Hesapları",
// "Beklemedeki Evrak Listesi" and "Yaşlandırma Hesaplama" (hidden until
// OzelYaslandirma shows it). The movement tab asks for the operation password once per
// visit of the page when IsHesapPassword is set (dealers only).
class TFinansSayfasi : public TSayfa {
    Q_OBJECT
public:
    TFinansSayfasi(const FinansBaglami& baglam, QWidget* parent = nullptr);
    ~TFinansSayfasi() override;

    TCariHesap& hesap() { return m_hesap; }
    QTabWidget* sekmeler() const { return m_sekmeler; }
    QTableView* hareketGrid() const { return m_hareketGrid; }
    QTableView* aylikGrid() const { return m_aylikGrid; }
    QTableView* babsGrid() const { return m_babsGrid; }
    QTableView* bankaGrid() const { return m_bankaGrid; }
    QPushButton* getirButton() const { return m_getir; }
    QPushButton* yazdirButton() const { return m_yazdir; }
    QPushButton* oncekiSeneButton() const { return m_oncekiSene; }
    QPushButton* yaslandirmaHesaplaButton() const { return m_yaslandirmaHesapla; }
    QToolButton* ortalamaVadeButton() const { return m_ortalamaVade; }
    TBekleyenEvrakSekmesi* evrakSekmesi() const { return m_evrakSekmesi; }
    TYaslandirmaSekmesi* yaslandirmaSekmesi() const { return m_yaslandirmaSekmesi; }
    QLineEdit* borcToplami() const { return m_borc; }
    QLineEdit* alacakToplami() const { return m_alacak; }
    QLineEdit* bakiyeKutusu() const { return m_bakiye; }
    QGroupBox* bakiyeCercevesi() const { return m_bakiyeCercevesi; }
    bool sifreGecildi() const { return m_sifreGecildi; }

    void sayfaGosterildi() override;
    void yetkileriUygula(const CariYetkileri& yetkiler) override;

    void CariHesapGetir();
    // Prints the statement of a customer code (also the regional ageing's).
    void CariHesapYazdir(const QString& cariKodu);
    void OncekiSeneYazdir();
    void hareketCiftTiklandi(const QModelIndex& index);
    // "Yaşlandırma Hesapla": the printed ageing of the current customer.
    void YaslandirmaHesapla();
    // "Ortalama Vade Hesabı": the calculator, modal.
    void OrtalamaVadeHesabi();
    // With OzelYaslandirma: the ageing tab shows, then the current
    // customer's on-screen ageing; true when its first row is red.
    bool OzelYaslandirma();
    // The next opening of the page shows the ageing tab.
    void yaslandirmaSekmesiniIste() { m_yaslandirmaIstendi = true; }
    // A customer change: the ageing tab and the pending documents empty.
    void musteriDegisti();

private:
    void sekmeDegisti(int sekme);
    void toplamlariGoster();
    QTableView* gridKur(QAbstractItemModel* model, const QString& ad, const QString& erisimAdi);

    FinansBaglami m_baglam;
    TCariHesap m_hesap;
    QTabWidget* m_sekmeler;
    QWidget* m_hareketSekmesi;
    QWidget* m_babsSekmesi;
    QWidget* m_bankaSekmesi;
    TBekleyenEvrakSekmesi* m_evrakSekmesi;
    TYaslandirmaSekmesi* m_yaslandirmaSekmesi;
    QPushButton* m_yaslandirmaHesapla;
    QToolButton* m_ortalamaVade;
    bool m_yaslandirmaIstendi = false;
    std::unique_ptr<TYaslandirma> m_kendiYaslandirmasi; // when the context brings none
    QTableView* m_hareketGrid;
    QTableView* m_aylikGrid;
    QTableView* m_babsGrid;
    QTableView* m_bankaGrid;
    QWidget* m_aylikSerit;
    QPushButton* m_getir;
    QPushButton* m_yazdir;
    QPushButton* m_oncekiSene;
    QLineEdit* m_borc;
    QLineEdit* m_alacak;
    QLineEdit* m_bakiye;
    QGroupBox* m_bakiyeCercevesi;
    bool m_sifreGecildi = false;
    bool m_hareketGorunur = true;
    QString m_sonCari;
    std::vector<std::unique_ptr<EylemMenusu<QAbstractItemView*>>> m_menuler;
};

// The sales-support page's "BA - BS" tab: every customer's BA/BS on "Yenile".
class TSatisDestekBabsSayfasi : public TSayfa {
    Q_OBJECT
public:
    TSatisDestekBabsSayfasi(const FinansBaglami& baglam, QWidget* parent = nullptr);
    ~TSatisDestekBabsSayfasi() override;
    QPushButton* yenileButton() const { return m_yenile; }
    QTableView* grid() const { return m_grid; }
    TCariHesap& hesap() { return m_hesap; }
    void Yenile();

private:
    TCariHesap m_hesap;
    QPushButton* m_yenile;
    QTableView* m_grid;
    std::unique_ptr<EylemMenusu<QAbstractItemView*>> m_menu;
};
