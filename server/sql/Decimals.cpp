/*
 * Fixed-point decimal arithmetic on Decimal values. Each value is an Int128 count of units plus a
 * scale giving how many of those digits are fraction digits, so units 1250 at scale 2 is 12.50.
 * Arithmetic keeps units within kMaxDigits digits and returns nullopt instead of exceeding that;
 * add and multiply first give up fraction digits to make room. Conversions cover text, doubles,
 * integers and the Value variant. storedText appends a marker byte, and fromStored accepts only
 * text ending in it.
 */
#include "Decimals.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace standin::sql::decimals {

namespace {

const std::array<Int128, kMaxDigits + 1>& powers() {
    // Entry i holds 10^i for i from 0 to kMaxDigits; the static lambda fills the table once, on
    // first use.
    static const std::array<Int128, kMaxDigits + 1> table = [] {
        std::array<Int128, kMaxDigits + 1> t{};
        Int128 p = 1;
        for (int i = 0; i <= kMaxDigits; ++i) {
            t[size_t(i)] = p;
            p *= 10;
        }
        return t;
    }();
    return table;
}

Int128 magnitude(Int128 v) {
    return v < 0 ? -v : v;
}

bool fits(Int128 units) {
    return digitCount(units) <= kMaxDigits;
}

// Divides by 10^n, rounding half away from zero unless truncating.
Int128 divideRounded(Int128 units, int n, bool truncate) {
    if (n <= 0)
        return units;
    if (n > kMaxDigits)
        return 0;
    const Int128 p = pow10(n);
    Int128 q = units / p;
    const Int128 r = magnitude(units % p);
    // The test r >= p - r means the remainder is at least half of p. For units -125 and n 1, q is
    // -12 and r is 5, so the result rounds away from zero to -13. Truncation keeps the C++
    // quotient, which rounds toward zero.
    if (!truncate && r >= p - r)
        q += units < 0 ? -1 : 1;
    return q;
}

} // namespace

Int128 pow10(int n) {
    // n is clamped to 0..kMaxDigits, so pow10(-3) is 1.
    return powers()[size_t(n < 0 ? 0 : (n > kMaxDigits ? kMaxDigits : n))];
}

int digitCount(Int128 units) {
    const Int128 m = magnitude(units);
    int n = 0;
    // Counts the powers of ten that do not exceed the magnitude: 0 has 0 digits, 999 has 3, and
    // 1000 has 4.
    while (n <= kMaxDigits && m >= powers()[size_t(n)])
        ++n;
    return n;
}

std::optional<Decimal> parse(QStringView raw) {
    const QStringView t = raw.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    Int128 units = 0;
    int digits = 0; // significant digits taken
    int scale = 0;
    bool any = false;
    bool fraction = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c == u'.' && !fraction) {
            fraction = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        any = true;
        // Leading zeros are not significant, so 000.5 uses one digit. Every digit after the point
        // still counts toward scale.
        if (units != 0 || c != u'0')
            ++digits;
        if (fraction)
            ++scale;
        if (digits > kMaxDigits || scale > kMaxDigits)
            return std::nullopt;
        units = units * 10 + (c.unicode() - u'0');
    }
    // Text with no digit at all, such as a lone sign or point, is rejected; 5. is accepted as 5.
    if (!any)
        return std::nullopt;
    return Decimal{negative ? -units : units, scale};
}

QString text(const Decimal& value) {
    Int128 m = magnitude(value.units);
    char buffer[kMaxDigits + 4];
    int n = 0;
    // Digits are written lowest first, and the loop runs until more than scale digits exist so
    // that a zero appears before the point. Units 5 at scale 3 prints 0.005.
    do {
        buffer[n++] = char('0' + int(m % 10));
        m /= 10;
    } while (m != 0 || n <= value.scale);
    QString out;
    out.reserve(n + 2);
    if (value.units < 0)
        out += u'-';
    for (int i = n - 1; i >= 0; --i) {
        out += QLatin1Char(buffer[i]);
        // The point goes after the digit at index scale, counting from the lowest digit; scale 0
        // prints no point.
        if (i == value.scale && i != 0)
            out += u'.';
    }
    return out;
}

