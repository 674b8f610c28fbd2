#pragma once

#include "Values.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_stmt;
struct sqlite3_value;

// The SQLite side of the statement engine: SQL Server's functions and
// operators as SQLite functions, the Turkish collation, and moving values
// between SQLite and the engine.
namespace standin::sql {

// What the session-dependent functions (GETDATE, DB_NAME, @@ROWCOUNT ...) ask.
class FunctionHost {
public:
    virtual ~FunctionHost() = default;
    virtual QDateTime now() = 0;
    virtual QString currentDatabase() = 0;
    virtual int databaseId(const QString& name) = 0; // 0: unknown
    virtual QString databaseName(int id) = 0;        // empty: unknown
    virtual Value systemVariable(const QString& name) = 0;
    virtual std::optional<int> objectId(const QString& name) = 0;
    // Recursion levels the running statement allows (0: no limit).
    virtual int maxRecursion() = 0;
};

// Error 701: a value above the session's limit, or memory ran out.
SqlMessage outOfMemory();

// Registers every built-in (like, upper, lower, tsql_*) and the collation
// TURKISH_CI_AS on a connection.
void registerBuiltins(sqlite3* db, FunctionHost* host);

using ScalarFunction = std::function<Value(const std::vector<Value>&)>;
// A scalar function of the server (dbo.af_...), by its lower-case name.
void registerScalar(sqlite3* db, const QString& name, int argCount, const ScalarFunction& function);

Value fromSqlite(sqlite3_value* value);
Value columnValue(sqlite3_stmt* statement, int column);
int bindValue(sqlite3_stmt* statement, int index, const Value& value);
void resultValue(sqlite3_context* context, const Value& value);
// A decimal as SQLite keeps it: a double while 15 significant digits hold it,
// else its stored text (decimals::storedText).
void resultDecimal(sqlite3_context* context, const Decimal& value);
// Reports an SQL Server error from inside a function; the engine reads it
// back from the SQLite error text.
void resultError(sqlite3_context* context, const SqlMessage& message);
// The message that resultError encoded, if the SQLite error text is one.
std::optional<SqlMessage> decodeError(const char* sqliteMessage);

} // namespace standin::sql
