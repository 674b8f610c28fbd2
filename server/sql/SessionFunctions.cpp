#include "SqliteBuiltins.h"

#include <QUuid>

namespace standin::sql::builtins {

void convertFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    TypeSpec type;
    type.type = static_cast<SqlType>(sqlite3_value_int(argv[1]));
    type.length = sqlite3_value_int(argv[2]);
    type.precision = sqlite3_value_int(argv[3]);
    type.scale = sqlite3_value_int(argv[4]);
    const int style = sqlite3_value_type(argv[5]) == SQLITE_NULL ? -1 : sqlite3_value_int(argv[5]);
    const bool tryForm = sqlite3_value_int(argv[6]) != 0;
    try {
        resultValue(ctx, convertValue(fromSqlite(argv[0]), type, style));
    } catch (const SqlMessage&) {
        if (!tryForm)
            throw;
        sqlite3_result_null(ctx);
    }
}

void dbNameFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc == 0) {
        resultText(ctx, host(ctx)->currentDatabase());
        return;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString name = host(ctx)->databaseName(int(intArg(argv[0])));
    if (name.isEmpty())
        sqlite3_result_null(ctx);
    else
        resultText(ctx, name);
}

void dbIdFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const QString name = argc == 0 ? host(ctx)->currentDatabase() : argText(argv[0]);
    if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const int id = host(ctx)->databaseId(name);
    if (id == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, id);
}

void objectIdFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(1, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    (void)argc;
    auto id = host(ctx)->objectId(argText(argv[0]));
    if (id)
        sqlite3_result_int(ctx, *id);
    else
        sqlite3_result_null(ctx);
}

void newIdFn(sqlite3_context* ctx, int, sqlite3_value**) {
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void sysVarFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    resultValue(ctx, host(ctx)->systemVariable(argText(argv[0])));
}

} // namespace standin::sql::builtins
