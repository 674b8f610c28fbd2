/*
 * Converts between SQLite's storage classes and the engine's Value variant in both directions:
 * reading function arguments and result columns, binding statement parameters and setting function
 * results. It also carries SqlMessage errors through SQLite's plain-text error channel. A Decimal
 * is passed to SQLite as a double when decimals::exactValue yields one. Otherwise it is passed as
 * the marked text from storedText, which fromStored recognises when the value is read back.
 * resultError encodes an error as a prefixed '|'-separated string, and decodeError finds and
 * parses that string inside whatever message SQLite finally reports.
 */
#include "Decimals.h"
#include "Functions.h"
#include "SqliteBuiltins.h"

namespace standin::sql {

using builtins::argText;
using builtins::resultText;

namespace {

// Marks an error text as an encoded SqlMessage. decodeError searches for it anywhere in the
// message, so text placed before it does not matter.
const char kErrorPrefix[] = "MSSQL|";

} // namespace

// Maps a function argument to a Value by its SQLite type; columnValue applies the same mapping to
// a result column.
Value fromSqlite(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        // Text that fromStored accepts becomes a Decimal again; other text, such as "abc", stays a
        // QString.
        if (auto d = decimals::fromStored(p, n))
            return *d;
        return QString::fromUtf8(p, n);
    }
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
        // Only SQLITE_NULL remains here, and it becomes the empty Value, which is NULL.
        return Value();
    }
}

Value columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_column_int64(st, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(st, i);
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        const int n = sqlite3_column_bytes(st, i);
        if (auto d = decimals::fromStored(p, n))
            return *d;
        return QString::fromUtf8(p, n);
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QByteArray(p, sqlite3_column_bytes(st, i));
    }
    default:
        return Value();
    }
}

// The case numbers follow the order of Value's alternatives: NULL, bool, int64, double, QString,
// QByteArray, QDate, QDateTime, Decimal. A bool binds as the integer 0 or 1, so it reads back as
// an int64. The SQLite result code is returned, and an index with no case gives SQLITE_MISUSE.
int bindValue(sqlite3_stmt* st, int i, const Value& v) {
    switch (v.index()) {
    case 0:
        return sqlite3_bind_null(st, i);
    case 1:
        return sqlite3_bind_int(st, i, std::get<bool>(v) ? 1 : 0);
    case 2:
        return sqlite3_bind_int64(st, i, std::get<std::int64_t>(v));
    case 3:
        return sqlite3_bind_double(st, i, std::get<double>(v));
    case 4: {
        const QByteArray u = std::get<QString>(v).toUtf8();
        return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    case 5: {
        const QByteArray& b = std::get<QByteArray>(v);
        return sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case 6: {
        // A date is a datetime at midnight, as SQL Server compares them.
        const QByteArray u = dateTimeText(naiveDateTime(std::get<QDate>(v), QTime(0, 0))).toLatin1();
        return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    case 7: {
        const QByteArray u = dateTimeText(std::get<QDateTime>(v)).toLatin1();
        return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    case 8: {
        // Same rule as resultDecimal: a decimal that exactValue gives as a double binds as REAL;
        // otherwise its marked text is bound.
        const Value kept = decimals::exactValue(std::get<Decimal>(v));
        if (const auto* d = std::get_if<double>(&kept))
            return sqlite3_bind_double(st, i, *d);
        const QByteArray u = decimals::storedText(std::get<Decimal>(v));
        return sqlite3_bind_text(st, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_MISUSE;
}

// Uses the same type mapping as bindValue for function results. A QDate becomes the same midnight
// datetime text, so a returned date compares like a bound one.
void resultValue(sqlite3_context* ctx, const Value& v) {
    switch (v.index()) {
    case 0:
        sqlite3_result_null(ctx);
        return;
    case 1:
        sqlite3_result_int(ctx, std::get<bool>(v) ? 1 : 0);
        return;
    case 2:
        sqlite3_result_int64(ctx, std::get<std::int64_t>(v));
        return;
    case 3:
        sqlite3_result_double(ctx, std::get<double>(v));
        return;
    case 4:
        resultText(ctx, std::get<QString>(v));
        return;
    case 5: {
        const QByteArray& b = std::get<QByteArray>(v);
        sqlite3_result_blob(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case 6:
        resultText(ctx, dateTimeText(naiveDateTime(std::get<QDate>(v), QTime(0, 0))));
        return;
    case 7:
        resultText(ctx, dateTimeText(std::get<QDateTime>(v)));
        return;
    case 8:
        resultDecimal(ctx, std::get<Decimal>(v));
        return;
    }
}

void resultDecimal(sqlite3_context* ctx, const Decimal& value) {
    const Value kept = decimals::exactValue(value);
    if (const auto* d = std::get_if<double>(&kept)) {
        sqlite3_result_double(ctx, *d);
        return;
    }
    const QByteArray u = decimals::storedText(value);
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// For example, number 8134, severity 16, state 1 and text "Divide by zero error encountered."
// become "MSSQL|8134|16|1|Divide by zero error encountered.". The message's line and procedure are
// not encoded.
void resultError(sqlite3_context* ctx, const SqlMessage& m) {
    const QByteArray text = QByteArray(kErrorPrefix) + QByteArray::number(m.number) + '|' +
                            QByteArray::number(m.severity) + '|' + QByteArray::number(m.state) + '|' +
                            m.text.toUtf8();
    sqlite3_result_error(ctx, text.constData(), int(text.size()));
}

std::optional<SqlMessage> decodeError(const char* sqliteMessage) {
    if (!sqliteMessage)
        return std::nullopt;
    const QByteArray s(sqliteMessage);
    const qsizetype at = s.indexOf(kErrorPrefix);
    if (at < 0)
        return std::nullopt;
    // sizeof counts the terminating NUL, hence the minus one to skip exactly the prefix. Fewer
    // than four fields after it means the encoding is incomplete.
    const QList<QByteArray> parts = s.mid(at + qsizetype(sizeof kErrorPrefix) - 1).split('|');
    if (parts.size() < 4)
        return std::nullopt;
    SqlMessage m;
    // A field that is not a number parses as 0 through toInt.
    m.number = parts[0].toInt();
    m.severity = parts[1].toInt();
    m.state = parts[2].toInt();
    QByteArray text = parts[3];
    // The text may itself contain '|'. Every field after the third is joined back, so a text "a|b"
    // survives the round trip.
    for (qsizetype i = 4; i < parts.size(); ++i)
        text += '|' + parts[i];
    m.text = QString::fromUtf8(text);
    return m;
}

} // namespace standin::sql
