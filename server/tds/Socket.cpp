/*
 * Wraps the POSIX socket calls the server uses behind the integer Handle. listenTcp opens an IPv4
 * listener, acceptClient waits for a client and sorts out why an accept failed, and the remaining
 * calls read, write, wake and close an accepted socket. A spare descriptor on /dev/null, guarded
 * by g_reserveMutex, is opened by initialize and spent by refuseWaitingClient, so a waiting client
 * can still be accepted and closed when the process has no descriptor left. waitReadable,
 * receiveSome and sendAll repeat any call cut short by a signal (EINTR).
 */
#include "Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace standin::tds::net {

namespace {

// One file handle held back for refusing clients when the process has run
// out of handles (see refuseWaitingClient).
std::mutex g_reserveMutex;
int g_reserve = -1;

// The caller must hold g_reserveMutex. Nothing happens while a reserve is already open, so
// repeated initialize calls keep a single reserve.
void openReserve() {
    if (g_reserve < 0)
        g_reserve = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

} // namespace

void initialize() {
    // A client that vanishes mid-reply must not kill the process.
    std::signal(SIGPIPE, SIG_IGN);
    std::lock_guard lock(g_reserveMutex);
    openReserve();
}

Handle listenTcp(const std::string& host, std::uint16_t port, std::uint16_t& boundPort, std::string& error) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
        error = "not an IPv4 address: " + host;
        return kInvalidHandle;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return kInvalidHandle;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // errno is copied into error before close, because close could overwrite it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return kInvalidHandle;
    }
    // With port 0 the kernel chose the port at bind, and getsockname reads the one actually bound.
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    boundPort = ntohs(addr.sin_port);
    return fd;
}

AcceptResult acceptClient(Handle listener, int timeoutMs, Handle& client, std::string& peer) {
    client = kInvalidHandle;
    pollfd p{static_cast<int>(listener), POLLIN, 0};
    // A time-out, a poll error (EINTR included) and an event other than POLLIN all give Nothing,
    // and the caller simply polls again.
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
        return AcceptResult::Nothing;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    const int fd =
        ::accept4(static_cast<int>(listener), reinterpret_cast<sockaddr*>(&addr), &len, SOCK_CLOEXEC);
    if (fd < 0) {
        // These errno values mean descriptors or memory ran out, so the client is still queued.
        // Other failures, such as a client that left before accept, count as Nothing.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
            return AcceptResult::OutOfHandles;
        return AcceptResult::Nothing;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text);
    peer = std::string(text) + ':' + std::to_string(ntohs(addr.sin_port));
    client = fd;
    return AcceptResult::Client;
}

bool refuseWaitingClient(Handle listener) {
    std::lock_guard lock(g_reserveMutex);
    if (g_reserve < 0)
        return false;
    ::close(g_reserve);
    g_reserve = -1;
    // Closing the reserve freed one descriptor for this accept. SOCK_NONBLOCK keeps the call from
    // blocking if the client has already gone.
    const int fd = ::accept4(static_cast<int>(listener), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // The reserve is taken again at once for the next shortage. If another thread took the freed
    // number in the meantime, the reserve stays -1 and later calls return false.
    openReserve();
    return fd >= 0;
}

bool waitReadable(Handle handle, int timeoutMs) {
    pollfd p{static_cast<int>(handle), POLLIN, 0};
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        return n != 0;
    }
}

long receiveSome(Handle handle, char* data, std::size_t size) {
    for (;;) {
        const ssize_t n = ::recv(static_cast<int>(handle), data, size, 0);
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<long>(n);
    }
}

bool sendAll(Handle handle, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(static_cast<int>(handle), data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // A send that returns zero bytes counts as failure, so the loop cannot spin without
        // progress.
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// shutdown wakes blocked calls but keeps the descriptor allocated, so its number is not reused
// while another thread still holds it. closeHandle is what frees it.
void shutdownBoth(Handle handle) {
    if (handle != kInvalidHandle)
        ::shutdown(static_cast<int>(handle), SHUT_RDWR);
}

void closeHandle(Handle handle) {
    if (handle != kInvalidHandle)
        ::close(static_cast<int>(handle));
}

} // namespace standin::tds::net
