#pragma once

#include <QSet>
#include <QString>

#include <vector>

// Splits T-SQL text into tokens for the parser.
namespace standin::sql::parser {

enum class T { End, Ident, Quoted, Var, SysVar, Str, NStr, Num, Hex, Op };

struct Token {
    T type = T::End;
    QString text; // identifier, decoded string, operator, number
    int line = 1;
    bool isInt = false;
    qsizetype pos = 0; // offset of the token's first character in the source
};

// Longest name (or variable name, '@' included) SQL Server accepts.
constexpr int kMaxIdentifierLength = 128;

// Throws SqlMessage on an unterminated string, identifier or comment, and
// error 103 on a name longer than kMaxIdentifierLength.
std::vector<Token> lex(const QString& s);

// Words that end an expression or a name list (SELECT, FROM, WHERE ...).
const QSet<QString>& reservedWords();

} // namespace standin::sql::parser
