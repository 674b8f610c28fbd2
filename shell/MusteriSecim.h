#pragma once

#include "KayitModeli.h"
#include "Properties.h"
#include "Rehber.h"
#include "SqlHelper.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class TDataListeModul;
class TProgramUser;

// ------------------------------------------------------------ screen data
// What the customer choice and the user set-up change on the main window.
// The logic computes these; the main window applies them.

// The customer name bar and the five status panels.
struct MusteriEkranBilgisi {
    QString isimBar;     // Cariisim followed by the settings EkBilgi
    QStringList panolar; // "Kodu : ", "Ünvanı : ", "Terminal No: ", "K1 : ", "Tel: " ...
    bool operator==(const MusteriEkranBilgisi&) const = default;
};

// Per-customer permissions (ap_CariYetkiGetir). Every flag true means the
// tab, button or column is visible / the action is allowed.
struct CariYetkileri {
    bool satirVar = false;            // the procedure returned a row
    bool siparisGecebilme = true;     // SIPARIS_GECME
    bool aramaYapsin = true;          // ARAMA_YAPSIN
    bool cariHareketSekmesi = true;   // HAREKET_GORME: tab "Cari Hareket"
    bool yaslandirmaButonu = true;    // YASLANDIRMA_GORME: "Yaşlandırma Hesapla"
    bool sanalPos = true;             // POS_KULLANIM: tab "Sanal Pos İşlem" and button "Sanal Pos"
    bool bekleyenEvrakSekmesi = true; // BEKLEMEVRAK_GORME: "Beklemedeki Evrak Listesi"
    bool enCokSatanSekmesi = true;    // ENCOKSATAN_GORME: "En Çok Satan Ürünler"
    bool markaSatisAnalizi = true;    // REPXPERT_GORME: "Marka Satış Analizi"
    bool resimKolonu = true;          // RESIM_GOSTER: picture column of product list and basket
    bool muadilKolonu = true;         // MUADIL_GOSTER: equivalents column and "Muadillerini Göster"
    bool miktarKolonlari = true;      // not MIKTAR_GOSTERME: "BAKIYE" / "Bakiye" quantity columns
    bool operator==(const CariYetkileri&) const = default;
};

struct TarihAraligi {
    QDate bas;
    QDate bit;
    bool operator==(const TarihAraligi&) const = default;
};

// KullaniciEkranAyarla: the screen set-up after login.
struct KullaniciEkranAyari {
    // Captions of the four stock columns, for both groups (product list, basket).
    QStringList stokDurumBasliklari;
    bool sanalPosButonu = false;
    TarihAraligi siparisListesi; // 1 Jan last year .. 31 Dec this year
    TarihAraligi plasiyerPrim;   // this year
    TarihAraligi sorgu;          // this year
    TarihAraligi sanalPos, tahsilat, gunlukGiris, cikanUrunler, plasiyerAnaliz; // today .. today
    QString finansSayfasi, plasiyerSayfasi, satisDestekSayfasi, siparisSayfasi, stokSayfasi;
    bool aracKolonlari = false;         // "Araç" columns of the four stock lists
    QStringList listeIskontoBasliklari; // the seven discount columns of the product list
    QStringList sepetIskontoBasliklari; // isk1..isk5, campaign discount, isk7
    QStringList genelEtiketleri;        // "Genel1".."Genel3"
    QStringList satirEtiketleri;        // "Satir1".."Satir4"
    TColor kampanyaRengi = 0;           // legend "Kampanyalı ürünler"
    bool cepIskKolonu = false;          // basket "CEP %"
    bool dovizPaneli = false;
    QString euroKuru, dolarKuru; // "##.0000"
    bool muadilTekDurum = false; // plain equivalents indicator, one picture for both states
    bool eskiIkonlar = false;
};

// Per-user additions at the end of the server settings load.
struct KullaniciEkleri {
    // Sales support (KullaniciTipi 2)
    bool excelUrunListesi = false;
    bool excelSepet = false;
    bool ciroEdilenKolonu = false;
    bool satisDestekButonu = false;
    int yeniSiparisZamanlayici = 0; // ms; 0: not enabled
    int posZamanlayici = 0;         // ms; 0: not enabled
    // Sales representatives
    bool plasiyerButonu = false;
    bool siparisIslemleriButonu = false;
    bool stokBazindaSiparisBakiye = false;
    bool cariBazindaSiparisBakiye = false;
    bool excelGunlukGiris = false;
    bool excelEnCokSatan = false;
    bool excelMarkaSatis = false;
    bool ciroTarihiKolonu = false;
    bool gunlukGirisBakiyeKolonu = false;
    bool musteriBilgileri = false; // action and button "Müşteri Bilgileri"
    bool ozelFiyatKolonu = false;
    bool operator==(const KullaniciEkleri&) const = default;
};

inline constexpr int kYeniSiparisZamanlayiciMs = 60000;
inline constexpr int kPosZamanlayiciMs = 65000;

struct TemsilciKarti {
    QString ad;     // ACIKLAMA
    QString cepTel; // CEPTEL
    QString email;  // EMAIL
};

// The customer information window's four fields.
struct MusteriBilgileri {
    QString unvan;   // Cariisim
    QString adres;   // CariAdres
    QString ilIlce;  // CariIl + " / " + CariIlce
    QString telefon; // CariTel
};
MusteriBilgileri musteriBilgileri(const TProgramUser& user);

