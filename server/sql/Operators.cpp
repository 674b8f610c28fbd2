/*
 * Implements the SQL Server arithmetic, comparison and LIKE operators as SQLite user functions,
 * taking their operands in argv[0] and argv[1]. Add, subtract and multiply first go through
 * commonArithmetic, which answers NULL, integer, exact-decimal and floating-point cases in that
 * order. Only when it declines do the operator-specific rules run: blob and text concatenation,
 * date arithmetic, and text converted to the other operand's type. Division, modulo and comparison
 * have their own paths, and errors such as overflow or division by zero are thrown as SqlMessage
 * values instead of being set on the context.
 */
#include "SqliteBuiltins.h"

namespace standin::sql::builtins {

namespace {

// A number from a value for arithmetic; text is converted as SQL Server
// converts it to the other operand's type.
Value numericOperand(sqlite3_value* v, bool otherIsInteger) {
    // Integer and float operands pass through unchanged; any other storage class, including blobs,
    // goes through argText and is converted to BIGINT when the other operand is an integer,
    // otherwise to FLOAT.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return std::int64_t(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default: {
        const Value text = argText(v);
        return convertValue(text, TypeSpec{otherIsInteger ? SqlType::BigInt : SqlType::Float});
    }
    }
}

// Only SQLite's two numeric storage classes count; numeric-looking text does not.
bool isNumberType(int t) {
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// Yields a date only for text of at least eight characters that contains a hyphen, so plain
// numeric text is never taken for a date before parseDateTime sees it.
std::optional<QDateTime> dateOperand(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return std::nullopt;
    const QString s = argText(v);
    if (s.size() < 8 || !s.contains(u'-'))
        return std::nullopt;
    return parseDateTime(s);
}

// Error 8115 at severity 16; integer arithmetic and the MIN / -1 division case throw it.
SqlMessage bigintOverflow() {
    return makeError(8115, 16,
                     QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
}

// Same error number as the bigint overflow, but for decimal results that do not fit 38 digits.
SqlMessage numericOverflow() {
    return makeError(8115, 16,
                     QStringLiteral("Arithmetic overflow error converting expression to data type numeric."));
}

enum class Arith { Add, Subtract, Multiply };

// The compiler's checked builtins compute the wrapped result and report overflow, which becomes a
// thrown 8115 error instead of a silently wrapped value.
std::int64_t integerArithmetic(Arith op, std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    const bool overflow = op == Arith::Add        ? __builtin_add_overflow(a, b, &r)
                          : op == Arith::Subtract ? __builtin_sub_overflow(a, b, &r)
                                                  : __builtin_mul_overflow(a, b, &r);
    if (overflow)
        throw bigintOverflow();
    return r;
}

// Doubles are not range-checked, so overflow gives infinity rather than an error.
double doubleArithmetic(Arith op, double a, double b) {
    return op == Arith::Add ? a + b : (op == Arith::Subtract ? a - b : a * b);
}

// A stored decimal is text whose final byte is decimals::kStoredMarker; a lone marker byte (n ==
// 1) does not qualify.
bool isStoredDecimal(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    const int n = sqlite3_value_bytes(v);
    return n > 1 && reinterpret_cast<const char*>(sqlite3_value_text(v))[n - 1] == decimals::kStoredMarker;
}

// An operand as an exact decimal: integers exactly, doubles with 15
// significant digits, stored decimals, numeric text; empty otherwise.
std::optional<Decimal> exactOperand(sqlite3_value* v) {
    // Blobs and NULL give no exact value, which makes exactArithmetic decline.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return decimals::fromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return decimals::fromDouble(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int n = sqlite3_value_bytes(v);
        // The stored form is tried first; text without the marker is then parsed as ordinary
        // numeric text.
        if (auto d = decimals::fromStored(p, n))
            return d;
        return decimals::parse(QString::fromUtf8(p, n));
    }
    default:
        return std::nullopt;
    }
}

// Decimal arithmetic, exact to 38 digits, when both operands are numbers;
// false leaves the operands to the other rules (dates, text).
bool exactArithmetic(sqlite3_context* ctx, sqlite3_value** argv, Arith op) {
    const auto a = exactOperand(argv[0]);
    const auto b = exactOperand(argv[1]);
    // A non-numeric text operand, such as a date string, leaves the result unset so the caller can
    // try its date and text rules.
    if (!a || !b)
        return false;
    const auto r = op == Arith::Add        ? decimals::add(*a, *b)
                   : op == Arith::Subtract ? decimals::subtract(*a, *b)
                                           : decimals::multiply(*a, *b);
    // An empty result from the decimal routines means the result did not fit, reported as numeric
    // overflow.
    if (!r)
        throw numericOverflow();
    resultDecimal(ctx, *r);
    return true;
}