Decimal fromInteger(std::int64_t value) {
    return Decimal{Int128(value), 0};
}

std::optional<Decimal> fromDouble(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e38)
        return std::nullopt;
    if (value == 0)
        return Decimal{};
    // The shortest digits that read back as the same double: the decimal a
    // double was made from when it had at most 15 significant digits, else
    // up to 17 digits of it. d.ddde±x, whatever the locale.
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    Int128 mantissa = 0;
    int fractionDigits = 0;
    bool fraction = false;
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            fraction = true;
        } else {
            mantissa = mantissa * 10 + (*p - '0');
            fractionDigits += fraction ? 1 : 0;
        }
    }
    int exponent = 0;
    if (p < end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    // Scale is the fraction digits minus the exponent. 1234.5 prints as 1.2345e+03, giving
    // mantissa 12345 and scale 4 - 3 = 1. 1e+20 gives scale -20, so the mantissa is multiplied up
    // to scale 0.
    int scale = fractionDigits - exponent;
    if (scale < 0) {
        mantissa *= pow10(-scale);
        scale = 0;
    } else if (scale > kMaxDigits) {
        // Scales above kMaxDigits are rounded away, half away from zero.
        mantissa = divideRounded(mantissa, scale - kMaxDigits, false);
        scale = kMaxDigits;
    }
    return normalized(Decimal{negative ? -mantissa : mantissa, scale});
}

double toDouble(const Decimal& value) {
    // Both exact doubles: one correctly rounded division.
    if (magnitude(value.units) < (Int128(1) << 53) && value.scale <= 22)
        return double(static_cast<std::int64_t>(value.units)) / std::pow(10.0, value.scale);
    return text(value).toDouble();
}

Decimal normalized(Decimal value) {
    // Strips trailing fraction zeros, so 1.2300 becomes 1.23; a zero always ends with scale 0.
    while (value.scale > 0 && value.units % 10 == 0) {
        value.units /= 10;
        --value.scale;
    }
    if (value.units == 0)
        value.scale = 0;
    return value;
}

std::optional<Decimal> rescale(const Decimal& value, int scale, bool truncate) {
    if (scale < 0 || scale > kMaxDigits)
        return std::nullopt;
    // Raising the scale multiplies units up and fails if that would exceed kMaxDigits digits.
    // Lowering it divides, rounding or truncating.
    if (scale >= value.scale) {
        const int up = scale - value.scale;
        if (value.units != 0 && digitCount(value.units) + up > kMaxDigits)
            return std::nullopt;
        return Decimal{value.units * pow10(up), scale};
    }
    return Decimal{divideRounded(value.units, value.scale - scale, truncate), scale};
}

int compare(const Decimal& a, const Decimal& b) {
    // Whole and fraction parts are compared separately, with the fractions brought to a common
    // scale. Both use truncating division, so each part keeps its number's sign. For 1.5 against
    // 1.25, the wholes are equal and the fractions compare 50 against 25.
    const Int128 ia = a.units / pow10(a.scale);
    const Int128 ib = b.units / pow10(b.scale);
    if (ia != ib)
        return ia < ib ? -1 : 1;
    const int s = std::max(a.scale, b.scale);
    const Int128 fa = (a.units % pow10(a.scale)) * pow10(s - a.scale);
    const Int128 fb = (b.units % pow10(b.scale)) * pow10(s - b.scale);
    return fa < fb ? -1 : (fa > fb ? 1 : 0);
}

std::optional<Decimal> add(const Decimal& a, const Decimal& b) {
    // The larger scale, fewer fraction digits when the whole part needs the room.
    for (int s = std::max(a.scale, b.scale); s >= 0; --s) {
        const auto x = rescale(a, s);
        const auto y = rescale(b, s);
        if (!x || !y)
            continue;
        Int128 sum = 0;
        // The builtin catches Int128 wrap-around, and fits enforces the digit limit. Either
        // failure moves the loop down one scale.
        if (__builtin_add_overflow(x->units, y->units, &sum) || !fits(sum))
            continue;
        return Decimal{sum, s};
    }
    return std::nullopt;
}

