// libFuzzer target over the stand-in server's message handling. Each input
// is the byte stream of one client connection (PRELOGIN, LOGIN7, SQL
// batches, RPC and transaction-manager requests, attentions, in any order
// and shape) fed to a real Connection over a socket pair, against a small
// demo company in this process. The replies are read and dropped; a crash,
// hang or sanitizer report is the finding.
#include "Connection.h"
#include "Demo.h"
#include "Engine.h"
#include "TdsServer.h"

#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long one input may keep the server busy before its stream is closed
// (which cancels what still runs).
constexpr auto kInputBudget = std::chrono::seconds(2);

class Fixture {
public:
    Fixture() {
        if (!m_dir.isValid()) {
            std::fprintf(stderr, "tds_fuzz: no temporary folder\n");
            std::abort();
        }
        standin::demo::DemoOptions demo;
        demo.products = 40;
        demo.referenceDate = QDate(2026, 1, 15);
        m_engine = std::make_unique<standin::Engine>(standin::demo::ensureDemoDatabases(m_dir.path(), demo));
        standin::tds::ServerOptions options;
        options.loginTimeoutMs = 2000;
        options.maxMessageBytes = 1024 * 1024;
        // TDS_FUZZ_LOG=1: the server's log lines on stderr, to see what a
        // replayed input did.
        if (qEnvironmentVariableIsSet("TDS_FUZZ_LOG"))
            options.log = [](const QString& line) { std::fprintf(stderr, "%s\n", qPrintable(line)); };
        m_context.reset(new standin::tds::ServerContext{*m_engine, options});
    }
    standin::tds::ServerContext& context() { return *m_context; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<standin::Engine> m_engine;
    std::unique_ptr<standin::tds::ServerContext> m_context;
};

// Writes the input, reads and drops every reply, and closes the client's
// side once the connection waits for bytes that will not come.
void drive(int client, const std::uint8_t* data, std::size_t size, standin::tds::Connection& connection) {
    ::fcntl(client, F_SETFL, ::fcntl(client, F_GETFL) | O_NONBLOCK);
    const Clock::time_point deadline = Clock::now() + kInputBudget;
    std::size_t sent = 0;
    bool closedForWriting = false;
    char buffer[65536];
    for (;;) {
        const bool toSend = !closedForWriting && sent < size;
        pollfd p{client, static_cast<short>(POLLIN | (toSend ? POLLOUT : 0)), 0};
        ::poll(&p, 1, 1);
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return; // the server closed the connection
            if (n > 0)
                continue;
        }
        if (toSend && (p.revents & POLLOUT)) {
            const ssize_t n = ::send(client, data + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += static_cast<std::size_t>(n);
            else if (errno != EAGAIN && errno != EINTR)
                sent = size; // the server stopped reading
            continue;
        }
        if (!closedForWriting && sent >= size && (connection.awaitingInput() || Clock::now() > deadline)) {
            ::shutdown(client, SHUT_WR);
            closedForWriting = true;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        std::abort();
    {
        // The connection owns pair[0] and closes it when destroyed.
        standin::tds::Connection connection(fixture.context(), pair[0], "fuzz", 51);
        std::thread serving([&connection] { connection.run(); });
        drive(pair[1], data, size, connection);
        serving.join();
    }
    ::close(pair[1]);
    return 0;
}