// The rules every arithmetic operator shares: NULL, exact decimals (a third
// argument says an operand is decimal or money; a stored decimal says so
// itself), integers with overflow checks, doubles. True when it answered.
bool commonArithmetic(sqlite3_context* ctx, int argc, sqlite3_value** argv, Arith op) {
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    // NULL in either operand makes the result NULL before any type rule is applied.
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return true;
    }
    // Two integers stay integers even when a third argument marks a decimal, because this check
    // comes before the exact path.
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
        sqlite3_result_int64(
            ctx, integerArithmetic(op, sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1])));
        return true;
    }
    // Exact arithmetic is attempted only when asked for; 1 + 2.5 with two arguments and no stored
    // decimal falls through to doubles instead.
    if ((argc == 3 || isStoredDecimal(argv[0]) || isStoredDecimal(argv[1])) && exactArithmetic(ctx, argv, op))
        return true;
    if (isNumberType(ta) && isNumberType(tb)) {
        sqlite3_result_double(
            ctx, doubleArithmetic(op, sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
        return true;
    }
    // False leaves mixes involving text or blobs to the calling operator.
    return false;
}

// Text operands converted as SQL Server converts them to the other operand's type.
void convertedArithmetic(sqlite3_context* ctx, sqlite3_value** argv, Arith op, bool otherInt) {
    const Value a = numericOperand(argv[0], otherInt);
    const Value b = numericOperand(argv[1], otherInt);
    // Index 2 is the alternative std::get<std::int64_t> reads, so integer arithmetic, with its
    // overflow check, is used only when both operands converted to integers; any other mix is
    // converted to FLOAT.
    if (a.index() == 2 && b.index() == 2)
        sqlite3_result_int64(ctx,
                             integerArithmetic(op, std::get<std::int64_t>(a), std::get<std::int64_t>(b)));
    else
        sqlite3_result_double(
            ctx, doubleArithmetic(op, std::get<double>(convertValue(a, TypeSpec{SqlType::Float})),
                                  std::get<double>(convertValue(b, TypeSpec{SqlType::Float}))));
}

} // namespace

void tsqlAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (commonArithmetic(ctx, argc, argv, Arith::Add))
        return;
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    // Two blobs are concatenated as binary; SQLITE_TRANSIENT makes SQLite copy the bytes before
    // the local QByteArray is freed.
    if (ta == SQLITE_BLOB && tb == SQLITE_BLOB) {
        QByteArray a(static_cast<const char*>(sqlite3_value_blob(argv[0])), sqlite3_value_bytes(argv[0]));
        a.append(static_cast<const char*>(sqlite3_value_blob(argv[1])), sqlite3_value_bytes(argv[1]));
        sqlite3_result_blob(ctx, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        return;
    }
    // Any pair in which neither operand is numeric reaches this branch, so text paired with a blob
    // is also joined byte for byte.
    if (!isNumberType(ta) && !isNumberType(tb)) {
        // Both text: concatenation.
        const auto* a = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const int na = sqlite3_value_bytes(argv[0]);
        const auto* b = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        const int nb = sqlite3_value_bytes(argv[1]);
        QByteArray out;
        out.reserve(na + nb);
        out.append(a, na);
        out.append(b, nb);
        sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        return;
    }
    // A date kept as text plus a number of days.
    sqlite3_value* textArg = isNumberType(ta) ? argv[1] : argv[0];
    sqlite3_value* numArg = isNumberType(ta) ? argv[0] : argv[1];
    if (auto dt = dateOperand(textArg)) {
        const double days = sqlite3_value_double(numArg);
        // Days may be fractional and are rounded to milliseconds: 1.5 days adds 129600000 ms.
        resultText(ctx, dateTimeText(dt->addMSecs(qint64(std::llround(days * 86400000.0)))));
        return;
    }
    // Text that is not a date is converted to BIGINT when the number beside it is an integer,
    // otherwise to FLOAT.
    convertedArithmetic(ctx, argv, Arith::Add, sqlite3_value_type(numArg) == SQLITE_INTEGER);
}

void tsqlSub(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (commonArithmetic(ctx, argc, argv, Arith::Subtract))
        return;
    const int ta = sqlite3_value_type(argv[0]);
    const int tb = sqlite3_value_type(argv[1]);
    // Only date minus number is a date; number minus date text falls through to numeric
    // conversion.
    if (isNumberType(tb)) {
        if (auto dt = dateOperand(argv[0])) {
            const double days = sqlite3_value_double(argv[1]);
            resultText(ctx, dateTimeText(dt->addMSecs(-qint64(std::llround(days * 86400000.0)))));
            return;
        }
    }
    if (!isNumberType(ta) && !isNumberType(tb)) {
        auto a = dateOperand(argv[0]);
        auto b = dateOperand(argv[1]);
        if (a && b) {
            // datetime - datetime: the difference as a datetime after 1900-01-01, here in days.
            sqlite3_result_double(ctx, double(b->msecsTo(*a)) / 86400000.0);
            return;
        }
    }
    convertedArithmetic(ctx, argv, Arith::Subtract, ta == SQLITE_INTEGER || tb == SQLITE_INTEGER);
}