// --------------------------------------------------- later pages' seams
// Steps of the customer choice that act on the main window and on pages of
// other subsystems. In the program every one is overridden: the main
// window's logic hands the chooser a bridge (app/ListeMainMantigi.cpp) that
// shows the customer in the window and runs the steps subsystems registered
// for each customer-change event (EklentiKaydi::musteriOlayi). The defaults
// do nothing, for the chooser without a window (tools, logic tests).
class MusteriSecimPenceresi {
public:
    virtual ~MusteriSecimPenceresi() = default;
    // Name bar and status panels (main window).
    virtual void musteriBilgisiGoster(const MusteriEkranBilgisi&) {}
    // Work-area refresh after a customer change (basket page, product search).
    virtual bool sepetSayfasiAcik() { return false; }
    virtual void sepetiYenile() {}
    virtual bool aramaKriteriVar() { return false; } // vrtkontrol
    virtual void aramayiYenile() {}
    virtual void aramaSonuclariniTemizle() {}
    // ackCariSecim's first step: clear the product search.
    virtual void aramayiTemizle() {}
    // Account movement grid and its three totals.
    virtual void cariHareketTemizle() {}
    // Due-date check and the cheque and bill reminder.
    virtual void vadeKontrolleri() {}
    // A query failed: the application-wide handler. Default: "Hata : " message.
    virtual void hataBildir(const sql::Error& hata);
};

// -------------------------------------------------------------- the logic
// The customer worked for: loading, choosing, permissions, and the queries
// of the representative card, the quick customer panel and the online page.
class TMusteriSecim {
public:
    TMusteriSecim(TDataListeModul& dm, TProgramUser& user, TProperties& props, TRehber& rehber,
                  MusteriSecimPenceresi* pencere = nullptr);

    void setPencere(MusteriSecimPenceresi* pencere);

    // Makes Cari_kod the current customer (fields from VW_CARI; an unknown
    // code leaves CariKodu set and the other customer fields empty), shows
    // it and refreshes the work area. Terminalno is not stored.
    Result<void> MusteriYukle(const QString& Cari_kod, int Terminalno);
    // Name bar and status panels of the current customer.
    MusteriEkranBilgisi ekranBilgisi() const;

    // True when the same-customer group has more than one customer.
    Result<bool> AyniCariVarMi(const QString& kod);

    // Permissions of a customer login (sets SiparisGecebilme, Aramayapsin).
    Result<void> YetkiYukle(const QString& aCariKod, int aTerminalNo);
    const CariYetkileri& yetkiler() const { return m_yetkiler; }

    // Sales representative at start-up: the customer lookup. False when no
    // customer was chosen (the program then ends).
    bool baslangicMusteriSecimi();
    // Whether ackCariSecim is offered: sales representatives always; a
    // customer only with CokluCari and a same-customer group of two or more.
    bool cariSecimKullanilabilir();
    // Ctrl+F1: choose another customer.
    void ackCariSecim();
    // Double-click on a card of the quick customer panel.
    void solPanelCariSec(const QString& kod);
    // "Müşteri Fatura işlemlerine kilitli" / "Müşteri Tüm işlemlere Kilitli".
    void kilitMesajiGoster();

    // The representative card (TB_PLSKAYIT of CariPlasiyerKodu).
    Result<std::optional<TemsilciKarti>> TemsilciBilgiYukle();

private:
    QSqlDatabase db() const;
    void calismaAlaniniYenile();

    TDataListeModul& m_dm;
    TProgramUser& m_user;
    TProperties& m_props;
    TRehber& m_rehber;
    MusteriSecimPenceresi m_bos;
    MusteriSecimPenceresi* m_pencere;
    QString m_kosulKoduSatir; // kosul_kodu and tel1 of the last row, for the panels
    QString m_telSatir;
    CariYetkileri m_yetkiler;
};

// KullaniciEkranAyarla: computed from the settings and the user; reads the
// euro and dollar rates when DovizVisible. today is the date the ranges use.
Result<KullaniciEkranAyari> KullaniciEkranAyarla(const QSqlDatabase& db, const TProperties& props,
                                                 const TProgramUser& user, const QDate& today);
KullaniciEkleri kullaniciEkleri(const TProgramUser& user);
// A rate as "##.0000" with the Turkish decimal comma (0 gives ",0000").
QString kurMetni(double value);

// --------------------------------------------------- quick customer panel
class TSolPanelCari {
public:
    enum Filtre { Tumu, Sepet, Online, Ara };

    TSolPanelCari();
    KayitModeli& model() { return m_model; }
    Filtre sonFiltre() const { return m_sonFiltre; }
    QString sonArama() const { return m_sonArama; }

    struct Sorgu {
        QString sql;
        QList<QPair<QString, QVariant>> degerler;
    };
    Sorgu sorgu(Filtre filtre, const QString& aramaMetni, const TProperties& props,
                const TProgramUser& user) const;
    // Runs the filter. "Ara" with an empty text does nothing (returns no
    // error and keeps the list).
    Result<void> SolPanelCariYukle(const QSqlDatabase& db, Filtre filtre, const QString& aramaMetni,
                                   const TProperties& props, const TProgramUser& user);
    // Refills with the last chosen filter (when the basket page is shown).
    Result<void> yenile(const QSqlDatabase& db, const TProperties& props, const TProgramUser& user);

private:
    KayitModeli m_model;
    Filtre m_sonFiltre = Tumu;
    QString m_sonArama;
};

// ------------------------------------------------ online customers page
class TOnlineMusteriler {
public:
    TOnlineMusteriler();
    KayitModeli& model() { return m_model; }
    static QString sorguMetni();
    // "Yenile".
    Result<void> yenile(const QSqlDatabase& db, const TProperties& props, const TProgramUser& user);

private:
    KayitModeli m_model;
};
