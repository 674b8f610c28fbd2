// The error report mailer (TMailSend over libcurl) and the error window's
// "Hata Gönder", against a small SMTP server the test runs on 127.0.0.1.
#include "Hata.h"
#include "HataYakala.h"
#include "MailSender.h"
#include "ScriptedPresenter.h"
#include "TestNetwork.h"

#include <QApplication>
#include <QMutex>
#include <QPushButton>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <atomic>

namespace {

// What one SMTP session delivered.
struct AlinanMesaj {
    // Decoded from AUTH in either mechanism; both stay empty when a PLAIN argument does not split
    // into three parts.
    QString kullanici;
    QString sifre;
    // Holds "PLAIN" or "LOGIN", the last AUTH mechanism seen in the session.
    QString mekanizma;
    // The MAIL FROM argument, cut at the first space so any trailing parameters are dropped and
    // only <address> remains.
    QByteArray from;
    // One entry per RCPT TO, kept in order with its angle brackets.
    QList<QByteArray> rcpt;
    // The DATA lines after dot-unstuffing, each ending in CRLF, without the final "." line.
    QByteArray data;
    bool ehlo = false;
};

// Enough SMTP for a client that logs in and sends one message: EHLO (no
// STARTTLS offered), AUTH PLAIN and LOGIN, MAIL, RCPT, DATA, RSET, NOOP,
// QUIT. Runs in its own thread with the blocking socket calls, because the
// sender under test blocks the test's thread.
class TestSmtpSunucu : public QThread {
public:
    // start() runs run() on the new thread, and acquire blocks until run has listened and stored
    // m_port, so port() is valid as soon as the constructor returns.
    TestSmtpSunucu(QString kullanici, QString sifre)
        : m_kullanici(std::move(kullanici))
        , m_sifre(std::move(sifre)) {
        start();
        // Wait until the server listens.
        m_hazir.acquire();
    }
    // m_dur is polled in 50 ms and 100 ms slices by run and satir, so wait() returns soon even if
    // a client is still connected.
    ~TestSmtpSunucu() override {
        m_dur = true;
        wait();
    }

    quint16 port() const { return m_port; }
    // Returns a copy taken under the mutex, because the server thread appends to the list while
    // the test reads it.
    QList<AlinanMesaj> mesajlar() const {
        QMutexLocker lock(&m_mutex);
        return m_mesajlar;
    }
    int oturumSayisi() const { return m_oturum; }

protected:
    // The server and its sockets live on this thread, which is why the blocking waitFor calls are
    // used. Port 0 lets the system pick a free port, and if listen fails the port stays 0, which
    // sendsReport checks. Connections are served one at a time.
    void run() override {
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_hazir.release();
        while (!m_dur) {
            if (!server.waitForNewConnection(50))
                continue;
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++m_oturum;
                oturum(*s);
                s->close();
                delete s;
            }
        }
    }

private:
    // Each reply gets CRLF and waits up to two seconds to be written, so replies reach the client
    // in order before the next read.
    static void yaz(QTcpSocket& s, const QByteArray& line) {
        s.write(line + "\r\n");
        s.waitForBytesWritten(2000);
    }
    // Reads until a whole line is buffered and returns false once the server is stopping or the
    // peer has gone. Both CRLF and bare LF endings are stripped.
    bool satir(QTcpSocket& s, QByteArray& out) {
        while (!s.canReadLine()) {
            if (m_dur || s.state() != QAbstractSocket::ConnectedState)
                return false;
            if (!s.waitForReadyRead(100) && s.state() != QAbstractSocket::ConnectedState)
                return false;
        }
        out = s.readLine();
        if (out.endsWith("\r\n"))
            out.chop(2);
        else if (out.endsWith('\n'))
            out.chop(1);
        return true;
    }

