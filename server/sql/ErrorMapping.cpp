/*
 * Turns SQLite failures into SQL Server messages. mapError first lets decodeError recover a
 * message carried in the error text. It then checks the result code and a fixed, ordered series of
 * SQLite message patterns, each mapped to a SQL Server number, severity and wording, and falls
 * back to 8180. fail() is the throwing entry point after a failed SQLite call: a pending cancel
 * turns the failure into Cancelled, otherwise the mapped message is thrown. statementLevel sorts
 * error numbers into two groups.
 */
#include "SessionImpl.h"

namespace standin {

bool statementLevel(int number) {
    switch (number) {
    case 2627:
    case 2601:
    case 515:
    case 547:
    case 8134:
    case 50000:
    case 2812:
    case 8152:
    case 201:
    case 8144:
    case 8145:
    case 530:
        return true;
    default:
        // Every number from 50000 up counts as statement level, as do the numbers listed above.
        return number >= 50000;
    }
}

SqlMessage Session::Impl::mapError(int rc, const QString& text) {
    // Tried before any pattern, so a message decodeError recognizes passes through unchanged.
    if (auto m = decodeError(text.toUtf8().constData()))
        return *m;
    // rc may be an extended code; masking with 0xff gives the primary code, e.g.
    // SQLITE_CONSTRAINT_PRIMARYKEY 1555 & 0xff = 19, SQLITE_CONSTRAINT.
    if ((rc & 0xff) == SQLITE_TOOBIG || (rc & 0xff) == SQLITE_NOMEM)
        return outOfMemory();
    auto after = [&](const char* prefix) { return text.mid(qsizetype(qstrlen(prefix))).trimmed(); };
    // Both prefixes have five characters, so "main.Stok" becomes "Stok"; other schema names stay.
    auto stripSchema = [](QString name) {
        for (const char* s : {"main.", "temp."})
            if (name.startsWith(QLatin1String(s)))
                return name.mid(5);
        return name;
    };
    if (text.startsWith(u"no such table:"))
        return error(208, 16,
                     QStringLiteral("Invalid object name '%1'.").arg(stripSchema(after("no such table:"))));
    if (text.startsWith(u"no such column:")) {
        QString c = after("no such column:");
        // "t.Kod" gives "Kod"; without a dot lastIndexOf returns -1, so the whole name stays.
        return error(207, 16,
                     QStringLiteral("Invalid column name '%1'.").arg(c.mid(c.lastIndexOf(u'.') + 1)));
    }
    if (text.startsWith(u"ambiguous column name:"))
        return error(209, 16,
                     QStringLiteral("Ambiguous column name '%1'.").arg(after("ambiguous column name:")));
    if (text.startsWith(u"no such function:"))
        return error(195, 15,
                     QStringLiteral("'%1' is not a recognized built-in function name.")
                         .arg(after("no such function:")));
    if (text.startsWith(u"UNIQUE constraint failed:")) {
        const QString cols = after("UNIQUE constraint failed:");
        // "Stok.Kod, Stok.Ad" gives the table "Stok", which names the constraint PK_Stok or
        // UQ_Stok.
        const QString table = cols.section(u'.', 0, 0);
        // Only the PRIMARYKEY extended code reports a primary key; any other unique failure
        // reports a unique key.
        const bool pk = (rc & 0xff) == SQLITE_CONSTRAINT && rc == SQLITE_CONSTRAINT_PRIMARYKEY;
        return error(
            2627, 14,
            QStringLiteral("Violation of %1 constraint '%2_%3'. Cannot insert duplicate key in object "
                           "'dbo.%3'.")
                .arg(pk ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"),
                     pk ? QStringLiteral("PK") : QStringLiteral("UQ"), table));
    }
    if (text.startsWith(u"NOT NULL constraint failed:")) {
        const QString col = after("NOT NULL constraint failed:");
        // "Stok.Kod" gives the column "Kod" and the table "Stok", reported in the session's
        // current database with state 2.
        return error(
            515, 16,
            QStringLiteral("Cannot insert the value NULL into column '%1', table '%2.dbo.%3'; column does "
                           "not allow nulls. INSERT fails.")
                .arg(col.section(u'.', 1), currentDb, col.section(u'.', 0, 0)),
            2);
    }
    if (text.startsWith(u"FOREIGN KEY constraint failed"))
        return error(547, 16, QStringLiteral("The statement conflicted with a FOREIGN KEY constraint."), 0);
    if (text.startsWith(u"CHECK constraint failed"))
        return error(547, 16,
                     QStringLiteral("The statement conflicted with the CHECK constraint \"%1\".")
                         .arg(after("CHECK constraint failed:")),
                     0);
    if (text.endsWith(u"syntax error")) {
        const qsizetype a = text.indexOf(u'"');
        const qsizetype b = text.lastIndexOf(u'"');
        // 'near "FROM": syntax error' gives FROM; without two quotes the whole SQLite text is
        // quoted.
        const QString near = a >= 0 && b > a ? text.mid(a + 1, b - a - 1) : text;
        return error(102, 15, QStringLiteral("Incorrect syntax near '%1'.").arg(near));
    }
    if (text.contains(u"already exists")) {
        // The second space-separated word: "table Stok already exists" gives "Stok".
        QString name = text.section(u' ', 1, 1);
        return error(2714, 16,
                     QStringLiteral("There is already an object named '%1' in the database.").arg(name));
    }
    // Also reached once the busy timeout has run out, so lock waits surface as SQL Server's lock
    // timeout.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED || text.contains(u"database is locked"))
        return error(1222, 16, QStringLiteral("Lock request time out period exceeded."));
    if (text.contains(u"columns but") && text.contains(u"values were supplied"))
        return error(
            213, 16,
            QStringLiteral("Column name or number of supplied values does not match table definition."));
    if (text.contains(u"values for") && text.contains(u"columns"))
        return error(
            109, 15,
            QStringLiteral("There are more columns in the INSERT statement than values specified in the "
                           "VALUES clause. The number of values in the VALUES clause must match the number "
                           "of columns specified in the INSERT statement."));
    if (text.startsWith(u"sub-select returns"))
        return error(
            116, 16,
            QStringLiteral("Only one expression can be specified in the select list when the subquery is "
                           "not introduced with EXISTS."));
    if (text.contains(u"term out of range"))
        return error(108, 15,
                     QStringLiteral("The ORDER BY position number is out of range of the number of items in "
                                    "the select list."));
    if (text.startsWith(u"misuse of aggregate"))
        return error(8120, 16,
                     QStringLiteral("Column is invalid in the select list because it is not contained in "
                                    "either an aggregate function or the GROUP BY clause."));
    if (text.startsWith(u"cannot start a transaction within a transaction"))
        return error(3902, 16, text);
    // The fallback keeps SQLite's own text so unmapped failures remain readable.
    return error(8180, 16, QStringLiteral("Statement could not be executed: %1").arg(text));
}

// Reads the connection's latest error code and text, so it must be called right after the failing
// call on db, before another call replaces them.
void Session::Impl::fail(int rc) {
    // A statement that fails while a cancel is pending (interrupted, or a
    // T-SQL function in it stopped by the cancel) was cancelled.
    if (cancelFlag.load()) {
        // Cleared here so the cancel is used up and does not stop the next request as well.
        cancelFlag = false;
        throw Cancelled{};
    }
    throw mapError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace standin
