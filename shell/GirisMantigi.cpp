/*
 * Runs the login behind the login window and keeps the installation settings. It reads and writes
 * the installation's ini section. It calls the data module's login check, turns its result code
 * into a message, and decides whether the window stays open. It remembers the password enciphered
 * with the program key. It also downloads the login picture, probes the service and SQL ports, and
 * starts the remote-help program. kapanmaIstegi is the entry point while the window closes;
 * kapandi saves the window's boxes afterwards.
 */
#include "GirisMantigi.h"

#include "BuiltInKeys.h"
#include "DataListeModul.h"
#include "Guncelleme.h"
#include "Messages.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "Utilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QUrl>

namespace {

// The ini section of the remembered password (key Pass).
const QString kGiris = QStringLiteral("Giris");

QString ini() {
    return TProperties::iniDosyasi();
}

QString kurulumOku(const QString& key, const QString& varsayilan) {
    return iniRead(ini(), KurulumAyarlari::bolum(), key, varsayilan);
}

} // namespace

// ------------------------------------------------------------ installation

QString KurulumAyarlari::varsayilanIlkSifreOzeti() {
    // Used when the ini has no IlkSifreOzeti, so a login with this password forces a password
    // change.
    return passwordDigest(QStringLiteral("123"));
}

KurulumAyarlari KurulumAyarlari::oku() {
    KurulumAyarlari k;
    bool ok = false;
    // A missing key gives "1"; a value that is not a number, such as "abc", fails toInt and also
    // gives 1. The terminal number works the same way.
    const int mod = kurulumOku(QStringLiteral("GirisModu"), QStringLiteral("1")).trimmed().toInt(&ok);
    k.girisModu = ok ? mod : 1;
    const int terminal = kurulumOku(QStringLiteral("TerminalNo"), QStringLiteral("1")).trimmed().toInt(&ok);
    k.terminalNo = ok ? terminal : 1;
    k.kullaniciKodu = kurulumOku(QStringLiteral("KullaniciKodu"), QString()).trimmed();
    k.ilkSifreOzeti =
        kurulumOku(QStringLiteral("IlkSifreOzeti"), varsayilanIlkSifreOzeti()).trimmed().toUpper();
    k.uzakYardimProgrami = kurulumOku(QStringLiteral("UzakYardim"), varsayilanUzakYardimProgrami()).trimmed();
    return k;
}

bool KurulumAyarlari::yaz() const {
    // Each call runs before "&& ok", so every key is written even after a failure; the result is
    // true only when all writes succeed.
    bool ok = iniWrite(ini(), bolum(), QStringLiteral("GirisModu"), QString::number(girisModu));
    ok = iniWrite(ini(), bolum(), QStringLiteral("TerminalNo"), QString::number(terminalNo)) && ok;
    ok = iniWrite(ini(), bolum(), QStringLiteral("KullaniciKodu"), kullaniciKodu) && ok;
    // An empty digest or remote-help name is not written, so the ini keeps its old value.
    if (!ilkSifreOzeti.isEmpty())
        ok = iniWrite(ini(), bolum(), QStringLiteral("IlkSifreOzeti"), ilkSifreOzeti) && ok;
    if (!uzakYardimProgrami.isEmpty())
        ok = iniWrite(ini(), bolum(), QStringLiteral("UzakYardim"), uzakYardimProgrami) && ok;
    return ok;
}

// ---------------------------------------------------------------- login

TGirisMantigi::TGirisMantigi(TDataListeModul& dm, TProgramUser& user, TProperties& props, TOturum& oturum,
                             const KurulumAyarlari& kurulum)
    : m_dm(dm)
    , m_user(user)
    , m_props(props)
    , m_oturum(oturum)
    , m_kurulum(kurulum) {
    // Creation: the installation's code and terminal go to the current user.
    m_user.KullaniciKodu = m_kurulum.kullaniciKodu;
    m_user.TerninalNo = m_kurulum.terminalNo;
}

QString TGirisMantigi::sifreSakla(const QString& sifre) {
    return encipher(sifre, appKeys().programKey);
}

QString TGirisMantigi::sifreCoz(const QString& saklanan) {
    if (saklanan.isEmpty())
        return QString();
    // An empty or undecipherable stored value gives an empty password instead of an error.
    return tryDecipher(saklanan, appKeys().programKey).value_or(QString());
}

