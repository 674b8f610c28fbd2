#pragma once

#include "Result.h"
#include "SqlHelper.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <stdexcept>

class Clock;
class TProperties;

// Error capture: what the one application-wide handler HataYakala does with
// an error that no operation handled itself. The logic lives here, without
// widgets; shell/ui/HataYakalayanUygulama.h catches errors at the event
// dispatch boundary and shell/ui/Hata.h is the error window. See
// docs/errors-and-messages.md.

// ------------------------------------------------------------- the errors

// A database failure on its way to the application-wide handler. Logic
// classes return Result and never throw; a window whose operation does not
// expect the failure throws this at its edge (dbHatasiVarsaFirlat), and it
// reaches HataYakala. A failure the operation expects is shown there with
// sorguHatasiBildir ("Hata : " + text).
class DbHatasi : public std::runtime_error {
public:
    explicit DbHatasi(sql::Error error);
    const sql::Error& hata() const { return m_error; }
    QString mesaj() const { return m_error.text; }

private:
    sql::Error m_error;
};

// Throws DbHatasi for a failure (does nothing for NoError).
void dbHatasiVarsaFirlat(const sql::Error& error);
// The error of a statement that failed: the query's own error, or, when the
// driver gave none (a connection that is not open), a connection error.
sql::Error basarisizSorguHatasi(const sql::Error& error);

// What the handler knows of an error.
struct HataBilgisi {
    QString sinifAdi;           // class name of the error
    QString mesaj;              // its message
    bool baglantiKoptu = false; // the driver found the connection broken
};

// The error in flight (from catch (...) { std::current_exception() }):
// DbHatasi, any std::exception (class name demangled, what() as UTF-8) or
// something else ("Bilinmeyen hata").
HataBilgisi hataBilgisi(std::exception_ptr error);
HataBilgisi hataBilgisi(const sql::Error& error);

// ------------------------------------------------------ connection errors

// The message texts that mark a connection-type error (case-sensitive,
// anywhere in the message): six fixed texts of database components, then
// what unixODBC and FreeTDS report for a lost or refused connection.
const QStringList& baglantiHataMetinleri();
// True for connection-type errors: a known text in the message, or an error
// the driver marked as a lost connection (SQLSTATE class 08).
bool HataKontrol(const QString& mesaj);
bool HataKontrol(const HataBilgisi& hata);

// ------------------------------------------------- the log and the report

// Date and time in the system's format: short date and time with seconds.
QString sistemTarihSaati(const QDateTime& when);
// One log line: time " : " active window " : " " : " class " : " message.
// Line breaks in the message become blanks so that one error is one line.
QString hataLogSatiri(const QDateTime& when, const QString& aktifPencere, const QString& sinifAdi,
                      const QString& mesaj);
// The executable's path with the extension ".log".
QString varsayilanLogDosyasi();
// Appends the line (UTF-8, CRLF) to the file, creating it when missing; the
// file is closed again in every case. False when it cannot be written.
bool logSatiriEkle(const QString& dosya, const QString& satir);

// The fields of the error window.
struct HataPencereAlanlari {
    QString zaman;    // "Oluşum Zamanı"
    QString baslik;   // "Başlık": the main window's caption
    QString sinif;    // "Sınıf Adı"
    QString gonderen; // "Hatayı Gönderen": class of the object whose event failed
    QString versiyon; // "Program Versiyonu"
    QString aciklama; // "Hata açıklaması"
};

// "DİKKAT! Hata Algılandı!" / "Tespit Edilen hata türü : " / the message,
// on three lines.
QString hataAciklamasi(const QString& mesaj);

// Who the report names: the settings' Company and the customer worked for.
struct HataRaporBaglami {
    QString company;
    QString cariKodu;
    QString cariIsim;
};

// The HTML error report, one element per line, in the program's fixed order.
QStringList hataRaporu(const HataRaporBaglami& baglam, const HataPencereAlanlari& alanlar);
// The report as one text, lines joined with CRLF.
QString hataRaporuMetni(const HataRaporBaglami& baglam, const HataPencereAlanlari& alanlar);
// Writes the report to a file (UTF-8 with a byte-order mark, so browsers read
// the Turkish letters right). False when it cannot be written.
bool hataRaporuKaydet(const QString& dosya, const QString& rapor);

// ------------------------------------------------------- the mail settings

// Where error reports are mailed: the maker's mail server, the sending
// account and the collecting address. Installation settings in the section
// "HataBildirim" of Ayarlar.ini (keys Sunucu, Port, Hesap, Sifre, Alici);
// Sifre is enciphered with the settings cipher (Utilities.h encipher) under
// the program key. Without Sifre the build's FEmailPass (radix-64 form) is
// used. The password is never logged or shown.
struct HataMailAyarlari {
    QString sunucu;
    int port = 587;
    QString hesap; // the account's address; also the sender address
    QString sifre; // plain, in memory only
    QString alici; // the maker's error-collection address
    QString gonderenAdi;

    static QString bolum() { return QStringLiteral("HataBildirim"); }
    // The values the build ships with (the maker's endpoints).
    static HataMailAyarlari yerlesik();
    // Build values overridden by Ayarlar.ini; sender name = Company + " - Kavdor".
    static HataMailAyarlari oku(const TProperties& props);
};

// The mail subject of an error report.
inline QString hataMailKonusu() {
    return QStringLiteral("Hata Kaydı");
}

// --------------------------------------------------------- the handler

// The application-wide handler. The main window fills the hooks once; every
// hook is optional.
class THataYakalayici {
public:
    enum class Sonuc {
        BaglantiYenilendi,  // connection-type error; the connection was re-opened
        BaglantiKurulamadi, // connection-type error; BaglantiKontrol failed (program ends)
        Gosterildi,         // logged and the error window was shown
        LogYazilamadi,      // the log could not be written: no window for this error
    };

    struct Kancalar {
        std::function<void()> bekleKapat;                              // closes the wait window
        std::function<QString()> aktifPencereAdi;                      // name of the active window
        std::function<QString()> anaPencereBasligi;                    // the main window's caption
        std::function<bool()> baglantiKontrol;                         // TDataListeModul::BaglantiKontrol
        std::function<void()> bip;                                     // the system default beep
        std::function<void(const HataPencereAlanlari&)> hataPenceresi; // shows TfrmHata modally
    };

    explicit THataYakalayici(Clock& clock);

    Kancalar& kancalar() { return m_kancalar; }
    void setLogDosyasi(const QString& dosya) { m_logDosyasi = dosya; }
    QString logDosyasi() const { return m_logDosyasi; }
    void setVersiyon(const QString& versiyon) { m_versiyon = versiyon; }

    // The handler: closes the wait window, re-opens the connection silently
    // for a connection-type error, otherwise appends the log line and shows
    // the error window. sender is the class name of the object whose event
    // raised the error.
    Sonuc HataYakala(const QString& sender, const HataBilgisi& error);
    Sonuc HataYakala(const QString& sender, std::exception_ptr error);

    // The window fields for an error shown now.
    HataPencereAlanlari alanlar(const QString& sender, const HataBilgisi& error) const;

private:
    Clock& m_clock;
    Kancalar m_kancalar;
    QString m_logDosyasi;
    QString m_versiyon;
};

// ------------------------------------------- the error explanation window

// "Tekrar Dene" of the error explanation window: the failed transfer of the
// order is taken up again (ONAYLANMIS back to 'H').
Result<void> siparisiTekrarDene(const QSqlDatabase& db, int siparisNo);
