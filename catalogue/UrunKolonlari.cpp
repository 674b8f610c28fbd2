/*
 * Builds the product grid's column list and applies column visibility. urunKolonu fills one
 * UrunKolonu from narrow string literals, and the local ikon helper adds an icon table and a hint
 * type for coded columns. urunGridiKolonlari lists every column in grid order. kolonBul finds a
 * column by object name, and KolonGorunurlukleri::uygula combines the owners' show and hide
 * decisions over a list, touching only the columns some owner decides for.
 */
#include "UrunKolonlari.h"

namespace {

// Icon columns default to 28 pixels wide and visible. Only the width is overridden where a caption
// needs more room.
UrunKolonu ikon(const char* baslik, const char* alan, const char* ad, IkonTablosu tablo, IpucuTuru ipucu,
                int genislik = 28, bool gorunur = true) {
    UrunKolonu k = urunKolonu(baslik, alan, ad, KolonTuru::Ikon, genislik, gorunur);
    k.ikon = tablo;
    k.ipucu = ipucu;
    return k;
}

} // namespace

// Captions are decoded as UTF-8 because they carry Turkish letters such as "İ". Result-column and
// object names are read as Latin-1. Width and visibility are stored exactly as given.
UrunKolonu urunKolonu(const char* baslik, const char* alan, const char* nesneAdi, KolonTuru tur, int genislik,
                      bool gorunur) {
    UrunKolonu k;
    k.baslik = QString::fromUtf8(baslik);
    k.alan = QString::fromLatin1(alan);
    k.nesneAdi = QString::fromLatin1(nesneAdi);
    k.tur = tur;
    k.genislik = genislik;
    k.gorunur = gorunur;
    return k;
}

