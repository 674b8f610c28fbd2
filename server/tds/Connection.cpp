/*
 * Serves one TDS client connection. run() performs the login handshake, then serve() loops over
 * requests until the client leaves or the server stops. A reader thread (readerLoop) reads
 * messages and queues them, waiting while four items are queued, and handles attention messages at
 * once by cancelling the session. The serving thread pops each item and dispatches SQL batches,
 * RPC calls and transaction-manager requests to the session. ReplySink turns engine results into
 * tokens and flushes full packets as they fill. endReply closes every reply, replacing its final
 * tokens with an attention acknowledgement when one is pending. The queue, m_handling, m_closing
 * and the attention flag and counter are shared by both threads under m_mutex.
 */
#include "Connection.h"

#include "Tokens.h"
#include "Values.h"
#include "Wire.h"

#include <chrono>
#include <exception>
#include <functional>

namespace standin::tds {

namespace {

// Language name reported in the login's ENVCHANGE and in message 5703.
const QString kLanguage = QStringLiteral("us_english");

// Skips ALL_HEADERS at the start of a batch, RPC or transaction request.
void skipAllHeaders(Reader& in) {
    // The total counts its own 4-byte length field. So a total below 4 is malformed, and a total
    // of 22 skips the 18 bytes after it. A length beyond the payload is a protocol error rather
    // than a short read.
    const std::uint32_t total = in.u32();
    if (total < 4 || total - 4 > in.remaining())
        throw ProtocolError("bad ALL_HEADERS length");
    in.skip(total - 4);
}

SqlMessage protocolMessage() {
    // Error 4002, sent just before a connection is closed for a malformed message.
    return sql::makeError(
        4002, 16, QStringLiteral("The incoming tabular data stream (TDS) protocol stream is incorrect."));
}

// Any parameter value that is not text reads as an empty string.
QString textOf(const Param& p) {
    if (const auto* s = std::get_if<QString>(&p.value))
        return *s;
    return {};
}

// A double is truncated toward zero (3.9 gives 3, -3.9 gives -3). Text goes through toLongLong,
// which yields 0 for non-numeric text. Any other kind gives 0.
std::int64_t intOf(const Param& p) {
    if (const auto* i = std::get_if<std::int64_t>(&p.value))
        return *i;
    if (const auto* d = std::get_if<double>(&p.value))
        return static_cast<std::int64_t>(*d);
    if (const auto* s = std::get_if<QString>(&p.value))
        return s->toLongLong();
    return 0;
}

// System procedures the wire layer answers itself, by RPC id or by name.
enum class SpecialProc {
    None,
    CursorOpen,
    CursorClose,
    CursorOther,
    ExecuteSql,
    Prepare,
    Execute,
    PrepExec,
    Unprepare
};

// Only ids 2, 6, 9, 10, 11, 12, 13 and 15 are handled specially. Every other id, including 14
// (sp_prepexecrpc by the table below), is CursorOther, which handleRpc answers with error 16999.
SpecialProc specialById(std::uint16_t id) {
    switch (id) {
    case 2:
        return SpecialProc::CursorOpen;
    case 6:
    case 9:
        return SpecialProc::CursorClose;
    case 10:
        return SpecialProc::ExecuteSql;
    case 11:
        return SpecialProc::Prepare;
    case 12:
        return SpecialProc::Execute;
    case 13:
        return SpecialProc::PrepExec;
    case 15:
        return SpecialProc::Unprepare;
    default:
        return SpecialProc::CursorOther;
    }
}

QString nameOfId(std::uint16_t id) {
    // Indexed by RPC id. Id 0 gives an empty name, and ids past the table are shown as "#16" and
    // so on, for messages only.
    static const char* const names[] = {"",
                                        "sp_cursor",
                                        "sp_cursoropen",
                                        "sp_cursorprepare",
                                        "sp_cursorexecute",
                                        "sp_cursorprepexec",
                                        "sp_cursorunprepare",
                                        "sp_cursorfetch",
                                        "sp_cursoroption",
                                        "sp_cursorclose",
                                        "sp_executesql",
                                        "sp_prepare",
                                        "sp_execute",
                                        "sp_prepexec",
                                        "sp_prepexecrpc",
                                        "sp_unprepare"};
    return id < std::size(names) ? QString::fromLatin1(names[id]) : QStringLiteral("#%1").arg(id);
}

SpecialProc specialByName(const QString& name) {
    // Each prefix is stripped at most once, in order. "master.sys.sp_executesql" loses "master."
    // and then "sys.". "master..sp_executesql" loses "master." and then the leading ".". An
    // unmatched name is None and runs as an ordinary procedure.
    QString n = name.toLower();
    for (const QString& prefix :
         {QStringLiteral("master."), QStringLiteral("sys."), QStringLiteral("dbo."), QStringLiteral(".")})
        if (n.startsWith(prefix))
            n = n.mid(prefix.size());
    if (n == QLatin1String("sp_executesql"))
        return SpecialProc::ExecuteSql;
    if (n == QLatin1String("sp_prepare"))
        return SpecialProc::Prepare;
    if (n == QLatin1String("sp_execute"))
        return SpecialProc::Execute;
    if (n == QLatin1String("sp_prepexec"))
        return SpecialProc::PrepExec;
    if (n == QLatin1String("sp_unprepare"))
        return SpecialProc::Unprepare;
    if (n == QLatin1String("sp_cursoropen"))
        return SpecialProc::CursorOpen;
    if (n == QLatin1String("sp_cursorclose") || n == QLatin1String("sp_cursorunprepare"))
        return SpecialProc::CursorClose;
    return SpecialProc::None;
}

QString outputName(const QString& name) {
    // Return-value names carry '@'. An empty name stays empty, and "x" becomes "@x".
    if (name.isEmpty() || name.startsWith(QLatin1Char('@')))
        return name;
    return QLatin1Char('@') + name;
}

} // namespace

// ---------------------------------------------------------------- reply sink

// Turns engine results into tokens and streams them: each row goes into
// the reply buffer, and full packets leave at once.
class ReplySink : public ResultSink {
public:
    // In Batch mode, the DONE of the latest statement is held back so that finishBatch can send it
    // as the batch's last DONE without MORE. In Rpc mode, each statement ends with DONEINPROC
    // carrying MORE, since the procedure's DONEPROC follows.
    enum class Mode { Batch, Rpc };
    // m_out aliases the writer's buffer, so tokens appended here leave through
    // m_writer.flushFull().
    ReplySink(Connection& c, Mode mode)
        : m_c(c)
        , m_mode(mode)
        , m_out(c.m_writer.buffer()) {}