void tsqlMul(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (commonArithmetic(ctx, argc, argv, Arith::Multiply))
        return;
    convertedArithmetic(ctx, argv, Arith::Multiply,
                        sqlite3_value_type(argv[0]) == SQLITE_INTEGER ||
                            sqlite3_value_type(argv[1]) == SQLITE_INTEGER);
}

// Returns -1, 0 or 1, or NULL when either operand is NULL.
void tsqlCompare(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Exact decimal comparison is preferred, so a wide integer and a double are compared without
    // rounding through double.
    const auto a = exactOperand(argv[0]);
    const auto b = exactOperand(argv[1]);
    if (a && b) {
        sqlite3_result_int(ctx, decimals::compare(*a, *b));
        return;
    }
    // Operands with no exact value, such as blobs or non-numeric text, are compared by SQLite's
    // double conversion.
    const double x = sqlite3_value_double(argv[0]);
    const double y = sqlite3_value_double(argv[1]);
    sqlite3_result_int(ctx, x < y ? -1 : (x > y ? 1 : 0));
}

void tsqlDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool ai = sqlite3_value_type(argv[0]) == SQLITE_INTEGER;
    const bool bi = sqlite3_value_type(argv[1]) == SQLITE_INTEGER;
    // Each text operand takes the type of the other operand, so '7' / 2 becomes BIGINT 7 and 7 /
    // '2' becomes BIGINT 2.
    const Value a = numericOperand(argv[0], bi);
    const Value b = numericOperand(argv[1], ai);
    if (a.index() == 2 && b.index() == 2) {
        const std::int64_t d = std::get<std::int64_t>(b);
        if (d == 0)
            throw divideByZero();
        // INT64_MIN / -1 has no int64 result, so it is reported as bigint overflow.
        if (d == -1 && std::get<std::int64_t>(a) == std::numeric_limits<std::int64_t>::min())
            throw bigintOverflow();
        // C++ integer division truncates toward zero: -7 / 2 gives -3.
        sqlite3_result_int64(ctx, std::get<std::int64_t>(a) / d);
        return;
    }
    const double x = std::get<double>(convertValue(a, TypeSpec{SqlType::Float}));
    const double y = std::get<double>(convertValue(b, TypeSpec{SqlType::Float}));
    if (y == 0.0)
        throw divideByZero();
    sqlite3_result_double(ctx, x / y);
}

void tsqlMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Text operands are always converted to BIGINT, whatever the other operand is.
    const Value a = numericOperand(argv[0], true);
    const Value b = numericOperand(argv[1], true);
    if (a.index() == 2 && b.index() == 2) {
        const std::int64_t d = std::get<std::int64_t>(b);
        if (d == 0)
            throw divideByZero();
        // Any value modulo -1 is 0; answering directly avoids INT64_MIN % -1, which overflows.
        if (d == -1) {
            sqlite3_result_int64(ctx, 0);
            return;
        }
        // The remainder takes the dividend's sign: -7 % 3 gives -1.
        sqlite3_result_int64(ctx, std::get<std::int64_t>(a) % d);
        return;
    }
    const double y = std::get<double>(convertValue(b, TypeSpec{SqlType::Float}));
    if (y == 0.0)
        throw divideByZero();
    // std::fmod also keeps the dividend's sign, so -7.5 % 2 gives -1.5.
    sqlite3_result_double(ctx, std::fmod(std::get<double>(convertValue(a, TypeSpec{SqlType::Float})), y));
}

void likeFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // SQLite calls like(pattern, text [, escape]).
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // The folded pattern is kept with the statement while the pattern stays the same.
    const QString* pattern = static_cast<const QString*>(sqlite3_get_auxdata(ctx, 0));
    QString local;
    if (!pattern) {
        // The local copy serves this call, because SQLite may destroy the new auxdata immediately
        // if it cannot keep it.
        local = foldText(argText(argv[0]));
        sqlite3_set_auxdata(ctx, 0, new QString(local), [](void* p) { delete static_cast<QString*>(p); });
        pattern = &local;
    }
    QChar esc;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        // The escape must be exactly one character; an empty or longer string raises error 506.
        if (e.size() != 1)
            throw makeError(
                506, 16,
                QStringLiteral("The invalid escape character \"%1\" was specified in a LIKE predicate.")
                    .arg(e));
        // The escape is folded the same way as pattern and text, so it still matches the folded
        // pattern.
        esc = foldChar(e[0]);
    }
    const QString text = argText(argv[1]);
    // Both sides are folded before matching, which makes the match insensitive to whatever
    // foldText normalises.
    sqlite3_result_int(ctx, likeMatch(*pattern, foldText(text), esc) ? 1 : 0);
}

} // namespace standin::sql::builtins
