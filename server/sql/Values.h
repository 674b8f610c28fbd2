#pragma once

#include "Types.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Value helpers of the statement engine: SQL Server type names, conversions
// with SQL Server's error numbers, the text form of dates kept in SQLite, and
// the Turkish case folding used by LIKE, UPPER/LOWER and the collation.
namespace standin::sql {

// A declared type: DECLARE @x VARCHAR(10), CAST(x AS DECIMAL(18,2)), a
// column's declared type in SQLite.
struct TypeSpec {
    SqlType type = SqlType::NVarChar;
    int length = 4000; // -1 = MAX
    int precision = 18;
    int scale = 0;
    // char(n), nchar(n), binary(n): values are padded to the length
    // (spaces, zero bytes).
    bool fixed = false;
    bool isText() const { return type == SqlType::VarChar || type == SqlType::NVarChar; }
};

// SMALLMONEY is money of this precision (MONEY has 19).
inline constexpr int kSmallMoneyPrecision = 10;

// "INT", "VARCHAR" with its arguments (-1 when absent, -2 for MAX).
// Empty when the name is not a type of ours.
std::optional<TypeSpec> typeFromName(const QString& name, int arg1 = -1, int arg2 = -1);
// The declared type of a SQLite column ("NVARCHAR(30)", "DECIMAL(18,2)",
// "INTEGER"); empty for an unknown or missing declaration.
std::optional<TypeSpec> typeFromDecl(const char* decl);
QString typeName(SqlType type);
// The type as a column declaration the engine reads back ("DECIMAL(18,2)",
// "NVARCHAR(-1)" for MAX, "CHAR(3)", "TIME(7)").
QString declarationText(const TypeSpec& t);

SqlMessage makeError(int number, int severity, const QString& text, int state = 1);

// Turkish case folding (Turkish_CI_AS): I/ı and İ/i are pairs.
inline QChar foldChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128) {
        if (u == u'I')
            return QChar(0x131);
        if (u >= u'A' && u <= u'Z')
            return QChar(char16_t(u + 32));
        return c;
    }
    if (u == 0x130)
        return QChar(u'i');
    return c.toLower();
}
QString foldText(QStringView text);
QString upperTurkish(QStringView text);
QString lowerTurkish(QStringView text);
// Compares as the Turkish case-insensitive collation does, ignoring trailing spaces.
int compareTurkishCi(QStringView a, QStringView b);

// LIKE on folded text: % _ [abc] [a-z] [^a] and an optional escape character.
bool likeMatch(QStringView pattern, QStringView text, QChar escape = QChar());
// PATINDEX: 1-based position of the first match of a LIKE pattern, 0 for none.
int patIndex(QStringView pattern, QStringView text);

// Dates are kept in SQLite as 'YYYY-MM-DD HH:MM:SS.mmm' and 'YYYY-MM-DD'.
QString dateTimeText(const QDateTime& value);
QString dateText(QDate value);
// Datetime values are naive, as SQL Server's: a QDateTime in Qt::UTC, read
// with date() and time() (no time-zone lookup, no daylight-saving shifts).
inline QDateTime naiveDateTime(QDate date, QTime time) {
    return QDateTime(date, time, Qt::UTC);
}
// The stored forms only ('YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS[.mmm]') from UTF-8; fast.
std::optional<QDateTime> parseStoredDateTime(const char* utf8, int length);
// Reads the forms SQL Server accepts (ISO, yyyymmdd, dd.mm.yyyy with style
// 104, dd/mm/yyyy with 103, mm/dd/yyyy otherwise, a time alone).
std::optional<QDateTime> parseDateTime(QStringView text, int style = -1);
// CONVERT(varchar, date, style) text.
QString formatDateStyle(const QDateTime& value, int style);

// time and datetimeoffset values are text in the engine:
// "hh:mm:ss[.fffffff]" and "yyyy-MM-dd hh:mm:ss[.fffffff] +hh:mm", as many
// fraction digits as the scale. Times count in ticks of 100 ns.
inline constexpr std::int64_t kTicksPerDay = 864000000000LL;
// Rounded to the scale's last digit (half up); may reach kTicksPerDay.
std::int64_t roundTicks(std::int64_t ticks, int scale);
QString timeText(std::int64_t ticks, int scale);
// The time of day of a time, datetime or datetimeoffset value, or of text
// that is one ("8:05 PM", "2026-03-10 14:05:06.1234567 +03:00").
std::optional<std::int64_t> timeTicksOf(const Value& value);
struct OffsetDateTime {
    QDate date;
    std::int64_t ticks = 0; // the local time of day
    int offsetMinutes = 0;  // from UTC, -840..840
};
// A date defaults to 1900-01-01, the offset to +00:00.
std::optional<OffsetDateTime> offsetDateTimeOf(const Value& value);
QString offsetDateTimeText(OffsetDateTime value, int scale);
// The local date and time of such text, its offset dropped.
std::optional<QDateTime> localDateTimeOf(const Value& value);

// Plain text of a value (numbers as SQL Server prints them).
QString valueText(const Value& value);
QString doubleText(double value);
// Converts a value to a type as CAST/CONVERT does; throws SqlMessage.
Value convertValue(const Value& value, const TypeSpec& type, int style = -1);
// Text value of a number if the text is one (" 12 ", "-1.5e3"); for + and comparisons.
std::optional<double> parseNumber(QStringView text);
std::optional<std::int64_t> parseInteger(QStringView text);

// Reading a value as the kind a caller needs, leniently: native procedures,
// registered functions and the wire layer use these where the engine's
// strict conversion (convertValue) would raise an error.
// An integer: bit as 0/1, a number rounded half away from zero, text parsed
// (a decimal text rounded too). None for NULL, other kinds, blank text, text
// that is no number, and infinities.
std::optional<std::int64_t> integerOf(const Value& value);
// A number: bit as 0/1, text parsed. None as for integerOf().
std::optional<double> numberOf(const Value& value);
// A date and time: a date at midnight, text as parseDateTime() reads it.
// None for NULL, other kinds, blank text and text that is no date.
std::optional<QDateTime> dateTimeOf(const Value& value);
// Binary as it is, anything else as its text (valueText) in UTF-8.
QByteArray bytesOf(const Value& value);
// A yes/no flag: text "1" or "true" (any case), else a non-zero number.
bool flagOf(const Value& value);

} // namespace standin::sql
