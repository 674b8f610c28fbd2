/*
 * Holds the low-level TDS 7.4 encoding. Reader walks a received message with bounds checks that
 * throw ProtocolError, the put helpers append little-endian integers and UTF-16 text to a reply,
 * and the calendar helpers convert between QDate and day counts from 1900 or 0001. wireType turns
 * an SQL type into the WireType that putTypeInfo writes into column metadata; putValue then
 * follows that WireType for each value and writes NULL when a value cannot be converted. readParam
 * goes the other way, decoding one RPC parameter's name, flags, type info and value into a Param.
 */
#include "Wire.h"

#include "Codepage.h"
#include "Decimals.h"
#include "Values.h"

#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace standin::tds {

__extension__ using uint128 = unsigned __int128;

// ---------------------------------------------------------------- Reader

void Reader::need(std::size_t n) const {
    // Written as n > m_size - m_pos rather than m_pos + n > m_size, so a huge n cannot wrap
    // around. This relies on m_pos never passing m_size, which raw and seek keep.
    if (n > m_size - m_pos)
        throw ProtocolError("message ends too early");
}

std::uint8_t Reader::u8() {
    need(1);
    return m_data[m_pos++];
}

std::uint8_t Reader::peek() const {
    need(1);
    return m_data[m_pos];
}

