#pragma once

#include "Result.h"
#include "UrunKolonlari.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// The presentation rules of the product grids, apart from any widget: how a
// value is written, which icon a coded value takes, the hint of a cell (with
// the queries some hints run), the colours of the stock quantities, the row
// style and what a double-click does. The product grid and the basket grid
// use the same rules; the basket's differences are switched by
// SunumAyarlari::sepetGridi.

// The single-value stock queries the hints run, each time a hint is built
// (TStokBilgi implements them on the company connection; tests may count
// the calls).
class StokSorgulari {
public:
    virtual ~StokSorgulari() = default;
    // "EXEC ap_GetStokBilgi :STOKKODU": the note; empty when no row.
    virtual Result<QString> stokNotu(const QString& stokKodu) = 0;
    // "EXEC ap_TedarikciStokAciklama :STOKKODU,:PLASIYERMI"; empty when no row.
    virtual Result<QString> tedarikciStokAciklama(const QString& stokKodu, bool plasiyer) = 0;
    // "EXEC ap_StokDigerSepetMiktar :STOKKODU,:CARIKODU"; "0" when no row.
    virtual Result<QString> digerSepetMiktar(const QString& stokKodu, const QString& cariKodu) = 0;
    // The open-purchase line: "Siparis Tarihi:" + latest date + " " +
    // quantity + " Adet"; empty when no row.
    virtual Result<QString> acikAlimSatiri(const QString& stokKodu) = 0;
    // The open customer-order quantity as text; nothing when no row.
    virtual Result<std::optional<QString>> acikMusteriSiparisi(const QString& stokKodu) = 0;
};

// What the rules depend on besides the row.
struct SunumAyarlari {
    bool plasiyer = false;                             // the user is a sales representative
    bool yoldaSiparisMiktari = false;                  // setting YoldaSiparisMiktari
    bool muadilVarYok = false;                         // setting MuadilVarYok
    bool sepetGridi = false;                           // the basket grid's variant of the rules
    QString cariKodu;                                  // the current customer
    QString araYaziniz = QStringLiteral("Arayınız.."); // the call-us text
};

// A colour as 0xRRGGBB.
using Renk = quint32;
struct HucreRengi {
    Renk zemin = 0;
    Renk yazi = 0;
};

enum class SatirStili { Temel, Kampanya, Renk1, Renk2, Renk3 };

enum class CiftTiklama { SepeteEkle, Resim, Muadil, Tamamlayici, Hicbiri };
Q_DECLARE_METATYPE(CiftTiklama)

// One row's values by result column name (case-insensitive); invalid when
// the result has no such column or the value is NULL.
using SatirDegeri = std::function<QVariant(const QString& alan)>;

class UrunSunumu {
public:
    explicit UrunSunumu(SunumAyarlari ayarlar, StokSorgulari* sorgular = nullptr)
        : m_ayarlar(std::move(ayarlar))
        , m_sorgular(sorgular) {}

    const SunumAyarlari& ayarlar() const { return m_ayarlar; }
    void setAyarlar(SunumAyarlari ayarlar) { m_ayarlar = std::move(ayarlar); }
    void setSorgular(StokSorgulari* sorgular) { m_sorgular = sorgular; }

    // The text of a value in a column of this kind (icons and pictures: none).
    static QString metin(KolonTuru tur, const QVariant& deger);
    // The display format of a column kind in the grids' notation
    // (shell/GridRolleri.h: ",0.00;-,0.00", ",0.;-,0.", "dd.MM.yyyy HH:mm");
    // empty: general.
    static QString bicim(KolonTuru tur);
    // The value a spreadsheet export writes for a cell: numbers as numbers,
    // dates as dates, text as text; an icon column the text of its code (the
    // stock-status label, else the code), a picture column "Var" or "Yok".
    static QVariant aktarimDegeri(const UrunKolonu& kolon, const QVariant& deger);
    // The icon key of a coded value ("1VAR", "134", "1"); empty when the
    // table has no icon for it.
    static QString ikonAnahtari(IkonTablosu tablo, const QVariant& deger);
    // Stock-status labels and customer hints (Part of every grid and the
    // add-to-basket dialog).
    static QString stokDurumEtiketi(const QString& kod);
    QString stokDurumIpucu(const QString& kod, bool anaDepo) const;

    // The hint of a cell. oncekiKolonDegeri: the value of the column before
    // this one in the grid's order ("SATIŞ FİYATINIZ" shows it). A query
    // that fails gives its error, except the note's, which shows nothing.
    Result<QString> ipucu(const UrunKolonu& kolon, const SatirDegeri& satir,
                          const QVariant& oncekiKolonDegeri = {}) const;

    // Colours of a balance cell: the main warehouse's turns blue when the
    // factory has the product.
    static HucreRengi bakiyeRengi(double miktar, bool anaDepo, bool fabrikada);
    static SatirStili satirStili(const SatirDegeri& satir);
    // What a double-click on a cell of this column does for the row.
    static CiftTiklama ciftTiklama(const UrunKolonu& kolon, const SatirDegeri& satir);

    // The "İskonto" hint of the list price (rates ORAN1..ORAN7, net costs).
    static QString iskontoIpucu(const SatirDegeri& satir);
    // The purchase/basket hint of an indicator, N being the quantity in
    // other baskets; empty for a value without a text.
    static QString alimSepetIpucu(const QString& deger, const QString& n);

private:
    Result<QString> stokAnaIpucu(const QString& kod, const QString& stokKodu) const;

    SunumAyarlari m_ayarlar;
    StokSorgulari* m_sorgular = nullptr;
};
