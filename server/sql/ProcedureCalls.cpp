/*
 * Runs stored procedures and T-SQL functions for a session. callProc checks the database, and
 * resolveProcedure looks for a built-in system procedure first, then a registered one.
 * runRegistered maps the arguments onto the declared parameters and fills a fresh Frame. It then
 * opens a savepoint, and a write transaction when none is open. It runs either the native callback
 * (through NativeContext) or the translated body, unwinds the session state and copies OUTPUT
 * values back. Translated bodies are cached per current database in the entry under the engine's
 * lock, and nestLevel bounds how deeply calls may nest.
 */
#include "SessionImpl.h"

namespace standin {

namespace {

// Collects results instead of sending them (SELECT @v = ..., ProcedureContext::query).
class CaptureSink final : public ResultSink {
public:
    // Columns of the last result set only: each columns() call replaces them.
    std::vector<ColumnInfo> cols;
    // Rows of every result set accumulate in one list, so a batch with two SELECTs returns the
    // rows of both.
    std::vector<std::vector<Value>> rows;
    // When set, messages and database changes go to this sink instead of being dropped.
    ResultSink* messages = nullptr;
    void columns(const std::vector<ColumnInfo>& c) override { cols = c; }
    void row(const std::vector<Value>& values) override { rows.push_back(values); }
    void statementDone(std::int64_t) override {}
    void message(const SqlMessage& m) override {
        if (messages)
            messages->message(m);
    }
    void databaseChanged(const QString& o, const QString& n) override {
        if (messages)
            messages->databaseChanged(o, n);
    }
};

// Gives a native procedure access to its arguments, its OUTPUT parameters and SQL execution. It
// holds references to the call's Frame and sink, so it lives only for the duration of
// runRegistered.
class NativeContext final : public ProcedureContext {
public:
    NativeContext(Session& session, Session::Impl& s, Frame& f, ResultSink& sink, const QString& database)
        : m_session(session)
        , s(s)
        , f(f)
        , sink(sink)
        , database(database) {}
    Session& session() override { return m_session; }
    sqlite3* db() override { return s.db; }
    // Frame keys are lower case with the @ form, so the name is normalized the same way. An
    // unknown name yields an empty Value rather than an error.
    Value arg(const QString& name) const override {
        auto it = f.vars.constFind(withAt(name).toLower());
        return it == f.vars.constEnd() ? Value() : it->value;
    }
    // Goes through assign, so the value is converted to the parameter's declared type, and an
    // undeclared name raises message 137.
    void setOutput(const QString& name, const Value& value) override { s.assign(f, withAt(name), value); }
    void exec(const QString& sql, const std::map<QString, Value>& binds) override { run(sql, binds, sink); }
    // Results of the SQL are captured and returned as rows, while its messages still reach the
    // caller's sink.
    std::vector<std::vector<Value>> query(const QString& sql,
                                          const std::map<QString, Value>& binds) override {
        CaptureSink capture;
        capture.messages = &sink;
        run(sql, binds, capture);
        return std::move(capture.rows);
    }
    void info(const QString& text) override {
        // Number 0 and severity 0 mark an informational message; it is tagged with the procedure's
        // name.
        SqlMessage m;
        m.number = 0;
        m.severity = 0;
        m.text = text;
        m.procedure = f.procName;
        sink.message(m);
    }

private:
    // Translates on every call without caching, in the context of the session's current database
    // and the procedure's database.
    void run(const QString& sql, const std::map<QString, Value>& binds, ResultSink& out) {
        auto list =
            std::make_shared<const StmtList>(translate(sql, s.engine->context(s.currentDb, database)));
        // A new Frame, so the SQL sees only the given binds and never the procedure's own
        // variables.
        Frame local;
        local.procName = f.procName;
        local.procDatabase = f.procDatabase;
        for (const auto& [name, value] : binds)
            local.vars.insert(withAt(name).toLower(), Var{value, typeOfValue(value)});
        s.execList(*list, local, out);
    }

