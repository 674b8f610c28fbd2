// The network probes against servers the test starts on loopback: the URL
// check, the public IP request and the TCP port probe.
#include "BuiltInKeys.h"
#include "TestNetwork.h"
#include "Utilities.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace {

// A tiny HTTP/1.1 server with canned answers by path. "/slow" never answers.
class CannedHttpServer : public QObject {
public:
    // One record per request head the server has parsed: path is the second space-separated token
    // of the request line, and headers holds the whole head up to the blank line, request line
    // included.
    struct Request {
        QByteArray path;
        QByteArray headers;
    };

    // Each accepted socket deletes itself when it disconnects and calls serve on every readyRead.
    // The server can therefore answer several connections, each with its own partial buffer.
    CannedHttpServer() {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
            }
        });
        // Port 0 lets the system pick a free loopback port, so servers in different rows never
        // clash; port() reads the chosen number back.
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    QString url(const char* path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QString::fromLatin1(path));
    }
    const QList<Request>& requests() const { return m_requests; }

private:
    // A request head can arrive over several readyRead signals, so bytes collect in the socket's
    // buffer until the blank line shows up. Anything after that blank line is ignored. The buffer
    // entry is removed once the head is complete.
    void serve(QTcpSocket* s) {
        QByteArray& buffer = m_buffers[s];
        buffer += s->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = buffer.left(end);
        m_buffers.remove(s);
        // "GET /ok HTTP/1.1" splits into three tokens and value(1) gives "/ok". A request line
        // with fewer tokens yields an empty path, which falls through to the 404 answer.
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        const QByteArray path = requestLine.value(1);
        m_requests.append({path, head});

        // Defaults used for every path not listed below, e.g. "/missing" gets 404 with body "yok".
        QByteArray status = "404 Not Found";
        QByteArray extra;
        QByteArray body = "yok";
        if (path == "/ok") {
            status = "200 OK";
            body = "<html>var</html>";
        } else if (path == "/moved") {
            status = "302 Found";
            extra = "Location: /missing\r\n";
        } else if (path == "/permanent") {
            status = "301 Moved Permanently";
            extra = "Location: /ok\r\n";
        } else if (path == "/error") {
            status = "500 Internal Server Error";
        } else if (path == "/ip") {
            status = "200 OK";
            body = "203.0.113.7\n";
        } else if (path == "/long") {
            status = "200 OK";
            body = "0123456789abcdefghijklmnopqrstuvwxyz";
        } else if (path == "/ip-redirect") {
            status = "302 Found";
            extra = "Location: /ip\r\n";
        } else if (path == "/slow") {
            return; // keep the connection open, never answer
        }
        // Content-Length is taken from the body size. Connection: close, followed by
        // disconnectFromHost, ends each connection after a single answer.
        s->write("HTTP/1.1 " + status + "\r\n" + extra + "Content-Type: text/plain\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // Complete heads in arrival order; tests count them to see how many requests the client made.
    QList<Request> m_requests;
};

} // namespace

