/*
 * Batch-level entry points and helpers shared by the statement parsers. parseBatch reads
 * statements until the end of input and clears first after the first one. parseDeclarationList
 * reads a whole parameter list, and variableDeclaration parses one @name and its type. nameParts,
 * fail, atStatementEnd and skipParens handle dotted names, syntax errors, statement boundaries and
 * balanced parentheses.
 */
#include "Parser.h"

#include <QSet>

namespace standin::sql::parser {

StmtList Parser::parseBatch() {
    StmtList out;
    while (true) {
        while (acceptOp(u";"))
            ;
        if (peek().type == T::End)
            break;
        out.push_back(parseStatement());
        first = false;
    }
    return out;
}

std::vector<VarDecl> Parser::parseDeclarationList() {
    std::vector<VarDecl> out;
    // An empty list is allowed; tokens left after the last declaration are a syntax error.
    if (peek().type == T::End)
        return out;
    do
        out.push_back(variableDeclaration(true));
    while (acceptOp(u","));
    if (peek().type != T::End)
        fail();
    return out;
}

VarDecl Parser::variableDeclaration(bool parameter) {
    if (peek().type != T::Var)
        fail();
    VarDecl d;
    d.name = next().text;
    acceptKw(u"AS");
    if (!parameter && (isKw(u"TABLE") || isKw(u"CURSOR")))
        throw unsupported(QStringLiteral("DECLARE ") + peek().text);
    d.type = parseType();
    if (parameter && (acceptKw(u"OUTPUT") || acceptKw(u"OUT")))
        d.output = true;
    if (acceptOp(u"=")) // an initial value, or a parameter's default
        d.initSql = QStringLiteral("SELECT ") + parseExpr().sql;
    return d;
}

std::vector<QString> Parser::nameParts() {
    std::vector<QString> parts;
    if (peek().type != T::Ident && peek().type != T::Quoted)
        fail();
    parts.push_back(next().text);
    while (acceptOp(u".")) {
        // Two dots in a row give an empty part, e.g. db..t gives "db", "", "t".
        if (isOp(u".")) {
            parts.push_back(QString());
            continue;
        }
        if (peek().type != T::Ident && peek().type != T::Quoted)
            fail();
        parts.push_back(next().text);
    }
    return parts;
}

void Parser::fail() const {
    const Token& tok = peek();
    if (tok.type == T::End) {
        // At the end of input the error names the last token consumed, if any.
        const QString last = p > 0 ? t[p - 1].text : QString();
        throw syntaxError(last);
    }
    QString near = tok.text;
    if (tok.type == T::Str || tok.type == T::NStr)
        near = tok.text;
    SqlMessage m = syntaxError(near);
    m.line = tok.line;
    throw m;
}

bool Parser::atStatementEnd() const {
    const Token& tok = peek();
    if (tok.type == T::End || isOp(u";"))
        return true;
    if (tok.type != T::Ident)
        return false;
    // A value ends before any of these words, as they begin a new statement.
    static const QSet<QString> starts = [] {
        QSet<QString> w;
        for (const char* k : {"SELECT",   "INSERT", "UPDATE",   "DELETE",    "SET",     "DECLARE", "IF",
                              "ELSE",     "WHILE",  "BEGIN",    "END",       "RETURN",  "EXEC",    "EXECUTE",
                              "WITH",     "USE",    "PRINT",    "RAISERROR", "THROW",   "CREATE",  "DROP",
                              "TRUNCATE", "COMMIT", "ROLLBACK", "BREAK",     "CONTINUE"})
            w.insert(QString::fromLatin1(k));
        return w;
    }();
    return starts.contains(tok.text.toUpper());
}

// Consumes everything up to and including the ")" that matches the opening "(".
void Parser::skipParens() {
    expectOp(u"(");
    int depth = 1;
    while (depth > 0) {
        if (peek().type == T::End)
            fail();
        if (isOp(u"("))
            ++depth;
        else if (isOp(u")"))
            --depth;
        next();
    }
}

} // namespace standin::sql::parser
