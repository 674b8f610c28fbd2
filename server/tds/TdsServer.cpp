/*
 * Runs the accepting side of the server. start binds the listener and runs acceptLoop on its own
 * thread, and that loop hands each accepted client to a new Connection running on a thread of its
 * own. Shared, reached through d, holds the listener, the flags read across threads and the list
 * of live connection slots guarded by mutex. Finished connections are joined by reap on every
 * accept round. stop ends the accept thread first, then shuts down and joins whatever is still
 * live.
 */
#include "TdsServer.h"

#include "Connection.h"
#include "Socket.h"

#include <chrono>
#include <list>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace standin::tds {

struct TdsServer::Shared {
    Shared(Engine& engine, ServerOptions options)
        : ctx{engine, std::move(options)} {}
    ServerContext ctx;
    net::Handle listener = net::kInvalidHandle;
    std::uint16_t port = 0;
    std::thread acceptThread;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};

    struct Slot {
        std::unique_ptr<Connection> connection;
        std::thread thread;
    };
    mutable std::mutex mutex;
    std::list<Slot> live;

    // The caller holds mutex. Returns the lowest number from 51 up that no slot in live uses,
    // finished or not: with 51, 52 and 54 taken it returns 53.
    int freeSpid() const {
        std::set<int> used;
        for (const Slot& s : live)
            used.insert(s.connection->spid());
        int spid = 51;
        while (used.count(spid))
            ++spid;
        return spid;
    }

    // Joins the threads of connections that have ended.
    void reap() {
        std::list<Slot> done;
        {
            std::lock_guard lock(mutex);
            for (auto it = live.begin(); it != live.end();) {
                if (it->connection->finished()) {
                    auto next = std::next(it);
                    done.splice(done.end(), live, it);
                    it = next;
                } else {
                    ++it;
                }
            }
        }
        // The threads are joined outside the lock, so connectionCount is not held up. The
        // Connections are destroyed with done only after their threads have ended.
        for (Slot& s : done)
            s.thread.join();
    }
};

TdsServer::TdsServer(Engine& engine, ServerOptions options)
    : d(std::make_unique<Shared>(engine, std::move(options))) {
    net::initialize();
}

TdsServer::~TdsServer() {
    stop();
}

void TdsServer::start() {
    if (d->running)
        return;
    std::string error;
    std::uint16_t bound = 0;
    d->listener = net::listenTcp(d->ctx.options.host.toStdString(), d->ctx.options.port, bound, error);
    if (d->listener == net::kInvalidHandle)
        throw std::runtime_error("cannot listen on " + d->ctx.options.host.toStdString() + ":" +
                                 std::to_string(d->ctx.options.port) + ": " + error);
    d->port = bound;
    // stopping is cleared before the thread starts, so a restart after stop does not end the new
    // loop at once.
    d->stopping = false;
    d->running = true;
    d->acceptThread = std::thread([this] { acceptLoop(); });
}

void TdsServer::acceptLoop() {
    bool outOfHandles = false;
    while (!d->stopping) {
        std::string peer;
        net::Handle client = net::kInvalidHandle;
        // The 100 ms poll bounds how long stop waits for this loop to notice stopping.
        const net::AcceptResult result = net::acceptClient(d->listener, 100, client, peer);
        d->reap();
        if (result == net::AcceptResult::OutOfHandles) {
            // Refuse the waiting client instead of leaving it to hang, and
            // wait a little: trying again at once would only spin.
            if (!outOfHandles)
                d->ctx.log(QStringLiteral("out of file handles: refusing new clients until some disconnect"));
            // The flag writes each of the two log lines only when the state changes, not on every
            // round.
            outOfHandles = true;
            net::refuseWaitingClient(d->listener);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (result != net::AcceptResult::Client)
            continue;
        if (outOfHandles) {
            outOfHandles = false;
            d->ctx.log(QStringLiteral("file handles available again: accepting clients"));
        }
        // The lock covers freeSpid's walk over live and the push_back, both of which
        // connectionCount would otherwise race with.
        std::lock_guard lock(d->mutex);
        if (d->stopping) {
            net::closeHandle(client);
            break;
        }
        // No thread (or memory) for one more client: refuse it.
        Shared::Slot slot;
        try {
            slot.connection = std::make_unique<Connection>(d->ctx, client, peer, d->freeSpid());
            Connection* c = slot.connection.get();
            slot.thread = std::thread([c] { c->run(); });
        } catch (const std::exception& e) {
            // The client handle is closed here only when no Connection was built. If the thread
            // failed to start, the slot and its Connection are dropped at continue.
            if (!slot.connection)
                net::closeHandle(client);
            d->ctx.log(QStringLiteral("cannot serve a client from %1: %2")
                           .arg(QString::fromStdString(peer), QString::fromUtf8(e.what())));
            continue;
        }
        d->live.push_back(std::move(slot));
    }
}

void TdsServer::stop() {
    if (!d->running)
        return;
    d->stopping = true;
    // The accept thread is joined before the listener is closed, so it never polls a closed or
    // reused descriptor.
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    net::closeHandle(d->listener);
    d->listener = net::kInvalidHandle;
    std::list<Shared::Slot> all;
    {
        std::lock_guard lock(d->mutex);
        all.swap(d->live);
    }
    // Every connection is shut down before any is joined, so they wind down together rather than
    // one after another.
    for (Shared::Slot& s : all)
        s.connection->shutdown();
    for (Shared::Slot& s : all)
        s.thread.join();
    d->running = false;
}

bool TdsServer::isRunning() const {
    return d->running;
}

std::uint16_t TdsServer::port() const {
    return d->port;
}

int TdsServer::connectionCount() const {
    std::lock_guard lock(d->mutex);
    int n = 0;
    for (const Shared::Slot& s : d->live)
        n += s.connection->finished() ? 0 : 1;
    return n;
}

std::size_t TdsServer::peakReplyBuffer() const {
    return d->ctx.peakReplyBuffer.load();
}

} // namespace standin::tds
