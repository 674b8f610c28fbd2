/*
 * Lexes a T-SQL script and walks its tokens once, throwing a SqlMessage carrying the token's line
 * at the first construct that the engine accepts but SQL Server 2016 refuses. Checks on each token
 * run in a fixed order: identifier length, the "||" and "::" operators, calls of functions absent
 * from that version, words of SQLite's dialect, and INSERT OR. The two word sets are built once
 * and shared by every call.
 */
#include "Fragments.h"
#include "Lexer.h"
#include "Translator.h"

#include <QSet>

// The strict mode of the translator: what the engine accepts for
// convenience but SQL Server 2016 refuses. The scripts of server/schema must
// pass it (docs/server-objects.md lists the rules).
namespace standin::sql {

namespace {

// Functions SQL Server 2016 lacks: later versions' and SQLite's own.
const QSet<QString>& missingFunctions() {
    // Built on the first call only and kept for the process. Entries are upper case because
    // lookups use the token text upper-cased, so "trim(" matches as well as "TRIM(".
    static const QSet<QString> names = [] {
        QSet<QString> n;
        for (const char* f : {// SQL Server 2017 and later
                              "TRIM", "STRING_AGG", "CONCAT_WS", "TRANSLATE", "GREATEST", "LEAST",
                              "DATETRUNC", "GENERATE_SERIES", "DATE_BUCKET",
                              // SQLite
                              "IFNULL", "SUBSTR", "INSTR", "PRINTF", "STRFTIME", "JULIANDAY", "UNIXEPOCH",
                              "GROUP_CONCAT", "RANDOMBLOB", "TOTAL", "LIKELY", "UNLIKELY", "TYPEOF", "HEX",
                              "ZEROBLOB", "CHANGES", "LAST_INSERT_ROWID", "TOTAL_CHANGES", "SQLITE_VERSION",
                              "GLOB", "LENGTH", "CHAR_LENGTH", "DATETIME"})
            n.insert(QString::fromLatin1(f));
        return n;
    }();
    return names;
}

// Words of SQLite's dialect that are no T-SQL.
const QSet<QString>& sqliteWords() {
    // Matched against any plain identifier wherever it stands, not only at the start of a
    // statement. An unquoted column named LIMIT is refused, while "[LIMIT]" or "\"LIMIT\"" passes
    // because quoted tokens never reach this check.
    static const QSet<QString> words = [] {
        QSet<QString> w;
        for (const char* k : {
                 "AUTOINCREMENT",
                 "LIMIT",
                 "PRAGMA",
                 "GLOB",
                 "REGEXP",
                 "ATTACH",
                 "DETACH",
                 "VACUUM",
                 "REINDEX",
                 "NOCASE",
                 "WITHOUT",
                 "STRICT",
                 "VIRTUAL",
                 "STORED",
                 "GENERATED",
                 "NOTNULL",
                 "RETURNING",
                 "CONFLICT",
             })
            w.insert(QString::fromLatin1(k));
        return w;
    }();
    return words;
}

// Message 102 at severity 15 with the given line attached; callers throw the result.
SqlMessage notPortable(const QString& what, int line) {
    SqlMessage m = makeError(
        102, 15, QStringLiteral("Incorrect syntax near '%1'. SQL Server 2016 does not accept it.").arg(what));
    m.line = line;
    return m;
}

} // namespace

void checkPortable(const QString& tsql) {
    using parser::T;
    const std::vector<parser::Token> tokens = parser::lex(tsql);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const parser::Token& tok = tokens[i];
        // Quoted names and @variables count as names here too. A 200-character name fails with
        // message 103, and the message shows its first 128 characters.
        const bool name = tok.type == T::Ident || tok.type == T::Quoted || tok.type == T::Var;
        if (name && tok.text.size() > 128) {
            SqlMessage m = makeError(
                103, 15,
                QStringLiteral("The identifier that starts with '%1' is too long. Maximum length is 128.")
                    .arg(tok.text.left(128)));
            m.line = tok.line;
            throw m;
        }
        // The check looks for two consecutive "|" operator tokens, so "a || b" is refused as "||".
        if (tok.type == T::Op && tok.text == u"|" && i + 1 < tokens.size() && tokens[i + 1].type == T::Op &&
            tokens[i + 1].text == u"|")
            throw notPortable(QStringLiteral("||"), tok.line);
        if (tok.type == T::Op && tok.text == u"::")
            throw notPortable(QStringLiteral("::"), tok.line);
        // Only plain identifiers go on to the checks below, so quoted names and variables are
        // never matched against the function or word lists.
        if (tok.type != T::Ident)
            continue;
        const QString up = tok.text.toUpper();
        // A name counts as a call only when "(" is the very next token. "TRIM(x)" is refused,
        // while a column reference "TRIM" and the qualified "t.TRIM(" both pass.
        const bool call = i + 1 < tokens.size() && tokens[i + 1].type == T::Op && tokens[i + 1].text == u"(";
        // A function name of another dialect (a column of the same name is fine).
        const bool qualified = i > 0 && tokens[i - 1].type == T::Op && tokens[i - 1].text == u".";
        if (call && !qualified && missingFunctions().contains(up)) {
            SqlMessage m = makeError(
                195, 15, QStringLiteral("'%1' is not a recognized built-in function name.").arg(tok.text));
            m.line = tok.line;
            throw m;
        }
        // Message 102, reported with the word as it was written.
        if (sqliteWords().contains(up))
            throw notPortable(tok.text, tok.line);
        // INSERT OR REPLACE / INSERT OR IGNORE
        if (up == u"INSERT" && i + 1 < tokens.size() && tokens[i + 1].type == T::Ident &&
            tokens[i + 1].text.compare(QLatin1String("OR"), Qt::CaseInsensitive) == 0)
            throw notPortable(QStringLiteral("INSERT OR"), tok.line);
    }
}

} // namespace standin::sql
