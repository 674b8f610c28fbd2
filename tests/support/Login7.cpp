/*
 * Builds a LOGIN7 message byte by byte: a 94-byte fixed part of little-endian fields and
 * offset/length pairs, followed by the UTF-16LE texts those pairs point into.
 */
#include "Login7.h"

#include <QList>
#include <QtEndian>

namespace {

void le32(QByteArray& out, quint32 v) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

QByteArray utf16(const QString& s) {
    QByteArray out;
    for (QChar c : s) {
        out.append(static_cast<char>(c.unicode() & 0xFF));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    return out;
}

void le16(QByteArray& out, quint16 v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

QByteArray login7Paketi(const Login7Alanlari& a) {
    QByteArray pass = utf16(a.password);
    // Each password byte has its two nibbles swapped and is then XORed with 0xA5.
    for (char& c : pass) {
        const auto b = static_cast<quint8>(c);
        c = static_cast<char>((((b << 4) | (b >> 4)) & 0xFF) ^ 0xA5);
    }
    const QList<QByteArray> strings = {utf16(a.host), utf16(a.user),     pass,
                                       utf16(a.app),  utf16(a.server),   QByteArray(),
                                       QByteArray(),  utf16(a.language), utf16(a.database)};
    QByteArray fixed;
    le32(fixed, 0); // length, set below
    le32(fixed, 0x74000004);
    le32(fixed, a.packetSize);
    le32(fixed, a.clientVersion);
    le32(fixed, a.clientPid);
    le32(fixed, 0); // connection id
    fixed.append(QByteArray::fromHex("E0030000"));
    le32(fixed, 0);     // time zone
    le32(fixed, 0x41F); // collation
    QByteArray data;
    for (const QByteArray& s : strings) {
        // Offsets count from the start of the message, so the texts begin after the fixed part.
        // Host "host1" gets offset 94 and length 5 characters (10 bytes), which puts the user at
        // 104. Empty entries still get a pair, with length 0.
        le16(fixed, static_cast<quint16>(94 + data.size()));
        le16(fixed, static_cast<quint16>(s.size() / 2));
        data.append(s);
    }
    fixed.append(QByteArray(6, '\0')); // client id
    le32(fixed, 0);                    // SSPI
    le32(fixed, 0);                    // attach db file
    le32(fixed, 0);                    // change password
    le32(fixed, 0);                    // SSPI long
    Q_ASSERT(fixed.size() == 94);
    QByteArray all = fixed + data;
    // The total size is only known now, so it overwrites the four zero bytes reserved at the
    // start.
    qToLittleEndian<quint32>(static_cast<quint32>(all.size()), all.data());
    return all;
}