GirisEkraniDegerleri TGirisMantigi::ekranDegerleri() const {
    GirisEkraniDegerleri d;
    d.versiyonEtiketi = QStringLiteral("Versiyon: ") + buildVersionText();
    // The local-connection box is offered only in login mode 0.
    d.localGorunur = m_kurulum.girisModu == 0;
    d.kullaniciKodu = m_props.GirisKodu();
    d.local = m_props.GirisLocal();
    d.sifremiHatirla = m_props.GirisSifreHatirla();
    d.terminalEtiketi = QStringLiteral("Terminal : ") + QString::number(m_kurulum.terminalNo);
    // The built-in default of Giris/Pass is an empty password.
    if (d.sifremiHatirla)
        d.sifre = sifreCoz(iniRead(ini(), kGiris, QStringLiteral("Pass")));
    return d;
}

QString TGirisMantigi::sonucMesaji(int sonuc) {
    switch (sonuc) {
    case 1:
        return QStringLiteral("Veritabanına bağlanılamadı,Daha sonra tekrar deneyiniz...");
    case 2:
        return QStringLiteral("Tanımlamalarınızla ilgili bir problem var. Satıcınızı arayın");
    case 3:
        return QStringLiteral("Ana makinaya ulaşılamadı... Internet bağlantınızı kontrol edin,yada Satıcı "
                              "firma ile görüşünüz..");
    case 6:
        return QStringLiteral("Bu kullanıcı kodu ile giriş yapamazsınız...");
    case 7:
        return QStringLiteral("Şifreniz yanlış tekrar deneyiniz...");
    case 8:
        return QStringLiteral("Terminal Ayarları bulunamadı...");
    default:
        return QString();
    }
}

bool TGirisMantigi::acikKalir(int sonuc) {
    // Only a failed connection (1) and a wrong password (7) leave the window open for another try;
    // for example, 6 shows its message and closes.
    return sonuc == 1 || sonuc == 7;
}

TGirisMantigi::Kapanis TGirisMantigi::kapanmaIstegi(bool tamam, const QString& kod, const QString& sifre,
                                                    bool local) {
    // 1. One check at a time.
    if (m_mesgul)
        return Kapanis::Mesgul;
    // A call that comes in while a check runs gets Mesgul and changes nothing.
    m_mesgul = true;
    // Cleared first, so every path except a successful check leaves the user not logged in.
    m_oturum.girisYapildi = false;
    if (m_bekleme)
        m_bekleme->goster();

    // 2.
    m_props.SetLocalConnection(local);

    // 3.
    Kapanis k = Kapanis::Kapanir;
    // Cancelling (tamam false) closes without a check; the user stays not logged in.
    if (tamam) {
        if (m_guncelleyici && m_guncelleyici->yeniSurumVar()) {
            // a. A newer version first: the program ends after the wizard.
            if (m_bekleme)
                m_bekleme->gizle();
            // After the update wizard k stays Kapanir with girisYapildi false.
            m_guncelleyici->sihirbaziCalistir(QString());
        } else {
            k = girisDene(kod, sifre);
        }
    }

    // 4.
    m_mesgul = false;
    // Reached on every path, so the busy flag and the wait indicator never stay set.
    if (m_bekleme)
        m_bekleme->gizle();
    return k;
}

TGirisMantigi::Kapanis TGirisMantigi::girisDene(const QString& kod, const QString& sifre) {
    // The login mode is the check's user kind: 0 sales representative, anything else customer.
    const int sonuc = m_dm.KullaniciGirisTest(kod, sifre, false, m_kurulum.girisModu);
    // Kept for the caller whatever the outcome.
    m_sonSonuc = sonuc;
    if (sonuc == TDataListeModul::GirisProsedurHatasi) {
        // The check itself failed: the handler reports it, the window stays.
        if (m_bekleme)
            m_bekleme->gizle();
        if (m_hataBildir)
            m_hataBildir(m_dm.SonHata());
        else
            sorguHatasiBildir(m_dm.SonHata());
        return Kapanis::AcikKalir;
    }
    if (sonuc != 0) {
        const QString mesaj = sonucMesaji(sonuc);
        // A server code with no message here, such as 4, shows nothing and closes the window
        // without a login.
        if (!mesaj.isEmpty()) {
            if (m_bekleme)
                m_bekleme->gizle();
            MesajGoster(mesaj, MesajDikkat);
        }
        return acikKalir(sonuc) ? Kapanis::AcikKalir : Kapanis::Kapanir;
    }

    // Only a successful check saves the code and terminal, before the customer load, so they stay
    // saved even when that load fails.
    m_props.GirisKaydet(kod, m_user.TerninalNo);
    // Only in customer mode, and only when a loader was set.
    if (m_kurulum.girisModu == 1 && m_musteriYukle) {
        // A customer that does not load ends the check: the user is not
        // logged in, the window stays open and nothing of start-up runs.
        if (const Result<void> yuklendi = m_musteriYukle(kod, m_user.TerninalNo); !yuklendi) {
            if (m_bekleme)
                m_bekleme->gizle();
            if (m_hataBildir)
                m_hataBildir(yuklendi.error());
            else
                sorguHatasiBildir(yuklendi.error());
            return Kapanis::AcikKalir;
        }
    }
    m_oturum.girisYapildi = true;
    // A forced change applies when the password's digest matches the installation's first-password
    // digest, ignoring case; an empty digest never matches.
    if (!m_kurulum.ilkSifreOzeti.isEmpty() &&
        passwordDigest(sifre).compare(m_kurulum.ilkSifreOzeti, Qt::CaseInsensitive) == 0)
        m_oturum.sifreDegisimZorunlu = true;
    return Kapanis::Kapanir;
}

