/*
 * Turns Values into text, parses text into numbers, and converts a Value to a target type the way
 * CAST does. convertValue switches on the target type and then on the source alternative. A
 * conversion that cannot succeed throws a SqlMessage carrying SQL Server's number: 241 for dates,
 * 245 or 8114 for bad text, 8115 for overflow, 529 for disallowed pairs. exactNumber and
 * integerInRange hold the exact-decimal and integer range rules. integerOf, numberOf, dateTimeOf,
 * bytesOf and flagOf are lenient readers: on failure they return nullopt, an empty array or false
 * instead of throwing.
 */
#include "Decimals.h"
#include "Values.h"

#include <cmath>
#include <limits>

namespace standin::sql {

// Whole numbers below 1e15 in magnitude print without a fraction, so 3.0 gives "3". Everything
// else uses 15 significant digits, so 0.1 + 0.2 gives "0.3".
QString doubleText(double v) {
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(static_cast<qint64>(v));
    return QString::number(v, 'g', 15);
}

// NULL yields a null QString. bool gives "1"/"0", and bytes are read as UTF-8.
QString valueText(const Value& v) {
    switch (v.index()) {
    case 0:
        return QString();
    case 1:
        return std::get<bool>(v) ? QStringLiteral("1") : QStringLiteral("0");
    case 2:
        return QString::number(std::get<std::int64_t>(v));
    case 3:
        return doubleText(std::get<double>(v));
    case 4:
        return std::get<QString>(v);
    case 5:
        return QString::fromUtf8(std::get<QByteArray>(v));
    case 6:
        return dateText(std::get<QDate>(v));
    case 7:
        return dateTimeText(std::get<QDateTime>(v));
    case 8:
        return decimals::text(std::get<Decimal>(v));
    }
    return QString();
}

// Leading and trailing spaces are ignored. Empty text, unparsable text, infinity and NaN all give
// nullopt.
std::optional<double> parseNumber(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// Only a plain base-10 integer is accepted, so "1.5" gives nullopt. Blank text gives 0.
std::optional<std::int64_t> parseInteger(QStringView text) {
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::int64_t(0); // SQL Server: CAST('' AS INT) = 0
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return std::int64_t(n);
}

namespace {

// Names the source type in error texts. bool, date, datetime and text all read as varchar.
QString sourceTypeName(const Value& v) {
    switch (v.index()) {
    case 2:
        return QStringLiteral("int");
    case 3:
        return QStringLiteral("float");
    case 5:
        return QStringLiteral("varbinary");
    case 8:
        return QStringLiteral("numeric");
    default:
        return QStringLiteral("varchar");
    }
}

// Picks the message by target type. Date and time targets give 241, and float, real, decimal and
// money give 8114 naming both types. All others give 245, which quotes the value's text.
SqlMessage conversionFailed(const Value& v, const TypeSpec& to) {
    if (to.type == SqlType::Date || to.type == SqlType::DateTime || to.type == SqlType::DateTime2 ||
        to.type == SqlType::Time || to.type == SqlType::DateTimeOffset)
        return makeError(
            241, 16,
            QStringLiteral("Conversion failed when converting date and/or time from character string."));
    if (to.type == SqlType::Float || to.type == SqlType::Real || to.type == SqlType::Decimal ||
        to.type == SqlType::Money)
        return makeError(
            8114, 16,
            QStringLiteral("Error converting data type %1 to %2.").arg(sourceTypeName(v), typeName(to.type)));
    return makeError(245, 16,
                     QStringLiteral("Conversion failed when converting the %1 value '%2' to data type %3.")
                         .arg(sourceTypeName(v), valueText(v), typeName(to.type)));
}

SqlMessage overflow(const TypeSpec& to) {
    return makeError(8115, 16,
                     QStringLiteral("Arithmetic overflow error converting expression to data type %1.")
                         .arg(typeName(to.type)));
}

// bigint keeps the full int64 range. int, smallint and tinyint (0 to 255) are checked, so 300 to
// tinyint throws 8115.
Value integerInRange(std::int64_t n, const TypeSpec& to) {
    std::int64_t lo = std::numeric_limits<std::int64_t>::min();
    std::int64_t hi = std::numeric_limits<std::int64_t>::max();
    if (to.type == SqlType::Int) {
        lo = std::numeric_limits<std::int32_t>::min();
        hi = std::numeric_limits<std::int32_t>::max();
    } else if (to.type == SqlType::SmallInt) {
        lo = -32768;
        hi = 32767;
    } else if (to.type == SqlType::TinyInt) {
        lo = 0;
        hi = 255;
    }
    if (n < lo || n > hi)
        throw overflow(to);
    return n;
}

// decimal(p,s), money (precision 19) and smallmoney (precision 10), exactly:
// rounded half away from zero to the scale, checked against the range.
Value exactNumber(const Value& v, const TypeSpec& to) {
    // Text is parsed exactly. Only when that fails is it read as a double, so "1e3" becomes 1000.
    // bool, integers, doubles and Decimals go through decimalOf, and any other source type throws.
    std::optional<Decimal> exact;
    if (const auto* s = std::get_if<QString>(&v)) {
        // SQL Server: an empty text is 0; an exponent is read as a float.
        if (s->trimmed().isEmpty())
            exact = Decimal{};
        else if (!(exact = decimals::parse(*s)))
            if (auto d = parseNumber(*s))
                exact = decimals::fromDouble(*d);
        if (!exact)
            throw conversionFailed(v, to);
    } else if (v.index() == 1 || v.index() == 2 || v.index() == 3 || v.index() == 8) {
        exact = decimals::decimalOf(v);
    } else {
        throw conversionFailed(v, to);
    }
    const bool money = to.type == SqlType::Money;
    // Money ignores the requested scale and uses 4. For decimal the scale is clamped to 0 to
    // kMaxDigits.
    const int scale = money ? 4 : std::clamp(to.scale, 0, decimals::kMaxDigits);
    // The range check fails if there is no exact value or the rescale cannot fit.
    const std::optional<Decimal> r = exact ? decimals::rescale(*exact, scale) : std::nullopt;
    bool inRange = r.has_value();
    if (r && money) {
        // The money limits apply to units at scale 4. smallmoney's int32 limit means about
        // ±214748.3647; money uses the int64 limit.
        const Int128 limit = to.precision == kSmallMoneyPrecision
                                 ? Int128(std::numeric_limits<std::int32_t>::max())
                                 : Int128(std::numeric_limits<std::int64_t>::max());
        inRange = r->units <= limit && r->units >= -limit - 1;
    } else if (r) {
        // The precision counts all digits of the scaled units. For example, 123.45 at scale 2 is
        // 12345 units, 5 digits, so it fits decimal(5,2) but overflows decimal(4,2).
        inRange = decimals::digitCount(r->units) <= std::clamp(to.precision, 1, decimals::kMaxDigits);
    }
    if (!inRange) {
        if (money)
            throw makeError(8115, 16,
                            QStringLiteral("Arithmetic overflow error converting %1 to data type %2.")
                                .arg(v.index() == 4 ? QStringLiteral("expression") : sourceTypeName(v),
                                     to.precision == kSmallMoneyPrecision ? QStringLiteral("smallmoney")
                                                                          : QStringLiteral("money")));
        throw makeError(8115, 16,
                        QStringLiteral("Arithmetic overflow error converting %1 to data type numeric.")
                            .arg(sourceTypeName(v)));
    }
    return decimals::exactValue(*r);
}

} // namespace

// NULL converts to NULL for every target type. style is passed on to date parsing and formatting;
// a negative style means none.
Value convertValue(const Value& v, const TypeSpec& to, int style) {
    if (isNull(v))
        return v;
    switch (to.type) {
    case SqlType::Bit:
        switch (v.index()) {
        case 1:
            return v;
        case 2:
            return std::get<std::int64_t>(v) != 0;
        case 3:
            return std::get<double>(v) != 0.0;
        case 8:
            return !decimals::isZero(std::get<Decimal>(v));
        // Accepts "true" and "false" in any case, otherwise an integer. Blank text parses as 0 and
        // gives false, while "yes" throws 245.
        case 4: {
            const QString s = std::get<QString>(v).trimmed();
            if (s.compare(u"true", Qt::CaseInsensitive) == 0)
                return true;
            if (s.compare(u"false", Qt::CaseInsensitive) == 0)
                return false;
            if (auto n = parseInteger(s))
                return *n != 0;
            throw conversionFailed(v, to);
        }
        default:
            throw conversionFailed(v, to);
        }
    case SqlType::TinyInt:
    case SqlType::SmallInt:
    case SqlType::Int:
    case SqlType::BigInt:
        switch (v.index()) {
        case 1:
            return std::int64_t(std::get<bool>(v) ? 1 : 0);
        case 2:
            return integerInRange(std::get<std::int64_t>(v), to);
        case 3: {
            // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2. NaN fails the range test as
            // well and throws overflow.
            const double d = std::trunc(std::get<double>(v));
            if (!(d >= -9.2e18 && d <= 9.2e18))
                throw overflow(to);
            return integerInRange(static_cast<std::int64_t>(d), to);
        }
        case 4: {
            if (auto n = parseInteger(std::get<QString>(v)))
                return integerInRange(*n, to);
            throw conversionFailed(v, to);
        }
        case 8: {
            // A Decimal whose integer part does not fit int64 comes back empty and is reported as
            // overflow.
            const auto n = decimals::integerPart(std::get<Decimal>(v));
            if (!n)
                throw overflow(to);
            return integerInRange(*n, to);
        }
        default:
            throw conversionFailed(v, to);
        }
    case SqlType::Decimal:
    case SqlType::Money:
        return exactNumber(v, to);
    case SqlType::Real:
    case SqlType::Float: {
        double d = 0;
        switch (v.index()) {
        case 1:
            d = std::get<bool>(v) ? 1 : 0;
            break;
        case 2:
            d = double(std::get<std::int64_t>(v));
            break;
        case 3:
            d = std::get<double>(v);
            break;
        case 8:
            d = decimals::toDouble(std::get<Decimal>(v));
            break;
        case 4: {
            // SQL Server: an empty text is 0.
            if (std::get<QString>(v).trimmed().isEmpty()) {
                d = 0;
                break;
            }
            auto n = parseNumber(std::get<QString>(v));
            if (!n)
                throw conversionFailed(v, to);
            d = *n;
            break;
        }
        default:
            throw conversionFailed(v, to);
        }
        return d;
    }
    case SqlType::VarChar:
    case SqlType::NVarChar: {
        QString s;
        // A date or datetime is formatted with the style when one is given. Without a style, a
        // date gives dateText and a datetime gives dateTimeText.
        if (v.index() == 7 || v.index() == 6) {
            const QDateTime dt =
                v.index() == 7 ? std::get<QDateTime>(v) : naiveDateTime(std::get<QDate>(v), QTime(0, 0));
            s = style >= 0 ? formatDateStyle(dt, style)
                           : (v.index() == 6 ? dateText(dt.date()) : dateTimeText(dt));
        } else if (v.index() == 4 && style >= 0 && style != 0) {
            // A date kept as text, converted with a style.
            if (auto dt = parseDateTime(std::get<QString>(v)))
                s = formatDateStyle(*dt, style);
            else
                s = std::get<QString>(v);
        } else {
            s = valueText(v);
        }
        if (to.length >= 0 && s.size() > to.length) {
            // For example, 12345 converted to varchar(3) gives "*". Text and dates are cut to the
            // length instead.
            if (v.index() == 2 || v.index() == 3 || v.index() == 8)
                return QStringLiteral("*"); // SQL Server's answer to a number that does not fit
            s.truncate(to.length);
        }
        if (to.fixed)
            padFixed(s, to.length);
        return s;
    }
    case SqlType::Date:
    case SqlType::DateTime:
    case SqlType::DateTime2: {
        QDateTime dt;
        switch (v.index()) {
        case 4: {
            // Text that is not a date under the style can still be a time or datetimeoffset text;
            // its local clock is then used.
            auto p = parseDateTime(std::get<QString>(v), style);
            if (!p) // a time or datetimeoffset: its local clock
                p = localDateTimeOf(v);
            if (!p)
                throw conversionFailed(v, to);
            dt = *p;
            break;
        }
        case 6:
            dt = naiveDateTime(std::get<QDate>(v), QTime(0, 0));
            break;
        case 7:
            dt = std::get<QDateTime>(v);
            break;
        case 2:
        case 3:
        case 8: {
            // Numbers are days since 1900-01-01.
            const double days = v.index() == 2   ? double(std::get<std::int64_t>(v))
                                : v.index() == 8 ? decimals::toDouble(std::get<Decimal>(v))
                                                 : std::get<double>(v);
            // floor keeps the time of day positive for negative numbers. For example, 1.5 gives
            // 1900-01-02 12:00, and -0.25 gives whole -1 and fraction 0.75, so 1899-12-31 18:00.
            const double whole = std::floor(days);
            dt = naiveDateTime(QDate(1900, 1, 1).addDays(qint64(whole)), QTime(0, 0))
                     .addMSecs(qint64(std::llround((days - whole) * 86400000.0)));
            break;
        }
        default:
            throw conversionFailed(v, to);
        }
        // A date target keeps only the date part. datetime and datetime2 return the QDateTime as
        // computed.
        if (to.type == SqlType::Date)
            return dt.date();
        return dt;
    }
    case SqlType::Time:
    case SqlType::DateTimeOffset: {
        // Time and datetimeoffset accept only text, date or datetime sources, and the result is
        // text, not a QDateTime.
        if (v.index() != 4 && v.index() != 6 && v.index() != 7)
            throw makeError(529, 16,
                            QStringLiteral("Explicit conversion from data type %1 to %2 is not allowed.")
                                .arg(sourceTypeName(v), typeName(to.type)));
        if (to.type == SqlType::Time) {
            if (v.index() == 6)
                throw makeError(
                    529, 16,
                    QStringLiteral("Explicit conversion from data type date to time is not allowed."));
            const auto ticks = timeTicksOf(v);
            if (!ticks)
                throw conversionFailed(v, to);
            // The ticks are rounded to the scale and then taken modulo one day, so a time that
            // rounds up past the last tick wraps to 00:00.
            return timeText(roundTicks(*ticks, to.scale) % kTicksPerDay, to.scale);
        }
        const auto value = offsetDateTimeOf(v);
        if (!value)
            throw conversionFailed(v, to);
        return offsetDateTimeText(*value, to.scale);
    }
    case SqlType::VarBinary: {
        QByteArray bytes;
        switch (v.index()) {
        case 5:
            // Bytes without a fixed length come back unchanged, and so does text converted to
            // bytes, which is not cut to the length.
            if (!to.fixed)
                return v;
            bytes = std::get<QByteArray>(v);
            break;
        case 4:
            bytes = std::get<QString>(v).toUtf8();
            break;
        default:
            throw conversionFailed(v, to);
        }
        // binary(n) is cut to n bytes and padded with zero bytes.
        if (to.fixed) {
            if (to.length >= 0 && bytes.size() > to.length)
                bytes.truncate(to.length);
            padFixed(bytes, to.length);
        }
        return bytes;
    }
    }
    // Reached only for a SqlType value outside the cases above, which returns the value unchanged.
    return v;
}

std::optional<std::int64_t> integerOf(const Value& v) {
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return *i;
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1 : 0;
    if (const auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d))
            return std::nullopt;
        // Rounds to nearest, where convertValue truncates: 2.5 gives 3 here but 2 from
        // convertValue.
        return static_cast<std::int64_t>(std::llround(*d));
    }
    if (const auto* x = std::get_if<Decimal>(&v)) {
        const auto r = decimals::rescale(*x, 0);
        return r ? decimals::integerPart(*r) : std::nullopt;
    }
    if (const auto* s = std::get_if<QString>(&v)) {
        // Unlike parseInteger, blank text gives nullopt, not 0.
        if (s->trimmed().isEmpty())
            return std::nullopt;
        if (const auto n = parseInteger(*s))
            return n;
        // Text that is not a plain integer is read as a number and rounded, so "2.6" gives 3.
        if (const auto d = parseNumber(*s))
            return static_cast<std::int64_t>(std::llround(*d));
    }
    return std::nullopt;
}

