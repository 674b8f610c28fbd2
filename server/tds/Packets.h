#pragma once

#include "Socket.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// TDS framing: a message is a run of packets (8-byte header, then payload),
// the last one marked end-of-message.
namespace standin::tds {

namespace packet {
constexpr std::uint8_t SqlBatch = 0x01;
constexpr std::uint8_t Rpc = 0x03;
constexpr std::uint8_t Reply = 0x04;
constexpr std::uint8_t Attention = 0x06;
constexpr std::uint8_t Bulk = 0x07;
constexpr std::uint8_t TransactionManager = 0x0E;
constexpr std::uint8_t Login7 = 0x10;
constexpr std::uint8_t Sspi = 0x11;
constexpr std::uint8_t PreLogin = 0x12;

constexpr std::uint8_t StatusEom = 0x01;
constexpr std::uint8_t StatusIgnore = 0x02;
constexpr std::uint8_t StatusResetConnection = 0x08;
constexpr std::uint8_t StatusResetConnectionSkipTran = 0x10;

constexpr int HeaderSize = 8;
constexpr int MinSize = 512;
constexpr int MaxSize = 32767;
constexpr int DefaultSize = 4096;
} // namespace packet

struct Message {
    std::uint8_t type = 0;
    std::uint8_t status = 0; // status of the first packet (reset flags)
    QByteArray payload;
};

// Reads whole messages from a socket. Throws ProtocolError on malformed
// framing or a message above the size cap.
class MessageReader {
public:
    MessageReader(net::Handle handle, std::size_t maxMessageBytes);
    // False when the peer closed the connection (or it failed) between messages.
    bool read(Message& out);

    // True while the reader waits in the socket for more bytes.
    bool waitingForBytes() const { return m_waiting.load(); }

    void setMaxMessageBytes(std::size_t bytes) { m_max = bytes; }
    // While set, a read that is not complete by then throws ProtocolError.
    void setDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) { m_deadline = deadline; }

private:
    bool fill(std::size_t needed);
    net::Handle m_handle;
    std::size_t m_max;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::atomic<bool> m_waiting{false};
    QByteArray m_buffer;
    std::size_t m_pos = 0;
};

// Writes one reply message at a time, cutting it into packets of the
// negotiated size as it grows: only the unfinished packet stays in memory.
class MessageWriter {
public:
    MessageWriter(net::Handle handle, std::uint16_t spid);

    void setPacketSize(int size);
    int packetSize() const { return m_packetSize; }

    // Append tokens here, then call flushFull() (or endMessage()).
    QByteArray& buffer() { return m_buffer; }
    // Sends the full packets once a few have gathered; keeps the rest.
    void flushFull();
    // Sends what is left with end-of-message.
    void endMessage();
    // Sends a complete message of another type (PRELOGIN reply) as one packet.
    void sendSingle(std::uint8_t type, const QByteArray& payload);

    bool broken() const { return m_broken; }
    std::size_t peakBuffered() const { return m_peak; }
    // Called after each send with the bytes just sent (statistics).
    std::function<void(std::size_t)> onPeak;

    // Full packets sent together in one system call.
    static constexpr int kPacketsPerSend = 4;

private:
    void appendPacket(std::uint8_t type, std::uint8_t status, const char* data, std::size_t size);
    void packFull();
    void sendPackets();
    net::Handle m_handle;
    std::uint16_t m_spid;
    int m_packetSize = packet::DefaultSize;
    std::uint8_t m_packetId = 1;
    QByteArray m_buffer;
    QByteArray m_packet;
    bool m_broken = false;
    std::size_t m_peak = 0;
};

} // namespace standin::tds
