#include "Eklentiler.h"

#include "HizliCariEklentisi.h"
#include "KatalogEklentisi.h"
#include "ListeMain.h"
#include "SepetEklentisi.h"
#include "SunucuMesajlariEklentisi.h"

void programEklentileriniEkle(TfrmListeMain& pencere) {
    TListeMainMantigi& m = pencere.mantik();
    // shell
    m.eklentiEkle(std::make_unique<SunucuMesajlariEklentisi>(&pencere));
    m.eklentiEkle(std::make_unique<HizliCariEklentisi>(&pencere));
    // catalogue
    m.eklentiEkle(std::make_unique<KatalogEklentisi>([&m] { return m.aktiflikSaati().dakika(); }));
    // basket
    m.eklentiEkle(std::make_unique<SepetEklentisi>(&pencere));
}
