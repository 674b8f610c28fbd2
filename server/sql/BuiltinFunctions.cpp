/*
 * Maps each built-in function of the dialect to a SQLite expression and a result type.
 * Parser::functionCall decides between user functions and the kBuiltins table. builtinCall then
 * reads the arguments in the way the entry's CallForm says, picks the entry again by the real
 * argument count through findBuiltin, and derives the result type from the ResultRule. It then
 * expands the entry's placeholders into SQL text. The OVER clause is read from the input only when
 * a template names {over}, so what gets consumed depends on the template. sumType and averageType
 * hold the aggregate typing rules that builtinCall applies.
 */
#include "BuiltinFunctions.h"

#include "Parser.h"

#include <QHash>

namespace standin::sql::parser {

namespace {

// Default text type for table entries: nvarchar of 4000 characters unless a length is given, as in
// text(128) for the name-valued functions.
TypeSpec text(int length = 4000) {
    return ofType(SqlType::NVarChar, length);
}

using F = CallForm;
using R = ResultRule;

// Every built-in function of the dialect. A name may have several entries
// when its SQLite form depends on the number of arguments.
const std::vector<BuiltinFunction> kBuiltins = {
    // conversions
    {"CAST", 1, 1, F::Cast, "", R::Fixed, {}},
    {"TRY_CAST", 1, 1, F::Cast, "", R::Fixed, {}, true},
    {"CONVERT", 2, 3, F::Convert, "", R::Fixed, {}},
    {"TRY_CONVERT", 2, 3, F::Convert, "", R::Fixed, {}, true},
    // dates
    {"DATEADD", 3, 3, F::DatePart, "tsql_dateadd({part}, {args})", R::Fixed, ofType(SqlType::DateTime)},
    {"DATEDIFF", 3, 3, F::DatePart, "tsql_datediff({part}, {args})", R::Fixed, ofType(SqlType::Int)},
    {"DATEPART", 2, 2, F::DatePart, "tsql_datepart({part}, {args})", R::Fixed, ofType(SqlType::Int)},
    {"DATENAME", 2, 2, F::DatePart, "CAST(tsql_datepart({part}, {args}) AS TEXT)", R::Fixed, text(30)},
    {"YEAR", 1, 1, F::Arguments, "tsql_datepart('year', {args})", R::Fixed, ofType(SqlType::Int)},
    {"MONTH", 1, 1, F::Arguments, "tsql_datepart('month', {args})", R::Fixed, ofType(SqlType::Int)},
    {"DAY", 1, 1, F::Arguments, "tsql_datepart('day', {args})", R::Fixed, ofType(SqlType::Int)},
    {"EOMONTH", 1, 1, F::Arguments, "tsql_eomonth({args}){over}", R::Fixed, ofType(SqlType::Date)},
    {"ISDATE", 1, 1, F::Arguments, "tsql_isdate({args}){over}", R::Fixed, ofType(SqlType::Int)},
    {"GETDATE", 0, 0, F::Arguments, "tsql_getdate()", R::Fixed, ofType(SqlType::DateTime)},
    {"SYSDATETIME", 0, 0, F::Arguments, "tsql_getdate()", R::Fixed, ofType(SqlType::DateTime)},
    {"GETUTCDATE", 0, 0, F::Arguments, "tsql_getdate(1)", R::Fixed, ofType(SqlType::DateTime)},
    {"SYSUTCDATETIME", 0, 0, F::Arguments, "tsql_getdate(1)", R::Fixed, ofType(SqlType::DateTime)},
    // aggregates
    {"COUNT", 1, 1, F::Count, "count({args}){over}", R::Fixed, ofType(SqlType::Int)},
    {"COUNT_BIG", 1, 1, F::Count, "count({args}){over}", R::Fixed, ofType(SqlType::BigInt)},
    {"SUM", 1, 1, F::Aggregate, "tsql_sum({distinct}{args}){over}", R::Sum, {}},
    {"AVG", 1, 1, F::Aggregate, "avg({distinct}{args}){over}", R::Average, {}},
    {"MIN", 1, 1, F::Aggregate, "min({distinct}{args}){over}", R::FirstArgument, {}},
    {"MAX", 1, 1, F::Aggregate, "max({distinct}{args}){over}", R::FirstArgument, {}},
    // choices and NULL
    {"IIF", 3, 3, F::Choice, "(CASE WHEN {0} THEN {1} ELSE {2} END)", R::EitherBranch, {}},
    {"ISNULL", 2, 2, F::Arguments, "ifnull({args})", R::FirstArgument, {}},
    {"COALESCE", 2, -1, F::Arguments, "coalesce({args})", R::FirstArgument, {}},
    {"NULLIF", 2, 2, F::Arguments, "nullif({args}){over}", R::FirstArgument, {}},
    // text
    {"LEN", 1, 1, F::Arguments, "tsql_len({args}){over}", R::Fixed, ofType(SqlType::Int)},
    {"DATALENGTH", 1, 1, F::Arguments, "tsql_datalength({args}){over}", R::Fixed, ofType(SqlType::Int)},
    {"LTRIM", 1, 1, F::Arguments, "ltrim({0}, ' ')", R::TextArgument, text()},
    {"LTRIM", 2, 2, F::Arguments, "ltrim({args})", R::Fixed, text()},
    {"RTRIM", 1, 1, F::Arguments, "rtrim({0}, ' ')", R::TextArgument, text()},
    {"RTRIM", 2, 2, F::Arguments, "rtrim({args})", R::Fixed, text()},
    {"TRIM", 1, 1, F::Arguments, "trim({0}, ' ')", R::TextArgument, text()},
    {"TRIM", 2, 2, F::Arguments, "trim({args})", R::Fixed, text()},
    {"UPPER", 1, 1, F::Arguments, "upper({args}){over}", R::TextArgument, text()},
    {"LOWER", 1, 1, F::Arguments, "lower({args}){over}", R::TextArgument, text()},
    {"SUBSTRING", 3, 3, F::Arguments, "tsql_substring({args}){over}", R::TextArgument, text()},
    {"LEFT", 2, 2, F::Arguments, "tsql_left({args}){over}", R::TextArgument, text()},
    {"RIGHT", 2, 2, F::Arguments, "tsql_right({args}){over}", R::TextArgument, text()},
    {"CHARINDEX", 2, 3, F::Arguments, "tsql_charindex({args}){over}", R::Fixed, ofType(SqlType::Int)},
    {"PATINDEX", 2, 2, F::Arguments, "tsql_patindex({args}){over}", R::Fixed, ofType(SqlType::Int)},
    {"REPLACE", 3, 3, F::Arguments, "tsql_replace({args}){over}", R::Fixed, text()},
    // REPLICATE: at most 8,000 bytes (4,000 characters of nvarchar) unless the
    // text is (max) or of unknown type, as SQL Server.
    {"REPLICATE", 2, 2, F::Arguments, "tsql_replicate({args}, {cap}){over}", R::Replicated, text()},
    {"SPACE", 1, 1, F::Arguments, "tsql_replicate(' ', {args}, 8000)", R::Fixed,
     ofType(SqlType::VarChar, 8000)},
    {"REVERSE", 1, 1, F::Arguments, "tsql_reverse({args}){over}", R::Fixed, text()},
    {"STR", 1, 3, F::Arguments, "tsql_str({args}){over}", R::Fixed, ofType(SqlType::VarChar, 10)},
    {"CHAR", 1, 1, F::Arguments, "char({args}){over}", R::Fixed, ofType(SqlType::VarChar, 1)},
    {"NCHAR", 1, 1, F::Arguments, "char({args}){over}", R::Fixed, ofType(SqlType::NVarChar, 1)},
    {"ASCII", 1, 1, F::Arguments, "unicode({args}){over}", R::Fixed, ofType(SqlType::Int)},
    {"UNICODE", 1, 1, F::Arguments, "unicode({args}){over}", R::Fixed, ofType(SqlType::Int)},
    {"CONCAT", 2, -1, F::Arguments, "tsql_concat({args}){over}", R::Fixed, text()},
    {"ISNUMERIC", 1, 1, F::Arguments, "tsql_isnumeric({args}){over}", R::Fixed, ofType(SqlType::Int)},
    // numbers
    {"ABS", 1, 1, F::Arguments, "abs({args}){over}", R::FirstArgument, {}},
    {"ROUND", 2, 3, F::Arguments, "tsql_round({args}){over}", R::NumberArgument, ofType(SqlType::Float)},
    {"FLOOR", 1, 1, F::Arguments, "tsql_floor({args}){over}", R::NumberArgument, ofType(SqlType::Float)},
    {"CEILING", 1, 1, F::Arguments, "tsql_ceiling({args}){over}", R::NumberArgument, ofType(SqlType::Float)},
    // tsql_math checks the number of arguments itself.
    {"POWER", 0, -1, F::Arguments, "tsql_math('POWER'{,args})", R::Fixed, ofType(SqlType::Float)},
    {"SQRT", 0, -1, F::Arguments, "tsql_math('SQRT'{,args})", R::Fixed, ofType(SqlType::Float)},
    {"SIGN", 0, -1, F::Arguments, "tsql_math('SIGN'{,args})", R::Fixed, ofType(SqlType::Float)},
    {"RAND", 0, -1, F::Arguments, "tsql_math('RAND'{,args})", R::Fixed, ofType(SqlType::Float)},
    {"SQUARE", 0, -1, F::Arguments, "tsql_math('SQUARE'{,args})", R::Fixed, ofType(SqlType::Float)},
    {"LOG", 0, -1, F::Arguments, "tsql_math('LOG'{,args})", R::Fixed, ofType(SqlType::Float)},
    {"EXP", 0, -1, F::Arguments, "tsql_math('EXP'{,args})", R::Fixed, ofType(SqlType::Float)},
    {"PI", 0, -1, F::Arguments, "tsql_math('PI'{,args})", R::Fixed, ofType(SqlType::Float)},
    // the server and the session
    {"DB_NAME", 0, 1, F::Arguments, "tsql_db_name({args}){over}", R::Fixed, text(128)},
    {"DB_ID", 0, 1, F::Arguments, "tsql_db_id({args}){over}", R::Fixed, ofType(SqlType::SmallInt)},
    {"OBJECT_ID", 1, 2, F::Arguments, "tsql_object_id({args}){over}", R::Fixed, ofType(SqlType::Int)},
    {"NEWID", 0, 0, F::Arguments, "tsql_newid({args}){over}", R::Fixed, text(36)},
    {"SCOPE_IDENTITY", 0, 0, F::Arguments, "tsql_sysvar('SCOPE_IDENTITY')", R::Fixed, identityType()},
    {"IDENT_CURRENT", 0, -1, F::Arguments, "last_insert_rowid()", R::Fixed, ofType(SqlType::BigInt)},
    {"SERVERPROPERTY", 1, 1, F::Arguments, "tsql_sysvar('PROPERTY:' || ({args}))", R::Fixed, text(128)},
    {"APP_NAME", 0, -1, F::Arguments, "tsql_sysvar('APP')", R::Fixed, text(128)},
    {"HOST_NAME", 0, -1, F::Arguments, "tsql_sysvar('HOST')", R::Fixed, text(128)},
    {"SUSER_SNAME", 0, -1, F::Arguments, "tsql_sysvar('LOGIN')", R::Fixed, text(128)},
    {"SUSER_NAME", 0, -1, F::Arguments, "tsql_sysvar('LOGIN')", R::Fixed, text(128)},
    {"USER_NAME", 0, -1, F::Arguments, "tsql_sysvar('LOGIN')", R::Fixed, text(128)},
    {"ORIGINAL_LOGIN", 0, -1, F::Arguments, "tsql_sysvar('LOGIN')", R::Fixed, text(128)},
    {"ERROR_MESSAGE", 0, 0, F::Arguments, "tsql_sysvar('ERROR_MESSAGE')", R::Fixed, text()},
    {"ERROR_PROCEDURE", 0, 0, F::Arguments, "tsql_sysvar('ERROR_PROCEDURE')", R::Fixed, text()},
    {"ERROR_NUMBER", 0, 0, F::Arguments, "tsql_sysvar('ERROR_NUMBER')", R::Fixed, ofType(SqlType::Int)},
    {"ERROR_SEVERITY", 0, 0, F::Arguments, "tsql_sysvar('ERROR_SEVERITY')", R::Fixed, ofType(SqlType::Int)},
    {"ERROR_STATE", 0, 0, F::Arguments, "tsql_sysvar('ERROR_STATE')", R::Fixed, ofType(SqlType::Int)},
    {"ERROR_LINE", 0, 0, F::Arguments, "tsql_sysvar('ERROR_LINE')", R::Fixed, ofType(SqlType::Int)},
    // window functions
    {"ROW_NUMBER", 0, -1, F::Ranking, "row_number({args}){over}", R::Fixed, ofType(SqlType::BigInt)},
    {"RANK", 0, -1, F::Ranking, "rank({args}){over}", R::Fixed, ofType(SqlType::BigInt)},
    {"DENSE_RANK", 0, -1, F::Ranking, "dense_rank({args}){over}", R::Fixed, ofType(SqlType::BigInt)},
    {"NTILE", 0, -1, F::Ranking, "ntile({args}){over}", R::Fixed, ofType(SqlType::BigInt)},
    {"LAG", 0, -1, F::Arguments, "lag({args}){over}", R::FirstArgument, {}},
    {"LEAD", 0, -1, F::Arguments, "lead({args}){over}", R::FirstArgument, {}},
    {"FIRST_VALUE", 0, -1, F::Arguments, "first_value({args}){over}", R::FirstArgument, {}},
    {"LAST_VALUE", 0, -1, F::Arguments, "last_value({args}){over}", R::FirstArgument, {}},
};

// An entry fits when argCount lies in [minArgs, maxArgs], with a negative maxArgs meaning no upper
// bound. A negative argCount never fits, since every minArgs is zero or more, so findBuiltin(name,
// -1) always falls back to the first entry of the name.
bool fits(const BuiltinFunction& f, int argCount) {
    return argCount >= f.minArgs && (f.maxArgs < 0 || argCount <= f.maxArgs);
}

// A text REPLICATE never cuts: (max), or a type the parser does not know.
bool wholeText(const std::optional<TypeSpec>& h) {
    // True when no type is known, when the type is not text, or when its length is -1, meaning
    // (max). The Replicated rule and the {cap} placeholder both use it, so such a first argument
    // gets cap 0 and an nvarchar(max) result.
    return !h || !h->isText() || h->length == -1;
}

// These are only the types SUM widens to int; bigint has its own case in sumType so it keeps its
// width.
bool isInteger(SqlType type) {
    return type == SqlType::TinyInt || type == SqlType::SmallInt || type == SqlType::Int;
}

} // namespace

// Returns the static table itself, in declaration order.
const std::vector<BuiltinFunction>& builtinFunctions() {
    return kBuiltins;
}

// The name index is built once, on the first call, from kBuiltins, and entries that share a name
// keep table order. Lookup upper-cases the input, so ltrim and LTRIM both match. Example: LTRIM
// with 1 argument gives the first LTRIM entry and with 2 the second. With 3 arguments neither
// fits, so the first is returned and the count check is left to the caller.
const BuiltinFunction* findBuiltin(QStringView name, int argCount) {
    static const QHash<QString, std::vector<const BuiltinFunction*>> byName = [] {
        QHash<QString, std::vector<const BuiltinFunction*>> h;
        for (const BuiltinFunction& f : kBuiltins)
            h[QString::fromLatin1(f.name)].push_back(&f);
        return h;
    }();
    const auto it = byName.constFind(name.toString().toUpper());
    if (it == byName.constEnd())
        return nullptr;
    for (const BuiltinFunction* f : *it)
        if (fits(*f, argCount))
            return f;
    // When no entry fits, the first entry of the name still gives the caller a read form, and
    // builtinCall then reports the count error.
    return it->front();
}

// Tinyint, smallint and int give int, and bigint and money keep their type. Decimal keeps its
// scale with precision raised to 38, so decimal(10,2) gives decimal(38,2). Bit, real and float
// give float. Any other type, or an unknown argument, gives no type.
std::optional<TypeSpec> sumType(const std::optional<TypeSpec>& argument) {
    if (!argument)
        return std::nullopt;
    TypeSpec t = *argument;
    if (isInteger(t.type))
        return ofType(SqlType::Int);
    switch (t.type) {
    case SqlType::BigInt:
    case SqlType::Money:
        return ofType(t.type);
    case SqlType::Decimal:
        t.precision = 38;
        return t;
    case SqlType::Bit:
    case SqlType::Real:
    case SqlType::Float:
        return ofType(SqlType::Float);
    default:
        return std::nullopt;
    }
}

// Works like sumType, then gives a decimal result a scale of at least 6. So decimal(10,2) becomes
// decimal(38,6), while decimal(18,8) becomes decimal(38,8). Integer results stay integer here, and
// builtinCall wraps their SQL in a CAST to match.
std::optional<TypeSpec> averageType(const std::optional<TypeSpec>& argument) {
    std::optional<TypeSpec> t = sumType(argument);
    if (t && t->type == SqlType::Decimal)
        t->scale = std::max(t->scale, 6);
    return t;
}

// ---- reading calls

void Parser::argCount(const QString& name, int n) {
    // Always throws, so callers need no return path after it. The message names the count it is
    // given, and builtinCall passes the entry's minArgs.
    throw makeError(174, 15, QStringLiteral("The %1 function requires %2 argument(s).").arg(name).arg(n));
}

// Reads the date part as a bare identifier, not an expression, and maps it through
// canonicalDatePart. An empty result means the word is not a known part, which raises the option
// error with the function name lower-cased. The canonical part comes back as a quoted SQL string
// literal for the {part} placeholder.
QString Parser::datePartArg(const QString& function) {
    const QString raw = identText();
    const QString part = canonicalDatePart(raw);
    if (part.isEmpty())
        throw makeError(155, 15,
                        QStringLiteral("'%1' is not a recognized %2 option.").arg(raw, function.toLower()));
    return quoteString(part);
}

// Reads CAST(value AS type) or CONVERT(type, value [, style]) and emits one tsql_convert call with
// seven arguments. These are the value's SQL, the numeric SqlType code, length, precision, scale,
// the style expression's SQL (-1 when none is written), and a flag. The flag adds 1 for the TRY_
// forms and 2 for a fixed-length type, so TRY_CAST to a non-fixed type ends in ', -1, 1)'. The
// result hint is the target type.
Ex Parser::convertCall(bool isCast, bool isTry) {
    expectOp(u"(");
    Ex value;
    TypeSpec type;
    QString style = QStringLiteral("-1");
    if (isCast) {
        value = parseExpr();
        expectKw(u"AS");
        type = parseType(30);
    } else {
        type = parseType(30);
        expectOp(u",");
        value = parseExpr();
        if (acceptOp(u","))
            style = parseExpr().sql;
    }
    expectOp(u")");
    return Ex{QStringLiteral("tsql_convert(") + value.sql + QStringLiteral(", ") +
                  QString::number(int(type.type)) + QStringLiteral(", ") + QString::number(type.length) +
                  QStringLiteral(", ") + QString::number(type.precision) + QStringLiteral(", ") +
                  QString::number(type.scale) + QStringLiteral(", ") + style + QStringLiteral(", ") +
                  QString::number((isTry ? 1 : 0) | (type.fixed ? 2 : 0)) + u')',
              type};
}

// Returns an empty string when no OVER follows, so {over} adds nothing to plain calls. Otherwise
// it reads an optional PARTITION BY list, then an optional ORDER BY list, and rejects ROWS and
// RANGE frames as unsupported. Example: OVER (PARTITION BY a, b ORDER BY c) gives ' OVER
// (PARTITION BY a, b ORDER BY c)'. With only ORDER BY the text is ' OVER ( ORDER BY c)'.
QString Parser::overClause() {
    if (!acceptKw(u"OVER"))
        return QString();
    expectOp(u"(");
    QString sql = QStringLiteral(" OVER (");
    if (isKw(u"PARTITION")) {
        next();
        expectKw(u"BY");
        QStringList g;
        do
            g << parseExpr().sql;
        while (acceptOp(u","));
        sql += QStringLiteral("PARTITION BY ") + g.join(QStringLiteral(", "));
    }
    if (isKw(u"ORDER")) {
        next();
        expectKw(u"BY");
        sql += QStringLiteral(" ORDER BY ") + orderList();
    }
    if (isKw(u"ROWS") || isKw(u"RANGE"))
        throw unsupported(peek().text);
    expectOp(u")");
    return sql + u')';
}

// A qualified name is only ever a user function, and ctx.hasFunction must accept it. An
// unqualified name is looked up in the built-in table first, so an unqualified user function that
// shares a built-in's name is never reached. User function calls use the lower-cased, quoted last
// name part with the arguments' SQL, and their result type is unknown.
Ex Parser::functionCall(const std::vector<QString>& parts) {
    const QString& name = parts.back();
    if (parts.size() > 1) {
        // dbo.af_X(...) / DB.dbo.af_X(...): a user function.
        if (!ctx.hasFunction || !ctx.hasFunction(name)) {
            // The error shows the whole dotted name, such as dbo.af_X, and gives its first part as
            // the column name.
            QStringList shown(parts.begin(), parts.end());
            throw makeError(4121, 16,
                            QStringLiteral("Cannot find either column \"%1\" or the user-defined function or "
                                           "aggregate \"%2\", or the name is ambiguous.")
                                .arg(parts.front(), shown.join(u'.')));
        }
        std::vector<Ex> args = argList();
        return Ex{quoteIdent(name.toLower()) + u'(' + joinArgs(args) + u')', std::nullopt};
    }
    // A count of -1 fits no entry, so this yields the first entry of the name; builtinCall picks
    // the right one after it has counted the arguments it reads.
    const BuiltinFunction* entry = findBuiltin(name, -1);
    if (!entry) {
        // Arguments are parsed before the user function check, so an unknown name is reported only
        // after its whole argument list has parsed.
        std::vector<Ex> args = argList();
        if (ctx.hasFunction && ctx.hasFunction(name))
            return Ex{quoteIdent(name.toLower()) + u'(' + joinArgs(args) + u')', std::nullopt};
        throw makeError(195, 15,
                        QStringLiteral("'%1' is not a recognized built-in function name.").arg(name));
    }
    return builtinCall(name, *entry);
}

// first decides only how the arguments are read; the entry used for typing and SQL is looked up
// again by the real count. The steps run in order: read the arguments by form, check the count,
// derive the type, expand the template (reading any OVER clause there), then apply the AVG cast
// and the ranking check. CAST and CONVERT leave early through convertCall.
Ex Parser::builtinCall(const QString& name, const BuiltinFunction& first) {
    const QString upper = name.toUpper();
    std::vector<Ex> args;
    QString part;
    QString distinct;
    switch (first.form) {
    case CallForm::Cast:
    case CallForm::Convert:
        return convertCall(first.form == CallForm::Cast, first.tryForm);
    case CallForm::DatePart:
        expectOp(u"(");
        part = datePartArg(upper);
        while (acceptOp(u","))
            args.push_back(parseExpr());
        expectOp(u")");
        // The date part counts as an argument, so DATEADD(day, 1, d) has args.size() 2 plus 1,
        // which makes 3. Each DatePart entry has minArgs equal to maxArgs, so this check is exact.
        if (int(args.size()) + 1 != first.minArgs)
            argCount(upper, first.minArgs);
        break;
    case CallForm::Count:
        expectOp(u"(");
        if (acceptOp(u"*")) {
            args.push_back(Ex{QStringLiteral("*"), std::nullopt});
        } else {
            // ALL is consumed and adds nothing, because the comma operator yields the empty prefix
            // after acceptKw has run. DISTINCT goes into the argument's own SQL, giving
            // count(DISTINCT x).
            const QString prefix =
                acceptKw(u"DISTINCT") ? QStringLiteral("DISTINCT ") : (acceptKw(u"ALL"), QString());
            Ex e = parseExpr();
            e.sql.prepend(prefix);
            args.push_back(e);
        }
        expectOp(u")");
        break;
    case CallForm::Aggregate:
        expectOp(u"(");
        // Unlike COUNT, DISTINCT is kept apart for the {distinct} placeholder, which the templates
        // place before the argument.
        if (acceptKw(u"DISTINCT"))
            distinct = QStringLiteral("DISTINCT ");
        acceptKw(u"ALL");
        args.push_back(parseExpr());
        expectOp(u")");
        break;
    case CallForm::Choice:
        expectOp(u"(");
        args.push_back(parseExpr());
        expectOp(u",");
        args.push_back(parseExpr());
        expectOp(u",");
        args.push_back(parseExpr());
        expectOp(u")");
        break;
    case CallForm::Arguments:
    case CallForm::Ranking:
        args = argList();
        break;
    }
    const int n = int(args.size());
    // For DatePart, n leaves out the date part, so a lookup by n would count one short. The first
    // entry is used instead, since each such name has only one entry.
    const BuiltinFunction& f = first.form == CallForm::DatePart ? first : *findBuiltin(name, n);
    // Only the plain argument form is checked here; the other forms read a fixed shape, and
    // Ranking entries accept any count. Example: LTRIM(a, b, c) got the one-argument entry through
    // the fallback, so 3 > 1 raises the count error.
    if (f.form == CallForm::Arguments && (n < f.minArgs || (f.maxArgs >= 0 && n > f.maxArgs)))
        argCount(name, f.minArgs);

    std::optional<TypeSpec> type;
    switch (f.result) {
    case ResultRule::Fixed:
        type = f.resultType;
        break;
    case ResultRule::FirstArgument:
        // A call with no argument, such as LAG(), leaves the type unknown.
        if (n > 0)
            type = args[0].hint;
        break;
    case ResultRule::TextArgument:
        // UPPER of an nvarchar(50) stays nvarchar(50), while UPPER(5) gets nvarchar(4000). For
        // these entries the count check above guarantees that args[0] exists.
        type = args[0].text() ? args[0].hint : f.resultType;
        break;
    case ResultRule::NumberArgument:
        // ROUND of a decimal(10,3) keeps decimal(10,3), and a non-number first argument gives
        // float. FLOOR and CEILING then drop the decimal scale below.
        type = args[0].numeric() ? args[0].hint : f.resultType;
        break;
    case ResultRule::EitherBranch:
        // In IIF(c, NULL, 1) the NULL branch has no hint, so the type of the third argument is
        // used.
        type = args[1].hint ? args[1].hint : args[2].hint;
        break;
    case ResultRule::Sum:
        type = sumType(args[0].hint);
        break;
    case ResultRule::Average:
        type = averageType(args[0].hint);
        break;
    case ResultRule::Replicated:
        // An untyped, non-text or (max) first argument gives nvarchar(max); bounded text gives the
        // entry's nvarchar(4000).
        type = wholeText(args[0].hint) ? ofType(SqlType::NVarChar, -1) : f.resultType;
        break;
    }

    // FLOOR and CEILING of a decimal are whole: decimal(p, 0).
    if (f.result == ResultRule::NumberArgument && type && type->type == SqlType::Decimal &&
        (qstrcmp(f.name, "FLOOR") == 0 || qstrcmp(f.name, "CEILING") == 0))
        type->scale = 0;

    // Fill the SQLite form.
    const QString form = QString::fromLatin1(f.sqlite);
    QString sql;
    sql.reserve(form.size() + 32);
    // Copies the template character by character. At each '{', the text up to the next '}' is a
    // placeholder key, so every template in the table must close its braces.
    for (qsizetype i = 0; i < form.size();) {
        if (form[i] != u'{') {
            sql += form[i++];
            continue;
        }
        const qsizetype close = form.indexOf(u'}', i);
        const QStringView key = QStringView(form).mid(i + 1, close - i - 1);
        i = close + 1;
        // {,args} serves tsql_math: PI() gives tsql_math('PI') and POWER(2, 3) gives
        // tsql_math('POWER', 2, 3). {cap} is 0 for whole text, 8000 for varchar and 4000
        // otherwise, so REPLICATE of a varchar(10) and 3 ends in ', 3, 8000)'. {over} reads the
        // OVER clause from the input at this point. Any other key is a numeric argument index, as
        // in IIF's {0} {1} {2}.
        if (key == u"args")
            sql += joinArgs(args);
        else if (key == u",args")
            sql += n ? QStringLiteral(", ") + joinArgs(args) : QString();
        else if (key == u"part")
            sql += part;
        else if (key == u"distinct")
            sql += distinct;
        else if (key == u"over")
            sql += overClause();
        else if (key == u"cap")
            sql += QString::number(wholeText(args[0].hint)                  ? 0
                                   : args[0].hint->type == SqlType::VarChar ? 8000
                                                                            : 4000);
        else
            sql += args[size_t(key.toInt())].sql;
    }
    // AVG of integers is an integer, the fraction cut off.
    if (f.result == ResultRule::Average && type &&
        (type->type == SqlType::Int || type->type == SqlType::BigInt))
        sql = QStringLiteral("CAST(") + sql + QStringLiteral(" AS INTEGER)");
    // A ranking call must have gained ' OVER (' text through its {over} placeholder; without it
    // the call is rejected after its SQL is built.
    if (f.form == CallForm::Ranking && !sql.contains(QStringLiteral(" OVER (")))
        throw makeError(10753, 15,
                        QStringLiteral("The function '%1' must have an OVER clause.").arg(name.toLower()));
    // The chosen type travels as the expression's hint, which an enclosing call reads through its
    // own ResultRule.
    return Ex{sql, type};
}

} // namespace standin::sql::parser
