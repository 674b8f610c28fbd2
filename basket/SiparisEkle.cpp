/*
 * Runs the add-to-basket order flow. urunGridGorunumu() reads which product grid columns are
 * visible and their captions. TSiparisEkle::SiparisEkle() loads the product into TStokBilgi and
 * asks the pre-dialog questions. It refuses a zero list price and runs SepetKotrol, then builds a
 * TSiparisEkleMantigi over the same TStokBilgi and hands it to the installed opener. The logic's
 * goster() fills the dialog, and Onayla() applies the confirm rules in order before writing
 * through TSepetDeposu::yaz(). Database failures before the dialog go to hata().
 */
#include "SiparisEkle.h"

#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "SiparisEkleKurallari.h"
#include "StokBilgi.h"
#include "UrunKolonlari.h"

#include <QLocale>

#include <cmath>

using namespace siparis_ekle;

UrunGridGorunumu urunGridGorunumu(const QList<UrunKolonu>& kolonlar) {
    UrunGridGorunumu g;
    // A column that the product grid lacks counts as hidden.
    const auto gorunur = [&kolonlar](const char* ad) {
        const int i = kolonBul(kolonlar, QString::fromLatin1(ad));
        return i >= 0 && kolonlar.at(i).gorunur;
    };
    // A missing column keeps the default caption: with no "stokDurum1", depo2Durum is false and
    // depo2Baslik stays "2".
    const auto baslik = [&kolonlar](const char* ad, const QString& varsayilan) {
        const int i = kolonBul(kolonlar, QString::fromLatin1(ad));
        return i >= 0 ? kolonlar.at(i).baslik : varsayilan;
    };
    g.listeFiyati = gorunur("listeFiyati");
    g.netMaliyet = gorunur("netMaliyet");
    g.kdvNetMaliyet = gorunur("kdvDahilNetMaliyet");
    g.depo2Durum = gorunur("stokDurum1");
    g.depo2Bakiye = gorunur("bakiye1");
    g.depo3Durum = gorunur("stokDurum2");
    g.depo3Bakiye = gorunur("bakiye2");
    g.fabrika = gorunur("fabrikaStok");
    g.depo1Baslik = baslik("stokDurum", g.depo1Baslik);
    g.depo2Baslik = baslik("stokDurum1", g.depo2Baslik);
    g.depo3Baslik = baslik("stokDurum2", g.depo3Baslik);
    g.fabrikaBaslik = baslik("fabrikaStok", g.fabrikaBaslik);
    return g;
}

TSiparisEkleMantigi::TSiparisEkleMantigi(const TStokBilgi& bilgi, const TSepetDeposu& depo,
                                         const TProgramUser& user, const TProperties& props,
                                         UrunGridGorunumu grid)
    : m_bilgi(bilgi)
    , m_depo(depo)
    , m_user(user)
    , m_props(props)
    , m_grid(std::move(grid)) {}

bool TSiparisEkleMantigi::iskontoSunulur() const {
    // Offered only when the product has a discount limit above 0, the user is a representative and
    // the user's CepIsk is set.
    return m_bilgi.IskontoKisit > 0 && m_user.plasiyerMi() && m_user.CepIsk;
}

QString TSiparisEkleMantigi::tlMetni(double tutar) {
    const QLocale tr(QLocale::Turkish, QLocale::Turkey);
    // The amount is formatted without its sign, then a minus is prefixed: -1234.5 gives "-1.234,50
    // TL".
    const QString t = tr.toString(std::abs(tutar), 'f', 2) + QStringLiteral(" TL");
    return tutar < 0 ? QLatin1Char('-') + t : t;
}

