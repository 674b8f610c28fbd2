// The wire protocol seen from a hand-made client on a raw socket: malformed
// and truncated input ends only that connection, a client vanishing in the
// middle of a result disturbs nobody, attentions are acknowledged, packet
// sizes follow the negotiated size.
#include "Login7.h"
#include "StandinServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTest>
#include <QtEndian>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <mutex>
#include <thread>

namespace {

QByteArray preLogin() {
    // VERSION, ENCRYPTION (2: not supported), terminator, data.
    return QByteArray::fromHex("00000B0006"
                               "0100110001"
                               "FF"
                               "090000000000"
                               "02");
}

QByteArray login7(const QString& user, const QString& password, const QString& database, quint32 packetSize) {
    Login7Alanlari l;
    l.host = QStringLiteral("rawhost");
    l.app = QStringLiteral("raw-client");
    l.user = user;
    l.password = password;
    l.database = database;
    l.packetSize = packetSize;
    l.clientVersion = 7;
    l.clientPid = 4242;
    return login7Paketi(l);
}

QByteArray allHeaders() {
    return QByteArray::fromHex("16000000120000000200000000000000000001000000");
}

QByteArray sqlBatch(const QString& sql) {
    return allHeaders() + utf16(sql);
}

// A transaction-manager request: 5 begin, 7 commit, 8 rollback.
QByteArray transactionRequest(quint16 request) {
    QByteArray out = allHeaders();
    le16(out, request);
    if (request == 5)
        out.append('\0'); // isolation level: unchanged
    out.append('\0');     // no transaction name
    if (request != 5)
        out.append('\0'); // flags: no new transaction
    return out;
}

// The final DONE of a reply: the last 13 bytes.
quint16 finalDoneStatus(const QByteArray& reply) {
    if (reply.size() < 13 || static_cast<quint8>(reply[reply.size() - 13]) != 0xFD)
        return 0xFFFF;
    return qFromLittleEndian<quint16>(reply.constData() + reply.size() - 12);
}

struct Packet {
    quint8 type = 0;
    quint8 status = 0;
    quint16 length = 0;
    quint16 spid = 0;
    QByteArray payload;
};

class RawClient {
public:
    bool connectTo(quint16 port) {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        return m_socket.waitForConnected(5000);
    }

    void send(quint8 type, const QByteArray& payload, int packetSize = 4096, quint8 extraStatus = 0) {
        const int chunk = packetSize - 8;
        int offset = 0;
        do {
            const QByteArray part = payload.mid(offset, chunk);
            offset += chunk;
            const bool last = offset >= payload.size();
            QByteArray header(8, '\0');
            header[0] = static_cast<char>(type);
            header[1] = static_cast<char>((last ? 0x01 : 0x00) | extraStatus);
            qToBigEndian<quint16>(static_cast<quint16>(part.size() + 8), header.data() + 2);
            m_socket.write(header + part);
        } while (offset < payload.size());
        m_socket.flush();
    }
    void sendRaw(const QByteArray& bytes) {
        m_socket.write(bytes);
        m_socket.flush();
    }

    bool readExactly(QByteArray& out, int n, int timeoutMs) {
        while (m_buffer.size() < n) {
            if (!m_socket.waitForReadyRead(timeoutMs)) {
                m_buffer.append(m_socket.readAll());
                if (m_buffer.size() < n)
                    return false;
            }
            m_buffer.append(m_socket.readAll());
        }
        out = m_buffer.left(n);
        m_buffer.remove(0, n);
        return true;
    }

    bool readPacket(Packet& p, int timeoutMs = 10000) {
        QByteArray h;
        if (!readExactly(h, 8, timeoutMs))
            return false;
        p.type = static_cast<quint8>(h[0]);
        p.status = static_cast<quint8>(h[1]);
        p.length = qFromBigEndian<quint16>(h.constData() + 2);
        p.spid = qFromBigEndian<quint16>(h.constData() + 4);
        return p.length >= 8 && readExactly(p.payload, p.length - 8, timeoutMs);
    }

