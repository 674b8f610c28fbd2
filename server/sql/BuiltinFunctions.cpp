#include "Parser.h"

namespace standin::sql::parser {

void Parser::argCount(const QString& name, int n) {
    throw makeError(174, 15, QStringLiteral("The %1 function requires %2 argument(s).").arg(name).arg(n));
}

QString Parser::datePartArg(const QString& function) {
    const QString raw = identText();
    const QString part = canonicalDatePart(raw);
    if (part.isEmpty())
        throw makeError(155, 15,
                        QStringLiteral("'%1' is not a recognized %2 option.").arg(raw, function.toLower()));
    return quoteString(part);
}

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
                  QString::number(type.scale) + QStringLiteral(", ") + style +
                  (isTry ? QStringLiteral(", 1)") : QStringLiteral(", 0)")),
              type};
}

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

Ex Parser::functionCall(const std::vector<QString>& parts) {
    const QString& name = parts.back();
    const QString up = name.toUpper();
    if (parts.size() > 1) {
        // dbo.af_X(...) / DB.dbo.af_X(...): a user function.
        if (!ctx.hasFunction || !ctx.hasFunction(name)) {
            QStringList shown(parts.begin(), parts.end());
            throw makeError(4121, 16,
                            QStringLiteral("Cannot find either column \"%1\" or the user-defined function or "
                                           "aggregate \"%2\", or the name is ambiguous.")
                                .arg(parts.front(), shown.join(u'.')));
        }
        std::vector<Ex> args = argList();
        return Ex{quoteIdent(name.toLower()) + u'(' + joinArgs(args) + u')', std::nullopt};
    }
    if (up == u"CAST" || up == u"TRY_CAST")
        return convertCall(true, up == u"TRY_CAST");
    if (up == u"CONVERT" || up == u"TRY_CONVERT")
        return convertCall(false, up == u"TRY_CONVERT");
    if (up == u"DATEADD" || up == u"DATEDIFF" || up == u"DATEPART" || up == u"DATENAME") {
        expectOp(u"(");
        const QString part = datePartArg(up);
        QStringList rest;
        while (acceptOp(u","))
            rest << parseExpr().sql;
        expectOp(u")");
        const int need = up == u"DATEPART" || up == u"DATENAME" ? 1 : 2;
        if (rest.size() != need)
            argCount(up, need + 1);
        if (up == u"DATEADD")
            return Ex{QStringLiteral("tsql_dateadd(") + part + QStringLiteral(", ") +
                          rest.join(QStringLiteral(", ")) + u')',
                      spec(SqlType::DateTime)};
        if (up == u"DATEDIFF")
            return Ex{QStringLiteral("tsql_datediff(") + part + QStringLiteral(", ") +
                          rest.join(QStringLiteral(", ")) + u')',
                      spec(SqlType::Int)};
        if (up == u"DATENAME")
            return Ex{QStringLiteral("CAST(tsql_datepart(") + part + QStringLiteral(", ") + rest[0] +
                          QStringLiteral(") AS TEXT)"),
                      spec(SqlType::NVarChar, 30)};
        return Ex{QStringLiteral("tsql_datepart(") + part + QStringLiteral(", ") + rest[0] + u')',
                  spec(SqlType::Int)};
    }
    if (up == u"COUNT" || up == u"COUNT_BIG") {
        expectOp(u"(");
        QString inner;
        if (acceptOp(u"*"))
            inner = QStringLiteral("*");
        else
            inner = (acceptKw(u"DISTINCT") ? QStringLiteral("DISTINCT ") : (acceptKw(u"ALL"), QString())) +
                    parseExpr().sql;
        expectOp(u")");
        return Ex{QStringLiteral("count(") + inner + u')' + overClause(),
                  spec(up == u"COUNT" ? SqlType::Int : SqlType::BigInt)};
    }
    if (up == u"SUM" || up == u"AVG" || up == u"MIN" || up == u"MAX") {
        expectOp(u"(");
        QString distinct = acceptKw(u"DISTINCT") ? QStringLiteral("DISTINCT ") : QString();
        acceptKw(u"ALL");
        Ex e = parseExpr();
        expectOp(u")");
        std::optional<TypeSpec> h;
        if (up == u"MIN" || up == u"MAX")
            h = e.hint;
        else if (e.numeric())
            h = (e.hint->type == SqlType::Int || e.hint->type == SqlType::SmallInt ||
                 e.hint->type == SqlType::TinyInt)
                    ? spec(up == u"AVG" ? SqlType::Int : SqlType::Int)
                    : spec(SqlType::Float);
        if (up == u"AVG" && h && h->type == SqlType::Int)
            return Ex{QStringLiteral("CAST(avg(") + distinct + e.sql + QStringLiteral(") AS INTEGER)") +
                          overClause(),
                      h};
        return Ex{up.toLower() + u'(' + distinct + e.sql + u')' + overClause(), h};
    }
    if (up == u"IIF") {
        expectOp(u"(");
        Ex c = parseExpr();
        expectOp(u",");
        Ex a = parseExpr();
        expectOp(u",");
        Ex b = parseExpr();
        expectOp(u")");
        return Ex{QStringLiteral("(CASE WHEN ") + c.sql + QStringLiteral(" THEN ") + a.sql +
                      QStringLiteral(" ELSE ") + b.sql + QStringLiteral(" END)"),
                  a.hint ? a.hint : b.hint};
    }
    std::vector<Ex> args = argList();
    const int n = int(args.size());
    auto need = [&](int lo, int hi) {
        if (n < lo || n > hi)
            argCount(name, lo);
    };
    auto fn = [&](const char* sqlName, std::optional<TypeSpec> hint) {
        return Ex{QString::fromLatin1(sqlName) + u'(' + joinArgs(args) + u')' + overClause(), hint};
    };
    const auto text = spec(SqlType::NVarChar, 4000);
    if (up == u"ISNULL") {
        need(2, 2);
        return Ex{QStringLiteral("ifnull(") + joinArgs(args) + u')', args[0].hint};
    }
    if (up == u"COALESCE") {
        if (n < 2)
            argCount(name, 2);
        return Ex{QStringLiteral("coalesce(") + joinArgs(args) + u')', args[0].hint};
    }
    if (up == u"NULLIF") {
        need(2, 2);
        return fn("nullif", args[0].hint);
    }
    if (up == u"LEN") {
        need(1, 1);
        return fn("tsql_len", spec(SqlType::Int));
    }
    if (up == u"DATALENGTH") {
        need(1, 1);
        return fn("tsql_datalength", spec(SqlType::Int));
    }
    if (up == u"LTRIM" || up == u"RTRIM" || up == u"TRIM") {
        need(1, 2);
        if (n == 1)
            return Ex{up.toLower() + u'(' + args[0].sql + QStringLiteral(", ' ')"),
                      args[0].text() ? args[0].hint : text};
        return Ex{up.toLower() + u'(' + joinArgs(args) + u')', text};
    }
    if (up == u"UPPER" || up == u"LOWER") {
        need(1, 1);
        return fn(up == u"UPPER" ? "upper" : "lower", args[0].text() ? args[0].hint : text);
    }
    if (up == u"SUBSTRING") {
        need(3, 3);
        return fn("tsql_substring", args[0].text() ? args[0].hint : text);
    }
    if (up == u"LEFT" || up == u"RIGHT") {
        need(2, 2);
        return fn(up == u"LEFT" ? "tsql_left" : "tsql_right", args[0].text() ? args[0].hint : text);
    }
    if (up == u"CHARINDEX") {
        need(2, 3);
        return fn("tsql_charindex", spec(SqlType::Int));
    }
    if (up == u"PATINDEX") {
        need(2, 2);
        return fn("tsql_patindex", spec(SqlType::Int));
    }
    if (up == u"REPLACE") {
        need(3, 3);
        return fn("tsql_replace", text);
    }
    if (up == u"REPLICATE") {
        need(2, 2);
        return fn("tsql_replicate", text);
    }
    if (up == u"SPACE") {
        need(1, 1);
        return Ex{QStringLiteral("tsql_replicate(' ', ") + args[0].sql + u')', text};
    }
    if (up == u"REVERSE") {
        need(1, 1);
        return fn("tsql_reverse", text);
    }
    if (up == u"STR") {
        need(1, 3);
        return fn("tsql_str", spec(SqlType::VarChar, 10));
    }
    if (up == u"CHAR" || up == u"NCHAR") {
        need(1, 1);
        return fn("char", spec(up == u"CHAR" ? SqlType::VarChar : SqlType::NVarChar, 1));
    }
    if (up == u"ASCII" || up == u"UNICODE") {
        need(1, 1);
        return fn("unicode", spec(SqlType::Int));
    }
    if (up == u"CONCAT") {
        if (n < 2)
            argCount(name, 2);
        return fn("tsql_concat", text);
    }
    if (up == u"ABS") {
        need(1, 1);
        return fn("abs", args[0].hint);
    }
    if (up == u"ROUND") {
        need(2, 3);
        return fn("tsql_round", args[0].numeric() ? args[0].hint : spec(SqlType::Float));
    }
    if (up == u"FLOOR" || up == u"CEILING") {
        need(1, 1);
        return fn(up == u"FLOOR" ? "tsql_floor" : "tsql_ceiling",
                  args[0].numeric() ? args[0].hint : spec(SqlType::Float));
    }
    if (up == u"POWER" || up == u"SQRT" || up == u"SIGN" || up == u"RAND" || up == u"SQUARE" ||
        up == u"LOG" || up == u"EXP" || up == u"PI") {
        return Ex{QStringLiteral("tsql_math('") + up + u'\'' + (n ? QStringLiteral(", ") : QString()) +
                      joinArgs(args) + u')',
                  spec(SqlType::Float)};
    }
    if (up == u"GETDATE" || up == u"SYSDATETIME" || up == u"GETUTCDATE" || up == u"SYSUTCDATETIME") {
        need(0, 0);
        return Ex{up.contains(QStringLiteral("UTC")) ? QStringLiteral("tsql_getdate(1)")
                                                     : QStringLiteral("tsql_getdate()"),
                  spec(SqlType::DateTime)};
    }
    if (up == u"YEAR" || up == u"MONTH" || up == u"DAY") {
        need(1, 1);
        return Ex{QStringLiteral("tsql_datepart('") + up.toLower() + QStringLiteral("', ") + args[0].sql +
                      u')',
                  spec(SqlType::Int)};
    }
    if (up == u"EOMONTH") {
        need(1, 1);
        return fn("tsql_eomonth", spec(SqlType::Date));
    }
    if (up == u"ISDATE") {
        need(1, 1);
        return fn("tsql_isdate", spec(SqlType::Int));
    }
    if (up == u"ISNUMERIC") {
        need(1, 1);
        return fn("tsql_isnumeric", spec(SqlType::Int));
    }
    if (up == u"DB_NAME") {
        need(0, 1);
        return fn("tsql_db_name", spec(SqlType::NVarChar, 128));
    }
    if (up == u"DB_ID") {
        need(0, 1);
        return fn("tsql_db_id", spec(SqlType::SmallInt));
    }
    if (up == u"OBJECT_ID") {
        need(1, 2);
        return fn("tsql_object_id", spec(SqlType::Int));
    }
    if (up == u"NEWID") {
        need(0, 0);
        return fn("tsql_newid", spec(SqlType::NVarChar, 36));
    }
    if (up == u"SCOPE_IDENTITY" || up == u"IDENT_CURRENT") {
        return Ex{QStringLiteral("last_insert_rowid()"), spec(SqlType::BigInt)};
    }
    if (up == u"APP_NAME" || up == u"HOST_NAME" || up == u"SUSER_SNAME" || up == u"SUSER_NAME" ||
        up == u"USER_NAME" || up == u"ORIGINAL_LOGIN") {
        const QString what = up == u"APP_NAME"    ? QStringLiteral("APP")
                             : up == u"HOST_NAME" ? QStringLiteral("HOST")
                                                  : QStringLiteral("LOGIN");
        return Ex{QStringLiteral("tsql_sysvar('") + what + QStringLiteral("')"),
                  spec(SqlType::NVarChar, 128)};
    }
    if (up.startsWith(QStringLiteral("ERROR_")) &&
        (up == u"ERROR_MESSAGE" || up == u"ERROR_NUMBER" || up == u"ERROR_SEVERITY" || up == u"ERROR_STATE" ||
         up == u"ERROR_LINE" || up == u"ERROR_PROCEDURE")) {
        need(0, 0);
        const bool isText = up == u"ERROR_MESSAGE" || up == u"ERROR_PROCEDURE";
        return Ex{QStringLiteral("tsql_sysvar('") + up + QStringLiteral("')"),
                  isText ? text : spec(SqlType::Int)};
    }
    if (up == u"ROW_NUMBER" || up == u"RANK" || up == u"DENSE_RANK" || up == u"NTILE") {
        Ex e = fn(up.toLower().toLatin1().constData(), spec(SqlType::BigInt));
        if (!e.sql.contains(QStringLiteral(" OVER (")))
            throw makeError(
                10753, 15, QStringLiteral("The function '%1' must have an OVER clause.").arg(name.toLower()));
        return e;
    }
    if (up == u"LAG" || up == u"LEAD" || up == u"FIRST_VALUE" || up == u"LAST_VALUE")
        return fn(up.toLower().toLatin1().constData(), n ? args[0].hint : std::nullopt);
    if (ctx.hasFunction && ctx.hasFunction(name))
        return Ex{quoteIdent(name.toLower()) + u'(' + joinArgs(args) + u')', std::nullopt};
    throw makeError(195, 15, QStringLiteral("'%1' is not a recognized built-in function name.").arg(name));
}

} // namespace standin::sql::parser
