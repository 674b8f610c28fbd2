#pragma once

#include "Eklenti.h"
#include "Eylemler.h"

#include <QMainWindow>
#include <QPointer>

#include <QList>

#include <functional>
#include <memory>
#include <vector>

class THizliSiparisDeposu;
class TSepet;
class TSepetDeposu;
class TSepetSayfasi;
class TSiparisEkle;
class TStokBilgi;
class UrunEylemleri;
struct UrunKolonu;

// The basket as a subsystem of the main window: the basket page, the
// basket-not-empty test of the exit question, the keys Ctrl+S (the basket
// page) and the basket choosers Ctrl+M, Ctrl+N, Ctrl+B, and the add-to-
// basket action on the catalogue's product grids.
class SepetEklentisi final : public Eklenti {
public:
    // What the basket takes from the catalogue: its product actions (the
    // basket adds "sepeteEkleAction"), the program's stock-information
    // object and the product grid's columns (which the add-to-basket dialog
    // follows). Without them the basket page works and lines cannot be
    // added.
    struct Katalog {
        UrunEylemleri* urunEylemleri = nullptr;
        std::function<TStokBilgi*()> stokBilgi;
        std::function<QList<UrunKolonu>()> urunKolonlari;
    };
    SepetEklentisi(QMainWindow* pencere, Katalog katalog);
    explicit SepetEklentisi(QMainWindow* pencere);
    ~SepetEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;

    TSepet& sepet() const { return *m_sepet; }
    TSepetSayfasi* sayfa() const;
    // What a later subsystem adds to the basket page (the order's "İşlem"
    // group): run on the page when it is built. Add before the main window
    // builds the pages (from the later subsystem's kaydet).
    void sayfaEkiEkle(std::function<void(TSepetSayfasi&)> ek) { m_sayfaEkleri.push_back(std::move(ek)); }

    // The basket chooser of a key ("Ctrl+M" ...) for the current user; the
    // chosen customer becomes the current one. False when the user may not
    // use the key or chose nothing.
    bool seciciCalistir(const QString& tus);
    // SiparisEkle(stock code, origin): the add-to-basket flow; false when no
    // line was written (or the catalogue is missing).
    bool siparisEkle(const QString& stokKodu, const QString& gonderimYeri);
    // "Hızlı Sipariş": the quick order window for the current customer;
    // the basket page reopens afterwards.
    void hizliSiparisAc();
    // "Seçili Ürünleri Farklı Cariye aktar": the move window (sales
    // representatives); the basket page reopens afterwards.
    void farkliCariyeAktar();
    // "Stok SepetListesi" of a product (read-only).
    void stokSepetListesiGoster(const QString& stokKodu);

private:
    void tuslariKur();

    QPointer<QMainWindow> m_pencere;
    Katalog m_katalog;
    ProgramNesneleri* m_program = nullptr;
    const GridEylemleri* m_gridEylemleri = nullptr;
    std::unique_ptr<TSepetDeposu> m_depo;
    std::unique_ptr<THizliSiparisDeposu> m_hizliDepo;
    std::unique_ptr<TSepet> m_sepet;
    std::unique_ptr<TSiparisEkle> m_siparisEkle;
    QPointer<TSepetSayfasi> m_sayfa;
    bool m_tuslarKuruldu = false;
    std::vector<std::function<void(TSepetSayfasi&)>> m_sayfaEkleri;
};
