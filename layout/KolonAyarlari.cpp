/*
 * Maps the kl_* settings in the user's server row to the columns and total boxes of the product
 * and basket grids. For each kl_* column, the fixed table from tablo() names its settings-window
 * caption or discount number, the grid columns it drives, optional warehouse-2 and warehouse-3
 * columns and a totals box. kolonAyarlariniOku selects those columns from the row chosen by
 * kolonAyarSahibi. kolonKarari turns the values into shown/hidden maps, and kolonAyarlariniYaz
 * writes them back with one UPDATE. The table's order fixes both the window rows and the UPDATE's
 * assignments.
 */
#include "KolonAyarlari.h"

#include "ProgramUser.h"
#include "Properties.h"

namespace {

// Captions are decoded as UTF-8 for the Turkish letters, while column and box names are Latin-1.
// An empty caption together with iskonto 0 marks a setting with no window row.
KolonAyari ayar(const char* alan, const char* baslik, QStringList urun, QStringList sepet = {},
                const char* toplam = "", int iskonto = 0) {
    KolonAyari a;
    a.alan = QString::fromLatin1(alan);
    a.pencereBasligi = QString::fromUtf8(baslik);
    a.iskonto = iskonto;
    a.urunKolonlari = std::move(urun);
    a.sepetKolonlari = std::move(sepet);
    a.toplamKutusu = QString::fromLatin1(toplam);
    return a;
}

QStringList ad(std::initializer_list<const char*> adlar) {
    QStringList l;
    for (const char* a : adlar)
        l << QString::fromLatin1(a);
    return l;
}

QList<KolonAyari> tablo() {
    QList<KolonAyari> t;
    t << ayar("kl_resim", "Resim", ad({"resim"}));
    t << ayar("kl_stok_kodu", "Stok Kodu", ad({"stokKodu"}));
    t << ayar("kl_stok_adi", "Ürün Adı", ad({"urunAdi"}));
    t << ayar("kl_marka", "Marka", ad({"tedarikci"}));
    t << ayar("kl_arac", "Araç", ad({"arac"}));
    // This setting has no caption and no discount number, so it is read and applied but left out
    // of kolonAyarlariniYaz.
    t << ayar("kl_TedarikciDurum", "", ad({"fabrikaStok"}), ad({"fabrikaStok"}));
    t << ayar("kl_birim", "Birim", ad({"birim"}), ad({"birim"}));
    t << ayar("kl_min_siparisadet", "Min Sip. Adet", ad({"minSiparis"}));
    t << ayar("KL_KOLIADEDI", "Koli Adet", ad({"koliAdet"}));
    KolonAyari stok = ayar("kl_stok_durumu", "Stok Durumu", ad({"stokDurum"}), ad({"stokDurum"}));
    stok.depo2 = QStringLiteral("stokDurum1");
    stok.depo3 = QStringLiteral("stokDurum2");
    t << stok;
    KolonAyari bakiye = ayar("kl_bakiye", "Bakiye", ad({"bakiye"}), ad({"bakiye"}));
    bakiye.depo2 = QStringLiteral("bakiye1");
    bakiye.depo3 = QStringLiteral("bakiye2");
    t << bakiye;
    t << ayar("kl_liste_fiyati", "Liste Fiyatı", ad({"listeFiyati"}), ad({"listeFiyati"}));
    t << ayar("kl_kampanya_fiyati", "Kampanya Fiyatı", ad({"kampanyaFiyati"}));
    t << ayar("kl_isk1", "", ad({"isk1"}), ad({"isk1"}), "Genel1", 1);
    t << ayar("kl_isk2", "", ad({"isk2"}), ad({"isk2"}), "Genel2", 2);
    t << ayar("kl_isk3", "", ad({"isk3"}), ad({"isk3"}), "Genel3", 3);
    t << ayar("kl_isk4", "", ad({"isk4"}), ad({"isk4"}), "Satir1", 4);
    t << ayar("kl_isk5", "", ad({"isk5"}), ad({"isk5"}), "Satir2", 5);
    t << ayar("kl_isk6", "", ad({"isk6"}), ad({"isk6"}), "Satir3", 6);
    t << ayar("kl_isk7", "", ad({"isk7"}), ad({"isk7"}), "Satir4", 7);
    t << ayar("kl_net_maliyet", "Net Maliyet", ad({"netMaliyet"}), ad({"netMaliyet"}));
    t << ayar("kl_kdv_dahil_net_maliyet", "KDV Dahil Net Maliyet", ad({"kdvDahilNetMaliyet"}),
              ad({"kdvDahilNetMaliyet", "kdvliNetToplam"}));
    t << ayar("kl_sizin_fiyatiniz", "Sizin Fiyatınız", ad({"satisFiyatiniz"}));
    t << ayar("kl_isk_fiat", "İsk. Fiyat", ad({"iskFiyat"}));
    t << ayar("kl_muadil", "Muadil", ad({"muadil"}));
    t << ayar("kl_tamamlayici", "Tamamlayıcı ", ad({"tamamlayici"}));
    t << ayar("kl_ureticikodu", "Üretici Kodu", ad({"orjinalKodu"}), ad({"orjinalKodu"}));
    t << ayar("kl_rafkodu", "Raf Kodu", ad({"rafKodu"}), ad({"rafKodu"}));
    t << ayar("kl_kampanya", "Kampanya", ad({"kampanya"}));
    t << ayar("kl_stoknot", "Stok Not", ad({"not"}));
    t << ayar("kl_dovizfiat", "Döviz Fiyatı", ad({"dovizFiyati"}));
    t << ayar("kl_doviztipi", "Döviz Tipi", ad({"dovizTipi"}));
    return t;
}

// The columns the apply reads, in the order of its statement.
const char* const kUygulamaKolonlari =
    "kl_baslik,kl_carpan,kl_iskcarpan,kl_resim,kl_stok_kodu,kl_stok_adi,kl_marka,kl_arac,kl_TedarikciDurum,"
    "kl_birim,kl_min_siparisadet,kl_stok_durumu,kl_bakiye,kl_liste_fiyati,kl_ureticikodu,kl_stoknot,kl_isk1,"
    "kl_isk2,kl_isk3,kl_isk4,kl_isk5,kl_isk6,kl_isk7,kl_net_maliyet,kl_kdv_dahil_net_maliyet,"
    "kl_sizin_fiyatiniz,kl_isk_fiat,kl_muadil,kl_tamamlayici,kl_kampanya_fiyati,kl_rafkodu,kl_kampanya,"
    "kl_dovizfiat,kl_doviztipi,KL_KOLIADEDI ";

} // namespace