std::optional<double> numberOf(const Value& v) {
    if (const auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d))
            return std::nullopt;
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (const auto* b = std::get_if<bool>(&v))
        return *b ? 1.0 : 0.0;
    if (const auto* x = std::get_if<Decimal>(&v))
        return decimals::toDouble(*x);
    // Text goes through parseNumber, so blank text gives nullopt. Dates and bytes give nullopt as
    // well.
    if (const auto* s = std::get_if<QString>(&v))
        return parseNumber(*s);
    return std::nullopt;
}

std::optional<QDateTime> dateTimeOf(const Value& v) {
    if (const auto* dt = std::get_if<QDateTime>(&v))
        return dt->isValid() ? std::optional<QDateTime>(*dt) : std::nullopt;
    if (const auto* d = std::get_if<QDate>(&v))
        return d->isValid() ? std::optional<QDateTime>(naiveDateTime(*d, QTime(0, 0))) : std::nullopt;
    // Blank text gives nullopt. Other text is parsed without a style. Invalid dates and datetimes
    // also give nullopt.
    if (const auto* s = std::get_if<QString>(&v))
        return s->trimmed().isEmpty() ? std::nullopt : parseDateTime(*s);
    return std::nullopt;
}

QByteArray bytesOf(const Value& v) {
    if (const auto* b = std::get_if<QByteArray>(&v))
        return *b;
    // Any non-byte value, NULL included, becomes the UTF-8 of its valueText; NULL gives an empty
    // array.
    return valueText(v).toUtf8();
}

bool flagOf(const Value& v) {
    if (const auto* s = std::get_if<QString>(&v)) {
        const QString t = s->trimmed();
        if (t == u"1" || t.compare(u"true", Qt::CaseInsensitive) == 0)
            return true;
    }
    // Anything whose integerOf is missing or zero is false. "false" gives nullopt and so false,
    // and "0.4" rounds to 0 and is false.
    return integerOf(v).value_or(0) != 0;
}

} // namespace standin::sql