QList<UrunKolonu> urunGridiKolonlari() {
    QList<UrunKolonu> k;
    // The picture column has an empty caption and is bound to IMG with its own KolonTuru. Its icon
    // table is set directly rather than through ikon, so it has no hint.
    UrunKolonu resim = urunKolonu("", "IMG", "resim", KolonTuru::Resim, 28);
    resim.ikon = IkonTablosu::Resim;
    k << resim;
    k << urunKolonu("STOK KODU", "stok_kodu", "stokKodu", KolonTuru::Metin, 110);
    k << urunKolonu("ÜRÜN ADI", "stok_adi", "urunAdi", KolonTuru::Metin, 280);
    k << ikon("Not", "STOKNOT", "not", IkonTablosu::Not, IpucuTuru::Not);
    k << urunKolonu("ORJİNAL KODU", "uretici_kodu", "orjinalKodu", KolonTuru::Metin, 110);
    k << urunKolonu("TEDARİKÇİ", "Marka", "tedarikci", KolonTuru::Metin, 100);
    // These description columns start hidden. They can be shown later by object name, through
    // KolonGorunurlukleri or a KolonGoster change.
    k << urunKolonu("AÇIKLAMA", "ACIKLAMA", "aciklama", KolonTuru::Metin, 150, false);
    k << urunKolonu("", "ACIKLAMA1", "aciklama1", KolonTuru::Metin, 120, false);
    k << urunKolonu("", "ACIKLAMA2", "aciklama2", KolonTuru::Metin, 120, false);
    k << ikon("Alım / Sepet", "STOKICON", "alimSepet", IkonTablosu::AlimSepet, IpucuTuru::AlimSepet, 72);
    k << urunKolonu("ARAÇ", "arac_marka", "arac", KolonTuru::Metin, 80);
    k << ikon("MUADİL", "muadil", "muadil", IkonTablosu::Muadil, IpucuTuru::Muadil, 58);
    k << ikon("T", "tamamlayici", "tamamlayici", IkonTablosu::Tamamlayici, IpucuTuru::Tamamlayici);
    k << ikon("KMP", "KMP_ACIKLAMA", "kmpAciklama", IkonTablosu::KmpAciklama, IpucuTuru::Yok);
    k << urunKolonu("BİRİM", "olcu_br1", "birim", KolonTuru::Metin, 50);
    k << urunKolonu("MİN. SİP. ADET", "br1_payda", "minSiparis", KolonTuru::Miktar, 96);
    k << urunKolonu("KOLİ ADET", "br2_payda", "koliAdet", KolonTuru::Miktar, 72);
    k << ikon("Stok ", "stok_durum", "stokDurum", IkonTablosu::StokDurum, IpucuTuru::StokAna, 40);
    k << ikon("2", "stok_durum1", "stokDurum1", IkonTablosu::StokDurum, IpucuTuru::StokDiger, 28);
    k << ikon("3", "stok_durum2", "stokDurum2", IkonTablosu::StokDurum, IpucuTuru::StokDiger, 28);
    // The fourth warehouse column has no bound result column and starts hidden. A KolonBagla
    // change can bind it to a result column by its object name.
    k << ikon("4", "", "stokDurum3", IkonTablosu::StokDurum, IpucuTuru::StokDiger, 28, false);
    k << ikon("Fabrika Stok", "TSTOKDURUM", "fabrikaStok", IkonTablosu::Fabrika, IpucuTuru::Fabrika, 88);
    k << urunKolonu("GİRİŞ", "GIRISMIK", "giris", KolonTuru::Miktar, 60, false);
    k << urunKolonu("ÇIKIŞ", "CIKISMIK", "cikis", KolonTuru::Miktar, 60, false);
    // Only the main warehouse balance is flagged anaDepo, so only it is coloured by the factory
    // flag. The other Bakiye columns show plain coloured quantities.
    UrunKolonu bakiye = urunKolonu("BAKIYE", "stok_bakiye", "bakiye", KolonTuru::Bakiye, 60);
    bakiye.anaDepo = true;
    k << bakiye;
    k << urunKolonu("DEPO", "stok_bakiye1", "bakiye1", KolonTuru::Bakiye, 60, false);
    k << urunKolonu("DEPO 3", "stok_bakiye2", "bakiye2", KolonTuru::Bakiye, 60, false);
    k << urunKolonu("", "stok_bakiye3", "bakiye3", KolonTuru::Bakiye, 60, false);
    k << ikon("KMP", "KAMPANYA", "kampanya", IkonTablosu::Kampanya, IpucuTuru::Kampanya);
    k << urunKolonu("DÖVİZ FİYATI", "DOV_FIAT", "dovizFiyati", KolonTuru::Fiyat, 80, false);
    k << urunKolonu("DÖVİZ TİPİ", "DOVIZ_ACIKLAMA", "dovizTipi", KolonTuru::Metin, 50, false);
    UrunKolonu liste = urunKolonu("LİSTE FİYATI", "LISTE_FIAT", "listeFiyati", KolonTuru::Fiyat, 90);
    liste.ipucu = IpucuTuru::ListeFiyati;
    k << liste;
    // This column is unbound as well and starts hidden.
    k << urunKolonu("KAMPANYA FIYATI", "", "kampanyaFiyati", KolonTuru::Fiyat, 90, false);
    k << urunKolonu("Puan", "STOKPUAN", "puan", KolonTuru::Sayi, 50, false);
    k << urunKolonu("Stok puan Değeri", "STOKPUANDEGER", "puanDegeri", KolonTuru::Sayi, 60, false);
    k << urunKolonu("İSK1 %", "oran1", "isk1", KolonTuru::Oran, 44);
    k << urunKolonu("İSK2 %", "oran2", "isk2", KolonTuru::Oran, 44);
    k << urunKolonu("İSK3 %", "oran3", "isk3", KolonTuru::Oran, 44);
    k << urunKolonu("İSK1 %", "oran4", "isk4", KolonTuru::Oran, 44);
    k << urunKolonu("KMP %", "ORAN5", "isk5", KolonTuru::Oran, 44);
    k << urunKolonu("İSK6 %", "ORAN6", "isk6", KolonTuru::Oran, 44);
    k << urunKolonu("", "ORAN7", "isk7", KolonTuru::Oran, 44, false);
    k << urunKolonu("NET MALİYET", "netmaliyet", "netMaliyet", KolonTuru::Maliyet, 100);
    UrunKolonu kdvli =
        urunKolonu("KDV DAHİL NET MALİYET", "KDVNETMALIYET", "kdvDahilNetMaliyet", KolonTuru::Maliyet, 110);
    // Only this cost column is bold on white.
    kdvli.kalin = true;
    k << kdvli;
    UrunKolonu satis =
        urunKolonu("SATIŞ FİYATINIZ", "sizin_fiat", "satisFiyatiniz", KolonTuru::Maliyet, 100, false);
    // The SatisFiyati hint is built from the value of the column before it. This column must
    // therefore stay directly after the VAT-inclusive net cost column.
    satis.ipucu = IpucuTuru::SatisFiyati;
    k << satis;
    k << urunKolonu("İsk. Fiyat", "ISKFIAT", "iskFiyat", KolonTuru::Maliyet, 90, false);
    k << urunKolonu("Raf Kodu", "raf_kodu", "rafKodu", KolonTuru::Metin, 60, false);
    k << urunKolonu("RENK", "RENK1", "renk", KolonTuru::Sayi, 40, false);
    return k;
}

// This is a linear search. With duplicate object names the first match wins, and -1 comes back for
// an empty list or an unknown name.
int kolonBul(const QList<UrunKolonu>& kolonlar, const QString& nesneAdi) {
    for (qsizetype i = 0; i < kolonlar.size(); ++i)
        if (kolonlar.at(i).nesneAdi == nesneAdi)
            return int(i);
    return -1;
}

bool KolonGorunurlukleri::uygula(QList<UrunKolonu>& kolonlar) const {
    bool degisti = false;
    for (UrunKolonu& k : kolonlar) {
        // karar records whether any owner decides for the column. gorunur starts true and is ANDed
        // with each decision, so one false hides it. For example, yetki true and ayar false hides
        // the column; only yetki true shows it; no owner leaves it unchanged.
        bool karar = false;
        bool gorunur = true;
        for (const QHash<QString, bool>& s : m_sahipler) {
            const auto i = s.constFind(k.nesneAdi);
            if (i == s.constEnd())
                continue;
            karar = true;
            gorunur = gorunur && *i;
        }
        // The column is written only when its visibility differs, so the result is true only when
        // some column actually changed.
        if (karar && k.gorunur != gorunur) {
            k.gorunur = gorunur;
            degisti = true;
        }
    }
    return degisti;
}
