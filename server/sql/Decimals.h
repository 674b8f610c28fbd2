#pragma once

#include "Types.h"

#include <QString>
#include <QStringView>

#include <optional>

// Exact decimal arithmetic for decimal, numeric, money and smallmoney: up to
// 38 digits held as a scaled 128-bit integer, as SQL Server computes them.
// A double holds every decimal of at most 15 significant digits exactly
// (reading it back with 15 digits gives the same decimal), so the engine
// keeps those as double and only larger values as Decimal (exactValue()).
namespace standin::sql::decimals {

inline constexpr int kMaxDigits = 38;

// Number of decimal digits of |units| (0 for 0).
int digitCount(Int128 units);
Int128 pow10(int n);

// "-12.345", " 7 ", ".5", "12." (no exponent); empty when the text is no
// plain decimal or has more than 38 digits.
std::optional<Decimal> parse(QStringView text);
// The digits with all of the value's scale ("1.50" for units 150, scale 2).
QString text(const Decimal& value);
// The exact decimal of an integer.
Decimal fromInteger(std::int64_t value);
// The decimal of a double: its shortest digits that read back as the same
// double (the decimal the double was made from, when that had at most 15
// significant digits); empty for infinities, NaN and magnitudes of 10^38
// and more.
std::optional<Decimal> fromDouble(double value);
double toDouble(const Decimal& value);
// Trailing zeros of the fraction removed.
Decimal normalized(Decimal value);
// To a scale, rounding half away from zero (or cutting when truncate);
// empty when the result needs more than 38 digits.
std::optional<Decimal> rescale(const Decimal& value, int scale, bool truncate = false);
int compare(const Decimal& a, const Decimal& b);
// Empty on overflow beyond 38 digits. A product that needs more than 38
// digits gives up fraction digits down to a scale of 6, as SQL Server does.
std::optional<Decimal> add(const Decimal& a, const Decimal& b);
std::optional<Decimal> subtract(const Decimal& a, const Decimal& b);
std::optional<Decimal> multiply(const Decimal& a, const Decimal& b);
// ROUND(x, digits[, truncate]): the scale stays, digits past the place are zero.
std::optional<Decimal> roundTo(const Decimal& value, int digits, bool truncate);
// Whole part, cut toward zero; empty when it does not fit 64 bits.
std::optional<std::int64_t> integerPart(const Decimal& value);
bool isZero(const Decimal& value);
bool isNegative(const Decimal& value);

// A decimal as the engine keeps it: a double when 15 significant digits hold
// it, else the Decimal itself.
Value exactValue(const Decimal& value);
// A value of a number kind as a Decimal: integers exactly, doubles by
// fromDouble(), Decimal as it is, text parsed. Empty for other kinds.
std::optional<Decimal> decimalOf(const Value& value);

// Inside SQLite a Decimal is text that SQLite takes for no number (so a
// NUMERIC column keeps it as it is): its normalized digits followed by this
// marker. SQLite's own arithmetic reads the digits before the marker.
inline constexpr char kStoredMarker = '\x1f';
QByteArray storedText(const Decimal& value);
// The Decimal of a stored text, empty for any other text.
std::optional<Decimal> fromStored(const char* utf8, int length);

} // namespace standin::sql::decimals