    Session& m_session;
    Session::Impl& s;
    Frame& f;
    ResultSink& sink;
    QString database;
};

} // namespace

// Errs towards "writes": any row-counting statement, any DDL and any EXEC (whose target is not
// known here) count, and the check recurses into nested bodies and ELSE branches.
bool Session::Impl::mayWrite(const StmtList& list) {
    for (const auto& st : list) {
        if (st->kind == StmtKind::Query && (st->countsRows || st->isDdl))
            return true;
        if (st->kind == StmtKind::Exec || st->kind == StmtKind::ExecDynamic)
            return true;
        if (mayWrite(st->body) || mayWrite(st->elseBody))
            return true;
    }
    return false;
}

// Search order: built-in system names, then the given database, then the current one, then any
// database holding a procedure of that name.
Session::Impl::Resolved Session::Impl::resolveProcedure(const QString& database, const QString& name) {
    const QString lname = key(name);
    static const QStringList systemProcs = {
        QStringLiteral("sp_datatype_info"),
        QStringLiteral("sp_datatype_info_90"),
        QStringLiteral("sp_datatype_info_100"),
        QStringLiteral("sp_sproc_columns"),
        QStringLiteral("sp_sproc_columns_90"),
        QStringLiteral("sp_sproc_columns_100"),
        QStringLiteral("sp_server_info"),
        QStringLiteral("sp_executesql"),
        QStringLiteral("sp_tables"),
        QStringLiteral("sp_columns"),
        QStringLiteral("sp_columns_90"),
        QStringLiteral("sp_columns_100"),
        QStringLiteral("sp_pkeys"),
        QStringLiteral("sp_statistics"),
        QStringLiteral("sp_statistics_100"),
        QStringLiteral("sp_special_columns"),
        QStringLiteral("sp_special_columns_100"),
    };
    // Matched before the registry, so a registered procedure with one of these names is never
    // reached through this path.
    if (systemProcs.contains(lname))
        return Resolved{nullptr, lname};
    // The engine's lock is held until return, covering every registry lookup below.
    std::lock_guard lock(engine->mutex);
    auto find = [&](const QString& db) -> std::shared_ptr<ProcEntry> {
        auto it = engine->procedures.find(key(db) + u'.' + lname);
        return it == engine->procedures.end() ? nullptr : it->second;
    };
    if (!database.isEmpty())
        return Resolved{find(database), QString()};
    if (auto e = find(currentDb))
        return Resolved{e, QString()};
    // Without a database match, the first procedure of that name in the registry's iteration order
    // is taken.
    for (const auto& [k, e] : engine->procedures)
        if (key(e->def.name) == lname)
            return Resolved{e, QString()};
    // Neither entry nor system name: callProc reports message 2812.
    return Resolved{};
}

namespace {

// A procedure's or function's body (text, owned by database) translated
// for the current database, cached in bodies under the engine's lock.
template <class EngineState>
std::shared_ptr<const StmtList> translatedBody(EngineState& engine, const QString& currentDb,
                                               std::map<QString, std::shared_ptr<const StmtList>>& bodies,
                                               const QString& text, const QString& database) {
    {
        // The cache is keyed by the session's current database because the same text translates
        // differently depending on it.
        std::lock_guard lock(engine.mutex);
        auto it = bodies.find(currentDb);
        if (it != bodies.end())
            return it->second;
    }
    // Translating asks the engine for functions and synonyms: not under its lock.
    auto list = std::make_shared<const StmtList>(translate(text, engine.context(currentDb, database)));
    std::lock_guard lock(engine.mutex);
    bodies[currentDb] = list;
    return list;
}

// A procedure or function called at nesting level nestLevel may start.
void checkNesting(int nestLevel) {
    // Checked before the caller increments nestLevel, so a call at level kMaxNesting - 1 still
    // runs.
    if (nestLevel >= kMaxNesting)
        throw error(
            217, 16,
            QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level exceeded "
                           "(limit %1).")
                .arg(kMaxNesting));
}

} // namespace

std::shared_ptr<const StmtList> Session::Impl::procedureBody(ProcEntry& e) {
    return translatedBody(*engine, currentDb, e.bodies, e.def.sqlBody, e.def.database);
}

int Session::Impl::callProc(const QString& database, const QString& name, std::vector<Param>& params,
                            const std::vector<bool>& useDefault, ResultSink& sink) {
    // An unknown explicit database fails with message 911 before any procedure lookup.
    if (!database.isEmpty() && engine->databaseName(database).isEmpty())
        throw error(
            911, 16,
            QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.")
                .arg(database));
    Resolved r = resolveProcedure(database, name);
    // System procedures skip the parameter mapping and transaction handling below.
    if (!r.system.isEmpty())
        return runSystemProc(r.system, params, sink);
    if (!r.entry)
        throw error(2812, 16, QStringLiteral("Could not find stored procedure '%1'.").arg(name));
    return runRegistered(*r.entry, params, useDefault, sink);
}

