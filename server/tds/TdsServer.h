#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace standin {
class Engine;
}

// The stand-in server's TDS 7.4 listener: accepts clients on a TCP port and
// serves each connection on its own threads against one Engine.
namespace standin::tds {

struct ServerOptions {
    QString host = QStringLiteral("127.0.0.1");
    std::uint16_t port = 0; // 0: any free port; see TdsServer::port()
    // One line per connection, per refused login and per error. Never gets
    // a password. Empty: silent.
    std::function<void(const QString&)> log;
    // Largest request accepted; a bigger one ends its connection.
    std::size_t maxMessageBytes = 64u * 1024 * 1024;
    // Before login only PRELOGIN and LOGIN7 arrive; a bigger message ends
    // the connection before it is buffered.
    std::size_t maxLoginMessageBytes = 16u * 1024;
    // A connection that has not logged in by then is closed (ms).
    int loginTimeoutMs = 15000;
    // Logged-in sessions at most; one more login is refused with error
    // 17809, as SQL Server does when its user-connection limit is reached.
    int maxSessions = 200;
};

class TdsServer {
public:
    TdsServer(Engine& engine, ServerOptions options);
    ~TdsServer(); // stops
    TdsServer(const TdsServer&) = delete;
    TdsServer& operator=(const TdsServer&) = delete;

    // Binds and starts accepting. Throws std::runtime_error when the port
    // cannot be bound.
    void start();
    // Stops accepting, ends every connection (running requests are
    // cancelled) and waits for their threads.
    void stop();
    bool isRunning() const;

    std::uint16_t port() const;
    int connectionCount() const;
    // Largest reply buffer any connection held so far: the unsent part of
    // the reply. Stays near the packet size when results stream.
    std::size_t peakReplyBuffer() const;

    struct Shared;

private:
    void acceptLoop();
    std::unique_ptr<Shared> d;
};

} // namespace standin::tds