    // Once an attention is pending or the socket broke, the sink writes nothing more. The engine
    // may still call it until its cancel takes effect.
    bool stopped() const { return m_c.attentionPending() || m_c.m_writer.broken(); }
    bool errorSeen() const { return m_errorSeen; }

    void columns(const std::vector<ColumnInfo>& columns) override {
        if (stopped())
            return;
        // A held DONE must precede the next result set's metadata. It gets MORE because more
        // tokens follow it.
        flushPending(true);
        // Fills m_types with the wire types that putRow uses for each row of this result set.
        putColMetadata(m_out, columns, m_types);
        flush();
    }

    void row(const std::vector<Value>& values) override {
        // m_types is empty when no COLMETADATA was written for the current result, so such rows
        // are dropped.
        if (stopped() || m_types.empty())
            return;
        putRow(m_out, m_types, values);
        flush();
    }

    // A negative rowCount means no count: no Count bit and a count of 0. The Error bit marks an
    // error message since the previous DONE, and m_errorSeen is then reset. So statementDone(5)
    // after an error gives Count|Error with count 5, and the next statement starts clean.
    void statementDone(std::int64_t rowCount) override {
        if (stopped())
            return;
        flushPending(true);
        std::uint16_t status = rowCount >= 0 ? done::Count : 0;
        if (m_errorSeen)
            status |= done::Error;
        m_errorSeen = false;
        const auto count = static_cast<std::uint64_t>(rowCount < 0 ? 0 : rowCount);
        if (m_mode == Mode::Rpc) {
            putDone(m_out, token::DoneInProc, status | done::More, count);
        } else {
            m_pending = true;
            m_pendingStatus = status;
            m_pendingCount = count;
        }
        m_types.clear();
        flush();
    }

    void message(const SqlMessage& message) override {
        // Errors are logged and counted even after the sink stopped. Only their wire output is
        // suppressed. m_errorSeen covers the current statement and m_anyError the whole request.
        if (message.isError()) {
            m_errorSeen = true;
            m_anyError = true;
            m_c.m_ctx.log(m_c.logPrefix() + QStringLiteral("error %1 (severity %2): %3")
                                                .arg(message.number)
                                                .arg(message.severity)
                                                .arg(message.text));
        }
        if (stopped())
            return;
        flushPending(true);
        putMessage(m_out, message, m_c.m_ctx.engine.config().serverName);
        flush();
    }

    void databaseChanged(const QString& oldName, const QString& newName) override {
        if (stopped())
            return;
        flushPending(true);
        // The database ENVCHANGE is followed by informational message 5701 with state 2, as at
        // login.
        putEnvChange(m_out, env::Database, newName, oldName);
        putMessage(
            m_out,
            sql::makeError(5701, 0, QStringLiteral("Changed database context to '%1'.").arg(newName), 2),
            m_c.m_ctx.engine.config().serverName);
        flush();
    }