std::uint16_t Reader::u16() {
    const std::uint8_t* p = raw(2);
    // Little-endian: the bytes 34 12 give 0x1234, while u16be reads the same pair as 0x3412.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint16_t Reader::u16be() {
    const std::uint8_t* p = raw(2);
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t Reader::u32() {
    return uint(4);
}

// Callers pass 1 to 4 bytes, read little-endian with the last byte highest: 01 02 03 gives
// 0x030201.
std::uint32_t Reader::uint(int bytes) {
    const std::uint8_t* p = raw(static_cast<std::size_t>(bytes));
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

std::uint64_t Reader::u64() {
    // The low 32 bits come first on the wire.
    const std::uint64_t lo = u32();
    const std::uint64_t hi = u32();
    return lo | (hi << 32);
}

const std::uint8_t* Reader::raw(std::size_t n) {
    need(n);
    const std::uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
}

QByteArray Reader::bytes(std::size_t n) {
    const std::uint8_t* p = raw(n);
    return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
}

QString Reader::utf16(std::size_t chars) {
    // Each pair of bytes is one UTF-16 code unit, low byte first, whatever the host byte order.
    const std::uint8_t* p = raw(chars * 2);
    QString s(static_cast<qsizetype>(chars), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(s.data());
    for (std::size_t i = 0; i < chars; ++i)
        d[i] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    return s;
}

void Reader::seek(std::size_t pos) {
    // A pos equal to m_size is allowed and leaves nothing to read.
    if (pos > m_size)
        throw ProtocolError("offset outside the message");
    m_pos = pos;
}

// ---------------------------------------------------------------- writing

void put16(QByteArray& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.append(b, 2);
}

void put16be(QByteArray& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    out.append(b, 2);
}

void put32(QByteArray& out, std::uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                       static_cast<char>((v >> 16) & 0xFF), static_cast<char>(v >> 24)};
    out.append(b, 4);
}

void put64(QByteArray& out, std::uint64_t v) {
    put32(out, static_cast<std::uint32_t>(v));
    put32(out, static_cast<std::uint32_t>(v >> 32));
}

void putUtf16(QByteArray& out, QStringView text) {
    // The assert stops the build on a big-endian host, where this raw memory copy would write the
    // wrong byte order.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UTF-16 is copied as little-endian");
    out.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

void putBVarChar(QByteArray& out, QStringView text) {
    // The 8-bit length counts UTF-16 units, so text is cut to 255 units. putUsVarChar does the
    // same with 65535 and a 16-bit count.
    const QStringView t = text.left(255);
    put8(out, static_cast<std::uint8_t>(t.size()));
    putUtf16(out, t);
}

void putUsVarChar(QByteArray& out, QStringView text) {
    const QStringView t = text.left(65535);
    put16(out, static_cast<std::uint16_t>(t.size()));
    putUtf16(out, t);
}

// ---------------------------------------------------------------- calendar

namespace {
// Both epochs are fixed Julian day numbers, so each conversion is one subtraction or addition:
// 1900-01-02 gives daysSince1900 = 1.
const qint64 kJulian1900 = QDate(1900, 1, 1).toJulianDay();
const qint64 kJulian0001 = QDate(1, 1, 1).toJulianDay();
} // namespace

std::int32_t daysSince1900(const QDate& date) {
    return static_cast<std::int32_t>(date.toJulianDay() - kJulian1900);
}

std::int32_t daysSince0001(const QDate& date) {
    return static_cast<std::int32_t>(date.toJulianDay() - kJulian0001);
}

QDate dateFrom1900(std::int32_t days) {
    return QDate::fromJulianDay(kJulian1900 + days);
}

QDate dateFrom0001(std::int32_t days) {
    return QDate::fromJulianDay(kJulian0001 + days);
}

// ---------------------------------------------------------------- types

WireType wireType(SqlType sqlType, int length, int precision, int scale, bool fixed) {
    WireType t;
    t.sqlType = sqlType;
    switch (sqlType) {
    case SqlType::Bit:
        t.id = type::BitN;
        t.size = 1;
        break;
    case SqlType::TinyInt:
        t.id = type::IntN;
        t.size = 1;
        break;
    case SqlType::SmallInt:
        t.id = type::IntN;
        t.size = 2;
        break;
    case SqlType::Int:
        t.id = type::IntN;
        t.size = 4;
        break;
    case SqlType::BigInt:
        t.id = type::IntN;
        t.size = 8;
        break;
    case SqlType::Real:
        t.id = type::FltN;
        t.size = 4;
        break;
    case SqlType::Float:
        t.id = type::FltN;
        t.size = 8;
        break;
    case SqlType::Money:
        t.id = type::MoneyN;
        t.size = precision == sql::kSmallMoneyPrecision ? 4 : 8;
        break;
    case SqlType::Decimal: {
        t.id = type::DecimalN;
        // A precision below 1 becomes 18 and one above 38 becomes 38, and the scale is clamped to
        // 0..p. The size is a sign byte plus 4, 8, 12 or 16 magnitude bytes, so precision 10 gives
        // 9.
        const int p = precision < 1 ? 18 : (precision > 38 ? 38 : precision);
        const int s = scale < 0 ? 0 : (scale > p ? p : scale);
        t.precision = static_cast<std::uint8_t>(p);
        t.scale = static_cast<std::uint8_t>(s);
        t.size = p <= 9 ? 5 : p <= 19 ? 9 : p <= 28 ? 13 : 17;
        break;
    }
    case SqlType::Date:
        t.id = type::DateN;
        t.size = 3;
        break;
    case SqlType::DateTime:
        t.id = type::DateTimN;
        t.size = 8;
        break;
    case SqlType::DateTime2:
        t.id = type::DateTime2N;
        // datetime2 is always sent at scale 7: 5 time bytes and 3 date bytes.
        t.scale = 7;
        t.size = 8;
        break;
    case SqlType::Time:
    case SqlType::DateTimeOffset: {
        t.id = sqlType == SqlType::Time ? type::TimeN : type::DateTimeOffsetN;
        // A scale outside 0..7 becomes 7. The time takes 3, 4 or 5 bytes by scale, and
        // datetimeoffset adds 3 date bytes and 2 offset bytes, so scale 7 gives 10.
        t.scale = static_cast<std::uint8_t>(scale < 0 || scale > 7 ? 7 : scale);
        const int timeBytes = t.scale <= 2 ? 3 : t.scale <= 4 ? 4 : 5;
        t.size = timeBytes + (sqlType == SqlType::Time ? 0 : 5);
        break;
    }
    case SqlType::VarChar:
        t.id = type::BigVarChr;
        // A negative length or one above 8000 makes a PLP (max) column with 0xFFFF as its size.
        // Length 0 is sent as 1.
        t.plp = length < 0 || length > 8000;
        t.size = t.plp ? 0xFFFF : (length == 0 ? 1 : length);
        break;
    case SqlType::NVarChar:
        t.id = type::NVarChar;
        t.plp = length < 0 || length > 4000;
        // The size is in bytes, two per character: nvarchar(50) gives 100, and above 4000
        // characters the column becomes PLP.
        t.size = t.plp ? 0xFFFF : 2 * (length == 0 ? 1 : length);
        break;
    case SqlType::VarBinary:
        t.id = type::BigVarBin;
        t.plp = length < 0 || length > 8000;
        t.size = t.plp ? 0xFFFF : (length == 0 ? 1 : length);
        break;
    }
    // char(n), nchar(n), binary(n): the fixed-length forms of the same layout.
    if (fixed && !t.plp) {
        if (t.id == type::BigVarChr)
            t.id = type::BigChar;
        else if (t.id == type::NVarChar)
            t.id = type::NChar;
        else if (t.id == type::BigVarBin)
            t.id = type::BigBinary;
    }
    return t;
}

void putTypeInfo(QByteArray& out, const WireType& t) {
    put8(out, t.id);
    // After the type id comes only what that id needs: a size byte, decimal precision and scale, a
    // time scale, or a 16-bit maximum length, followed by the collation for text. An id not listed
    // gets its id byte alone.
    switch (t.id) {
    case type::IntN:
    case type::BitN:
    case type::FltN:
    case type::MoneyN:
    case type::DateTimN:
        put8(out, static_cast<std::uint8_t>(t.size));
        break;
    case type::DecimalN:
        put8(out, static_cast<std::uint8_t>(t.size));
        put8(out, t.precision);
        put8(out, t.scale);
        break;
    case type::DateN:
        break;
    case type::DateTime2N:
    case type::TimeN:
    case type::DateTimeOffsetN:
        put8(out, t.scale);
        break;
    case type::BigVarChr:
    case type::NVarChar:
    case type::BigChar:
    case type::NChar:
        put16(out, static_cast<std::uint16_t>(t.size));
        out.append(kCollation, 5);
        break;
    case type::BigVarBin:
    case type::BigBinary:
        put16(out, static_cast<std::uint16_t>(t.size));
        break;
    default:
        break;
    }
}

namespace {

// The whole value goes as one chunk: a 64-bit total, a 32-bit chunk length, the data, then a zero
// chunk as terminator. "abc" takes 8 + 4 + 3 + 4 = 19 bytes, and an empty value skips the chunk,
// taking 12.
void putPlp(QByteArray& out, const char* data, qsizetype size) {
    put64(out, static_cast<std::uint64_t>(size));
    if (size > 0) {
        put32(out, static_cast<std::uint32_t>(size));
        out.append(data, size);
    }
    put32(out, 0);
}

// NULL is written in the form of each length field: an all-ones 64-bit total for PLP, 0xFFFF for
// the 16-bit-length types, and a zero length byte otherwise.
void putNull(QByteArray& out, const WireType& t) {
    if (t.plp)
        put64(out, ~std::uint64_t(0));
    else if (t.id == type::BigVarChr || t.id == type::NVarChar || t.id == type::BigVarBin ||
             t.id == type::BigChar || t.id == type::NChar || t.id == type::BigBinary)
        put16(out, 0xFFFF);
    else
        put8(out, 0);
}

constexpr double kPow10[19] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                               1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// A number as units of 10^-scale, exactly: a Decimal as it is, a double as
// the decimal of its shortest digits (decimals::fromDouble), rounded half away from zero to
// the scale. Empty for NULL, what is no number, and more than 38 digits.
std::optional<Int128> scaledUnits(const Value& value, int scale) {
    if (const auto* d = std::get_if<double>(&value)) {
        // Well inside 2^53 the product rounds to the right integer.
        const double fast = scale < 19 ? *d * kPow10[scale] : 1e300;
        // The fast path needs a scale below 19 to index kPow10, and 1e300 sends larger scales to
        // the exact path. llround rounds halves away from zero: 1.25 at scale 1 is 12.5, which
        // gives 13.
        if (std::fabs(fast) < 1.0e15)
            return Int128(std::llround(fast));
    }
    // Slow path: the exact Decimal when the value has one, otherwise its number through
    // decimals::fromDouble. Either can be empty, which gives nullopt, as does a rescale that
    // fails.
    std::optional<Decimal> exact = sql::decimals::decimalOf(value);
    if (!exact) {
        const auto n = sql::numberOf(value);
        if (!n)
            return std::nullopt;
        exact = sql::decimals::fromDouble(*n);
    }
    const auto r = exact ? sql::decimals::rescale(*exact, scale) : std::nullopt;
    if (!r)
        return std::nullopt;
    return r->units;
}

} // namespace

namespace {
// A fixed-size value is assembled here and appended once.
struct SmallWriter {
    // The largest write here is a decimal of size 17: a length byte, a sign byte and 16 magnitude
    // bytes, 18 bytes of the 24.
    char b[24];
    int n = 0;
    void u8(std::uint8_t v) { b[n++] = static_cast<char>(v); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void flush(QByteArray& out) const { out.append(b, n); }
};
} // namespace

void putValue(QByteArray& out, const WireType& t, const Value& value) {
    SmallWriter w;
    // A NULL value, and any value that the cases below cannot read as the column's type, is
    // written as NULL in the form putNull picks.
    if (isNull(value)) {
        putNull(out, t);
        return;
    }
    switch (t.sqlType) {
    case SqlType::Bit: {
        const auto read = sql::integerOf(value);
        if (!read)
            return putNull(out, t);
        const std::int64_t i = *read;
        w.u8(1);
        w.u8(i != 0 ? 1 : 0);
        return w.flush(out);
    }
    case SqlType::TinyInt:
    case SqlType::SmallInt:
    case SqlType::Int:
    case SqlType::BigInt: {
        const auto read = sql::integerOf(value);
        if (!read)
            return putNull(out, t);
        const std::int64_t i = *read;
        // A length byte, then the value cut to its low t.size bytes, little-endian.
        w.u8(static_cast<std::uint8_t>(t.size));
        if (t.size == 1)
            w.u8(static_cast<std::uint8_t>(i));
        else if (t.size == 2)
            w.u16(static_cast<std::uint16_t>(i));
        else if (t.size == 4)
            w.u32(static_cast<std::uint32_t>(i));
        else
            w.u64(static_cast<std::uint64_t>(i));
        return w.flush(out);
    }
    case SqlType::Real:
    case SqlType::Float: {
        const auto read = sql::numberOf(value);
        if (!read)
            return putNull(out, t);
        const double d = *read;
        w.u8(static_cast<std::uint8_t>(t.size));
        if (t.size == 4) {
            // real narrows the double to float before taking its bits.
            const float f = static_cast<float>(d);
            std::uint32_t bits;
            std::memcpy(&bits, &f, 4);
            w.u32(bits);
        } else {
            std::uint64_t bits;
            std::memcpy(&bits, &d, 8);
            w.u64(bits);
        }
        return w.flush(out);
    }
    case SqlType::Money: {
        // Money is in units of 1/10000, so 1.5 becomes 15000. Values beyond the 32-bit or 64-bit
        // range are clamped to that range's ends.
        const auto units = scaledUnits(value, 4);
        if (!units)
            return putNull(out, t);
        if (t.size == 4) {
            const Int128 limit = std::numeric_limits<std::int32_t>::max();
            w.u8(4);
            w.u32(
                static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(*units, -limit - 1, limit))));
            return w.flush(out);
        }
        const Int128 limit = std::numeric_limits<std::int64_t>::max();
        const auto u =
            static_cast<std::uint64_t>(static_cast<std::int64_t>(std::clamp(*units, -limit - 1, limit)));
        w.u8(8);
        // 8-byte money goes high 32 bits first, then low, each half little-endian.
        w.u32(static_cast<std::uint32_t>(u >> 32));
        w.u32(static_cast<std::uint32_t>(u));
        return w.flush(out);
    }
    case SqlType::Decimal: {
        const auto units = scaledUnits(value, t.scale);
        if (!units)
            return putNull(out, t);
        // The sign byte is 1 for zero and above and 0 below it, and the magnitude follows
        // little-endian in size - 1 bytes. 12.34 at scale 2 and precision 9 is 1234 = 0x04D2,
        // written as 05 01 D2 04 00 00.
        const uint128 mag = static_cast<uint128>(*units < 0 ? -*units : *units);
        const int bytes = t.size - 1;
        w.u8(static_cast<std::uint8_t>(t.size));
        w.u8(*units < 0 ? 0 : 1);
        for (int i = 0; i < bytes; ++i)
            w.u8(static_cast<std::uint8_t>(mag >> (8 * i)));
        return w.flush(out);
    }
    case SqlType::Date: {
        const auto read = sql::dateTimeOf(value);
        if (!read)
            return putNull(out, t);
        const QDateTime& dt = *read;
        // Days since 0001-01-01 in three little-endian bytes: the low byte, then the next 16 bits.
        const auto days = static_cast<std::uint32_t>(daysSince0001(dt.date()));
        w.u8(3);
        w.u8(static_cast<std::uint8_t>(days));
        w.u16(static_cast<std::uint16_t>(days >> 8));
        return w.flush(out);
    }
    case SqlType::DateTime: {
        const auto read = sql::dateTimeOf(value);
        if (!read)
            return putNull(out, t);
        const QDateTime& dt = *read;
        QDate date = dt.date();
        // 1/300 s ticks; a value that rounds up to midnight moves to the next day.
        std::int64_t ticks = (static_cast<std::int64_t>(dt.time().msecsSinceStartOfDay()) * 3 + 5) / 10;
        // (ms × 3 + 5) / 10 rounds to the nearest 1/300 s. 23:59:59.999 is 86399999 ms, which
        // gives 25920000 = 300 × 86400 ticks, so it becomes 00:00 of the next day.
        if (ticks >= 300LL * 86400) {
            ticks -= 300LL * 86400;
            date = date.addDays(1);
        }
        w.u8(8);
        w.u32(static_cast<std::uint32_t>(daysSince1900(date)));
        w.u32(static_cast<std::uint32_t>(ticks));
        return w.flush(out);
    }
    case SqlType::DateTime2: {
        const auto read = sql::dateTimeOf(value);
        if (!read)
            return putNull(out, t);
        const QDateTime& dt = *read;
        // Only milliseconds come from QTime, scaled to 100 ns units. The low 32 bits and one more
        // byte make the 5 time bytes, and 3 date bytes follow.
        const std::uint64_t units = static_cast<std::uint64_t>(dt.time().msecsSinceStartOfDay()) * 10000;
        const auto days = static_cast<std::uint32_t>(daysSince0001(dt.date()));
        w.u8(8);
        w.u32(static_cast<std::uint32_t>(units));
        w.u8(static_cast<std::uint8_t>(units >> 32));
        w.u8(static_cast<std::uint8_t>(days));
        w.u16(static_cast<std::uint16_t>(days >> 8));
        return w.flush(out);
    }
    case SqlType::Time:
    case SqlType::DateTimeOffset: {
        // The time in units of the scale, then (datetimeoffset) the UTC date
        // and the offset in minutes.
        sql::OffsetDateTime v;
        if (t.sqlType == SqlType::Time) {
            const auto ticks = sql::timeTicksOf(value);
            if (!ticks)
                return putNull(out, t);
            v.ticks = *ticks;
        } else {
            const auto read = sql::offsetDateTimeOf(value);
            if (!read)
                return putNull(out, t);
            v = *read;
        }
        // The ticks are rounded to the column's scale first, so a value that rounds up to a full
        // day is folded back by the steps below.
        std::int64_t ticks = sql::roundTicks(v.ticks, t.scale);
        if (t.sqlType == SqlType::Time) {
            ticks %= sql::kTicksPerDay;
        } else {
            // Local time becomes UTC: 01:00 at offset +120 becomes -1 h, so a day is added and the
            // date moves back one, giving 23:00 of the day before.
            ticks -= std::int64_t(v.offsetMinutes) * 60 * 10000000;
            while (ticks < 0) {
                ticks += sql::kTicksPerDay;
                v.date = v.date.addDays(-1);
            }
            while (ticks >= sql::kTicksPerDay) {
                ticks -= sql::kTicksPerDay;
                v.date = v.date.addDays(1);
            }
        }
        std::uint64_t units = static_cast<std::uint64_t>(ticks);
        // Converts 100 ns ticks to units of the scale: scale 3 divides by 10^4, which gives
        // milliseconds.
        for (int i = t.scale; i < 7; ++i)
            units /= 10;
        // datetimeoffset's size includes the 5 date and offset bytes, which are taken off here to
        // leave the time bytes.
        const int timeBytes = t.size - (t.sqlType == SqlType::Time ? 0 : 5);
        w.u8(static_cast<std::uint8_t>(t.size));
        for (int i = 0; i < timeBytes; ++i)
            w.u8(static_cast<std::uint8_t>(units >> (8 * i)));
        if (t.sqlType == SqlType::DateTimeOffset) {
            const auto days = static_cast<std::uint32_t>(daysSince0001(v.date));
            w.u8(static_cast<std::uint8_t>(days));
            w.u16(static_cast<std::uint16_t>(days >> 8));
            w.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v.offsetMinutes)));
        }
        return w.flush(out);
    }
    case SqlType::VarChar: {
        // The text is encoded with codepage::toCp1254, and a non-PLP value is cut to the column
        // size in bytes.
        QByteArray bytes = codepage::toCp1254(sql::valueText(value));
        if (t.plp)
            return putPlp(out, bytes.constData(), bytes.size());
        if (bytes.size() > t.size)
            bytes.truncate(t.size);
        put16(out, static_cast<std::uint16_t>(bytes.size()));
        out.append(bytes);
        return;
    }
    case SqlType::NVarChar: {
        // A QString value is used in place without a copy; any other value is first turned into
        // text.
        const QString* direct = std::get_if<QString>(&value);
        const QString converted = direct ? QString() : sql::valueText(value);
        const QString& text = direct ? *direct : converted;
        if (t.plp)
            return putPlp(out, reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QStringView view(text);
        // The limit is in bytes: with size 20, the text is cut to 10 UTF-16 units.
        if (view.size() * 2 > t.size)
            view = view.left(t.size / 2);
        put16(out, static_cast<std::uint16_t>(view.size() * 2));
        putUtf16(out, view);
        return;
    }
    case SqlType::VarBinary: {
        QByteArray bytes = sql::bytesOf(value);
        if (t.plp)
            return putPlp(out, bytes.constData(), bytes.size());
        if (bytes.size() > t.size)
            bytes.truncate(t.size);
        put16(out, static_cast<std::uint16_t>(bytes.size()));
        out.append(bytes);
        return;
    }
    }
}

