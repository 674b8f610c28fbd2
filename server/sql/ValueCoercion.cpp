/*
 * Maps values between the engine's stored SQLite data and SQL Server column types. typeOfValue and
 * columnFromData describe a bare Value as a TypeSpec or ColumnInfo, and columnFor fills in the
 * precision and scale that SQL Server reports for each type. cell reads one SQLite result cell
 * into a Value. It first takes direct paths chosen by the storage class and the column type, and
 * otherwise passes the generic columnValue result through coerce. coerce leaves values that
 * already have the column's representation alone, only truncating or padding text, and sends the
 * rest through convertValue.
 */
#include "Decimals.h"
#include "SessionImpl.h"

namespace standin {

// Copies only type, length, precision and scale; every other TypeSpec field keeps its default.
TypeSpec typeOfParam(const ProcParam& p) {
    TypeSpec t;
    t.type = p.type;
    t.length = p.length;
    t.precision = p.precision;
    t.scale = p.scale;
    return t;
}

// Switches on the variant index: 1 bool, 2 int64, 3 double, 5 bytes, 6 date, 7 datetime, 8
// Decimal. Text and NULL both fall to nvarchar(max).
TypeSpec typeOfValue(const Value& v) {
    switch (v.index()) {
    case 1:
        return TypeSpec{SqlType::Bit};
    case 2:
        return TypeSpec{SqlType::BigInt};
    case 3:
        return TypeSpec{SqlType::Float};
    case 5:
        return TypeSpec{SqlType::VarBinary, -1};
    case 6:
        return TypeSpec{SqlType::Date};
    case 7:
        return TypeSpec{SqlType::DateTime};
    case 8:
        // A Decimal gets the widest precision, kMaxDigits, and its own scale, so no digits of the
        // value are lost.
        return TypeSpec{SqlType::Decimal, 0, decimals::kMaxDigits, std::get<Decimal>(v).scale};
    default:
        return TypeSpec{SqlType::NVarChar, -1};
    }
}

// Overrides precision and scale with fixed figures for float, datetime and datetime2. For time and
// datetimeoffset it derives precision from the text width. For example, time(3) gives 8 + 4 = 12,
// the length of "hh:mm:ss.fff", and datetimeoffset(7) gives 26 + 8 = 34.
ColumnInfo Session::Impl::columnFor(const TypeSpec& t) {
    ColumnInfo c;
    c.type = t.type;
    c.length = t.length;
    c.precision = t.precision;
    c.scale = t.scale;
    c.fixed = t.fixed;
    switch (t.type) {
    case SqlType::Float:
        c.precision = 53;
        break;
    case SqlType::Real:
        c.precision = 24;
        break;
    case SqlType::DateTime:
        c.precision = 23;
        c.scale = 3;
        break;
    case SqlType::DateTime2:
        c.precision = 27;
        c.scale = 7;
        break;
    case SqlType::Time:
        c.precision = 8 + (t.scale > 0 ? t.scale + 1 : 0);
        break;
    case SqlType::DateTimeOffset:
        c.precision = 26 + (t.scale > 0 ? t.scale + 1 : 0);
        break;
    default:
        break;
    }
    return c;
}

// An int64 inside the 32-bit range is described as int, so 5 gives int and 3000000000 gives
// bigint. Text longer than 4000 characters gives nvarchar(max). NULL and the alternatives not
// listed are described as int.
ColumnInfo Session::Impl::columnFromData(const Value& v) {
    switch (v.index()) {
    case 2: {
        const std::int64_t n = std::get<std::int64_t>(v);
        return columnFor(TypeSpec{n >= INT32_MIN && n <= INT32_MAX ? SqlType::Int : SqlType::BigInt});
    }
    case 3:
        return columnFor(TypeSpec{SqlType::Float});
    case 4:
        return columnFor(TypeSpec{SqlType::NVarChar, std::get<QString>(v).size() > 4000 ? -1 : 4000});
    case 5:
        return columnFor(TypeSpec{SqlType::VarBinary, -1});
    case 8:
        return columnFor(typeOfValue(v));
    default:
        return columnFor(TypeSpec{SqlType::Int});
    }
}

// Storage-class paths return early. Every case that breaks out of the switch is handled by the
// generic columnValue plus coerce at the end. This includes an integer outside the int range,
// integers for tinyint/smallint, floats stored for integer or text columns, and text that fails to
// parse as a date or decimal.
Value Session::Impl::cell(sqlite3_stmt* st, int i, const ColumnInfo& c) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL:
        return Value();
    case SQLITE_INTEGER: {
        const std::int64_t n = sqlite3_column_int64(st, i);
        switch (c.type) {
        case SqlType::BigInt:
            return n;
        case SqlType::Int:
            // The 32-bit range is checked here. A wider value breaks out to the generic path,
            // where coerce's conversion does the range check.
            if (n >= INT32_MIN && n <= INT32_MAX)
                return n;
            break;
        case SqlType::Float:
        case SqlType::Real:
            return double(n);
        case SqlType::Decimal:
        case SqlType::Money:
            return decimals::exactValue(decimals::fromInteger(n));
        case SqlType::Bit:
            return n != 0;
        default:
            break;
        }
        break;
    }
    case SQLITE_FLOAT:
        if (c.type == SqlType::Float || c.type == SqlType::Real || c.type == SqlType::Decimal ||
            c.type == SqlType::Money)
            return sqlite3_column_double(st, i);
        break;
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        // Text is cut to the declared length and, for char/nchar, padded with spaces. For example,
        // "ab" in nchar(4) becomes "ab  ".
        if (c.type == SqlType::VarChar || c.type == SqlType::NVarChar) {
            QString text = QString::fromUtf8(p, n);
            if (c.length >= 0 && text.size() > c.length)
                text.truncate(c.length);
            if (c.fixed)
                padFixed(text, c.length);
            return text;
        }
        if (c.type == SqlType::DateTime || c.type == SqlType::DateTime2) {
            if (auto dt = parseStoredDateTime(p, n))
                return *dt;
        } else if (c.type == SqlType::Decimal || c.type == SqlType::Money) {
            if (auto d = decimals::fromStored(p, n)) {
                // An exact value has the column's scale, in 38 digits.
                const auto fitted = decimals::rescale(*d, c.type == SqlType::Money ? 4 : c.scale);
                if (!fitted)
                    throw makeError(8115, 16,
                                    QStringLiteral("Arithmetic overflow error converting numeric to data "
                                                   "type numeric."));
                return *fitted;
            }
        } else if (c.type == SqlType::Date) {
            if (auto dt = parseStoredDateTime(p, n))
                return dt->date();
        }
        break;
    }
    default:
        break;
    }
    Value v = columnValue(st, i);
    coerce(v, c);
    return v;
}

