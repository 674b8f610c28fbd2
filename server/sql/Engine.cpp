/*
 * Carries out the Engine API on the shared Impl. The constructor fills in the default database and
 * prepares spanning commits. It then opens each configured file once to switch it to WAL and load
 * its stored procedures and synonyms, and settles unfinished spanning transactions before any
 * session exists. Registration and lookup calls lock Impl::mutex. openSession checks the database,
 * gives the session an spid and lists it among the live connections that liveConnections()
 * reports.
 */
#include "SessionImpl.h"

#include <QFile>

namespace standin {

Engine::Engine(EngineConfig config)
    : d(std::make_shared<Impl>()) {
    d->config = std::move(config);
    // With no default configured, the first listed file becomes the default; with no files it
    // stays empty, so a login naming no database fails in openSession with 4060.
    if (d->config.defaultDatabase.isEmpty() && !d->config.databases.empty())
        d->config.defaultDatabase = d->config.databases.front().name;
    // Done before the loop because the crash seam must be installed before any database file is
    // opened.
    prepareSpanningCommits();
    // WAL once per file, so that sessions read while another writes.
    for (const DatabaseFile& f : d->config.databases) {
        sqlite3* db = nullptr;
        const QByteArray p = QFile::encodeName(f.path);
        if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK) {
            // Waits up to 10 seconds on a file locked by another connection instead of failing at
            // once.
            sqlite3_busy_timeout(db, 10000);
            sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
            d->loadStoredObjects(db, f.name);
        }
        // Runs whether or not the open succeeded, so a handle returned with a failed open is
        // released too.
        sqlite3_close_v2(db);
    }
    // Runs after every file is opened and loaded, and before any session can be opened.
    recoverSpanningTransactions(d->config.databases);
}

Engine::~Engine() = default;

const EngineConfig& Engine::config() const {
    return d->config;
}

bool Engine::checkLogin(const QString& login, const QString& password) const {
    // Login names match case-insensitively and passwords exactly; the first name that matches
    // decides, even when its password is wrong.
    for (const auto& [name, pass] : d->config.logins)
        if (name.compare(login, Qt::CaseInsensitive) == 0)
            return pass == password;
    return false;
}

bool Engine::hasDatabase(const QString& name) const {
    return !d->databaseName(name).isEmpty();
}

int Engine::databaseId(const QString& name) const {
    return d->databaseId(name);
}

Engine::CacheUse Engine::translationCacheUse() const {
    std::lock_guard lock(d->cacheMutex);
    return CacheUse{d->translations.size(), d->translationChars};
}

void Engine::registerProcedure(ProcedureDef def) {
    auto e = std::make_shared<ProcEntry>();
    if (!def.native) {
        // Check the body now, so that a mistake shows when the server starts.
        try {
            // The translation is thrown away and an error is only logged, so a faulty body still
            // gets registered.
            translate(def.sqlBody, d->context(def.database, def.database));
        } catch (const SqlMessage& m) {
            qWarning("procedure %s: %s", qPrintable(def.name), qPrintable(m.text));
        }
    }
    e->def = std::move(def);
    std::lock_guard lock(d->mutex);
    // Registering the same database and name again, in any letter case, replaces the earlier
    // entry.
    d->procedures[key(e->def.database) + u'.' + key(e->def.name)] = e;
}

const ProcedureDef* Engine::findProcedure(const QString& database, const QString& name) const {
    std::lock_guard lock(d->mutex);
    auto it = d->procedures.find(key(database) + u'.' + key(name));
    if (it != d->procedures.end())
        return &it->second->def;
    // With no database given, any database's procedure of that name is returned, the first in the
    // map's lower-case key order.
    if (database.isEmpty())
        for (const auto& [k, e] : d->procedures)
            if (e->def.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e->def;
    return nullptr;
}

void Engine::registerFunction(const QString& name, int argCount,
                              std::function<Value(const std::vector<Value>&)> function) {
    auto f = std::make_shared<UserFunction>();
    // "dbo.af_X" and "af_X" register the same name; addFunction also empties the translation
    // cache.
    f->name = name.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive) ? name.mid(4) : name;
    f->argCount = argCount;
    f->function = std::move(function);
    d->addFunction(std::move(f));
}

void Engine::registerSynonym(const QString& database, const QString& name, const QString& target) {
    QString db;
    QString object;
    // The database part of name is dropped; the synonym belongs to the database argument.
    splitProcedureName(name, db, object);
    d->setSynonym(database, object, target);
}

void Engine::setClock(std::function<QDateTime()> clock) {
    std::lock_guard lock(d->mutex);
    d->clock = std::move(clock);
}

std::unique_ptr<Session> Engine::openSession(const LoginInfo& login) {
    const QString wanted = login.database.isEmpty() ? d->config.defaultDatabase : login.database;
    const QString db = d->databaseName(wanted);
    if (db.isEmpty())
        throw makeError(
            4060, 11,
            QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                .arg(wanted));
    std::unique_ptr<Session> s(new Session(*this, login));
    s->d->currentDb = db;
    s->d->openDb(db);
    {
        std::lock_guard lock(d->mutex);
        // A login that already carries an spid keeps it; otherwise the spids count up from 51.
        if (s->d->login.spid == 0)
            s->d->login.spid = d->nextSpid++;
        // Read under the mutex because setClock replaces the clock under the same lock.
        s->d->connectTime = d->clock();
        s->d->lastBatch = s->d->connectTime;
        d->sessions.push_back(s->d.get());
    }
    return s;
}

std::vector<ConnectionRow> Engine::liveConnections() const {
    std::vector<ConnectionRow> out;
    std::lock_guard lock(d->mutex);
    for (const Session::Impl* s : d->sessions) {
        ConnectionRow r;
        r.spid = s->login.spid;
        r.login = s->login.login;
        r.programName = s->login.appName;
        r.hostName = s->login.hostName;
        r.hostProcess = s->login.clientPid;
        r.database = s->currentDb;
        r.connectTime = s->connectTime;
        out.push_back(r);
    }
    return out;
}

} // namespace standin