const QList<KolonAyari>& kolonAyarlari() {
    // Built on the first call and kept for the program's life, so the pointers kolonAyarlariniYaz
    // collects into it stay valid.
    static const QList<KolonAyari> t = tablo();
    return t;
}

// Each setting's value is tested with kolonGorunur and copied to all of its columns. Example:
// kl_stok_durumu 1 with stokDurum 2 shows stokDurum and stokDurum1 but hides stokDurum2. With
// stokDurum 3, all three show. A value of 2 hides all three at any stokDurum. The puan entries
// come from the arguments, not from the row.
KolonKarari kolonKarari(const KolonAyarDegerleri& d, int stokDurum, bool puanUygulamasi, bool puanDeger) {
    KolonKarari k;
    k.satirVar = d.satirVar;
    k.satisFiyatiBasligi = d.baslik;
    for (const KolonAyari& a : kolonAyarlari()) {
        const bool acik = kolonGorunur(d[a.alan]);
        for (const QString& c : a.urunKolonlari)
            k.urunGridi.insert(c, acik);
        for (const QString& c : a.sepetKolonlari)
            k.sepetGridi.insert(c, acik);
        if (!a.depo2.isEmpty()) {
            const bool depo2 = acik && stokDurum > 1;
            k.urunGridi.insert(a.depo2, depo2);
            k.sepetGridi.insert(a.depo2, depo2);
        }
        if (!a.depo3.isEmpty()) {
            const bool depo3 = acik && stokDurum == 3;
            k.urunGridi.insert(a.depo3, depo3);
            k.sepetGridi.insert(a.depo3, depo3);
        }
        if (!a.toplamKutusu.isEmpty())
            k.toplamKutulari.insert(a.toplamKutusu, acik);
    }
    // True when any named box is shown. A box missing from the map counts as hidden, since value()
    // defaults to false.
    const auto biri = [&k](std::initializer_list<const char*> kutular) {
        for (const char* kutu : kutular)
            if (k.toplamKutulari.value(QString::fromLatin1(kutu)))
                return true;
        return false;
    };
    k.genelPanelleri = biri({"Genel1", "Genel2", "Genel3"});
    // Only Satir1..Satir3 decide the row panels; Satir4 still gets its own entry in
    // toplamKutulari.
    k.satirPanelleri = biri({"Satir1", "Satir2", "Satir3"});
    k.puan = puanUygulamasi;
    k.puanDegeri = puanDeger;
    k.urunGridi.insert(QStringLiteral("puan"), puanUygulamasi);
    k.urunGridi.insert(QStringLiteral("puanDegeri"), puanDeger);
    return k;
}

