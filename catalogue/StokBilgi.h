#pragma once

#include "Result.h"
#include "UrunSunumu.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <optional>

class TProgramUser;

// What the program knows about one product for the current customer before
// it goes into the basket: prices after the customer's discounts, the
// warehouses' states, order units, the discount limit, a warning to
// confirm, and the customer's basket line of the product if there is one.
// The main window's one object is reused by every add-to-basket request:
// the caller sets StokKodu and GonderimYeri, then calls BilgiGetir and
// SepetKotrol. It also runs the single-value stock queries of the grid hints.
class TStokBilgi : public StokSorgulari {
public:
    TStokBilgi(std::function<QSqlDatabase()> baglanti, const TProgramUser& user);

    QString StokKodu;
    QString StokAdi;
    double ListeFiat = 0;
    double NetFiat = 0;
    double KdvliNetFiyat = 0;
    QString StokDurum, StokDurum1, StokDurum2;
    int FabrikaDurum = 0;
    int MinSiparis = 0;
    bool Yeni = true;
    int Image = 0;
    int KoliAdedi = 0;
    QString Birim;
    double SiparisMiktar = 0;
    double CepIsk = 0;
    int IskontoKisit = 0;
    int KayitNumarasi = 0;
    QString GonderimYeri; // "liste" or "sepet"
    QString SatirNot;
    QString Uyari;
    double OzelFiyat = 0;

    // Fills the product fields for StokKodu at the current customer's terms
    // ("EXEC ap_StokBilgiGetir :STOK_KODU,:CARIKOD"). The product fields are
    // reset first, so a product the server does not know (no row: false)
    // never keeps the previous product's prices and states.
    Result<bool> BilgiGetir();
    // Looks for the product in the current customer's basket and fills Yeni,
    // SiparisMiktar, CepIsk, KayitNumarasi, SatirNot, OzelFiyat. A line
    // found for a request from a product list ("liste") is told with a
    // caution; the first line of several is used.
    Result<void> SepetKotrol();
    // The quantity of this product on the customer's open orders (0 when none).
    Result<double> SiparisKontrol(const QString& sCariKod);

    // ---- the single-value lookups (StokSorgulari)
    Result<QString> stokNotu(const QString& stokKodu) override;
    Result<QString> tedarikciStokAciklama(const QString& stokKodu, bool plasiyer) override;
    Result<QString> digerSepetMiktar(const QString& stokKodu, const QString& cariKodu) override;
    Result<QString> acikAlimSatiri(const QString& stokKodu) override;
    Result<std::optional<QString>> acikMusteriSiparisi(const QString& stokKodu) override;

    // The statements, as sent.
    static const QString kSepetKotrolSql;
    static const QString kAcikAlimSql;
    static const QString kAcikMusteriSiparisiSql;

private:
    // The first column of the first row; nothing when no row.
    Result<std::optional<QVariant>> ilkDeger(const QString& metin,
                                             const QList<std::pair<QString, QVariant>>& degerler);
    void urunAlanlariniSifirla();

    std::function<QSqlDatabase()> m_baglanti;
    const TProgramUser& m_user;
};