    // The last DONE of a batch: the one held back, without MORE.
    void finishBatch(QByteArray& out) {
        // A DONE is still held back, so some statement finished last. If an error came after it,
        // for example an exception caught in handleBatch, the held DONE goes out with Error and
        // MORE, and a separate DONE with Error ends the batch. For "SELECT 1" alone, the held DONE
        // carries Count and 1 without MORE.
        if (m_pending) {
            std::uint16_t status = m_pendingStatus;
            if (m_errorSeen)
                status |= done::Error;
            m_pending = false;
            if (m_errorSeen) {
                putDone(out, token::Done, status | done::More, m_pendingCount);
                putDone(out, token::Done, done::Error, 0);
            } else {
                putDone(out, token::Done, status, m_pendingCount);
            }
        } else {
            // No statement DONE is held back, because none finished or later tokens already
            // flushed it. A lone DONE ends the batch, with Error if any error occurred in the
            // request.
            putDone(out, token::Done, m_errorSeen || m_anyError ? done::Error : done::Final, 0);
        }
    }

    bool anyError() const { return m_anyError; }

private:
    void flushPending(bool more) {
        // All callers pass true, since they write more tokens right after.
        if (!m_pending)
            return;
        m_pending = false;
        putDone(m_out, token::Done, m_pendingStatus | (more ? done::More : 0), m_pendingCount);
    }
    void flush() {
        // Sends the packets that are full and keeps the rest in the buffer.
        m_c.m_writer.flushFull();
        // m_cancelled makes the session cancel happen once, however many more flushes follow.
        if (m_c.m_writer.broken() && !m_cancelled) {
            // The client is gone: stop producing rows nobody reads.
            m_cancelled = true;
            m_c.m_session->cancel();
        }
    }

