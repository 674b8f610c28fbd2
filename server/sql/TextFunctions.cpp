/*
 * Implements T-SQL string built-ins as SQLite scalar function callbacks that read sqlite3_value
 * arguments and answer through sqlite3_result calls or resultText. Most return NULL when a
 * required argument is NULL, convert the rest to QString with textOf or argText, compute, and set
 * the result. T-SQL errors are raised by throwing makeError or outOfMemory rather than by
 * sqlite3_result_error. Case-insensitive searching in CHARINDEX, PATINDEX and REPLACE compares
 * folded copies from foldText, and charIndexFn adds a byte-level path for all-ASCII text.
 */
#include "SqliteBuiltins.h"

#include <string>

namespace standin::sql::builtins {

void upperFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, upperTurkish(argText(argv[0])));
}

void lowerFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, lowerTurkish(argText(argv[0])));
}

// Drops trailing spaces only before counting, while leading spaces still count. For example, 'ab
// ' gives 2, '  ab' gives 4, and text made only of spaces gives 0.
void lenFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ')
        --n;
    sqlite3_result_int64(ctx, n);
}

// Answers from the storage type rather than the value: blobs give their byte size, integers 4 and
// floats 8 whatever their magnitude, and anything else gives the size of argText's result.
void dataLengthFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else if (t == SQLITE_BLOB)
        sqlite3_result_int64(ctx, sqlite3_value_bytes(argv[0]));
    else if (t == SQLITE_INTEGER)
        sqlite3_result_int64(ctx, 4);
    else if (t == SQLITE_FLOAT)
        sqlite3_result_int64(ctx, 8);
    else
        sqlite3_result_int64(ctx, argText(argv[0]).size());
}

// start is 1-based and may be below 1, in which case the positions before 1 still use up length.
// from is clamped to 1 and to is clamped to one past the end. On 'abcdef', start 0 with len 3
// gives from 1 and to 3, so 'ab'; start 5 with len 10 gives 'ef'. An empty range gives an empty
// value, not NULL.
void substringFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t start = intArg(argv[1]);
    const std::int64_t len = intArg(argv[2]);
    if (len < 0)
        throw makeError(537, 16,
                        QStringLiteral("Invalid length parameter passed to the LEFT or SUBSTRING function."));
    // Blobs are cut by bytes and returned as a blob. SQLITE_TRANSIENT makes SQLite copy r before r
    // goes out of scope.
    if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) {
        const QByteArray b(static_cast<const char*>(sqlite3_value_blob(argv[0])),
                           sqlite3_value_bytes(argv[0]));
        const std::int64_t from = std::max<std::int64_t>(start, 1);
        const std::int64_t to = std::min<std::int64_t>(start + len, b.size() + 1);
        const QByteArray r = to > from ? b.mid(from - 1, to - from) : QByteArray();
        sqlite3_result_blob(ctx, r.constData(), int(r.size()), SQLITE_TRANSIENT);
        return;
    }
    const QString s = textOf(argv[0]);
    const std::int64_t from = std::max<std::int64_t>(start, 1);
    const std::int64_t to = std::min<std::int64_t>(start + len, s.size() + 1);
    resultText(ctx, to > from ? s.mid(from - 1, to - from) : QString());
}

void leftFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // QString::left returns the whole text when n is at least its length, so large counts give the
    // full string. Only negative counts raise error 536.
    const std::int64_t n = intArg(argv[1]);
    if (n < 0)
        throw makeError(536, 16, QStringLiteral("Invalid length parameter passed to the left function."));
    resultText(ctx, textOf(argv[0]).left(n));
}

void rightFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t n = intArg(argv[1]);
    if (n < 0)
        throw makeError(536, 16, QStringLiteral("Invalid length parameter passed to the right function."));
    resultText(ctx, textOf(argv[0]).right(n));
}

namespace {

// The ASCII bytes of a text value, folded as foldChar folds them (A-Z to
// a-z, I to a byte no ASCII text holds, as I folds to dotless i); false for a
// value that is not text or holds a byte above 127.
bool foldedAscii(sqlite3_value* v, std::string& out) {
    if (sqlite3_value_type(v) != SQLITE_TEXT)
        return false;
    const auto* p = sqlite3_value_text(v);
    const int n = sqlite3_value_bytes(v);
    // Resized to the byte count up front so each byte is written in place. The caller's
    // thread_local buffers keep their capacity from row to row.
    out.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const unsigned char c = p[i];
        // A byte above 127 sends the caller to the QString path. out is left partly written, and
        // the caller ignores it when the result is false.
        if (c >= 128)
            return false;
        out[std::size_t(i)] = c == 'I' ? char(0x80) : (c >= 'A' && c <= 'Z') ? char(c + 32) : char(c);
    }
    return true;
}

} // namespace

void charIndexFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Plain ASCII on both sides (codes, folded search keys): the same answer
    // without converting either text, which a search over every row of a
    // large table calls for.
    thread_local std::string asciiFind, asciiIn;
    if (foldedAscii(argv[0], asciiFind) && foldedAscii(argv[1], asciiIn)) {
        // start is 1-based: values below 1 count as 1, and a start past the end of the text gives
        // 0. Offsets from find are 0-based, so 1 is added; 'b' in 'abc' is found at offset 1 and
        // gives 2.
        std::int64_t start = argc == 3 ? intArg(argv[2]) : 1;
        if (start < 1)
            start = 1;
        // An empty search string gives 0, the same as the QString path below.
        const auto at = asciiFind.empty() || std::size_t(start - 1) > asciiIn.size()
                            ? std::string::npos
                            : asciiIn.find(asciiFind, std::size_t(start - 1));
        sqlite3_result_int64(ctx, at == std::string::npos ? 0 : std::int64_t(at) + 1);
        return;
    }
    const QString find = foldText(textOf(argv[0]));
    const QString in = foldText(textOf(argv[1]));
    std::int64_t start = argc == 3 ? intArg(argv[2]) : 1;
    if (start < 1)
        start = 1;
    if (find.isEmpty()) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    // indexOf returns -1 when there is no match, so adding 1 gives 0.
    sqlite3_result_int64(ctx, in.indexOf(find, start - 1) + 1);
}

void patIndexFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int64(ctx, patIndex(foldText(argText(argv[0])), foldText(textOf(argv[1]))));
}

void replaceFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString s = textOf(argv[0]);
    const QString find = textOf(argv[1]);
    const QString with = textOf(argv[2]);
    // An empty search string would match at every position without from advancing, so the loop
    // would never end; the input is returned unchanged instead.
    if (find.isEmpty()) {
        resultText(ctx, s);
        return;
    }
    // Case-insensitive as the collation: folding keeps every position.
    const QString fs = foldText(s);
    const QString ff = foldText(find);
    QString out;
    qsizetype from = 0;
    // Matches are found in the folded copy, but text is copied from the original s, so the
    // untouched parts keep their case. from moves past each match, so matches never overlap:
    // replacing 'aa' in 'aaa' makes one replacement and keeps the last a.
    while (true) {
        const qsizetype at = fs.indexOf(ff, from);
        if (at < 0)
            break;
        out += QStringView(s).mid(from, at - from);
        out += with;
        from = at + find.size();
    }
    out += QStringView(s).mid(from);
    resultText(ctx, out);
}

// The recursion level of a row of a recursive common table expression
// (the anchor's rows are level 0); beyond the statement's MAXRECURSION the
// statement ends with error 530.
void cteLevelFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const std::int64_t level = sqlite3_value_int64(argv[0]);
    // A limit of 0 or less turns the check off. Otherwise the level passes through unchanged so
    // the query can still filter on it.
    const int limit = host(ctx)->maxRecursion();
    if (limit > 0 && level > limit)
        throw makeError(
            530, 16,
            QStringLiteral("The statement terminated. The maximum recursion %1 has been exhausted "
                           "before statement completion.")
                .arg(limit));
    sqlite3_result_int64(ctx, level);
}

void replicateFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::int64_t n = intArg(argv[1]);
    if (n < 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // The third argument: the most characters of the result (0: no cut).
    const std::int64_t cap = intArg(argv[2]);
    const QString s = textOf(argv[0]);
    if (s.isEmpty() || n == 0) {
        resultText(ctx, QString());
        return;
    }
    std::int64_t count = n;
    // With a cap, only enough copies to reach cap characters are built, rounding up. 'abc' with n
    // 10 and cap 7 gives count (7+3-1)/3 = 3, so 9 characters, which are then cut to 7.
    if (cap > 0)
        count = std::min<std::int64_t>(n, (cap + s.size() - 1) / s.size());
    // Beyond the session's value limit the statement ends as out of memory.
    const std::int64_t limit = sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
    if (count > limit / s.size())
        throw outOfMemory();
    QString out = s.repeated(qsizetype(count));
    if (cap > 0 && out.size() > cap)
        out.truncate(qsizetype(cap));
    resultText(ctx, out);
}

void reverseFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(1, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    QString s = textOf(argv[0]);
    std::reverse(s.begin(), s.end());
    resultText(ctx, s);
}

void strFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) {
        sqlite3_result_null(ctx);
        return;
    }
    // The first argument is converted to float whatever its type. len defaults to 10 and dec to 0,
    // and dec is capped at 16. Text longer than len becomes len asterisks, and shorter text is
    // right-aligned: 3.14159 with len 6 and dec 2 gives '  3.14', while 12345.6 with len 3 gives
    // '***'.
    const double v = std::get<double>(convertValue(fromSqlite(argv[0]), TypeSpec{SqlType::Float}));
    const int len = argc > 1 ? int(intArg(argv[1])) : 10;
    const int dec = argc > 2 ? int(std::min<std::int64_t>(intArg(argv[2]), 16)) : 0;
    QString s = QString::number(v, 'f', dec);
    if (s.size() > len)
        s = QString(len, u'*');
    resultText(ctx, s.rightJustified(len, u' '));
}

// NULL arguments are skipped instead of making the whole result NULL, and a call with no arguments
// gives empty text.
void concatFn(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    QString out;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            out += textOf(argv[i]);
    resultText(ctx, out);
}

} // namespace standin::sql::builtins