    // girdi records a successful AUTH and gates only MAIL FROM; RCPT and DATA are not checked
    // again. Commands are matched case-insensitively, by prefix for those with arguments and
    // exactly for DATA, RSET, NOOP and QUIT.
    void oturum(QTcpSocket& s) {
        AlinanMesaj m;
        bool girdi = false;
        yaz(s, "220 localhost ESMTP test");
        QByteArray line;
        while (satir(s, line)) {
            const QByteArray up = line.toUpper();
            if (up.startsWith("EHLO")) {
                m.ehlo = true;
                yaz(s, "250-localhost");
                // No STARTTLS is advertised, so the client stays on plain text and the decoded
                // credentials can be compared.
                yaz(s, "250-AUTH PLAIN LOGIN");
                yaz(s, "250 8BITMIME");
            } else if (up.startsWith("HELO")) {
                yaz(s, "250 localhost");
            } else if (up.startsWith("AUTH PLAIN")) {
                m.mekanizma = QStringLiteral("PLAIN");
                // mid(10) skips the ten characters of "AUTH PLAIN" to reach an initial response;
                // when there is none, an empty 334 asks for it on the next line.
                QByteArray arg = line.mid(10).trimmed();
                if (arg.isEmpty()) {
                    yaz(s, "334 ");
                    if (!satir(s, arg))
                        return;
                }
                // The decoded PLAIN argument is split on NUL into three parts, and the second and
                // third are taken as user and password.
                const QList<QByteArray> parts = QByteArray::fromBase64(arg).split('\0');
                if (parts.size() == 3) {
                    m.kullanici = QString::fromUtf8(parts[1]);
                    m.sifre = QString::fromUtf8(parts[2]);
                }
                girdi = m.kullanici == m_kullanici && m.sifre == m_sifre;
                yaz(s, girdi ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication failed");
            } else if (up.startsWith("AUTH LOGIN")) {
                m.mekanizma = QStringLiteral("LOGIN");
                // LOGIN may carry the user on the same line; otherwise a 334 challenge asks for
                // it, and the password always comes on a separate line.
                QByteArray user = line.mid(10).trimmed();
                if (user.isEmpty()) {
                    yaz(s, "334 VXNlcm5hbWU6");
                    if (!satir(s, user))
                        return;
                }
                yaz(s, "334 UGFzc3dvcmQ6");
                QByteArray pass;
                if (!satir(s, pass))
                    return;
                m.kullanici = QString::fromUtf8(QByteArray::fromBase64(user));
                m.sifre = QString::fromUtf8(QByteArray::fromBase64(pass));
                girdi = m.kullanici == m_kullanici && m.sifre == m_sifre;
                yaz(s, girdi ? "235 2.7.0 Authentication successful" : "535 5.7.8 Authentication failed");
            } else if (up.startsWith("MAIL FROM:")) {
                if (!girdi) {
                    yaz(s, "530 5.7.0 Authentication required");
                    continue;
                }
                // mid(10) drops the ten characters of "MAIL FROM:".
                m.from = line.mid(10).trimmed();
                if (const qsizetype sp = m.from.indexOf(' '); sp > 0)
                    m.from.truncate(sp);
                yaz(s, "250 2.1.0 Ok");
            } else if (up.startsWith("RCPT TO:")) {
                // mid(8) drops "RCPT TO:".
                m.rcpt << line.mid(8).trimmed();
                yaz(s, "250 2.1.5 Ok");
            } else if (up == "DATA") {
                yaz(s, "354 End data with <CR><LF>.<CR><LF>");
                QByteArray data;
                QByteArray l;
                // A lone "." ends the data, and a leading dot on any other line is removed, the
                // SMTP dot-stuffing rule.
                while (satir(s, l)) {
                    if (l == ".")
                        break;
                    if (l.startsWith('.'))
                        l.remove(0, 1);
                    data += l + "\r\n";
                }
                m.data = data;
                {
                    // The message is stored under the mutex so a concurrent mesajlar() never sees
                    // a half-appended list.
                    QMutexLocker lock(&m_mutex);
                    m_mesajlar << m;
                }
                yaz(s, "250 2.0.0 Ok: queued");
            } else if (up == "RSET" || up == "NOOP") {
                yaz(s, "250 2.0.0 Ok");
            } else if (up == "QUIT") {
                yaz(s, "221 2.0.0 Bye");
                return;
            } else {
                yaz(s, "502 5.5.2 Command not recognized");
            }
        }
    }

    QString m_kullanici;
    QString m_sifre;
    // Set by the destructor on the test thread and read by run and satir on the server thread,
    // hence atomic.
    std::atomic<bool> m_dur{false};
    std::atomic<int> m_oturum{0};
    // Written before m_hazir is released; the semaphore makes the value visible to the
    // constructor's thread.
    quint16 m_port = 0;
    QSemaphore m_hazir;
    // Mutable so that the const mesajlar() can lock it.
    mutable QMutex m_mutex;
    QList<AlinanMesaj> m_mesajlar;
};

// Decodes in the test the bytes that toIso88599 produces. The six Turkish bytes listed map to
// their letters; every other byte is taken as the Latin-1 character with the same value.
QString fromIso88599(const QByteArray& bytes) {
    QString out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        switch (b) {
        case 0xD0:
            out += u'Ğ';
            break;
        case 0xDD:
            out += u'İ';
            break;
        case 0xDE:
            out += u'Ş';
            break;
        case 0xF0:
            out += u'ğ';
            break;
        case 0xFD:
            out += u'ı';
            break;
        case 0xFE:
            out += u'ş';
            break;
        default:
            out += QChar(char16_t(b));
        }
    }
    return out;
}

