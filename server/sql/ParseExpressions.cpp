/*
 * Translates T-SQL expressions into SQL text by recursive descent: parseExpr feeds parseOr,
 * parseAnd, parseNot, parsePredicate, parseAdditive, parseMultiplicative, parseUnary and finally
 * parsePrimary, each level consuming tokens through peek, next and the accept/expect helpers.
 * Every level returns an Ex whose sql is the translated text and whose optional hint carries a
 * TypeSpec for the result. The hints steer later choices: decimal operands send arithmetic and
 * comparisons through tsql_ helper calls, while plain numerics keep native operators. Subqueries
 * re-enter parseQuery, and DepthGuard is held on the recursive entry points parseExpr, parseNot
 * and parseUnary.
 */
#include "Parser.h"

namespace standin::sql::parser {

// Every nested full expression passes through here, including those in parentheses, IN lists, CASE
// branches and function arguments, so each such level is counted by the guard.
Ex Parser::parseExpr() {
    DepthGuard guard(this);
    return parseOr();
}

Ex Parser::parseOr() {
    Ex l = parseAnd();
    // Left-associative: "a OR b OR c" becomes "((a OR b) OR c)". Every result is parenthesised, so
    // the output never relies on the precedence rules of the target engine.
    while (acceptKw(u"OR")) {
        Ex r = parseAnd();
        l = Ex{u'(' + l.sql + QStringLiteral(" OR ") + r.sql + u')', ofType(SqlType::Bit)};
    }
    return l;
}

Ex Parser::parseAnd() {
    Ex l = parseNot();
    // AND binds tighter than OR because parseOr takes its operands from here.
    while (acceptKw(u"AND")) {
        Ex r = parseNot();
        l = Ex{u'(' + l.sql + QStringLiteral(" AND ") + r.sql + u')', ofType(SqlType::Bit)};
    }
    return l;
}

Ex Parser::parseNot() {
    DepthGuard guard(this);
    // NOT recurses into itself rather than through parseExpr, which is why this method holds its
    // own guard; "NOT NOT x" becomes "(NOT (NOT x))".
    if (acceptKw(u"NOT")) {
        Ex e = parseNot();
        return Ex{QStringLiteral("(NOT ") + e.sql + u')', ofType(SqlType::Bit)};
    }
    return parsePredicate();
}

Ex Parser::parsePredicate() {
    if (acceptKw(u"EXISTS")) {
        expectOp(u"(");
        Query q = parseQuery(false);
        expectOp(u")");
        return Ex{QStringLiteral("EXISTS (") + q.sql + u')', ofType(SqlType::Bit)};
    }
    Ex l = parseAdditive();
    // If the token after the left operand is an operator but not a comparison (for example ")" or
    // ","), the operand is returned unchanged and LIKE, IN, BETWEEN and IS are never tried.
    const Token& tok = peek();
    if (tok.type == T::Op) {
        static const QStringList cmp = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                        QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                        QStringLiteral(">="), QStringLiteral("!<"), QStringLiteral("!>")};
        if (cmp.contains(tok.text)) {
            QString op = next().text;
            // The T-SQL spellings are rewritten so that the output uses only standard operators:
            // != becomes <>, !< becomes >= and !> becomes <=.
            if (op == u"!=")
                op = QStringLiteral("<>");
            else if (op == u"!<")
                op = QStringLiteral(">=");
            else if (op == u"!>")
                op = QStringLiteral("<=");
            // Quantified comparisons are rejected before the right operand is parsed.
            if (isKw(u"ANY") || isKw(u"ALL") || isKw(u"SOME"))
                throw unsupported(peek().text);
            Ex r = parseAdditive();
            // Decimals beyond a double's 15 digits compare exactly.
            if (l.wideDecimal() || r.wideDecimal())
                return Ex{QStringLiteral("(tsql_cmp(") + l.sql + QStringLiteral(", ") + r.sql +
                              QStringLiteral(") ") + op + QStringLiteral(" 0)"),
                          ofType(SqlType::Bit)};
            return Ex{u'(' + l.sql + u' ' + op + u' ' + r.sql + u')', ofType(SqlType::Bit)};
        }
        return l;
    }
    bool negate = false;
    // NOT is consumed only when LIKE, IN or BETWEEN follows at position 1, so any other NOT is
    // left for the surrounding grammar.
    if (isKw(u"NOT") && (isKw(u"LIKE", 1) || isKw(u"IN", 1) || isKw(u"BETWEEN", 1))) {
        next();
        negate = true;
    }
    const QString neg = negate ? QStringLiteral(" NOT") : QString();
    if (acceptKw(u"LIKE")) {
        Ex r = parseAdditive();
        QString sql = u'(' + l.sql + neg + QStringLiteral(" LIKE ") + r.sql;
        // The ESCAPE operand is added inside the same parentheses as the LIKE.
        if (acceptKw(u"ESCAPE"))
            sql += QStringLiteral(" ESCAPE ") + parseAdditive().sql;
        return Ex{sql + u')', ofType(SqlType::Bit)};
    }
    if (acceptKw(u"IN")) {
        expectOp(u"(");
        QString inner;
        // A subquery is inlined as is. Otherwise each list item is a full expression, so an empty
        // "IN ()" reaches parsePrimary with ")" and fails there.
        if (isKw(u"SELECT") || isKw(u"WITH")) {
            inner = parseQuery(false).sql;
        } else {
            QStringList vals;
            do
                vals << parseExpr().sql;
            while (acceptOp(u","));
            inner = vals.join(QStringLiteral(", "));
        }
        expectOp(u")");
        return Ex{u'(' + l.sql + neg + QStringLiteral(" IN (") + inner + QStringLiteral("))"),
                  ofType(SqlType::Bit)};
    }
    if (acceptKw(u"BETWEEN")) {
        // Both bounds are parsed at the additive level so that the separating AND is not read as a
        // logical AND. For "x BETWEEN 1 AND 2 AND y", the bounds are 1 and 2, and parseAnd then
        // takes "AND y".
        Ex a = parseAdditive();
        expectKw(u"AND");
        Ex b = parseAdditive();
        return Ex{u'(' + l.sql + neg + QStringLiteral(" BETWEEN ") + a.sql + QStringLiteral(" AND ") + b.sql +
                      u')',
                  ofType(SqlType::Bit)};
    }
    if (negate)
        fail();
    // Only IS NULL and IS NOT NULL are accepted; any other word after IS fails in expectKw.
    if (acceptKw(u"IS")) {
        const bool isNot = acceptKw(u"NOT");
        expectKw(u"NULL");
        return Ex{u'(' + l.sql + (isNot ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
                  ofType(SqlType::Bit)};
    }
    return l;
}

Ex Parser::parseAdditive() {
    Ex l = parseMultiplicative();
    // The operators + - & | ^ share one precedence level and are applied left to right.
    while (peek().type == T::Op) {
        const QString op = peek().text;
        if (op != u"+" && op != u"-" && op != u"&" && op != u"|" && op != u"^")
            break;
        next();
        Ex r = parseMultiplicative();
        if (op == u"+") {
            // Plus takes one of three routes. Exact decimal goes to tsql_add with the exactness
            // flag, plain numerics use the native +, and anything else goes to tsql_add without
            // the flag. In the last case the hint is NVarChar(4000) when text meets text or an
            // untyped side ('a' + @v), a DateTime or Date left side keeps its hint, and otherwise
            // there is no hint.
            if (exactArithmetic(l, r)) {
                l = Ex{arithmeticCall("tsql_add", l, r),
                       l.numeric() && r.numeric() ? widerNumeric(l, r) : l.hint};
            } else if (l.numeric() && r.numeric()) {
                l = Ex{u'(' + l.sql + QStringLiteral(" + ") + r.sql + u')', widerNumeric(l, r)};
            } else {
                std::optional<TypeSpec> h;
                if ((l.text() && (r.text() || !r.hint)) || (r.text() && !l.hint))
                    h = ofType(SqlType::NVarChar, 4000);
                else if (l.hint && (l.hint->type == SqlType::DateTime || l.hint->type == SqlType::Date))
                    h = l.hint;
                l = Ex{QStringLiteral("tsql_add(") + l.sql + QStringLiteral(", ") + r.sql + u')', h};
            }
        } else if (op == u"-") {
            // Minus always goes through tsql_sub, with the exactness flag added by arithmeticCall
            // when exactArithmetic holds.
            std::optional<TypeSpec> h;
            if (l.numeric() && r.numeric())
                h = widerNumeric(l, r);
            l = Ex{arithmeticCall("tsql_sub", l, r), h};
        } else if (op == u"&" || op == u"|") {
            // & and | stay native and are typed Int whatever the operand types.
            l = Ex{u'(' + l.sql + u' ' + op + u' ' + r.sql + u')', ofType(SqlType::Int)};
        } else {
            // XOR is built from | and &, since (a | b) - (a & b) equals a ^ b bitwise. For 6 ^ 3
            // this is 7 - 2 = 5. Each operand's text appears twice in the output.
            l = Ex{QStringLiteral("((") + l.sql + QStringLiteral(" | ") + r.sql + QStringLiteral(") - (") +
                       l.sql + QStringLiteral(" & ") + r.sql + QStringLiteral("))"),
                   ofType(SqlType::Int)};
        }
    }
    return l;
}

// Both arithmeticCall and its callers consult this test, so the choice of route and the presence
// of the ", 1" flag always agree.
bool Parser::exactArithmetic(const Ex& l, const Ex& r) {
    // Decimal or money, unless a double holds the result (or one is float,
    // which makes the result float).
    return (l.decimal() || r.decimal()) && !l.floating() && !r.floating() &&
           !(l.narrowNumber() && r.narrowNumber());
}

// For example, arithmeticCall("tsql_sub", a, b) yields "tsql_sub(a, b)" or, for exact operands,
// "tsql_sub(a, b, 1)".
QString Parser::arithmeticCall(const char* function, const Ex& l, const Ex& r) {
    // A third argument asks for exact decimal arithmetic.
    return QLatin1String(function) + u'(' + l.sql + QStringLiteral(", ") + r.sql +
           (exactArithmetic(l, r) ? QStringLiteral(", 1)") : QStringLiteral(")"));
}

// Only digits are counted: dots, signs and other characters are skipped, as are zeros before the
// first nonzero digit. Zeros after the first nonzero digit count. "0.05" has 1 significant digit
// and is returned unchanged, while "1234567890.1234567" has 17 and becomes
// tsql_decimal('1234567890.1234567').
QString Parser::decimalLiteral(const QString& digits) {
    int significant = 0;
    bool leading = true;
    for (QChar c : digits) {
        if (!c.isDigit() || (leading && c == u'0'))
            continue;
        leading = false;
        ++significant;
    }
    // A double holds 15 significant digits exactly; more are an exact decimal.
    if (significant <= 15)
        return digits;
    return QStringLiteral("tsql_decimal('") + digits + QStringLiteral("')");
}

std::optional<TypeSpec> Parser::widerNumeric(const Ex& l, const Ex& r) {
    // Types are ranked from Bit (0) up to Real (7); every type not listed, Float included, ranks
    // 8.
    auto rank = [](SqlType t) {
        switch (t) {
        case SqlType::Bit:
            return 0;
        case SqlType::TinyInt:
            return 1;
        case SqlType::SmallInt:
            return 2;
        case SqlType::Int:
            return 3;
        case SqlType::BigInt:
            return 4;
        case SqlType::Money:
            return 5;
        case SqlType::Decimal:
            return 6;
        case SqlType::Real:
            return 7;
        default:
            return 8;
        }
    };
    // Both hints are dereferenced, so each caller first checks numeric() on both sides. On a tie
    // the left hint wins: Int with Decimal gives the Decimal hint, and Money with Money gives the
    // left one.
    return rank(l.hint->type) >= rank(r.hint->type) ? l.hint : r.hint;
}

Ex Parser::parseMultiplicative() {
    Ex l = parseUnary();
    while (peek().type == T::Op) {
        const QString op = peek().text;
        if (op != u"*" && op != u"/" && op != u"%")
            break;
        next();
        Ex r = parseUnary();
        std::optional<TypeSpec> h;
        if (l.numeric() && r.numeric())
            h = widerNumeric(l, r);
        // Multiplication stays native only when both sides carry hints and the operation is not
        // exact. An untyped side such as a variable goes through tsql_mul. / and % always use
        // their helpers.
        if (op == u"*" && l.hint && r.hint && !exactArithmetic(l, r))
            l = Ex{u'(' + l.sql + QStringLiteral(" * ") + r.sql + u')', h};
        else if (op == u"*")
            l = Ex{arithmeticCall("tsql_mul", l, r), h};
        else if (op == u"/")
            l = Ex{QStringLiteral("tsql_div(") + l.sql + QStringLiteral(", ") + r.sql + u')', h};
        else
            l = Ex{QStringLiteral("tsql_mod(") + l.sql + QStringLiteral(", ") + r.sql + u')', h};
    }
    return l;
}

Ex Parser::parseUnary() {
    DepthGuard guard(this);
    // Typed non-decimal operands are negated natively. Decimal or untyped operands are computed as
    // 0 minus the operand, so -@x becomes "tsql_sub(0, @x)", with the exact flag when @x is
    // decimal.
    if (acceptOp(u"-")) {
        Ex e = parseUnary();
        if (e.hint && !e.decimal())
            return Ex{QStringLiteral("(- ") + e.sql + u')', e.hint};
        return Ex{arithmeticCall("tsql_sub", Ex{QStringLiteral("0"), ofType(SqlType::Int)}, e), e.hint};
    }
    // Unary plus is dropped and leaves no trace in the output.
    if (acceptOp(u"+"))
        return parseUnary();
    if (acceptOp(u"~")) {
        Ex e = parseUnary();
        return Ex{QStringLiteral("(~ ") + e.sql + u')', e.hint};
    }
    Ex e = parsePrimary();
    // The collation name is consumed and discarded, and the expression is returned unchanged.
    if (acceptKw(u"COLLATE"))
        identText();
    return e;
}

Ex Parser::parsePrimary() {
    const Token& tok = peek();
    switch (tok.type) {
    case T::Num: {
        next();
        // Integer literals that fit in int are typed Int, and larger ones that fit in long long
        // are typed BigInt (3000000000 is BigInt). A literal that overflows toLongLong becomes
        // Decimal(38) through decimalLiteral.
        if (tok.isInt) {
            bool ok = false;
            const qlonglong v = tok.text.toLongLong(&ok);
            if (ok && v <= 2147483647LL)
                return Ex{tok.text, ofType(SqlType::Int)};
            if (ok)
                return Ex{tok.text, ofType(SqlType::BigInt)};
            TypeSpec d = ofType(SqlType::Decimal);
            d.precision = 38;
            return Ex{decimalLiteral(tok.text), d};
        }
        // A literal with an exponent is Float, and any other is Decimal. Scale is the number of
        // digits after the dot, and precision is the length minus one, but at least scale + 1. For
        // "12.345" this gives scale 3 and precision max(5, 4) = 5.
        TypeSpec d =
            ofType(tok.text.contains(u'e') || tok.text.contains(u'E') ? SqlType::Float : SqlType::Decimal);
        const qsizetype dot = tok.text.indexOf(u'.');
        d.scale = dot < 0 ? 0 : int(tok.text.size() - dot - 1);
        d.precision = std::max<int>(int(tok.text.size()) - 1, d.scale + 1);
        return Ex{d.type == SqlType::Decimal ? decimalLiteral(tok.text) : tok.text, d};
    }
    case T::Str:
        next();
        // Length is at least 1, so '' is typed VarChar(1).
        return Ex{quoteString(tok.text), ofType(SqlType::VarChar, std::max<int>(1, int(tok.text.size())))};
    case T::NStr:
        next();
        return Ex{quoteString(tok.text), ofType(SqlType::NVarChar, std::max<int>(1, int(tok.text.size())))};
    case T::Hex:
        next();
        // An odd digit count gets a leading 0 so that the literal holds whole bytes; "ABC" becomes
        // X'0ABC'.
        return Ex{QStringLiteral("X'") + (tok.text.size() % 2 ? QStringLiteral("0") : QString()) + tok.text +
                      u'\'',
                  ofType(SqlType::VarBinary, int(tok.text.size() / 2))};
    case T::Var: {
        next();
        // Variables carry no hint. The variable field keeps the name so that parseCore can report
        // it per column.
        Ex e{tok.text, std::nullopt};
        e.variable = tok.text;
        return e;
    }
    case T::SysVar:
        next();
        return sysVariable(tok.text);
    case T::Op:
        if (tok.text == u"(") {
            next();
            if (isKw(u"SELECT") || isKw(u"WITH")) {
                Query q = parseQuery(false, true);
                expectOp(u")");
                // The hint is kept only when the subquery yields exactly one hinted column and no
                // star. A single named column is wrapped in tsql_scalar over that name; anything
                // else is inlined.
                std::optional<TypeSpec> h = q.hints.size() == 1 && !q.hasStar ? q.hints[0] : std::nullopt;
                if (q.hasStar || q.names.size() != 1 || q.firstName.isEmpty())
                    return Ex{u'(' + q.sql + u')', h};
                // More than one row is error 512, not the first row.
                return Ex{QStringLiteral("(SELECT tsql_scalar(") + quoteIdent(q.firstName) +
                              QStringLiteral(") FROM (") + q.sql + QStringLiteral("))"),
                          h};
            }
            Ex e = parseExpr();
            expectOp(u")");
            return Ex{u'(' + e.sql + u')', e.hint};
        }
        // Any operator other than "(" cannot start a primary.
        fail();
    case T::Ident:
    case T::Quoted:
        break;
    case T::End:
        fail();
    }
    if (tok.type == T::Ident) {
        const QString up = tok.text.toUpper();
        if (up == u"NULL") {
            next();
            return Ex{QStringLiteral("NULL"), std::nullopt};
        }
        if (up == u"CASE")
            return parseCase();
        if (up == u"CURRENT_TIMESTAMP") {
            next();
            return Ex{QStringLiteral("tsql_getdate()"), ofType(SqlType::DateTime)};
        }
        // These names map to the login only when written without parentheses. With "(" they go on
        // to functionCall.
        if ((up == u"SYSTEM_USER" || up == u"CURRENT_USER" || up == u"SESSION_USER" || up == u"USER") &&
            !isOp(u"(", 1)) {
            next();
            return Ex{QStringLiteral("tsql_sysvar('LOGIN')"), ofType(SqlType::NVarChar, 128)};
        }
        // LEFT and RIGHT are let through despite being reserved, so that LEFT(...) and RIGHT(...)
        // can reach functionCall.
        if (isReserved() && up != u"LEFT" && up != u"RIGHT")
            fail();
    }
    std::vector<QString> parts = nameParts();
    if (isOp(u"("))
        return functionCall(parts);
    Ex e;
    // Only the last two parts are kept, so db.t.c becomes quoteIdent(t).quoteIdent(c).
    if (parts.size() == 1)
        e.sql = quoteIdent(parts[0]);
    else
        e.sql = quoteIdent(parts[parts.size() - 2]) + u'.' + quoteIdent(parts.back());
    // parseCore uses isColumn and name to name result columns that have no alias.
    e.isColumn = true;
    e.name = parts.back();
    return e;
}

Ex Parser::sysVariable(const QString& name) {
    const QString up = name.toUpper();
    // Session values are read through tsql_sysvar with the "@@" stripped, so @@ROWCOUNT becomes
    // tsql_sysvar('ROWCOUNT'). @@SPID is typed SmallInt and the rest Int.
    if (up == u"@@ROWCOUNT" || up == u"@@ERROR" || up == u"@@TRANCOUNT" || up == u"@@SPID" ||
        up == u"@@FETCH_STATUS" || up == u"@@NESTLEVEL" || up == u"@@PROCID" || up == u"@@OPTIONS")
        return Ex{QStringLiteral("tsql_sysvar('") + up.mid(2) + QStringLiteral("')"),
                  ofType(up == u"@@SPID" ? SqlType::SmallInt : SqlType::Int)};
    if (up == u"@@IDENTITY")
        return Ex{QStringLiteral("tsql_sysvar('IDENTITY')"), identityType()};
    if (up == u"@@SERVERNAME" || up == u"@@VERSION" || up == u"@@LANGUAGE" || up == u"@@SERVICENAME")
        return Ex{QStringLiteral("tsql_sysvar('") + up.mid(2) + QStringLiteral("')"),
                  ofType(SqlType::NVarChar, 256)};
    // These values are emitted as fixed literals and are not looked up at run time.
    if (up == u"@@DATEFIRST")
        return Ex{QStringLiteral("7"), ofType(SqlType::TinyInt)};
    if (up == u"@@MAX_PRECISION")
        return Ex{QStringLiteral("38"), ofType(SqlType::TinyInt)};
    if (up == u"@@TEXTSIZE")
        return Ex{QStringLiteral("2147483647"), ofType(SqlType::Int)};
    throw makeError(137, 15, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
}

// A simple CASE has an operand before the first WHEN. The result hint comes from the first THEN or
// ELSE that is not a literal NULL, and it survives only if every later one has the same type. Text
// branches widen the length to the longest: THEN 'ab' ELSE 'abcd' gives VarChar(4), while THEN 1
// ELSE 'x' gives no hint. WHEN conditions do not affect the hint.
Ex Parser::parseCase() {
    expectKw(u"CASE");
    QString sql = QStringLiteral("CASE");
    if (!isKw(u"WHEN"))
        sql += u' ' + parseExpr().sql;
    std::optional<TypeSpec> hint;
    bool firstThen = true;
    bool agree = true;
    auto branch = [&](const Ex& e) {
        if (e.sql == u"NULL")
            return;
        if (firstThen)
            hint = e.hint;
        else if (!e.hint || !hint || e.hint->type != hint->type)
            agree = false;
        else if (e.hint->isText())
            hint->length = std::max(hint->length, e.hint->length);
        firstThen = false;
    };
    // A CASE with no WHEN at all fails here.
    if (!isKw(u"WHEN"))
        fail();
    while (acceptKw(u"WHEN")) {
        sql += QStringLiteral(" WHEN ") + parseExpr().sql;
        expectKw(u"THEN");
        Ex th = parseExpr();
        branch(th);
        sql += QStringLiteral(" THEN ") + th.sql;
    }
    if (acceptKw(u"ELSE")) {
        Ex el = parseExpr();
        branch(el);
        sql += QStringLiteral(" ELSE ") + el.sql;
    }
    if (!agree)
        hint.reset();
    expectKw(u"END");
    return Ex{u'(' + sql + QStringLiteral(" END)"), hint};
}

// "f()" yields an empty vector; otherwise the arguments are full expressions separated by commas.
std::vector<Ex> Parser::argList() {
    std::vector<Ex> args;
    expectOp(u"(");
    if (acceptOp(u")"))
        return args;
    do
        args.push_back(parseExpr());
    while (acceptOp(u","));
    expectOp(u")");
    return args;
}

// Leading arguments before from are skipped; a from at or past the end yields an empty string.
QString Parser::joinArgs(const std::vector<Ex>& args, size_t from) {
    QStringList s;
    for (size_t i = from; i < args.size(); ++i)
        s << args[i].sql;
    return s.join(QStringLiteral(", "));
}

} // namespace standin::sql::parser
