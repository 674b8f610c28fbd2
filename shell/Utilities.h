#pragma once

#include "TextForms.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QTime>
#include <QUrl>

#include <optional>
#include <stdexcept>

// Free-standing operations shared by the whole client: amount in words,
// small network probes, ini access and a few text helpers; the text forms
// shared with the stand-in server (Turkish letter mapping, radix-64, the
// password digest, the cipher of stored connection values, the version
// text) are in TextForms.h. Everything that touches
// the operating system goes through Platform.h; the message and question
// boxes are MesajGoster/OnayAl in Messages.h.
//
// Text-to-byte conversions use the Windows-1254 code page (the system's 8-bit
// code page of the dealers' machines): characters without a CP1254 form
// become '?'. See docs/utilities.md for the decisions behind each operation.

// ---------------------------------------------------------------- amounts

// Raised for amounts that cannot be written in words: negative, not a
// number, infinite, or 10^18 and more (the lira part has 18 digits).
class AmountError : public std::invalid_argument {
public:
    explicit AmountError(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

enum TutarYaziModu : int {
    TutarLiraKurus = 0, // "….TL / ….KR "
    TutarLira = 1,      // "….TL "
    TutarKurus = 2,     // "….KR "
};

// The amount in upper-case Turkish words as printed on invoices, for example
// 1234.5 in mode 0 gives "BİNİKİYÜZOTUZDÖRT.TL / ELLİ.KR ". The kuruş are the
// first two digits after the separator of the amount written with 15
// significant digits (0.7 + 0.1 is "0,8", so 80 kuruş; no rounding to kuruş:
// 12.345 gives 34 kuruş). decimalSeparator is the separator of the
// decimal text (the Turkish ','); it does not change the result for any
// finite amount. A mode other than 0, 1, 2 gives an empty text.
// Throws AmountError for negative, non-finite and too large (>= 10^18) amounts.
QString amountInWords(double amount, int mode, QChar decimalSeparator = QLatin1Char(','));

// ---------------------------------------------------------- the program

// "%d.%d.%d.%d" version of an executable. For the running executable this is
// the version the build carries; for another file the version the platform can
// read from it (Windows version resource), else an empty text.
QString SurumMetni(const QString& executablePath);

// ---------------------------------------------------------------- network
// None of these throws; each gives its negative result on any failure and is
// bounded by its time-out. They run a local event loop when an application
// object exists; without one they give the negative result at once.

// One blocking HTTP GET, bounded by timeoutMs overall; it runs a local event
// loop that holds back user input. Sent as "InetURL:/1.0", never from or into
// a cache.
struct HttpRequest {
    int timeoutMs = 5000;
    bool followRedirects = false; // never from https to http
    int maxRedirects = 50;
    bool headersOnly = false;    // stop as soon as the status line is known
    qint64 maxBytes = 64 * 1024; // of the body
};
struct HttpAnswer {
    bool answered = false; // finished, or (headersOnly) the status is known
    bool failed = false;   // finished with a network error
    int status = 0;        // HTTP status; 0 when none arrived
    QByteArray body;
};
HttpAnswer httpGet(const QUrl& url, const HttpRequest& request);

// True when the address answers with HTTP status 200 or 302. Without a scheme
// "http://" is put in front. Redirects are not followed; no cache is used.
bool urlExists(const QString& address, int timeoutMs = 5000);
// The caller's public IP address as returned in plain text by the service at
// url (default: the PublicIpUrl setting, see AppKeys): at most 20 characters,
// trimmed; empty on any failure.
QString publicIp(const QString& url = QString(), int timeoutMs = 5000);
// True when a TCP connection to host:port opens within the time-out; the
// connection is closed again at once.
bool tcpPortOpen(const QString& host, quint16 port, int timeoutMs = 3000);

// -------------------------------------------------------------- ini files

// Folder of the ini files: the executable's folder unless overridden (tests).
QString iniFolder();
// Sets the folder; an empty text restores the executable's folder.
void setIniFolder(const QString& folder);

// Value of section/key of the ini file fileName (in iniFolder(), or the path
// itself when absolute), or defaultValue when absent. When the file exists
// but cannot be read, the system error box "Ini dosyadan okunamadı" titled
// "Hata" is shown (platform::showSystemError) and defaultValue is returned.
QString iniRead(const QString& fileName, const QString& section, const QString& key,
                const QString& defaultValue = QString());
// Writes section/key; true on success, false (silently) on failure.
bool iniWrite(const QString& fileName, const QString& section, const QString& key, const QString& value);

// ------------------------------------------------------------- small ones

// Replaces every occurrence of from by to in text.
void replaceChar(QString& text, QChar from, QChar to);

// Hours × 60 + minutes of the time of day; seconds dropped; 0 for an invalid time.
double TimeToMinute(const QTime& time);
