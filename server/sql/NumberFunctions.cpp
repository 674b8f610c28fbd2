#include "SqliteBuiltins.h"

#include <cstring>

namespace standin::sql::builtins {

void roundFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(std::min(argc, 2), argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const int digits = int(intArg(argv[1]));
    const bool truncate = argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL && intArg(argv[2]) != 0;
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        std::int64_t v = sqlite3_value_int64(argv[0]);
        if (digits < 0) {
            const double f = std::pow(10.0, -digits);
            v = std::int64_t(truncate ? std::trunc(double(v) / f) * f : std::round(double(v) / f) * f);
        }
        sqlite3_result_int64(ctx, v);
        return;
    }
    // Rounded as a decimal, exactly: 2.675 is 2.68 and the 38th digit counts.
    const Value v = fromSqlite(argv[0]);
    const auto exact = decimals::decimalOf(v.index() == 4 ? convertValue(v, TypeSpec{SqlType::Float}) : v);
    if (!exact)
        throw makeError(8114, 16, QStringLiteral("Error converting data type varchar to float."));
    const auto r = decimals::roundTo(*exact, digits, truncate);
    if (!r)
        throw makeError(
            8115, 16,
            QStringLiteral("Arithmetic overflow error converting expression to data type numeric."));
    resultDecimal(ctx, *r);
}

void decimalFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto d = decimals::parse(argText(argv[0]));
    if (!d)
        throw makeError(
            8115, 16,
            QStringLiteral("Arithmetic overflow error converting expression to data type numeric."));
    resultDecimal(ctx, *d);
}

// FLOOR (down = true) and CEILING: integers as they are, decimals exactly.
void wholeNumberFn(sqlite3_context* ctx, sqlite3_value* arg, bool down) {
    if (sqlite3_value_type(arg) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(arg) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(arg));
        return;
    }
    const Value v = fromSqlite(arg);
    if (const auto* d = std::get_if<Decimal>(&v)) {
        Decimal whole = *decimals::rescale(*d, 0, true);
        const Decimal back = *decimals::rescale(whole, d->scale);
        if (decimals::compare(back, *d) != 0)
            whole.units += down ? (decimals::isNegative(*d) ? -1 : 0) : (decimals::isNegative(*d) ? 0 : 1);
        resultDecimal(ctx, whole);
        return;
    }
    const double x = std::get<double>(convertValue(v, TypeSpec{SqlType::Float}));
    sqlite3_result_double(ctx, down ? std::floor(x) : std::ceil(x));
}

void floorFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    wholeNumberFn(ctx, argv[0], true);
}

void ceilingFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    wholeNumberFn(ctx, argv[0], false);
}

void mathFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString name = argText(argv[0]);
    if (name == u"PI") {
        sqlite3_result_double(ctx, M_PI);
        return;
    }
    if (name == u"RAND") {
        static thread_local std::mt19937_64 gen{std::random_device{}()};
        sqlite3_result_double(ctx, std::uniform_real_distribution<double>(0.0, 1.0)(gen));
        return;
    }
    if (argc < 2 || anyNull(argc - 1, argv + 1)) {
        sqlite3_result_null(ctx);
        return;
    }
    auto num = [&](int i) {
        return std::get<double>(convertValue(fromSqlite(argv[i]), TypeSpec{SqlType::Float}));
    };
    const double x = num(1);
    double r = 0;
    if (name == u"POWER") {
        if (argc < 3)
            throw makeError(174, 15, QStringLiteral("The power function requires 2 argument(s)."));
        r = std::pow(x, num(2));
    } else if (name == u"SQRT") {
        if (x < 0)
            throw makeError(3623, 16, QStringLiteral("An invalid floating point operation occurred."));
        r = std::sqrt(x);
    } else if (name == u"SIGN") {
        r = x > 0 ? 1 : (x < 0 ? -1 : 0);
    } else if (name == u"SQUARE") {
        r = x * x;
    } else if (name == u"LOG") {
        if (x <= 0)
            throw makeError(3623, 16, QStringLiteral("An invalid floating point operation occurred."));
        r = std::log(x);
    } else if (name == u"EXP") {
        r = std::exp(x);
    }
    if (sqlite3_value_type(argv[1]) == SQLITE_INTEGER &&
        (name == u"SIGN" || name == u"POWER" || name == u"SQUARE") && std::fabs(r) < 9e18 &&
        r == std::floor(r))
        sqlite3_result_int64(ctx, std::int64_t(r));
    else
        sqlite3_result_double(ctx, r);
}

void isNumericFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    sqlite3_result_int(ctx, t == SQLITE_TEXT && parseNumber(argText(argv[0])) ? 1 : 0);
}

// SUM: integers add up exactly as bigint, anything else as a decimal of up
// to 38 digits (doubles by their shortest digits), so that a column
// of amounts adds up to the cent however many rows it has. Also a window
// function (the inverse takes a row out).
struct SumState {
    std::int64_t rows;    // non-NULL values taken in
    std::int64_t inexact; // of them, values that are not integers
    // The sum so far, copied in and out: SQLite's aggregate memory is
    // aligned to 8 bytes only, a 128-bit integer wants 16.
    unsigned char sum[sizeof(Decimal)];
    Decimal get() const {
        Decimal d;
        std::memcpy(&d, sum, sizeof d);
        return d;
    }
    void set(const Decimal& d) { std::memcpy(sum, &d, sizeof d); }
};

namespace {

void sumTake(sqlite3_context* ctx, sqlite3_value* arg, bool remove) {
    if (sqlite3_value_type(arg) == SQLITE_NULL)
        return;
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!state)
        return;
    std::optional<Decimal> x;
    switch (sqlite3_value_type(arg)) {
    case SQLITE_INTEGER:
        x = decimals::fromInteger(sqlite3_value_int64(arg));
        break;
    case SQLITE_TEXT: {
        const Value v = fromSqlite(arg);
        x = decimals::decimalOf(v.index() == 4 ? convertValue(v, TypeSpec{SqlType::Float}) : v);
        break;
    }
    default:
        x = decimals::fromDouble(sqlite3_value_double(arg));
        break;
    }
    if (!x)
        throw makeError(
            8115, 16, QStringLiteral("Arithmetic overflow error converting expression to data type float."));
    const bool integer = sqlite3_value_type(arg) == SQLITE_INTEGER;
    if (state->rows == 0 && state->inexact == 0)
        state->set(Decimal{});
    const auto sum = remove ? decimals::subtract(state->get(), *x) : decimals::add(state->get(), *x);
    if (!sum)
        throw makeError(
            8115, 16,
            QStringLiteral("Arithmetic overflow error converting expression to data type numeric."));
    state->set(*sum);
    state->rows += remove ? -1 : 1;
    if (!integer)
        state->inexact += remove ? -1 : 1;
}

void sumResult(sqlite3_context* ctx) {
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || state->rows == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const Decimal sum = state->get();
    if (state->inexact == 0) {
        const auto n = decimals::integerPart(sum);
        if (!n)
            throw makeError(
                8115, 16,
                QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
        sqlite3_result_int64(ctx, *n);
        return;
    }
    resultDecimal(ctx, sum);
}

} // namespace

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sumTake(ctx, argv[0], false);
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sumTake(ctx, argv[0], true);
}

void sumValue(sqlite3_context* ctx) {
    try {
        sumResult(ctx);
    } catch (const SqlMessage& m) {
        resultError(ctx, m);
    }
}

} // namespace standin::sql::builtins