    Connection& m_c;
    Mode m_mode;
    QByteArray& m_out;
    // Wire types of the current result set's columns; cleared at each statement's end.
    std::vector<WireType> m_types;
    // A Batch-mode DONE held back, with its status and row count.
    bool m_pending = false;
    std::uint16_t m_pendingStatus = 0;
    std::uint64_t m_pendingCount = 0;
    // An error arrived since the last statement DONE.
    bool m_errorSeen = false;
    // An error arrived anywhere in this request; handleRpc folds it into the procedure's success.
    bool m_anyError = false;
    // The session was already cancelled because the socket broke.
    bool m_cancelled = false;
};

// ---------------------------------------------------------------- connection

Connection::Connection(ServerContext& context, net::Handle handle, std::string peer, int spid)
    : m_ctx(context)
    , m_handle(handle)
    , m_peer(std::move(peer))
    , m_spid(spid)
    , m_reader(handle, context.options.maxMessageBytes)
    , m_writer(handle, static_cast<std::uint16_t>(spid)) {
    // Forwards the writer's peak buffer size to the shared context.
    m_writer.onPeak = [this](std::size_t bytes) { m_ctx.notePeak(bytes); };
}

Connection::~Connection() {
    // The reader thread uses m_session, so it is joined before the session is released. The handle
    // is closed last.
    if (m_readerThread.joinable())
        m_readerThread.join();
    m_session.reset();
    net::closeHandle(m_handle);
}

QString Connection::logPrefix() const {
    return QStringLiteral("spid %1: ").arg(m_spid);
}

void Connection::shutdown() {
    // Shutting the socket down both ways makes the blocked reads return. Nothing here waits for
    // run() to finish.
    m_stopping = true;
    net::shutdownBoth(m_handle);
}

// Any exception from the handshake or from serving is logged and ends the connection. The cleanup
// below runs in every case.
void Connection::run() {
    try {
        if (handshake())
            serve();
    } catch (const ProtocolError& e) {
        m_ctx.log(logPrefix() + QStringLiteral("protocol error from %1: %2; connection closed")
                                    .arg(QString::fromStdString(m_peer), QString::fromUtf8(e.what())));
    } catch (const std::exception& e) {
        m_ctx.log(logPrefix() +
                  QStringLiteral("internal error: %1; connection closed").arg(QString::fromUtf8(e.what())));
    } catch (...) {
        m_ctx.log(logPrefix() + QStringLiteral("internal error; connection closed"));
    }
    m_stopping = true;
    // The wake-up frees a reader waiting for queue space. The shutdown ends its blocking read, so
    // the join below returns.
    m_cv.notify_all();
    net::shutdownBoth(m_handle);
    if (m_readerThread.joinable())
        m_readerThread.join();
    if (m_session)
        m_ctx.log(logPrefix() + QStringLiteral("disconnected (login %1)").arg(m_login));
    m_session.reset();
    // The session counter is decremented only if the handshake counted this connection, so refused
    // logins leave it unchanged.
    if (m_countedSession)
        m_ctx.sessions.fetch_sub(1);
    m_countedSession = false;
    m_finished = true;
}

void Connection::refuseLogin(const SqlMessage& message) {
    // A complete reply of one error message and a DONE with Error. The handshake then returns
    // false and run() closes the connection.
    QByteArray& out = m_writer.buffer();
    putMessage(out, message, m_ctx.engine.config().serverName);
    putDone(out, token::Done, done::Error, 0);
    m_writer.endMessage();
}

bool Connection::handshake() {
    // Until the login succeeds only small messages are read, and only for
    // the login time-out.
    m_reader.setMaxMessageBytes(m_ctx.options.maxLoginMessageBytes);
    if (m_ctx.options.loginTimeoutMs > 0)
        m_reader.setDeadline(std::chrono::steady_clock::now() +
                             std::chrono::milliseconds(m_ctx.options.loginTimeoutMs));
    Message m;
    // PRELOGIN is optional. A client may send LOGIN7 first, and anything else after that point is
    // a protocol error.
    if (!m_reader.read(m))
        return false;
    if (m.type == packet::PreLogin) {
        m_writer.sendSingle(packet::Reply, preLoginReply(m.payload));
        if (!m_reader.read(m))
            return false;
    }
    if (m.type != packet::Login7)
        throw ProtocolError("expected LOGIN7");
    const Login7 login = parseLogin7(m.payload);
    m_login = login.userName;
    const QString peer = QString::fromStdString(m_peer);

    // Integrated security is always refused; only a name and password checked by the engine log
    // in.
    if (login.integratedSecurity || !m_ctx.engine.checkLogin(login.userName, login.password)) {
        m_ctx.log(logPrefix() + QStringLiteral("login failed for '%1' from %2 (app '%3')")
                                    .arg(login.userName, peer, login.appName));
        refuseLogin(
            sql::makeError(18456, 14, QStringLiteral("Login failed for user '%1'.").arg(login.userName)));
        return false;
    }
    const QString database =
        login.database.isEmpty() ? m_ctx.engine.config().defaultDatabase : login.database;
    if (!m_ctx.engine.hasDatabase(database)) {
        m_ctx.log(logPrefix() +
                  QStringLiteral("login '%1' asked for unknown database '%2'").arg(login.userName, database));
        refuseLogin(sql::makeError(
            4060, 11,
            QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                .arg(database)));
        return false;
    }

    // fetch_add returns the count before this session. With maxSessions 10 and 10 counted, it
    // returns 10: the login is refused and the counter is put back to 10.
    if (m_ctx.sessions.fetch_add(1) >= m_ctx.options.maxSessions) {
        m_ctx.sessions.fetch_sub(1);
        m_ctx.log(logPrefix() + QStringLiteral("login '%1' from %2 refused: %3 sessions already")
                                    .arg(login.userName, peer)
                                    .arg(m_ctx.options.maxSessions));
        refuseLogin(sql::makeError(
            17809, 20,
            QStringLiteral(
                "Could not connect because the maximum number of '%1' user connections has already "
                "been reached. The system administrator can use sp_configure to increase the "
                "maximum value. The connection has been closed.")
                .arg(m_ctx.options.maxSessions)));
        return false;
    }
    m_countedSession = true;

    LoginInfo info;
    info.login = login.userName;
    info.appName = login.appName;
    info.hostName = login.hostName;
    info.database = login.database;
    info.clientPid = static_cast<int>(login.clientPid);
    info.spid = m_spid;
    try {
        m_session = m_ctx.engine.openSession(info);
    } catch (const SqlMessage& e) {
        m_ctx.log(logPrefix() + QStringLiteral("login '%1' refused: %2").arg(login.userName, e.text));
        refuseLogin(e);
        return false;
    }

    // A requested size of 0 means the default. Larger requests are capped at MaxSize, and smaller
    // ones are raised to MinSize below.
    int packetSize = login.packetSize == 0
                         ? packet::DefaultSize
                         : static_cast<int>(qMin<std::uint32_t>(login.packetSize, packet::MaxSize));
    if (packetSize < packet::MinSize)
        packetSize = packet::MinSize;

    const QString current = m_session->currentDatabase();
    const QString server = m_ctx.engine.config().serverName;
    QByteArray& out = m_writer.buffer();
    // The login reply reports a database change from master, the collation, the language,
    // LOGINACK, the packet size and a final DONE, all in one message.
    putEnvChange(out, env::Database, current, QStringLiteral("master"));
    putMessage(out,
               sql::makeError(5701, 0, QStringLiteral("Changed database context to '%1'.").arg(current), 2),
               server);
    putCollationChange(out);
    putEnvChange(out, env::Language, kLanguage, QString());
    putMessage(out, sql::makeError(5703, 0, QStringLiteral("Changed language setting to %1.").arg(kLanguage)),
               server);
    putLoginAck(out);
    putEnvChange(out, env::PacketSize, QString::number(packetSize), QString::number(packet::DefaultSize));
    putDone(out, token::Done, done::Final, 0);
    m_writer.endMessage();
    // The new packet size applies only after the login reply. The deadline and the small size
    // limit used during login are lifted here.
    m_writer.setPacketSize(packetSize);
    m_reader.setDeadline(std::nullopt);
    m_reader.setMaxMessageBytes(m_ctx.options.maxMessageBytes);

    m_ctx.log(logPrefix() +
              QStringLiteral("connected from %1: login '%2', app '%3', host '%4', database '%5'")
                  .arg(peer, login.userName, login.appName, login.hostName, current));
    // A write that broke during the reply fails the login, so serve() never starts.
    return !m_writer.broken();
}

void Connection::push(Item item) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(item));
    }
    // Wakes both a serving thread waiting for work and a reader waiting for queue space.
    m_cv.notify_all();
}

