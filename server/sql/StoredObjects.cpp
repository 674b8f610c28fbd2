/*
 * Keeps stored T-SQL objects consistent in two places: the module table of each database file and
 * the engine's in-memory registries. A create checks names and transaction state, writes the
 * statement text to the table, then registers the object. A drop deletes the row, then removes the
 * registry entry; for a function it puts a bare marker in the entry's place. loadStoredObjects
 * reads a database's table back and translates each text again. Views differ: SQLite itself keeps
 * the view, and its creation runs under a savepoint.
 */
#include "SessionImpl.h"

#include <QFile>

#include <string_view>

// Procedures, scalar functions and synonyms created with T-SQL (CREATE [OR
// ALTER] PROCEDURE/FUNCTION, ALTER PROCEDURE/FUNCTION, DROP
// PROCEDURE/FUNCTION, CREATE/DROP SYNONYM). Their definitions
// are kept in the table STANDIN_MODULE of the database they belong to, so
// they live as long as the database file; the engine reads them back when it
// starts and registers them as if they had been registered in C++.
namespace standin {

namespace {

// The key (KIND, NAME) with NAME in NOCASE lets INSERT OR REPLACE overwrite an object of the same
// kind whose name differs only in case. Objects of different kinds may share a name.
constexpr const char* kCreateModuleTable =
    "CREATE TABLE IF NOT EXISTS main.STANDIN_MODULE (NAME NVARCHAR(128) NOT NULL COLLATE NOCASE, "
    "KIND VARCHAR(2) NOT NULL, DEFINITION NVARCHAR(-1) NOT NULL, PRIMARY KEY (KIND, NAME))";

ProcParam paramOf(const VarDecl& decl, const std::optional<Value>& defaultValue) {
    ProcParam p;
    p.name = decl.name;
    p.type = decl.type.type;
    p.length = decl.type.length;
    p.precision = decl.type.precision;
    p.scale = decl.type.scale;
    p.output = decl.output;
    p.defaultValue = defaultValue;
    return p;
}

// The procedure a CREATE PROCEDURE statement defines, owned by database.
ProcedureDef procedureOf(const Stmt& st, const QString& database) {
    ProcedureDef def;
    def.database = database;
    def.name = st.procName;
    def.sqlBody = st.sql;
    for (size_t i = 0; i < st.decls.size(); ++i)
        def.params.push_back(paramOf(st.decls[i], i < st.defaults.size() ? st.defaults[i] : std::nullopt));
    return def;
}

// The function a CREATE FUNCTION statement defines, owned by database.
std::shared_ptr<UserFunction> functionOf(const Stmt& st, const QString& database) {
    auto fn = std::make_shared<TsqlFunction>();
    fn->database = database;
    fn->name = st.procName;
    fn->params = st.decls;
    fn->returnType = st.returnType;
    fn->body = st.sql;
    // The UserFunction wraps the T-SQL definition; argCount is the number of declared parameters.
    auto f = std::make_shared<UserFunction>();
    f->name = st.procName;
    f->argCount = int(st.decls.size());
    f->tsql = std::move(fn);
    return f;
}

} // namespace

void Engine::Impl::loadStoredObjects(sqlite3* db, const QString& database) {
    sqlite3_stmt* st = nullptr;
    // Descending KIND order over "FN", "P", "SN", "V" reads V, SN, P, FN, so synonyms are
    // registered before procedures and procedures before functions.
    if (sqlite3_prepare_v2(db, "SELECT KIND, NAME, DEFINITION FROM STANDIN_MODULE ORDER BY KIND DESC, NAME",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return; // a database without T-SQL objects
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString kind = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        if (kind == u"SN") {
            setSynonym(database, name, text);
            continue;
        }
        if (kind == u"V")
            continue; // the view itself is in the file

        try {
            // Each stored CREATE text is translated again in its own database. A text that does
            // not yield exactly one CREATE PROCEDURE or FUNCTION is skipped silently; a
            // translation error is logged and loading goes on.
            const StmtList list = translate(text, context(database, database));
            if (list.size() == 1 && list[0]->kind == StmtKind::CreateProcedure)
                addProcedure(procedureOf(*list[0], database));
            else if (list.size() == 1 && list[0]->kind == StmtKind::CreateFunction)
                addFunction(functionOf(*list[0], database));
        } catch (const SqlMessage& m) {
            qWarning("stored procedure %s.%s: %s", qPrintable(database), qPrintable(name),
                     qPrintable(m.text));
        }
    }
    sqlite3_finalize(st);
}

void Engine::Impl::addProcedure(ProcedureDef def) {
    // The entry is built before the lock is taken. A later add with the same key, key(database)
    // plus '.' plus key(name), replaces it.
    auto e = std::make_shared<ProcEntry>();
    e->def = std::move(def);
    std::lock_guard lock(mutex);
    procedures[key(e->def.database) + u'.' + key(e->def.name)] = e;
}

bool Engine::Impl::removeProcedure(const QString& database, const QString& name) {
    std::lock_guard lock(mutex);
    return procedures.erase(key(database) + u'.' + key(name)) > 0;
}

bool Engine::Impl::hasProcedure(const QString& database, const QString& name) const {
    std::lock_guard lock(mutex);
    return procedures.count(key(database) + u'.' + key(name)) > 0;
}

void Session::Impl::outsideTransaction(const QString& statement) {
    // The registry of the running engine cannot follow a rollback of the
    // file, so these statements run only on their own.
    if (trancount > 0 || !sqlite3_get_autocommit(db))
        throw error(
            226, 16,
            QStringLiteral("%1 statement not allowed within multi-statement transaction.").arg(statement));
}

void Session::Impl::storeObject(const QString& kind, const QString& name, const QString& definition) {
    // The table is created on first use; INSERT OR REPLACE then lets CREATE OR ALTER overwrite the
    // stored text.
    exec(kCreateModuleTable);
    Checked c(this, QStringLiteral("INSERT OR REPLACE INTO main.STANDIN_MODULE (NAME, KIND, DEFINITION) "
                                   "VALUES (?1, ?2, ?3)"));
    const QByteArray n = name.toUtf8();
    const QByteArray k = kind.toUtf8();
    const QByteArray d = definition.toUtf8();
    sqlite3_bind_text(c.st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(c.st, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(c.st, 3, d.constData(), int(d.size()), SQLITE_TRANSIENT);
    const int rc = step(c.st);
    if (rc != SQLITE_DONE)
        fail(rc);
}

void Session::Impl::forgetObject(const QString& kind, const QString& name) {
    // Returns quietly when the database has no module table, so a drop there does not fail while
    // preparing the DELETE.
    Checked exists(this, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE name = 'STANDIN_MODULE'"));
    if (step(exists.st) != SQLITE_ROW)
        return;
    Checked c(this, QStringLiteral("DELETE FROM main.STANDIN_MODULE WHERE KIND = ?1 AND NAME = ?2"));
    const QByteArray k = kind.toUtf8();
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(c.st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(c.st, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    const int rc = step(c.st);
    if (rc != SQLITE_DONE)
        fail(rc);
}

namespace {

// A CREATE/ALTER PROCEDURE or FUNCTION (what: "PROCEDURE", "FUNCTION") in
// database current: no other database named, outside a transaction, CREATE
// of a new name, ALTER of an existing one, a body that translates (as SQL
// Server compiles it when it is created; object names resolve when it runs).
void checkDefinition(Session::Impl& session, const Stmt& s, const QString& what, bool exists) {
    if (!s.procDatabase.isEmpty() && s.procDatabase.compare(session.currentDb, Qt::CaseInsensitive) != 0)
        throw error(
            166, 15,
            QStringLiteral("'CREATE/ALTER %1' does not allow specifying the database name as a prefix to "
                           "the object name.")
                .arg(what));
    session.outsideTransaction(
        (s.createMode == CreateMode::Alter ? QStringLiteral("ALTER ") : QStringLiteral("CREATE ")) + what);
    if (s.createMode == CreateMode::Create && exists)
        throw error(2714, 16,
                    QStringLiteral("There is already an object named '%1' in the database.").arg(s.procName),
                    3);
    if (s.createMode == CreateMode::Alter && !exists)
        throw error(208, 16, QStringLiteral("Invalid object name '%1'.").arg(s.procName));
    // The statement list is discarded; only a translation error matters here.
    translate(s.sql, session.engine->context(session.currentDb, session.currentDb));
}

// A DROP PROCEDURE or FUNCTION names no other database.
void checkDrop(const Session::Impl& session, const Stmt& s, const QString& what) {
    if (!s.procDatabase.isEmpty() && s.procDatabase.compare(session.currentDb, Qt::CaseInsensitive) != 0)
        throw error(166, 15,
                    QStringLiteral("'DROP %1' does not allow specifying the database name as a prefix to the "
                                   "object name.")
                        .arg(what));
}

// DROP of a missing object: nothing with IF EXISTS, else error 3701.
bool dropTargetExists(bool exists, bool ifExists, const QString& kind, const QString& name) {
    if (exists || ifExists)
        return exists;
    throw error(
        3701, 11,
        QStringLiteral("Cannot drop the %1 '%2', because it does not exist or you do not have permission.")
            .arg(kind, name),
        5);
}

} // namespace

void Session::Impl::createProcedure(const Stmt& s) {
    checkDefinition(*this, s, QStringLiteral("PROCEDURE"), engine->hasProcedure(currentDb, s.procName));
    // Checked first, then stored, then registered, so a failed write leaves the registry
    // unchanged. The full statement text is stored so that loading can translate the CREATE again.
    storeObject(QStringLiteral("P"), s.procName, s.text);
    engine->addProcedure(procedureOf(s, currentDb));
}

void Session::Impl::dropProcedure(const Stmt& s) {
    checkDrop(*this, s, QStringLiteral("PROCEDURE"));
    // Existence is tested before the transaction check, so DROP IF EXISTS of a missing procedure
    // succeeds even inside a transaction.
    if (!dropTargetExists(engine->hasProcedure(currentDb, s.procName), s.flag, QStringLiteral("procedure"),
                          s.procName))
        return;
    outsideTransaction(QStringLiteral("DROP PROCEDURE"));
    forgetObject(QStringLiteral("P"), s.procName);
    engine->removeProcedure(currentDb, s.procName);
}

void Session::Impl::createFunction(const Stmt& s) {
    // Unlike procedures, the existing function is looked up by name alone.
    checkDefinition(*this, s, QStringLiteral("FUNCTION"), engine->hasFunction(s.procName));
    storeObject(QStringLiteral("FN"), s.procName, s.text);
    engine->addFunction(functionOf(s, currentDb));
}

void Session::Impl::dropFunction(const Stmt& s) {
    checkDrop(*this, s, QStringLiteral("FUNCTION"));
    const auto existing = engine->function(s.procName);
    if (!dropTargetExists(existing && !existing->dropped(), s.flag, QStringLiteral("function"), s.procName))
        return;
    outsideTransaction(QStringLiteral("DROP FUNCTION"));
    forgetObject(QStringLiteral("FN"), s.procName);
    // The entry is replaced, not removed, by a UserFunction with the same name and argument count
    // but no T-SQL body. The existence test above treats an entry whose dropped() is true as
    // absent.
    auto mark = std::make_shared<UserFunction>();
    mark->name = existing->name;
    mark->argCount = existing->argCount;
    engine->addFunction(std::move(mark));
}

// Views are SQLite views of the translated query in the database's own
// file; the T-SQL text is kept beside them (kind "V").
bool Session::Impl::viewExists(const QString& name, bool* table) {
    // Matches views and tables case-insensitively; *table, when a pointer is given, tells which
    // was found.
    Checked c(this, QStringLiteral("SELECT type FROM main.sqlite_master WHERE type IN ('view', 'table') AND "
                                   "name = ?1 COLLATE NOCASE"));
    const QByteArray n = name.toUtf8();
    sqlite3_bind_text(c.st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    if (step(c.st) != SQLITE_ROW)
        return false;
    const bool isTable =
        std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(c.st, 0))) == "table";
    if (table)
        *table = isTable;
    return true;
}

void Session::Impl::createView(const Stmt& s) {
    if (!s.procDatabase.isEmpty() && s.procDatabase.compare(currentDb, Qt::CaseInsensitive) != 0)
        throw error(
            166, 15,
            QStringLiteral("'CREATE/ALTER VIEW' does not allow specifying the database name as a prefix "
                           "to the object name."));
    bool table = false;
    const bool exists = viewExists(s.procName, &table);
    // A table of that name blocks both CREATE and ALTER with 2714, an existing view blocks CREATE,
    // and ALTER of a missing view gives 208.
    if (exists && (table || s.createMode == CreateMode::Create))
        throw error(2714, 16,
                    QStringLiteral("There is already an object named '%1' in the database.").arg(s.procName),
                    3);
    if (!exists && s.createMode == CreateMode::Alter)
        throw error(208, 16, QStringLiteral("Invalid object name '%1'.").arg(s.procName));
    QString name = s.procName;
    // Double quotes are doubled for the quoted identifier, so a"b becomes "a""b"; a missing column
    // name becomes "".
    name.replace(u'"', QStringLiteral("\"\""));
    QString columns;
    if (!s.names.empty()) {
        QStringList list;
        for (const auto& c : s.names) {
            QString n = c.value_or(QString());
            n.replace(u'"', QStringLiteral("\"\""));
            list << u'"' + n + u'"';
        }
        columns = QStringLiteral(" (") + list.join(QStringLiteral(", ")) + u')';
    }
    // One savepoint: a view that does not compile leaves the old one.
    exec("SAVEPOINT tsql_view");
    try {
        if (exists)
            exec(QByteArray("DROP VIEW main.\"" + name.toUtf8() + '"').constData());
        exec(QByteArray("CREATE VIEW main.\"" + name.toUtf8() + '"' + columns.toUtf8() + " AS " +
                        s.sql.toUtf8())
                 .constData());
        storeObject(QStringLiteral("V"), s.procName, s.text);
        exec("RELEASE tsql_view");
    } catch (...) {
        execQuiet("ROLLBACK TO tsql_view");
        execQuiet("RELEASE tsql_view");
        throw;
    }
}

void Session::Impl::dropView(const Stmt& s) {
    checkDrop(*this, s, QStringLiteral("VIEW"));
    bool table = false;
    // A table of that name counts as no view: 3701, or nothing with IF EXISTS.
    const bool exists = viewExists(s.procName, &table) && !table;
    if (!dropTargetExists(exists, s.flag, QStringLiteral("view"), s.procName))
        return;
    QString name = s.procName;
    name.replace(u'"', QStringLiteral("\"\""));
    exec(QByteArray("DROP VIEW main.\"" + name.toUtf8() + '"').constData());
    forgetObject(QStringLiteral("V"), s.procName);
}

void Session::Impl::createSynonym(const Stmt& s) {
    {
        // s.text is the synonym's name and s.sql its target; the lock is released before the table
        // is written.
        std::lock_guard lock(engine->mutex);
        if (engine->synonyms.count(key(currentDb) + u'.' + key(s.text)))
            throw error(2714, 16,
                        QStringLiteral("There is already an object named '%1' in the database.").arg(s.text),
                        3);
    }
    outsideTransaction(QStringLiteral("CREATE SYNONYM"));
    storeObject(QStringLiteral("SN"), s.text, s.sql);
    engine->setSynonym(currentDb, s.text, s.sql);
}

void Session::Impl::dropSynonym(const Stmt& s) {
    bool exists = false;
    {
        std::lock_guard lock(engine->mutex);
        exists = engine->synonyms.count(key(currentDb) + u'.' + key(s.text)) != 0;
    }
    if (!dropTargetExists(exists, s.flag, QStringLiteral("synonym"), s.text))
        return;
    outsideTransaction(QStringLiteral("DROP SYNONYM"));
    forgetObject(QStringLiteral("SN"), s.text);
    // The registry step passes an empty target for the dropped name.
    engine->setSynonym(currentDb, s.text, QString());
}

} // namespace standin
