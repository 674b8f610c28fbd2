#pragma once

#include "Values.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

// The built-in functions of the dialect as one table: how each is read, how
// many arguments it takes, the SQLite expression it becomes and the type of
// its result. The parser (Parser::functionCall) reads calls through it.
namespace standin::sql::parser {

// How the arguments of a call are read.
enum class CallForm {
    Arguments, // name(expr, ...)
    Cast,      // CAST(expr AS type), TRY_CAST
    Convert,   // CONVERT(type, expr [, style]), TRY_CONVERT
    DatePart,  // name(datepart, expr, ...): the first argument is a date part keyword
    Count,     // COUNT(*), COUNT([DISTINCT | ALL] expr)
    Aggregate, // name([DISTINCT | ALL] expr)
    Choice,    // IIF(condition, then, else)
    Ranking,   // name(...) OVER (...): the OVER clause is required
};

// The type of the result.
enum class ResultRule {
    Fixed,          // resultType
    FirstArgument,  // the type of the first argument (unknown without one)
    TextArgument,   // the first argument's type when it is text, else resultType
    NumberArgument, // the first argument's type when it is a number, else resultType
    EitherBranch,   // the type of the second argument, else of the third
    Sum,            // SUM's result for the argument's type
    Average,        // AVG's result for the argument's type
    Replicated,     // nvarchar(max) for (max) or untyped text, else resultType
};

struct BuiltinFunction {
    const char* name; // upper case, as written
    int minArgs;
    int maxArgs; // -1: any number
    CallForm form;
    // The SQLite expression. {args}: the arguments, comma-separated; {,args}:
    // the same preceded by ", " when there are any; {0}: the first argument;
    // {part}: the date part; {distinct}: "DISTINCT " when written; {over}:
    // the OVER clause that may follow the call; {cap}: REPLICATE's cut.
    const char* sqlite;
    ResultRule result;
    TypeSpec resultType;
    bool tryForm = false; // TRY_CAST, TRY_CONVERT: NULL instead of a conversion error
};

// The table entry for a call of name (any case) with argCount arguments:
// the first entry of that name whose argument range holds argCount, else the
// first entry of that name; nullptr when the name is not a built-in.
const BuiltinFunction* findBuiltin(QStringView name, int argCount);

// The whole table, in order (for tests and documentation).
const std::vector<BuiltinFunction>& builtinFunctions();

// The type SUM and AVG return for an argument of the given type, as SQL
// Server has it: integers stay integers (tinyint/smallint widen to int),
// decimal widens to precision 38 (AVG keeps at least 6 decimals), money stays
// money, everything else is float. Unknown argument type: unknown result.
std::optional<TypeSpec> sumType(const std::optional<TypeSpec>& argument);
std::optional<TypeSpec> averageType(const std::optional<TypeSpec>& argument);

} // namespace standin::sql::parser
