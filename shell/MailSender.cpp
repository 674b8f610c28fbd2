/*
 * Builds one MIME message in ISO-8859-9 and hands it to libcurl's SMTP upload. SendMesaj checks
 * the host and both addresses, then composes the message through message(). message() uses
 * encodedWord, displayName, rfc2822Date and base64Lines, and readPayload streams the result out of
 * a Payload buffer. The helpers in the anonymous namespace stay internal, while the static members
 * are public so the formatting can be checked without sending. The credentials are copied into
 * local byte arrays only for the duration of the call, and the password copy is zero-filled
 * afterwards.
 */
#include "MailSender.h"

#include <QHostAddress>
#include <QLocale>
#include <QRandomGenerator>
#include <QTimeZone>

#include <curl/curl.h>

#include <cstring>
#include <mutex>

namespace {

void curlOnce() {
    // call_once makes libcurl's global init run a single time per process, before the first
    // handle, however many senders are created.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The upload cursor. libcurl calls readPayload repeatedly, and offset records how much of data has
// already been handed over.
struct Payload {
    QByteArray data;
    qsizetype offset = 0;
};

size_t readPayload(char* buffer, size_t size, size_t count, void* user) {
    auto* p = static_cast<Payload*>(user);
    const size_t room = size * count;
    const qsizetype left = p->data.size() - p->offset;
    // Returning 0 tells libcurl that the upload is finished.
    if (room == 0 || left <= 0)
        return 0;
    // Each call copies at most one buffer's room. For example, 70000 bytes with a 65536-byte
    // buffer go out as 65536 and then 4464.
    const size_t n = qMin(room, size_t(left));
    std::memcpy(buffer, p->data.constData() + p->offset, n);
    p->offset += qsizetype(n);
    return n;
}

// Matches localhost by name, or any literal that QHostAddress parses as a loopback address. Other
// host names parse as null and count as remote.
bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QByteArray rfc2822Date(const QDateTime& date) {
    const QDateTime local = date.isValid() ? date : QDateTime::currentDateTime();
    // The offset is in minutes: +10800 seconds gives 180 and the zone +0300, and -330 minutes
    // gives -0530.
    const int offset = local.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(absOffset / 60, 2, 10, QLatin1Char('0'))
                             .arg(absOffset % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names in English, whatever the system language is.
    return (QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + zone).toLatin1();
}

// A display name: an encoded word when it is not plain ASCII, else a quoted
// string.
QByteArray displayName(const QString& name) {
    // An encoded word is returned as it is, because quoting would break it. Plain text is quoted
    // with backslash escapes, so Ali "X" becomes "Ali \"X\"".
    const QByteArray word = TMailSend::encodedWord(name);
    if (word.startsWith("=?"))
        return word;
    QByteArray quoted = "\"";
    for (const char c : word) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    // Each line holds 76 base64 characters and ends in CRLF. The reserve counts two bytes per full
    // line plus room for the last line's ending.
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

} // namespace

// Host and user name are trimmed; the sender name and password are kept verbatim.
TMailSend::TMailSend(const QString& host, const QString& senderName, const QString& password,
                     const QString& userName)
    : m_host(host.trimmed())
    , m_senderName(senderName)
    , m_password(password)
    , m_userName(userName.trimmed()) {}

TMailSend::~TMailSend() {
    // The password does not outlive the sender in this object's memory.
    m_password.fill(QLatin1Char('\0'));
}

void TMailSend::setTimeouts(int connectSeconds, int totalSeconds) {
    m_connectTimeout = connectSeconds;
    m_totalTimeout = totalSeconds;
}

QByteArray TMailSend::toIso88599(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        // The six Turkish letters are given their single-byte ISO-8859-9 forms.
        case u'Ğ':
            out.append(char(0xD0));
            continue;
        case u'İ':
            out.append(char(0xDD));
            continue;
        case u'Ş':
            out.append(char(0xDE));
            continue;
        case u'ğ':
            out.append(char(0xF0));
            continue;
        case u'ı':
            out.append(char(0xFD));
            continue;
        case u'ş':
            out.append(char(0xFE));
            continue;
        default:
            break;
        }
        // Latin-1 apart from the six places the Turkish letters took.
        const bool taken = u == 0xD0 || u == 0xDD || u == 0xDE || u == 0xF0 || u == 0xFD || u == 0xFE;
        // ASCII and the rest of the upper Latin-1 range pass through unchanged. C1 controls, the
        // six displaced Latin-1 characters and anything above U+00FF become '?'.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF && !taken))
            out.append(char(u));
        else
            out.append('?');
    }
    return out;
}

QByteArray TMailSend::encodedWord(const QString& text) {
    bool plain = true;
    // Plain means printable ASCII only, so a tab or newline also forces encoding.
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            plain = false;
    if (plain)
        return text.toLatin1();
    // For example, a subject containing ı is converted to ISO-8859-9, base64-encoded and wrapped
    // as =?iso-8859-9?B?...?=.
    return "=?iso-8859-9?B?" + toIso88599(text).toBase64() + "?=";
}

bool TMailSend::validAddress(const QString& address) {
    // 254 characters is the longest address accepted.
    if (address.isEmpty() || address.size() > 254)
        return false;
    const qsizetype at = address.indexOf(QLatin1Char('@'));
    // Exactly one @ is required, with at least one character on each side.
    if (at <= 0 || at != address.lastIndexOf(QLatin1Char('@')) || at == address.size() - 1)
        return false;
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        // Whitespace, control characters, non-ASCII characters and the header and list delimiters
        // are refused. The address can then go inside <> in both the envelope and the headers
        // without escaping.
        if (u <= 0x20 || u >= 0x7F || u == '<' || u == '>' || u == '"' || u == ',' || u == ';' || u == '(' ||
            u == ')' || u == '\\')
            return false;
    }
    return true;
}