// Headers (name in lower case -> raw value) and the decoded body.
struct Ayrilmis {
    QMap<QByteArray, QByteArray> basliklar;
    QByteArray govde;
};

// Headers end at the first blank line. Each header line is split at its first colon, the name is
// trimmed and lowercased, and trimming also removes the '\r' left by splitting on '\n'. A repeated
// header name keeps only its last value, and the body starts four bytes after the blank line.
Ayrilmis ayir(const QByteArray& data) {
    Ayrilmis a;
    const qsizetype end = data.indexOf("\r\n\r\n");
    const QByteArray head = data.left(end);
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            a.basliklar.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    a.govde = data.mid(end + 4);
    return a;
}

// The prefix is 15 characters and the "?=" suffix 2, so the base64 text is size minus 17
// characters starting at 15. Any other value is returned as Latin-1 text undecoded.
QString kelimeCoz(const QByteArray& value) {
    // =?iso-8859-9?B?...?=
    if (value.startsWith("=?iso-8859-9?B?") && value.endsWith("?="))
        return fromIso88599(QByteArray::fromBase64(value.mid(15, value.size() - 17)));
    return QString::fromLatin1(value);
}

const QString kHesap = QStringLiteral("hata@test.example");
// The colon and the Turkish letter check that the password reaches the server intact through
// base64 and UTF-8, and messageFormat checks it never appears in the message.
const QString kSifre = QStringLiteral("Gizli:Şifre!1");

// Error-mail settings aimed at the local test server; the sifre argument lets windowKeepsOnFailure
// supply a wrong password.
HataMailAyarlari ayarlar(quint16 port, const QString& sifre = kSifre) {
    HataMailAyarlari a;
    a.sunucu = QStringLiteral("127.0.0.1");
    a.port = port;
    a.hesap = kHesap;
    a.sifre = sifre;
    a.alici = QStringLiteral("destek@test.example");
    a.gonderenAdi = QStringLiteral("Demo Otomotiv - Kavdor");
    return a;
}

HataPencereAlanlari ornekAlanlar() {
    HataPencereAlanlari a;
    a.zaman = QStringLiteral("05.01.2026 09:00:00");
    a.baslik = QStringLiteral("Sipariş Programı");
    a.sinif = QStringLiteral("DbHatasi");
    a.gonderen = QStringLiteral("QPushButton");
    a.versiyon = QStringLiteral("1.0.0.1");
    // The description goes through hataAciklamasi, using a database error text with a Turkish
    // letter.
    a.aciklama = hataAciklamasi(QStringLiteral("Invalid column name 'ŞUBE'."));
    return a;
}

HataRaporBaglami ornekRapor() {
    // sendsReport shows the second and third values appear in the report joined as "BAYI01 - ...".
    return {QStringLiteral("Demo Otomotiv"), QStringLiteral("BAYI01"),
            QStringLiteral("DEMO OTO YEDEK PARÇA TİC. LTD. ŞTİ.")};
}

} // namespace

