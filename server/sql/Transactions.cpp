/*
 * Keeps T-SQL's nested transaction count on top of a single SQLite transaction. beginTran starts
 * the SQLite transaction only at the outermost level, commitTran commits only when the count
 * returns to zero, and rollbackTran undoes either back to a named savepoint or the whole
 * transaction. If a SQLite transaction is already open at the outermost BEGIN, the session does
 * not own it and anchors to the first entry of savepoints. saveTran maps each SAVE name to a
 * SQLite savepoint numbered by its index in savedNames. setOptions and abortOnError keep the SET
 * option bits, and XACT_ABORT rolls back on errors.
 */
#include "SessionImpl.h"

namespace standin {

namespace {

// Quoted savepoint name by index, so 2 gives "tsql_save_2". Using the index keeps repeated T-SQL
// names distinct.
QByteArray savepointName(std::size_t index) {
    return "\"tsql_save_" + QByteArray::number(qulonglong(index)) + '"';
}

} // namespace

// When s.sql is set, the name comes from evaluating that expression and trimming the result;
// otherwise the literal name text is used.
QString Session::Impl::nameOfTransaction(const Stmt& s, Frame& f) {
    if (!s.sql.isEmpty())
        return valueText(evalScalar(s.sql, f)).trimmed();
    return s.text;
}

void Session::Impl::beginTran(const QString& name) {
    // Only the outermost BEGIN touches SQLite or records a name. Inner BEGINs just raise
    // trancount.
    if (trancount == 0) {
        if (sqlite3_get_autocommit(db)) {
            // Explicit transactions are for writing: take the write lock now.
            exec("BEGIN IMMEDIATE");
            beginWriting();
            ownsTransaction = true;
            transactionAnchor.clear();
        } else {
            ownsTransaction = false;
            transactionAnchor = savepoints.empty() ? QString() : savepoints.front();
        }
        transactionName = name;
        savedNames.clear();
    }
    ++trancount;
}

void Session::Impl::commitTran() {
    if (trancount == 0)
        throw error(3902, 16,
                    QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    // Inner COMMITs only lower the count. At zero, a transaction this session did not open is left
    // open, and commitWriting runs only if SQLite still has a transaction.
    if (--trancount == 0) {
        savedNames.clear();
        transactionName.clear();
        if (ownsTransaction) {
            ownsTransaction = false;
            if (!sqlite3_get_autocommit(db))
                commitWriting();
        }
    }
}

void Session::Impl::saveTran(const QString& name) {
    if (trancount == 0)
        throw error(628, 16,
                    QStringLiteral("Cannot issue SAVE TRANSACTION when there is no active transaction."));
    // The number is taken before push_back, so it equals the new name's index in savedNames.
    exec(QByteArray("SAVEPOINT " + savepointName(savedNames.size())).constData());
    savedNames.push_back(name);
}

void Session::Impl::rollbackTran(const QString& name) {
    if (trancount == 0)
        throw error(
            3903, 16,
            QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    if (!name.isEmpty()) {
        // The latest savepoint of that name: back to it, the transaction goes on.
        for (std::size_t i = savedNames.size(); i-- > 0;) {
            if (savedNames[i].compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // A savepoint made inside a procedure that has ended is gone.
            if (sqlite3_exec(db, QByteArray("ROLLBACK TO " + savepointName(i)).constData(), nullptr, nullptr,
                             nullptr) != SQLITE_OK)
                break;
            savedNames.resize(i + 1);
            return;
        }
        // A name that matches no savepoint must be the transaction's own name; otherwise error
        // 6401 is raised and nothing is undone.
        if (name.compare(transactionName, Qt::CaseInsensitive) != 0)
            throw error(
                6401, 16,
                QStringLiteral("Cannot roll back %1. No transaction or savepoint of that name was found.")
                    .arg(name));
    }
    trancount = 0;
    savedNames.clear();
    transactionName.clear();
    // Only the session that began the SQLite transaction rolls it back entirely. Otherwise the
    // rollback goes to the anchor savepoint when there is one, leaving the outer transaction open.
    if (ownsTransaction) {
        ownsTransaction = false;
        if (!sqlite3_get_autocommit(db))
            execQuiet("ROLLBACK");
        endWriting();
    } else if (!transactionAnchor.isEmpty()) {
        execQuiet("ROLLBACK TO \"" + transactionAnchor.toUtf8() + '"');
    }
}

void Session::Impl::setOptions(const std::vector<QString>& names, bool on) {
    // Unknown names map to 0 through value's default and change nothing. ANSI_DEFAULTS sets or
    // clears its whole group of bits at once.
    static const QHash<QString, unsigned> bits = {
        {QStringLiteral("IMPLICIT_TRANSACTIONS"), 2},
        {QStringLiteral("CURSOR_CLOSE_ON_COMMIT"), 4},
        {QStringLiteral("ANSI_WARNINGS"), 8},
        {QStringLiteral("ANSI_PADDING"), 16},
        {QStringLiteral("ANSI_NULLS"), 32},
        {QStringLiteral("ARITHABORT"), 64},
        {QStringLiteral("ARITHIGNORE"), 128},
        {QStringLiteral("QUOTED_IDENTIFIER"), 256},
        {QStringLiteral("ANSI_NULL_DFLT_ON"), 1024},
        {QStringLiteral("ANSI_NULL_DFLT_OFF"), 2048},
        {QStringLiteral("CONCAT_NULL_YIELDS_NULL"), 4096},
        {QStringLiteral("NUMERIC_ROUNDABORT"), 8192},
        {QStringLiteral("XACT_ABORT"), kXactAbort},
        // SET ANSI_DEFAULTS stands for these together.
        {QStringLiteral("ANSI_DEFAULTS"), 2 | 4 | 8 | 16 | 32 | 256 | 1024 | 4096},
    };
    for (const QString& name : names) {
        const unsigned bit = bits.value(name);
        options = on ? options | bit : options & ~bit;
    }
}

// Acts only with XACT_ABORT on, and only for errors numbered below 50000. Any open transaction is
// then rolled back, errors from that rollback are swallowed, and the function returns true.
bool Session::Impl::abortOnError(const SqlMessage& m) {
    if (!(options & kXactAbort) || m.number >= 50000 || !m.isError())
        return false;
    if (trancount > 0 || !sqlite3_get_autocommit(db)) {
        try {
            rollbackTran();
        } catch (const SqlMessage&) {
        }
    }
    return true;
}

} // namespace standin