TSiparisEkleMantigi::Gosterim TSiparisEkleMantigi::goster() const {
    Gosterim g;
    const bool yeni = m_bilgi.Yeni;
    g.baslik = yeni ? QStringLiteral("Sepete Ürün Ekleme") : QStringLiteral("Siparişi Güncelle");
    g.buton = yeni ? QStringLiteral("Sepete Ekle") : QStringLiteral("Sepeti Güncelle");
    g.iskontoGorunur = iskontoSunulur();
    // The limit is shown in the label: with IskontoKisit 15 it reads "Stok Kodu  : (15)".
    g.stokKoduEtiketi = g.iskontoGorunur ? QStringLiteral("Stok Kodu  : (") +
                                               QString::number(m_bilgi.IskontoKisit) + QLatin1Char(')')
                                         : QStringLiteral("Stok Kodu  :");
    // 1-2. Prices and statuses follow the product grid's columns.
    g.listeFiyatiGorunur = m_grid.listeFiyati;
    g.netFiyatGorunur = m_grid.netMaliyet;
    g.kdvliFiyatGorunur = m_grid.kdvNetMaliyet;
    // A depot is shown when either its status column or its balance column is visible.
    g.depo2Gorunur = m_grid.depo2Durum || m_grid.depo2Bakiye;
    g.depo3Gorunur = m_grid.depo3Durum || m_grid.depo3Bakiye;
    // The factory needs both the product's FabrikaDurum of 1 and a visible factory column.
    g.fabrikaGorunur = m_bilgi.FabrikaDurum == 1 && m_grid.fabrika;
    g.depo1Baslik = m_grid.depo1Baslik;
    g.depo2Baslik = m_grid.depo2Baslik;
    g.depo3Baslik = m_grid.depo3Baslik;
    g.fabrikaBaslik = m_grid.fabrikaBaslik;
    // 3. Note and special price.
    g.notGorunur = m_user.plasiyerMi() || m_props.KalemNot;
    g.ozelFiyatGorunur = m_user.IsOzelFiyat;
    g.koliGorunur = m_bilgi.KoliAdedi > 1;
    g.resimGorunur = m_bilgi.Image == 1;
    // 5. The values.
    g.iskonto = m_bilgi.CepIsk;
    g.satirNot = m_bilgi.SatirNot;
    g.ozelFiyat = m_bilgi.OzelFiyat;
    // Starts at MinSiparis when MinSiparisGelsin is set; otherwise it starts at "0".
    g.miktar = QString::number(m_props.MinSiparisGelsin ? m_bilgi.MinSiparis : 0);
    // 6.
    g.stokYokKirmizi = m_bilgi.StokDurum == QLatin1String("5YOK");
    // 7. An existing line: its stored quantity.
    if (!yeni) {
        g.miktarKirmizi = true;
        // The stored quantity replaces the starting one, written without decimals.
        g.miktar = QString::number(m_bilgi.SiparisMiktar, 'f', 0);
    }
    // 9.
    g.fiyat = fiyat(m_bilgi.NetFiat, g.iskonto);
    return g;
}

double TSiparisEkleMantigi::fiyatHesapla(double iskonto) const {
    return fiyat(m_bilgi.NetFiat, iskonto);
}

double TSiparisEkleMantigi::iskontoHesapla(double fiyat, double eskiIskonto) const {
    // When NetFiat is 0 or not finite, no discount can be derived and the previous discount stays.
    return iskonto(m_bilgi.NetFiat, fiyat).value_or(eskiIskonto);
}

QString TSiparisEkleMantigi::baglantiKoptuMesaji() {
    return QStringLiteral(
        "Sunucuya ulaşılamadı, ürün sepete yazılmadı. Bağlantı düzelince \"Sepete Ekle\" ile "
        "tekrar deneyiniz.");
}

