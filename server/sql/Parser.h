#pragma once

#include "BuiltinFunctions.h"
#include "Fragments.h"
#include "Lexer.h"
#include "Translator.h"

// The recursive-descent reader of the engine's T-SQL dialect. Its members are
// defined by topic: Parser.cpp (tokens, batches), ParseStatements.cpp,
// ParseDefinitions.cpp (CREATE/DROP, types), ParseNames.cpp (object names,
// synonyms, system views), ParseQueries.cpp, ParseExpressions.cpp and
// BuiltinFunctions.cpp.
namespace standin::sql::parser {

class Parser {
public:
    Parser(const QString& src, const TranslateContext& ctx)
        : src(src)
        , t(lex(src))
        , ctx(ctx) {}

    StmtList parseBatch();
    std::vector<VarDecl> parseDeclarationList();
    std::vector<QString> nameParts();

private:
    QString src;
    std::vector<Token> t;
    size_t p = 0;
    const TranslateContext& ctx;
    bool first = true;
    unsigned sysViews = 0;
    QStringList cteNames;
    std::vector<std::pair<QString, QString>> objects;
    int synonymDepth = 0;
    int depth = 0;
    // Queries open around the point being read.
    int queryNesting = 0;
    // The recursive common table expression whose body is being read: the
    // top-level terms of the body (at queryNesting == nesting) add each
    // row's recursion level as a hidden last column.
    struct Recursion {
        QString name;
        int nesting = 0;
        QString levelSql; // the level column of the term's reference to the expression
    };
    std::optional<Recursion> recursion;
    // OPTION (MAXRECURSION n) of the statement being read.
    int maxRecursion = 100;

    // ---- tokens
    const Token& peek(size_t k = 0) const {
        const size_t i = std::min(p + k, t.size() - 1);
        return t[i];
    }
    const Token& next() {
        const Token& tok = t[p];
        if (p + 1 < t.size())
            ++p;
        return tok;
    }
    bool isKw(QStringView kw, size_t k = 0) const {
        const Token& tok = peek(k);
        return tok.type == T::Ident && tok.text.compare(kw, Qt::CaseInsensitive) == 0;
    }
    bool isOp(QStringView op, size_t k = 0) const {
        const Token& tok = peek(k);
        return tok.type == T::Op && tok.text == op;
    }
    bool acceptKw(QStringView kw) {
        if (!isKw(kw))
            return false;
        next();
        return true;
    }
    bool acceptOp(QStringView op) {
        if (!isOp(op))
            return false;
        next();
        return true;
    }
    void expectKw(QStringView kw) {
        if (!acceptKw(kw))
            fail();
    }
    void expectOp(QStringView op) {
        if (!acceptOp(op))
            fail();
    }
    bool isReserved(size_t k = 0) const {
        const Token& tok = peek(k);
        return tok.type == T::Ident && reservedWords().contains(tok.text.toUpper());
    }
    [[noreturn]] void fail() const;
    QString identText() {
        if (peek().type != T::Ident && peek().type != T::Quoted)
            fail();
        return next().text;
    }
    bool atStatementEnd() const;
    // "@name [AS] type [= expr]" of DECLARE or, with parameter, of a
    // parameter list, where OUTPUT may follow the type.
    VarDecl variableDeclaration(bool parameter);

    // ---- statements
    std::shared_ptr<Stmt> parseStatement();
    std::shared_ptr<Stmt> parseStatementInner();
    void beginStatement(Stmt& st);

    // Statements up to and including "END" (followed by endWord when given,
    // as in END TRY); an unfinished block is a syntax error.
    void statementsUntilEnd(std::vector<std::shared_ptr<Stmt>>& out, QStringView endWord);
    void selectStatement(Stmt& st);
    void insertStatement(Stmt& st);
    QStringList setAssignments();

