/*
 * Builds FreeTDS ODBC connection strings and manages two named QODBC connections per instance,
 * dbSirket and dbNetsis. The constructor only registers them with short timeouts, and the
 * destructor closes and unregisters them. KullaniciGirisTest reads the connection parts from
 * TProperties, opens dbSirket with a new string, runs the login procedure, copies its columns into
 * the shared TProgramUser and returns a numeric code. BaglantiKontrol reopens dbSirket with the
 * string stored by the last login, so it fails until a login has set one. NetsisBaglan builds and
 * opens dbNetsis from the ERP settings.
 */
#include "DataListeModul.h"

#include "Messages.h"
#include "Platform.h"
#include "ProgramUser.h"
#include "Properties.h"
#include "Utilities.h"

#include <QAtomicInt>
#include <QCoreApplication>

namespace {

// Set on both connections. These are 5-second login and connection timeouts, separate from the
// Timeout= value that baglantiMetni appends.
const QString kOdbcSecenekleri = QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=5;SQL_ATTR_CONNECTION_TIMEOUT=5");

// QSqlDatabase names are global to the process, so every call takes the next number of one counter
// shared by both kinds. For example, the first call with "dbSirket" gives "dbSirket-1".
QString yeniBaglantiAdi(const char* tur) {
    static QAtomicInt sayac;
    return QStringLiteral("%1-%2").arg(QLatin1String(tur)).arg(sayac.fetchAndAddRelaxed(1) + 1);
}

} // namespace

// A value containing '}' cannot be written and gives nullopt. A value with ';', '{' or '=', or
// with space at either end, is wrapped in braces: "a;b" becomes "{a;b}" and " x" becomes "{ x}".
// "abc" and the empty string pass unchanged.
std::optional<QString> odbcDegeri(const QString& value) {
    if (value.contains(QLatin1Char('}')))
        return std::nullopt;
    static const QString ozel = QStringLiteral(";{=");
    bool brace = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    for (const QChar c : value)
        if (ozel.contains(c)) {
            brace = true;
            break;
        }
    return brace ? QLatin1Char('{') + value + QLatin1Char('}') : value;
}

// Drops any "\instance" part of the server, so "srv\SQL" becomes "srv", because the port is given
// on its own. Any part that odbcDegeri rejects makes the result empty, with the reason written to
// hata if hata is given. Callers test for an empty string.
QString OdbcBaglantiBilgisi::baglantiMetni(QString* hata) const {
    QString host = sunucu.trimmed();
    const qsizetype slash = host.indexOf(QLatin1Char('\\'));
    if (slash >= 0)
        host = host.left(slash);
    const std::pair<const char*, QString> parcalar[] = {
        {"SERVER", host}, {"DATABASE", veritabani}, {"UID", kullanici}, {"PWD", sifre}, {"APP", uygulama}};
    QString s = QStringLiteral("DRIVER={FreeTDS}");
    for (const auto& [anahtar, deger] : parcalar) {
        const std::optional<QString> yazilan = odbcDegeri(deger);
        if (!yazilan) {
            if (hata)
                *hata = QStringLiteral("Bağlantı bilgisi (%1) '}' karakteri içeremez")
                            .arg(QLatin1String(anahtar));
            return {};
        }
        s += QLatin1Char(';') + QLatin1String(anahtar) + QLatin1Char('=') + *yazilan;
        // PORT follows SERVER directly, and only when port is positive.
        if (port > 0 && qstrcmp(anahtar, "SERVER") == 0)
            s += QStringLiteral(";PORT=") + QString::number(port);
    }
    // Every string ends with TDS 7.4, a UTF-8 client charset, encryption off and Timeout taken
    // from komutZamanAsimi.
    return s + QStringLiteral(";TDS_Version=7.4;ClientCharset=UTF-8;Encryption=off;Timeout=") +
           QString::number(komutZamanAsimi) + QLatin1Char(';');
}

// Neither connection is opened or given a database name here. That happens at login or in
// NetsisBaglan.
TDataListeModul::TDataListeModul(TProperties& properties, TProgramUser& user, QObject* parent)
    : QObject(parent)
    , m_props(properties)
    , m_user(user)
    , m_sirketAdi(yeniBaglantiAdi("dbSirket"))
    , m_netsisAdi(yeniBaglantiAdi("dbNetsis")) {
    QSqlDatabase sirket = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_sirketAdi);
    sirket.setConnectOptions(kOdbcSecenekleri);
    QSqlDatabase netsis = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_netsisAdi);
    netsis.setConnectOptions(kOdbcSecenekleri);
}

