#pragma once

#include "Result.h"
#include "SqlHelper.h"

#include <QByteArray>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <optional>

// Colours are 32-bit values 0x00BBGGRR, or a system colour with the top byte
// 0xFF, as the server's settings row stores them; the main window converts
// them with colorFromTColor.
using TColor = quint32;
inline constexpr TColor clWhite = 0x00FFFFFF;
inline constexpr TColor clBlack = 0x00000000;
inline constexpr TColor clHighlight = 0xFF00000D; // system highlight colour

// One choice of the branch box: caption SUBE_ADI, value SUBE_KODU followed by
// DEPO_KODU, tag DEPO_KODU.
struct SubeSecimi {
    QString caption;
    QString value;
    int tag = 0;

    bool operator==(const SubeSecimi&) const = default;
};

// What the server settings row changes on the screen. The main window (and
// later its pages) apply these; the settings object only computes them.
struct AyarEkranEtkileri {
    bool katalogButonuGorunur = false; // ISKATALOG: external catalogue button
    QString katalogCaption;            // KATALOG_NAME: its caption
    QString prgBilgi;                  // PRG_BILGI: sixth status bar panel
    bool sepetKarsilanabilir = false;  // SEPET_KARSILANABILIR: basket's satisfiable totals
    bool kampanyaButonu = false;       // campaigns button, follows KampanyaSekmesi
    bool aylikBorcPaneli = false;      // monthly debt panel, follows AylikBorcGoster
    bool katalogGorunum = false;       // KATALOG_GORUNUM: product list starts in catalogue view
    std::optional<TColor> renk1;       // RENK1..3: row colour styles; none = toolkit default
    std::optional<TColor> renk2;
    std::optional<TColor> renk3;
    bool iadeButonu = false;        // IADE_AKTIF: returns toolbar button
    bool posGizli = false;          // PosExternal: embedded POS browser and button hidden
    QList<SubeSecimi> subeListesi;  // branch choices (SubeListesiYukle), first one selected
    bool subeSecimiGorunur = false; // branch box shown only when IsCokluSube
    bool musteriIsimBar = false;    // MUSTERIISIM = "E": customer name bar
    bool yuruyenYazi = false;       // YURUYENYAZI = "E": news ticker and its 30 s timer
    bool altBanner = false;         // ALTBANNER = "E": footer shown, its timer started at once
    bool fiyatSekmesi = false;      // FIYATSEKMESI = "E": discount panel
    bool ustBanner = false;         // USTBANNER = "E": right banner timer started at once
    QByteArray posImage;            // POS_IMAGE (PNG) when not null
};

// The values the build ships with. Everything secret or installation-specific
// is a default here, in one place; an installation overrides the connection
// values in Ayarlar.ini and the program key in the "Anahtarlar" group
// (BuiltInKeys.h). Enciphered values use the settings cipher (Utilities.h)
// with the program key.
struct TPropertiesYerlesik {
    QString companyBr;       // FCompanyBr
    QString userNameSifreli; // FUserName default (database login)
    QString passwordSifreli; // FPassword default
    QString databaseSifreli; // FDatabase default
    QString portSifreli;     // Connect/Port default
    QString eskiHostSifreli; // retired default Connect/Host, rewritten at start
    QString yeniHostSifreli; // current default Connect/Host written in its place
    QString aliasSunucu;     // address of the SQL client alias (registry)
    QString emailPass;       // FEmailPass, radix-64 text form
    QString companyWeb;      // FCompanyWeb
    QString firmaUnvan;      // FirmaUnvan
    QString mesajBaslik;     // MesajBaslik

    static TPropertiesYerlesik varsayilan();
};

// All configuration of the client: build constants, Ayarlar.ini (through the
// ini access of Utilities.h, in iniFolder()) and the server's settings row.
// Field names are the ones every part of the program reads.
class TProperties {
public:
    // Fills the build constants, migrates a retired Connect/Host and
    // registers the SQL client alias (ignoring a failure).
    explicit TProperties(const TPropertiesYerlesik& yerlesik = TPropertiesYerlesik::varsayilan());

