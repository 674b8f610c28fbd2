/*
 * Helpers shared by the SQLite callbacks that implement the T-SQL built-ins. They read an
 * argument's text without a stored-decimal marker, return UTF-8 text results and test arguments
 * for NULL. They also recover the FunctionHost given as user data, and convert arguments to 64-bit
 * integers or datetimes. guarded wraps each callback so that a C++ exception thrown inside it
 * becomes a SQLite function error instead of crossing SQLite's C frames.
 */
#pragma once

#include "Decimals.h"
#include "Functions.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <random>

// The SQLite implementations of the built-in functions (tsql_*), registered
// by registerBuiltins(), and the helpers they share.
namespace standin::sql::builtins {

// The text of an argument; a stored decimal gives its digits.
inline QString argText(sqlite3_value* v) {
    // The text is fetched before the byte count, as SQLite requires, so that the count is that of
    // the UTF-8 form just produced.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    int n = sqlite3_value_bytes(v);
    // The marker is dropped only from real TEXT values longer than one byte. A stored decimal
    // "12.5" followed by the marker reads as "12.5". A one-byte value, or a blob ending in that
    // byte, is returned whole.
    if (n > 1 && p[n - 1] == decimals::kStoredMarker && sqlite3_value_type(v) == SQLITE_TEXT)
        --n;
    return QString::fromUtf8(p, n);
}

// Returns a QString as a UTF-8 text result of explicit length, so embedded NUL characters are
// kept.
inline void resultText(sqlite3_context* ctx, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because utf8 is destroyed
    // when this function returns.
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// True as soon as any argument is SQL NULL; with no arguments it is false.
inline bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// The user data pointer given when the function was registered, cast back; it is meaningful only
// if a FunctionHost was passed there.
inline FunctionHost* host(sqlite3_context* ctx) {
    return static_cast<FunctionHost*>(sqlite3_user_data(ctx));
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// A template on the callback, so each wrapped function is still a plain function pointer that
// SQLite can call. A SqlMessage keeps its own number, std::bad_alloc becomes outOfMemory(), and
// any other std::exception becomes error 50000, severity 16, with its what() text. Exceptions of
// other types are not caught here.
template <Fn F>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        F(ctx, argc, argv);
    } catch (const SqlMessage& m) {
        resultError(ctx, m);
    } catch (const std::bad_alloc&) {
        resultError(ctx, outOfMemory());
    } catch (const std::exception& e) {
        resultError(ctx, makeError(50000, 16, QString::fromUtf8(e.what())));
    }
}

// Error 8134, severity 16, the T-SQL division-by-zero message.
inline SqlMessage divideByZero() {
    return makeError(8134, 16, QStringLiteral("Divide by zero error encountered."));
}

// A REAL is formatted by doubleText rather than by SQLite's own float-to-text conversion; every
// other type goes through argText.
inline QString textOf(sqlite3_value* v) {
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return doubleText(sqlite3_value_double(v));
    return argText(v);
}

// Goes through the general conversion to BIGINT. std::get needs that conversion to yield an int64;
// any other result throws std::bad_variant_access, which guarded reports as error 50000.
inline std::int64_t intArg(sqlite3_value* v) {
    const Value n = convertValue(fromSqlite(v), TypeSpec{SqlType::BigInt});
    return std::get<std::int64_t>(n);
}

inline std::optional<QDateTime> dateArg(sqlite3_value* v) {
    // Stored dates are text in one fixed form: read them without the general
    // conversion (date arithmetic over whole tables runs through here).
    if (sqlite3_value_type(v) == SQLITE_TEXT) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        // An empty result means the text is not in the stored form, so control falls through to
        // the general conversion below.
        if (auto d = parseStoredDateTime(p, sqlite3_value_bytes(v)))
            return d;
    }
    const Value raw = fromSqlite(v);
    const Value d = convertValue(raw, TypeSpec{SqlType::DateTime});
    // A NULL argument, or one the conversion turns into NULL, gives nullopt.
    if (isNull(d))
        return std::nullopt;
    return std::get<QDateTime>(d);
}

// Operators.cpp
void tsqlAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void tsqlSub(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void tsqlDiv(sqlite3_context* ctx, int, sqlite3_value** argv);
void tsqlMod(sqlite3_context* ctx, int, sqlite3_value** argv);
void tsqlMul(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void tsqlCompare(sqlite3_context* ctx, int, sqlite3_value** argv);
void likeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// TextFunctions.cpp
void upperFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void lowerFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void lenFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void dataLengthFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void substringFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void leftFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void rightFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void charIndexFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void patIndexFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void replaceFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void cteLevelFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void replicateFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void reverseFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void strFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void concatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// NumberFunctions.cpp
void roundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// tsql_decimal('digits'): a decimal literal of more than 15 digits.
void decimalFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void floorFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void ceilingFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void mathFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void isNumericFn(sqlite3_context* ctx, int, sqlite3_value** argv);
// tsql_sum, an aggregate and window function.
void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv);
// SQLite's inverse callback for window functions, called for each row that leaves the window
// frame.
void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv);
// SQLite's value callback receives only the context, so it takes no arguments.
void sumValue(sqlite3_context* ctx);
// DateFunctions.cpp
void getDateFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void dateAddFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void dateDiffFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void datePartFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void eomonthFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void isDateFn(sqlite3_context* ctx, int, sqlite3_value** argv);
// SessionFunctions.cpp
void convertFn(sqlite3_context* ctx, int, sqlite3_value** argv);
void dbNameFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void dbIdFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void objectIdFn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void newIdFn(sqlite3_context* ctx, int, sqlite3_value**);
void sysVarFn(sqlite3_context* ctx, int, sqlite3_value** argv);
// tsql_store(value, table, column): a text of more digits than a double
// holds, stored into a decimal or money column, as an exact decimal.
void storeFn(sqlite3_context* ctx, int, sqlite3_value** argv);

} // namespace standin::sql::builtins
