/*
 * Builds each subsystem plugin, registers it with the main window's logic and cross-wires the ones
 * that depend on each other. Raw pointers are taken before ownership moves into eklentiEkle, so
 * the lambdas and setters can still reach the catalogue, basket, orders, watch list and finance
 * plugins afterwards. Those pointers stay valid only while the logic holds the registered plugins.
 * Order matters: the catalogue exists before the basket reads its actions, and the basket exists
 * before orders and the watch list take it by reference.
 */
#include "Eklentiler.h"

#include "AramaSayfasi.h"
#include "DisaAktarmaEklentisi.h"
#include "FinansEklentisi.h"
#include "FinansYazdirma.h"
#include "HizliCariEklentisi.h"
#include "KatalogEklentisi.h"
#include "KolonAyarlariEklentisi.h"
#include "ListeMain.h"
#include "SepetEklentisi.h"
#include "SepetSayfasi.h"
#include "SiparisEklentisi.h"
#include "SunucuMesajlariEklentisi.h"
#include "TakipEklentisi.h"
#include "VadeKontrol.h"

void programEklentileriniEkle(TfrmListeMain& pencere) {
    TListeMainMantigi& m = pencere.mantik();
    // shell
    m.eklentiEkle(std::make_unique<SunucuMesajlariEklentisi>(&pencere));
    m.eklentiEkle(std::make_unique<HizliCariEklentisi>(&pencere));
    // layout
    m.eklentiEkle(std::make_unique<DisaAktarmaEklentisi>());
    auto kolonAyarlari = std::make_unique<KolonAyarlariEklentisi>();
    KolonAyarlariEklentisi* ka = kolonAyarlari.get();
    m.eklentiEkle(std::move(kolonAyarlari));
    // catalogue
    auto katalog = std::make_unique<KatalogEklentisi>([&m] { return m.aktiflikSaati().dakika(); });
    KatalogEklentisi* k = katalog.get();
    m.eklentiEkle(std::move(katalog));
    // basket
    SepetEklentisi::Katalog sepetKatalog;
    sepetKatalog.urunEylemleri = &k->urunEylemleri();
    sepetKatalog.stokBilgi = [k] { return k->stokBilgi(); };
    // Until the catalogue has a model, the basket falls back to the default product-grid columns.
    sepetKatalog.urunKolonlari = [k] { return k->model() ? k->model()->kolonlar() : urunGridiKolonlari(); };
    auto sepet = std::make_unique<SepetEklentisi>(&pencere, std::move(sepetKatalog));
    SepetEklentisi* sp = sepet.get();
    m.eklentiEkle(std::move(sepet));
    // the column settings apply to the product grid and the basket
    ka->uygulayicilar().ekle([k](const KolonKarari& karar) {
        if (TAramaSayfasi* s = k->sayfa())
            s->kolonAyarlariniUygula(karar);
    });
    ka->uygulayicilar().ekle([sp](const KolonKarari& karar) {
        if (TSepetSayfasi* s = sp->sayfa())
            s->kolonAyarlariniUygula(karar);
    });
    // orders
    auto siparis = std::make_unique<SiparisEklentisi>(&pencere, *sp);
    SiparisEklentisi* sip = siparis.get();
    sip->setUrunEylemleri(&k->urunEylemleri());
    sip->setSayfaAcici([&pencere](Sayfa s) { pencere.sayfaAc(s); });
    m.eklentiEkle(std::move(siparis));
    // the watch list (its tabs follow the orders' on the orders and
    // representative pages)
    auto takip = std::make_unique<TakipEklentisi>(&pencere, *sp, &k->urunEylemleri());
    TakipEklentisi* tk = takip.get();
    // Orders reach the watch list only through this callback, so the watch list can be created
    // after orders.
    sip->setTakipListesineEkle(
        [tk](const QString& kod, const QString& ad) { tk->takipListesineEkle(kod, ad); });
    m.eklentiEkle(std::move(takip));
    // finance
    auto finans =
        std::make_unique<FinansEklentisi>([&pencere] { pencere.sayfaAc(Sayfa::Arama); },
                                          [&pencere](bool goster) {
                                              if (TfrmPreloader* b = pencere.bekleme())
                                                  goster ? b->goster() : b->gizle();
                                          },
                                          [&pencere] { pencere.sayfaAc(Sayfa::Finans); },
                                          // the overdue-debt warning is the orders' (also run by the send)
                                          [sip] { return sip->vadeKontrol().VadeKontrol(); });
    FinansEklentisi* fin = finans.get();
    m.eklentiEkle(std::move(finans));
    // The order detail window's ageing report is finance's.
    sip->setYaslandirmaGoster([fin](const QString& kod, QWidget* ebeveyn) {
        if (fin->yaslandirma())
            yaslandirmaYazdir(*fin->yaslandirma(), kod, ebeveyn);
    });
}
