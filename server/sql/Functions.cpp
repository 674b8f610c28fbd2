#include "Functions.h"

#include "SqliteBuiltins.h"

#include <QUuid>

#include <sqlite3.h>

#include <cmath>
#include <limits>
#include <random>

namespace standin::sql {

using namespace builtins;

namespace {

// Rank of an ASCII byte in the Turkish case-insensitive order (as compareTurkishCi).
inline int asciiRank(unsigned char c) {
    if (c == 'I')
        return 'i' * 4 - 1; // I is the capital of ı, which comes before i
    if (c >= 'A' && c <= 'Z')
        c = static_cast<unsigned char>(c + 32);
    return c * 4;
}

// tsql_scalar(x): the value of a scalar subquery; more than one row is 512.
struct ScalarState {
    std::int64_t count;
    sqlite3_value* first;
};

void scalarStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* state = static_cast<ScalarState*>(sqlite3_aggregate_context(ctx, sizeof(ScalarState)));
    if (!state)
        return;
    if (state->count++ == 0)
        state->first = sqlite3_value_dup(argv[0]);
}

void scalarFinal(sqlite3_context* ctx) {
    auto* state = static_cast<ScalarState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || state->count == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (state->count > 1)
        resultError(ctx, makeError(512, 16,
                                   QStringLiteral(
                                       "Subquery returned more than 1 value. This is not permitted when the "
                                       "subquery follows =, !=, <, <= , >, >= or when the subquery is used "
                                       "as an expression.")));
    else if (state->first)
        sqlite3_result_value(ctx, state->first);
    else
        sqlite3_result_null(ctx);
    sqlite3_value_free(state->first);
}

int collate(void*, int na, const void* a, int nb, const void* b) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    bool ascii = true;
    for (int i = 0; i < na && ascii; ++i)
        ascii = x[i] < 0x80;
    for (int i = 0; i < nb && ascii; ++i)
        ascii = y[i] < 0x80;
    if (ascii) {
        // Most codes and names: no conversion to UTF-16.
        while (na > 0 && x[na - 1] == ' ')
            --na;
        while (nb > 0 && y[nb - 1] == ' ')
            --nb;
        const int n = std::min(na, nb);
        for (int i = 0; i < n; ++i) {
            const int rx = asciiRank(x[i]);
            const int ry = asciiRank(y[i]);
            if (rx != ry)
                return rx < ry ? -1 : 1;
        }
        return na < nb ? -1 : (na > nb ? 1 : 0);
    }
    const QString sx = QString::fromUtf8(static_cast<const char*>(a), na);
    const QString sy = QString::fromUtf8(static_cast<const char*>(b), nb);
    return compareTurkishCi(sx, sy);
}

} // namespace

SqlMessage outOfMemory() {
    return makeError(701, 17,
                     QStringLiteral("There is insufficient system memory in resource pool 'default' to run "
                                    "this query."));
}