TSiparisEkleMantigi::OnayDurumu TSiparisEkleMantigi::Onayla(const QString& miktarMetni, double iskonto,
                                                            const QString& satirNot, double ozelFiyat) {
    OnayDurumu d;
    // 2. A whole quantity above 0 (at most the limit), else no message.
    const std::optional<int> okunan = miktarOku(miktarMetni);
    // An unreadable quantity keeps the dialog open with focus on the quantity, and no message is
    // shown.
    if (!okunan) {
        d.miktaraOdaklan = true;
        return d;
    }
    const double miktar = *okunan;
    // 1. Whether the carton question will be asked.
    const bool koliSorusu = koliSorusuSorulur(miktar, m_bilgi.KoliAdedi);
    // 3. A multiple of the minimum.
    if (!minimumKatiMi(miktar, m_bilgi.MinSiparis)) {
        d.miktaraOdaklan = true;
        MesajGoster(kMinimumKatiMesaji, MesajDikkat);
        return d;
    }
    // 4. The discount limit; only a discount the dialog offers counts.
    const double cepIsk = iskontoSunulur() ? iskonto : m_bilgi.CepIsk;
    // Checked only for users with CepIskKisit: with a limit of 10, a discount of 12 is refused and
    // 10 passes. The dialog stays open without moving focus.
    if (iskontoLimitiAsiliyor(m_user.CepIskKisit, cepIsk, m_bilgi.IskontoKisit)) {
        MesajGoster(iskontoLimitiMesaji(m_bilgi.IskontoKisit), MesajDikkat);
        return d;
    }
    // 5. The quantity to store.
    double yazilacak = miktar;
    // With cartons of 12 and a quantity of 8, a yes answer stores 12 and a no answer stores 8.
    if (koliSorusu && OnayAl(siparis_ekle::koliSorusu(m_bilgi.KoliAdedi, m_bilgi.Birim)))
        yazilacak = koliyeTamamla(miktar, m_bilgi.KoliAdedi);
    // 6. Insert or update.
    TSepetDeposu::Yazim y;
    y.stokKodu = m_bilgi.StokKodu;
    y.miktar = yazilacak;
    y.cepIsk = cepIsk;
    y.spNot = satirNot;
    y.ozelFiyat = ozelFiyat;
    // 0 makes yaz() write a new line; an existing line passes its record number.
    y.kayitNumarasi = m_bilgi.Yeni ? 0 : m_bilgi.KayitNumarasi;
    const Result<void> yazim = m_depo.yaz(y);
    // On failure the dialog stays open with what was typed, and the error is returned to the
    // caller.
    if (!yazim) {
        d.sonuc = Sonuc::Hata;
        d.hata = yazim.error();
        return d;
    }
    d.sonuc = Sonuc::Kapat;
    return d;
}

// ---------------------------------------------------------------- the flow

TSiparisEkle::TSiparisEkle(TStokBilgi& bilgi, const TSepetDeposu& depo, const TProgramUser& user,
                           const TProperties& props)
    : m_bilgi(bilgi)
    , m_depo(depo)
    , m_user(user)
    , m_props(props) {}

QString TSiparisEkle::sifirFiyatMesaji() {
    return QStringLiteral("Fiyatı Sıfır olan ürün sipariş geçilemez. Bilgi almak için Telefonla arayınız.");
}

QString TSiparisEkle::bekleyenSiparisSorusu(double miktar) {
    // 'g' with 15 digits prints 3 as "3" and 2.5 as "2.5".
    return QStringLiteral("Bu stok daha önce sipariş geçilmiş ve bakiyede ") +
           QString::number(miktar, 'g', 15) +
           QStringLiteral(" adet bulunmakta. Tekrar sipariş geçmek istiyormusunuz...");
}

void TSiparisEkle::hata(const sql::Error& e) const {
    // The installed handler is used when there is one; otherwise the failure goes to
    // sorguHatasiBildir.
    if (m_hata)
        m_hata(e);
    else
        sorguHatasiBildir(e);
}

bool TSiparisEkle::SiparisEkle(const QString& stokKodu, const QString& gonderimYeri) {
    // 1.
    m_bilgi.StokKodu = stokKodu;
    m_bilgi.GonderimYeri = gonderimYeri;
    // A product the server does not know leaves every field reset: its list
    // price of 0 ends the flow below.
    if (const Result<bool> r = m_bilgi.BilgiGetir(); !r) {
        hata(r.error());
        return false;
    }
    // 2.
    if (!m_bilgi.Uyari.isEmpty() && !OnayAl(m_bilgi.Uyari))
        return false;
    // 3.
    if (m_props.SiparisUyarisi) {
        const Result<double> q = m_bilgi.SiparisKontrol(m_user.CariKodu);
        if (!q) {
            hata(q.error());
            return false;
        }
        // Asked only when the customer already has an open quantity of this product above 0.
        if (*q > 0 && !OnayAl(bekleyenSiparisSorusu(*q)))
            return false;
    }
    // 4. Any other price, negative included, goes on.
    if (m_bilgi.ListeFiat == 0.0) {
        MesajGoster(sifirFiyatMesaji(), MesajDikkat);
        return false;
    }
    // 5. The dialog; its show step 4 is the basket check.
    if (const Result<void> r = m_bilgi.SepetKotrol(); !r) {
        hata(r.error());
        return false;
    }
    // Without a grid provider, the dialog uses UrunGridGorunumu's defaults.
    TSiparisEkleMantigi mantik(m_bilgi, m_depo, m_user, m_props, m_grid ? m_grid() : UrunGridGorunumu{});
    // With no opener installed, the flow returns false and nothing is written.
    return m_acici && m_acici(mantik);
}