    // ---- build constants and connection values
    QString FUserName; // enciphered
    QString FPassword; // enciphered
    QString FProgramKey;
    QString FPOSKey;
    QString FDatabase; // enciphered
    QString FEmailPass;
    QString FCompanyWeb; // Ayarlar.ini Connect/Web, by default the build's address
    QString FCompanyBr;
    bool FAracMarka = true;
    bool FGirisResmi = true;
    bool FLocalConnection = false;
    QString FP_Skin;
    TColor FP_FormColor = 14143688;
    TColor FP_TopBarColorStart = 8421504;
    TColor FP_TopBarColorStop = 14143688;
    TColor FP_NameBarColorStar = 12632256;
    TColor FP_NameBarColorStop = 5263440;
    TColor FP_HeaderTextColor = 7288576;
    TColor FP_GridFirstColor = clWhite;
    TColor FP_GridNextColor = 0xB9FFFF;
    TColor FP_GridCostCoulmn = 5483007;
    TColor FP_GridKmpColor = 13041606;
    TColor FP_GridActiveColor = clHighlight;
    TColor FP_GridActiveTextColor = clWhite;
    TColor FP_ComponentsFocusColor = 0xB9FFFF;
    TColor FP_NameBarTextColor = clWhite;
    TColor FP_GroupColor = 14143688;
    TColor FP_TopBarButtonColorStart = 12578303;
    TColor FP_TopBarButtonColorStop = 5421823;
    TColor FP_FormTextColor = clBlack;
    TColor FP_TopBarTextColor = clBlack;

    // ---- feature fields
    QString IskKolon1, IskKolon2, IskKolon3, IskKolon4, IskKolon5, IskKolon6, IskKolon7;
    QString KmpIskontosu;
    int SubeKodu = 0;
    int DepoKodu = 0;
    bool SanalPos = false;
    QString SanalPosUrl;
    bool DovizVisible = false;
    bool MuadilGelsin = false;
    bool MinSiparisGelsin = false;
    bool IsPlasiyerChange = false;
    bool SiparisLimitAktif = false;
    double SiparisLimitTutar = 0.0;
    QString SiparisLimitMesaj;
    bool KargoLimitAktif = false;
    double KargoLimitTutar = 0.0;
    QString KargoLimitMesaj;
    QString MesajBaslik;
    QString FirmaUnvan;
    bool bWebMenu = false;
    QString CepIsk;
    int EuroID = 2;
    int DolarID = 1;
    QString YonetimReg;
    QString YonetimKey;
    QString EkBilgi;
    int BannerHeight = 150;
    int BannerWidth = 345;
    int FooterHeight = 60;
    int FooterWidth = 1280;
    int StokDurum = 0;
    QString StokDurumCaption, StokDurumCaption1, StokDurumCaption2, StokDurumCaption3;
    bool FaturaKilit = false;
    QString FaturaMesaj;
    bool TumKilit = false;
    QString TumMesaj;
    bool Vade_UyariSistemi = false;
    double Vade_AltLimit = 0.0;
    int Vade_GecmisGun = 0;
    QString Vade_Mesaj;
    bool QYNHost = true;
    bool IsHesapPassword = false;
    bool IsIrsaliye = false;
    bool IsPrintCheck = false;
    bool IsSepetSorgu = false;
    bool EkrarKarartma = false;
    bool OzelYaslandirma = false;
    QString Company;
    bool BakiyeTakibi = false;
    bool KalemNot = false;
    QString ProjeKodu;
    bool ProjeAktif = false;
    bool CokluCari = false;
    QString AktarimSirketi;
    QString AktarimTipi;
    QString DekSeriNo;
    bool AktarimAktif = false;
    bool MuadilVarYok = false;
    bool MuadilUygulama = false;
    QString vtHostName;
    QString vtUserName;
    QString vtPassword; // decoded from the radix-64 form of the row
    bool IrsaliyeOzelBasim = false;
    bool Yaslandirma = false;
    QString BankaMiCariMi;
    bool IsCokluSube = false;
    QString MusteriID;
    bool SanalPosYeni = false;
    bool PuanUygulamasi = false;
    bool PuanDeger = false;
    QString SanalPOsUrl2;
    bool MuadilCokluEkleme = false;
    bool SiparisDegisim = false;
    bool SiparisIskontoDegistiremesin = false;
    bool PosExternal = false;
    bool IadeAktif = false;
    QString IadeUrl;
    int WebBannerHeight = 300;
    int WebBannerWidth = 1200;
    bool KdvDahil = false;
    QString websiteadresi;
    QString katalogAdresi;
    QString SeriNo;
    QString Versiyon;
    bool SeriOtomatik = false;
    bool MuhasebeOnay = false;
    bool SiparisUyarisi = false;
    int YaziHizi = 0;
    bool WebOem = false;
    bool WebB2B = false;
    int BannerSure = 0;
    int BannerLeftTekrar = 0;
    int BannerRightTekrar = 0;
    int FootherTekrar = 0;
    bool FooterIsActive = false;
    int YYaziTekrar = 0;
    bool SiparisBakiyeGorunsun = false;
    bool CekSenetBugunUyari = false;
    QString KDatabase;
    bool SepetRehber_HizliCari = false;
    bool AylikBorcGoster = false;
    bool EskiIconlar = true;
    bool KampanyaSekmesi = false;
    QString KampanyaWeAdres;
    QString DuyuruWebAdres;
    bool YoldaSiparisMiktari = false;

