#include "SessionImpl.h"

namespace standin {

void Session::Impl::beginTran() {
    if (trancount == 0) {
        if (sqlite3_get_autocommit(db)) {
            // Explicit transactions are for writing: take the write lock now.
            exec("BEGIN IMMEDIATE");
            ownsTransaction = true;
            transactionAnchor.clear();
        } else {
            ownsTransaction = false;
            transactionAnchor = savepoints.empty() ? QString() : savepoints.front();
        }
    }
    ++trancount;
}

void Session::Impl::commitTran() {
    if (trancount == 0)
        throw error(3902, 16,
                    QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    if (--trancount == 0 && ownsTransaction) {
        ownsTransaction = false;
        if (!sqlite3_get_autocommit(db))
            exec("COMMIT");
    }
}

void Session::Impl::rollbackTran() {
    if (trancount == 0)
        throw error(
            3903, 16,
            QStringLiteral("The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."));
    trancount = 0;
    if (ownsTransaction) {
        ownsTransaction = false;
        if (!sqlite3_get_autocommit(db))
            execQuiet("ROLLBACK");
    } else if (!transactionAnchor.isEmpty()) {
        execQuiet("ROLLBACK TO \"" + transactionAnchor.toUtf8() + '"');
    }
}

} // namespace standin