class TestNetwork : public QObject {
    Q_OBJECT
private slots:
    void urlCheck_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("expected");
        // urlExists treats 200 and 302 as present, but 301, 404, 500 and a server that never
        // answers as absent.
        QTest::newRow("200") << QStringLiteral("/ok") << true;
        QTest::newRow("302 counts as present") << QStringLiteral("/moved") << true;
        QTest::newRow("301") << QStringLiteral("/permanent") << false;
        QTest::newRow("404") << QStringLiteral("/missing") << false;
        QTest::newRow("500") << QStringLiteral("/error") << false;
        QTest::newRow("no answer") << QStringLiteral("/slow") << false;
    }

    void urlCheck() {
        QFETCH(QString, path);
        QFETCH(bool, expected);
        CannedHttpServer server;
        QElapsedTimer timer;
        timer.start();
        // Every row gets a 1500 ms limit, so "/slow" must fail by timing out.
        QCOMPARE(urlExists(server.url(qPrintable(path)), 1500), expected);
        QVERIFY(timer.elapsed() < 10000);      // bounded, whatever the server does
        // One request even for "/moved" and "/permanent", because following either redirect would
        // add a second request to the list.
        QCOMPARE(server.requests().size(), 1); // redirects are not followed
        QCOMPARE(server.requests().first().path, path.toLatin1());
        // Header names are case-insensitive, so the head is lower-cased before matching; the
        // failure message prints the full head.
        const QByteArray headers = server.requests().first().headers.toLower();
        QVERIFY2(headers.contains("user-agent: ineturl:/1.0"), headers.constData());
        QVERIFY(headers.startsWith("get "));
    }

    void urlCheckAddsScheme_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1:%1/ok");
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTP://127.0.0.1:%1/ok");
        QTest::newRow("spaces around") << QStringLiteral("  http://127.0.0.1:%1/ok ");
    }

    // %1 is filled with the server's port; a single recorded request shows the address was trimmed
    // and given a usable scheme before it was sent.
    void urlCheckAddsScheme() {
        QFETCH(QString, format);
        CannedHttpServer server;
        QVERIFY(urlExists(format.arg(server.port()), 3000));
        QCOMPARE(server.requests().size(), 1);
    }

    void urlCheckFailures_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << QString();
        QTest::newRow("blank") << QStringLiteral("   ");
        QTest::newRow("not an address") << QStringLiteral("http://");
        // Nothing listens on this port, so the connection attempt itself fails.
        QTest::newRow("closed port") << QStringLiteral("http://127.0.0.1:%1/ok").arg(closedLoopbackPort());
    }

    void urlCheckFailures() {
        QFETCH(QString, address);
        QVERIFY(!urlExists(address, 2000));
    }

    void publicIp_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        // Unlike urlExists, publicIp follows redirects. It trims the answer, keeps at most 20
        // characters, and gives an empty string on an error status or timeout.
        QTest::newRow("plain answer, trimmed") << QStringLiteral("/ip") << QStringLiteral("203.0.113.7");
        QTest::newRow("first 20 characters")
            << QStringLiteral("/long") << QStringLiteral("0123456789abcdefghij");
        QTest::newRow("redirect followed") << QStringLiteral("/ip-redirect") << QStringLiteral("203.0.113.7");
        QTest::newRow("404 gives empty") << QStringLiteral("/missing") << QString();
        QTest::newRow("500 gives empty") << QStringLiteral("/error") << QString();
        QTest::newRow("no answer gives empty") << QStringLiteral("/slow") << QString();
    }

    void publicIp() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        CannedHttpServer server;
        QCOMPARE(::publicIp(server.url(qPrintable(path)), 1500), expected);
    }

    // Without arguments, publicIp reads publicIpUrl from the application keys. Each case sets that
    // key, and the saved keys are put back at the end for later tests.
    void publicIpUsesTheSetting() {
        CannedHttpServer server;
        const AppKeys saved = appKeys();
        AppKeys keys = saved;
        keys.publicIpUrl = server.url("/ip");
        setAppKeys(keys);
        QCOMPARE(::publicIp(), QStringLiteral("203.0.113.7"));
        keys.publicIpUrl = QStringLiteral("http://127.0.0.1:%1/").arg(closedLoopbackPort());
        setAppKeys(keys);
        QCOMPARE(::publicIp(), QString());
        keys.publicIpUrl = QStringLiteral("not a url at all");
        setAppKeys(keys);
        QCOMPARE(::publicIp(), QString());
        setAppKeys(saved);
    }

    void portProbe() {
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost, 0));
        QVERIFY(tcpPortOpen(QStringLiteral("127.0.0.1"), listening.serverPort()));
        // Surrounding spaces in the host are trimmed before the probe connects.
        QVERIFY(tcpPortOpen(QStringLiteral(" 127.0.0.1 "), listening.serverPort()));
        // The probe closes its connection at once.
        QTRY_VERIFY_WITH_TIMEOUT(listening.hasPendingConnections(), 2000);
        QTcpSocket* accepted = listening.nextPendingConnection();
        QVERIFY(accepted);
        // The accepted side drops to UnconnectedState once the probe has closed its end.
        QTRY_COMPARE_WITH_TIMEOUT(accepted->state(), QAbstractSocket::UnconnectedState, 3000);
    }

    void portProbeFailures_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("closed port") << QStringLiteral("127.0.0.1") << int(closedLoopbackPort());
        QTest::newRow("empty host") << QString() << 80;
        QTest::newRow("port 0") << QStringLiteral("127.0.0.1") << 0;
    }

    void portProbeFailures() {
        QFETCH(QString, host);
        QFETCH(int, port);
        // The third argument is a 2000 ms limit. An empty host and port 0 must both give false,
        // like a closed port.
        QVERIFY(!tcpPortOpen(host, quint16(port), 2000));
    }
};

QTEST_GUILESS_MAIN(TestNetwork)
#include "tst_network.moc"
