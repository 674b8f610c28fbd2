/*
 * Translates T-SQL SELECT queries. parseQuery handles WITH, UNION/EXCEPT/INTERSECT, ORDER BY,
 * OFFSET/FETCH and OPTION; parseTerm and parseCore handle a single SELECT; parseFrom and
 * parseTableSource handle FROM. The Query and Core results carry the translated sql plus
 * per-column metadata (hints, names, variables, star), which callers such as scalar subqueries
 * read. TOP becomes LIMIT, and OFFSET/FETCH becomes "LIMIT fetch OFFSET off". Recursive common
 * table expressions are handled through shared state: parseWith sets recursion, parseTableSource
 * fills its levelSql on a self-reference, and parseCore then inserts the level column, with
 * queryNesting deciding which terms are affected.
 */
#include "Parser.h"

namespace standin::sql::parser {

namespace {

// A recursive common table expression X runs as "X__standin_recursion"
// with the recursion level as a last column; X itself selects the other
// columns from it.
const QString kRecursionSuffix = QStringLiteral("__standin_recursion");
// The level column appears both in the helper's column list and in the levelSql read back from the
// helper.
const QString kLevelColumn = QStringLiteral("__standin_level");

} // namespace

// Returns an empty string without WITH. Otherwise it returns "WITH ... " with a trailing space so
// that it can prefix the query text.
QString Parser::parseWith() {
    if (!acceptKw(u"WITH"))
        return QString();
    QStringList ctes;
    do {
        const QString name = identText();
        // The name is added before its body is parsed, so the body, later CTEs and the main query
        // all resolve it as a CTE rather than a table.
        cteNames << name;
        QStringList columns;
        if (isOp(u"("))
            for (const QString& c : columnList())
                columns << quoteIdent(c);
        expectKw(u"AS");
        expectOp(u"(");
        // The enclosing recursion is saved and restored around the body, so a WITH nested inside
        // does not leak its state outward.
        const std::optional<Recursion> outer = recursion;
        const bool recursive = namesItself(name);
        if (recursive)
            recursion = Recursion{name, queryNesting + 1, QString()};
        Query inner = parseQuery(false);
        recursion = outer;
        expectOp(u")");
        if (!recursive) {
            const QString cols =
                columns.isEmpty() ? QString() : u'(' + columns.join(QStringLiteral(", ")) + u')';
            ctes << quoteIdent(name) + cols + QStringLiteral(" AS (") + inner.sql + u')';
            continue;
        }
        // Without a column list, the names come from the body's first term; a star or an unnamed
        // column is rejected.
        if (columns.isEmpty()) {
            if (inner.hasStar)
                throw unsupported(
                    QStringLiteral("* in a recursive common table expression without column names"));
            for (qsizetype i = 0; i < inner.columnNames.size(); ++i) {
                if (inner.columnNames[i].isEmpty())
                    throw makeError(8155, 16,
                                    QStringLiteral("No column name was specified for column %1 of '%2'.")
                                        .arg(i + 1)
                                        .arg(name));
                columns << quoteIdent(inner.columnNames[i]);
            }
        }
        const QString helper = quoteIdent(name + kRecursionSuffix);
        const QString list = columns.join(QStringLiteral(", "));
        // For X(a, b) this emits "X__standin_recursion"(a, b, level) AS (body) followed by X(a, b)
        // AS (SELECT a, b FROM the helper), so readers of X never see the level column.
        ctes << helper + u'(' + list + QStringLiteral(", ") + quoteIdent(kLevelColumn) +
                    QStringLiteral(") AS (") + inner.sql + u')';
        ctes << quoteIdent(name) + u'(' + list + QStringLiteral(") AS (SELECT ") + list +
                    QStringLiteral(" FROM ") + helper + u')';
    } while (acceptOp(u","));
    return QStringLiteral("WITH ") + ctes.join(QStringLiteral(", ")) + u' ';
}

// Scans ahead from just inside the body's "(" to its matching ")" at any depth. The result is true
// only when the name directly follows FROM or JOIN, so "FROM dbo.x" or "FROM a, x" do not count.
// Reaching the end of input gives false.
bool Parser::namesItself(const QString& cte) const {
    int open = 1;
    for (size_t k = 0; open > 0; ++k) {
        const Token& tok = peek(k);
        if (tok.type == T::End)
            return false;
        if (isOp(u"(", k))
            ++open;
        else if (isOp(u")", k))
            --open;
        else if ((tok.type == T::Ident || tok.type == T::Quoted) && k > 0 &&
                 tok.text.compare(cte, Qt::CaseInsensitive) == 0 &&
                 (isKw(u"FROM", k - 1) || isKw(u"JOIN", k - 1)))
            return true;
    }
    return false;
}

// Called with OPTION as the current token. MAXRECURSION is recognised only at the outer
// parenthesis level and must be an integer literal from 0 to 32767; otherwise the error quotes the
// token text. All other tokens are skipped while nested parentheses are tracked.
void Parser::parseQueryOptions() {
    // OPTION (hint, ...): MAXRECURSION counts, the other hints are ignored.
    next();
    expectOp(u"(");
    int open = 1;
    while (open > 0) {
        if (peek().type == T::End)
            fail();
        if (open == 1 && isKw(u"MAXRECURSION")) {
            next();
            const Token& number = next();
            bool ok = number.type == T::Num && number.isInt;
            const qlonglong n = ok ? number.text.toLongLong(&ok) : -1;
            if (!ok || n < 0 || n > 32767)
                throw makeError(
                    310, 15,
                    QStringLiteral("The value %1 specified for the MAXRECURSION option exceeds the "
                                   "allowed maximum of 32767.")
                        .arg(number.text));
            maxRecursion = int(n);
            continue;
        }
        if (isOp(u"("))
            ++open;
        else if (isOp(u")"))
            --open;
        next();
    }
}

Query Parser::parseQuery(bool top, bool scalar) {
    DepthGuard guard(this);
    // Increments queryNesting for the lifetime of this call, and the destructor restores it even
    // when parsing throws.
    struct Nesting {
        int& n;
        explicit Nesting(int& v)
            : n(v) {
            ++n;
        }
        ~Nesting() { --n; }
    } nesting(queryNesting);
    const QString with = parseWith();
    std::vector<Core> cores;
    QStringList ops;
    // top is true only for statement-level queries, where INTO and variable assignment are
    // allowed; later set-operator terms are parsed with top false.
    cores.push_back(parseTerm(top, scalar));
    while (true) {
        if (acceptKw(u"UNION")) {
            ops << (acceptKw(u"ALL") ? QStringLiteral(" UNION ALL ") : QStringLiteral(" UNION "));
        } else if (acceptKw(u"EXCEPT")) {
            ops << QStringLiteral(" EXCEPT ");
        } else if (acceptKw(u"INTERSECT")) {
            ops << QStringLiteral(" INTERSECT ");
        } else {
            break;
        }
        cores.push_back(parseTerm(false, scalar));
    }
    QString order;
    if (isKw(u"ORDER") && isKw(u"BY", 1)) {
        next();
        next();
        order = QStringLiteral(" ORDER BY ") + orderList();
    }
    QString offset;
    if (acceptKw(u"OFFSET")) {
        const QString off = parseExpr().sql;
        if (!acceptKw(u"ROWS"))
            expectKw(u"ROW");
        // When FETCH is omitted the limit stays -1. "OFFSET 10 ROWS FETCH NEXT 5 ROWS ONLY"
        // becomes " LIMIT 5 OFFSET 10".
        QString fetch = QStringLiteral("-1");
        if (acceptKw(u"FETCH")) {
            if (!acceptKw(u"NEXT"))
                expectKw(u"FIRST");
            fetch = parseExpr().sql;
            if (!acceptKw(u"ROWS"))
                expectKw(u"ROW");
            expectKw(u"ONLY");
        }
        offset = QStringLiteral(" LIMIT ") + fetch + QStringLiteral(" OFFSET ") + off;
    }
    if (isKw(u"FOR") && (isKw(u"XML", 1) || isKw(u"JSON", 1) || isKw(u"BROWSE", 1)))
        throw unsupported(QStringLiteral("FOR ") + peek(1).text);
    if (isKw(u"OPTION") && isOp(u"(", 1))
        parseQueryOptions();
    // Column metadata comes from the first term only.
    Query q;
    const Core& c0 = cores.front();
    q.hints = c0.hints;
    q.variables = c0.variables;
    q.names = c0.names;
    q.columnNames = c0.columnNames;
    q.hasStar = c0.hasStar;
    q.firstName = c0.firstName;
    q.assignVars = c0.assignVars;
    q.intoTable = c0.intoTable;
    q.intoTemp = c0.intoTemp;
    if (!c0.assignVars.empty() && c0.hasValueItems)
        throw makeError(
            141, 15,
            QStringLiteral("A SELECT statement that assigns a value to a variable must not be combined "
                           "with data-retrieval operations."));
    // A single term puts ORDER BY before its TOP limit. TOP cannot be combined with OFFSET, since
    // both would produce a LIMIT.
    if (cores.size() == 1) {
        q.sql = with + c0.sql + order;
        if (!c0.limit.isEmpty()) {
            if (!offset.isEmpty())
                throw unsupported(QStringLiteral("TOP ... OFFSET"));
            q.sql += QStringLiteral(" LIMIT ") + c0.limit;
        }
        q.sql += offset;
    } else {
        QString sql = with;
        for (size_t i = 0; i < cores.size(); ++i) {
            if (i > 0)
                sql += ops[qsizetype(i - 1)];
            if (!cores[i].assignVars.empty() || !cores[i].intoTable.isEmpty())
                throw unsupported(QStringLiteral("UNION"));
            // A term with TOP is wrapped as SELECT * FROM (... LIMIT n) so that its limit applies
            // to that term and not to the whole compound. ORDER BY and OFFSET follow the last term
            // and apply to the compound.
            if (cores[i].limit.isEmpty())
                sql += cores[i].sql;
            else
                sql += QStringLiteral("SELECT * FROM (") + cores[i].sql + QStringLiteral(" LIMIT ") +
                       cores[i].limit + u')';
        }
        q.sql = sql + order + offset;
    }
    return q;
}

// A parenthesised term is wrapped as SELECT * FROM (...). Its column metadata is copied, while its
// limit, assignments and INTO are not.
Core Parser::parseTerm(bool top, bool scalar) {
    if (isOp(u"(")) {
        next();
        Query inner = parseQuery(false, scalar);
        expectOp(u")");
        Core c;
        c.sql = QStringLiteral("SELECT * FROM (") + inner.sql + u')';
        c.hints = inner.hints;
        c.variables = inner.variables;
        c.names = inner.names;
        c.columnNames = inner.columnNames;
        c.hasStar = inner.hasStar;
        c.firstName = inner.firstName;
        return c;
    }
    return parseCore(top, scalar);
}

QString Parser::orderList() {
    QStringList items;
    do {
        // Each key gets the collation appended. DESC is kept and ASC is dropped, so "a DESC, b"
        // becomes "a COLLATE TURKISH_CI_AS DESC, b COLLATE TURKISH_CI_AS".
        QString e = parseExpr().sql + QStringLiteral(" COLLATE TURKISH_CI_AS");
        if (acceptKw(u"DESC"))
            e += QStringLiteral(" DESC");
        else
            acceptKw(u"ASC");
        items << e;
    } while (acceptOp(u","));
    return items.join(QStringLiteral(", "));
}

// Non-reserved identifiers, quoted names and string literals can all serve as aliases.
bool Parser::aliasFollows() const {
    const Token& tok = peek();
    return (tok.type == T::Ident && !isReserved()) || tok.type == T::Quoted || tok.type == T::Str ||
           tok.type == T::NStr;
}

Core Parser::parseCore(bool top, bool scalar) {
    expectKw(u"SELECT");
    Core c;
    QString sql = QStringLiteral("SELECT ");
    if (acceptKw(u"DISTINCT"))
        sql += QStringLiteral("DISTINCT ");
    else
        acceptKw(u"ALL");
    // TOP takes a parenthesised expression, a bare number or a variable; PERCENT and WITH TIES are
    // rejected.
    if (acceptKw(u"TOP")) {
        if (acceptOp(u"(")) {
            c.limit = parseExpr().sql;
            expectOp(u")");
        } else if (peek().type == T::Num || peek().type == T::Var) {
            c.limit = next().text;
        } else {
            fail();
        }
        if (isKw(u"PERCENT"))
            throw unsupported(QStringLiteral("TOP ... PERCENT"));
        if (isKw(u"WITH") && isKw(u"TIES", 1))
            throw unsupported(QStringLiteral("WITH TIES"));
    }
    QStringList items;
    do {
        if (isOp(u"*")) {
            next();
            items << QStringLiteral("*");
            c.hasStar = true;
            continue;
        }
        if ((peek().type == T::Ident || peek().type == T::Quoted) && isOp(u".", 1)) {
            // t.* / db.t.*
            size_t k = 0;
            // k steps over name-dot pairs. For "db . t . *", k ends at 4 on "*", the qualifier is
            // t at k - 2, and five tokens are consumed, so only t is kept.
            while ((peek(k).type == T::Ident || peek(k).type == T::Quoted) && isOp(u".", k + 1))
                k += 2;
            if (isOp(u"*", k)) {
                const QString qualifier = peek(k - 2).text;
                for (size_t i = 0; i <= k; ++i)
                    next();
                items << quoteIdent(qualifier) + QStringLiteral(".*");
                c.hasStar = true;
                continue;
            }
        }
        // Assignment items do not set hasValueItems, which lets the check after the loop detect a
        // mix of assignments and ordinary columns.
        if (peek().type == T::Var && isOp(u"=", 1)) {
            if (!top)
                fail();
            c.assignVars.push_back(next().text);
            next();
            items << parseExpr().sql;
            continue;
        }
        QString alias;
        bool aliased = false;
        // Handles the "alias = expression" form, in which a string literal can also be the alias.
        if (((peek().type == T::Ident && !isReserved()) || peek().type == T::Quoted ||
             peek().type == T::Str || peek().type == T::NStr) &&
            isOp(u"=", 1)) {
            alias = next().text;
            aliased = true;
            next();
        }
        Ex e = parseExpr();
        if (!aliased) {
            if (acceptKw(u"AS")) {
                if (!aliasFollows())
                    fail();
                alias = next().text;
                aliased = true;
            } else if (aliasFollows()) {
                alias = next().text;
                aliased = true;
            }
        }
        c.hasValueItems = true;
        // The unnamed first item of a scalar subquery gets the alias __value, so parsePrimary can
        // wrap it with tsql_scalar by name.
        if (scalar && items.isEmpty() && !aliased && !e.isColumn) {
            alias = QStringLiteral("__value");
            aliased = true;
        }
        if (items.isEmpty())
            c.firstName = aliased ? alias : (e.isColumn ? e.name : QString());
        // Column names come from the alias, else the column name, else an empty string. In names,
        // a bare column is recorded as nullopt and an unnamed expression as an empty string.
        c.columnNames << (aliased ? alias : (e.isColumn ? e.name : QString()));
        if (aliased) {
            items << e.sql + QStringLiteral(" AS ") + quoteIdent(alias);
            c.names.push_back(alias);
        } else {
            items << e.sql;
            c.names.push_back(e.isColumn ? std::nullopt : std::optional<QString>(QString()));
        }
        c.hints.push_back(e.hint);
        c.variables.push_back(e.variable);
    } while (acceptOp(u","));
    if (!c.assignVars.empty() && c.hasValueItems)
        throw makeError(
            141, 15,
            QStringLiteral("A SELECT statement that assigns a value to a variable must not be combined "
                           "with data-retrieval operations."));
    sql += items.join(QStringLiteral(", "));
    // A top-level term of a recursive expression's body: the level column
    // goes after the select list once the FROM clause has shown whether the
    // term reads the expression itself.
    const qsizetype itemsEnd = sql.size();
    // Only terms parsed at the recursion's own nesting are affected, not subqueries inside them.
    // levelSql is cleared so that each term starts without a self-reference.
    const bool levelled = recursion && recursion->nesting == queryNesting;
    if (levelled)
        recursion->levelSql.clear();
    // INTO is allowed only at top level. A # name stays a temp name, and any other name is
    // resolved for writing.
    if (acceptKw(u"INTO")) {
        if (!top)
            fail();
        std::vector<QString> parts = nameParts();
        c.intoTemp = parts.back().startsWith(u'#');
        c.intoTable = c.intoTemp ? quoteIdent(parts.back()) : tableName(parts, true);
    }
    if (acceptKw(u"FROM"))
        sql += QStringLiteral(" FROM ") + joinFrom(parseFrom());
    if (acceptKw(u"WHERE"))
        sql += QStringLiteral(" WHERE ") + parseExpr().sql;
    if (isKw(u"GROUP") && isKw(u"BY", 1)) {
        next();
        next();
        // Groups as the case-insensitive collation sees texts ('abc' and 'ABC ' together).
        QStringList g;
        do
            g << parseExpr().sql + QStringLiteral(" COLLATE TURKISH_CI_AS");
        while (acceptOp(u","));
        sql += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }
    if (acceptKw(u"HAVING"))
        sql += QStringLiteral(" HAVING ") + parseExpr().sql;
    // The anchor term gets ", 0". The recursive term gets ", tsql_cte_level(alias.level + 1)",
    // inserted right after the select list.
    if (levelled)
        sql.insert(itemsEnd,
                   recursion->levelSql.isEmpty()
                       ? QStringLiteral(", 0")
                       : QStringLiteral(", tsql_cte_level(") + recursion->levelSql + QStringLiteral(" + 1)"));
    c.sql = sql;
    return c;
}

// Comma and CROSS JOIN take no ON clause; plain, INNER, LEFT, RIGHT and FULL joins require one.
// inner is false only for the outer kinds, and APPLY in either form is rejected.
std::vector<FromItem> Parser::parseFrom() {
    std::vector<FromItem> items;
    items.push_back(parseTableSource());
    while (true) {
        QString join;
        bool needsOn = true;
        bool inner = true;
        if (acceptOp(u",")) {
            join = QStringLiteral(", ");
            needsOn = false;
        } else if (isKw(u"JOIN")) {
            next();
            join = QStringLiteral(" JOIN ");
        } else if (isKw(u"INNER")) {
            next();
            expectKw(u"JOIN");
            join = QStringLiteral(" JOIN ");
        } else if (isKw(u"LEFT") || isKw(u"RIGHT") || isKw(u"FULL")) {
            const QString kind = next().text.toUpper();
            acceptKw(u"OUTER");
            expectKw(u"JOIN");
            join = u' ' + kind + QStringLiteral(" JOIN ");
            inner = false;
        } else if (isKw(u"CROSS")) {
            next();
            if (isKw(u"APPLY"))
                throw unsupported(QStringLiteral("CROSS APPLY"));
            expectKw(u"JOIN");
            join = QStringLiteral(" CROSS JOIN ");
            needsOn = false;
        } else if (isKw(u"OUTER") && isKw(u"APPLY", 1)) {
            throw unsupported(QStringLiteral("OUTER APPLY"));
        } else {
            break;
        }
        FromItem it = parseTableSource();
        it.join = join;
        it.inner = inner;
        if (needsOn) {
            expectKw(u"ON");
            it.on = parseExpr().sql;
        }
        items.push_back(it);
    }
    return items;
}

FromItem Parser::parseTableSource() {
    FromItem it;
    bool selfReference = false;
    if (isOp(u"(")) {
        next();
        // Inside parentheses there is either a subquery (SELECT, WITH or another "(") or a nested
        // join list, which is rejoined by joinFrom.
        if (isKw(u"SELECT") || isKw(u"WITH") || isOp(u"(")) {
            Query q = parseQuery(false);
            expectOp(u")");
            it.source = u'(' + q.sql + u')';
        } else {
            std::vector<FromItem> inner = parseFrom();
            expectOp(u")");
            it.source = u'(' + joinFrom(inner) + u')';
        }
    } else {
        std::vector<QString> parts = nameParts();
        // Table-valued function calls are rejected.
        if (isOp(u"("))
            throw unsupported(parts.back() + QStringLiteral("(...)"));
        it.tableSql = tableName(parts);
        it.tableName = parts.back();
        // Only a one-part name at the recursion's own nesting counts as a self-reference. It reads
        // the helper, which carries the level column.
        if (recursion && recursion->nesting == queryNesting && parts.size() == 1 &&
            parts[0].compare(recursion->name, Qt::CaseInsensitive) == 0) {
            // The recursive member reads the levelled helper under the expression's name.
            it.tableSql = quoteIdent(recursion->name + kRecursionSuffix);
            selfReference = true;
        }
        it.source = it.tableSql;
    }
    if (acceptKw(u"AS")) {
        it.alias = identText();
    } else if ((peek().type == T::Ident && !isReserved() && !isKw(u"NOLOCK")) || peek().type == T::Quoted) {
        it.alias = next().text;
    }
    if (selfReference) {
        // A self-reference without an alias is aliased with the CTE's name so that levelSql has a
        // qualifier. FROM x reads the helper AS x and sets levelSql to x's level column.
        if (it.alias.isEmpty())
            it.alias = recursion->name;
        recursion->levelSql = quoteIdent(it.alias) + u'.' + quoteIdent(kLevelColumn);
    }
    if (!it.alias.isEmpty())
        it.source += QStringLiteral(" AS ") + quoteIdent(it.alias);
    // Table hints are skipped only after the alias has been read.
    skipTableHints();
    return it;
}

} // namespace standin::sql::parser
