#include "Translator.h"

#include <QSet>

namespace standin::sql {

namespace {

enum class T { End, Ident, Quoted, Var, SysVar, Str, NStr, Num, Hex, Op };

struct Token {
    T type = T::End;
    QString text; // identifier, decoded string, operator, number
    int line = 1;
    bool isInt = false;
};

SqlMessage syntaxError(const QString& near) {
    return makeError(102, 15, QStringLiteral("Incorrect syntax near '%1'.").arg(near));
}

SqlMessage unsupported(const QString& what) {
    return makeError(
        102, 15,
        QStringLiteral("Incorrect syntax near '%1'. This construct is not supported by the server.")
            .arg(what));
}

bool identStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'#';
}

bool identPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@';
}

std::vector<Token> lex(const QString& s) {
    std::vector<Token> out;
    out.reserve(s.size() / 4 + 4);
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = s.size();
    auto push = [&](T type, QString text, bool isInt = false) {
        out.push_back(Token{type, std::move(text), line, isInt});
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'\n') {
            ++line;
            ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
            while (i < n && s[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
            int depth = 1;
            i += 2;
            while (i < n && depth > 0) {
                if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (s[i] == u'*' && i + 1 < n && s[i + 1] == u'/') {
                    --depth;
                    i += 2;
                } else {
                    if (s[i] == u'\n')
                        ++line;
                    ++i;
                }
            }
            if (depth > 0)
                throw makeError(113, 15, QStringLiteral("Missing end comment mark '*/'."));
            continue;
        }
        if (c == u'\'' || ((c == u'N' || c == u'n') && i + 1 < n && s[i + 1] == u'\'')) {
            const bool national = c != u'\'';
            i += national ? 2 : 1;
            QString text;
            bool closed = false;
            const int startLine = line;
            while (i < n) {
                if (s[i] == u'\'') {
                    if (i + 1 < n && s[i + 1] == u'\'') {
                        text.append(u'\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                if (s[i] == u'\n')
                    ++line;
                text.append(s[i++]);
            }
            if (!closed)
                throw makeError(
                    105, 15,
                    QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(text));
            out.push_back(Token{national ? T::NStr : T::Str, text, startLine, false});
            continue;
        }
        if (c == u'[' || c == u'"') {
            const QChar close = c == u'[' ? QChar(u']') : QChar(u'"');
            ++i;
            QString text;
            bool closed = false;
            while (i < n) {
                if (s[i] == close) {
                    if (i + 1 < n && s[i + 1] == close) {
                        text.append(close);
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                text.append(s[i++]);
            }
            if (!closed)
                throw makeError(
                    105, 15,
                    QStringLiteral("Unclosed quotation mark after the character string '%1'.").arg(text));
            push(T::Quoted, text);
            continue;
        }
        if (c == u'@') {
            qsizetype j = i + 1;
            const bool sys = j < n && s[j] == u'@';
            if (sys)
                ++j;
            while (j < n && identPart(s[j]))
                ++j;
            if (j == i + 1 + (sys ? 1 : 0))
                throw syntaxError(QStringLiteral("@"));
            push(sys ? T::SysVar : T::Var, s.mid(i, j - i));
            i = j;
            continue;
        }
        if (c == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
            qsizetype j = i + 2;
            while (j < n && isxdigit(s[j].toLatin1()))
                ++j;
            push(T::Hex, s.mid(i + 2, j - i - 2));
            i = j;
            continue;
        }
        if (c.isDigit() || (c == u'.' && i + 1 < n && s[i + 1].isDigit())) {
            qsizetype j = i;
            bool isInt = true;
            while (j < n && s[j].isDigit())
                ++j;
            if (j < n && s[j] == u'.') {
                isInt = false;
                ++j;
                while (j < n && s[j].isDigit())
                    ++j;
            }
            if (j < n && (s[j] == u'e' || s[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (s[k] == u'+' || s[k] == u'-'))
                    ++k;
                if (k < n && s[k].isDigit()) {
                    isInt = false;
                    j = k;
                    while (j < n && s[j].isDigit())
                        ++j;
                }
            }
            QString text = s.mid(i, j - i);
            if (text.startsWith(u'.'))
                text.prepend(u'0');
            if (text.endsWith(u'.'))
                text.append(u'0');
            push(T::Num, text, isInt);
            i = j;
            continue;
        }
        if (identStart(c)) {
            qsizetype j = i + 1;
            while (j < n && identPart(s[j]))
                ++j;
            push(T::Ident, s.mid(i, j - i));
            i = j;
            continue;
        }
        static const char* two[] = {"<=", ">=", "<>", "!=", "!<", "!>", "+=", "-=", "*=", "/=", "::"};
        bool matched = false;
        if (i + 1 < n) {
            for (const char* op : two) {
                if (s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1])) {
                    push(T::Op, QString::fromLatin1(op, 2));
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        if (QStringView(u"(),.;+-*/%=<>&|^~").contains(c)) {
            push(T::Op, QString(c));
            ++i;
            continue;
        }
        throw syntaxError(QString(c));
    }
    out.push_back(Token{T::End, QString(), line, false});
    return out;
}

const QSet<QString>& reservedWords() {
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char* k :
             {"SELECT",   "FROM",      "WHERE",    "GROUP",       "ORDER",       "HAVING",  "UNION",
              "EXCEPT",   "INTERSECT", "INSERT",   "UPDATE",      "DELETE",      "SET",     "DECLARE",
              "IF",       "ELSE",      "WHILE",    "BEGIN",       "END",         "RETURN",  "EXEC",
              "EXECUTE",  "INTO",      "ON",       "JOIN",        "INNER",       "LEFT",    "RIGHT",
              "FULL",     "OUTER",     "CROSS",    "AND",         "OR",          "NOT",     "AS",
              "WITH",     "USE",       "PRINT",    "RAISERROR",   "THROW",       "CREATE",  "DROP",
              "TRUNCATE", "COMMIT",    "ROLLBACK", "WHEN",        "THEN",        "CASE",    "BREAK",
              "CONTINUE", "BY",        "OPTION",   "VALUES",      "IS",          "NULL",    "IN",
              "LIKE",     "BETWEEN",   "EXISTS",   "ALL",         "DISTINCT",    "TOP",     "FOR",
              "APPLY",    "ALTER",     "GOTO",     "OVER",        "OFFSET",      "FETCH",   "ESCAPE",
              "COLLATE",  "SAVE",      "DEFAULT",  "TRAN",        "TRANSACTION", "WAITFOR", "OUTPUT",
              "OUT",      "PIVOT",     "UNPIVOT",  "TABLESAMPLE", "KILL",        "GRANT",   "REVOKE",
              "DENY",     "MERGE",     "BULK",     "CURSOR",      "OPEN",        "CLOSE",   "DEALLOCATE"})
            w.insert(QString::fromLatin1(k));
        return w;
    }();
    return words;
}

// Wraps text in the quote character, doubling the quote inside.
QString quoted(const QString& text, QChar quote) {
    QString out;
    out.reserve(text.size() + 2);
    out.append(quote);
    for (QChar c : text) {
        if (c == quote)
            out.append(quote);
        out.append(c);
    }
    out.append(quote);
    return out;
}

QString quoteIdent(const QString& name) {
    return quoted(name, u'"');
}

QString quoteString(const QString& text) {
    return quoted(text, u'\'');
}

struct Ex {
    QString sql;
    std::optional<TypeSpec> hint;
    bool isColumn = false;
    QString name{}; // of a column reference
    bool numeric() const {
        if (!hint)
            return false;
        switch (hint->type) {
        case SqlType::Bit:
        case SqlType::TinyInt:
        case SqlType::SmallInt:
        case SqlType::Int:
        case SqlType::BigInt:
        case SqlType::Real:
        case SqlType::Float:
        case SqlType::Decimal:
        case SqlType::Money:
            return true;
        default:
            return false;
        }
    }
    bool text() const { return hint && hint->isText(); }
};

TypeSpec spec(SqlType type, int length = 4000) {
    TypeSpec t;
    t.type = type;
    t.length = length;
    return t;
}

struct FromItem {
    QString join; // "" for the first, ", ", " JOIN ", " LEFT JOIN " ...
    QString source;
    QString on;
    QString alias; // as written
    QString tableSql;
    QString tableName; // last name part of a plain table
    bool inner = true;
};

QString joinFrom(const std::vector<FromItem>& items, size_t first = 0) {
    QString out;
    for (size_t i = first; i < items.size(); ++i) {
        const FromItem& it = items[i];
        if (i != first)
            out += it.join;
        out += it.source;
        if (!it.on.isEmpty() && i != first)
            out += QStringLiteral(" ON ") + it.on;
    }
    return out;
}

struct Core {
    QString sql;
    QString limit;
    QString firstName; // how an enclosing query names the first column; empty: unknown
    std::vector<std::optional<TypeSpec>> hints;
    std::vector<std::optional<QString>> names;
    bool hasStar = false;
    std::vector<QString> assignVars;
    bool hasValueItems = false;
    QString intoTable;
    bool intoTemp = false;
};

struct Query {
    QString sql;
    QString firstName;
    std::vector<std::optional<TypeSpec>> hints;
    std::vector<std::optional<QString>> names;
    bool hasStar = false;
    std::vector<QString> assignVars;
    QString intoTable;
    bool intoTemp = false;
};

QString canonicalDatePart(const QString& raw) {
    const QString p = raw.toLower();
    static const std::vector<std::pair<QString, QStringList>> parts = {
        {QStringLiteral("year"), {QStringLiteral("yy"), QStringLiteral("yyyy")}},
        {QStringLiteral("quarter"), {QStringLiteral("qq"), QStringLiteral("q")}},
        {QStringLiteral("month"), {QStringLiteral("mm"), QStringLiteral("m")}},
        {QStringLiteral("dayofyear"), {QStringLiteral("dy"), QStringLiteral("y")}},
        {QStringLiteral("day"), {QStringLiteral("dd"), QStringLiteral("d")}},
        {QStringLiteral("week"), {QStringLiteral("wk"), QStringLiteral("ww")}},
        {QStringLiteral("weekday"), {QStringLiteral("dw"), QStringLiteral("w")}},
        {QStringLiteral("hour"), {QStringLiteral("hh")}},
        {QStringLiteral("minute"), {QStringLiteral("mi"), QStringLiteral("n")}},
        {QStringLiteral("second"), {QStringLiteral("ss"), QStringLiteral("s")}},
        {QStringLiteral("millisecond"), {QStringLiteral("ms")}},
    };
    for (const auto& [name, aliases] : parts)
        if (p == name || aliases.contains(p))
            return name;
    return QString();
}

class Parser {
public:
    Parser(const QString& src, const TranslateContext& ctx)
        : t(lex(src))
        , ctx(ctx) {}

    StmtList parseBatch() {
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

    std::vector<VarDecl> parseDeclarationList() {
        std::vector<VarDecl> out;
        if (peek().type == T::End)
            return out;
        do {
            if (peek().type != T::Var)
                fail();
            VarDecl d;
            d.name = next().text;
            acceptKw(u"AS");
            d.type = parseType();
            if (acceptKw(u"OUTPUT") || acceptKw(u"OUT"))
                d.output = true;
            if (acceptOp(u"=")) // default value in a declaration list
                d.initSql = QStringLiteral("SELECT ") + parseExpr().sql;
            out.push_back(d);
        } while (acceptOp(u","));
        if (peek().type != T::End)
            fail();
        return out;
    }

    std::vector<QString> nameParts() {
        std::vector<QString> parts;
        if (peek().type != T::Ident && peek().type != T::Quoted)
            fail();
        parts.push_back(next().text);
        while (acceptOp(u".")) {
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

private:
    std::vector<Token> t;
    size_t p = 0;
    const TranslateContext& ctx;
    bool first = true;
    unsigned sysViews = 0;
    QStringList cteNames;
    std::vector<std::pair<QString, QString>> objects;
    int synonymDepth = 0;
    int depth = 0;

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
    [[noreturn]] void fail() const {
        const Token& tok = peek();
        if (tok.type == T::End) {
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
    QString identText() {
        if (peek().type != T::Ident && peek().type != T::Quoted)
            fail();
        return next().text;
    }
    bool atStatementEnd() const {
        const Token& tok = peek();
        if (tok.type == T::End || isOp(u";"))
            return true;
        if (tok.type != T::Ident)
            return false;
        static const QSet<QString> starts = [] {
            QSet<QString> w;
            for (const char* k :
                 {"SELECT",   "INSERT", "UPDATE",   "DELETE",    "SET",     "DECLARE", "IF",
                  "ELSE",     "WHILE",  "BEGIN",    "END",       "RETURN",  "EXEC",    "EXECUTE",
                  "WITH",     "USE",    "PRINT",    "RAISERROR", "THROW",   "CREATE",  "DROP",
                  "TRUNCATE", "COMMIT", "ROLLBACK", "BREAK",     "CONTINUE"})
                w.insert(QString::fromLatin1(k));
            return w;
        }();
        return starts.contains(tok.text.toUpper());
    }

    // ---- statements
    std::shared_ptr<Stmt> parseStatement() {
        DepthGuard guard(this);
        // Nested statements (IF, WHILE, BEGIN...END) collect their own names;
        // the enclosing statement keeps them too.
        auto outerObjects = std::move(objects);
        objects.clear();
        auto st = parseStatementInner();
        st->objects = objects;
        outerObjects.insert(outerObjects.end(), objects.begin(), objects.end());
        objects = std::move(outerObjects);
        return st;
    }

    std::shared_ptr<Stmt> parseStatementInner() {
        sysViews = 0;
        cteNames.clear();
        auto st = std::make_shared<Stmt>();
        st->line = peek().line;
        const Token& k = peek();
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
            const QString with = parseWith();
            if (isKw(u"INSERT") || isKw(u"UPDATE") || isKw(u"DELETE")) {
                if (isKw(u"INSERT"))
                    insertStatement(*st);
                else if (isKw(u"UPDATE"))
                    updateStatement(*st);
                else
                    deleteStatement(*st);
                st->sql = with + st->sql;
            } else {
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
            st->sql =
                QStringLiteral("SELECT CASE WHEN ") + parseExpr().sql + QStringLiteral(" THEN 1 ELSE 0 END");
            st->sysViews = sysViews;
            st->body.push_back(parseStatement());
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
            if (st->exprs.size() < 3)
                throw syntaxError(QStringLiteral(")"));
            if (acceptKw(u"WITH")) {
                do
                    identText();
                while (acceptOp(u","));
            }
        } else if (kw == u"THROW") {
            next();
            st->kind = StmtKind::Throw;
            if (!atStatementEnd()) {
                for (int i = 0; i < 3; ++i) {
                    if (i > 0)
                        expectOp(u",");
                    st->exprs.push_back(QStringLiteral("SELECT ") + parseExpr().sql);
                }
            }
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
            if (acceptKw(u"TRAN") || acceptKw(u"TRANSACTION") || acceptKw(u"WORK")) {
                if ((peek().type == T::Ident && !isReserved()) || peek().type == T::Var)
                    next();
            }
        } else if (kw == u"BREAK") {
            next();
            st->kind = StmtKind::Break;
        } else if (kw == u"CONTINUE") {
            next();
            st->kind = StmtKind::Continue;
        } else if (kw == u"CREATE")
            createStatement(*st);
        else if (kw == u"DROP")
            dropStatement(*st);
        else if (kw == u"TRUNCATE") {
            next();
            expectKw(u"TABLE");
            st->sql = QStringLiteral("DELETE FROM ") + tableName(nameParts(), true);
            st->isDdl = true;
        } else if (!isReserved() && first) {
            // A procedure name as the first statement of a batch: EXEC is implied.
            execStatement(*st);
        } else {
            fail();
        }
        st->sysViews |= sysViews;
        return st;
    }

    void beginStatement(Stmt& st) {
        next();
        if (acceptKw(u"TRAN") || acceptKw(u"TRANSACTION")) {
            st.kind = StmtKind::BeginTran;
            if ((peek().type == T::Ident && !isReserved()) || peek().type == T::Var)
                next();
            return;
        }
        if (isKw(u"DISTRIBUTED"))
            throw unsupported(peek().text);
        if (acceptKw(u"TRY")) {
            st.kind = StmtKind::TryCatch;
            statementsUntilEnd(st.body, u"TRY");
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

    // Statements up to and including "END" (followed by endWord when given,
    // as in END TRY); an unfinished block is a syntax error.
    void statementsUntilEnd(std::vector<std::shared_ptr<Stmt>>& out, QStringView endWord) {
        while (true) {
            while (acceptOp(u";"))
                ;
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

    void selectStatement(Stmt& st) {
        Query q = parseQuery(true);
        if (!q.assignVars.empty()) {
            st.kind = StmtKind::SelectAssign;
            st.sql = q.sql;
            st.assignVars = q.assignVars;
            return;
        }
        if (!q.intoTable.isEmpty()) {
            st.sql = QStringLiteral("CREATE ") + (q.intoTemp ? QStringLiteral("TEMP ") : QString()) +
                     QStringLiteral("TABLE ") + q.intoTable + QStringLiteral(" AS ") + q.sql;
            st.countsRows = true;
            return;
        }
        st.sql = q.sql;
        st.isSelect = true;
        if (!q.hasStar) {
            st.hasHints = true;
            st.hints = q.hints;
            st.names = q.names;
        }
    }

    void insertStatement(Stmt& st) {
        next();
        acceptKw(u"INTO");
        const std::vector<QString> target = nameParts();
        const QString table = tableName(target, true);
        QString sql = QStringLiteral("INSERT INTO ") + table;
        skipTableHints();
        bool hasColumns = false;
        if (isOp(u"(") && !isKw(u"SELECT", 1) && !isKw(u"WITH", 1)) {
            hasColumns = true;
            next();
            QStringList cols;
            do
                cols << quoteIdent(identText());
            while (acceptOp(u","));
            expectOp(u")");
            sql += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
        }
        if (acceptKw(u"VALUES")) {
            QStringList rows;
            do {
                expectOp(u"(");
                QStringList vals;
                do
                    vals << parseExpr().sql;
                while (acceptOp(u","));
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
        if (!hasColumns && !sql.endsWith(QStringLiteral(" DEFAULT VALUES"))) {
            // Without a column list SQL Server leaves out the identity column;
            // the engine adds the list when the values are one short.
            st.insertTable = table;
            st.insertRest = sql.mid(QStringLiteral("INSERT INTO ").size() + table.size());
        }
    }

    QStringList setAssignments() {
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

    // The FROM item that an UPDATE/DELETE names as its target, or -1.
    static int findTarget(const std::vector<FromItem>& items, const QString& target) {
        for (size_t i = 0; i < items.size(); ++i) {
            const FromItem& it = items[i];
            if (!it.alias.isEmpty() ? it.alias.compare(target, Qt::CaseInsensitive) == 0
                                    : it.tableName.compare(target, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    void updateStatement(Stmt& st) {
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
        const int k = target.size() == 1 ? findTarget(items, target.back()) : -1;
        if (k < 0) {
            head = tableName(target, true);
            rest = items;
        } else {
            const FromItem& it = items[size_t(k)];
            if (it.tableSql.isEmpty() || (k > 0 && !it.inner))
                throw unsupported(QStringLiteral("UPDATE ... FROM"));
            head = it.tableSql +
                   (it.alias.isEmpty() ? QString() : QStringLiteral(" AS ") + quoteIdent(it.alias));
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
        if (k > 0 && !items[size_t(k)].on.isEmpty())
            conds << items[size_t(k)].on;
        if (!where.isEmpty())
            conds << u'(' + where + u')';
        st.sql = QStringLiteral("UPDATE ") + head + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
        if (!rest.empty())
            st.sql += QStringLiteral(" FROM ") + joinFrom(rest);
        if (!conds.isEmpty())
            st.sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    }

    void deleteStatement(Stmt& st) {
        next();
        if (isKw(u"TOP"))
            throw unsupported(QStringLiteral("DELETE TOP"));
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
        const int k = target.size() == 1 ? findTarget(items, target.back()) : -1;
        if (k < 0 || items[size_t(k)].tableSql.isEmpty())
            throw unsupported(QStringLiteral("DELETE ... FROM"));
        const FromItem& it = items[size_t(k)];
        const QString ref = quoteIdent(it.alias.isEmpty() ? it.tableName : it.alias);
        st.sql = QStringLiteral("DELETE FROM ") + it.tableSql + QStringLiteral(" WHERE rowid IN (SELECT ") +
                 ref + QStringLiteral(".rowid FROM ") + joinFrom(items) +
                 (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where) + u')';
    }

    void declareStatement(Stmt& st) {
        next();
        st.kind = StmtKind::Declare;
        do {
            if (peek().type != T::Var)
                fail();
            VarDecl d;
            d.name = next().text;
            acceptKw(u"AS");
            if (isKw(u"TABLE") || isKw(u"CURSOR"))
                throw unsupported(QStringLiteral("DECLARE ") + peek().text);
            d.type = parseType();
            if (acceptOp(u"="))
                d.initSql = QStringLiteral("SELECT ") + parseExpr().sql;
            st.decls.push_back(d);
        } while (acceptOp(u","));
    }

    void setStatement(Stmt& st) {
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
        if (!known.contains(opt))
            throw makeError(195, 15, QStringLiteral("'%1' is not a recognized SET option.").arg(opt));
        if (opt == u"STATISTICS") {
            identText();
        } else if (opt == u"IDENTITY_INSERT") {
            nameParts();
        } else {
            while (acceptOp(u",")) {
                const QString more = identText().toUpper();
                if (!known.contains(more))
                    throw makeError(195, 15,
                                    QStringLiteral("'%1' is not a recognized SET option.").arg(more));
            }
        }
        // The value: ON, OFF, a number, a name or a string.
        acceptOp(u"-");
        const Token& v = peek();
        if (v.type == T::Ident || v.type == T::Num || v.type == T::Str || v.type == T::NStr ||
            v.type == T::Quoted || v.type == T::Var) {
            const QString value = v.text.toUpper();
            next();
            if ((opt == u"FMTONLY" || opt == u"NOEXEC" || opt == u"PARSEONLY" ||
                 opt == u"IMPLICIT_TRANSACTIONS" || opt.startsWith(u"SHOWPLAN")) &&
                value == u"ON")
                throw unsupported(QStringLiteral("SET ") + opt + QStringLiteral(" ON"));
            if (opt == u"ROWCOUNT" && value != u"0")
                throw unsupported(QStringLiteral("SET ROWCOUNT"));
            return;
        }
        fail();
    }

    void execStatement(Stmt& st) {
        if (isOp(u"(")) {
            next();
            st.kind = StmtKind::ExecDynamic;
            st.sql = QStringLiteral("SELECT ") + parseExpr().sql;
            expectOp(u")");
            return;
        }
        st.kind = StmtKind::Exec;
        if (peek().type == T::Var && isOp(u"=", 1)) {
            st.returnVar = next().text;
            next();
        }
        if (peek().type == T::Var)
            throw unsupported(QStringLiteral("EXEC ") + peek().text);
        std::vector<QString> parts = nameParts();
        st.procName = parts.back();
        if (parts.size() >= 3)
            st.procDatabase = parts[parts.size() - 3];
        if (atStatementEnd())
            return;
        const Token& f = peek();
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
        if (acceptKw(u"WITH"))
            identText();
    }

    void createStatement(Stmt& st) {
        next();
        st.isDdl = true;
        if (acceptKw(u"SYNONYM")) {
            st.kind = StmtKind::CreateSynonym;
            st.text = nameParts().back();
            expectKw(u"FOR");
            QStringList target;
            for (const QString& part : nameParts())
                target << part;
            st.sql = target.join(u'.');
            return;
        }
        bool unique = false;
        if (acceptKw(u"UNIQUE"))
            unique = true;
        acceptKw(u"NONCLUSTERED") || acceptKw(u"CLUSTERED");
        if (acceptKw(u"INDEX")) {
            const QString name = identText();
            expectKw(u"ON");
            std::vector<QString> parts = nameParts();
            QString table = tableName(parts, true);
            // SQLite names the index's schema instead of the table's.
            QString schema;
            const qsizetype dot = table.indexOf(QStringLiteral("\"."));
            if (table.startsWith(QStringLiteral("main.")))
                schema = QStringLiteral("main.");
            else if (dot > 0)
                schema = table.left(dot + 2);
            const QString bare = quoteIdent(parts.back());
            expectOp(u"(");
            QStringList cols;
            do {
                QString c = quoteIdent(identText());
                if (acceptKw(u"DESC"))
                    c += QStringLiteral(" DESC");
                else
                    acceptKw(u"ASC");
                cols << c;
            } while (acceptOp(u","));
            expectOp(u")");
            st.sql = QStringLiteral("CREATE ") + (unique ? QStringLiteral("UNIQUE ") : QString()) +
                     QStringLiteral("INDEX ") + schema + quoteIdent(name) + QStringLiteral(" ON ") + bare +
                     QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
            return;
        }
        if (unique || !acceptKw(u"TABLE"))
            throw unsupported(QStringLiteral("CREATE ") + peek().text);
        std::vector<QString> parts = nameParts();
        const bool temp = parts.back().startsWith(u'#');
        const QString table = tableName(parts, true);
        expectOp(u"(");
        QStringList defs;
        QString identityColumn;
        std::vector<std::pair<QString, QStringList>> pkConstraints; // index in defs -> columns
        do {
            if (isKw(u"CONSTRAINT") || isKw(u"PRIMARY") || isKw(u"UNIQUE") || isKw(u"FOREIGN") ||
                isKw(u"CHECK")) {
                QString def;
                if (acceptKw(u"CONSTRAINT"))
                    def = QStringLiteral("CONSTRAINT ") + quoteIdent(identText()) + u' ';
                if (acceptKw(u"PRIMARY")) {
                    expectKw(u"KEY");
                    acceptKw(u"CLUSTERED") || acceptKw(u"NONCLUSTERED");
                    QStringList cols = columnList();
                    pkConstraints.push_back({QString::number(defs.size()), cols});
                    QStringList quoted;
                    for (const QString& c : cols)
                        quoted << quoteIdent(c);
                    def += QStringLiteral("PRIMARY KEY (") + quoted.join(QStringLiteral(", ")) + u')';
                } else if (acceptKw(u"UNIQUE")) {
                    acceptKw(u"CLUSTERED") || acceptKw(u"NONCLUSTERED");
                    QStringList quoted;
                    for (const QString& c : columnList())
                        quoted << quoteIdent(c);
                    def += QStringLiteral("UNIQUE (") + quoted.join(QStringLiteral(", ")) + u')';
                } else if (acceptKw(u"CHECK")) {
                    expectOp(u"(");
                    def += QStringLiteral("CHECK (") + parseExpr().sql + u')';
                    expectOp(u")");
                } else {
                    throw unsupported(peek().text);
                }
                defs << def;
                continue;
            }
            const QString col = identText();
            const TypeSpec type = parseType();
            QString def = quoteIdent(col) + u' ' + declText(type);
            while (!isOp(u",") && !isOp(u")")) {
                if (acceptKw(u"IDENTITY")) {
                    if (acceptOp(u"(")) {
                        while (!acceptOp(u")"))
                            next();
                    }
                    identityColumn = col;
                    def = quoteIdent(col) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
                } else if (acceptKw(u"NOT")) {
                    expectKw(u"NULL");
                    def += QStringLiteral(" NOT NULL");
                } else if (acceptKw(u"NULL")) {
                } else if (acceptKw(u"PRIMARY")) {
                    expectKw(u"KEY");
                    acceptKw(u"CLUSTERED") || acceptKw(u"NONCLUSTERED");
                    if (identityColumn != col)
                        def += QStringLiteral(" PRIMARY KEY");
                } else if (acceptKw(u"UNIQUE")) {
                    def += QStringLiteral(" UNIQUE");
                } else if (acceptKw(u"DEFAULT")) {
                    def += QStringLiteral(" DEFAULT (") + parsePrimary().sql + u')';
                } else if (acceptKw(u"COLLATE")) {
                    identText();
                    def += QStringLiteral(" COLLATE TURKISH_CI_AS");
                } else if (acceptKw(u"CONSTRAINT")) {
                    identText();
                } else {
                    fail();
                }
            }
            defs << def;
        } while (acceptOp(u","));
        expectOp(u")");
        if (!identityColumn.isEmpty()) {
            // A primary key on the identity column alone is already there.
            for (auto it = pkConstraints.rbegin(); it != pkConstraints.rend(); ++it)
                if (it->second.size() == 1 && it->second[0].compare(identityColumn, Qt::CaseInsensitive) == 0)
                    defs.removeAt(it->first.toInt());
        }
        st.sql = QStringLiteral("CREATE ") + (temp ? QStringLiteral("TEMP ") : QString()) +
                 QStringLiteral("TABLE ") + (temp ? quoteIdent(parts.back()) : table) + QStringLiteral(" (") +
                 defs.join(QStringLiteral(", ")) + u')';
    }

    QStringList columnList() {
        QStringList cols;
        expectOp(u"(");
        do {
            cols << identText();
            acceptKw(u"ASC") || acceptKw(u"DESC");
        } while (acceptOp(u","));
        expectOp(u")");
        return cols;
    }

    static QString declText(const TypeSpec& t) {
        QString name = typeName(t.type).toUpper();
        if (t.type == SqlType::Decimal)
            return QStringLiteral("DECIMAL(%1,%2)").arg(t.precision).arg(t.scale);
        if (t.isText() || t.type == SqlType::VarBinary)
            return name + u'(' + QString::number(t.length < 0 ? -1 : t.length) + u')';
        return name;
    }

    void dropStatement(Stmt& st) {
        next();
        st.isDdl = true;
        if (acceptKw(u"SYNONYM")) {
            st.kind = StmtKind::DropSynonym;
            if (acceptKw(u"IF"))
                expectKw(u"EXISTS");
            st.text = nameParts().back();
            return;
        }
        QString what;
        if (acceptKw(u"TABLE"))
            what = QStringLiteral("TABLE");
        else if (acceptKw(u"INDEX"))
            what = QStringLiteral("INDEX");
        else
            throw unsupported(QStringLiteral("DROP ") + peek().text);
        bool ifExists = false;
        if (acceptKw(u"IF")) {
            expectKw(u"EXISTS");
            ifExists = true;
        }
        std::vector<QString> parts = nameParts();
        if (what == u"INDEX") {
            if (acceptKw(u"ON"))
                nameParts();
            st.sql = QStringLiteral("DROP INDEX ") + (ifExists ? QStringLiteral("IF EXISTS ") : QString()) +
                     quoteIdent(parts.back());
            return;
        }
        if (isOp(u","))
            throw unsupported(QStringLiteral("DROP TABLE a, b"));
        QString name = tableName(parts, true);
        if (parts.back().startsWith(u'#'))
            name = QStringLiteral("temp.") + name;
        st.sql = QStringLiteral("DROP TABLE ") + (ifExists ? QStringLiteral("IF EXISTS ") : QString()) + name;
    }

    void skipTableHints() {
        if (isKw(u"WITH") && isOp(u"(", 1)) {
            next();
            skipParens();
        } else if (isOp(u"(") && isKw(u"NOLOCK", 1)) {
            skipParens();
        }
    }
    void skipParens() {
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

    // ---- types
    // A type name; unsized: the length of VARCHAR/CHAR/BINARY without one
    // (1 in declarations, 30 in CAST and CONVERT, as SQL Server has it).
    TypeSpec parseType(int unsized = 1) {
        const QString name = identText();
        int a1 = -1;
        int a2 = -1;
        if (acceptOp(u"(")) {
            if (acceptKw(u"MAX"))
                a1 = -2;
            else if (peek().type == T::Num)
                a1 = next().text.toInt();
            else
                fail();
            if (acceptOp(u",")) {
                if (peek().type != T::Num)
                    fail();
                a2 = next().text.toInt();
            }
            expectOp(u")");
        }
        auto type = typeFromName(name, a1, a2);
        if (!type)
            throw makeError(
                2715, 16,
                QStringLiteral("Column, parameter, or variable #1: Cannot find data type %1.").arg(name));
        static const QStringList sized = {QStringLiteral("VARCHAR"),   QStringLiteral("CHAR"),
                                          QStringLiteral("NVARCHAR"),  QStringLiteral("NCHAR"),
                                          QStringLiteral("VARBINARY"), QStringLiteral("BINARY")};
        if (a1 == -1 && sized.contains(name.toUpper()))
            type->length = unsized;
        return *type;
    }

    // ---- names
    QString sysView(const QString& name, const QString& written) {
        const QString n = name.toLower();
        if (n == u"dm_exec_connections") {
            sysViews |= SysConnections;
            return QStringLiteral("temp.\"sys.dm_exec_connections\"");
        }
        if (n == u"sysprocesses") {
            sysViews |= SysProcesses;
            return QStringLiteral("temp.\"sys.sysprocesses\"");
        }
        if (n == u"dm_exec_sessions") {
            sysViews |= SysSessions;
            return QStringLiteral("temp.\"sys.dm_exec_sessions\"");
        }
        if (n == u"databases" || n == u"sysdatabases") {
            sysViews |= SysDatabases;
            return QStringLiteral("temp.\"sys.databases\"");
        }
        throw makeError(208, 16, QStringLiteral("Invalid object name '%1'.").arg(written));
    }

    // Schema of unqualified names: the session's database is SQLite's main;
    // a procedure of another database names its own.
    QString defaultSchema() const {
        if (ctx.objectDatabase.isEmpty() ||
            ctx.objectDatabase.compare(ctx.currentDatabase, Qt::CaseInsensitive) == 0)
            return QStringLiteral("main.");
        for (const QString& known : ctx.databases)
            if (known.compare(ctx.objectDatabase, Qt::CaseInsensitive) == 0)
                return quoteIdent(known) + u'.';
        return QStringLiteral("main.");
    }

    QString tableName(const std::vector<QString>& parts, bool forWrite = false) {
        const QString sql = resolveTable(parts, forWrite);
        if (sql.startsWith(u'"') || sql.startsWith(QStringLiteral("main."))) {
            QString plain = sql;
            plain.remove(u'"');
            QStringList written;
            for (const QString& p : parts)
                written << p;
            objects.push_back(
                {plain.startsWith(QStringLiteral("main.")) ? plain.mid(5) : plain, written.join(u'.')});
        }
        return sql;
    }

    // A synonym of the database (the one of unqualified names when empty) resolved to its target.
    std::optional<QString> synonymTarget(const QString& database, const QString& name) {
        if (!ctx.synonym || synonymDepth > 0)
            return std::nullopt;
        QString db = database;
        if (db.isEmpty())
            db = ctx.objectDatabase.isEmpty() ? ctx.currentDatabase : ctx.objectDatabase;
        const std::optional<QString> target = ctx.synonym(db, name);
        if (!target)
            return std::nullopt;
        TranslateContext plain;
        Parser p(*target, plain);
        const std::vector<QString> parts = p.nameParts();
        ++synonymDepth;
        const QString sql = resolveTable(parts, false);
        --synonymDepth;
        return sql;
    }

    QString resolveTable(const std::vector<QString>& parts, bool forWrite) {
        QStringList shown;
        for (const QString& s : parts)
            shown << s;
        const QString written = shown.join(u'.');
        const QString& name = parts.back();
        const size_t n = parts.size();
        if (name.isEmpty())
            throw syntaxError(QStringLiteral("."));
        auto sys = [&]() {
            if (forWrite)
                throw makeError(259, 16,
                                QStringLiteral("Ad hoc updates to system catalogs are not allowed."));
            return sysView(name, written);
        };
        if (n == 1) {
            if (name.startsWith(u'#'))
                return quoteIdent(name);
            if (cteNames.contains(name, Qt::CaseInsensitive))
                return quoteIdent(name);
            if (name.compare(u"sysprocesses", Qt::CaseInsensitive) == 0 ||
                name.compare(u"sysdatabases", Qt::CaseInsensitive) == 0)
                return sys();
            if (auto target = synonymTarget(QString(), name))
                return *target;
            return defaultSchema() + quoteIdent(name);
        }
        if (n == 2) {
            if (parts[0].compare(u"sys", Qt::CaseInsensitive) == 0)
                return sys();
            if (parts[0].compare(u"INFORMATION_SCHEMA", Qt::CaseInsensitive) == 0)
                throw makeError(208, 16, QStringLiteral("Invalid object name '%1'.").arg(written));
            if (auto target = synonymTarget(QString(), name))
                return *target;
            return defaultSchema() + quoteIdent(name);
        }
        if (n == 3) {
            const QString& db = parts[0];
            if (auto target = synonymTarget(db, name))
                return *target;
            if (db.compare(u"tempdb", Qt::CaseInsensitive) == 0)
                return quoteIdent(name);
            if (parts[1].compare(u"sys", Qt::CaseInsensitive) == 0 ||
                db.compare(u"master", Qt::CaseInsensitive) == 0)
                return sys();
            if (db.compare(ctx.currentDatabase, Qt::CaseInsensitive) == 0)
                return QStringLiteral("main.") + quoteIdent(name);
            for (const QString& known : ctx.databases)
                if (known.compare(db, Qt::CaseInsensitive) == 0)
                    return quoteIdent(known) + u'.' + quoteIdent(name);
            throw makeError(208, 16, QStringLiteral("Invalid object name '%1'.").arg(written));
        }
        throw makeError(
            7202, 11,
            QStringLiteral("Could not find server '%1' in sys.servers. Verify that the correct server name "
                           "was specified.")
                .arg(parts[0]));
    }

    // ---- queries
    // WITH name [(cols)] AS (query), ... -> "WITH ... " (empty without WITH).
    QString parseWith() {
        if (!acceptKw(u"WITH"))
            return QString();
        QStringList ctes;
        do {
            const QString name = identText();
            cteNames << name;
            QString cols;
            if (isOp(u"(")) {
                QStringList list;
                for (const QString& c : columnList())
                    list << quoteIdent(c);
                cols = u'(' + list.join(QStringLiteral(", ")) + u')';
            }
            expectKw(u"AS");
            expectOp(u"(");
            Query inner = parseQuery(false);
            expectOp(u")");
            ctes << quoteIdent(name) + cols + QStringLiteral(" AS (") + inner.sql + u')';
        } while (acceptOp(u","));
        return QStringLiteral("WITH ") + ctes.join(QStringLiteral(", ")) + u' ';
    }

    // scalar: the query is a scalar subquery; its first column gets a name
    // the enclosing query can use.
    Query parseQuery(bool top, bool scalar = false) {
        DepthGuard guard(this);
        const QString with = parseWith();
        std::vector<Core> cores;
        QStringList ops;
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
        if (isKw(u"OPTION") && isOp(u"(", 1)) {
            next();
            skipParens();
        }
        Query q;
        const Core& c0 = cores.front();
        q.hints = c0.hints;
        q.names = c0.names;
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

    Core parseTerm(bool top, bool scalar = false) {
        if (isOp(u"(")) {
            next();
            Query inner = parseQuery(false, scalar);
            expectOp(u")");
            Core c;
            c.sql = QStringLiteral("SELECT * FROM (") + inner.sql + u')';
            c.hints = inner.hints;
            c.names = inner.names;
            c.hasStar = inner.hasStar;
            c.firstName = inner.firstName;
            return c;
        }
        return parseCore(top, scalar);
    }

    // ORDER BY terms sort text in Turkish case-insensitive order, as the
    // server's collation does; numbers are not affected by a collation.
    QString orderList() {
        QStringList items;
        do {
            QString e = parseExpr().sql + QStringLiteral(" COLLATE TURKISH_CI_AS");
            if (acceptKw(u"DESC"))
                e += QStringLiteral(" DESC");
            else
                acceptKw(u"ASC");
            items << e;
        } while (acceptOp(u","));
        return items.join(QStringLiteral(", "));
    }

    bool aliasFollows() const {
        const Token& tok = peek();
        return (tok.type == T::Ident && !isReserved()) || tok.type == T::Quoted || tok.type == T::Str ||
               tok.type == T::NStr;
    }

    Core parseCore(bool top, bool scalar = false) {
        expectKw(u"SELECT");
        Core c;
        QString sql = QStringLiteral("SELECT ");
        if (acceptKw(u"DISTINCT"))
            sql += QStringLiteral("DISTINCT ");
        else
            acceptKw(u"ALL");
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
            if (scalar && items.isEmpty() && !aliased && !e.isColumn) {
                alias = QStringLiteral("__value");
                aliased = true;
            }
            if (items.isEmpty())
                c.firstName = aliased ? alias : (e.isColumn ? e.name : QString());
            if (aliased) {
                items << e.sql + QStringLiteral(" AS ") + quoteIdent(alias);
                c.names.push_back(alias);
            } else {
                items << e.sql;
                c.names.push_back(e.isColumn ? std::nullopt : std::optional<QString>(QString()));
            }
            c.hints.push_back(e.hint);
        } while (acceptOp(u","));
        if (!c.assignVars.empty() && c.hasValueItems)
            throw makeError(
                141, 15,
                QStringLiteral("A SELECT statement that assigns a value to a variable must not be combined "
                               "with data-retrieval operations."));
        sql += items.join(QStringLiteral(", "));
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
        c.sql = sql;
        return c;
    }

    std::vector<FromItem> parseFrom() {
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

    FromItem parseTableSource() {
        FromItem it;
        if (isOp(u"(")) {
            next();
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
            if (isOp(u"("))
                throw unsupported(parts.back() + QStringLiteral("(...)"));
            it.tableSql = tableName(parts);
            it.tableName = parts.back();
            it.source = it.tableSql;
        }
        if (acceptKw(u"AS")) {
            it.alias = identText();
        } else if ((peek().type == T::Ident && !isReserved() && !isKw(u"NOLOCK")) ||
                   peek().type == T::Quoted) {
            it.alias = next().text;
        }
        if (!it.alias.isEmpty())
            it.source += QStringLiteral(" AS ") + quoteIdent(it.alias);
        skipTableHints();
        return it;
    }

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

    Ex parseExpr() {
        DepthGuard guard(this);
        return parseOr();
    }

    Ex parseOr() {
        Ex l = parseAnd();
        while (acceptKw(u"OR")) {
            Ex r = parseAnd();
            l = Ex{u'(' + l.sql + QStringLiteral(" OR ") + r.sql + u')', spec(SqlType::Bit)};
        }
        return l;
    }

    Ex parseAnd() {
        Ex l = parseNot();
        while (acceptKw(u"AND")) {
            Ex r = parseNot();
            l = Ex{u'(' + l.sql + QStringLiteral(" AND ") + r.sql + u')', spec(SqlType::Bit)};
        }
        return l;
    }

    Ex parseNot() {
        DepthGuard guard(this);
        if (acceptKw(u"NOT")) {
            Ex e = parseNot();
            return Ex{QStringLiteral("(NOT ") + e.sql + u')', spec(SqlType::Bit)};
        }
        return parsePredicate();
    }

    Ex parsePredicate() {
        if (acceptKw(u"EXISTS")) {
            expectOp(u"(");
            Query q = parseQuery(false);
            expectOp(u")");
            return Ex{QStringLiteral("EXISTS (") + q.sql + u')', spec(SqlType::Bit)};
        }
        Ex l = parseAdditive();
        const Token& tok = peek();
        if (tok.type == T::Op) {
            static const QStringList cmp = {QStringLiteral("="),  QStringLiteral("<>"), QStringLiteral("!="),
                                            QStringLiteral("<"),  QStringLiteral(">"),  QStringLiteral("<="),
                                            QStringLiteral(">="), QStringLiteral("!<"), QStringLiteral("!>")};
            if (cmp.contains(tok.text)) {
                QString op = next().text;
                if (op == u"!=")
                    op = QStringLiteral("<>");
                else if (op == u"!<")
                    op = QStringLiteral(">=");
                else if (op == u"!>")
                    op = QStringLiteral("<=");
                if (isKw(u"ANY") || isKw(u"ALL") || isKw(u"SOME"))
                    throw unsupported(peek().text);
                Ex r = parseAdditive();
                return Ex{u'(' + l.sql + u' ' + op + u' ' + r.sql + u')', spec(SqlType::Bit)};
            }
            return l;
        }
        bool negate = false;
        if (isKw(u"NOT") && (isKw(u"LIKE", 1) || isKw(u"IN", 1) || isKw(u"BETWEEN", 1))) {
            next();
            negate = true;
        }
        const QString neg = negate ? QStringLiteral(" NOT") : QString();
        if (acceptKw(u"LIKE")) {
            Ex r = parseAdditive();
            QString sql = u'(' + l.sql + neg + QStringLiteral(" LIKE ") + r.sql;
            if (acceptKw(u"ESCAPE"))
                sql += QStringLiteral(" ESCAPE ") + parseAdditive().sql;
            return Ex{sql + u')', spec(SqlType::Bit)};
        }
        if (acceptKw(u"IN")) {
            expectOp(u"(");
            QString inner;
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
                      spec(SqlType::Bit)};
        }
        if (acceptKw(u"BETWEEN")) {
            Ex a = parseAdditive();
            expectKw(u"AND");
            Ex b = parseAdditive();
            return Ex{u'(' + l.sql + neg + QStringLiteral(" BETWEEN ") + a.sql + QStringLiteral(" AND ") +
                          b.sql + u')',
                      spec(SqlType::Bit)};
        }
        if (negate)
            fail();
        if (acceptKw(u"IS")) {
            const bool isNot = acceptKw(u"NOT");
            expectKw(u"NULL");
            return Ex{u'(' + l.sql + (isNot ? QStringLiteral(" IS NOT NULL)") : QStringLiteral(" IS NULL)")),
                      spec(SqlType::Bit)};
        }
        return l;
    }

    Ex parseAdditive() {
        Ex l = parseMultiplicative();
        while (peek().type == T::Op) {
            const QString op = peek().text;
            if (op != u"+" && op != u"-" && op != u"&" && op != u"|" && op != u"^")
                break;
            next();
            Ex r = parseMultiplicative();
            if (op == u"+") {
                if (l.numeric() && r.numeric()) {
                    l = Ex{u'(' + l.sql + QStringLiteral(" + ") + r.sql + u')', widerNumeric(l, r)};
                } else {
                    std::optional<TypeSpec> h;
                    if ((l.text() && (r.text() || !r.hint)) || (r.text() && !l.hint))
                        h = spec(SqlType::NVarChar, 4000);
                    else if (l.hint && (l.hint->type == SqlType::DateTime || l.hint->type == SqlType::Date))
                        h = l.hint;
                    l = Ex{QStringLiteral("tsql_add(") + l.sql + QStringLiteral(", ") + r.sql + u')', h};
                }
            } else if (op == u"-") {
                std::optional<TypeSpec> h;
                if (l.numeric() && r.numeric())
                    h = widerNumeric(l, r);
                l = Ex{QStringLiteral("tsql_sub(") + l.sql + QStringLiteral(", ") + r.sql + u')', h};
            } else if (op == u"&" || op == u"|") {
                l = Ex{u'(' + l.sql + u' ' + op + u' ' + r.sql + u')', spec(SqlType::Int)};
            } else {
                l = Ex{QStringLiteral("((") + l.sql + QStringLiteral(" | ") + r.sql +
                           QStringLiteral(") - (") + l.sql + QStringLiteral(" & ") + r.sql +
                           QStringLiteral("))"),
                       spec(SqlType::Int)};
            }
        }
        return l;
    }

    static std::optional<TypeSpec> widerNumeric(const Ex& l, const Ex& r) {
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
        return rank(l.hint->type) >= rank(r.hint->type) ? l.hint : r.hint;
    }

    Ex parseMultiplicative() {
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
            if (op == u"*")
                l = Ex{u'(' + l.sql + QStringLiteral(" * ") + r.sql + u')', h};
            else if (op == u"/")
                l = Ex{QStringLiteral("tsql_div(") + l.sql + QStringLiteral(", ") + r.sql + u')', h};
            else
                l = Ex{QStringLiteral("tsql_mod(") + l.sql + QStringLiteral(", ") + r.sql + u')', h};
        }
        return l;
    }

    Ex parseUnary() {
        DepthGuard guard(this);
        if (acceptOp(u"-")) {
            Ex e = parseUnary();
            return Ex{QStringLiteral("(- ") + e.sql + u')', e.hint};
        }
        if (acceptOp(u"+"))
            return parseUnary();
        if (acceptOp(u"~")) {
            Ex e = parseUnary();
            return Ex{QStringLiteral("(~ ") + e.sql + u')', e.hint};
        }
        Ex e = parsePrimary();
        if (acceptKw(u"COLLATE"))
            identText();
        return e;
    }

    Ex parsePrimary() {
        const Token& tok = peek();
        switch (tok.type) {
        case T::Num: {
            next();
            if (tok.isInt) {
                bool ok = false;
                const qlonglong v = tok.text.toLongLong(&ok);
                if (ok && v <= 2147483647LL)
                    return Ex{tok.text, spec(SqlType::Int)};
                if (ok)
                    return Ex{tok.text, spec(SqlType::BigInt)};
                TypeSpec d = spec(SqlType::Decimal);
                d.precision = 38;
                return Ex{tok.text + QStringLiteral(".0"), d};
            }
            TypeSpec d =
                spec(tok.text.contains(u'e') || tok.text.contains(u'E') ? SqlType::Float : SqlType::Decimal);
            const qsizetype dot = tok.text.indexOf(u'.');
            d.scale = dot < 0 ? 0 : int(tok.text.size() - dot - 1);
            d.precision = std::max<int>(int(tok.text.size()) - 1, d.scale + 1);
            return Ex{tok.text, d};
        }
        case T::Str:
            next();
            return Ex{quoteString(tok.text), spec(SqlType::VarChar, std::max<int>(1, int(tok.text.size())))};
        case T::NStr:
            next();
            return Ex{quoteString(tok.text), spec(SqlType::NVarChar, std::max<int>(1, int(tok.text.size())))};
        case T::Hex:
            next();
            return Ex{QStringLiteral("X'") + (tok.text.size() % 2 ? QStringLiteral("0") : QString()) +
                          tok.text + u'\'',
                      spec(SqlType::VarBinary, int(tok.text.size() / 2))};
        case T::Var:
            next();
            return Ex{tok.text, std::nullopt};
        case T::SysVar:
            next();
            return sysVariable(tok.text);
        case T::Op:
            if (tok.text == u"(") {
                next();
                if (isKw(u"SELECT") || isKw(u"WITH")) {
                    Query q = parseQuery(false, true);
                    expectOp(u")");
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
                return Ex{QStringLiteral("tsql_getdate()"), spec(SqlType::DateTime)};
            }
            if ((up == u"SYSTEM_USER" || up == u"CURRENT_USER" || up == u"SESSION_USER" || up == u"USER") &&
                !isOp(u"(", 1)) {
                next();
                return Ex{QStringLiteral("tsql_sysvar('LOGIN')"), spec(SqlType::NVarChar, 128)};
            }
            if (isReserved() && up != u"LEFT" && up != u"RIGHT")
                fail();
        }
        std::vector<QString> parts = nameParts();
        if (isOp(u"("))
            return functionCall(parts);
        Ex e;
        if (parts.size() == 1)
            e.sql = quoteIdent(parts[0]);
        else
            e.sql = quoteIdent(parts[parts.size() - 2]) + u'.' + quoteIdent(parts.back());
        e.isColumn = true;
        e.name = parts.back();
        return e;
    }

    Ex sysVariable(const QString& name) {
        const QString up = name.toUpper();
        if (up == u"@@ROWCOUNT" || up == u"@@ERROR" || up == u"@@TRANCOUNT" || up == u"@@SPID" ||
            up == u"@@FETCH_STATUS" || up == u"@@NESTLEVEL" || up == u"@@PROCID")
            return Ex{QStringLiteral("tsql_sysvar('") + up.mid(2) + QStringLiteral("')"),
                      spec(up == u"@@SPID" ? SqlType::SmallInt : SqlType::Int)};
        if (up == u"@@IDENTITY")
            return Ex{QStringLiteral("last_insert_rowid()"), spec(SqlType::BigInt)};
        if (up == u"@@SERVERNAME" || up == u"@@VERSION" || up == u"@@LANGUAGE" || up == u"@@SERVICENAME")
            return Ex{QStringLiteral("tsql_sysvar('") + up.mid(2) + QStringLiteral("')"),
                      spec(SqlType::NVarChar, 256)};
        if (up == u"@@DATEFIRST")
            return Ex{QStringLiteral("7"), spec(SqlType::TinyInt)};
        if (up == u"@@MAX_PRECISION")
            return Ex{QStringLiteral("38"), spec(SqlType::TinyInt)};
        if (up == u"@@TEXTSIZE")
            return Ex{QStringLiteral("2147483647"), spec(SqlType::Int)};
        throw makeError(137, 15, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
    }

    Ex parseCase() {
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

    std::vector<Ex> argList() {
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

    static QString joinArgs(const std::vector<Ex>& args, size_t from = 0) {
        QStringList s;
        for (size_t i = from; i < args.size(); ++i)
            s << args[i].sql;
        return s.join(QStringLiteral(", "));
    }

    [[noreturn]] static void argCount(const QString& name, int n) {
        throw makeError(174, 15, QStringLiteral("The %1 function requires %2 argument(s).").arg(name).arg(n));
    }

    QString datePartArg(const QString& function) {
        const QString raw = identText();
        const QString part = canonicalDatePart(raw);
        if (part.isEmpty())
            throw makeError(
                155, 15, QStringLiteral("'%1' is not a recognized %2 option.").arg(raw, function.toLower()));
        return quoteString(part);
    }

    Ex convertCall(bool isCast, bool isTry) {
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

    QString overClause() {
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

    Ex functionCall(const std::vector<QString>& parts) {
        const QString& name = parts.back();
        const QString up = name.toUpper();
        if (parts.size() > 1) {
            // dbo.af_X(...) / DB.dbo.af_X(...): a user function.
            if (!ctx.hasFunction || !ctx.hasFunction(name)) {
                QStringList shown(parts.begin(), parts.end());
                throw makeError(
                    4121, 16,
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
                inner =
                    (acceptKw(u"DISTINCT") ? QStringLiteral("DISTINCT ") : (acceptKw(u"ALL"), QString())) +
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
            (up == u"ERROR_MESSAGE" || up == u"ERROR_NUMBER" || up == u"ERROR_SEVERITY" ||
             up == u"ERROR_STATE" || up == u"ERROR_LINE" || up == u"ERROR_PROCEDURE")) {
            need(0, 0);
            const bool isText = up == u"ERROR_MESSAGE" || up == u"ERROR_PROCEDURE";
            return Ex{QStringLiteral("tsql_sysvar('") + up + QStringLiteral("')"),
                      isText ? text : spec(SqlType::Int)};
        }
        if (up == u"ROW_NUMBER" || up == u"RANK" || up == u"DENSE_RANK" || up == u"NTILE") {
            Ex e = fn(up.toLower().toLatin1().constData(), spec(SqlType::BigInt));
            if (!e.sql.contains(QStringLiteral(" OVER (")))
                throw makeError(
                    10753, 15,
                    QStringLiteral("The function '%1' must have an OVER clause.").arg(name.toLower()));
            return e;
        }
        if (up == u"LAG" || up == u"LEAD" || up == u"FIRST_VALUE" || up == u"LAST_VALUE")
            return fn(up.toLower().toLatin1().constData(), n ? args[0].hint : std::nullopt);
        if (ctx.hasFunction && ctx.hasFunction(name))
            return Ex{quoteIdent(name.toLower()) + u'(' + joinArgs(args) + u')', std::nullopt};
        throw makeError(195, 15,
                        QStringLiteral("'%1' is not a recognized built-in function name.").arg(name));
    }
};

} // namespace

StmtList translate(const QString& tsql, const TranslateContext& context) {
    Parser parser(tsql, context);
    return parser.parseBatch();
}

std::vector<VarDecl> parseParamDeclarations(const QString& declarations) {
    TranslateContext ctx;
    Parser parser(declarations, ctx);
    return parser.parseDeclarationList();
}

void splitProcedureName(const QString& name, QString& database, QString& procedure) {
    database.clear();
    procedure = name;
    try {
        TranslateContext ctx;
        Parser parser(name, ctx);
        std::vector<QString> parts = parser.nameParts();
        procedure = parts.back();
        if (parts.size() >= 3)
            database = parts[parts.size() - 3];
    } catch (const SqlMessage&) {
        // keep the name as given
    }
}

} // namespace standin::sql
