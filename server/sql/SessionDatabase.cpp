#include "SessionImpl.h"

#include <QFile>

#include <chrono>
#include <thread>

namespace standin {

Session::Impl::~Impl() {
    closeDb();
}

void Session::Impl::closeDb() {
    // Cached statements are finalized before the close; functionCount at 0 makes the next
    // syncFunctions register every engine function on the new connection.
    for (sqlite3_stmt* st : std::as_const(statements))
        sqlite3_finalize(st);
    statements.clear();
    if (db)
        sqlite3_close_v2(db);
    db = nullptr;
    sysTablesReady = false;
    functionCount = 0;
}

void Session::Impl::openDb(const QString& database) {
    closeDb();
    const QString path = engine->databasePath(database);
    const QByteArray p = QFile::encodeName(path);
    int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can leave a handle even when it fails, so it is closed before throwing.
        closeDb();
        throw error(4060, 11,
                    QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                        .arg(database));
    }
    // Wait up to 10 s for another session's lock, but stop waiting on a cancel.
    sqlite3_busy_handler(
        db,
        [](void* p, int attempt) -> int {
            // attempt counts from 0: the first 20 waits sleep 1 ms, the next 1980 sleep 5 ms, 9920
            // ms in all before SQLite gives up with busy. Returning 0 on a cancel makes the
            // statement fail with SQLITE_BUSY, which exec maps to Cancelled.
            auto* self = static_cast<Impl*>(p);
            if (self->cancelFlag.load() || attempt >= 2000)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 20 ? 1 : 5));
            return 1;
        },
        this);
    sqlite3_extended_result_codes(db, 1);
    // One value (text, binary, a row) at most this big: a runaway statement
    // ends with error 701 instead of taking the machine's memory.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, engine->config.maxValueBytes);
    // "x" is always a name, never a string as SQLite would otherwise guess.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // The opened database is schema "main", so it is skipped; each other one is attached with its
    // path bound as a parameter. A failed attach closes the whole connection.
    for (const DatabaseFile& d : engine->config.databases) {
        if (d.name.compare(database, Qt::CaseInsensitive) == 0)
            continue;
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = "ATTACH DATABASE ?1 AS \"" + d.name.toUtf8() + '"';
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        const QByteArray dp = QFile::encodeName(d.path);
        sqlite3_bind_text(st, 1, dp.constData(), int(dp.size()), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) {
            closeDb();
            throw error(
                4060, 11,
                QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                    .arg(d.name));
        }
    }
    sqlite3_exec(db, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
    // WAL with NORMAL sync: no corruption on a crash, far fewer disk flushes.
    for (const DatabaseFile& d : engine->config.databases) {
        const bool isMain = d.name.compare(database, Qt::CaseInsensitive) == 0;
        const QByteArray pragma =
            "PRAGMA \"" + (isMain ? QByteArray("main") : d.name.toUtf8()) + "\".synchronous = NORMAL";
        sqlite3_exec(db, pragma.constData(), nullptr, nullptr, nullptr);
    }
    registerBuiltins(db, this);
    sqlite3_update_hook(
        db,
        [](void* p, int op, const char* schema, const char* table, sqlite3_int64 rowid) {
            // Only the latest INSERT is remembered, with the schema name SQLite reports ("main" or
            // an attached name).
            if (op != SQLITE_INSERT)
                return;
            auto* self = static_cast<Impl*>(p);
            self->inserted = true;
            self->insertedSchema = schema;
            self->insertedTable = table;
            self->insertedRowid = rowid;
        },
        this);
    identityTables.clear();
    installProgressHandler();
    syncFunctions();
}

void Session::Impl::installProgressHandler() {
    // Called every 1000 virtual machine instructions; a nonzero return interrupts the statement
    // with SQLITE_INTERRUPT.
    sqlite3_progress_handler(
        db, 1000,
        [](void* p) { return static_cast<Impl*>(p)->cancelFlag.load(std::memory_order_relaxed) ? 1 : 0; },
        this);
}