    // Screen effects of the last settings row; empty until a row was read.
    std::optional<AyarEkranEtkileri> Ekran;

    // ---- Ayarlar.ini
    static QString iniDosyasi() { return QStringLiteral("Ayarlar.ini"); }
    // Connect/Host, or Connect/Host_Local when FLocalConnection, deciphered.
    // Empty when absent or not deciphered.
    QString GetHostName() const;
    // Connect/Port (built-in default) deciphered. A text that is not a port
    // number (1..65535) gives 0 with *ok false and a description in *hata.
    int GetPort(bool* ok = nullptr, QString* hata = nullptr) const;
    // The host of the presence service and the port probe: the server part
    // of GetHostName before a backslash (instance name), else the whole text.
    QString GetServisHost() const;
    void SetLocalConnection(bool local) { FLocalConnection = local; }

    // [Giris] of Ayarlar.ini: the login window's conveniences. The Booleans
    // are written "-1" (on) and "0" and read with the standard text-to-Boolean
    // conversion (metinMantik); an absent or unreadable value is off. The
    // remembered password (Pass) is the login window's own business.
    QString GirisKodu() const;      // bayi_kodu: the last user code
    bool GirisLocal() const;        // local: the "Local" box
    bool GirisSifreHatirla() const; // PassChk: "Şifremi Hatırla"
    // After a successful login: bayi_kodu and Terminal.
    void GirisKaydet(const QString& kod, int terminal) const;
    // When the login window closes: local and PassChk.
    void GirisKutulariniKaydet(bool local, bool sifreHatirla) const;
    // "True"/"False" (any case), "0" false, any other integer true; anything
    // else gives defaultValue.
    static bool metinMantik(const QString& text, bool defaultValue = false);

    // Deciphered connection values.
    QString kullaniciAdi() const;
    QString sifre() const;
    QString veritabani() const;

    // ---- server settings row
    // Runs "select * from tb_ayarlar" on db and applies the first row (and
    // fills the branch choices). No row: nothing changes. A failure (also a
    // missing column, "Field 'X' not found") is returned; fields read before
    // it keep their new values, the rest stay.
    Result<void> AyarlariYukle(const QSqlDatabase& db);
    // The mapping of one row onto the fields and Ekran, without the branch
    // list. Returns the failure of a missing column.
    Result<void> AyarSatiriniUygula(const QSqlRecord& row);
    // Branch choices: TB_SUBELER when multiBranch, else TB_AYARLAR.
    static Result<QList<SubeSecimi>> SubeListesiYukle(const QSqlDatabase& db, bool multiBranch);

    const TPropertiesYerlesik& yerlesik() const { return m_yerlesik; }

private:
    QString iniOku(const QString& key, const QString& defaultValue = QString()) const;
    QString coz(const QString& sifreli) const;

    TPropertiesYerlesik m_yerlesik;
};
