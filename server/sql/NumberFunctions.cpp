#include "SqliteBuiltins.h"

namespace standin::sql::builtins {

namespace {

double roundHalfAway(double v, int digits) {
    const double f = std::pow(10.0, digits);
    return std::round(v * f) / f;
}

} // namespace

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
    const double v = std::get<double>(convertValue(fromSqlite(argv[0]), TypeSpec{SqlType::Float}));
    if (truncate) {
        const double f = std::pow(10.0, digits);
        sqlite3_result_double(ctx, std::trunc(v * f) / f);
    } else {
        sqlite3_result_double(ctx, roundHalfAway(v, digits));
    }
}

void floorFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    sqlite3_result_double(
        ctx, std::floor(std::get<double>(convertValue(fromSqlite(argv[0]), TypeSpec{SqlType::Float}))));
}

void ceilingFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
        sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
        return;
    }
    sqlite3_result_double(
        ctx, std::ceil(std::get<double>(convertValue(fromSqlite(argv[0]), TypeSpec{SqlType::Float}))));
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

} // namespace standin::sql::builtins
