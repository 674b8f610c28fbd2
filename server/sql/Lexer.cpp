#include "Lexer.h"

#include "Fragments.h"

namespace standin::sql::parser {

namespace {

bool identStart(QChar c) {
    return c.isLetter() || c == u'_' || c == u'#';
}

bool identPart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$' || c == u'@';
}

} // namespace

std::vector<Token> lex(const QString& s) {
    std::vector<Token> out;
    out.reserve(s.size() / 4 + 4);
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = s.size();
    qsizetype start = 0;
    auto push = [&](T type, QString text, bool isInt = false) {
        // Names (and variables, '@' included) have at most 128 characters.
        if ((type == T::Ident || type == T::Quoted || type == T::Var || type == T::SysVar) &&
            text.size() > kMaxIdentifierLength)
            throw makeError(
                103, 15,
                QStringLiteral("The identifier that starts with '%1' is too long. Maximum length is "
                               "%2.")
                    .arg(text.left(kMaxIdentifierLength))
                    .arg(kMaxIdentifierLength));
        out.push_back(Token{type, std::move(text), line, isInt, start});
    };
    while (i < n) {
        const QChar c = s[i];
        start = i;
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
            out.push_back(Token{national ? T::NStr : T::Str, text, startLine, false, start});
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
    out.push_back(Token{T::End, QString(), line, false, n});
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

} // namespace standin::sql::parser