bool Connection::awaitingInput() {
    std::lock_guard lock(m_mutex);
    // True only when the connection is idle: nothing queued, no request being handled, and the
    // reader blocked waiting for bytes.
    return m_queue.empty() && !m_handling && m_reader.waitingForBytes();
}

Connection::Item Connection::pop() {
    std::unique_lock lock(m_mutex);
    // Popping means the previous item has been handled, so m_handling is cleared first.
    m_handling = false;
    m_cv.wait(lock, [this] { return !m_queue.empty(); });
    Item item = std::move(m_queue.front());
    m_queue.pop_front();
    // Once the client's stream has ended (or broke), requests still queued
    // are not run: the cancel that the end sent stops only one request, and
    // a later one (an endless loop) would keep the connection alive.
    while (m_closing && item.kind == Item::Request) {
        item = std::move(m_queue.front());
        m_queue.pop_front();
    }
    m_handling = true;
    // Wakes a reader waiting for the queue to drop below four items.
    m_cv.notify_all();
    return item;
}

void Connection::readerLoop() {
    try {
        Message m;
        while (m_reader.read(m)) {
            // An attention is handled on this thread so that a running request stops at once. The
            // queued item lets serve() acknowledge it if its reply was already complete.
            if (m.type == packet::Attention) {
                std::lock_guard lock(m_mutex);
                m_attentionPending = true;
                m_session->cancel();
                m_queue.push_back(Item{Item::Attention, {}});
                m_cv.notify_all();
                continue;
            }
            std::unique_lock lock(m_mutex);
            // A client without MARS sends one request at a time; do not let
            // one that floods us grow the queue.
            m_cv.wait(lock, [this] { return m_queue.size() < 4 || m_stopping; });
            if (m_stopping)
                break;
            m_queue.push_back(Item{Item::Request, std::move(m)});
            m_cv.notify_all();
        }
    } catch (const ProtocolError& e) {
        m_ctx.log(logPrefix() +
                  QStringLiteral("protocol error: %1; connection closed").arg(QString::fromUtf8(e.what())));
    } catch (const std::exception& e) {
        m_ctx.log(logPrefix() +
                  QStringLiteral("internal error: %1; connection closed").arg(QString::fromUtf8(e.what())));
    }
    // On end of stream or on error, running and queued work is cancelled, and the Closed item ends
    // serve()'s loop.
    std::lock_guard lock(m_mutex);
    m_closing = true;
    m_session->cancel();
    m_queue.push_back(Item{Item::Closed, {}});
    m_cv.notify_all();
}

void Connection::serve() {
    // Started only after a successful handshake; run() joins it.
    m_readerThread = std::thread([this] { readerLoop(); });
    for (;;) {
        Item item = pop();
        if (item.kind == Item::Closed)
            break;
        if (item.kind == Item::Attention) {
            {
                std::lock_guard lock(m_mutex);
                // endReply already acknowledged this attention inside a reply and counted it, so
                // its queued item is dropped. For example, an attention during a long SELECT is
                // acknowledged when the SELECT's reply ends, and the counter goes from 1 back to 0
                // here.
                if (m_attentionsAcknowledged > 0) {
                    --m_attentionsAcknowledged;
                    continue;
                }
                m_attentionPending = false;
                m_session->resetCancel();
            }
            // The reply was already complete: acknowledge on its own.
            putDone(m_writer.buffer(), token::Done, done::Attention, 0);
            m_writer.endMessage();
            if (m_writer.broken())
                break;
            continue;
        }
        // Stops on a server shutdown, on a protocol error (handleRequest returns false) and on a
        // broken socket.
        if (m_stopping || !handleRequest(item.message) || m_writer.broken())
            break;
    }
    m_stopping = true;
    m_cv.notify_all();
    net::shutdownBoth(m_handle);
}

void Connection::endReply(const std::function<void(QByteArray&)>& writeFinal) {
    QByteArray& out = m_writer.buffer();
    // The request ended a transaction that a transaction-manager request
    // began (a ROLLBACK in a batch, an error under XACT_ABORT ON): the client
    // drops its transaction descriptor.
    if (m_transactionId != 0 && !m_session->inTransaction()) {
        putTransactionChange(out, env::RollbackTransaction, 0, m_transactionId);
        m_transactionId = 0;
    }
    {
        // The lock keeps the reader from setting the attention flag between this check and the
        // tokens written. When an attention is pending, DONE with Attention replaces the final
        // tokens, writeFinal is not called, and the counter lets serve() skip that attention's
        // queued item.
        std::lock_guard lock(m_mutex);
        if (m_attentionPending) {
            m_attentionPending = false;
            ++m_attentionsAcknowledged;
            m_session->resetCancel();
            putDone(out, token::Done, done::Attention, 0);
        } else {
            writeFinal(out);
        }
    }
    m_writer.endMessage();
}