std::optional<Decimal> subtract(const Decimal& a, const Decimal& b) {
    // Negates b's units and reuses add, including its scale fallback.
    return add(a, Decimal{-b.units, b.scale});
}

std::optional<Decimal> multiply(const Decimal& a, const Decimal& b) {
    // Normalizing first keeps trailing zeros from using digits the product needs.
    Decimal x = normalized(a);
    Decimal y = normalized(b);
    constexpr int kMinScale = 6;
    for (;;) {
        Int128 product = 0;
        if (!__builtin_mul_overflow(x.units, y.units, &product) && fits(product)) {
            // The product's scale is the sum of both scales; a sum above kMaxDigits is rounded
            // down to kMaxDigits.
            Decimal r{product, x.scale + y.scale};
            if (r.scale > kMaxDigits)
                return rescale(r, kMaxDigits);
            return r;
        }
        // Give up a fraction digit of the operand with more of them.
        Decimal& cut = x.scale >= y.scale ? x : y;
        // Stops when the operand being cut has no fraction digits left, or when the combined scale
        // is 6 or less. So this loop never takes the combined scale below 6.
        if (cut.scale == 0 || x.scale + y.scale <= kMinScale)
            return std::nullopt;
        cut = *rescale(cut, cut.scale - 1);
    }
}

std::optional<Decimal> roundTo(const Decimal& value, int digits, bool truncate) {
    // Rounds to digits fraction places but keeps the original scale, zero-filling what was
    // dropped, so 12.345 to 1 place gives 12.300. A negative digits rounds into the whole part, so
    // 123 to -1 gives 120.
    if (digits >= value.scale)
        return value;
    const int drop = value.scale - digits;
    if (drop > kMaxDigits)
        return Decimal{0, value.scale};
    const Int128 q = divideRounded(value.units, drop, truncate);
    // Rounding can carry into a new digit, as when 9.99 to 1 place gives 10.00, so the width is
    // checked again.
    if (q != 0 && digitCount(q) + drop > kMaxDigits)
        return std::nullopt;
    return Decimal{q * pow10(drop), value.scale};
}

std::optional<std::int64_t> integerPart(const Decimal& value) {
    // Division truncates toward zero, so -2.7 gives -2.
    const Int128 whole = value.units / pow10(value.scale);
    if (whole < Int128(std::numeric_limits<std::int64_t>::min()) ||
        whole > Int128(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

bool isZero(const Decimal& value) {
    return value.units == 0;
}

bool isNegative(const Decimal& value) {
    return value.units < 0;
}

Value exactValue(const Decimal& value) {
    // Significant digits: trailing zeros of the whole part count as none.
    Int128 digits = value.units;
    while (digits != 0 && digits % 10 == 0)
        digits /= 10;
    // At most 15 significant digits become a double; otherwise the exact Decimal is kept. 12300000
    // has 3 and 1.5 has 2.
    if (digitCount(digits) <= 15)
        return toDouble(value);
    return value;
}

std::optional<Decimal> decimalOf(const Value& value) {
    // Cases follow Value's alternative order: index 1 bool, 2 integer, 3 double, 4 text and 8
    // Decimal. Any other alternative gives nullopt.
    switch (value.index()) {
    case 1:
        return fromInteger(std::get<bool>(value) ? 1 : 0);
    case 2:
        return fromInteger(std::get<std::int64_t>(value));
    case 3:
        return fromDouble(std::get<double>(value));
    case 4:
        return parse(std::get<QString>(value));
    case 8:
        return std::get<Decimal>(value);
    default:
        return std::nullopt;
    }
}

QByteArray storedText(const Decimal& value) {
    // The value is normalized first, so equal values such as 1.50 and 1.5 store the same bytes.
    QByteArray out = text(normalized(value)).toLatin1();
    out.append(kStoredMarker);
    return out;
}

std::optional<Decimal> fromStored(const char* utf8, int length) {
    // Needs at least one byte before the marker; everything before the marker is parsed as a plain
    // decimal.
    if (length < 2 || utf8[length - 1] != kStoredMarker)
        return std::nullopt;
    return parse(QString::fromLatin1(utf8, length - 1));
}

} // namespace standin::sql::decimals
