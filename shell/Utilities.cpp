#include "Utilities.h"

#include "BuiltInKeys.h"
#include "Codepage.h"
#include "Platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTcpSocket>
#include <QTimer>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <string_view>

// ---------------------------------------------------------------- amounts

AmountError::AmountError(const QString& message)
    : std::invalid_argument(message.toStdString())
    , m_message(message) {}

namespace {

constexpr std::array<const char16_t*, 10> kOnes = {u"",    u"BİR",  u"İKİ",  u"ÜÇ",    u"DÖRT",
                                                   u"BEŞ", u"ALTI", u"YEDİ", u"SEKİZ", u"DOKUZ"};
constexpr std::array<const char16_t*, 10> kTens = {u"",     u"ON",     u"YİRMİ",  u"OTUZ",   u"KIRK",
                                                   u"ELLİ", u"ALTMIŞ", u"YETMİŞ", u"SEKSEN", u"DOKSAN"};
// Scale of each of the six three-digit groups, from the left.
constexpr std::array<const char16_t*, 6> kScales = {u"KATRİLYON", u"TRİLYON", u"MİLYAR",
                                                    u"MİLYON",    u"BİN",     u""};

int digitAt(const QString& digits, qsizetype i) {
    const QChar c = digits.at(i);
    return c.isDigit() ? c.digitValue() : 0;
}

QString word(const char16_t* w) {
    return QString::fromUtf16(w);
}

// amount (finite, >= 0) rounded to 15 significant digits, written in fixed
// notation with '.' and without trailing fraction zeros ("0.8", "12.345",
// "123456789012346000"). Empty when the number cannot be written.
QString fifteenDigitText(double amount) {
    std::array<char, 64> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), amount,
                                         std::chars_format::scientific, 14);
    if (ec != std::errc())
        return QString();
    const std::string_view sci(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    const std::size_t e = sci.find('e');
    if (e == std::string_view::npos)
        return QString();
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c >= '0' && c <= '9')
            digits += c;
    int exponent = 0;
    const std::string_view expText = sci.substr(e + 1);
    const char* expBegin = expText.data() + (expText.front() == '+' ? 1 : 0);
    if (std::from_chars(expBegin, expText.data() + expText.size(), exponent).ec != std::errc())
        return QString();
    // digits = d0 d1 ... d14, value = d0.d1...d14 * 10^exponent
    std::string integer;
    std::string fraction;
    const int pointAt = exponent + 1; // digits before the decimal point
    if (pointAt <= 0) {
        integer = "0";
        fraction = std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
        integer = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        integer = digits.substr(0, static_cast<std::size_t>(pointAt));
        fraction = digits.substr(static_cast<std::size_t>(pointAt));
    }
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string result = integer;
    if (!fraction.empty())
        result += '.' + fraction;
    return QString::fromLatin1(result.data(), static_cast<qsizetype>(result.size()));
}

} // namespace

QString amountInWords(double amount, int mode, QChar decimalSeparator) {
    if (!std::isfinite(amount))
        throw AmountError(QStringLiteral("Tutar yazıya çevrilemez: geçerli bir sayı değil"));
    if (amount < 0)
        throw AmountError(QStringLiteral("Negatif tutar yazıya çevrilemez: %1").arg(amount, 0, 'f'));
    if (amount >= 1e18)
        throw AmountError(
            QStringLiteral("Tutar yazıya çevrilemeyecek kadar büyük: %1").arg(amount, 0, 'f', 0));
    if (mode < TutarLiraKurus || mode > TutarKurus)
        return QString();
    if (amount == 0)
        amount = 0.0; // no "-0"

    // 1. Decimal text of 15 significant digits (the digits a double carries
    //    reliably), fixed notation, no trailing zeros: 0.7 + 0.1 is "0,8".
    QString text = fifteenDigitText(amount);
    if (text.isEmpty())
        throw AmountError(QStringLiteral("Tutar yazıya çevrilemez"));
    text.replace(QLatin1Char('.'), decimalSeparator);
    qsizetype separator = text.indexOf(decimalSeparator);
    if (separator < 0) {
        separator = text.size();
        text += decimalSeparator + QStringLiteral("00");
    }

    // 2. Lira and kuruş digits.
    const QString lira = text.left(separator).trimmed().rightJustified(18, QLatin1Char('0'));
    const QString kurus = text.mid(separator + 1, 2).trimmed().leftJustified(2, QLatin1Char('0'));

    // 3.-5. Six groups of three digits with their scale words.
    QString liraWords;
    for (int g = 0; g < 6; ++g) {
        const int hundreds = digitAt(lira, g * 3);
        const int tens = digitAt(lira, g * 3 + 1);
        const int ones = digitAt(lira, g * 3 + 2);
        QString group;
        if (hundreds == 1)
            group += QStringLiteral("YÜZ");
        else if (hundreds > 1)
            group += word(kOnes[hundreds]) + QStringLiteral("YÜZ");
        group += word(kTens[tens]);
        group += word(kOnes[ones]);
        if (!group.isEmpty())
            group += word(kScales[g]);
        if (g == 4 && group == QStringLiteral("BİRBİN"))
            group = QStringLiteral("BİN");
        liraWords += group;
    }

    // 6. Kuruş words.
    const QString kurusWords = word(kTens[digitAt(kurus, 0)]) + word(kOnes[digitAt(kurus, 1)]);

    // 7.
    switch (mode) {
    case TutarLiraKurus:
        return liraWords + QStringLiteral(".TL / ") + kurusWords + QStringLiteral(".KR ");
    case TutarLira:
        return liraWords + QStringLiteral(".TL ");
    default:
        return kurusWords + QStringLiteral(".KR ");
    }
}

