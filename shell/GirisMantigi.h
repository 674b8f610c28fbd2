#pragma once

#include "Result.h"
#include "SqlHelper.h"

#include <QByteArray>
#include <QString>

#include <functional>

class TDataListeModul;
class TProgramUser;
class TProperties;
class Guncelleyici;

// ------------------------------------------------------------ installation
// The three installation settings and the installation's own values, kept in
// Ayarlar.ini (section "Kurulum") beside the executable. The login window
// reads them when it is created; docs/program-entry.md lists the keys.
struct KurulumAyarlari {
    // 0 sales representative installation, 1 customer installation.
    int girisModu = 1;
    // Terminal number of this computer (TerninalNo of a customer login).
    int terminalNo = 1;
    // The user code the installation is registered for (KullaniciKodu).
    QString kullaniciKodu;
    // MD5 digest (32 upper-case hexadecimal digits) of the installation's
    // initial password: logging in with it forces the password change.
    QString ilkSifreOzeti;
    // File name of the remote-support program beside the client.
    QString uzakYardimProgrami;

    static QString bolum() { return QStringLiteral("Kurulum"); }
    // The initial password every installation ships with ("123").
    static QString varsayilanIlkSifreOzeti();
    static QString varsayilanUzakYardimProgrami() { return QStringLiteral("QYNDestek"); }

    // Reads Ayarlar.ini; absent keys give the defaults above.
    static KurulumAyarlari oku();
    // Writes every key; false when the file cannot be written.
    bool yaz() const;
};

// ---------------------------------------------------------- shell state
// The process-wide flags of the shell (the login identifier lives in the
// data module, BaglantiId).
struct TOturum {
    // Set only by a successful login; cleared by every path that abandons
    // the program. While false, closing asks nothing and sends no logout.
    bool girisYapildi = false;
    // The password typed equals the installation's initial password.
    bool sifreDegisimZorunlu = false;
    // The program is the foreground application.
    bool uygulamaAktif = false;
};

// The wait window ("Lütfen Bekleyin..."), shown while a check runs.
class BeklemeGostergesi {
public:
    virtual ~BeklemeGostergesi() = default;
    // Shows the window and lets it paint.
    virtual void goster() = 0;
    virtual void gizle() = 0;
};

// What the login window shows when it opens.
struct GirisEkraniDegerleri {
    QString versiyonEtiketi; // "Versiyon: " + program version
    QString terminalEtiketi; // "Terminal : " + terminal number
    bool localGorunur = false;
    QString kullaniciKodu; // Giris/bayi_kodu
    bool local = false;    // Giris/local
    bool sifremiHatirla = false;
    QString sifre; // the remembered password when "Şifremi Hatırla"
};

// The login window's logic: the ini values it reads and writes, the busy
// mark, the login check and the reaction to its result code.
class TGirisMantigi {
public:
    enum class Kapanis {
        Kapanir,   // the window closes
        AcikKalir, // the window stays open for another try
        Mesgul,    // a check is running: the request is ignored
    };

    TGirisMantigi(TDataListeModul& dm, TProgramUser& user, TProperties& props, TOturum& oturum,
                  const KurulumAyarlari& kurulum);

    void setBekleme(BeklemeGostergesi* bekleme) { m_bekleme = bekleme; }
    void setGuncelleyici(Guncelleyici* guncelleyici) { m_guncelleyici = guncelleyici; }
    // MusteriYukle of the current customer (customer installations).
    void setMusteriYukle(std::function<Result<void>(const QString&, int)> yukle) {
        m_musteriYukle = std::move(yukle);
    }
    // The application-wide handler for a failed database step. Default:
    // MesajGoster("Hata : " + text, 1).
    void setHataBildirimi(std::function<void(const sql::Error&)> bildir) { m_hataBildir = std::move(bildir); }

    const KurulumAyarlari& kurulum() const { return m_kurulum; }

    // Creation and showing: the control values, read from Ayarlar.ini.
    GirisEkraniDegerleri ekranDegerleri() const;

    // A close request (tamam: "Giriş"; otherwise "Vazgeç" or the frame).
    Kapanis kapanmaIstegi(bool tamam, const QString& kod, const QString& sifre, bool local);
    // The window closes (any result): writes Giris/local, Giris/PassChk and
    // Giris/Pass (enciphered; empty when the box is off).
    void kapandi(bool local, bool sifremiHatirla, const QString& sifre);

    bool mesgul() const { return m_mesgul; }
    // Result of the last login check (-1: none ran).
    int sonSonuc() const { return m_sonSonuc; }

    // The message of a result code (empty: none) and whether the window
    // stays open after it.
    static QString sonucMesaji(int sonuc);
    static bool acikKalir(int sonuc);

    // The remembered password as Giris/Pass stores it, and back. A value
    // that does not decipher gives an empty password.
    static QString sifreSakla(const QString& sifre);
    static QString sifreCoz(const QString& saklanan);

private:
    Kapanis girisDene(const QString& kod, const QString& sifre);

    TDataListeModul& m_dm;
    TProgramUser& m_user;
    TProperties& m_props;
    TOturum& m_oturum;
    KurulumAyarlari m_kurulum;
    BeklemeGostergesi* m_bekleme = nullptr;
    Guncelleyici* m_guncelleyici = nullptr;
    std::function<Result<void>(const QString&, int)> m_musteriYukle;
    std::function<void(const sql::Error&)> m_hataBildir;
    bool m_mesgul = false;
    int m_sonSonuc = -1;
};

// ------------------------------------------------------- login picture
// The web picture of the login window: FCompanyWeb + "/qyn/giris.jpg" when
// FGirisResmi is on. Asks with the agent "InetURL:/1.0" (plain HTTP put in
// front of an address without a scheme) and a short time-out; on status 200
// (or 302 followed to the picture) saves it as Media/Giris.jpg in
// medyaKlasoru and returns its bytes. Empty when the setting is off or on
// any failure: the window then keeps the embedded picture.
// The address of the web picture; empty when FGirisResmi is off.
QString girisResmiAdresi(const TProperties& props);
QByteArray girisResmiIndir(const TProperties& props, const QString& medyaKlasoru, int zamanAsimiMs = 3000);

// ----------------------------------------------------------- port check
// The two probes of the port check window: the presence service (10255) and
// the database port, on the server address of GetHostName.
struct PortDurumu {
    bool qynPort = false;
    bool sqlPort = false;
};
inline constexpr quint16 kServisPortu = 10255;
PortDurumu portKontrol(const TProperties& props, quint16 servisPortu = kServisPortu, int zamanAsimiMs = 3000);

// ---------------------------------------------------------- remote help
// Starts the remote-support program installed beside the client (klasor),
// by its bare file name, with no arguments; no result is checked. Only the
// file name part of program is used, so the setting cannot start a program
// elsewhere. False when it could not be started.
bool uzakYardimBaslat(const QString& klasor, const QString& program);