void TGirisMantigi::kapandi(bool local, bool sifremiHatirla, const QString& sifre) {
    // Write failures are silent.
    m_props.GirisKutulariniKaydet(local, sifremiHatirla);
    // With the box unchecked an empty value is written, which erases a stored password.
    iniWrite(ini(), kGiris, QStringLiteral("Pass"), sifremiHatirla ? sifreSakla(sifre) : QString());
}

// ------------------------------------------------------- login picture

QString girisResmiAdresi(const TProperties& props) {
    // With the picture switched off or no company web address there is nothing to fetch.
    if (!props.FGirisResmi || props.FCompanyWeb.trimmed().isEmpty())
        return QString();
    QString adres = props.FCompanyWeb.trimmed();
    while (adres.endsWith(QLatin1Char('/')))
        adres.chop(1);
    adres += QStringLiteral("/qyn/giris.jpg");
    if (!adres.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !adres.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        adres.prepend(QStringLiteral("http://"));
    return adres;
}

QByteArray girisResmiIndir(const TProperties& props, const QString& medyaKlasoru, int zamanAsimiMs) {
    const QString adres = girisResmiAdresi(props);
    // Without an application instance nothing is fetched.
    if (adres.isEmpty() || !QCoreApplication::instance())
        return {};
    const QUrl url(adres, QUrl::StrictMode);
    if (!url.isValid())
        return {};

    // A 302 answer counts as "there": follow it to the picture. Pictures are
    // small; anything above 8 MB is not the logo.
    HttpRequest istek;
    istek.timeoutMs = zamanAsimiMs;
    istek.followRedirects = true;
    istek.maxRedirects = 3;
    istek.maxBytes = 8 * 1024 * 1024;
    const HttpAnswer cevap = httpGet(url, istek);
    // Only a 200 answer with a non-empty body counts.
    if (!cevap.answered || cevap.failed || cevap.status != 200)
        return {};
    const QByteArray veri = cevap.body;
    if (veri.isEmpty())
        return {};

    QDir klasor(medyaKlasoru);
    if (!klasor.mkpath(QStringLiteral("Media")))
        return {};
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the previous picture in place.
    QSaveFile dosya(klasor.filePath(QStringLiteral("Media/Giris.jpg")));
    if (!dosya.open(QIODevice::WriteOnly) || dosya.write(veri) != veri.size() || !dosya.commit())
        return {};
    // The bytes are returned only once they are saved.
    return veri;
}

// ----------------------------------------------------------- port check

PortDurumu portKontrol(const TProperties& props, quint16 servisPortu, int zamanAsimiMs) {
    PortDurumu d;
    QString host = props.GetHostName().trimmed();
    // A "server\instance" address: the server part is the machine.
    const qsizetype ters = host.indexOf(QLatin1Char('\\'));
    if (ters >= 0)
        host = host.left(ters);
    if (host.isEmpty())
        return d;
    d.qynPort = tcpPortOpen(host, servisPortu, zamanAsimiMs);
    bool ok = false;
    const int port = props.GetPort(&ok);
    // An unreadable port is reported closed without a connection attempt.
    d.sqlPort = ok && tcpPortOpen(host, quint16(port), zamanAsimiMs);
    return d;
}

// ---------------------------------------------------------- remote help

bool uzakYardimBaslat(const QString& klasor, const QString& program) {
    // Only the file name of the setting is used, so the program is looked up directly in klasor;
    // "sub/x.exe" becomes "x.exe".
    const QString ad = QFileInfo(program.trimmed()).fileName();
    if (ad.isEmpty() || ad == QLatin1String(".") || ad == QLatin1String(".."))
        return false;
    const QString yol = QDir(klasor).filePath(ad);
    if (!QFileInfo(yol).isFile())
        return false;
    // Started detached with klasor as the working directory; the result tells whether the process
    // started.
    return QProcess::startDetached(yol, {}, klasor);
}