// ------------------------------------------------------------ text forms

QString mapTurkishLetters(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        switch (c.unicode()) {
        case u'Ş':
            c = QChar(u'Þ');
            break;
        case u'ş':
            c = QChar(u'þ');
            break;
        case u'İ':
            c = QChar(u'Ý');
            break;
        case u'ı':
            c = QChar(u'ý');
            break;
        case u'Ğ':
            c = QChar(u'Ð');
            break;
        case u'ğ':
            c = QChar(u'ð');
            break;
        default:
            break;
        }
    }
    return out;
}

const char kRadix64Alphabet[65] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-";

namespace {

struct Radix64Table {
    std::array<signed char, 128> value{};
    constexpr Radix64Table() {
        for (auto& v : value)
            v = -1;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kRadix64Alphabet[i])] = static_cast<signed char>(i);
    }
};

} // namespace

QString radix64EncodeBytes(QByteArrayView bytes) {
    QString out;
    out.reserve((bytes.size() * 4 + 2) / 3);
    quint32 pending = 0;
    int bits = 0;
    for (const char b : bytes) {
        pending = (pending << 8) | static_cast<unsigned char>(b);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.append(QLatin1Char(kRadix64Alphabet[(pending >> bits) & 0x3F]));
        }
        pending &= (1u << bits) - 1;
    }
    if (bits > 0)
        out.append(QLatin1Char(kRadix64Alphabet[(pending << (6 - bits)) & 0x3F]));
    return out;
}

QByteArray radix64DecodeBytes(QStringView text) {
    static const Radix64Table table;
    QByteArray out;
    out.reserve(text.size() * 3 / 4 + 1);
    quint32 pending = 0;
    int bits = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const int v = u < 128 ? table.value[u] : -1;
        if (v < 0)
            break;
        pending = (pending << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(static_cast<char>((pending >> bits) & 0xFF));
        }
        pending &= (1u << bits) - 1;
    }
    return out;
}

QString radix64Encode(const QString& text) {
    return radix64EncodeBytes(codepage::toCp1254(text));
}

QString radix64Decode(const QString& text) {
    return codepage::fromCp1254(radix64DecodeBytes(text));
}

QString passwordDigest(const QString& text) {
    const QByteArray bytes = codepage::toCp1254(text);
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.constData(), size_t(bytes.size()), md, &length, EVP_md5(), nullptr) != 1 ||
        length != 16)
        return QString();
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(length)).toHex().toUpper());
}

// ---------------------------------------------------------------- cipher

namespace {

constexpr qsizetype kMaxCipherInput = INT_MAX / 2;

// The 16-byte two-key Triple DES key (K1 = first 8 bytes, K2 = last 8),
// wiped when it goes out of scope.
struct CipherKey {
    unsigned char bytes[16] = {};
    bool valid = false;

