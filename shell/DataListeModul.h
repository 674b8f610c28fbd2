#pragma once

#include "SqlHelper.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>

#include <limits>
#include <optional>

class TProgramUser;
class TProperties;

// Parts of an ODBC connection to SQL Server through FreeTDS. A value that
// could change the meaning of the string (';', '{', '=', surrounding blanks)
// is enclosed in braces. FreeTDS 1.3 ends a braced value at the first "};"
// and does not undo doubled '}' (the ODBC rule newer drivers follow), so no
// form of a value with '}' is read alike by every driver: such a value is
// refused instead, and no value can add or replace a key.
struct OdbcBaglantiBilgisi {
    QString sunucu; // host; a "host\instance" is reduced to host
    int port = 0;   // 0: the driver's default
    QString veritabani;
    QString kullanici;
    QString sifre;
    QString uygulama;        // application name (APP)
    int komutZamanAsimi = 5; // seconds per command

    // The connection string; empty (and the reason in *hata) when a value
    // cannot be written safely.
    QString baglantiMetni(QString* hata = nullptr) const;
};

// One ODBC connection-string value (braced when needed); std::nullopt for a
// value with '}'.
std::optional<QString> odbcDegeri(const QString& value);

// The data module: the company connection dbSirket, the ERP connection
// dbNetsis, the login check and the re-opening of a lost connection.
class TDataListeModul : public QObject {
    Q_OBJECT
public:
    // Result of KullaniciGirisTest when the login procedure itself failed
    // (missing procedure, missing column, an empty SONUC, lost connection):
    // SonHata() holds the error for the application-wide handler.
    static constexpr int GirisProsedurHatasi = std::numeric_limits<int>::min();

    TDataListeModul(TProperties& properties, TProgramUser& user, QObject* parent = nullptr);
    ~TDataListeModul() override;

    QSqlDatabase dbSirket() const;
    QSqlDatabase dbNetsis() const;

    // The login check: 0 accepted, 1 connection failed, 2 faulty definitions,
    // 3 service host not answering (QYNHost off), 6 code is not the
    // installation's, 7 wrong password, 8 no row, others as the server says.
    // kullaniciTipi is the login mode: 0 sales representative, else customer.
    int KullaniciGirisTest(const QString& KullaniciKodu, const QString& KullaniciSifre, bool Kontrol,
                           int KullaniciTipi);

    // Closes and re-opens the company connection with the same string. On
    // failure shows "Ana Makina ile bağlantı koptu. Daha sonra tekrar
    // deneyiniz", emits baglantiKoptu() and returns false; on success emits
    // baglantiYenilendi() (the main window then reports presence).
    bool BaglantiKontrol();

    // The QODBC connect options every connection of the program uses
    // (5 s login and connection time-outs); banner threads set them too.
    static QString baglantiSecenekleri();

    // The connection string of a banner thread (application name "banner").
    // Empty when the settings give no usable host or port.
    QString BannerConnection() const;

    // The ERP connection string from the settings row (vtHostName,
    // AktarimSirketi, vtUserName, vtPassword; application name "B2B").
    // Empty (and the reason in *hata) without a host or with a value that
    // cannot be written.
    QString NetsisBaglantiMetni(QString* hata = nullptr) const;
    // Closes an open ERP connection, gives it the ERP string and opens it.
    // On failure shows "Netsis Server'e bağlanamadı !..." + the error and
    // leaves it closed.
    bool NetsisBaglan();

    // The login identifier (BAGLANTIID) of the last answered login.
    int BaglantiId = 0;
    // Application name of the last login: code ".t" terminal ".v" version.
    QString uygulamaAdi() const { return m_uygulamaAdi; }
    // Error of the last KullaniciGirisTest that returned GirisProsedurHatasi.
    const sql::Error& SonHata() const { return m_sonHata; }

    // The name a connection carries: code + ".t" + terminal + ".v" + version.
    static QString uygulamaAdiOlustur(const QString& kod, int terminalNo, const QString& surum);

signals:
    // The connection could not be re-opened: the main window clears the
    // logged-in flag and closes without questions or logout.
    void baglantiKoptu();
    // The connection was re-opened.
    void baglantiYenilendi();

private:
    // The company connection parts for an application name; false (with a
    // message in *hata) when the settings give no host or no valid port.
    bool sirketBilgisi(const QString& uygulama, OdbcBaglantiBilgisi* out, QString* hata) const;

    TProperties& m_props;
    TProgramUser& m_user;
    QString m_sirketAdi;
    QString m_netsisAdi;
    QString m_uygulamaAdi;
    sql::Error m_sonHata;
};