// NULL is never converted. The switch returns at once when the value already has the column's
// representation. That covers int64 for bigint, double for float/real, double or Decimal for
// decimal/money, text for text types and bytes for varbinary without a fixed length. Text still
// gets truncated or padded first. int, smallint and tinyint always go on to convertValue, which
// checks their range.
void Session::Impl::coerce(Value& v, const ColumnInfo& c) {
    if (isNull(v))
        return;
    switch (c.type) {
    case SqlType::TinyInt:
    case SqlType::SmallInt:
    case SqlType::Int:
    case SqlType::BigInt:
        if (v.index() == 2 && c.type == SqlType::BigInt)
            return;
        break;
    case SqlType::Float:
    case SqlType::Real:
        if (v.index() == 3)
            return;
        break;
    case SqlType::Decimal:
    case SqlType::Money:
        if (v.index() == 3 || v.index() == 8)
            return;
        break;
    case SqlType::VarChar:
    case SqlType::NVarChar:
        if (v.index() == 4) {
            QString& s = std::get<QString>(v);
            if (c.length >= 0 && s.size() > c.length)
                s.truncate(c.length);
            if (c.fixed)
                padFixed(s, c.length);
            return;
        }
        break;
    case SqlType::VarBinary:
        if (v.index() == 5 && !c.fixed)
            return;
        break;
    default:
        break;
    }
    TypeSpec t;
    t.type = c.type;
    t.length = c.length;
    t.fixed = c.fixed;
    t.precision = c.precision;
    // A scale of -1 marks decimal and money, so that they take the branch below rather than
    // convertValue.
    t.scale = c.type == SqlType::Decimal || c.type == SqlType::Money ? -1 : c.scale;
    if (t.scale < 0) {
        // Stored decimals are REAL or Decimal already; keep them as they are.
        if (v.index() == 2)
            v = decimals::exactValue(decimals::fromInteger(std::get<std::int64_t>(v)));
        else if (v.index() != 8)
            v = convertValue(v, TypeSpec{SqlType::Float});
        return;
    }
    v = convertValue(v, t);
}

} // namespace standin