// ---------------------------------------------------------------- parameters

namespace {

enum class TextKind { Single, Utf16, Binary };

QString decodeSingleByte(const QByteArray& bytes, const std::uint8_t* collation) {
    // fUTF8 (bit 26 of the collation's first four bytes) switches VARCHAR to UTF-8.
    if (collation && (collation[3] & 0x04))
        return QString::fromUtf8(bytes);
    return codepage::fromCp1254(bytes);
}

Value textValue(const QByteArray& bytes, TextKind kind, const std::uint8_t* collation) {
    switch (kind) {
    case TextKind::Single:
        return decodeSingleByte(bytes, collation);
    case TextKind::Utf16: {
        // UTF-16 needs an even byte count; binary bytes are kept as they came.
        if (bytes.size() % 2 != 0)
            throw ProtocolError("odd UTF-16 length");
        Reader r(bytes);
        return r.utf16(static_cast<std::size_t>(bytes.size() / 2));
    }
    case TextKind::Binary:
        return bytes;
    }
    return {};
}

// A PLP value: total length, chunks, terminator. Returns false for NULL.
bool readPlp(Reader& in, QByteArray& out) {
    // An all-ones total is NULL. All-ones minus one means the total is not given, so only a stated
    // total is checked against what remains. Chunks are appended until a zero-length chunk, each
    // one bounds-checked by Reader.
    const std::uint64_t total = in.u64();
    if (total == ~std::uint64_t(0))
        return false;
    if (total != ~std::uint64_t(0) - 1 && total > in.remaining())
        throw ProtocolError("PLP length beyond the message");
    for (;;) {
        const std::uint32_t chunk = in.u32();
        if (chunk == 0)
            break;
        out.append(in.bytes(chunk));
    }
    return true;
}

// Sign-extends by width: 0xFFFF at 2 bytes gives -1, while 0xFF at 1 byte stays 255.
std::int64_t signedInt(std::uint64_t v, int bytes) {
    switch (bytes) {
    case 1:
        return static_cast<std::uint8_t>(v); // tinyint is unsigned
    case 2:
        return static_cast<std::int16_t>(v);
    case 4:
        return static_cast<std::int32_t>(v);
    default:
        return static_cast<std::int64_t>(v);
    }
}

Value readFixedOrN(Reader& in, std::uint8_t id, int len, const Param& p) {
    switch (id) {
    case type::Int1:
    case type::Int2:
    case type::Int4:
    case type::Int8:
    case type::IntN: {
        if (len != 1 && len != 2 && len != 4 && len != 8)
            throw ProtocolError("bad integer length");
        // An 8-byte integer is read as two 32-bit halves, low first.
        const std::uint64_t lo = in.uint(len > 4 ? 4 : len);
        const std::uint64_t hi = len == 8 ? in.u32() : 0;
        return signedInt(lo | (hi << 32), len);
    }
    case type::Bit:
    case type::BitN:
        if (len != 1)
            throw ProtocolError("bad bit length");
        return in.u8() != 0;
    case type::Flt4:
    case type::Flt8:
    case type::FltN:
        if (len == 4) {
            const std::uint32_t bits = in.u32();
            float f;
            std::memcpy(&f, &bits, 4);
            return static_cast<double>(f);
        } else if (len == 8) {
            const std::uint64_t bits = in.u64();
            double d;
            std::memcpy(&d, &bits, 8);
            return d;
        }
        throw ProtocolError("bad float length");
    case type::Money:
    case type::Money4:
    case type::MoneyN:
        if (len == 4)
            return sql::decimals::exactValue(Decimal{in.i32(), 4});
        // The high 32 bits come first: 00 00 00 00 then 98 3A 00 00 is 15000 units, which is 1.5.
        if (len == 8) {
            const std::uint64_t hi = in.u32();
            const std::uint64_t lo = in.u32();
            return sql::decimals::exactValue(Decimal{static_cast<std::int64_t>((hi << 32) | lo), 4});
        }
        throw ProtocolError("bad money length");
    case type::DateTim4:
    case type::DateTime:
    case type::DateTimN:
        if (len == 4) {
            // smalldatetime: unsigned 16-bit days since 1900, then minutes since midnight.
            const std::uint16_t days = in.u16();
            const std::uint16_t minutes = in.u16();
            return QDateTime(dateFrom1900(days), QTime(0, 0).addSecs(minutes * 60));
        }
        if (len == 8) {
            const std::int32_t days = in.i32();
            const std::uint32_t ticks = in.u32();
            // Ticks of 1/300 s become rounded milliseconds: 300 ticks give (3000 + 1) / 3 = 1000
            // ms. The modulo keeps the time within one day.
            const auto ms = static_cast<int>((static_cast<std::uint64_t>(ticks) * 10 + 1) / 3);
            return QDateTime(dateFrom1900(days), QTime::fromMSecsSinceStartOfDay(ms % 86400000));
        }
        throw ProtocolError("bad datetime length");
    case type::Guid: {
        if (len != 16)
            throw ProtocolError("bad guid length");
        const QByteArray b = in.bytes(16);
        const auto* u = reinterpret_cast<const std::uint8_t*>(b.constData());
        // The first three groups are byte-reversed (4, 2 and 2 bytes) and the last eight bytes are
        // kept in order, giving 36 upper-case characters.
        return QString::asprintf("%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", u[3],
                                 u[2], u[1], u[0], u[5], u[4], u[7], u[6], u[8], u[9], u[10], u[11], u[12],
                                 u[13], u[14], u[15]);
    }
    default:
        break;
    }
    Q_UNUSED(p);
    throw ProtocolError("unsupported parameter type");
}

} // namespace

