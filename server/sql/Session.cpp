/*
 * Session is a thin public handle over Session::Impl. Each request first calls begin(), then
 * either translates its SQL through the engine's cache and passes the statement list to runTop, or
 * runs a procedure through callProc. Failures before anything runs are reported the same way each
 * time: lastError is set, the sink gets the message and then statementDone(-1), and the method
 * returns false. Prepared handles store only the SQL and its parameter declarations, and each
 * execute re-enters executeSql.
 */
#include "SessionImpl.h"

namespace standin {

// engine is the raw pointer used for work; engineOwner shares ownership so the engine's Impl
// outlives this session.
Session::Session(Engine& engine, const LoginInfo& login)
    : d(std::make_unique<Impl>()) {
    d->engine = engine.d.get();
    d->engineOwner = engine.d;
    d->login = login;
    d->self = this;
}

Session::~Session() {
    {
        // Removes this session's Impl from the engine's list under the engine mutex; erasing a
        // pointer that is absent changes nothing.
        std::lock_guard lock(d->engine->mutex);
        auto& list = d->engine->sessions;
        list.erase(std::remove(list.begin(), list.end(), d.get()), list.end());
    }
    // A transaction still open on the connection (SQLite not in autocommit) is rolled back,
    // ignoring errors, before d is destroyed and its connection closed.
    if (d->db && !sqlite3_get_autocommit(d->db))
        d->execQuiet("ROLLBACK");
}

QString Session::currentDatabase() const {
    return d->currentDb;
}

const LoginInfo& Session::login() const {
    return d->login;
}

bool Session::executeBatch(const QString& sql, ResultSink& sink) {
    d->begin();
    std::shared_ptr<const StmtList> list;
    try {
        list = d->engine->translateCached(sql, d->currentDb);
    } catch (const SqlMessage& m) {
        d->lastError = m.number;
        sink.message(m);
        sink.statementDone(-1);
        return false;
    }
    Frame f;
    return d->runTop(sql, list, f, sink);
}

bool Session::executeSql(const QString& sql, const QString& paramDecl, std::vector<Param>& params,
                         ResultSink& sink) {
    d->begin();
    Frame f;
    std::shared_ptr<const StmtList> list;
    std::vector<VarDecl> decls;
    try {
        decls = parseParamDeclarations(paramDecl);
        for (const VarDecl& v : decls)
            f.vars.insert(v.name.toLower(), Var{Value(), v.type});
        std::vector<bool> supplied(decls.size(), false);
        size_t positional = 0;
        // Unnamed parameters fill the declarations in order; named ones match case-insensitively
        // after withAt. Example: declarations '@a int, @b int' with {1, b=2} map 1 to @a and 2 to
        // @b; a third unnamed value or an unknown name leaves index -1.
        for (const Param& p : params) {
            int index = -1;
            if (p.name.isEmpty()) {
                if (positional < decls.size())
                    index = int(positional);
                ++positional;
            } else {
                const QString n = withAt(p.name);
                for (size_t j = 0; j < decls.size(); ++j)
                    if (decls[j].name.compare(n, Qt::CaseInsensitive) == 0)
                        index = int(j);
            }
            if (index < 0)
                throw makeError(8144, 16,
                                QStringLiteral("Procedure or function  has too many arguments specified."));
            supplied[size_t(index)] = true;
            d->assign(f, decls[size_t(index)].name, p.value);
        }
        // Every declared parameter must be supplied; there are no defaults.
        for (size_t j = 0; j < decls.size(); ++j)
            if (!supplied[j])
                throw makeError(
                    8178, 16,
                    QStringLiteral("The parameterized query '(%1)%2' expects the parameter '%3', which was "
                                   "not supplied.")
                        .arg(paramDecl, sql.left(40), decls[j].name));
        list = d->engine->translateCached(sql, d->currentDb);
    } catch (const SqlMessage& m) {
        d->lastError = m.number;
        sink.message(m);
        sink.statementDone(-1);
        return false;
    }
    const bool ok = d->runTop(sql, list, f, sink);
    // Output parameters declared OUTPUT get their final values.
    size_t positional = 0;
    // Runs whether or not the batch succeeded and matches parameters exactly as above; a value is
    // copied back when either the declaration or the parameter is marked output.
    for (Param& p : params) {
        const VarDecl* decl = nullptr;
        if (p.name.isEmpty()) {
            if (positional < decls.size())
                decl = &decls[positional];
            ++positional;
        } else {
            for (const VarDecl& v : decls)
                if (v.name.compare(withAt(p.name), Qt::CaseInsensitive) == 0)
                    decl = &v;
        }
        if (decl && (decl->output || p.output))
            p.value = f.vars.value(decl->name.toLower()).value;
    }
    return ok;
}

int Session::prepare(const QString& sql, const QString& paramDecl) {
    // Handles start at 1 and only grow, so a handle is never reused in this session.
    const int handle = d->nextHandle++;
    d->prepared[handle] = Impl::Prepared{sql, paramDecl};
    return handle;
}

bool Session::execute(int handle, std::vector<Param>& params, ResultSink& sink) {
    auto it = d->prepared.find(handle);
    if (it == d->prepared.end()) {
        SqlMessage m = makeError(
            8179, 16, QStringLiteral("Could not find prepared statement with handle %1.").arg(handle));
        sink.message(m);
        sink.statementDone(-1);
        return false;
    }
    // Copied so the SQL and declarations stay valid even if the prepared map changes during the
    // run.
    const Impl::Prepared p = it->second;
    return executeSql(p.sql, p.decl, params, sink);
}

void Session::unprepare(int handle) {
    d->prepared.erase(handle);
}

bool Session::callProcedure(const QString& name, std::vector<Param>& params, ResultSink& sink,
                            int& returnStatus) {
    d->begin();
    returnStatus = 0;
    QString database;
    QString proc;
    splitProcedureName(name, database, proc);
    try {
        d->checkCancel();
        returnStatus = d->callProc(database, proc, params, {}, sink);
        return true;
    } catch (const SqlMessage& m) {
        d->lastError = m.number;
        // On error returnStatus is -6, and abortOnError runs before the message reaches the sink.
        returnStatus = -6;
        d->abortOnError(m);
        sink.message(m);
        sink.statementDone(-1);
        return false;
    }
}

void Session::beginTransaction() {
    d->beginTran();
}

void Session::commitTransaction() {
    d->commitTran();
}

void Session::rollbackTransaction() {
    d->rollbackTran();
}

bool Session::inTransaction() const {
    return d->trancount > 0;
}

void Session::cancel() {
    // Only sets the atomic flag; the progress handler, busy handler, exec and checkCancel notice
    // it.
    d->cancelFlag = true;
}

void Session::resetCancel() {
    d->cancelFlag = false;
}

} // namespace standin
