#pragma once

#include "Properties.h"
#include "Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class TProgramUser;
class TVadeKontrol;

// What the send reads from the basket page (the listing, the selector, the
// grand total, the note and the shipping place).
struct SiparisGirdisi {
    bool sepetAcik = false;                 // the listing is open
    int satirSayisi = 0;                    // lines listed
    bool tumSepet = true;                   // "Tüm Sepet" (true) or "Kullanıcı Sepeti"
    double genelToplam = 0.0;               // "Genel Toplam"
    QString siparisNot;                     // "Notlar", at most 280 characters
    std::optional<SubeSecimi> sevkiyatYeri; // the selected "Sevkiyat Yeri"
};

// The order-info choice: the shipping type text and the balance-tracking
// value ("BVAR", "BYOK" or empty).
struct SiparisBilgisi {
    QString sevkFirma;
    QString sevkTipi;
};

// "Sipariş Gönder" (actHemenSiparisExecute): the checks of the send in
// their order, the payment redirect and the call of ap_SiparisKaydetDepo.
// No widgets: the basket page's panel hands in the page's values and the
// dialogs through Baglantilar and acts on the result.
//
// A send runs once at a time: a second press while one runs does nothing.
// Every send carries a key of its own (@GONDERIMNO); when the answer of the
// order procedure is lost with the connection, the key is kept, and the
// next press (or the one quiet retry after the connection was reopened)
// sends the same key, so the server answers the order it already made
// instead of making a second one (docs/orders.md).
class TSiparisGonder {
public:
    using Baglanti = std::function<QSqlDatabase()>;
    TSiparisGonder(Baglanti baglanti, const TProgramUser& user, const TProperties& props,
                   const TVadeKontrol& vadeKontrol);

    struct Baglantilar {
        // Steps 1 and 7: post the basket's pending edit.
        std::function<void()> bekleyeniGonder;
        // The basket page's values, read after the customer was reloaded.
        std::function<SiparisGirdisi()> girdi;
        // Step 2: reload the current customer (MusteriYukle).
        std::function<Result<void>()> musteriYukle;
        // Step 13: the order-info dialog; nothing when it was not confirmed.
        std::function<std::optional<SiparisBilgisi>()> siparisBilgiAl;
        // The payment redirect's first step: show the payment page.
        std::function<void()> odemeSayfasiAc;
        // Opens an address with the system's default handler.
        std::function<bool(const QUrl&)> adresAc;
        // The program-wide handler of failures the send does not expect.
        std::function<void(const sql::Error&)> hataBildir;
        // Reopens a lost connection quietly; true when it is open again.
        std::function<bool()> baglantiYenile;
    };
    void setBaglantilar(Baglantilar b) { m_b = std::move(b); }

    enum class Sonuc {
        Mesgul,               // a send was already running: nothing done
        Durdu,                // a check or a question stopped it
        BosSiparis,           // grand total 0: the caution, nothing sent
        BosSepet,             // the listing is closed or empty: nothing
        OdemeyeYonlendirildi, // paid first: a payment request, the address opened
        Gonderildi,           // the order was made
        Kaydedilemedi,        // the order procedure failed: "Sipariş Kaydedilemedi "
    };
    Sonuc actHemenSiparisExecute();
    bool calisiyor() const { return m_calisiyor; }
    // The freight mark of the last send (the basket was under the cargo limit).
    bool nakliye() const { return m_nakliye; }

    // ---- the pieces
    struct OdemeYonlendirme {
        bool odemeOnce = false;
        double tutar = 0.0;
    };
    // "EXEC ap_OdemeyeYonlendir :CARIKOD,:TUTAR,:NAKLIYE,:PLASIYERMI".
    Result<OdemeYonlendirme> OdemeYonlendirmeKontrol(const QString& cariKod, bool nakliye,
                                                     double tutar) const;
    // ap_OdemeIstekKaydet; the payment number @ODEMENO.
    Result<int> OdemeIstekKaydet(const SiparisGirdisi& g, bool nakliye, double tutar) const;
    // SanalPosUrl + "Home/IndexNewLite?SiparisOnNo=" + the number.
    static QUrl odemeAdresi(const QString& sanalPosUrl, int odemeNo);
    // ap_SiparisKaydetDepo with the parameters the server lists, set by
    // name; @MESAJ of the answer. key: @GONDERIMNO.
    Result<QString> SiparisKaydet(const SiparisGirdisi& g, const SiparisBilgisi& bilgi, bool nakliye,
                                  const QString& anahtar) const;
    // The key of the send that is waiting for a repeat (its answer was
    // lost), or empty.
    QString bekleyenAnahtar() const { return m_anahtar; }

    // The fixed texts.
    static QString yetkiYokMesaji();
    static QString bosSiparisMesaji();
    static QString sevkiyatYeriSorusu(const QString& yer);
    static QString basariMesaji(const QString& mesaj);
    static QString hataMesaji(const QString& hata);
    static QString odemeMesaji();

private:
    Sonuc gonder();
    bool musteriYukle();
    Sonuc odemeyeYonlendir(const SiparisGirdisi& g, double tutar);
    Sonuc kaydet(const SiparisGirdisi& g, const SiparisBilgisi& bilgi);
    void hataBildir(const sql::Error& e) const;
    QString subeKodu(const SiparisGirdisi& g) const;
    int depoKodu(const SiparisGirdisi& g) const;
    QString gonderenId() const;

    Baglanti m_baglanti;
    const TProgramUser& m_user;
    const TProperties& m_props;
    const TVadeKontrol& m_vade;
    Baglantilar m_b;
    bool m_calisiyor = false;
    bool m_nakliye = false;
    QString m_anahtar;     // the send key kept after a lost answer
    QString m_anahtarCari; // the customer it belongs to
};
