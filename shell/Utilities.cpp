/*
 * Spells a money amount in words as lira and kuruş, finds an executable's version text, probes
 * HTTP addresses and TCP ports, and reads and writes ini files. amountInWords writes the double as
 * 15 significant digits in fixed notation, pads the integer part to six three-digit groups and
 * spells each group with its scale. The network helpers run a local QEventLoop with a single-shot
 * deadline, so they return within their time-out while ignoring user input. The ini helpers
 * resolve relative names against an overridable folder and match section and key names
 * case-insensitively.
 */
#include "Utilities.h"

#include "BuiltInKeys.h"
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

// Indexed by digit; index 0 is empty so a zero digit adds nothing.
constexpr std::array<const char16_t*, 10> kOnes = {u"",    u"BİR",  u"İKİ",  u"ÜÇ",    u"DÖRT",
                                                   u"BEŞ", u"ALTI", u"YEDİ", u"SEKİZ", u"DOKUZ"};
constexpr std::array<const char16_t*, 10> kTens = {u"",     u"ON",     u"YİRMİ",  u"OTUZ",   u"KIRK",
                                                   u"ELLİ", u"ALTMIŞ", u"YETMİŞ", u"SEKSEN", u"DOKSAN"};
// Scale of each of the six three-digit groups, from the left.
constexpr std::array<const char16_t*, 6> kScales = {u"KATRİLYON", u"TRİLYON", u"MİLYAR",
                                                    u"MİLYON",    u"BİN",     u""};

// A non-digit character reads as 0.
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
    // Scientific format with 14 digits after the point gives exactly 15 significant digits; 0.8
    // prints as "8.00000000000000e-01".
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
    // from_chars does not accept a leading '+', so it is skipped.
    const char* expBegin = expText.data() + (expText.front() == '+' ? 1 : 0);
    if (std::from_chars(expBegin, expText.data() + expText.size(), exponent).ec != std::errc())
        return QString();
    // digits = d0 d1 ... d14, value = d0.d1...d14 * 10^exponent
    std::string integer;
    std::string fraction;
    const int pointAt = exponent + 1; // digits before the decimal point
    // Three placements of the point. For 0.8 the exponent is -1, so pointAt is 0: integer "0",
    // fraction all digits. For 12.345 the exponent is 1: "12" | "345000000000". Large numbers get
    // padded with zeros.
    if (pointAt <= 0) {
        integer = "0";
        fraction = std::string(static_cast<std::size_t>(-pointAt), '0') + digits;
    } else if (pointAt >= static_cast<int>(digits.size())) {
        integer = digits + std::string(static_cast<std::size_t>(pointAt) - digits.size(), '0');
    } else {
        integer = digits.substr(0, static_cast<std::size_t>(pointAt));
        fraction = digits.substr(static_cast<std::size_t>(pointAt));
    }
    // "800000000000000" trims to "8", giving "0.8"; an all-zero fraction vanishes, so whole
    // numbers get no point.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    std::string result = integer;
    if (!fraction.empty())
        result += '.' + fraction;
    return QString::fromLatin1(result.data(), static_cast<qsizetype>(result.size()));
}

} // namespace

// Non-finite, negative and 1e18-or-more amounts throw AmountError, because six groups hold at most
// 18 integer digits. An unknown mode gives an empty text instead.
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
    // With ',' as separator, 1234.5 becomes "1234,5"; a whole number gets ",00" appended so the
    // kuruş part always exists.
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
    // Group g covers lira digits 3g to 3g+2 and takes the scale kScales[g]. An all-zero group adds
    // nothing, not even its scale.
    for (int g = 0; g < 6; ++g) {
        const int hundreds = digitAt(lira, g * 3);
        const int tens = digitAt(lira, g * 3 + 1);
        const int ones = digitAt(lira, g * 3 + 2);
        QString group;
        // A hundreds digit of 1 is said as a bare YÜZ.
        if (hundreds == 1)
            group += QStringLiteral("YÜZ");
        else if (hundreds > 1)
            group += word(kOnes[hundreds]) + QStringLiteral("YÜZ");
        group += word(kTens[tens]);
        group += word(kOnes[ones]);
        if (!group.isEmpty())
            group += word(kScales[g]);
        // A lone one in the thousands group is just BİN, while 21000 keeps YİRMİBİRBİN.
        if (g == 4 && group == QStringLiteral("BİRBİN"))
            group = QStringLiteral("BİN");
        liraWords += group;
    }

    // 6. Kuruş words.
    const QString kurusWords = word(kTens[digitAt(kurus, 0)]) + word(kOnes[digitAt(kurus, 1)]);

    // 7.
    switch (mode) {
    // 1234.5 gives "BİNİKİYÜZOTUZDÖRT.TL / ELLİ.KR "; an amount of 0 gives ".TL / .KR " with no
    // words.
    case TutarLiraKurus:
        return liraWords + QStringLiteral(".TL / ") + kurusWords + QStringLiteral(".KR ");
    case TutarLira:
        return liraWords + QStringLiteral(".TL ");
    default:
        return kurusWords + QStringLiteral(".KR ");
    }
}

// ---------------------------------------------------------- the program

