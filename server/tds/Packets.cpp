/*
 * Turns socket bytes into TDS messages and reply tokens back into packets. MessageReader keeps one
 * receive buffer with a read position and joins packet payloads until an end-of-message packet,
 * dropping messages the client marked ignore. MessageWriter lets callers append tokens to an open
 * buffer and cuts full packets off it as it grows. It sends them in groups, then sends the
 * remainder flagged end-of-message, and stops writing after a failed send.
 */
#include "Packets.h"

#include "Wire.h"

#include <cstring>

namespace standin::tds {

MessageReader::MessageReader(net::Handle handle, std::size_t maxMessageBytes)
    : m_handle(handle)
    , m_max(maxMessageBytes) {}

bool MessageReader::fill(std::size_t needed) {
    // Consumed bytes are dropped only when more must be read, which keeps the buffer from growing
    // across messages.
    while (static_cast<std::size_t>(m_buffer.size()) - m_pos < needed) {
        if (m_pos > 0) {
            m_buffer.remove(0, static_cast<qsizetype>(m_pos));
            m_pos = 0;
        }
        struct Waiting {
            std::atomic<bool>& flag;
            explicit Waiting(std::atomic<bool>& f)
                : flag(f) {
                flag = true;
            }
            ~Waiting() { flag = false; }
        } waiting(m_waiting);
        if (m_deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                *m_deadline - std::chrono::steady_clock::now());
            // With a deadline, the wait is bounded by the milliseconds left, and a deadline
            // already past throws at once.
            if (left.count() <= 0 || !net::waitReadable(m_handle, static_cast<int>(left.count())))
                throw ProtocolError("no login within the login time-out");
        }
        char chunk[16384];
        const long n = net::receiveSome(m_handle, chunk, sizeof chunk);
        // A zero or negative count means the peer closed or the receive failed; read decides
        // whether that counts as an error.
        if (n <= 0)
            return false;
        m_buffer.append(chunk, n);
    }
    return true;
}

bool MessageReader::read(Message& out) {
    out = Message{};
    bool first = true;
    for (;;) {
        if (!fill(packet::HeaderSize)) {
            // A close is clean only before the first packet of a message with no leftover bytes; a
            // partial header throws.
            if (first && static_cast<std::size_t>(m_buffer.size()) == m_pos)
                return false;
            throw ProtocolError("connection closed inside a packet");
        }
        const auto* h = reinterpret_cast<const std::uint8_t*>(m_buffer.constData() + m_pos);
        const std::uint8_t type = h[0];
        const std::uint8_t status = h[1];
        // The length is big-endian and includes the header, so a length of 8 is an empty packet.
        const std::size_t length = (static_cast<std::size_t>(h[2]) << 8) | h[3];
        if (length < packet::HeaderSize)
            throw ProtocolError("packet length below the header size");
        if (!fill(length))
            throw ProtocolError("connection closed inside a packet");
        if (first) {
            out.type = type;
            out.status = status;
            first = false;
        } else if (type != out.type) {
            throw ProtocolError("packet type changes inside a message");
        }
        const std::size_t body = length - packet::HeaderSize;
        // The cap applies to the joined payload of the whole message and is checked before each
        // packet is appended.
        if (static_cast<std::size_t>(out.payload.size()) + body > m_max)
            throw ProtocolError("message larger than the limit");
        out.payload.append(m_buffer.constData() + m_pos + packet::HeaderSize, static_cast<qsizetype>(body));
        m_pos += length;
        if (status & packet::StatusEom) {
            if (status & packet::StatusIgnore) {
                // The client abandoned this message; read the next one.
                out = Message{};
                first = true;
                continue;
            }
            return true;
        }
    }
}

MessageWriter::MessageWriter(net::Handle handle, std::uint16_t spid)
    : m_handle(handle)
    , m_spid(spid) {}

void MessageWriter::setPacketSize(int size) {
    m_packetSize = size;
}

void MessageWriter::appendPacket(std::uint8_t type, std::uint8_t status, const char* data, std::size_t size) {
    const std::size_t length = size + packet::HeaderSize;
    // The header holds the type, the status, the big-endian total length and spid, then a packet
    // id that wraps after 255 as a uint8, and a zero byte.
    const char header[packet::HeaderSize] = {
        static_cast<char>(type),         static_cast<char>(status),
        static_cast<char>(length >> 8),  static_cast<char>(length & 0xFF),
        static_cast<char>(m_spid >> 8),  static_cast<char>(m_spid & 0xFF),
        static_cast<char>(m_packetId++), 0};
    m_packet.append(header, packet::HeaderSize);
    m_packet.append(data, static_cast<qsizetype>(size));
}

void MessageWriter::sendPackets() {
    if (!m_broken && !net::sendAll(m_handle, m_packet.constData(), static_cast<std::size_t>(m_packet.size())))
        m_broken = true;
    m_packet.resize(0);
}

void MessageWriter::packFull() {
    // Every full packet, but at least one byte stays for the packet that
    // ends the message.
    const auto cap = static_cast<qsizetype>(m_packetSize - packet::HeaderSize);
    qsizetype offset = 0;
    // With packet size 4096 the cap is 4088, so 10000 buffered bytes give two packets and leave
    // 1824 bytes.
    while (m_buffer.size() - offset > cap) {
        appendPacket(packet::Reply, 0, m_buffer.constData() + offset, static_cast<std::size_t>(cap));
        offset += cap;
    }
    m_buffer.remove(0, offset);
}

void MessageWriter::flushFull() {
    // onPeak fires only when the open buffer is larger than ever before, and it is passed that
    // size.
    if (static_cast<std::size_t>(m_buffer.size()) > m_peak) {
        m_peak = static_cast<std::size_t>(m_buffer.size());
        if (onPeak)
            onPeak(m_peak);
    }
    // Full packets leave in groups of a few, one system call per group.
    const auto cap = static_cast<qsizetype>(m_packetSize - packet::HeaderSize);
    // At packet size 4096 this sends only once more than 16352 bytes are buffered.
    if (m_buffer.size() > kPacketsPerSend * cap) {
        packFull();
        sendPackets();
        // After a failed send, the buffer is discarded so later tokens do not pile up unsent.
        if (m_broken)
            m_buffer.resize(0);
    }
}

void MessageWriter::endMessage() {
    packFull();
    // The last packet carries the remainder, which may be empty, giving a header-only
    // end-of-message packet.
    appendPacket(packet::Reply, packet::StatusEom, m_buffer.constData(),
                 static_cast<std::size_t>(m_buffer.size()));
    sendPackets();
    m_buffer.resize(0);
}

void MessageWriter::sendSingle(std::uint8_t type, const QByteArray& payload) {
    appendPacket(type, packet::StatusEom, payload.constData(), static_cast<std::size_t>(payload.size()));
    sendPackets();
}

} // namespace standin::tds