// Maps arguments, builds the Frame, guards the run with a savepoint and an optional transaction,
// and copies OUTPUT values back into params on success.
int Session::Impl::runRegistered(ProcEntry& entry, std::vector<Param>& params,
                                 const std::vector<bool>& useDefault, ResultSink& sink) {
    const ProcedureDef& def = entry.def;
    checkNesting(nestLevel);
    std::shared_ptr<const StmtList> body;
    if (!def.native) {
        body = procedureBody(entry);
    }
    // Arguments to declared parameters.
    std::vector<int> target(params.size(), -1);
    size_t positional = 0;
    bool named = false;
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        // An empty name or a bare "@" counts as a positional argument.
        if (p.name.isEmpty() || p.name == u"@") {
            // For example, a positional third argument after a named one raises message 119 naming
            // parameter 3.
            if (named)
                throw error(119, 15,
                            QStringLiteral(
                                "Must pass parameter number %1 and subsequent parameters as '@name = value'. "
                                "After the form '@name = value' has been used, all subsequent parameters "
                                "must be passed in the form '@name = value'.")
                                .arg(i + 1));
            // Three positional arguments for two declared parameters raise message 8144.
            if (positional >= def.params.size())
                throw error(8144, 16,
                            QStringLiteral("Procedure or function %1 has too many arguments specified.")
                                .arg(def.name));
            target[i] = int(positional++);
        } else {
            named = true;
            const QString n = withAt(p.name);
            int found = -1;
            // Parameter names compare case-insensitively; an unknown name raises message 8145.
            for (size_t j = 0; j < def.params.size(); ++j)
                if (def.params[j].name.compare(n, Qt::CaseInsensitive) == 0)
                    found = int(j);
            if (found < 0)
                throw error(8145, 16,
                            QStringLiteral("%1 is not a parameter for procedure %2.").arg(n, def.name));
            target[i] = found;
        }
    }
    Frame f;
    f.procName = def.name;
    f.procDatabase = def.database;
    // Each declared parameter takes the last argument mapped to it that is not marked DEFAULT.
    // Failing that it takes its declared default, and failing that message 201 is raised.
    for (size_t j = 0; j < def.params.size(); ++j) {
        const ProcParam& decl = def.params[j];
        const TypeSpec type = typeOfParam(decl);
        std::optional<Value> value;
        for (size_t i = 0; i < params.size(); ++i)
            if (target[i] == int(j) && !(i < useDefault.size() && useDefault[i]))
                value = params[i].value;
        if (!value) {
            if (decl.defaultValue)
                value = *decl.defaultValue;
            else
                throw error(201, 16,
                            QStringLiteral(
                                "Procedure or function '%1' expects parameter '%2', which was not supplied.")
                                .arg(def.name, decl.name),
                            4);
        }
        Value converted;
        // Any conversion failure is reported as message 8114, naming the parameter's declared
        // type.
        try {
            converted = convertValue(*value, type);
        } catch (const SqlMessage&) {
            throw error(8114, 16,
                        QStringLiteral("Error converting data type %1 to %2.")
                            .arg(value->index() == 4 ? QStringLiteral("nvarchar") : QStringLiteral("float"),
                                 typeName(type.type)));
        }
        // Stored under the lower-cased name, holding the converted value and the declared type.
        f.vars.insert(decl.name.toLower(), Var{converted, type});
    }

    // A procedure that may write takes the write lock when it starts (waiting
    // for other writers): in WAL mode a transaction that read first and then
    // writes fails at once if another session wrote in between.
    bool ownTransaction = false;
    // Only when no transaction is open. Native procedures are always assumed to write; translated
    // bodies are checked with mayWrite.
    if (sqlite3_get_autocommit(db) && (def.native || (body && mayWrite(*body)))) {
        exec("BEGIN IMMEDIATE");
        beginWriting();
        ownTransaction = true;
    }
    // The counter gives each call its own savepoint name, so nested calls stack separate
    // savepoints.
    const QString savepoint = QStringLiteral("proc_%1").arg(++savepointCounter);
    try {
        exec(QByteArray("SAVEPOINT \"" + savepoint.toUtf8() + '"').constData());
    } catch (...) {
        if (ownTransaction)
            execQuiet("ROLLBACK");
        throw;
    }
    savepoints.push_back(savepoint);
    // Restored by unwind, so SET NOCOUNT and other options changed inside the procedure do not
    // leak to the caller.
    const bool savedNocount = nocount;
    const unsigned savedOptions = options;
    ++nestLevel;
    scopeIdentities.emplace_back();
    // On failure, rolls back to the savepoint; in every case, releases it. It commits or rolls
    // back the outer transaction only when this call opened it. A failed commit is rethrown only
    // after the progress handler is back.
    auto unwind = [&](bool commit) {
        --nestLevel;
        scopeIdentities.pop_back();
        nocount = savedNocount;
        options = savedOptions;
        savepoints.pop_back();
        // Nothing may interrupt the rollback: a second cancel would leave half of it.
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        const QByteArray sp = '"' + savepoint.toUtf8() + '"';
        if (!commit)
            execQuiet("ROLLBACK TO " + sp);
        execQuiet("RELEASE " + sp);
        std::exception_ptr failed;
        // The body may itself have committed or rolled back, leaving nothing open.
        if (ownTransaction && !sqlite3_get_autocommit(db)) {
            if (commit) {
                try {
                    commitWriting();
                } catch (...) {
                    failed = std::current_exception();
                    if (!sqlite3_get_autocommit(db))
                        execQuiet("ROLLBACK");
                }
            } else {
                execQuiet("ROLLBACK");
            }
        }
        // Paired with beginWriting whether the commit succeeded or not.
        if (ownTransaction)
            endWriting();
        installProgressHandler();
        if (failed)
            std::rethrow_exception(failed);
    };
    int status = 0;
    try {
        if (def.native) {
            NativeContext ctx(*self, *this, f, sink, def.database);
            status = def.native(ctx);
        } else {
            execList(*body, f, sink);
            status = f.returnStatus;
        }
    } catch (SqlMessage& m) {
        unwind(false);
        if (m.procedure.isEmpty())
            m.procedure = def.name;
        throw;
    } catch (const Cancelled&) {
        unwind(false);
        throw;
    } catch (const std::exception& e) {
        // A native procedure's own failure: an error of the procedure, after the rollback.
        unwind(false);
        SqlMessage m = makeError(50000, 16, QString::fromUtf8(e.what()));
        m.procedure = def.name;
        throw m;
    } catch (...) {
        unwind(false);
        throw;
    }
    // unwind(true) can throw when the commit fails, and then no OUTPUT values are copied.
    unwind(true);
    // Only arguments that target an OUTPUT parameter receive the final value of that variable in
    // the Frame.
    for (size_t i = 0; i < params.size(); ++i) {
        const int j = target[i];
        if (j >= 0 && def.params[size_t(j)].output)
            params[i].value = f.vars.value(def.params[size_t(j)].name.toLower()).value;
    }
    return status;
}

