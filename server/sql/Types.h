#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// Values and types exchanged between the wire protocol (server/tds) and the
// statement engine (server/sql). Server types are SQL Server's; the engine
// maps SQLite values onto them.
namespace standin {

enum class SqlType {
    Bit,
    TinyInt,
    SmallInt,
    Int,
    BigInt,
    Real,
    Float,
    Decimal, // precision/scale in the column or parameter
    Money,
    VarChar,  // single-byte text, CP1254 on the wire
    NVarChar, // UTF-16 on the wire
    Date,
    DateTime,
    DateTime2,
    Time,           // scale in the column or parameter; the value is text
    DateTimeOffset, // as Time
    VarBinary,
};

__extension__ using Int128 = __int128;

// An exact decimal number: units × 10^-scale, at most 38 digits. The engine
// hands decimal and money values out as double while 15 significant digits
// hold them exactly, and as Decimal beyond that (see sql::exactValue).
struct Decimal {
    Int128 units = 0;
    int scale = 0;
};

// NULL is std::monostate. Decimal and money travel as double, or as Decimal
// when they need more than 15 significant digits. Datetimes that
// the engine hands out are naive (SQL Server's have no zone): a QDateTime in
// Qt::UTC, to be read with date() and time(); values given to the engine may
// be in any time zone, only their date() and time() count.
using Value =
    std::variant<std::monostate, bool, std::int64_t, double, QString, QByteArray, QDate, QDateTime, Decimal>;

inline bool isNull(const Value& v) {
    return std::holds_alternative<std::monostate>(v);
}

struct ColumnInfo {
    QString name;
    SqlType type = SqlType::NVarChar;
    int length = 4000; // characters for text, bytes for binary; -1 = MAX
    int precision = 18;
    int scale = 0;
    bool nullable = true;
    // char(n), nchar(n), binary(n): sent as BIGCHAR, NCHAR, BIGBINARY.
    bool fixed = false;
};

// A char(n)/nchar(n) text padded with spaces, a binary(n) value with zero
// bytes, to length (values longer are left as they are).
inline void padFixed(QString& text, int length) {
    if (length > 0 && text.size() < length)
        text.append(QString(length - text.size(), u' '));
}
inline void padFixed(QByteArray& bytes, int length) {
    if (length > 0 && bytes.size() < length)
        bytes.append(QByteArray(length - bytes.size(), '\0'));
}

struct Param {
    QString name; // with or without '@'; empty for positional parameters
    SqlType type = SqlType::NVarChar;
    int length = 4000; // -1 = MAX
    int precision = 18;
    int scale = 0;
    bool output = false;
    Value value;
};

// An INFO (severity <= 10) or ERROR (severity >= 11) for the client.
struct SqlMessage {
    int number = 0;
    int state = 1;
    int severity = 16;
    QString text;
    QString procedure;
    int line = 1;
    bool isError() const { return severity > 10; }
};

} // namespace standin
