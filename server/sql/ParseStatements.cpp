/*
 * Turns T-SQL statements from the token stream into Stmt records, each holding a statement kind
 * and engine SQL in which lone expressions become "SELECT <expr>" so they can be evaluated on
 * their own. parseStatement wraps parseStatementInner, which resets per-statement parser state and
 * dispatches on the leading keyword to the helpers below. IF, WHILE, BEGIN...END and TRY...CATCH
 * bodies recurse through parseStatement, so they get the same reset and name collection. Compound
 * assignments are rewritten with tsql_add and tsql_div, and UPDATE or DELETE with a FROM clause is
 * reshaped into forms the engine accepts. Forms that are not handled throw unsupported();
 * malformed input goes through fail().
 */
#include "Parser.h"

#include <QSet>

namespace standin::sql::parser {

std::shared_ptr<Stmt> Parser::parseStatement() {
    DepthGuard guard(this);
    // Nested statements (IF, WHILE, BEGIN...END) collect their own names;
    // the enclosing statement keeps them too.
    auto outerObjects = std::move(objects);
    // A moved-from vector is valid but unspecified, so it is cleared to make sure this statement
    // starts with no names.
    objects.clear();
    auto st = parseStatementInner();
    // Nested parseStatement calls append their names back into objects, so a statement's list also
    // holds the names of its nested statements.
    st->objects = objects;
    // Read after parsing because parseStatementInner sets it to 100 first; any change made while
    // parsing the statement is what gets recorded.
    st->maxRecursion = maxRecursion;
    outerObjects.insert(outerObjects.end(), objects.begin(), objects.end());
    objects = std::move(outerObjects);
    return st;
}

std::shared_ptr<Stmt> Parser::parseStatementInner() {
    // Per-statement state; every statement, nested ones included, starts from these defaults.
    sysViews = 0;
    cteNames.clear();
    recursion.reset();
    maxRecursion = 100;
    auto st = std::make_shared<Stmt>();
    st->line = peek().line;
    const Token& k = peek();
    // A leading parenthesis can only start a parenthesised query here.
    if (isOp(u"(")) {
        selectStatement(*st);
        return st;
    }
    if (k.type != T::Ident)
        fail();
    const QString kw = k.text.toUpper();
    if (kw == u"WITH") {
        // A common table expression before SELECT, INSERT, UPDATE or DELETE.
        const size_t start = p;
        // parseWith advances past the CTE list and returns its rendered text, which is needed only
        // when a data-change statement follows.
        const QString with = parseWith();
        if (isKw(u"INSERT") || isKw(u"UPDATE") || isKw(u"DELETE")) {
            if (isKw(u"INSERT"))
                insertStatement(*st);
            else if (isKw(u"UPDATE"))
                updateStatement(*st);
            else
                deleteStatement(*st);
            // The rendered CTE text is put in front, so the statement reads "WITH ...
            // INSERT/UPDATE/DELETE ...".
            st->sql = with + st->sql;
        } else {
            // For a SELECT, the position is rewound to WITH so that parseQuery reads the CTE as
            // part of the query.
            p = start;
            selectStatement(*st);
        }
    } else if (kw == u"SELECT")
        selectStatement(*st);
    else if (kw == u"INSERT")
        insertStatement(*st);
    else if (kw == u"UPDATE")
        updateStatement(*st);
    else if (kw == u"DELETE")
        deleteStatement(*st);
    else if (kw == u"DECLARE")
        declareStatement(*st);
    else if (kw == u"SET")
        setStatement(*st);
    else if (kw == u"IF") {
        next();
        st->kind = StmtKind::If;
        // The condition becomes a query yielding 1 or 0; e.g. IF @n > 5 gives "SELECT CASE WHEN
        // <sql of @n > 5> THEN 1 ELSE 0 END".
        st->sql =
            QStringLiteral("SELECT CASE WHEN ") + parseExpr().sql + QStringLiteral(" THEN 1 ELSE 0 END");
        // Taken before the body is parsed, because the nested parseStatementInner resets sysViews
        // to 0.
        st->sysViews = sysViews;
        st->body.push_back(parseStatement());
        // Semicolons may sit between the body and ELSE; with no ELSE the position goes back so the
        // caller's loop consumes them.
        size_t save = p;
        while (acceptOp(u";"))
            ;
        if (acceptKw(u"ELSE"))
            st->elseBody.push_back(parseStatement());
        else
            p = save;
    } else if (kw == u"WHILE") {
        next();
        st->kind = StmtKind::While;
        st->sql =
            QStringLiteral("SELECT CASE WHEN ") + parseExpr().sql + QStringLiteral(" THEN 1 ELSE 0 END");
        st->sysViews = sysViews;
        st->body.push_back(parseStatement());
    } else if (kw == u"BEGIN")
        beginStatement(*st);
    else if (kw == u"RETURN") {
        next();
        st->kind = StmtKind::Return;
        // A value is parsed only when no statement boundary follows; "RETURN SELECT 1" is a bare
        // RETURN followed by a separate SELECT.
        if (!atStatementEnd() || isKw(u"CASE"))
            st->sql = QStringLiteral("SELECT ") + parseExpr().sql;
    } else if (kw == u"RAISERROR") {
        next();
        st->kind = StmtKind::Raiserror;
        expectOp(u"(");
        do
            st->exprs.push_back(QStringLiteral("SELECT ") + parseExpr().sql);
        while (acceptOp(u","));
        expectOp(u")");
        // With fewer than three arguments (message, severity, state) the error is reported as a
        // syntax error near ")".
        if (st->exprs.size() < 3)
            throw syntaxError(QStringLiteral(")"));
        // WITH option names are read and discarded.
        if (acceptKw(u"WITH")) {
            do
                identText();
            while (acceptOp(u","));
        }
    } else if (kw == u"THROW") {
        next();
        st->kind = StmtKind::Throw;
        // THROW alone leaves exprs empty; otherwise exactly three comma-separated expressions are
        // required.
        if (!atStatementEnd()) {
            for (int i = 0; i < 3; ++i) {
                if (i > 0)
                    expectOp(u",");
                st->exprs.push_back(QStringLiteral("SELECT ") + parseExpr().sql);
            }
        }
    } else if (kw == u"WAITFOR") {
        next();
        st->kind = StmtKind::WaitFor;
        // flag is true for WAITFOR TIME and false for WAITFOR DELAY.
        if (acceptKw(u"TIME"))
            st->flag = true;
        else
            expectKw(u"DELAY");
        st->sql = QStringLiteral("SELECT ") + parseExpr().sql;
    } else if (kw == u"PRINT") {
        next();
        st->kind = StmtKind::Print;
        st->sql = QStringLiteral("SELECT ") + parseExpr().sql;
    } else if (kw == u"EXEC" || kw == u"EXECUTE") {
        next();
        execStatement(*st);
    } else if (kw == u"USE") {
        next();
        st->kind = StmtKind::Use;
        st->text = identText();
    } else if (kw == u"COMMIT" || kw == u"ROLLBACK") {
        next();
        st->kind = kw == u"COMMIT" ? StmtKind::Commit : StmtKind::Rollback;
        // The name is optional; a bare COMMIT or ROLLBACK leaves text and sql empty.
        if (acceptKw(u"TRAN") || acceptKw(u"TRANSACTION") || acceptKw(u"WORK"))
            transactionName(*st);
    } else if (kw == u"SAVE") {
        next();
        if (!acceptKw(u"TRAN"))
            expectKw(u"TRANSACTION");
        st->kind = StmtKind::SaveTran;
        transactionName(*st);
        // SAVE TRAN needs a name or a variable, unlike BEGIN, COMMIT and ROLLBACK.
        if (st->text.isEmpty() && st->sql.isEmpty())
            fail();
    } else if (kw == u"BREAK") {
        next();
        st->kind = StmtKind::Break;
    } else if (kw == u"CONTINUE") {
        next();
        st->kind = StmtKind::Continue;
    } else if (kw == u"CREATE" || kw == u"ALTER")
        createStatement(*st);
    else if (kw == u"DROP")
        dropStatement(*st);
    else if (kw == u"TRUNCATE") {
        next();
        expectKw(u"TABLE");
        // TRUNCATE TABLE is run as an unconditional DELETE, marked isDdl.
        st->sql = QStringLiteral("DELETE FROM ") + tableName(nameParts(), true);
        st->isDdl = true;
    } else if (!isReserved() && first) {
        // A procedure name as the first statement of a batch: EXEC is implied.
        execStatement(*st);
    } else {
        fail();
    }
    // OR keeps a flag already stored from an IF or WHILE condition, together with whatever the
    // last parse left set.
    st->sysViews |= sysViews;
    return st;
}

void Parser::transactionName(Stmt& st) {
    // A name (text) or a variable holding one (sql), when given.
    if (peek().type == T::Ident && !isReserved())
        st.text = next().text;
    else if (peek().type == T::Quoted)
        st.text = next().text;
    else if (peek().type == T::Var)
        st.sql = QStringLiteral("SELECT ") + next().text;
}

// BEGIN starts a transaction, a TRY...CATCH pair or a plain block; TRY goes into body and CATCH
// into elseBody.
void Parser::beginStatement(Stmt& st) {
    next();
    if (acceptKw(u"TRAN") || acceptKw(u"TRANSACTION")) {
        st.kind = StmtKind::BeginTran;
        transactionName(st);
        return;
    }
    if (isKw(u"DISTRIBUTED"))
        throw unsupported(peek().text);
    if (acceptKw(u"TRY")) {
        st.kind = StmtKind::TryCatch;
        statementsUntilEnd(st.body, u"TRY");
        // Semicolons are allowed between END TRY and BEGIN CATCH.
        while (acceptOp(u";"))
            ;
        expectKw(u"BEGIN");
        expectKw(u"CATCH");
        statementsUntilEnd(st.elseBody, u"CATCH");
        return;
    }
    st.kind = StmtKind::Block;
    statementsUntilEnd(st.body, {});
}

// Reads statements into out until END, or END followed by endWord when one is given; both words
// are consumed. Running out of tokens first is a syntax error.
void Parser::statementsUntilEnd(std::vector<std::shared_ptr<Stmt>>& out, QStringView endWord) {
    while (true) {
        while (acceptOp(u";"))
            ;
        // With an empty endWord any END closes the block, and only the END itself is consumed.
        if (isKw(u"END") && (endWord.isEmpty() || isKw(endWord, 1))) {
            next();
            if (!endWord.isEmpty())
                next();
            return;
        }
        if (peek().type == T::End)
            fail();
        out.push_back(parseStatement());
    }
}

void Parser::selectStatement(Stmt& st) {
    // The query comes out as variable assignment, SELECT INTO, or a plain result set, checked in
    // that order.
    Query q = parseQuery(true);
    if (!q.assignVars.empty()) {
        st.kind = StmtKind::SelectAssign;
        st.sql = q.sql;
        st.assignVars = q.assignVars;
        return;
    }
    if (!q.intoTable.isEmpty()) {
        // The table is created with the columns' types when the statement runs.
        st.sql = q.sql;
        st.intoTable = q.intoTable;
        st.intoTemp = q.intoTemp;
        st.countsRows = true;
        // Hints and names are copied only without a star, since a star's columns are not known at
        // parse time.
        if (!q.hasStar) {
            st.hasHints = true;
            st.hints = q.hints;
            st.names = q.names;
        }
        return;
    }
    st.sql = q.sql;
    st.isSelect = true;
    if (!q.hasStar) {
        st.hasHints = true;
        st.hints = q.hints;
        st.variables = q.variables;
        st.names = q.names;
    }
}

void Parser::insertStatement(Stmt& st) {
    next();
    acceptKw(u"INTO");
    const std::vector<QString> target = nameParts();
    const QString table = tableName(target, true);
    QString sql = QStringLiteral("INSERT INTO ") + table;
    skipTableHints();
    bool hasColumns = false;
    QStringList columns;
    // "(SELECT" or "(WITH" right after the table is a parenthesised source query, not a column
    // list.
    if (isOp(u"(") && !isKw(u"SELECT", 1) && !isKw(u"WITH", 1)) {
        hasColumns = true;
        next();
        QStringList cols;
        do {
            columns << identText();
            cols << quoteIdent(columns.back());
        } while (acceptOp(u","));
        expectOp(u")");
        sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
    }
    if (acceptKw(u"VALUES")) {
        QStringList rows;
        do {
            expectOp(u"(");
            QStringList vals;
            do {
                const Ex e = parseExpr();
                // A text or a value of unknown type may be a decimal of more
                // digits than a double holds: tsql_store keeps it exact when
                // the column is decimal or money.
                const qsizetype at = vals.size();
                // Wrapped only when a column list names a column at this position; e.g. with
                // columns (a, b) and three values, the third value, at 2, goes in as it is. NULL
                // literals are never wrapped.
                if (at < columns.size() && (!e.hint || e.hint->isText()) && e.sql != u"NULL")
                    vals << QStringLiteral("tsql_store(") + e.sql + QStringLiteral(", ") +
                                quoteString(table) + QStringLiteral(", ") + quoteString(columns.at(at)) +
                                u')';
                else
                    vals << e.sql;
            } while (acceptOp(u","));
            expectOp(u")");
            rows << u'(' + vals.join(QStringLiteral(", ")) + u')';
        } while (acceptOp(u","));
        sql += QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
    } else if (isKw(u"SELECT") || isKw(u"WITH") || isOp(u"(")) {
        Query q = parseQuery(false);
        sql += u' ' + q.sql;
    } else if (acceptKw(u"DEFAULT")) {
        expectKw(u"VALUES");
        sql += QStringLiteral(" DEFAULT VALUES");
    } else if (isKw(u"EXEC") || isKw(u"EXECUTE")) {
        throw unsupported(QStringLiteral("INSERT ... EXEC"));
    } else {
        fail();
    }
    st.sql = sql;
    st.countsRows = true;
    // Without a column list insertRest holds the text after "INSERT INTO <table>", e.g. " VALUES
    // (1, 2)"; skipped table hints are not in sql, so the offset lines up.
    if (!hasColumns && !sql.endsWith(QStringLiteral(" DEFAULT VALUES"))) {
        // Without a column list SQL Server leaves out the identity column;
        // the engine adds the list when the values are one short.
        st.insertTable = table;
        st.insertRest = sql.mid(QStringLiteral("INSERT INTO ").size() + table.size());
    }
}

// Each left side uses only the last name part, so t.c = 1 becomes "c" = 1; += and /= go through
// tsql_add and tsql_div, -= and *= are inlined.
QStringList Parser::setAssignments() {
    QStringList sets;
    do {
        if (peek().type == T::Var)
            throw unsupported(peek().text);
        std::vector<QString> parts = nameParts();
        const QString col = quoteIdent(parts.back());
        const Token& op = peek();
        if (op.type != T::Op)
            fail();
        next();
        Ex e = parseExpr();
        if (op.text == u"=")
            sets << col + QStringLiteral(" = ") + e.sql;
        else if (op.text == u"+=")
            sets << col + QStringLiteral(" = tsql_add(") + col + QStringLiteral(", ") + e.sql + u')';
        else if (op.text == u"-=")
            sets << col + QStringLiteral(" = (") + col + QStringLiteral(" - ") + e.sql + u')';
        else if (op.text == u"*=")
            sets << col + QStringLiteral(" = (") + col + QStringLiteral(" * ") + e.sql + u')';
        else if (op.text == u"/=")
            sets << col + QStringLiteral(" = tsql_div(") + col + QStringLiteral(", ") + e.sql + u')';
        else
            fail();
    } while (acceptOp(u","));
    return sets;
}

// An item with an alias matches only by alias, case-insensitively; an item without one matches by
// table name. Returns the first match or -1.
int Parser::findTarget(const std::vector<FromItem>& items, const QString& target) {
    for (size_t i = 0; i < items.size(); ++i) {
        const FromItem& it = items[i];
        if (!it.alias.isEmpty() ? it.alias.compare(target, Qt::CaseInsensitive) == 0
                                : it.tableName.compare(target, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

void Parser::updateStatement(Stmt& st) {
    next();
    if (isKw(u"TOP"))
        throw unsupported(QStringLiteral("UPDATE TOP"));
    std::vector<QString> target = nameParts();
    skipTableHints();
    expectKw(u"SET");
    const QStringList sets = setAssignments();
    std::vector<FromItem> items;
    if (acceptKw(u"FROM"))
        items = parseFrom();
    QString where;
    if (acceptKw(u"WHERE"))
        where = parseExpr().sql;
    st.countsRows = true;
    if (items.empty()) {
        st.sql = QStringLiteral("UPDATE ") + tableName(target, true) + QStringLiteral(" SET ") +
                 sets.join(QStringLiteral(", ")) +
                 (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        return;
    }
    QStringList conds;
    QString head;
    std::vector<FromItem> rest;
    // Only a one-part target can name a FROM item; a multi-part target is always taken as a table
    // in its own right.
    const int k = target.size() == 1 ? findTarget(items, target.back()) : -1;
    if (k < 0) {
        head = tableName(target, true);
        rest = items;
    } else {
        const FromItem& it = items[size_t(k)];
        // The matched item must have table SQL, and if it is not the first item it must be joined
        // with an inner join.
        if (it.tableSql.isEmpty() || (k > 0 && !it.inner))
            throw unsupported(QStringLiteral("UPDATE ... FROM"));
        head = it.tableSql + (it.alias.isEmpty() ? QString() : QStringLiteral(" AS ") + quoteIdent(it.alias));
        for (size_t i = 0; i < items.size(); ++i)
            if (int(i) != k)
                rest.push_back(items[i]);
    }
    // Inner joins become a comma list with their conditions in WHERE, so that
    // they may refer to the target as SQL Server allows.
    for (size_t i = 0; i < rest.size(); ++i) {
        if (!rest[i].inner)
            throw unsupported(QStringLiteral("UPDATE ... FROM ... OUTER JOIN"));
        if (!rest[i].on.isEmpty())
            conds << rest[i].on;
        rest[i].on.clear();
        rest[i].join = QStringLiteral(", ");
    }
    // When the target is not the first item, its own ON condition is moved into WHERE as well.
    if (k > 0 && !items[size_t(k)].on.isEmpty())
        conds << items[size_t(k)].on;
    // Parenthesised so that an OR in the WHERE does not bind with the AND-ed join conditions.
    if (!where.isEmpty())
        conds << u'(' + where + u')';
    st.sql = QStringLiteral("UPDATE ") + head + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!rest.empty())
        st.sql += QStringLiteral(" FROM ") + joinFrom(rest);
    if (!conds.isEmpty())
        st.sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
}

void Parser::deleteStatement(Stmt& st) {
    next();
    if (isKw(u"TOP"))
        throw unsupported(QStringLiteral("DELETE TOP"));
    // Both DELETE t and DELETE FROM t are read; a second FROM starts the source list.
    acceptKw(u"FROM");
    std::vector<QString> target = nameParts();
    skipTableHints();
    std::vector<FromItem> items;
    if (acceptKw(u"FROM"))
        items = parseFrom();
    QString where;
    if (acceptKw(u"WHERE"))
        where = parseExpr().sql;
    st.countsRows = true;
    if (items.empty()) {
        st.sql = QStringLiteral("DELETE FROM ") + tableName(target, true) +
                 (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
        return;
    }
    // The target must name a FROM item with table SQL; e.g. DELETE a FROM t a JOIN u b ON ...
    // WHERE b.z = 1 becomes DELETE FROM <t> WHERE rowid IN (SELECT "a".rowid FROM <all items>
    // WHERE b.z = 1).
    const int k = target.size() == 1 ? findTarget(items, target.back()) : -1;
    if (k < 0 || items[size_t(k)].tableSql.isEmpty())
        throw unsupported(QStringLiteral("DELETE ... FROM"));
    const FromItem& it = items[size_t(k)];
    const QString ref = quoteIdent(it.alias.isEmpty() ? it.tableName : it.alias);
    st.sql = QStringLiteral("DELETE FROM ") + it.tableSql + QStringLiteral(" WHERE rowid IN (SELECT ") + ref +
             QStringLiteral(".rowid FROM ") + joinFrom(items) +
             (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + u')';
}

void Parser::declareStatement(Stmt& st) {
    next();
    st.kind = StmtKind::Declare;
    // Declarations are parsed as variables, not parameters, so TABLE and CURSOR throw and OUTPUT
    // is not read.
    do
        st.decls.push_back(variableDeclaration(false));
    while (acceptOp(u","));
}

void Parser::setStatement(Stmt& st) {
    next();
    if (peek().type == T::Var) {
        st.kind = StmtKind::SetVar;
        st.var = next().text;
        const Token& op = peek();
        if (op.type != T::Op)
            fail();
        next();
        const QString var = st.var;
        Ex e = parseExpr();
        // = stores the expression's SELECT; compound operators read the current value, e.g. SET @n
        // += 2 gives "SELECT tsql_add(@n, 2)".
        if (op.text == u"=")
            st.sql = QStringLiteral("SELECT ") + e.sql;
        else if (op.text == u"+=")
            st.sql = QStringLiteral("SELECT tsql_add(") + var + QStringLiteral(", ") + e.sql + u')';
        else if (op.text == u"-=")
            st.sql = QStringLiteral("SELECT (") + var + QStringLiteral(" - ") + e.sql + u')';
        else if (op.text == u"*=")
            st.sql = QStringLiteral("SELECT (") + var + QStringLiteral(" * ") + e.sql + u')';
        else if (op.text == u"/=")
            st.sql = QStringLiteral("SELECT tsql_div(") + var + QStringLiteral(", ") + e.sql + u')';
        else
            fail();
        return;
    }
    const QString opt = identText().toUpper();
    if (opt == u"NOCOUNT") {
        st.kind = StmtKind::SetNocount;
        if (acceptKw(u"ON"))
            st.flag = true;
        else if (acceptKw(u"OFF"))
            st.flag = false;
        else
            fail();
        return;
    }
    st.kind = StmtKind::SetOption;
    st.text = opt;
    // The isolation level is checked for validity but not recorded; the statement is kept as a
    // SetOption with text TRANSACTION.
    if (opt == u"TRANSACTION") {
        expectKw(u"ISOLATION");
        expectKw(u"LEVEL");
        if (acceptKw(u"READ")) {
            if (!acceptKw(u"COMMITTED") && !acceptKw(u"UNCOMMITTED"))
                fail();
        } else if (acceptKw(u"REPEATABLE")) {
            expectKw(u"READ");
        } else if (!acceptKw(u"SNAPSHOT") && !acceptKw(u"SERIALIZABLE")) {
            fail();
        }
        return;
    }
    static const QSet<QString> known = [] {
        QSet<QString> w;
        for (const char* k : {"QUOTED_IDENTIFIER",
                              "ANSI_NULLS",
                              "ANSI_WARNINGS",
                              "ANSI_PADDING",
                              "ANSI_NULL_DFLT_ON",
                              "ANSI_NULL_DFLT_OFF",
                              "ANSI_DEFAULTS",
                              "CONCAT_NULL_YIELDS_NULL",
                              "ARITHABORT",
                              "ARITHIGNORE",
                              "NUMERIC_ROUNDABORT",
                              "CURSOR_CLOSE_ON_COMMIT",
                              "IMPLICIT_TRANSACTIONS",
                              "XACT_ABORT",
                              "DATEFIRST",
                              "DATEFORMAT",
                              "LANGUAGE",
                              "TEXTSIZE",
                              "LOCK_TIMEOUT",
                              "DEADLOCK_PRIORITY",
                              "FMTONLY",
                              "NO_BROWSETABLE",
                              "ROWCOUNT",
                              "IDENTITY_INSERT",
                              "QUERY_GOVERNOR_COST_LIMIT",
                              "STATISTICS",
                              "SHOWPLAN_ALL",
                              "SHOWPLAN_TEXT",
                              "SHOWPLAN_XML",
                              "NOEXEC",
                              "PARSEONLY",
                              "FORCEPLAN"})
            w.insert(QString::fromLatin1(k));
        return w;
    }();
    // Names not in the list are reported through makeError with their uppercased spelling.
    if (!known.contains(opt))
        throw makeError(195, 15, QStringLiteral("'%1' is not a recognized SET option.").arg(opt));
    // STATISTICS takes a following word and IDENTITY_INSERT a table name; neither is stored, and
    // exprs stays empty for both.
    if (opt == u"STATISTICS") {
        identText();
    } else if (opt == u"IDENTITY_INSERT") {
        nameParts();
    } else {
        st.exprs.push_back(opt);
        while (acceptOp(u",")) {
            const QString more = identText().toUpper();
            if (!known.contains(more))
                throw makeError(195, 15, QStringLiteral("'%1' is not a recognized SET option.").arg(more));
            st.exprs.push_back(more);
        }
    }
    // The value: ON, OFF, a number, a name or a string.
    acceptOp(u"-");
    const Token& v = peek();
    if (v.type == T::Ident || v.type == T::Num || v.type == T::Str || v.type == T::NStr ||
        v.type == T::Quoted || v.type == T::Var) {
        const QString value = v.text.toUpper();
        // flag is true only for ON, in any case; a number, string or other word gives false.
        st.flag = value == u"ON";
        next();
        // These options are rejected only when switched ON; OFF passes.
        if ((opt == u"FMTONLY" || opt == u"NOEXEC" || opt == u"PARSEONLY" ||
             opt == u"IMPLICIT_TRANSACTIONS" || opt.startsWith(u"SHOWPLAN")) &&
            value == u"ON")
            throw unsupported(QStringLiteral("SET ") + opt + QStringLiteral(" ON"));
        // Only SET ROWCOUNT 0 is accepted.
        if (opt == u"ROWCOUNT" && value != u"0")
            throw unsupported(QStringLiteral("SET ROWCOUNT"));
        return;
    }
    fail();
}

void Parser::execStatement(Stmt& st) {
    // EXEC (expr) runs dynamic SQL; its string is evaluated by the stored SELECT.
    if (isOp(u"(")) {
        next();
        st.kind = StmtKind::ExecDynamic;
        st.sql = QStringLiteral("SELECT ") + parseExpr().sql;
        expectOp(u")");
        return;
    }
    st.kind = StmtKind::Exec;
    // "@ret = proc" records the variable that receives the return value.
    if (peek().type == T::Var && isOp(u"=", 1)) {
        st.returnVar = next().text;
        next();
    }
    if (peek().type == T::Var)
        throw unsupported(QStringLiteral("EXEC ") + peek().text);
    std::vector<QString> parts = nameParts();
    st.procName = parts.back();
    // The database is the third part from the end, e.g. db.dbo.proc gives db; a one- or two-part
    // name leaves it unset.
    if (parts.size() >= 3)
        st.procDatabase = parts[parts.size() - 3];
    if (atStatementEnd())
        return;
    const Token& f = peek();
    // Arguments are read only when the next token can begin one; otherwise the statement ends
    // after the name.
    const bool hasArgs = f.type == T::Var || f.type == T::Num || f.type == T::Str || f.type == T::NStr ||
                         f.type == T::Hex || isOp(u"-") || isOp(u"+") ||
                         (f.type == T::Ident && !isReserved()) || isKw(u"NULL") || isKw(u"DEFAULT") ||
                         f.type == T::Quoted;
    if (!hasArgs)
        return;
    do {
        ExecArg a;
        if (peek().type == T::Var && isOp(u"=", 1)) {
            a.name = next().text;
            next();
        }
        if (acceptKw(u"DEFAULT")) {
            // no value: the declared default
        } else if ((peek().type == T::Ident && !isReserved() && !isOp(u"(", 1) && !isOp(u".", 1)) ||
                   peek().type == T::Quoted) {
            // An unquoted word is a string constant.
            a.valueSql = QStringLiteral("SELECT ") + quoteString(next().text);
        } else {
            const bool var = peek().type == T::Var;
            const QString varName = peek().text;
            // OUTPUT is accepted only when the argument began with a variable, and it is recorded
            // as that variable's name.
            Ex e = parseAdditive();
            a.valueSql = QStringLiteral("SELECT ") + e.sql;
            if (acceptKw(u"OUTPUT") || acceptKw(u"OUT")) {
                if (!var)
                    fail();
                a.outputVar = varName;
            }
        }
        st.args.push_back(a);
    } while (acceptOp(u","));
    // A single WITH option name is read and discarded.
    if (acceptKw(u"WITH"))
        identText();
}

} // namespace standin::sql::parser