void registerBuiltins(sqlite3* db, FunctionHost* h) {
    struct Def {
        const char* name;
        int argc;
        Fn fn;
        bool deterministic;
    };
    const Def defs[] = {
        {"like", 2, guarded<likeFn>, true},
        {"like", 3, guarded<likeFn>, true},
        {"upper", 1, guarded<upperFn>, true},
        {"lower", 1, guarded<lowerFn>, true},
        {"tsql_add", 2, guarded<tsqlAdd>, true},
        {"tsql_sub", 2, guarded<tsqlSub>, true},
        {"tsql_add", 3, guarded<tsqlAdd>, true},
        {"tsql_sub", 3, guarded<tsqlSub>, true},
        {"tsql_mul", 2, guarded<tsqlMul>, true},
        {"tsql_mul", 3, guarded<tsqlMul>, true},
        {"tsql_cmp", 2, guarded<tsqlCompare>, true},
        {"tsql_decimal", 1, guarded<decimalFn>, true},
        {"tsql_store", 3, guarded<storeFn>, true},
        {"tsql_div", 2, guarded<tsqlDiv>, true},
        {"tsql_mod", 2, guarded<tsqlMod>, true},
        {"tsql_len", 1, guarded<lenFn>, true},
        {"tsql_datalength", 1, guarded<dataLengthFn>, true},
        {"tsql_substring", 3, guarded<substringFn>, true},
        {"tsql_left", 2, guarded<leftFn>, true},
        {"tsql_right", 2, guarded<rightFn>, true},
        {"tsql_charindex", 2, guarded<charIndexFn>, true},
        {"tsql_charindex", 3, guarded<charIndexFn>, true},
        {"tsql_patindex", 2, guarded<patIndexFn>, true},
        {"tsql_replace", 3, guarded<replaceFn>, true},
        {"tsql_replicate", 3, guarded<replicateFn>, true},
        {"tsql_cte_level", 1, guarded<cteLevelFn>, false},
        {"tsql_reverse", 1, guarded<reverseFn>, true},
        {"tsql_str", -1, guarded<strFn>, true},
        {"tsql_concat", -1, guarded<concatFn>, true},
        {"tsql_round", 2, guarded<roundFn>, true},
        {"tsql_round", 3, guarded<roundFn>, true},
        {"tsql_floor", 1, guarded<floorFn>, true},
        {"tsql_ceiling", 1, guarded<ceilingFn>, true},
        {"tsql_math", -1, guarded<mathFn>, false},
        {"tsql_getdate", 0, guarded<getDateFn>, false},
        {"tsql_getdate", 1, guarded<getDateFn>, false},
        {"tsql_dateadd", 3, guarded<dateAddFn>, true},
        {"tsql_datediff", 3, guarded<dateDiffFn>, true},
        {"tsql_datepart", 2, guarded<datePartFn>, true},
        {"tsql_eomonth", 1, guarded<eomonthFn>, true},
        {"tsql_isdate", 1, guarded<isDateFn>, true},
        {"tsql_isnumeric", 1, guarded<isNumericFn>, true},
        {"tsql_convert", 7, guarded<convertFn>, true},
        {"tsql_db_name", 0, guarded<dbNameFn>, false},
        {"tsql_db_name", 1, guarded<dbNameFn>, false},
        {"tsql_db_id", 0, guarded<dbIdFn>, false},
        {"tsql_db_id", 1, guarded<dbIdFn>, false},
        {"tsql_object_id", 1, guarded<objectIdFn>, false},
        {"tsql_object_id", 2, guarded<objectIdFn>, false},
        {"tsql_newid", 0, guarded<newIdFn>, false},
        {"tsql_sysvar", 1, guarded<sysVarFn>, false},
    };
    for (const Def& d : defs)
        sqlite3_create_function_v2(db, d.name, d.argc,
                                   SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0), h, d.fn,
                                   nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "tsql_scalar", 1, SQLITE_UTF8, nullptr, nullptr, scalarStep, scalarFinal,
                               nullptr);
    sqlite3_create_window_function(db, "tsql_sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   guarded<sumStep>, sumValue, sumValue, guarded<sumInverse>, nullptr);
    sqlite3_create_collation_v2(db, "TURKISH_CI_AS", SQLITE_UTF8, nullptr, collate, nullptr);
}

void registerScalar(sqlite3* db, const QString& name, int argCount, const ScalarFunction& function) {
    auto* copy = new ScalarFunction(function);
    const QByteArray n = name.toLower().toUtf8();
    sqlite3_create_function_v2(
        db, n.constData(), argCount, SQLITE_UTF8, copy,
        [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
            auto* f = static_cast<ScalarFunction*>(sqlite3_user_data(ctx));
            try {
                std::vector<Value> args;
                args.reserve(size_t(argc));
                for (int i = 0; i < argc; ++i)
                    args.push_back(fromSqlite(argv[i]));
                resultValue(ctx, (*f)(args));
            } catch (const SqlMessage& m) {
                resultError(ctx, m);
            } catch (const std::exception& e) {
                resultError(ctx, makeError(50000, 16, QString::fromUtf8(e.what())));
            }
        },
        nullptr, nullptr, [](void* p) { delete static_cast<ScalarFunction*>(p); });
}

} // namespace standin::sql
