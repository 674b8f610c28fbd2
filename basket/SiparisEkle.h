#pragma once

#include "Result.h"
#include "SepetDeposu.h"

#include <QList>
#include <QString>

#include <functional>

struct UrunKolonu;

class TProgramUser;
class TProperties;
class TStokBilgi;

// What the add-to-basket dialog takes from the product grid: which price,
// status and factory columns are visible, and their captions.
struct UrunGridGorunumu {
    bool listeFiyati = true;   // "LİSTE FİYATI"
    bool netMaliyet = true;    // "NET MALİYET"
    bool kdvNetMaliyet = true; // "KDV DAHİL NET MALİYET"
    bool depo2Durum = true;    // status column "2"
    bool depo2Bakiye = false;  // balance column "DEPO"
    bool depo3Durum = true;    // status column "3"
    bool depo3Bakiye = false;  // balance column "DEPO 3"
    bool fabrika = true;       // "Fabrika Stok"
    QString depo1Baslik = QStringLiteral("Stok ");
    QString depo2Baslik = QStringLiteral("2");
    QString depo3Baslik = QStringLiteral("3");
    QString fabrikaBaslik = QStringLiteral("Fabrika Stok");
};

// What the dialog takes from the product grid's columns (visible or not,
// their captions).
UrunGridGorunumu urunGridGorunumu(const QList<UrunKolonu>& kolonlar);

// The add-to-basket dialog's logic ("Sipariş Ekle"): what the dialog shows
// for the product gathered in TStokBilgi, the discount/price pair, and the
// confirm rules in their order, ending in the basket write. The dialog
// (basket/ui/SiparisEkleForm.h) holds the widgets only.
class TSiparisEkleMantigi {
public:
    TSiparisEkleMantigi(const TStokBilgi& bilgi, const TSepetDeposu& depo, const TProgramUser& user,
                        const TProperties& props, UrunGridGorunumu grid = {});

    // What the dialog shows when it opens (after SepetKotrol ran).
    struct Gosterim {
        QString baslik;          // "Sepete Ürün Ekleme" / "Siparişi Güncelle"
        QString buton;           // "Sepete Ekle" / "Sepeti Güncelle"
        QString stokKoduEtiketi; // "Stok Kodu  :" or "Stok Kodu  : (" + limit + ")"
        bool listeFiyatiGorunur = true;
        bool netFiyatGorunur = true;
        bool kdvliFiyatGorunur = true;
        bool depo2Gorunur = true;
        bool depo3Gorunur = true;
        bool fabrikaGorunur = false;
        QString depo1Baslik, depo2Baslik, depo3Baslik, fabrikaBaslik;
        bool koliGorunur = false;      // KoliAdedi above 1
        bool notGorunur = false;       // representatives; customers with KalemNot
        bool ozelFiyatGorunur = false; // IsOzelFiyat
        bool iskontoGorunur = false;   // the pocket discount is offered
        bool resimGorunur = false;     // the product has a picture
        bool stokYokKirmizi = false;   // main status 5YOK: red box, white text
        bool miktarKirmizi = false;    // an existing line: red quantity box
        QString miktar;                // MinSiparis with MinSiparisGelsin, else 0; the stored quantity
        double iskonto = 0.0;
        double fiyat = 0.0;
        QString satirNot;
        double ozelFiyat = 0.0;
    };
    Gosterim goster() const;
    const TStokBilgi& bilgi() const { return m_bilgi; }

    // Prices as the dialog shows them (",0.00 TL;-,0.00 TL").
    static QString tlMetni(double tutar);

    // The pair kept in step: leaving the discount gives the price, leaving
    // the price gives the discount (unchanged when the net price is 0).
    double fiyatHesapla(double iskonto) const;
    double iskontoHesapla(double fiyat, double eskiIskonto) const;

    // Confirm ("Sepete Ekle" or Enter). The window disables its button
    // before and enables it again on every return.
    enum class Sonuc {
        Kapat,   // written: the dialog closes
        AcikKal, // refused: the dialog stays open, focus on the quantity when asked
        Hata,    // the write failed: the dialog stays open with what was typed
    };
    struct OnayDurumu {
        Sonuc sonuc = Sonuc::AcikKal;
        bool miktaraOdaklan = false;
        sql::Error hata;
    };
    OnayDurumu Onayla(const QString& miktarMetni, double iskonto, const QString& satirNot, double ozelFiyat);

    // Shown after a write failed because the server could not be reached.
    static QString baglantiKoptuMesaji();

private:
    bool iskontoSunulur() const;

    const TStokBilgi& m_bilgi;
    const TSepetDeposu& m_depo;
    const TProgramUser& m_user;
    const TProperties& m_props;
    UrunGridGorunumu m_grid;
};

// SiparisEkle(stock code, origin): the add-to-basket flow. Gathers the
// product into TStokBilgi, runs the checks before the dialog, then opens
// the dialog through the opener the window layer installs. Returns true
// when a line was written.
class TSiparisEkle {
public:
    // Opens the dialog modally over the logic; true when it closed after a
    // write.
    using DialogAcici = std::function<bool(TSiparisEkleMantigi&)>;
    // Where a database failure of the flow goes (the application-wide
    // handler).
    using HataBildirimi = std::function<void(const sql::Error&)>;

    TSiparisEkle(TStokBilgi& bilgi, const TSepetDeposu& depo, const TProgramUser& user,
                 const TProperties& props);
    void setDialogAcici(DialogAcici acici) { m_acici = std::move(acici); }
    void setHataBildirimi(HataBildirimi b) { m_hata = std::move(b); }
    void setGridGorunumu(std::function<UrunGridGorunumu()> g) { m_grid = std::move(g); }

    bool SiparisEkle(const QString& stokKodu, const QString& gonderimYeri);

    static QString sifirFiyatMesaji();
    static QString bekleyenSiparisSorusu(double miktar);

private:
    void hata(const sql::Error& e) const;

    TStokBilgi& m_bilgi;
    const TSepetDeposu& m_depo;
    const TProgramUser& m_user;
    const TProperties& m_props;
    DialogAcici m_acici;
    HataBildirimi m_hata;
    std::function<UrunGridGorunumu()> m_grid;
};