    // A whole reply message; largestPacket receives the biggest packet seen.
    bool readMessage(QByteArray& payload, int* largestPacket = nullptr, quint16* spid = nullptr) {
        payload.clear();
        Packet p;
        do {
            if (!readPacket(p))
                return false;
            if (p.type != 0x04)
                return false;
            payload.append(p.payload);
            if (largestPacket)
                *largestPacket = qMax(*largestPacket, int(p.length));
            if (spid)
                *spid = p.spid;
        } while (!(p.status & 0x01));
        return true;
    }

    bool login(const QString& user, const QString& password, const QString& database,
               quint32 packetSize = 4096) {
        send(0x12, preLogin());
        QByteArray reply;
        if (!readMessage(reply))
            return false;
        send(0x10, login7(user, password, database, packetSize));
        if (!readMessage(reply))
            return false;
        m_loginReply = reply;
        return reply.contains('\xAD'); // LOGINACK
    }

    // Sends a request and reads its reply: the status of its final DONE,
    // 0xFFFF when no whole reply came.
    quint16 exchange(quint8 type, const QByteArray& payload) {
        send(type, payload);
        QByteArray reply;
        if (!readMessage(reply))
            return 0xFFFF;
        return finalDoneStatus(reply);
    }

    // Waits until the server closes the connection.
    bool closedByServer(int timeoutMs = 5000) {
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            m_socket.waitForReadyRead(100);
            m_buffer.append(m_socket.readAll());
            if (m_socket.state() != QAbstractSocket::ConnectedState)
                return true;
        }
        return false;
    }

    // True when nothing at all arrives within timeoutMs.
    bool silentFor(int timeoutMs) {
        m_socket.waitForReadyRead(timeoutMs);
        m_buffer.append(m_socket.readAll());
        return m_buffer.isEmpty() && m_socket.state() == QAbstractSocket::ConnectedState;
    }

    QTcpSocket& socket() { return m_socket; }
    QByteArray loginReply() const { return m_loginReply; }

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    QByteArray m_loginReply;
};

