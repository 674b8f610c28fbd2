#pragma once

#include "Eklenti.h"
#include "TakipGelenleri.h"
#include "TakipListesi.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class SepetEklentisi;
class TTakipKontrolSayfasi;
class TTakipListesiSayfasi;
class UrunEylemleri;

// The stock watch list as a subsystem: "Takip Listesine Ekle" on the
// product grids, the hourly check from the start-up sequence to the
// shutdown with the toolbar button "Takip Listesi Denetle", the arrivals
// window, the customer's list (a tab of the orders page) and every
// customer's list (a tab of the sales-representative page).
class TakipEklentisi final : public Eklenti {
public:
    TakipEklentisi(QMainWindow* pencere, SepetEklentisi& sepet, UrunEylemleri* urunEylemleri);
    ~TakipEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;

    TTakipListesi* liste() const { return m_liste.get(); }
    TTakipDenetimi* denetim() const { return m_denetim.get(); }
    TTakipListesiSayfasi* sayfa() const;
    // The watch dialog for a product; true when a row was added.
    bool takipListesineEkle(const QString& stokKodu, const QString& stokAdi);

private:
    void gelenleriGoster(const QList<TTakipListesi::Gelen>& gelenler);
    void denetleButonuKur();

    QPointer<QMainWindow> m_pencere;
    SepetEklentisi& m_sepet;
    UrunEylemleri* m_urunEylemleri;
    ProgramNesneleri* m_program = nullptr;
    std::unique_ptr<TTakipListesi> m_liste;
    std::unique_ptr<TTakipDenetimi> m_denetim;
    QPointer<TTakipListesiSayfasi> m_sayfa;
    QPointer<QAction> m_denetle;
};