void Connection::replyError(const SqlMessage& message, bool sendDone) {
    // Writes a complete reply directly, without endReply's attention and transaction handling.
    QByteArray& out = m_writer.buffer();
    putMessage(out, message, m_ctx.engine.config().serverName);
    if (sendDone)
        putDone(out, token::Done, done::Error, 0);
    m_writer.endMessage();
}

bool Connection::handleRequest(const Message& message) {
    // A reset request rolls back an open transaction, unless its flag asks to keep the
    // transaction. A failing rollback is ignored, and the transaction id is cleared either way.
    if (message.status & (packet::StatusResetConnection | packet::StatusResetConnectionSkipTran)) {
        const bool keepTransaction = message.status & packet::StatusResetConnectionSkipTran;
        if (!keepTransaction && m_session->inTransaction()) {
            try {
                m_session->rollbackTransaction();
            } catch (...) {
            }
            m_transactionId = 0;
        }
    }
    try {
        switch (message.type) {
        case packet::SqlBatch:
            handleBatch(message);
            return true;
        case packet::Rpc:
            handleRpc(message);
            return true;
        case packet::TransactionManager:
            handleTransaction(message);
            return true;
        case packet::Bulk:
            replyError(
                sql::makeError(4819, 16, QStringLiteral("Bulk load is not supported by this server.")));
            return true;
        default:
            throw ProtocolError("unexpected message type " + std::to_string(message.type));
        }
    } catch (const ProtocolError& e) {
        m_ctx.log(logPrefix() +
                  QStringLiteral("protocol error: %1; connection closed").arg(QString::fromUtf8(e.what())));
        // Tokens already buffered for the failed request are dropped, so the reply holds only
        // error 4002. Returning false ends the connection.
        m_writer.buffer().clear();
        replyError(protocolMessage());
        return false;
    } catch (const Cancelled&) {
        // A cancelled request ends with only a DONE with Error, or with the attention
        // acknowledgement that endReply writes instead.
        failRequest({});
    } catch (const SqlMessage& e) {
        failRequest(e);
    } catch (const std::exception& e) {
        m_ctx.log(logPrefix() + QStringLiteral("internal error: %1").arg(QString::fromUtf8(e.what())));
        failRequest(sql::makeError(50000, 16, QString::fromUtf8(e.what())));
    } catch (...) {
        m_ctx.log(logPrefix() + QStringLiteral("internal error: unknown exception"));
        failRequest(sql::makeError(50000, 16, QStringLiteral("Internal error.")));
    }
    return true;
}

void Connection::failRequest(const std::optional<SqlMessage>& message) {
    // Goes through endReply, so a pending attention is acknowledged in place of the error tokens.
    endReply([&](QByteArray& out) {
        if (message)
            putMessage(out, *message, m_ctx.engine.config().serverName);
        putDone(out, token::Done, done::Error, 0);
    });
}

void Connection::handleBatch(const Message& message) {
    Reader in(message.payload);
    skipAllHeaders(in);
    // The SQL text is UTF-16, so the bytes after the headers must be even, and their count halved
    // gives the character count.
    if (in.remaining() % 2 != 0)
        throw ProtocolError("SQL text of odd length");
    const QString sql = in.utf16(in.remaining() / 2);

    // Errors escaping executeBatch go through the sink so that finishBatch marks the last DONE
    // with Error. A Cancelled exception just ends the batch.
    ReplySink sink(*this, ReplySink::Mode::Batch);
    try {
        m_session->executeBatch(sql, sink);
    } catch (const Cancelled&) {
    } catch (const SqlMessage& e) {
        sink.message(e);
    } catch (const std::exception& e) {
        sink.message(sql::makeError(50000, 16, QString::fromUtf8(e.what())));
    }
    endReply([&](QByteArray& out) { sink.finishBatch(out); });
}

