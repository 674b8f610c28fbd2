#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The mail sender of the error report: one HTML message over SMTP (libcurl),
// port 587 unless told otherwise, STARTTLS whenever the server offers it,
// login with the account's user name and password. On a host other than the
// loopback address the connection must be encrypted: a server that offers no
// STARTTLS there is refused rather than given the password in clear.
//
//     TMailSend m(host, QStringLiteral("Firma - Kavdor"), password, account);
//     bool ok = m.SendMesaj(address, QStringLiteral("Hata Kaydı"), htmlLines);
//
// Nothing about a failure is reported besides the false result (the reason
// goes to lastError() for tests and the debugger; it never contains the
// password).
class TMailSend {
public:
    TMailSend(const QString& host, const QString& senderName, const QString& password,
              const QString& userName);
    ~TMailSend();
    TMailSend(const TMailSend&) = delete;
    TMailSend& operator=(const TMailSend&) = delete;

    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    // Seconds to connect and for the whole exchange.
    void setTimeouts(int connectSeconds, int totalSeconds);

    // Sends one HTML message (the lines joined with CRLF) from the account's
    // address to address. True when the server accepted it.
    bool SendMesaj(const QString& address, const QString& subject, const QStringList& lines);

    QString lastError() const { return m_lastError; }

    // The whole message as it goes on the wire (headers and body), for the
    // given time; public so the format can be checked on its own.
    QByteArray message(const QString& address, const QString& subject, const QStringList& lines,
                       const QDateTime& date) const;

    // Text in ISO-8859-9 (Turkish Latin); characters without a form become '?'.
    static QByteArray toIso88599(QStringView text);
    // An RFC 2047 encoded word in ISO-8859-9 when the text is not plain
    // ASCII; the text itself otherwise.
    static QByteArray encodedWord(const QString& text);
    // True for an address that is safe to put into the envelope and headers.
    static bool validAddress(const QString& address);

private:
    QString m_host;
    QString m_senderName;
    QString m_password;
    QString m_userName;
    int m_port = 587;
    int m_connectTimeout = 10;
    int m_totalTimeout = 60;
    QString m_lastError;
};