class TestMail : public QObject {
    Q_OBJECT
private slots:
    void iso88599_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ascii") << QStringLiteral("Hata 1") << QByteArray("Hata 1");
        // Each Turkish letter takes a single byte in iso-8859-9.
        QTest::newRow("turkish") << QStringLiteral("ĞİŞğış") << QByteArray("\xD0\xDD\xDE\xF0\xFD\xFE");
        QTest::newRow("latin shared") << QStringLiteral("ÇçÖöÜü") << QByteArray("\xC7\xE7\xD6\xF6\xDC\xFC");
        // Letters whose Latin-1 places the Turkish letters took have no form.
        QTest::newRow("replaced") << QStringLiteral("ÐÝÞðýþ") << QByteArray("??????");
        // Characters with no iso-8859-9 form become one '?' each, so the byte count always equals
        // the character count.
        QTest::newRow("outside") << QStringLiteral("€→") << QByteArray("??");
    }
    void iso88599() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(TMailSend::toIso88599(text), bytes);
    }

    void addresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        // The rows require exactly one '@' and no CR, LF, '>' or blank, and an empty address is
        // refused; any of these could break out of the <...> envelope.
        QTest::newRow("plain") << QStringLiteral("destek@qyn.example") << true;
        QTest::newRow("no at") << QStringLiteral("destek") << false;
        QTest::newRow("two at") << QStringLiteral("a@b@c") << false;
        QTest::newRow("crlf") << QStringLiteral("a@b.c\r\nRCPT TO:<x@y>") << false;
        QTest::newRow("angle") << QStringLiteral("a@b.c>") << false;
        QTest::newRow("blank") << QStringLiteral("a b@c.d") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void addresses() {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        QCOMPARE(TMailSend::validAddress(address), valid);
    }

    // Headers: encoded words for Turkish text, HTML in iso-8859-9, base64.
    void messageFormat() {
        // message() builds the bytes with no connection, so no server is started; the fixed date
        // makes the Date header checkable.
        TMailSend m(QStringLiteral("127.0.0.1"), QStringLiteral("Şirket - Kavdor"), kSifre, kHesap);
        const QStringList lines{QStringLiteral("<html>"), QStringLiteral("İçerik ş"),
                                QStringLiteral("</html>")};
        const QByteArray data = m.message(QStringLiteral("destek@test.example"), hataMailKonusu(), lines,
                                          QDateTime(QDate(2026, 1, 5), QTime(9, 0)));
        const Ayrilmis a = ayir(data);
        QCOMPARE(kelimeCoz(a.basliklar.value("subject")), QStringLiteral("Hata Kaydı"));
        QVERIFY(a.basliklar.value("from").endsWith(QByteArray("<" + kHesap.toLatin1() + ">")));
        // A non-ASCII display name is sent as an encoded word ahead of the <address>.
        QCOMPARE(kelimeCoz(a.basliklar.value("from").split(' ').value(0)), QStringLiteral("Şirket - Kavdor"));
        QCOMPARE(a.basliklar.value("to"), QByteArray("<destek@test.example>"));
        QCOMPARE(a.basliklar.value("content-type"), QByteArray("text/html; charset=iso-8859-9"));
        QCOMPARE(a.basliklar.value("content-transfer-encoding"), QByteArray("base64"));
        // Only the part up to the time is compared; the zone that follows depends on the machine.
        QVERIFY(a.basliklar.value("date").startsWith("Mon, 05 Jan 2026 09:00:00 "));
        QCOMPARE(a.basliklar.value("mime-version"), QByteArray("1.0"));
        // The body is the lines joined with CRLF, then converted to iso-8859-9, then base64.
        QCOMPARE(fromIso88599(QByteArray::fromBase64(a.govde)), lines.join(QStringLiteral("\r\n")));
        QVERIFY(!data.contains(kSifre.toUtf8()));
    }

    // The report goes to the test server: login, envelope, subject, body.
    void sendsReport() {
        // The server is created first so that its port is known before setPort.
        TestSmtpSunucu server(kHesap, kSifre);
        QVERIFY(server.port() != 0);
        const QStringList rapor = hataRaporu(ornekRapor(), ornekAlanlar());
        TMailSend m(QStringLiteral("127.0.0.1"), QStringLiteral("Demo Otomotiv - Kavdor"), kSifre, kHesap);
        m.setPort(server.port());
        QVERIFY2(m.SendMesaj(QStringLiteral("destek@test.example"), hataMailKonusu(), rapor),
                 qPrintable(m.lastError()));
        const QList<AlinanMesaj> got = server.mesajlar();
        QCOMPARE(got.size(), 1);
        const AlinanMesaj& msg = got.first();
        QVERIFY(msg.ehlo);
        QCOMPARE(msg.kullanici, kHesap);
        QCOMPARE(msg.sifre, kSifre);
        // The envelope sender is the login account, not the display name.
        QCOMPARE(msg.from, QByteArray("<hata@test.example>"));
        QCOMPARE(msg.rcpt, QList<QByteArray>{QByteArray("<destek@test.example>")});
        const Ayrilmis a = ayir(msg.data);
        QCOMPARE(kelimeCoz(a.basliklar.value("subject")), QStringLiteral("Hata Kaydı"));
        // With an ASCII display name the From header is a plain quoted string, unlike the encoded
        // word in messageFormat.
        QCOMPARE(a.basliklar.value("from"), QByteArray("\"Demo Otomotiv - Kavdor\" <hata@test.example>"));
        const QString body = fromIso88599(QByteArray::fromBase64(a.govde));
        QCOMPARE(body, rapor.join(QStringLiteral("\r\n")));
        // The report body holds the dealer code and title, and they survive the iso-8859-9 round
        // trip.
        QVERIFY(body.contains(QStringLiteral("BAYI01 - DEMO OTO YEDEK PARÇA TİC. LTD. ŞTİ.")));
    }

    void failures_data() {
        QTest::addColumn<QString>("problem");
        QTest::newRow("wrong password") << QStringLiteral("password");
        QTest::newRow("nothing listens") << QStringLiteral("port");
        QTest::newRow("bad recipient") << QStringLiteral("recipient");
        QTest::newRow("no server name") << QStringLiteral("host");
    }
    void failures() {
        QFETCH(QString, problem);
        // A server runs for every row, even where the client is sent elsewhere, so that the last
        // check can prove nothing reached it.
        TestSmtpSunucu server(kHesap, kSifre);
        QString host = QStringLiteral("127.0.0.1");
        QString sifre = kSifre;
        QString alici = QStringLiteral("destek@test.example");
        quint16 port = server.port();
        if (problem == QLatin1String("password"))
            sifre = QStringLiteral("yanlış");
        else if (problem == QLatin1String("port"))
            port = closedLoopbackPort();
        else if (problem == QLatin1String("recipient"))
            alici = QStringLiteral("destek@test.example>\r\nDATA");
        else
            host.clear();
        TMailSend m(host, QStringLiteral("X"), sifre, kHesap);
        m.setPort(port);
        // Short timeouts keep the closed-port row from waiting long.
        m.setTimeouts(3, 10);
        QVERIFY(!m.SendMesaj(alici, hataMailKonusu(), {QStringLiteral("<html></html>")}));
        QVERIFY(!m.lastError().isEmpty());
        // The error text must not leak the password it was given.
        QVERIFY(!m.lastError().contains(sifre));
        QVERIFY(server.mesajlar().isEmpty());
    }

    // "Hata Gönder": the report arrives and the window closes with a
    // positive message; a refused login keeps the window with a caution.
    void windowSendsReport() {
        ScriptedPresenter p;
        TestSmtpSunucu server(kHesap, kSifre);
        TfrmHata w(ornekAlanlar(), ornekRapor(), ayarlar(server.port()));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // click() runs the send synchronously, so the result, the visibility and the server's list
        // can be checked right away.
        w.findChild<QPushButton*>(QStringLiteral("gonderButton"))->click();
        QCOMPARE(w.result(), int(TfrmHata::Gonderildi));
        QVERIFY(!w.isVisible());
        QCOMPARE(p.messages().size(), 1);
        QCOMPARE(p.lastMessage(), QStringLiteral("Hata başarıyla gönderildi"));
        // Success is reported with kind 0, failure in windowKeepsOnFailure with kind 1.
        QCOMPARE(p.lastKind(), 0);
        const QList<AlinanMesaj> got = server.mesajlar();
        QCOMPARE(got.size(), 1);
        const Ayrilmis a = ayir(got.first().data);
        QCOMPARE(kelimeCoz(a.basliklar.value("subject")), QStringLiteral("Hata Kaydı"));
        QCOMPARE(got.first().rcpt, QList<QByteArray>{QByteArray("<destek@test.example>")});
        // The mailed body matches the report the window itself holds, joined with CRLF.
        QCOMPARE(fromIso88599(QByteArray::fromBase64(a.govde)), w.rapor().join(QStringLiteral("\r\n")));
    }

    void windowKeepsOnFailure() {
        ScriptedPresenter p;
        TestSmtpSunucu server(kHesap, kSifre);
        // A wrong password makes the server refuse the AUTH, so nothing is delivered.
        TfrmHata w(ornekAlanlar(), ornekRapor(), ayarlar(server.port(), QStringLiteral("eski şifre")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.findChild<QPushButton*>(QStringLiteral("gonderButton"))->click();
        QVERIFY(w.isVisible());
        QCOMPARE(p.messages().size(), 1);
        QCOMPARE(p.lastMessage(), QStringLiteral("Hata gönderilemedi"));
        QCOMPARE(p.lastKind(), 1);
        QVERIFY(server.mesajlar().isEmpty());
        // After a failure the window stays open until Devam, which closes it with its own result
        // code.
        w.findChild<QPushButton*>(QStringLiteral("devamButton"))->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(TfrmHata::Devam));
    }
};

// The full main creates a QApplication, which the error window needs.
QTEST_MAIN(TestMail)
#include "tst_mail.moc"
