#pragma once

#include "AramaMantigi.h"
#include "AramaSayfasi.h"
#include "Eklenti.h"
#include "StokBilgi.h"
#include "UrunEylemleri.h"
#include "UrunModeli.h"
#include "UrunYukleyici.h"

#include <QPointer>

#include <functional>
#include <memory>

// The catalogue as a subsystem of the main window: the search page
// ("Arama"), its filter lists at the start-up point FiltreListeleri, the
// company-brand variation at FirmaSunumu, the stock-information object and
// the product actions later subsystems add to the product grids.
class KatalogEklentisi final : public Eklenti {
public:
    // aktifDakika: the program's activity clock in whole minutes (the
    // search log's AKTIFSURE).
    explicit KatalogEklentisi(std::function<double()> aktifDakika);
    ~KatalogEklentisi() override;
    void kaydet(EklentiKaydi& kayit) override;

    UrunEylemleri& urunEylemleri() { return m_urunEylemleri; }
    // The program's one stock-information object (after kaydet).
    TStokBilgi* stokBilgi() const { return m_stokBilgi.get(); }
    TAramaMantigi* mantik() const { return m_mantik.get(); }
    UrunModeli* model() const { return m_model.get(); }
    TAramaSayfasi* sayfa() const { return m_sayfa; }

private:
    std::function<double()> m_aktifDakika;
    UrunEylemleri m_urunEylemleri;
    std::unique_ptr<TStokBilgi> m_stokBilgi;
    std::unique_ptr<UrunModeli> m_model;
    std::unique_ptr<UrunYukleyici> m_yukleyici;
    std::unique_ptr<TAramaMantigi> m_mantik;
    QPointer<TAramaSayfasi> m_sayfa;
};
