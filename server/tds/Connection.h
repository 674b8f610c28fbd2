#pragma once

#include "Handshake.h"
#include "Packets.h"
#include "TdsServer.h"

#include "Engine.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace standin::tds {

// What every connection of one server shares.
struct ServerContext {
    Engine& engine;
    ServerOptions options;
    std::atomic<std::size_t> peakReplyBuffer{0};
    // Logged-in sessions now (see ServerOptions::maxSessions).
    std::atomic<int> sessions{0};

    void log(const QString& line) const {
        if (options.log)
            options.log(line);
    }
    void notePeak(std::size_t bytes) {
        std::size_t seen = peakReplyBuffer.load();
        while (bytes > seen && !peakReplyBuffer.compare_exchange_weak(seen, bytes)) {
        }
    }
};

// One client connection: the handshake, then a reader thread that keeps
// reading the socket (so an attention is seen while a request runs) and
// this connection's own thread, which executes requests in order.
class Connection {
public:
    Connection(ServerContext& context, net::Handle handle, std::string peer, int spid);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The connection's thread body; returns when the connection ended.
    void run();
    // Thread-safe: ends the connection soon (server shutting down).
    void shutdown();
    bool finished() const { return m_finished.load(); }
    // True when the connection waits for the client's next bytes with no
    // request queued or running: for a driver that feeds it a whole stream.
    bool awaitingInput();
    int spid() const { return m_spid; }

private:
    friend class ReplySink;
    struct Item {
        enum Kind { Request, Attention, Closed } kind = Request;
        Message message;
    };

    bool handshake();
    void refuseLogin(const SqlMessage& message);
    void serve();
    void readerLoop();
    void push(Item item);
    Item pop();
    // False: end the connection.
    bool handleRequest(const Message& message);
    void handleBatch(const Message& message);
    void handleRpc(const Message& message);
    void handleTransaction(const Message& message);
    void replyError(const SqlMessage& message, bool sendDone = true);
    // Ends a request that failed outside the handlers' own error reporting.
    void failRequest(const std::optional<SqlMessage>& message);
    // Ends a reply: acknowledges an attention that arrived meanwhile, or
    // writes the final DONE built by the caller.
    void endReply(const std::function<void(QByteArray&)>& writeFinal);
    bool attentionPending() const { return m_attentionPending.load(); }
    QString logPrefix() const;

    ServerContext& m_ctx;
    net::Handle m_handle;
    std::string m_peer;
    int m_spid;
    MessageReader m_reader;
    MessageWriter m_writer;
    std::unique_ptr<Session> m_session;
    bool m_countedSession = false;
    QString m_login;
    std::uint64_t m_transactionId = 0;
    std::uint64_t m_nextTransactionId = 1;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Item> m_queue;
    bool m_closing = false;
    bool m_handling = false; // a popped item is being handled
    std::atomic<bool> m_attentionPending{false};
    int m_attentionsAcknowledged = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_finished{false};
    std::thread m_readerThread;
};

} // namespace standin::tds