// One RPC message may hold several calls separated by a 0xFF or 0xFE byte. Each call gets its own
// sink and reply tokens, and only the last goes through endReply.
void Connection::handleRpc(const Message& message) {
    Reader in(message.payload);
    skipAllHeaders(in);
    QByteArray& out = m_writer.buffer();

    while (!in.atEnd()) {
        // Procedure by name or by well-known id.
        QString name;
        SpecialProc special = SpecialProc::None;
        const std::uint16_t nameLength = in.u16();
        // A name length of 0xFFFF means that a well-known procedure id follows instead of a name.
        if (nameLength == 0xFFFF) {
            const std::uint16_t id = in.u16();
            special = specialById(id);
            name = nameOfId(id);
        } else {
            name = in.utf16(nameLength);
            special = specialByName(name);
        }
        in.u16(); // option flags
        std::vector<Param> params;
        // Parameters run until a separator byte or the end of the payload.
        while (!in.atEnd() && in.peek() != 0xFF && in.peek() != 0xFE)
            params.push_back(readParam(in));
        bool moreRpcs = false;
        if (!in.atEnd()) {
            in.u8(); // batch separator
            // A separator with nothing after it ends the message like a last call.
            moreRpcs = !in.atEnd();
        }

        ReplySink sink(*this, ReplySink::Mode::Rpc);
        bool ok = true;
        int returnStatus = 0;
        bool sendStatus = false;
        // Output values to return, in parameter order.
        struct Output {
            std::uint16_t ordinal;
            QString name;
            WireType type;
            Value value;
        };
        std::vector<Output> outputs;
        // firstOrdinal makes each ordinal the position in the full parameter list. For
        // sp_executesql, values start at parameter 2, so values[0] returns with ordinal 2. Outputs
        // are taken from values as they stand after the call.
        auto collectOutputs = [&](const std::vector<Param>& values, std::size_t firstOrdinal) {
            for (std::size_t i = 0; i < values.size(); ++i)
                if (values[i].output)
                    outputs.push_back({static_cast<std::uint16_t>(firstOrdinal + i),
                                       outputName(values[i].name), wireType(values[i]), values[i].value});
        };
        // Missing parameters raise error 201 through the sink and make the call fail without
        // running.
        auto needParams = [&](std::size_t n) {
            if (params.size() < n) {
                sink.message(sql::makeError(
                    201, 16,
                    QStringLiteral("Procedure or function '%1' expects parameter which was not "
                                   "supplied.")
                        .arg(name)));
                return false;
            }
            return true;
        };
        // A copy of the parameters from index from onward; empty when from is past the end.
        auto tail = [&](std::size_t from) {
            return from < params.size()
                       ? std::vector<Param>(params.begin() + static_cast<std::ptrdiff_t>(from), params.end())
                       : std::vector<Param>();
        };
        // Int wire type of the returned statement and cursor handles.
        const WireType intType = wireType(SqlType::Int, 4, 10, 0);

        try {
            switch (special) {
            case SpecialProc::ExecuteSql: {
                if (!(ok = needParams(1)))
                    break;
                std::vector<Param> values = tail(2);
                // Parameter 0 is the statement, optional parameter 1 its parameter declarations,
                // and the rest are the values.
                ok = m_session->executeSql(textOf(params[0]),
                                           params.size() > 1 ? textOf(params[1]) : QString(), values, sink);
                collectOutputs(values, 2);
                break;
            }
            case SpecialProc::Prepare: {
                if (!(ok = needParams(3)))
                    break;
                // Parameter 0 receives the handle, parameter 1 holds the declarations, and
                // parameter 2 holds the statement. The handle returns as an output with ordinal 0.
                const int handle = m_session->prepare(textOf(params[2]), textOf(params[1]));
                outputs.push_back({0, outputName(params[0].name), intType, Value(std::int64_t(handle))});
                break;
            }
            case SpecialProc::PrepExec: {
                if (!(ok = needParams(3)))
                    break;
                const int handle = m_session->prepare(textOf(params[2]), textOf(params[1]));
                std::vector<Param> values = tail(3);
                ok = m_session->execute(handle, values, sink);
                outputs.push_back({0, outputName(params[0].name), intType, Value(std::int64_t(handle))});
                collectOutputs(values, 3);
                break;
            }
            case SpecialProc::Execute: {
                if (!(ok = needParams(1)))
                    break;
                std::vector<Param> values = tail(1);
                // Parameter 0 is the handle from an earlier prepare; the values follow it.
                ok = m_session->execute(static_cast<int>(intOf(params[0])), values, sink);
                collectOutputs(values, 1);
                break;
            }
            case SpecialProc::Unprepare:
                if ((ok = needParams(1)))
                    m_session->unprepare(static_cast<int>(intOf(params[0])));
                break;
            case SpecialProc::CursorOpen: {
                // No server cursors: the statement runs directly and the
                // cursor handle 0 says so. Its results are not sent.
                if (!(ok = needParams(2)))
                    break;
                // Passes on messages and database changes but drops result sets and DONEs, so the
                // statement's rows are never sent.
                class Quiet : public ResultSink {
                public:
                    explicit Quiet(ReplySink& s)
                        : m_s(s) {}
                    void columns(const std::vector<ColumnInfo>&) override {}
                    void row(const std::vector<Value>&) override {}
                    void statementDone(std::int64_t) override {}
                    void message(const SqlMessage& m) override { m_s.message(m); }
                    void databaseChanged(const QString& o, const QString& n) override {
                        m_s.databaseChanged(o, n);
                    }

                private:
                    ReplySink& m_s;
                } quiet(sink);
                std::vector<Param> values = tail(6);
                // With a declaration in parameter 5 and values from parameter 6, the statement
                // runs with parameters. Otherwise it runs as a plain batch.
                if (params.size() > 5 && !values.empty())
                    ok = m_session->executeSql(textOf(params[1]), textOf(params[5]), values, quiet);
                else
                    ok = m_session->executeBatch(textOf(params[1]), quiet);
                sink.message(sql::makeError(16954, 10, QStringLiteral("Executing SQL directly; no cursor.")));
                sink.statementDone(-1);
                sendStatus = true;
                // Fixed outputs for parameters 0, 2, 3 and 4, with parameter 1 (the statement)
                // skipped. The first gives cursor handle 0.
                const std::int64_t values5[5] = {0, 0, 8, 0x2001, 0};
                for (std::size_t i = 0; i < 5 && i < params.size(); ++i)
                    if (i != 1)
                        outputs.push_back({static_cast<std::uint16_t>(i), outputName(params[i].name), intType,
                                           Value(values5[i])});
                break;
            }
            case SpecialProc::CursorClose:
                // Closing a cursor succeeds and does nothing, since none was opened.
                break;
            case SpecialProc::CursorOther:
                ok = false;
                sink.message(sql::makeError(
                    16999, 16,
                    QStringLiteral("Server cursors are not supported (%1); use forward-only statements.")
                        .arg(name)));
                break;
            case SpecialProc::None: {
                sendStatus = true;
                // Any other name runs as a stored procedure, with all parameters and their outputs
                // numbered from 0.
                ok = m_session->callProcedure(name, params, sink, returnStatus);
                collectOutputs(params, 0);
                break;
            }
            }
        } catch (const Cancelled&) {
        } catch (const SqlMessage& e) {
            ok = false;
            sink.message(e);
        } catch (const std::exception& e) {
            ok = false;
            sink.message(sql::makeError(50000, 16, QString::fromUtf8(e.what())));
        }
        // An error message sent during the call fails it even when the session reported success. A
        // Cancelled call keeps ok as it was.
        ok = ok && !sink.anyError();

        // A call that is not last ends with DONEPROC and MORE, and its packets are flushed. If an
        // attention is pending, the reply ends here through endReply and the remaining calls are
        // not run.
        if (moreRpcs && !attentionPending()) {
            if (sendStatus)
                putReturnStatus(out, returnStatus);
            for (const Output& o : outputs)
                putReturnValue(out, o.ordinal, o.name, o.type, o.value);
            putDone(out, token::DoneProc, static_cast<std::uint16_t>(done::More | (ok ? 0 : done::Error)), 0);
            m_writer.flushFull();
            continue;
        }
        endReply([&](QByteArray& o) {
            if (sendStatus)
                putReturnStatus(o, returnStatus);
            for (const Output& v : outputs)
                putReturnValue(o, v.ordinal, v.name, v.type, v.value);
            putDone(o, token::DoneProc, ok ? done::Final : done::Error, 0);
        });
        return;
    }
    // An RPC message without any procedure.
    throw ProtocolError("empty RPC request");
}