// Resident memory of this process (the server runs in it), in KiB.
qint64 residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// A plain blocking socket to the server: for floods and for tests that must
// not open file handles while connecting (the socket is made beforehand).
class PlainSocket {
public:
    PlainSocket()
        : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const timeval timeout{10, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    ~PlainSocket() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    PlainSocket(const PlainSocket&) = delete;
    PlainSocket& operator=(const PlainSocket&) = delete;

    bool connectTo(quint16 port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    // Sends until the peer refuses more or limit bytes went out; returns
    // the bytes the connection took.
    qint64 sendUpTo(const QByteArray& chunk, qint64 limit) {
        qint64 sent = 0;
        while (sent < limit) {
            const ssize_t n = ::send(m_fd, chunk.constData(), size_t(chunk.size()), MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += n;
        }
        return sent;
    }
    // True when the server closed (or reset) the connection; false when it
    // sent data or stayed silent for the receive time-out.
    bool closedByPeer() {
        char byte = 0;
        const ssize_t n = ::recv(m_fd, &byte, 1, 0);
        return n == 0 || (n < 0 && errno == ECONNRESET);
    }

private:
    int m_fd;
};

// The lowest file handle number free now: with the open-files limit set
// to it, the process cannot open one more.
rlim_t lowestFreeHandle() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return rlim_t(fd);
}

} // namespace

class TestTdsRobust : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        m_server = std::make_unique<StandinServer>();
        QVERIFY2(m_server->isValid(), qPrintable(m_server->errorString()));
        m_db = m_server->openDatabase(QStringLiteral("robust"));
        QVERIFY2(m_db.isOpen(), qPrintable(m_db.lastError().text()));
        QVERIFY(StandinServer::query(m_db, QStringLiteral("CREATE TABLE tds_satir (n int, t nvarchar(100))"))
                    .isActive());
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO tds_satir VALUES (?, N'bir satır metni ğüşiöç')")));
        for (int i = 1; i <= 500; ++i) {
            q.bindValue(0, i);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        QVERIFY(StandinServer::query(m_db, QStringLiteral("CREATE TABLE tds_kilit (n int)")).isActive());
    }
    void cleanupTestCase() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("robust"));
        m_server.reset();
    }

    void rawLoginWorks() {
        RawClient c;
        QVERIFY(c.connectTo(m_server->port()));
        QVERIFY(c.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        c.send(0x01, sqlBatch(QStringLiteral("SELECT 1 AS bir")));
        QByteArray reply;
        quint16 spid = 0;
        QVERIFY(c.readMessage(reply, nullptr, &spid));
        QVERIFY(spid >= 51);
        QCOMPARE(finalDoneStatus(reply), quint16(0x10));
    }

    // PRINT arrives as an INFO token with its text; an error as ERROR, and
    // the final DONE carries the error bit.
    void messagesAsTokens() {
        RawClient c;
        QVERIFY(c.connectTo(m_server->port()));
        QVERIFY(c.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        c.send(0x01, sqlBatch(QStringLiteral("PRINT 'Merhaba dünya'")));
        QByteArray reply;
        QVERIFY(c.readMessage(reply));
        QCOMPARE(static_cast<quint8>(reply[0]), quint8(0xAB));
        QVERIFY(reply.contains(utf16(QStringLiteral("Merhaba dünya"))));
        c.send(0x01, sqlBatch(QStringLiteral("SELECT * FROM tds_yok")));
        QVERIFY(c.readMessage(reply));
        QCOMPARE(static_cast<quint8>(reply[0]), quint8(0xAA));
        QCOMPARE(qFromLittleEndian<quint32>(reply.constData() + 3), 208u);
        QVERIFY(finalDoneStatus(reply) & 0x02);
    }

    void malformedInputEndsOnlyThatConnection_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loginFirst");
        auto packet = [](quint8 type, const QByteArray& payload, quint16 lengthField = 0) -> QByteArray {
            QByteArray h(8, '\0');
            h[0] = static_cast<char>(type);
            h[1] = 0x01;
            qToBigEndian<quint16>(lengthField ? lengthField : quint16(payload.size() + 8), h.data() + 2);
            return h + payload;
        };
        QByteArray badOffsets = login7(QStringLiteral("b2b"), QStringLiteral("x"), {}, 4096);
        qToLittleEndian<quint16>(60000, badOffsets.data() + 38); // user name offset
        QTest::newRow("length below header") << packet(0x12, {}, 4) << false;
        QTest::newRow("batch before login") << packet(0x01, sqlBatch(QStringLiteral("SELECT 1"))) << false;
        QTest::newRow("short LOGIN7") << packet(0x10, QByteArray(20, 'x')) << false;
        QTest::newRow("LOGIN7 offsets outside") << packet(0x10, badOffsets) << false;
        QTest::newRow("PRELOGIN option outside")
            << packet(0x12, QByteArray::fromHex("0000F00006FF")) << false;
        QTest::newRow("garbage after login")
            << (QByteArray::fromHex("5501001000000000") + "garbage!") << true;
        QTest::newRow("RPC cut in a parameter")
            << packet(0x03, allHeaders() + QByteArray::fromHex("FFFF0A000000"
                                                               "00"
                                                               "00"
                                                               "E7FF"))
            << true;
        QTest::newRow("batch without headers") << packet(0x01, QByteArray::fromHex("FFFFFF7F")) << true;
        QTest::newRow("odd SQL text") << packet(0x01, allHeaders() + "abc") << true;
        QTest::newRow("packet type changes")
            << (QByteArray::fromHex("0100000C00000000") + "abcd" + packet(0x03, "xyzw")) << true;
        // The broken packet's cancel stops one request; the endless one
        // queued behind it must not run (found by the fuzzer).
        QTest::newRow("garbage behind an endless batch")
            << (packet(0x01, sqlBatch(QStringLiteral("SELECT 1"))) +
                packet(0x01, sqlBatch(QStringLiteral("DECLARE @i int = 0 WHILE @i < 3 BEGIN SET @i = @i + 0 "
                                                     "PRINT @i END"))) +
                packet(0x12, {}, 4))
            << true;
    }
    void malformedInputEndsOnlyThatConnection() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loginFirst);
        RawClient c;
        QVERIFY(c.connectTo(m_server->port()));
        if (loginFirst)
            QVERIFY(c.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        c.sendRaw(bytes);
        QVERIFY(c.closedByServer());
        // Everybody else is still served.
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT 123")).toInt(), 123);
        RawClient next;
        QVERIFY(next.connectTo(m_server->port()));
        QVERIFY(next.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
    }

    // A login packet cut short, then the client disappears.
    void truncatedLoginThenGone() {
        {
            RawClient c;
            QVERIFY(c.connectTo(m_server->port()));
            c.send(0x12, preLogin());
            QByteArray reply;
            QVERIFY(c.readMessage(reply));
            const QByteArray login = login7(QStringLiteral("b2b"), QStringLiteral("x"), {}, 4096);
            QByteArray header(8, '\0');
            header[0] = 0x10;
            header[1] = 0x01;
            qToBigEndian<quint16>(quint16(login.size() + 8), header.data() + 2);
            c.sendRaw(header + login.left(30));
            c.socket().abort();
        }
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT 5")).toInt(), 5);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->server().connectionCount(), 1, 5000);
    }

    // A message above the server's limit ends the connection before it is
    // buffered whole.
    void oversizedMessage() {
        standin::tds::ServerOptions options;
        options.maxMessageBytes = 64 * 1024;
        standin::tds::TdsServer small(m_server->engine(), options);
        small.start();
        RawClient c;
        QVERIFY(c.connectTo(small.port()));
        QVERIFY(c.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        c.send(0x01, sqlBatch(QStringLiteral("SELECT '%1'").arg(QString(40000, QLatin1Char('x')))));
        QVERIFY(c.closedByServer());
        RawClient ok;
        QVERIFY(ok.connectTo(small.port()));
        QVERIFY(ok.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
    }

    // Clients that never log in but send endless pre-login data are cut
    // off after a few KB: memory stays near where it was.
    void preLoginFloodClosedEarly() {
        const qint64 before = residentKiB();
        QVERIFY(before > 0);
        // Full-size PRELOGIN packets without end-of-message, back to back.
        QByteArray packet(65535, 'x');
        packet[0] = 0x12;
        packet[1] = 0x00;
        packet[2] = char(0xFF);
        packet[3] = char(0xFF);
        const QByteArray chunk = packet.repeated(4);
        std::vector<std::unique_ptr<PlainSocket>> flooders;
        for (int i = 0; i < 8; ++i) {
            flooders.push_back(std::make_unique<PlainSocket>());
            QVERIFY(flooders.back()->connectTo(m_server->port()));
            const qint64 taken = flooders.back()->sendUpTo(chunk, 63 * 1024 * 1024);
            // Refused long before 63 MiB; what was taken sits in socket buffers.
            QVERIFY2(taken < 24 * 1024 * 1024, qPrintable(QString::number(taken)));
            QVERIFY(flooders.back()->closedByPeer());
        }
        const qint64 after = residentKiB();
        QVERIFY2(after - before < 64 * 1024,
                 qPrintable(QStringLiteral("%1 KiB before, %2 KiB after").arg(before).arg(after)));
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT 11")).toInt(), 11);
    }

    // A connection that does not log in within the login time-out is
    // closed; logging in in time, and idling after login, are fine.
    void loginTimeout_data() {
        QTest::addColumn<int>("stage");
        QTest::newRow("silent from the start") << 0;
        QTest::newRow("stalls after PRELOGIN") << 1;
        QTest::newRow("stalls inside LOGIN7") << 2;
    }
    void loginTimeout() {
        QFETCH(int, stage);
        standin::tds::ServerOptions options;
        // Long enough that a loaded machine still logs in on time.
        options.loginTimeoutMs = 2000;
        standin::tds::TdsServer quick(m_server->engine(), options);
        quick.start();
        RawClient c;
        QVERIFY(c.connectTo(quick.port()));
        if (stage >= 1) {
            c.send(0x12, preLogin());
            QByteArray reply;
            QVERIFY(c.readMessage(reply));
        }
        if (stage == 2) {
            const QByteArray login =
                login7(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}, 4096);
            QByteArray header(8, '\0');
            header[0] = 0x10;
            header[1] = 0x01;
            qToBigEndian<quint16>(quint16(login.size() + 8), header.data() + 2);
            c.sendRaw(header + login.left(40));
        }
        QVERIFY(c.closedByServer(10000));

        RawClient inTime;
        QVERIFY(inTime.connectTo(quick.port()));
        QVERIFY(inTime.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        QTest::qWait(2500); // idle past the login time-out: a session is not timed
        inTime.send(0x01, sqlBatch(QStringLiteral("SELECT 1")));
        QByteArray reply;
        QVERIFY(inTime.readMessage(reply));
        QCOMPARE(finalDoneStatus(reply), quint16(0x10));
    }

    // Beyond the session limit a login gets SQL Server's user-connection
    // error through the driver; once a session ends, logins succeed again.
    void sessionLimit() {
        standin::tds::ServerOptions options;
        options.maxSessions = 2;
        QStringList log;
        std::mutex logMutex;
        options.log = [&](const QString& line) {
            std::lock_guard lock(logMutex);
            log << line;
        };
        standin::tds::TdsServer capped(m_server->engine(), options);
        capped.start();
        QString connection = m_server->connectionString();
        connection.replace(QStringLiteral("PORT=%1;").arg(m_server->port()),
                           QStringLiteral("PORT=%1;").arg(capped.port()));
        auto open = [&](const QString& name) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
            db.setDatabaseName(connection);
            db.open();
            return db;
        };
        {
            QSqlDatabase one = open(QStringLiteral("cap1"));
            QSqlDatabase two = open(QStringLiteral("cap2"));
            QVERIFY(one.isOpen());
            QVERIFY(two.isOpen());
            QSqlDatabase three = open(QStringLiteral("cap3"));
            QVERIFY(!three.isOpen());
            QVERIFY2(
                three.lastError().text().contains(QStringLiteral("maximum number of '2' user connections")),
                qPrintable(three.lastError().text()));
            QCOMPARE(StandinServer::scalar(two, QStringLiteral("SELECT 12")).toInt(), 12);
            one.close();
            QTRY_COMPARE_WITH_TIMEOUT(capped.connectionCount(), 1, 5000);
            QSqlDatabase four = open(QStringLiteral("cap4"));
            QVERIFY2(four.isOpen(), qPrintable(four.lastError().text()));
            QCOMPARE(StandinServer::scalar(four, QStringLiteral("SELECT 13")).toInt(), 13);
            two.close();
            three.close();
            four.close();
        }
        for (const QString& name :
             {QStringLiteral("cap1"), QStringLiteral("cap2"), QStringLiteral("cap3"), QStringLiteral("cap4")})
            QSqlDatabase::removeDatabase(name);
        std::lock_guard lock(logMutex);
        QVERIFY(log.filter(QStringLiteral("2 sessions already")).size() == 1);
    }

    // When the process runs out of file handles, clients that arrive are
    // refused at once (not left hanging), the server says so once, and it
    // serves again when handles are free.
    void outOfFileHandles() {
        QStringList log;
        std::mutex logMutex;
        standin::tds::ServerOptions options;
        options.log = [&](const QString& line) {
            std::lock_guard lock(logMutex);
            log << line;
        };
        standin::tds::TdsServer server(m_server->engine(), options);
        server.start();
        // The clients' sockets exist before the limit drops to what is open.
        std::vector<std::unique_ptr<PlainSocket>> clients;
        for (int i = 0; i < 5; ++i)
            clients.push_back(std::make_unique<PlainSocket>());
        rlimit saved{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &saved) == 0);
        rlimit lowered = saved;
        lowered.rlim_cur = lowestFreeHandle();
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &lowered) == 0);
        int refused = 0;
        for (auto& client : clients) {
            if (client->connectTo(server.port()) && client->closedByPeer())
                ++refused;
        }
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &saved) == 0);
        QCOMPARE(refused, 5);

        RawClient later;
        QVERIFY(later.connectTo(server.port()));
        QVERIFY(later.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        std::lock_guard lock(logMutex);
        QCOMPARE(log.filter(QStringLiteral("out of file handles")).size(), 1);
        QCOMPARE(log.filter(QStringLiteral("accepting clients")).size(), 1);
    }

    // A batch that doubles a text without end stops at the session's value
    // limit with SQL Server's out-of-memory error; others are served while
    // it runs, and it goes on working.
    void doublingLoopEndsWithError() {
        RawClient c;
        QVERIFY(c.connectTo(m_server->port()));
        QVERIFY(c.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        c.send(0x01,
               sqlBatch(QStringLiteral("DECLARE @s nvarchar(max) = N'x' WHILE 1 = 1 SET @s = @s + @s")));
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT 14")).toInt(), 14);
        QByteArray reply;
        QVERIFY(c.readMessage(reply));
        const qsizetype error = reply.indexOf(char(0xAA)); // the ERROR token
        QVERIFY(error >= 0);
        QCOMPARE(qFromLittleEndian<quint32>(reply.constData() + error + 3), 701u);
        QVERIFY(finalDoneStatus(reply) & 0x02);
        QCOMPARE(c.exchange(0x01, sqlBatch(QStringLiteral("SELECT 15"))), quint16(0x10));
    }

    // A 10 MB literal goes through the driver whole; the memory it took is
    // given back (a generous bound on the process's resident memory).
    void tenMegabyteLiteral() {
        const qint64 before = residentKiB();
        {
            const QString literal(10 * 1000 * 1000, QLatin1Char('m'));
            QCOMPARE(
                StandinServer::scalar(m_db, QStringLiteral("SELECT LEN(N'%1')").arg(literal)).toLongLong(),
                10LL * 1000 * 1000);
        }
        const qint64 after = residentKiB();
        QVERIFY2(after - before < 256 * 1024,
                 qPrintable(QStringLiteral("%1 KiB before, %2 KiB after").arg(before).arg(after)));
    }

    // A client that reads part of a long result and vanishes.
    void clientVanishesMidResult() {
        const int before = m_server->server().connectionCount();
        {
            RawClient c;
            QVERIFY(c.connectTo(m_server->port()));
            QVERIFY(c.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
            c.send(0x01,
                   sqlBatch(QStringLiteral("SELECT a.n, b.t FROM tds_satir a, tds_satir b, tds_satir c")));
            Packet p;
            for (int i = 0; i < 5; ++i)
                QVERIFY(c.readPacket(p));
            QCOMPARE(p.status & 0x01, 0); // more to come
            c.socket().abort();
        }
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_satir")).toInt(), 500);
        QTRY_COMPARE_WITH_TIMEOUT(m_server->server().connectionCount(), before, 10000);
    }

    void attentionIsAcknowledged_data() {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("readWholeReplyFirst");
        QTest::newRow("after a complete reply") << QStringLiteral("SELECT 1") << true;
        QTest::newRow("while rows stream")
            << QStringLiteral("SELECT a.n, b.t FROM tds_satir a, tds_satir b, tds_satir c") << false;
    }
    void attentionIsAcknowledged() {
        QFETCH(QString, sql);
        QFETCH(bool, readWholeReplyFirst);
        RawClient c;
        QVERIFY(c.connectTo(m_server->port()));
        QVERIFY(c.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        c.send(0x01, sqlBatch(sql));
        QByteArray reply;
        if (readWholeReplyFirst) {
            QVERIFY(c.readMessage(reply));
            QCOMPARE(finalDoneStatus(reply), quint16(0x10));
        } else {
            Packet p;
            QVERIFY(c.readPacket(p));
        }
        c.send(0x06, {});
        // Read until the DONE that carries the attention bit.
        bool acknowledged = false;
        for (int i = 0; i < 3 && !acknowledged; ++i) {
            QVERIFY(c.readMessage(reply));
            acknowledged = finalDoneStatus(reply) & 0x20;
        }
        QVERIFY(acknowledged);
        // The connection goes on.
        QCOMPARE(c.exchange(0x01, sqlBatch(QStringLiteral("SELECT 2"))), quint16(0x10));
    }

    // A begin-transaction request waiting for another session's write lock
    // is stopped by an attention or by its client going away. Either way
    // only that request ends; the lock holder and everyone else go on.
    void beginCancelledWhileWaitingForLock_data() {
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("attention") << false;
        QTest::newRow("client disconnects") << true;
    }
    void beginCancelledWhileWaitingForLock() {
        QFETCH(bool, disconnect);
        QByteArray reply;
        RawClient holder;
        QVERIFY(holder.connectTo(m_server->port()));
        QVERIFY(holder.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        QCOMPARE(holder.exchange(0x0E, transactionRequest(5)), quint16(0));
        QCOMPARE(holder.exchange(0x01, sqlBatch(QStringLiteral("INSERT INTO tds_kilit VALUES (1)"))),
                 quint16(0x10));
        const int withHolder = m_server->server().connectionCount();

        RawClient waiter;
        QVERIFY(waiter.connectTo(m_server->port()));
        QVERIFY(waiter.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        waiter.send(0x0E, transactionRequest(5));
        QVERIFY(waiter.silentFor(300)); // waiting for the holder's lock
        // Others are served while it waits; they do not see the holder's row.
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_kilit")).toInt(), 0);

        if (disconnect) {
            waiter.socket().abort();
            QTRY_COMPARE_WITH_TIMEOUT(m_server->server().connectionCount(), withHolder, 10000);
        } else {
            QCOMPARE(waiter.exchange(0x06, {}), quint16(0x20));
            // The waiter's connection goes on, outside any transaction.
            QCOMPARE(waiter.exchange(0x01, sqlBatch(QStringLiteral("SELECT @@TRANCOUNT"))), quint16(0x10));
        }
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT 8")).toInt(), 8);
        // The holder still holds its transaction and ends it.
        QCOMPARE(holder.exchange(0x01, sqlBatch(QStringLiteral("INSERT INTO tds_kilit VALUES (2)"))),
                 quint16(0x10));
        QCOMPARE(holder.exchange(0x0E, transactionRequest(8)), quint16(0));
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_kilit")).toInt(), 0);
    }

    // A client that vanishes inside its transaction: its work is rolled
    // back and its lock released; nobody else is disturbed.
    void droppedConnectionRollsBack() {
        QByteArray reply;
        {
            RawClient c;
            QVERIFY(c.connectTo(m_server->port()));
            QVERIFY(c.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
            c.send(0x0E, transactionRequest(5));
            QVERIFY(c.readMessage(reply));
            QCOMPARE(c.exchange(0x01, sqlBatch(QStringLiteral("INSERT INTO tds_kilit VALUES (3)"))),
                     quint16(0x10));
            c.socket().abort();
        }
        RawClient next;
        QVERIFY(next.connectTo(m_server->port()));
        QVERIFY(next.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}));
        next.send(0x0E, transactionRequest(5)); // gets the lock once the dropped one let it go
        QVERIFY(next.readMessage(reply));
        QCOMPARE(finalDoneStatus(reply), quint16(0));
        QCOMPARE(next.exchange(0x0E, transactionRequest(7)), quint16(0));
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_kilit")).toInt(), 0);
    }

    // Two clients at once, each in its own transactions, take the next number
    // from a counter in the ERP's database and write it to both databases:
    // they take turns, so no number is taken twice and neither counter
    // loses an increment.
    void twoClientsWritingBothDatabasesTakeTurns() {
        const QString erp = StandinServer::erpDatabase();
        QVERIFY(StandinServer::query(m_db, QStringLiteral("CREATE TABLE %1.dbo.tds_sayac (n int)").arg(erp))
                    .isActive());
        QVERIFY(StandinServer::query(m_db, QStringLiteral("INSERT INTO %1.dbo.tds_sayac VALUES (0)").arg(erp))
                    .isActive());
        QVERIFY(
            StandinServer::query(m_db, QStringLiteral("CREATE TABLE tds_numara (n int NOT NULL PRIMARY KEY)"))
                .isActive());
        constexpr int kRounds = 25;
        QString failures[2];
        auto client = [&](int k) {
            const QString name = QStringLiteral("sira-%1").arg(k);
            {
                QSqlDatabase db = m_server->openDatabase(name);
                for (int i = 0; i < kRounds && failures[k].isEmpty(); ++i) {
                    if (!db.transaction()) {
                        failures[k] = db.lastError().text();
                        break;
                    }
                    QSqlQuery q = StandinServer::query(
                        db, QStringLiteral(
                                "DECLARE @n int SELECT @n = n + 1 FROM %1.dbo.tds_sayac "
                                "UPDATE %1.dbo.tds_sayac SET n = @n INSERT INTO tds_numara VALUES (@n)")
                                .arg(erp));
                    if (!q.isActive())
                        failures[k] = q.lastError().text();
                    q = QSqlQuery();
                    if (failures[k].isEmpty() && !db.commit())
                        failures[k] = db.lastError().text();
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        };
        std::thread a(client, 0);
        std::thread b(client, 1);
        a.join();
        b.join();
        QVERIFY2(failures[0].isEmpty(), qPrintable(failures[0]));
        QVERIFY2(failures[1].isEmpty(), qPrintable(failures[1]));
        QCOMPARE(
            StandinServer::scalar(m_db, QStringLiteral("SELECT n FROM %1.dbo.tds_sayac").arg(erp)).toInt(),
            2 * kRounds);
        QCOMPARE(
            StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_numara WHERE n BETWEEN 1 "
                                                       "AND %1")
                                            .arg(2 * kRounds))
                .toInt(),
            2 * kRounds);
    }

    // The same through the application's driver: a begin-transaction with
    // a 2 s request time-out while another session holds the lock. When the
    // time-out expires FreeTDS drops the connection: the server ends that
    // session only, and the holder and everyone else go on.
    void beginTimesOutThroughDriver() {
        QSqlDatabase holder = m_server->openDatabase(QStringLiteral("holder"));
        QVERIFY(holder.isOpen());
        QVERIFY(holder.transaction());
        QVERIFY(StandinServer::query(holder, QStringLiteral("INSERT INTO tds_kilit VALUES (4)")).isActive());
        const int withHolder = m_server->server().connectionCount();
        {
            QSqlDatabase waiter =
                QSqlDatabase::addDatabase(QStringLiteral("QODBC"), QStringLiteral("waiter"));
            waiter.setDatabaseName(m_server->connectionString() + QStringLiteral("Timeout=2;"));
            QVERIFY2(waiter.open(), qPrintable(waiter.lastError().text()));
            QVERIFY(!waiter.transaction());
            QVERIFY2(waiter.lastError().text().contains(QStringLiteral("Timeout expired")),
                     qPrintable(waiter.lastError().text()));
            waiter.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("waiter"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server->server().connectionCount(), withHolder, 10000);
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT 9")).toInt(), 9);
        QVERIFY(StandinServer::query(holder, QStringLiteral("INSERT INTO tds_kilit VALUES (5)")).isActive());
        QVERIFY(holder.rollback());
        holder.close();
        holder = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        // The lock is free again.
        QVERIFY(m_db.transaction());
        QCOMPARE(StandinServer::scalar(m_db, QStringLiteral("SELECT COUNT(*) FROM tds_kilit")).toInt(), 0);
        QVERIFY(m_db.rollback());
    }

    // Replies are cut at the negotiated packet size; a request may come in
    // many small packets.
    void packetSizeNegotiated_data() {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("granted");
        QTest::newRow("small") << 512 << 512;
        QTest::newRow("default") << 4096 << 4096;
        QTest::newRow("large") << 16384 << 16384;
        QTest::newRow("below minimum") << 100 << 512;
        QTest::newRow("above maximum") << 65536 << 32767;
    }
    void packetSizeNegotiated() {
        QFETCH(int, requested);
        QFETCH(int, granted);
        RawClient c;
        QVERIFY(c.connectTo(m_server->port()));
        QVERIFY(
            c.login(StandinServer::defaultLogin(), StandinServer::defaultPassword(), {}, quint32(requested)));
        // ENVCHANGE 4 carries the granted size as text.
        QVERIFY2(c.loginReply().contains(utf16(QString::number(granted))),
                 c.loginReply().toHex().constData());
        const QString sql = QStringLiteral("SELECT n, t, N'%1' AS uzun FROM tds_satir")
                                .arg(QStringLiteral("ş").repeated(300));
        c.send(0x01, sqlBatch(sql), 512); // the request in 512-byte packets
        QByteArray reply;
        int largest = 0;
        QVERIFY(c.readMessage(reply, &largest));
        QCOMPARE(finalDoneStatus(reply), quint16(0x10));
        QVERIFY(reply.size() > 3 * granted);
        QCOMPARE(largest, granted);
    }

private:
    std::unique_ptr<StandinServer> m_server;
    QSqlDatabase m_db;
};

QTEST_GUILESS_MAIN(TestTdsRobust)
#include "tst_tds_robust.moc"