Param readParam(Reader& in) {
    Param p;
    p.name = in.bVarChar();
    const std::uint8_t status = in.u8();
    // Only bit 0 of the status byte is used, as the output flag.
    p.output = (status & 0x01) != 0;
    const std::uint8_t id = in.u8();
    p.length = 0;
    p.precision = 0;
    p.scale = 0;

    // fixed takes the length from the type id alone. nullable reads a maximum-length byte and an
    // actual-length byte: an actual length of 0 leaves the value NULL, and a maximum of 0 skips
    // the length check.
    auto fixed = [&](SqlType t, int len) {
        p.type = t;
        p.value = readFixedOrN(in, id, len, p);
    };
    auto nullable = [&](SqlType t) {
        p.type = t;
        const int maxLen = in.u8();
        const int len = in.u8();
        if (len == 0)
            return;
        if (len > maxLen && maxLen != 0)
            throw ProtocolError("value longer than its type");
        p.value = readFixedOrN(in, id, len, p);
    };

    switch (id) {
    // An untyped NULL is taken as a NULL int.
    case type::Null:
        p.type = SqlType::Int;
        return p;
    case type::Int1:
        fixed(SqlType::TinyInt, 1);
        return p;
    case type::Bit:
        fixed(SqlType::Bit, 1);
        return p;
    case type::Int2:
        fixed(SqlType::SmallInt, 2);
        return p;
    case type::Int4:
        fixed(SqlType::Int, 4);
        return p;
    case type::Int8:
        fixed(SqlType::BigInt, 8);
        return p;
    case type::DateTim4:
        fixed(SqlType::DateTime, 4);
        return p;
    case type::DateTime:
        fixed(SqlType::DateTime, 8);
        return p;
    case type::Flt4:
        fixed(SqlType::Real, 4);
        return p;
    case type::Flt8:
        fixed(SqlType::Float, 8);
        return p;
    case type::Money:
        fixed(SqlType::Money, 8);
        return p;
    case type::Money4:
        fixed(SqlType::Money, 4);
        return p;
    case type::IntN: {
        // peek leaves the maximum length for nullable to read again. It picks the integer width,
        // and any other value gives int.
        const int maxLen = in.peek();
        nullable(maxLen == 1   ? SqlType::TinyInt
                 : maxLen == 2 ? SqlType::SmallInt
                 : maxLen == 8 ? SqlType::BigInt
                               : SqlType::Int);
        return p;
    }
    case type::BitN:
        nullable(SqlType::Bit);
        return p;
    case type::FltN: {
        const int maxLen = in.peek();
        nullable(maxLen == 4 ? SqlType::Real : SqlType::Float);
        return p;
    }
    case type::MoneyN:
        nullable(SqlType::Money);
        return p;
    case type::DateTimN:
        nullable(SqlType::DateTime);
        return p;
    case type::Guid:
        // A guid arrives as 16 bytes and leaves as its 36-character text, so the parameter is
        // typed nvarchar(36).
        p.length = 36;
        nullable(SqlType::NVarChar);
        return p;
    case type::Decimal:
    case type::Numeric:
    case type::DecimalN:
    case type::NumericN: {
        p.type = SqlType::Decimal;
        const int maxLen = in.u8();
        p.precision = in.u8();
        p.scale = in.u8();
        if (p.precision < 1 || p.precision > 38 || p.scale > p.precision)
            throw ProtocolError("bad decimal precision");
        const int len = in.u8();
        if (len == 0)
            return p;
        // len counts the sign byte, so 2 to 17 covers 1 to 16 magnitude bytes; maxLen bounds it as
        // well.
        if (len > maxLen || len < 2 || len > 17)
            throw ProtocolError("bad decimal length");
        const std::uint8_t sign = in.u8();
        const std::uint8_t* mag = in.raw(static_cast<std::size_t>(len - 1));
        uint128 m = 0;
        for (int i = len - 2; i >= 0; --i)
            m = (m << 8) | mag[i];
        const auto units = static_cast<Int128>(m);
        // A set top bit and anything over kMaxDigits digits are refused before the sign is
        // applied. Sign 0 is negative: len 5, sign 1 and D2 04 00 00 at scale 2 give 12.34.
        if (m >> 127 || sql::decimals::digitCount(units) > sql::decimals::kMaxDigits)
            throw ProtocolError("decimal value above 38 digits");
        p.value = sql::decimals::exactValue(Decimal{sign == 0 ? -units : units, p.scale});
        return p;
    }
    case type::DateN: {
        p.type = SqlType::Date;
        const int len = in.u8();
        if (len == 0)
            return p;
        if (len != 3)
            throw ProtocolError("bad date length");
        // The value is three little-endian bytes of days since 0001-01-01.
        p.value = dateFrom0001(static_cast<std::int32_t>(in.uint(3)));
        return p;
    }
    case type::TimeN:
    case type::DateTime2N:
    case type::DateTimeOffsetN: {
        p.type = id == type::TimeN             ? SqlType::Time
                 : id == type::DateTimeOffsetN ? SqlType::DateTimeOffset
                                               : SqlType::DateTime2;
        p.scale = in.u8();
        if (p.scale > 7)
            throw ProtocolError("bad time scale");
        const int timeBytes = p.scale <= 2 ? 3 : p.scale <= 4 ? 4 : 5;
        // The time bytes, plus 3 date bytes unless the type is time, plus 2 offset bytes for
        // datetimeoffset: datetime2 at scale 3 expects 4 + 3 = 7.
        const int expected = timeBytes + (id == type::TimeN ? 0 : 3) + (id == type::DateTimeOffsetN ? 2 : 0);
        const int len = in.u8();
        if (len == 0)
            return p;
        if (len != expected)
            throw ProtocolError("bad time length");
        std::uint64_t units = in.uint(timeBytes > 4 ? 4 : timeBytes);
        if (timeBytes == 5)
            units |= static_cast<std::uint64_t>(in.u8()) << 32;
        // The units are scaled up to 100 ns ticks: at scale 3, 12345 units × 10^4 is 123450000
        // ticks, or 12.345 s.
        for (int i = p.scale; i < 7; ++i)
            units *= 10;
        const auto ticks = static_cast<std::int64_t>(units); // 100 ns
        if (ticks >= sql::kTicksPerDay)
            throw ProtocolError("time of day beyond 24 hours");
        if (id == type::TimeN) {
            p.value = sql::timeText(ticks, p.scale);
            return p;
        }
        const QDate date = dateFrom0001(static_cast<std::int32_t>(in.uint(3)));
        if (id == type::DateTimeOffsetN) {
            const auto offsetMinutes = static_cast<std::int16_t>(in.u16());
            if (offsetMinutes < -840 || offsetMinutes > 840)
                throw ProtocolError("bad time zone offset");
            // Sent in UTC; kept as the local clock of the given offset.
            std::int64_t local = ticks + std::int64_t(offsetMinutes) * 60 * 10000000;
            QDate day = date;
            // Ticks are under one day and the offset is within ±840 minutes (14 h), so one day's
            // shift is always enough: 22:00 UTC at +300 is 27:00, which becomes 03:00 on the next
            // day.
            if (local < 0) {
                local += sql::kTicksPerDay;
                day = day.addDays(-1);
            } else if (local >= sql::kTicksPerDay) {
                local -= sql::kTicksPerDay;
                day = day.addDays(1);
            }
            p.value = sql::offsetDateTimeText(sql::OffsetDateTime{day, local, offsetMinutes}, p.scale);
            return p;
        }
        // datetime2 is kept as a UTC QDateTime at millisecond precision, and ticks below 1 ms are
        // dropped.
        p.value = QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ticks / 10000)), Qt::UTC);
        return p;
    }
    case type::BigVarChr:
    case type::BigChar:
    case type::NVarChar:
    case type::NChar:
    case type::BigVarBin:
    case type::BigBinary: {
        const bool wide = id == type::NVarChar || id == type::NChar;
        const bool binary = id == type::BigVarBin || id == type::BigBinary;
        p.type = binary ? SqlType::VarBinary : wide ? SqlType::NVarChar : SqlType::VarChar;
        const std::uint16_t maxLen = in.u16();
        // Text types carry 5 collation bytes after the maximum length; binary types do not.
        const std::uint8_t* collation = binary ? nullptr : in.raw(5);
        const TextKind kind = binary ? TextKind::Binary : wide ? TextKind::Utf16 : TextKind::Single;
        // A maximum length of 0xFFFF marks a PLP (max) parameter, stored with length -1.
        if (maxLen == 0xFFFF) {
            p.length = -1;
            QByteArray data;
            if (readPlp(in, data))
                p.value = textValue(data, kind, collation);
            return p;
        }
        // length is in characters, so an nvarchar maxLen of 100 gives 50. An actual length of
        // 0xFFFF is NULL.
        p.length = wide ? maxLen / 2 : maxLen;
        const std::uint16_t len = in.u16();
        if (len == 0xFFFF)
            return p;
        p.value = textValue(in.bytes(len), kind, collation);
        return p;
    }
    case type::Text:
    case type::NText:
    case type::Image: {
        p.type = id == type::Image   ? SqlType::VarBinary
                 : id == type::NText ? SqlType::NVarChar
                                     : SqlType::VarChar;
        p.length = -1;
        // The maximum length is read and ignored; an actual length of all ones is NULL.
        in.u32(); // maximum length
        const std::uint8_t* collation = id == type::Image ? nullptr : in.raw(5);
        const std::uint32_t len = in.u32();
        if (len == 0xFFFFFFFF)
            return p;
        const TextKind kind = id == type::Image   ? TextKind::Binary
                              : id == type::NText ? TextKind::Utf16
                                                  : TextKind::Single;
        p.value = textValue(in.bytes(len), kind, collation);
        return p;
    }
    default:
        throw ProtocolError("unsupported parameter type 0x" + QByteArray::number(id, 16).toStdString());
    }
}

} // namespace standin::tds