    explicit CipherKey(const QString& programKey) {
        QByteArray seed = radix64DecodeBytes(programKey);
        unsigned int length = 0;
        valid = EVP_Digest(seed.constData(), size_t(seed.size()), bytes, &length, EVP_md5(), nullptr) == 1 &&
                length == 16;
        OPENSSL_cleanse(seed.data(), size_t(seed.size()));
    }
    ~CipherKey() { OPENSSL_cleanse(bytes, sizeof bytes); }
    CipherKey(const CipherKey&) = delete;
    CipherKey& operator=(const CipherKey&) = delete;
};

// Two-key Triple DES, ECB, no padding; input is a whole number of blocks.
bool tripleDes(bool encrypt, const CipherKey& key, const QByteArray& in, QByteArray& out) {
    if (!key.valid || in.size() % 8 != 0 || in.size() > kMaxCipherInput)
        return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx)
        return false;
    out.resize(in.size() + 8);
    int written = 0;
    int final = 0;
    auto* outBytes = reinterpret_cast<unsigned char*>(out.data());
    const bool ok =
        EVP_CipherInit_ex(ctx, EVP_des_ede_ecb(), nullptr, key.bytes, nullptr, encrypt ? 1 : 0) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, 0) == 1 &&
        EVP_CipherUpdate(ctx, outBytes, &written, reinterpret_cast<const unsigned char*>(in.constData()),
                         int(in.size())) == 1 &&
        EVP_CipherFinal_ex(ctx, outBytes + written, &final) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok) {
        out.clear();
        return false;
    }
    out.resize(written + final);
    return true;
}

} // namespace

QString encipher(const QString& text, const QString& programKey) {
    QByteArray plain = codepage::toCp1254(text);
    if (plain.size() > kMaxCipherInput)
        return QString();
    const qsizetype whole = plain.size() - plain.size() % 8;
    const int rest = int(plain.size() - whole);
    // The final block: the remaining bytes, zero-filled, their count last.
    plain.resize(whole + 8, '\0');
    plain[whole + 7] = char(rest);

    const CipherKey key(programKey);
    QByteArray encrypted;
    const bool ok = tripleDes(true, key, plain, encrypted);
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return ok ? QString::fromLatin1(encrypted.toBase64()) : QString();
}

std::optional<QString> tryDecipher(const QString& cipherText, const QString& programKey) {
    const QString trimmed = cipherText.trimmed();
    if (trimmed.size() > kMaxCipherInput)
        return std::nullopt;
    for (const QChar c : trimmed)
        if (c.unicode() > 127)
            return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(trimmed.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() % 8 != 0)
        return std::nullopt;

    const CipherKey key(programKey);
    QByteArray plain;
    if (!tripleDes(false, key, decoded.decoded, plain))
        return std::nullopt;
    const qsizetype last = plain.size() - 8;
    const int count = static_cast<unsigned char>(plain.at(plain.size() - 1));
    bool ok = count <= 7;
    for (qsizetype i = last + count; ok && i < plain.size() - 1; ++i)
        ok = plain.at(i) == '\0';
    std::optional<QString> result;
    if (ok)
        result = codepage::fromCp1254(QByteArrayView(plain).first(last + count));
    OPENSSL_cleanse(plain.data(), size_t(plain.size()));
    return result;
}

QString decipher(const QString& cipherText, const QString& programKey) {
    return tryDecipher(cipherText, programKey).value_or(QString());
}

// ---------------------------------------------------------- the program

QString buildVersionText() {
    return QString::asprintf("%d.%d.%d.%d", APP_VERSION_MAJOR, APP_VERSION_MINOR, APP_VERSION_PATCH,
                             APP_VERSION_TWEAK);
}

QString SurumMetni(const QString& executablePath) {
    if (executablePath.isEmpty())
        return QString();
    const QFileInfo file(executablePath);
    if (!file.isFile())
        return QString();
    if (QCoreApplication::instance()) {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        if (!self.isEmpty() && file.canonicalFilePath() == self)
            return buildVersionText();
    }
    return platform::fileVersion(file.absoluteFilePath());
}

// ---------------------------------------------------------------- network

namespace {

struct HttpAnswer {
    bool answered = false; // headers (or the whole reply) arrived in time
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::UnknownNetworkError;
    QByteArray body;
};

// One GET, bounded by timeoutMs overall; headersOnly stops as soon as the
// status line is known.
HttpAnswer httpGet(const QUrl& url, int timeoutMs, bool followRedirects, bool headersOnly) {
    HttpAnswer answer;
    if (!QCoreApplication::instance() || !url.isValid() || url.host().isEmpty())
        return answer;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("InetURL:/1.0"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                         : QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);

    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (headersOnly)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.status = status.isValid() ? status.toInt() : 0;
    answer.answered = reply->isFinished() || (headersOnly && answer.status != 0);
    answer.error = reply->isFinished() ? reply->error() : QNetworkReply::NoError;
    if (reply->isFinished())
        answer.body = reply->read(64 * 1024);
    reply->abort();
    delete reply;
    return answer;
}

} // namespace