void Connection::handleTransaction(const Message& message) {
    Reader in(message.payload);
    skipAllHeaders(in);
    const std::uint16_t request = in.u16();
    QByteArray& out = m_writer.buffer();
    bool ok = true;
    // Each transaction begun here gets a new id from m_nextTransactionId. The client sees the id
    // in the ENVCHANGE, and endReply later uses it to report a rollback.
    auto begin = [&] {
        m_session->beginTransaction();
        m_transactionId = m_nextTransactionId++;
        putTransactionChange(out, env::BeginTransaction, m_transactionId, 0);
    };
    try {
        switch (request) {
        case 5: // begin
            begin();
            break;
        case 7:   // commit
        case 8: { // rollback
            std::uint8_t flags = 0;
            // The transaction name is read and ignored; the flags byte follows it.
            if (!in.atEnd())
                in.bVarChar(); // transaction name
            if (!in.atEnd())
                flags = in.u8();
            if (request == 7)
                m_session->commitTransaction();
            else if (m_session->inTransaction())
                m_session->rollbackTransaction();
            // A rollback of a transaction the server already ended (an error
            // under XACT_ABORT ON) succeeds: the client is where it wanted to be.
            putTransactionChange(out, request == 7 ? env::CommitTransaction : env::RollbackTransaction, 0,
                                 m_transactionId);
            m_transactionId = 0;
            // Bit 0x01 of the flags begins a new transaction right after the commit or rollback,
            // with a fresh id.
            if (flags & 0x01)
                begin();
            break;
        }
        default:
            ok = false;
            // Error 8509; the reply still ends through endReply, with a DONE with Error.
            putMessage(out,
                       sql::makeError(
                           8509, 16,
                           QStringLiteral("Transaction manager request %1 is not supported.").arg(request)),
                       m_ctx.engine.config().serverName);
            break;
        }
    } catch (const Cancelled&) {
        // An attention or the client's disconnect stopped a wait for another
        // session's lock: nothing began; endReply acknowledges the attention.
        ok = false;
    } catch (const SqlMessage& e) {
        ok = false;
        putMessage(out, e, m_ctx.engine.config().serverName);
    } catch (const std::exception& e) {
        ok = false;
        putMessage(out, sql::makeError(50000, 16, QString::fromUtf8(e.what())),
                   m_ctx.engine.config().serverName);
    }
    // Error messages written above stay in the buffer; endReply adds DONE or, with an attention
    // pending, its acknowledgement.
    endReply([&](QByteArray& o) { putDone(o, token::Done, ok ? done::Final : done::Error, 0); });
}

} // namespace standin::tds
