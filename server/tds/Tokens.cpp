/*
 * Serialises TDS response tokens, each function appending one complete token to out. A token that
 * has a 16-bit length prefix is first built in a separate body buffer, so the prefix can state its
 * exact size. The WireType list that putColMetadata fills is what putRow later needs to encode
 * each row of that result.
 */
#include "Tokens.h"

namespace standin::tds {

// Thirteen bytes in all: token, status, CurCmd and a 64-bit row count.
void putDone(QByteArray& out, std::uint8_t token, std::uint16_t status, std::uint64_t rowCount) {
    put8(out, token);
    put16(out, status);
    put16(out, 0); // CurCmd: no client reads it
    put64(out, rowCount);
}

void putMessage(QByteArray& out, const SqlMessage& message, const QString& serverName) {
    QByteArray body;
    put32(body, static_cast<std::uint32_t>(message.number));
    put8(body, static_cast<std::uint8_t>(message.state));
    put8(body, static_cast<std::uint8_t>(message.severity));
    // The text is cut to 4000 UTF-16 units; putBVarChar cuts the server and procedure names to
    // 255.
    putUsVarChar(body, QStringView(message.text).left(4000));
    putBVarChar(body, serverName);
    putBVarChar(body, message.procedure);
    put32(body, static_cast<std::uint32_t>(message.line));
    put8(out, message.isError() ? token::Error : token::Info);
    put16(out, static_cast<std::uint16_t>(body.size()));
    out.append(body);
}

void putEnvChange(QByteArray& out, std::uint8_t type, const QString& newValue, const QString& oldValue) {
    QByteArray body;
    put8(body, type);
    putBVarChar(body, newValue);
    putBVarChar(body, oldValue);
    put8(out, token::EnvChange);
    put16(out, static_cast<std::uint16_t>(body.size()));
    out.append(body);
}

void putCollationChange(QByteArray& out) {
    put8(out, token::EnvChange);
    // 8 covers the type byte, the new-value length byte, five collation bytes and the zero length
    // byte of an empty old value.
    put16(out, 8);
    put8(out, env::Collation);
    put8(out, 5);
    out.append(kCollation, 5);
    put8(out, 0);
}

void putTransactionChange(QByteArray& out, std::uint8_t type, std::uint64_t newId, std::uint64_t oldId) {
    QByteArray body;
    put8(body, type);
    // A zero id is written as an empty value with length byte 0. A begin with newId 5 and oldId 0
    // gives an 11-byte body.
    if (newId) {
        put8(body, 8);
        put64(body, newId);
    } else {
        put8(body, 0);
    }
    if (oldId) {
        put8(body, 8);
        put64(body, oldId);
    } else {
        put8(body, 0);
    }
    put8(out, token::EnvChange);
    put16(out, static_cast<std::uint16_t>(body.size()));
    out.append(body);
}

void putLoginAck(QByteArray& out) {
    const QString name = QStringLiteral("Microsoft SQL Server");
    put8(out, token::LoginAck);
    // 1 interface byte, 4 version bytes, 1 name-length byte, 2 bytes per name character and 4
    // program bytes: 10 + 2 × 20 = 50 for this name.
    put16(out, static_cast<std::uint16_t>(10 + 2 * name.size()));
    put8(out, 1); // interface: SQL
    const char version[4] = {'\x74', '\x00', '\x00', '\x04'};
    out.append(version, 4);
    putBVarChar(out, name);
    const char prog[4] = {16, 0, '\x10', 0};
    out.append(prog, 4);
}

void putColMetadata(QByteArray& out, const std::vector<ColumnInfo>& columns, std::vector<WireType>& types) {
    types.clear();
    types.reserve(columns.size());
    put8(out, token::ColMetadata);
    put16(out, static_cast<std::uint16_t>(columns.size()));
    for (const ColumnInfo& c : columns) {
        const WireType t = wireType(c);
        // types ends up parallel to columns, and the caller passes it to putRow so that rows use
        // the same encoding.
        types.push_back(t);
        put32(out, 0); // user type
        // The two flag words differ only in bit 0, which is set for nullable columns.
        put16(out, c.nullable ? 0x0009 : 0x0008);
        putTypeInfo(out, t);
        putBVarChar(out, c.name);
    }
}

void putRow(QByteArray& out, const std::vector<WireType>& types, const std::vector<Value>& values) {
    put8(out, token::Row);
    static const Value null;
    // Columns with no matching value get a default Value, and values beyond types are ignored.
    for (std::size_t i = 0; i < types.size(); ++i)
        putValue(out, types[i], i < values.size() ? values[i] : null);
}

void putReturnStatus(QByteArray& out, std::int32_t status) {
    put8(out, token::ReturnStatus);
    put32(out, static_cast<std::uint32_t>(status));
}

void putReturnValue(QByteArray& out, std::uint16_t ordinal, const QString& name, const WireType& t,
                    const Value& value) {
    put8(out, token::ReturnValue);
    put16(out, ordinal);
    putBVarChar(out, name);
    put8(out, 0x01); // output parameter
    put32(out, 0);   // user type
    put16(out, 0x0009);
    putTypeInfo(out, t);
    putValue(out, t, value);
}

} // namespace standin::tds
