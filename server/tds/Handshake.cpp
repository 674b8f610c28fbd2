/*
 * Handles the two messages that come before a session. preLoginReply walks the PRELOGIN option
 * list, rejecting any option whose offset and length reach past the request, then returns a fixed
 * reply. parseLogin7 reads the fixed LOGIN7 header fields in order, then pulls each string from
 * its own (offset, character count) entry. It throws ProtocolError whenever a length or offset
 * points outside the payload.
 */
#include "Handshake.h"

#include "Wire.h"

namespace standin::tds {

QByteArray preLoginReply(const QByteArray& request) {
    // Walk the option list to make sure it is well formed.
    Reader in(request);
    // At most 64 entries are read. Each entry is a type byte, then a big-endian offset and a
    // big-endian length, and a 0xFF type ends the list.
    for (int i = 0; i < 64; ++i) {
        const std::uint8_t tokenType = in.u8();
        if (tokenType == 0xFF)
            break;
        const std::uint16_t offset = in.u16be();
        const std::uint16_t length = in.u16be();
        // The sum is compared in size_t, so, for example, offset 40 with length 10 needs a request
        // of at least 50 bytes.
        if (static_cast<std::size_t>(offset) + length > static_cast<std::size_t>(request.size()))
            throw ProtocolError("PRELOGIN option outside the message");
    }
    static const char reply[] = {0x00,   0x00, 0x1A, 0x00, 0x06, // VERSION
                                 0x01,   0x00, 0x20, 0x00, 0x01, // ENCRYPTION
                                 0x02,   0x00, 0x21, 0x00, 0x01, // INSTOPT
                                 0x03,   0x00, 0x22, 0x00, 0x00, // THREADID
                                 0x04,   0x00, 0x22, 0x00, 0x01, // MARS
                                 '\xFF', 0x10, 0x00, 0x10, 0x00,
                                 0x00,   0x00, 0x02, // 16.0.4096.0, encryption not supported
                                 0x00,               // instance: default
                                 0x00};              // MARS off
    return QByteArray(reply, sizeof reply);
}

Login7 parseLogin7(const QByteArray& payload) {
    Reader in(payload);
    if (payload.size() < 86)
        throw ProtocolError("LOGIN7 too short");
    Login7 l;
    const std::uint32_t length = in.u32();
    if (length > static_cast<std::uint32_t>(payload.size()))
        throw ProtocolError("LOGIN7 length beyond the message");
    l.tdsVersion = in.u32();
    l.packetSize = in.u32();
    in.u32(); // client program version
    l.clientPid = in.u32();
    in.u32(); // connection id
    in.u8();  // option flags 1
    const std::uint8_t flags2 = in.u8();
    l.integratedSecurity = (flags2 & 0x80) != 0;
    in.u8();  // type flags
    in.u8();  // option flags 3
    in.u32(); // time zone
    in.u32(); // LCID

    // ib is a byte offset from the start of the payload and cch a count of UTF-16 characters, so
    // 2*cch bytes are taken. For example, ib 94 with cch 5 needs a payload of at least 104 bytes.
    auto text = [&](bool password = false) {
        const std::uint16_t ib = in.u16();
        const std::uint16_t cch = in.u16();
        // An empty field returns here, before its offset is checked at all.
        if (cch == 0)
            return QString();
        if (static_cast<std::size_t>(ib) + 2u * cch > static_cast<std::size_t>(payload.size()))
            throw ProtocolError("LOGIN7 string outside the message");
        QByteArray bytes = payload.mid(ib, 2 * cch);
        if (password) {
            for (char& c : bytes) {
                // Each raw byte is XORed with a constant and then has its two nibbles swapped (x =
                // 0x12 becomes 0x21), all before UTF-16 decoding.
                const auto x = static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) ^ 0xA5);
                c = static_cast<char>(((x << 4) | (x >> 4)) & 0xFF);
            }
        }
        Reader r(bytes);
        return r.utf16(cch);
    };
    l.hostName = text();
    l.userName = text();
    l.password = text(true);
    l.appName = text();
    l.serverName = text();
    // The extension and client-interface entries are read only to keep the offset table in step,
    // so language and database come from the right entries.
    in.u32(); // extension (ib, cb)
    text();   // client interface name
    l.language = text();
    l.database = text();
    return l;
}

} // namespace standin::tds