// Runs a T-SQL function with no savepoint or transaction of its own. Missing arguments become NULL
// converted to the parameter type; extra arguments are ignored.
Value Session::Impl::callFunction(TsqlFunction& fn, const std::vector<Value>& args) {
    checkNesting(nestLevel);
    const std::shared_ptr<const StmtList> body =
        translatedBody(*engine, currentDb, fn.bodies, fn.body, fn.database);
    Frame f;
    f.procName = fn.name;
    f.procDatabase = fn.database;
    f.function = true;
    for (size_t i = 0; i < fn.params.size(); ++i) {
        const VarDecl& p = fn.params[i];
        f.vars.insert(p.name.toLower(),
                      Var{convertValue(i < args.size() ? args[i] : Value(), p.type), p.type});
    }
    // A function sends nothing to the client.
    class Silent final : public ResultSink {
    public:
        void columns(const std::vector<ColumnInfo>&) override {}
        void row(const std::vector<Value>&) override {}
        void statementDone(std::int64_t) override {}
        void message(const SqlMessage&) override {}
        void databaseChanged(const QString&, const QString&) override {}
    } silent;
    // @@ROWCOUNT is restored only on a normal return.
    const std::int64_t savedRowcount = rowcount;
    ++nestLevel;
    try {
        execList(*body, f, silent);
    } catch (SqlMessage& m) {
        --nestLevel;
        if (m.procedure.isEmpty())
            m.procedure = fn.name;
        throw;
    } catch (...) {
        --nestLevel;
        throw;
    }
    --nestLevel;
    rowcount = savedRowcount;
    // The RETURN value is converted to the declared return type; a body that never set it converts
    // an empty Value.
    return convertValue(f.returnValue, fn.returnType);
}

} // namespace standin
