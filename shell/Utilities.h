#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QTime>

#include <optional>
#include <stdexcept>

// Free-standing operations shared by the whole client: amount in words,
// Turkish letter mapping, the program's radix-64 text form, the password
// digest, the cipher of stored connection values, the version text, small
// network probes, ini access and a few text helpers. Everything that touches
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

// ------------------------------------------------------------ text forms

// Replaces the six Turkish letters by the Windows-1252 letters with the same
// byte value (Ş→Þ, ş→þ, İ→Ý, ı→ý, Ğ→Ð, ğ→ð); everything else stays.
QString mapTurkishLetters(const QString& text);

// The program's radix-64 alphabet: digits, upper-case, lower-case, '+', '-'.
extern const char kRadix64Alphabet[65];

// Bytes to radix-64 text: 6 bits per character, most significant first, the
// last group padded with zero bits, no padding characters.
QString radix64EncodeBytes(QByteArrayView bytes);
// Radix-64 text to bytes; stops at the first character outside the alphabet
// (for example '='); leftover bits shorter than a byte are dropped.
QByteArray radix64DecodeBytes(QStringView text);
// Text forms: the text's CP1254 bytes (characters without a CP1254 form, and
// so every character above 255 that is not a CP1254 letter, become '?').
QString radix64Encode(const QString& text);
QString radix64Decode(const QString& text);

// MD5 of the text's CP1254 bytes as 32 upper-case hexadecimal digits.
QString passwordDigest(const QString& text);

// Cipher of stored connection values: two-key Triple DES in ECB mode over the
// text's CP1254 bytes; the final block (always present) carries the remaining
// 0..7 bytes, zero-filled, with their count in its last byte; the result is
// standard Base64. The 16-byte key is MD5 of the radix-64-decoded program key
// and is derived on every call, never kept.
QString encipher(const QString& text, const QString& programKey);
// Inverse of encipher. std::nullopt when the input is not Base64, not a
// whole number of blocks, or its final block is malformed (wrong key).
std::optional<QString> tryDecipher(const QString& cipherText, const QString& programKey);
// Like tryDecipher, but an empty text on any failure.
QString decipher(const QString& cipherText, const QString& programKey);

// ---------------------------------------------------------- the program

// "%d.%d.%d.%d" version of an executable. For the running executable this is
// the version the build carries; for another file the version the platform can
// read from it (Windows version resource), else an empty text.
QString SurumMetni(const QString& executablePath);
// The running build's version text.
QString buildVersionText();

// ---------------------------------------------------------------- network
// None of these throws; each gives its negative result on any failure and is
// bounded by its time-out. They run a local event loop when an application
// object exists; without one they give the negative result at once.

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