    // The FROM item that an UPDATE/DELETE names as its target, or -1.
    static int findTarget(const std::vector<FromItem>& items, const QString& target);
    void updateStatement(Stmt& st);
    void deleteStatement(Stmt& st);
    void declareStatement(Stmt& st);
    void setStatement(Stmt& st);
    void execStatement(Stmt& st);
    void createStatement(Stmt& st);
    // CREATE [OR ALTER] / ALTER PROCEDURE: the header, the body to the end of the batch.
    void procedureDefinition(Stmt& st, size_t start, CreateMode mode);
    void functionDefinition(Stmt& st, size_t start, CreateMode mode);
    void viewDefinition(Stmt& st, size_t start, CreateMode mode);
    // The name of a procedure or function (procName, procDatabase).
    void moduleName(Stmt& st);
    // CREATE/ALTER PROCEDURE or FUNCTION: first in its batch, kind, mode, name.
    void moduleHead(Stmt& st, StmtKind kind, CreateMode mode, const QString& statement);
    // "(@a INT = 1, @b VARCHAR(5) OUTPUT ...)" of a procedure or function into st.decls and st.defaults.
    void parameterList(Stmt& st, bool function);
    // A parameter's default: a constant or NULL.
    Value constantValue();
    QStringList columnList();
    static QString declText(const TypeSpec& t);
    void dropStatement(Stmt& st);
    void skipTableHints();
    void skipParens();

    // ---- types
    // A type name; unsized: the length of VARCHAR/CHAR/BINARY without one
    // (1 in declarations, 30 in CAST and CONVERT, as SQL Server has it).
    TypeSpec parseType(int unsized = 1);

    // ---- names
    QString sysView(const QString& name, const QString& written);
    QString informationSchemaView(const QString& name, const QString& written);

    // Schema of unqualified names: the session's database is SQLite's main;
    // a procedure of another database names its own.
    QString defaultSchema() const;
    QString tableName(const std::vector<QString>& parts, bool forWrite = false);

    // A synonym of the database (the one of unqualified names when empty) resolved to its target.
    std::optional<QString> synonymTarget(const QString& database, const QString& name);
    QString resolveTable(const std::vector<QString>& parts, bool forWrite);

    // ---- queries
    // WITH name [(cols)] AS (query), ... -> "WITH ... " (empty without WITH).
    QString parseWith();
    // True when the body of common table expression cte, starting at the
    // current token, reads cte itself (FROM cte / JOIN cte).
    bool namesItself(const QString& cte) const;
    void parseQueryOptions();

    // scalar: the query is a scalar subquery; its first column gets a name
    // the enclosing query can use.
    Query parseQuery(bool top, bool scalar = false);
    Core parseTerm(bool top, bool scalar = false);

    // ORDER BY terms sort text in Turkish case-insensitive order, as the
    // server's collation does; numbers are not affected by a collation.
    QString orderList();
    bool aliasFollows() const;
    Core parseCore(bool top, bool scalar = false);
    std::vector<FromItem> parseFrom();
    FromItem parseTableSource();

    // ---- expressions
    // Nesting is limited so that no input can exhaust the stack.
    struct DepthGuard {
        Parser* parser;
        explicit DepthGuard(Parser* p)
            : parser(p) {
            if (++parser->depth > 1000)
                throw makeError(
                    191, 15,
                    QStringLiteral("Some part of your SQL statement is nested too deeply. Rewrite the "
                                   "query or break it up into smaller queries."));
        }
        ~DepthGuard() { --parser->depth; }
    };
    Ex parseExpr();
    Ex parseOr();
    Ex parseAnd();
    Ex parseNot();
    Ex parsePredicate();
    Ex parseAdditive();
    static std::optional<TypeSpec> widerNumeric(const Ex& l, const Ex& r);
    void transactionName(Stmt& st);
    static bool exactArithmetic(const Ex& l, const Ex& r);
    static QString arithmeticCall(const char* function, const Ex& l, const Ex& r);
    // A decimal literal as SQLite gets it: as written, or an exact decimal
    // when a double would not hold its digits.
    static QString decimalLiteral(const QString& digits);
    Ex parseMultiplicative();
    Ex parseUnary();
    Ex parsePrimary();
    Ex sysVariable(const QString& name);
    Ex parseCase();
    std::vector<Ex> argList();
    static QString joinArgs(const std::vector<Ex>& args, size_t from = 0);
    [[noreturn]] static void argCount(const QString& name, int n);
    QString datePartArg(const QString& function);
    Ex convertCall(bool isCast, bool isTry);
    QString overClause();
    Ex functionCall(const std::vector<QString>& parts);
    // A call of a built-in: its arguments read as its table entry says.
    Ex builtinCall(const QString& name, const BuiltinFunction& first);
};

} // namespace standin::sql::parser