bool urlExists(const QString& address, int timeoutMs) {
    QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    if (!text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) &&
        !text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    const HttpAnswer answer = httpGet(QUrl(text, QUrl::StrictMode), timeoutMs, false, true);
    return answer.answered && (answer.status == 200 || answer.status == 302);
}

QString publicIp(const QString& url, int timeoutMs) {
    const QString address = url.isEmpty() ? appKeys().publicIpUrl : url;
    const HttpAnswer answer = httpGet(QUrl(address, QUrl::StrictMode), timeoutMs, true, false);
    if (!answer.answered || answer.error != QNetworkReply::NoError || answer.status < 200 ||
        answer.status > 299)
        return QString();
    return QString::fromUtf8(answer.body.left(256)).trimmed().left(20);
}

bool tcpPortOpen(const QString& host, quint16 port, int timeoutMs) {
    if (host.trimmed().isEmpty() || port == 0)
        return false;
    QTcpSocket socket;
    bool connected = false;
    if (QCoreApplication::instance()) {
        // Asynchronous, so that the name lookup is bounded by the time-out too.
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        socket.connectToHost(host.trimmed(), port);
        deadline.start(timeoutMs);
        if (socket.state() != QAbstractSocket::ConnectedState &&
            socket.state() != QAbstractSocket::UnconnectedState)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        socket.connectToHost(host.trimmed(), port);
        socket.waitForConnected(timeoutMs);
    }
    connected = socket.state() == QAbstractSocket::ConnectedState;
    socket.abort();
    return connected;
}

// -------------------------------------------------------------- ini files

namespace {

QString& iniFolderOverride() {
    static QString folder;
    return folder;
}

QString iniPath(const QString& fileName) {
    if (QFileInfo(fileName).isAbsolute())
        return fileName;
    return QDir(iniFolder()).filePath(fileName);
}

// Section and key names of Windows ini files are case-insensitive: find the
// spelling the file already uses, or keep the one asked for.
QString iniKey(QSettings& settings, const QString& section, const QString& key) {
    QString sectionName = section;
    const QStringList groups = settings.childGroups();
    for (const QString& g : groups)
        if (g.compare(section, Qt::CaseInsensitive) == 0) {
            sectionName = g;
            break;
        }
    QString keyName = key;
    settings.beginGroup(sectionName);
    const QStringList keys = settings.childKeys();
    settings.endGroup();
    if (!keys.contains(key))
        for (const QString& k : keys)
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                keyName = k;
                break;
            }
    return sectionName + QLatin1Char('/') + keyName;
}

} // namespace

QString iniFolder() {
    if (!iniFolderOverride().isEmpty())
        return iniFolderOverride();
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

void setIniFolder(const QString& folder) {
    iniFolderOverride() = folder;
}

QString iniRead(const QString& fileName, const QString& section, const QString& key,
                const QString& defaultValue) {
    const QString path = iniPath(fileName);
    const QFileInfo info(path);
    if (!info.exists())
        return defaultValue; // a missing file is not an error: every key has its default
    bool readable = info.isFile();
    if (readable) {
        QFile probe(path);
        readable = probe.open(QIODevice::ReadOnly);
    }
    QVariant value;
    if (readable) {
        QSettings settings(path, QSettings::IniFormat);
        readable = settings.status() == QSettings::NoError;
        if (readable)
            value = settings.value(iniKey(settings, section, key));
    }
    if (!readable) {
        platform::showSystemError(QStringLiteral("Hata"), QStringLiteral("Ini dosyadan okunamadı"));
        return defaultValue;
    }
    if (!value.isValid())
        return defaultValue;
    // An unquoted value with commas comes back as a list: it is one text here.
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

bool iniWrite(const QString& fileName, const QString& section, const QString& key, const QString& value) {
    const QString path = iniPath(fileName);
    const QFileInfo info(path);
    if ((info.exists() && !info.isFile()) || !QFileInfo(info.absolutePath()).isDir())
        return false;
    QSettings settings(path, QSettings::IniFormat);
    if (!settings.isWritable())
        return false;
    settings.setValue(iniKey(settings, section, key), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// ------------------------------------------------------------- small ones

void replaceChar(QString& text, QChar from, QChar to) {
    text.replace(from, to);
}

double TimeToMinute(const QTime& time) {
    if (!time.isValid())
        return 0;
    return time.hour() * 60.0 + time.minute();
}