void Session::Impl::syncFunctions() {
    std::vector<std::shared_ptr<UserFunction>> add;
    {
        std::lock_guard lock(engine->mutex);
        // Entries from index functionCount on are copied under the mutex and registered outside
        // it, so each call registers only functions added since the previous one.
        for (size_t i = functionCount; i < engine->functions.size(); ++i)
            add.push_back(engine->functions[i]);
        functionCount = engine->functions.size();
    }
    for (const auto& f : add) {
        if (f->function) {
            registerScalar(db, f->name, f->argCount, f->function);
        } else if (auto fn = f->tsql) {
            // checkCancel clears the flag when it throws Cancelled, so it is set again here for
            // the outer statement's error handling to see.
            registerScalar(db, f->name, f->argCount, [this, fn](const std::vector<Value>& args) {
                try {
                    return callFunction(*fn, args);
                } catch (const Cancelled&) {
                    // SQLite stops the statement; fail() reports the cancel.
                    cancelFlag = true;
                    throw error(0, 16, QStringLiteral("cancelled"));
                }
            });
        } else {
            const QString name = f->name;
            // A function with neither a native nor a T-SQL body is still registered and fails with
            // 4121 only when called.
            registerScalar(db, f->name, f->argCount, [name](const std::vector<Value>&) -> Value {
                throw error(
                    4121, 16,
                    QStringLiteral("Cannot find either column \"dbo\" or the user-defined function or "
                                   "aggregate \"dbo.%1\", or the name is ambiguous.")
                        .arg(name));
            });
        }
    }
}

void Session::Impl::exec(const char* sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : "");
        sqlite3_free(err);
        // rc & 0xff keeps the primary code; an interrupt or busy while a cancel is pending
        // consumes the flag and becomes Cancelled.
        if (((rc & 0xff) == SQLITE_INTERRUPT || (rc & 0xff) == SQLITE_BUSY) && cancelFlag.load()) {
            cancelFlag = false;
            throw Cancelled{};
        }
        throw mapError(sqlite3_extended_errcode(db), text);
    }
}

void Session::Impl::execQuiet(const QByteArray& sql) {
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
}

void Session::Impl::checkCancel() {
    if (cancelFlag.load()) {
        cancelFlag = false;
        throw Cancelled{};
    }
}

sqlite3_stmt* Session::Impl::checkout(const QString& sql) {
    // A cached statement leaves the cache while in use, so a nested use of the same SQL prepares a
    // second copy.
    auto it = statements.find(sql);
    if (it != statements.end()) {
        sqlite3_stmt* st = it.value();
        statements.erase(it);
        return st;
    }
    const QByteArray u = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    const int rc =
        sqlite3_prepare_v3(db, u.constData(), int(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        fail(rc);
    }
    if (!st)
        throw error(102, 15, QStringLiteral("Incorrect syntax near '%1'.").arg(sql));
    return st;
}

void Session::Impl::giveBack(const QString& sql, sqlite3_stmt* st) {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    // Reset and unbound first so the next user starts fresh; a second copy of cached SQL, or any
    // statement beyond kStatementCacheSize, is finalized instead.
    if (statements.contains(sql) || statements.size() >= kStatementCacheSize) {
        sqlite3_finalize(st);
        return;
    }
    statements.insert(sql, st);
}

void Session::Impl::bind(sqlite3_stmt* st, const Frame& f) {
    const int n = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= n; ++i) {
        const char* name = sqlite3_bind_parameter_name(st, i);
        if (!name)
            throw error(102, 15, QStringLiteral("Incorrect syntax near '?'."));
        // SQLite's parameter name keeps its prefix (as in "@x") and Frame keys are lower-case with
        // '@', so lower-casing makes them match. An unnamed "?" gives 102, an undeclared variable
        // 137.
        const QString k = QString::fromUtf8(name).toLower();
        auto it = f.vars.constFind(k);
        if (it == f.vars.constEnd())
            throw error(
                137, 15,
                QStringLiteral("Must declare the scalar variable \"%1\".").arg(QString::fromUtf8(name)));
        bindValue(st, i, it->value);
    }
}

int Session::Impl::step(sqlite3_stmt* st) {
    const int rc = sqlite3_step(st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fail(rc);
    return rc;
}

Value Session::Impl::evalScalar(const QString& sql, const Frame& f, unsigned sysViews) {
    if (sysViews)
        refreshSysViews(sysViews);
    Checked c(this, sql);
    bind(c.st, f);
    // No row yields a NULL Value; otherwise only the first column of the first row is read, and
    // Checked returns the statement even on a throw.
    if (step(c.st) != SQLITE_ROW)
        return Value();
    return columnValue(c.st, 0);
}

void Session::Impl::begin() {
    // Functions created since the last request become callable, and SCOPE_IDENTITY starts over
    // with one batch-level scope.
    syncFunctions();
    scopeIdentities.assign(1, Value());
    {
        std::lock_guard lock(engine->mutex);
        lastBatch = engine->clock();
    }
}

} // namespace standin