KolonAyarSahibi kolonAyarSahibi(const TProgramUser& user) {
    if (user.plasiyerMi())
        return {QStringLiteral("tb_plasiyer"), QStringLiteral("plasiyer_giris_kodu"), user.KullaniciKodu};
    return {QStringLiteral("tb_carisabit"), QStringLiteral("cari_kod"), user.CariKodu};
}

Result<KolonAyarDegerleri> kolonAyarlariniOku(const QSqlDatabase& db, const TProgramUser& user) {
    const KolonAyarSahibi s = kolonAyarSahibi(user);
    // The column list comes from kUygulamaKolonlari, whose trailing space keeps its last column
    // apart from "from". The table and key names come from kolonAyarSahibi's fixed strings.
    sql::Query q(db);
    // The code is bound, never written into the text: a code with a quote
    // reads its own row.
    q.prepare(QStringLiteral("SELECT ") + QString::fromLatin1(kUygulamaKolonlari) + QStringLiteral("from ") +
              s.tablo + QStringLiteral(" where ") + s.anahtar + QStringLiteral("=:kodu"));
    q.bind(QStringLiteral("kodu"), s.kod);
    if (!q.exec())
        return q.error();
    KolonAyarDegerleri d;
    // A missing row is not an error: when next() fails without an error, the empty values
    // (satirVar false) are returned, and only a failed fetch returns its error.
    if (!q.next())
        return q.error().isError() ? Result<KolonAyarDegerleri>(q.error()) : Result<KolonAyarDegerleri>(d);
    d.satirVar = true;
    d.baslik = q.value(QStringLiteral("kl_baslik")).toString();
    d.carpan = q.value(QStringLiteral("kl_carpan")).toDouble();
    d.iskCarpan = q.value(QStringLiteral("kl_iskcarpan")).toDouble();
    // Each table setting is read by its own kl_* name, so every one must also be listed in
    // kUygulamaKolonlari for q.value to find it.
    for (const KolonAyari& a : kolonAyarlari())
        d.deger.insert(a.alan, sql::toInt(q.value(a.alan)));
    q.finish();
    return d;
}

Result<KolonKarari> kolonKarariOku(const QSqlDatabase& db, const TProgramUser& user,
                                   const TProperties& props) {
    const Result<KolonAyarDegerleri> d = kolonAyarlariniOku(db, user);
    if (!d)
        return d.error();
    return kolonKarari(*d, props.StokDurum, props.PuanUygulamasi, props.PuanDeger);
}

Result<void> kolonAyarlariniYaz(const QSqlDatabase& db, const TProgramUser& user,
                                const KolonAyarDegerleri& d) {
    const KolonAyarSahibi s = kolonAyarSahibi(user);
    // The caption and the two multipliers are written on every call, as the first three
    // assignments.
    QStringList atamalar{QStringLiteral("kl_baslik=:kl_baslik"), QStringLiteral("kl_carpan=:kl_carpan"),
                         QStringLiteral("kl_iskcarpan=:kl_iskcarpan")};
    QList<const KolonAyari*> yazilanlar;
    for (const KolonAyari& a : kolonAyarlari()) {
        if (a.pencereBasligi.isEmpty() && a.iskonto == 0)
            continue; // kl_TedarikciDurum has no row
        atamalar << a.alan + QStringLiteral("=:") + a.alan;
        yazilanlar << &a;
    }
    sql::Query q(db);
    q.prepare(QStringLiteral("UPDATE ") + s.tablo + QStringLiteral(" SET ") +
              atamalar.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") + s.anahtar +
              QStringLiteral("=:kod"));
    q.bind(QStringLiteral("kl_baslik"), d.baslik);
    q.bind(QStringLiteral("kl_carpan"), d.carpan);
    q.bind(QStringLiteral("kl_iskcarpan"), d.iskCarpan);
    // Each written setting is bound under the same placeholder name as its column. A setting
    // missing from d.deger binds 0 through operator[].
    for (const KolonAyari* a : yazilanlar)
        q.bind(a->alan, d[a->alan]);
    q.bind(QStringLiteral("kod"), s.kod);
    // The outcome is reported through q.error(). An UPDATE whose key matches no row changes
    // nothing.
    q.exec();
    return q.error();
}
