/*
 * SQLite callbacks for T-SQL builtins: each reads its arguments from argv, asks the session
 * through host(ctx) for anything session-specific, and sets the result on ctx. A SqlMessage thrown
 * inside one propagates out of the callback unless the callback catches it.
 */
#include "SqliteBuiltins.h"

#include <QUuid>

namespace standin::sql::builtins {

void convertFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // The target type arrives as extra arguments: argv[1] type, argv[2] length, argv[3] precision,
    // argv[4] scale, argv[5] style (NULL gives -1) and argv[6] flags.
    TypeSpec type;
    type.type = static_cast<SqlType>(sqlite3_value_int(argv[1]));
    type.length = sqlite3_value_int(argv[2]);
    type.precision = sqlite3_value_int(argv[3]);
    type.scale = sqlite3_value_int(argv[4]);
    const int style = sqlite3_value_type(argv[5]) == SQLITE_NULL ? -1 : sqlite3_value_int(argv[5]);
    // 1: TRY_CAST/TRY_CONVERT; 2: char(n), nchar(n), binary(n).
    const int flags = sqlite3_value_int(argv[6]);
    const bool tryForm = (flags & 1) != 0;
    type.fixed = (flags & 2) != 0;
    try {
        resultValue(ctx, convertValue(fromSqlite(argv[0]), type, style));
    } catch (const SqlMessage&) {
        // TRY_CAST and TRY_CONVERT turn a failed conversion into NULL; the plain forms rethrow.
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
    // An id with no database gives an empty name and so NULL.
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
    // 0 means no such database.
    if (id == 0)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int(ctx, id);
}

void objectIdFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A NULL name, or one objectId cannot resolve, gives NULL.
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

namespace {

// The schema and table of a translated table name ("T", main."T", "DB"."T",
// temp."#t"), unquoted.
std::pair<QByteArray, QByteArray> schemaAndTable(const QString& sql) {
    // Splits on dots outside double quotes; "" inside quotes is one quote. Example: main."T" gives
    // ("main", "T"), "T" gives ("", "T"), and a.b.c keeps only ("b", "c").
    QList<QByteArray> parts;
    QString part;
    bool quoted = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'"') {
            if (quoted && i + 1 < sql.size() && sql.at(i + 1) == u'"') {
                part += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == u'.' && !quoted) {
            parts << part.toUtf8();
            part.clear();
        } else {
            part += c;
        }
    }
    parts << part.toUtf8();
    return {parts.size() > 1 ? parts.at(parts.size() - 2) : QByteArray(), parts.back()};
}

} // namespace

void storeFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    // Only text of more digits than a double holds needs the column's type.
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) > 15) {
        const Value v = fromSqlite(argv[0]);
        const auto* text = std::get_if<QString>(&v);
        const auto exact = text ? decimals::parse(*text) : std::nullopt;
        if (exact && decimals::digitCount(decimals::normalized(*exact).units) > 15) {
            const auto [schema, table] = schemaAndTable(argText(argv[1]));
            const QByteArray column = argText(argv[2]).toUtf8();
            const char* declared = nullptr;
            // A null schema lets SQLite search every attached database for the table.
            if (sqlite3_table_column_metadata(sqlite3_context_db_handle(ctx),
                                              schema.isEmpty() ? nullptr : schema.constData(),
                                              table.constData(), column.constData(), &declared, nullptr,
                                              nullptr, nullptr, nullptr) == SQLITE_OK) {
                const auto type = typeFromDecl(declared);
                if (type && (type->type == SqlType::Decimal || type->type == SqlType::Money)) {
                    resultValue(ctx, convertValue(v, *type));
                    return;
                }
            }
        }
    }
    sqlite3_result_value(ctx, argv[0]);
}

} // namespace standin::sql::builtins
