#pragma once

#include "Types.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

// Byte-level pieces of TDS 7.4: bounds-checked reading, little-endian
// writing, and the encoding of values into TYPE_INFO and row data.
namespace standin::tds {

// Input that does not follow the protocol. Ends the connection it came from.
class ProtocolError : public std::runtime_error {
public:
    explicit ProtocolError(const std::string& what)
        : std::runtime_error(what) {}
};

namespace token {
constexpr std::uint8_t ColMetadata = 0x81;
constexpr std::uint8_t Row = 0xD1;
constexpr std::uint8_t Done = 0xFD;
constexpr std::uint8_t DoneProc = 0xFE;
constexpr std::uint8_t DoneInProc = 0xFF;
constexpr std::uint8_t ReturnStatus = 0x79;
constexpr std::uint8_t ReturnValue = 0xAC;
constexpr std::uint8_t Error = 0xAA;
constexpr std::uint8_t Info = 0xAB;
constexpr std::uint8_t LoginAck = 0xAD;
constexpr std::uint8_t EnvChange = 0xE3;
} // namespace token

namespace done {
constexpr std::uint16_t Final = 0x00;
constexpr std::uint16_t More = 0x01;
constexpr std::uint16_t Error = 0x02;
constexpr std::uint16_t InXact = 0x04;
constexpr std::uint16_t Count = 0x10;
constexpr std::uint16_t Attention = 0x20;
} // namespace done

namespace type {
constexpr std::uint8_t Null = 0x1F;
constexpr std::uint8_t Int1 = 0x30;
constexpr std::uint8_t Bit = 0x32;
constexpr std::uint8_t Int2 = 0x34;
constexpr std::uint8_t Int4 = 0x38;
constexpr std::uint8_t DateTim4 = 0x3A;
constexpr std::uint8_t Flt4 = 0x3B;
constexpr std::uint8_t Money = 0x3C;
constexpr std::uint8_t DateTime = 0x3D;
constexpr std::uint8_t Flt8 = 0x3E;
constexpr std::uint8_t Money4 = 0x7A;
constexpr std::uint8_t Int8 = 0x7F;
constexpr std::uint8_t Guid = 0x24;
constexpr std::uint8_t IntN = 0x26;
constexpr std::uint8_t Decimal = 0x37;
constexpr std::uint8_t Numeric = 0x3F;
constexpr std::uint8_t BitN = 0x68;
constexpr std::uint8_t DecimalN = 0x6A;
constexpr std::uint8_t NumericN = 0x6C;
constexpr std::uint8_t FltN = 0x6D;
constexpr std::uint8_t MoneyN = 0x6E;
constexpr std::uint8_t DateTimN = 0x6F;
constexpr std::uint8_t DateN = 0x28;
constexpr std::uint8_t TimeN = 0x29;
constexpr std::uint8_t DateTime2N = 0x2A;
constexpr std::uint8_t DateTimeOffsetN = 0x2B;
constexpr std::uint8_t BigVarBin = 0xA5;
constexpr std::uint8_t BigVarChr = 0xA7;
constexpr std::uint8_t BigBinary = 0xAD;
constexpr std::uint8_t BigChar = 0xAF;
constexpr std::uint8_t NVarChar = 0xE7;
constexpr std::uint8_t NChar = 0xEF;
constexpr std::uint8_t Text = 0x23;
constexpr std::uint8_t Image = 0x22;
constexpr std::uint8_t NText = 0x63;
} // namespace type

// Turkish_CI_AS: LCID 0x41F, case-insensitive, accent-sensitive. FreeTDS
// picks CP1254 for VARCHAR from it.
inline constexpr char kCollation[5] = {'\x1F', '\x04', '\xD0', '\x00', '\x00'};

// Reads a message payload; every read is bounds-checked and throws
// ProtocolError past the end.
class Reader {
public:
    Reader(const char* data, std::size_t size)
        : m_data(reinterpret_cast<const std::uint8_t*>(data))
        , m_size(size) {}
    explicit Reader(const QByteArray& bytes)
        : Reader(bytes.constData(), static_cast<std::size_t>(bytes.size())) {}

    std::size_t position() const { return m_pos; }
    std::size_t remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos >= m_size; }

    std::uint8_t u8();
    std::uint8_t peek() const;
    std::uint16_t u16();
    std::uint16_t u16be();
    std::uint32_t u32();
    std::uint64_t u64();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::uint32_t uint(int bytes); // little-endian, 1..4 bytes
    QByteArray bytes(std::size_t n);
    const std::uint8_t* raw(std::size_t n);
    QString utf16(std::size_t chars);
    QString bVarChar() { return utf16(u8()); }
    QString usVarChar() { return utf16(u16()); }
    void skip(std::size_t n) { raw(n); }
    void seek(std::size_t pos);

private:
    void need(std::size_t n) const;
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Little-endian appends.
inline void put8(QByteArray& out, std::uint8_t v) {
    out.append(static_cast<char>(v));
}
void put16(QByteArray& out, std::uint16_t v);
void put16be(QByteArray& out, std::uint16_t v);
void put32(QByteArray& out, std::uint32_t v);
void put64(QByteArray& out, std::uint64_t v);
void putUtf16(QByteArray& out, QStringView text);
// B_VARCHAR (1-byte char count, at most 255) and US_VARCHAR (2-byte count).
void putBVarChar(QByteArray& out, QStringView text);
void putUsVarChar(QByteArray& out, QStringView text);

// How a column or parameter of a server type travels on the wire.
struct WireType {
    SqlType sqlType = SqlType::NVarChar;
    std::uint8_t id = type::NVarChar;
    int size = 0; // length byte/word of TYPE_INFO; 0xFFFF for (MAX) types
    std::uint8_t precision = 0;
    std::uint8_t scale = 0;
    bool plp = false;
};

WireType wireType(SqlType sqlType, int length, int precision, int scale, bool fixed = false);
inline WireType wireType(const ColumnInfo& c) {
    return wireType(c.type, c.length, c.precision, c.scale, c.fixed);
}
inline WireType wireType(const Param& p) {
    return wireType(p.type, p.length, p.precision, p.scale);
}

// Type id and TYPE_INFO.
void putTypeInfo(QByteArray& out, const WireType& t);
// One value as ROW or RETURNVALUE data. Values of another variant kind are
// converted; one that cannot be converted goes as NULL.
void putValue(QByteArray& out, const WireType& t, const Value& value);

// An RPC parameter: name, status, TYPE_INFO and value. VARCHAR text is
// decoded from the code page of its collation.
Param readParam(Reader& in);

// Calendar helpers shared by encoder and decoder.
std::int32_t daysSince1900(const QDate& date);
std::int32_t daysSince0001(const QDate& date);
QDate dateFrom1900(std::int32_t days);
QDate dateFrom0001(std::int32_t days);

} // namespace standin::tds