QByteArray TMailSend::message(const QString& address, const QString& subject, const QStringList& lines,
                              const QDateTime& date) const {
    const QString body = lines.join(QLatin1String("\r\n"));
    const QByteArray from = m_userName.toLatin1();
    // The text after the sender address's @ supplies the Message-ID domain.
    const QByteArray domain = from.mid(from.indexOf('@') + 1);
    // The current time in milliseconds plus a random 64-bit hex value keeps IDs distinct between
    // messages.
    const QByteArray id = QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + '.' +
                          QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray m;
    m += "Date: " + rfc2822Date(date) + "\r\n";
    if (m_senderName.isEmpty())
        m += "From: <" + from + ">\r\n";
    else
        m += "From: " + displayName(m_senderName) + " <" + from + ">\r\n";
    m += "To: <" + address.toLatin1() + ">\r\n";
    m += "Subject: " + encodedWord(subject) + "\r\n";
    m += "Message-ID: <" + id + '@' + (domain.isEmpty() ? QByteArray("localhost") : domain) + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    m += "Content-Type: text/html; charset=iso-8859-9\r\n";
    m += "Content-Transfer-Encoding: base64\r\n";
    m += "\r\n";
    // The body is converted and then base64-encoded, so the declared charset matches the bytes
    // actually sent.
    m += base64Lines(toIso88599(body));
    return m;
}

bool TMailSend::SendMesaj(const QString& address, const QString& subject, const QStringList& lines) {
    m_lastError.clear();
    const QString to = address.trimmed();
    if (m_host.isEmpty() || m_host.contains(QLatin1Char('/')) || m_host.contains(QLatin1Char('@'))) {
        m_lastError = QStringLiteral("no usable mail server");
        return false;
    }
    if (!validAddress(m_userName) || !validAddress(to)) {
        m_lastError = QStringLiteral("invalid sender or recipient address");
        return false;
    }
    curlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        m_lastError = QStringLiteral("libcurl could not start");
        return false;
    }

    QString hostPart = m_host;
    if (QHostAddress(m_host).protocol() == QAbstractSocket::IPv6Protocol)
        hostPart = QLatin1Char('[') + m_host + QLatin1Char(']');
    const QByteArray url =
        (QStringLiteral("smtp://") + hostPart + QLatin1Char(':') + QString::number(m_port)).toUtf8();
    const QByteArray user = m_userName.toUtf8();
    QByteArray password = m_password.toUtf8();
    // The envelope addresses are converted as Latin-1; validAddress has already limited them to
    // ASCII.
    const QByteArray mailFrom = "<" + m_userName.toLatin1() + ">";
    const QByteArray rcpt = "<" + to.toLatin1() + ">";
    // The recipient list has to stay alive until curl_easy_perform returns; it is freed
    // afterwards.
    curl_slist* recipients = curl_slist_append(nullptr, rcpt.constData());

    Payload payload;
    // The Date header carries the moment of sending.
    payload.data = message(to, subject, lines, QDateTime::currentDateTime());

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp");
    // STARTTLS when offered; away from this machine it is required.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(isLoopbackHost(m_host) ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &payload);
    // UPLOAD makes libcurl send the DATA part from the read callback.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(m_connectTimeout));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_totalTimeout));
    // NOSIGNAL stops libcurl from using signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 0L);

    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK)
        m_lastError = QString::fromUtf8(curl_easy_strerror(rc));

    // Cleanup runs on success and on failure alike, and the UTF-8 copy of the password is
    // zero-filled last.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    password.fill('\0');
    return rc == CURLE_OK;
}