QString SurumMetni(const QString& executablePath) {
    if (executablePath.isEmpty())
        return QString();
    const QFileInfo file(executablePath);
    if (!file.isFile())
        return QString();
    // When the path resolves to the running executable, the build's own version text is used
    // instead of platform::fileVersion.
    if (QCoreApplication::instance()) {
        const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        if (!self.isEmpty() && file.canonicalFilePath() == self)
            return buildVersionText();
    }
    return platform::fileVersion(file.absoluteFilePath());
}

// ---------------------------------------------------------------- network

HttpAnswer httpGet(const QUrl& url, const HttpRequest& options) {
    HttpAnswer answer;
    // No request is made without an application instance or a host; the answer keeps its defaults.
    if (!QCoreApplication::instance() || !url.isValid() || url.host().isEmpty())
        return answer;

    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("InetURL:/1.0"));
    // The cache is off both ways, so every call reaches the server.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Redirects are followed only when asked, and never from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         options.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                 : QNetworkRequest::ManualRedirectPolicy);
    request.setMaximumRedirectsAllowed(options.maxRedirects);
    request.setTransferTimeout(options.timeoutMs);

    // The local loop quits on finish, at the deadline, or for headersOnly on the first metadata,
    // which is when the status code is known.
    QNetworkReply* reply = manager.get(request);
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (options.headersOnly)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
    deadline.start(options.timeoutMs);
    // A reply that is already finished skips the loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    answer.status = status.isValid() ? status.toInt() : 0;
    // A deadline that passes before any answer leaves both answered and failed false; failed is
    // set only for a finished reply with an error.
    answer.answered = reply->isFinished() || (options.headersOnly && answer.status != 0);
    answer.failed = reply->isFinished() && reply->error() != QNetworkReply::NoError;
    if (reply->isFinished())
        answer.body = reply->read(options.maxBytes);
    // abort() stops a still-running transfer before the reply is deleted; the manager is local
    // too, so nothing outlives the call.
    reply->abort();
    delete reply;
    return answer;
}

bool urlExists(const QString& address, int timeoutMs) {
    QString text = address.trimmed();
    if (text.isEmpty())
        return false;
    if (!text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) &&
        !text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        text.prepend(QStringLiteral("http://"));
    HttpRequest options;
    options.timeoutMs = timeoutMs;
    options.headersOnly = true;
    const HttpAnswer answer = httpGet(QUrl(text, QUrl::StrictMode), options);
    // Redirects are not followed, so a 302 counts as present along with 200.
    return answer.answered && (answer.status == 200 || answer.status == 302);
}

QString publicIp(const QString& url, int timeoutMs) {
    // An empty url means the address from appKeys().
    const QString address = url.isEmpty() ? appKeys().publicIpUrl : url;
    HttpRequest options;
    options.timeoutMs = timeoutMs;
    options.followRedirects = true;
    const HttpAnswer answer = httpGet(QUrl(address, QUrl::StrictMode), options);
    // Only a finished reply with a 2xx status counts; its first 256 bytes are decoded, trimmed and
    // cut to 20 characters.
    if (!answer.answered || answer.failed || answer.status < 200 || answer.status > 299)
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
        // The loop runs only while the socket is still looking up or connecting; a socket already
        // connected or already failed has its final state.
        if (socket.state() != QAbstractSocket::ConnectedState &&
            socket.state() != QAbstractSocket::UnconnectedState)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        // Without an application instance no event loop can run, so the blocking wait is used
        // instead.
        socket.connectToHost(host.trimmed(), port);
        socket.waitForConnected(timeoutMs);
    }
    connected = socket.state() == QAbstractSocket::ConnectedState;
    // The result is read before abort() closes the socket at once.
    socket.abort();
    return connected;
}

// -------------------------------------------------------------- ini files

namespace {

// Empty until setIniFolder sets it; empty means no override.
QString& iniFolderOverride() {
    static QString folder;
    return folder;
}

// Absolute names are used as given; others are joined to iniFolder().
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
    // An exact key match keeps the spelling asked for; otherwise the first case-insensitive match
    // in the file wins.
    if (!keys.contains(key))
        for (const QString& k : keys)
            if (k.compare(key, Qt::CaseInsensitive) == 0) {
                keyName = k;
                break;
            }
    return sectionName + QLatin1Char('/') + keyName;
}

} // namespace

// Override first, then the executable's folder, or the working folder when no application instance
// exists.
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
    // A path that exists but is not a file, cannot be opened or fails to parse shows a system
    // error and returns the default. A missing key returns the default with no message.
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
    // Fails without writing when the path names a directory or its folder does not exist.
    if ((info.exists() && !info.isFile()) || !QFileInfo(info.absolutePath()).isDir())
        return false;
    QSettings settings(path, QSettings::IniFormat);
    if (!settings.isWritable())
        return false;
    settings.setValue(iniKey(settings, section, key), value);
    // sync() writes the file now, so the returned status covers the write.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

// ------------------------------------------------------------- small ones

void replaceChar(QString& text, QChar from, QChar to) {
    text.replace(from, to);
}

// An invalid time counts as 0, and seconds are ignored: 13:45:59 gives 825.
double TimeToMinute(const QTime& time) {
    if (!time.isValid())
        return 0;
    return time.hour() * 60.0 + time.minute();
}
