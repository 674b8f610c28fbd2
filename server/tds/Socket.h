#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few socket calls the server needs, kept in one place so that a port to
// another platform touches only Socket.cpp.
namespace standin::tds::net {

using Handle = std::intptr_t;
constexpr Handle kInvalidHandle = -1;

// Process-wide preparation (SIGPIPE off). Safe to call more than once.
void initialize();

// Binds and listens on host:port (port 0 picks a free one). Returns
// kInvalidHandle and fills error on failure; boundPort receives the port.
Handle listenTcp(const std::string& host, std::uint16_t port, std::uint16_t& boundPort, std::string& error);

enum class AcceptResult {
    Client,      // client and peer are set
    Nothing,     // no client within the time, or one that went away at once
    OutOfHandles // a client waits but the process has no file handle left
};
// Waits up to timeoutMs for a client.
AcceptResult acceptClient(Handle listener, int timeoutMs, Handle& client, std::string& peer);
// After OutOfHandles: takes the waiting client with the handle kept in
// reserve for this and closes it at once, so that it is refused instead of
// left waiting. Returns false when even that failed.
bool refuseWaitingClient(Handle listener);

// Waits up to timeoutMs until handle has bytes to read (or was closed).
// False on time-out.
bool waitReadable(Handle handle, int timeoutMs);

// > 0 bytes read, 0 orderly close, < 0 error.
long receiveSome(Handle handle, char* data, std::size_t size);
// Sends everything; false when the peer is gone. Never raises SIGPIPE.
bool sendAll(Handle handle, const char* data, std::size_t size);

// Wakes a thread blocked in receiveSome/sendAll on this socket.
void shutdownBoth(Handle handle);
void closeHandle(Handle handle);

} // namespace standin::tds::net
