#include "Eklentiler.h"

#include "ListeMain.h"
#include "SunucuMesajlariEklentisi.h"

void programEklentileriniEkle(TfrmListeMain& pencere) {
    TListeMainMantigi& m = pencere.mantik();
    // shell
    m.eklentiEkle(std::make_unique<SunucuMesajlariEklentisi>(&pencere));
}