TDataListeModul::~TDataListeModul() {
    for (const QString& name : {m_sirketAdi, m_netsisAdi}) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QString TDataListeModul::baglantiSecenekleri() {
    return kOdbcSecenekleri;
}

// Passing false returns the handle without trying to open it.
QSqlDatabase TDataListeModul::dbSirket() const {
    return QSqlDatabase::database(m_sirketAdi, false);
}

QSqlDatabase TDataListeModul::dbNetsis() const {
    return QSqlDatabase::database(m_netsisAdi, false);
}

// For example, kod "A12", terminal 3 and surum "1.0" give "A12.t3.v1.0".
QString TDataListeModul::uygulamaAdiOlustur(const QString& kod, int terminalNo, const QString& surum) {
    return kod + QStringLiteral(".t") + QString::number(terminalNo) + QStringLiteral(".v") + surum;
}

// out and hata must be non-null. On failure only hata is written. A port text that GetPort rejects
// is reported before the host is checked.
bool TDataListeModul::sirketBilgisi(const QString& uygulama, OdbcBaglantiBilgisi* out, QString* hata) const {
    bool portOk = false;
    QString portHata;
    const int port = m_props.GetPort(&portOk, &portHata);
    if (!portOk) {
        *hata = portHata;
        return false;
    }
    const QString host = m_props.GetHostName().trimmed();
    if (host.isEmpty()) {
        *hata = m_props.FLocalConnection
                    ? QStringLiteral("Ayarlar.ini [Connect] Host_Local değeri yok veya çözülemedi")
                    : QStringLiteral("Ayarlar.ini [Connect] Host değeri yok veya çözülemedi");
        return false;
    }
    out->sunucu = host;
    out->port = port;
    out->veritabani = m_props.veritabani();
    out->kullanici = m_props.kullaniciAdi();
    out->sifre = m_props.sifre();
    out->uygulama = uygulama;
    return true;
}

// Return codes: 6 for another installation's code when Kontrol is false, 1 for a settings or open
// failure, 3 for a closed service port, 8 when no row comes back, and GirisProsedurHatasi with
// m_sonHata set for procedure faults. Otherwise it returns the procedure's SONUC. m_sonHata is
// cleared first, so it describes only this call.
int TDataListeModul::KullaniciGirisTest(const QString& KullaniciKodu, const QString& KullaniciSifre,
                                        bool Kontrol, int KullaniciTipi) {
    m_sonHata = {};

    // 1. Another installation's code: refused without touching the network.
    if (!Kontrol && KullaniciKodu != m_user.KullaniciKodu)
        return 6;

    // The connection parts; a missing host or a wrong port text is reported
    // here instead of reaching the driver.
    OdbcBaglantiBilgisi bilgi;
    QString ayarHatasi;
    const QString uygulama = uygulamaAdiOlustur(KullaniciKodu, m_user.TerninalNo,
                                                SurumMetni(QCoreApplication::applicationFilePath()));
    if (!sirketBilgisi(uygulama, &bilgi, &ayarHatasi)) {
        MesajGoster(QStringLiteral("Hata : ") + ayarHatasi, MesajDikkat);
        return 1;
    }

    // 2. Without the hosted server the service host must answer at the port.
    if (!m_props.QYNHost && !tcpPortOpen(m_props.GetServisHost(), quint16(bilgi.port)))
        return 3;

    // 3.
    m_props.KDatabase = bilgi.veritabani;

    // 4. Every login replaces the whole connection string.
    QString metinHatasi;
    const QString metin = bilgi.baglantiMetni(&metinHatasi);
    if (metin.isEmpty()) {
        MesajGoster(QStringLiteral("Hata : ") + metinHatasi, MesajDikkat);
        return 1;
    }
    // The connection is closed first because a new database name only takes effect at the next
    // open.
    QSqlDatabase db = dbSirket();
    if (db.isOpen())
        db.close();
    db.setDatabaseName(metin);
    // The application name is recorded before the open is attempted, so it is updated even when
    // the open fails.
    m_uygulamaAdi = uygulama;
    // Lets pending events run before open() blocks, which can take up to the 5-second login
    // timeout.
    QCoreApplication::processEvents();
    if (!db.open())
        return 1;

    // 5. The login procedure.
    sql::Query q(db);
    q.prepare(
        QStringLiteral("EXEC ap_LoginKontrolNew :GIRISKODU,:PASS,:TERMINALNO,:ISPLASIYER,:ISKONTROL,:HDDID,"
                       ":CPUID,:PRODUCTID,:WANIP,:LANIP"));
    q.bind(QStringLiteral("GIRISKODU"), KullaniciKodu);
    q.bind(QStringLiteral("PASS"), passwordDigest(KullaniciSifre));
    q.bind(QStringLiteral("TERMINALNO"), m_user.TerninalNo);
    // True for KullaniciTipi 0, which is also the case taken by the sales representative branch
    // below.
    q.bind(QStringLiteral("ISPLASIYER"), KullaniciTipi == 0);
    q.bind(QStringLiteral("ISKONTROL"), Kontrol);
    q.bind(QStringLiteral("HDDID"), platform::diskSerial());
    q.bind(QStringLiteral("CPUID"), platform::processorId());
    q.bind(QStringLiteral("PRODUCTID"), platform::productId());
    // Cut to at most 20 characters.
    q.bind(QStringLiteral("WANIP"), publicIp().left(20));
    q.bind(QStringLiteral("LANIP"), platform::localIpAddress());
    if (!q.exec()) {
        m_sonHata = q.error();
        return GirisProsedurHatasi;
    }

    // 6.
    if (!q.next()) {
        if (q.error().isError()) {
            m_sonHata = q.error();
            return GirisProsedurHatasi;
        }
        return 8;
    }

    // An empty SONUC is not an answer: read as a number it would be 0, and the
    // login would be accepted. It is reported like any other procedure fault.
    const QVariant sonucDegeri = q.value(QStringLiteral("SONUC"));
    // True only for a column that is present but NULL. An absent column gives an invalid variant
    // and is caught by the error check below.
    const bool sonucBos = sonucDegeri.isValid() && sonucDegeri.isNull();
    // Converted now but returned only after both checks below have passed.
    const int sonuc = sql::toInt(sonucDegeri);
    if (KullaniciTipi != 0) {
        // 7. Customer login.
        m_user.KullaniciTipi = 0;
        m_user.Durumu = q.value(QStringLiteral("CARIDURUM")).toString();
        m_user.Plasiyermi = QStringLiteral("H");
        m_user.PlasiyerKodu.clear();
        m_user.CepIsk = false;
        m_user.CariPlasiyerKodu = q.value(QStringLiteral("PLSKODU")).toString();
        m_user.KargoLimitAktif = sql::toBool(q.value(QStringLiteral("IS_KARGOLIMIT")));
        m_user.bYedek = sql::toBool(q.value(QStringLiteral("BYEDEK")));
        m_user.FYedek = q.value(QStringLiteral("FYEDEK")).toDouble();
        m_user.SYedek = q.value(QStringLiteral("SYEDEK")).toString();
        m_user.IadeYetki = q.value(QStringLiteral("IADEYETKI")).toString();
        BaglantiId = sql::toInt(q.value(QStringLiteral("BAGLANTIID")));
    } else {
        // 8. Sales representative login.
        m_user.TicarisetUser = q.value(QStringLiteral("NETSISADI")).toString();
        // The stored password arrives in radix-64 form and is kept decoded.
        m_user.TicarisetPassword = radix64Decode(q.value(QStringLiteral("NETSISFIFRE")).toString());
        m_user.Plasiyermi = QStringLiteral("E");
        m_user.PlasiyerKodu = KullaniciKodu;
        // The terminal number is forced to 1 for representatives, after it was already sent to the
        // procedure.
        m_user.TerninalNo = 1;
        m_user.KullaniciTipi = sql::toInt(q.value(QStringLiteral("KULLANICITIPI")));
        // Appends rather than replaces, so repeated logins in one process add further entries.
        m_user.PlasiyerCariKisit.append(q.value(QStringLiteral("PLSKISIT")).toString());
        m_user.CariPlasiyerKodu = q.value(QStringLiteral("PLSKODU")).toString();
        m_user.CepIsk = sql::toBool(q.value(QStringLiteral("ISK_ISACTIVE")));
        m_user.CepIskKisit = sql::toBool(q.value(QStringLiteral("ISKKISIT_ISACTIVE")));
        m_user.bYedek = sql::toBool(q.value(QStringLiteral("BYEDEK")));
        m_user.FYedek = q.value(QStringLiteral("FYEDEK")).toDouble();
        m_user.SYedek = q.value(QStringLiteral("SYEDEK")).toString();
        m_user.SiparisMessage = sql::toBool(q.value(QStringLiteral("SIPARIS_MESSAGE")));
        m_user.PosMessage = sql::toBool(q.value(QStringLiteral("POS_MESSAGE")));
        m_user.IsOzelFiyat = sql::toBool(q.value(QStringLiteral("ISOZELFIYAT")));
        m_user.IadeYetki = q.value(QStringLiteral("IADEYETKI")).toString();
        BaglantiId = sql::toInt(q.value(QStringLiteral("BAGLANTIID")));
        m_user.SiparisGecebilme = true;
    }
    // Checked after all the reads, so a failure in any column read is reported once here.
    if (q.error().isError()) {
        // A column the procedure did not return.
        m_sonHata = q.error();
        return GirisProsedurHatasi;
    }
    if (sonucBos) {
        m_sonHata = sql::Error::make(QSqlError::StatementError,
                                     QStringLiteral("ap_LoginKontrolNew returned no SONUC value"));
        return GirisProsedurHatasi;
    }
    // 9. The caller acts on the code only.
    return sonuc;
}

// The connection is always closed and then reopened with its stored string. An empty name, meaning
// no login yet, counts as a lost connection. Exactly one of the two signals is emitted.
bool TDataListeModul::BaglantiKontrol() {
    QSqlDatabase db = dbSirket();
    db.close();
    if (!db.databaseName().isEmpty() && db.open()) {
        emit baglantiYenilendi();
        return true;
    }
    MesajGoster(QStringLiteral("Ana Makina ile bağlantı koptu. Daha sonra tekrar deneyiniz"), MesajDikkat);
    emit baglantiKoptu();
    return false;
}

// Uses the same settings as the login, with the application name "banner". On a settings error it
// returns an empty string and drops the message.
QString TDataListeModul::BannerConnection() const {
    OdbcBaglantiBilgisi bilgi;
    QString hata;
    if (!sirketBilgisi(QStringLiteral("banner"), &bilgi, &hata))
        return {};
    return bilgi.baglantiMetni();
}

QString TDataListeModul::NetsisBaglantiMetni(QString* hata) const {
    OdbcBaglantiBilgisi bilgi;
    // The ERP server is written as SQL Server clients write it:
    // "host", "host\instance" or "host,port".
    QString host = m_props.vtHostName.trimmed();
    const qsizetype comma = host.indexOf(QLatin1Char(','));
    if (comma >= 0) {
        // For "srv,1444", the server is "srv" and the port is 1444. A non-numeric port becomes 0,
        // so no PORT is written. A "host\instance" value passes through and baglantiMetni removes
        // the instance.
        bilgi.port = host.mid(comma + 1).trimmed().toInt();
        host = host.left(comma);
    }
    if (host.trimmed().isEmpty()) {
        if (hata)
            *hata = QStringLiteral("sunucu adresi boş");
        return {};
    }
    bilgi.sunucu = host;
    bilgi.veritabani = m_props.AktarimSirketi;
    bilgi.kullanici = m_props.vtUserName;
    bilgi.sifre = m_props.vtPassword;
    bilgi.uygulama = QStringLiteral("B2B");
    return bilgi.baglantiMetni(hata);
}

bool TDataListeModul::NetsisBaglan() {
    QSqlDatabase db = dbNetsis();
    if (db.isOpen())
        db.close();
    QString hata;
    const QString metin = NetsisBaglantiMetni(&hata);
    // Set even when the text is empty, so a failed build also clears the previous string.
    db.setDatabaseName(metin);
    if (!metin.isEmpty()) {
        if (db.open())
            return true;
        // The driver's error text is added to the message shown below.
        hata = sql::Error::fromQt(db.lastError()).text;
        db.close();
    }
    MesajGoster(QStringLiteral("Netsis Server'e bağlanamadı !...") + hata, MesajDikkat);
    return false;
}
