/*
 * Runs translated T-SQL statements for a session. runTop drives a batch one top-level statement at
 * a time, reports each caught SqlMessage and decides whether to go on. execStmt corrects the line
 * and object names of an error thrown below it. execStmtInner dispatches on the statement kind. It
 * evaluates expressions through SQLite, keeps variables in the Frame, and returns a Flow that IF,
 * WHILE, blocks and TRY/CATCH pass upward. Errors travel as thrown SqlMessage objects, and output
 * goes to a ResultSink.
 */
#include "SessionImpl.h"

#include <chrono>
#include <thread>

namespace standin {

namespace {

// Counts statementDone so that each top-level statement reports at least once.
class CountingSink final : public ResultSink {
public:
    explicit CountingSink(ResultSink& inner)
        : inner(inner) {}
    // A reference to the caller's sink; runTop creates a new CountingSink for each statement
    // inside the loop, so it never outlives that sink.
    ResultSink& inner;
    int done = 0;
    void columns(const std::vector<ColumnInfo>& c) override { inner.columns(c); }
    void row(const std::vector<Value>& v) override { inner.row(v); }
    void statementDone(std::int64_t n) override {
        ++done;
        inner.statementDone(n);
    }
    void message(const SqlMessage& m) override { inner.message(m); }
    void databaseChanged(const QString& o, const QString& n) override { inner.databaseChanged(o, n); }
};

} // namespace

// Stops at the first Flow other than Normal (Break, Continue or Return) and hands it up. An empty
// list yields Normal.
Flow Session::Impl::execList(const StmtList& list, Frame& f, ResultSink& sink) {
    for (const auto& s : list) {
        const Flow flow = execStmt(*s, f, sink);
        if (flow != Flow::Normal)
            return flow;
    }
    return Flow::Normal;
}

bool Session::Impl::condition(const Stmt& s, Frame& f) {
    const Value v = evalScalar(s.sql, f, s.sysViews);
    // True only for a nonzero int64. NULL, text, a double or a bool all count as false, so for
    // example a NULL comparison runs the ELSE branch.
    return v.index() == 2 && std::get<std::int64_t>(v) != 0;
}

bool Session::Impl::runTop(const QString& source, std::shared_ptr<const StmtList> list, Frame& f,
                           ResultSink& out) {
    bool ok = true;
    // The database the current list was translated for; a USE inside the batch makes it differ
    // from currentDb.
    QString translatedFor = currentDb;
    for (size_t i = 0; i < list->size(); ++i) {
        const Stmt& s = *(*list)[i];
        CountingSink sink(out);
        try {
            checkCancel();
            const Flow flow = execStmt(s, f, sink);
            // A statement that sent no count of its own gets -1, so the client receives exactly
            // one done report per top-level statement that completes without error.
            if (sink.done == 0)
                sink.statementDone(-1);
            if (flow == Flow::Return)
                break;
            // After a USE, the rest of the batch is translated again for the new database. The new
            // list is used only if it has as many statements, so index i still names the same
            // statement. translatedFor is updated in either case, so the retranslation is not
            // repeated. Nothing is done after the last statement.
            if (currentDb != translatedFor && i + 1 < list->size()) {
                auto again = engine->translateCached(source, currentDb);
                if (again->size() == list->size())
                    list = again;
                translatedFor = currentDb;
            }
        } catch (const SqlMessage& m) {
            ok = false;
            lastError = m.number;
            SqlMessage msg = m;
            // Same line rule as in execStmt, needed here because checkCancel runs outside
            // execStmt.
            if (msg.line <= 1 && s.line > 1 && msg.procedure.isEmpty())
                msg.line = s.line;
            out.message(msg);
            out.statementDone(-1);
            // The batch stops when the error aborts it or is not statement-level. Otherwise the
            // next statement runs, with ok already false.
            if (abortOnError(m) || !statementLevel(m.number))
                break;
        }
    }
    return ok;
}

// m is caught by non-const reference, so the changes below are made to the exception object that
// the plain throw rethrows. In nested statements the innermost execStmt sets the line first, and
// outer ones then see a line above 1 and leave it.
Flow Session::Impl::execStmt(const Stmt& s, Frame& f, ResultSink& sink) {
    try {
        return execStmtInner(s, f, sink);
    } catch (SqlMessage& m) {
        // The line of the innermost statement (within a procedure's body, or the batch).
        if (m.line <= 1 && s.line > 1 && m.procedure.isEmpty())
            m.line = s.line;
        // SQLite names the object as translated; show it as the client wrote it.
        if (m.number == 208 && !s.objects.empty()) {
            // The first translated name whose message matches exactly is replaced by the name as
            // written.
            for (const auto& [translated, written] : s.objects)
                if (m.text == QStringLiteral("Invalid object name '%1'.").arg(translated)) {
                    m.text = QStringLiteral("Invalid object name '%1'.").arg(written);
                    break;
                }
        }
        throw;
    }
}

Flow Session::Impl::execStmtInner(const Stmt& s, Frame& f, ResultSink& sink) {
    checkCancel();
    switch (s.kind) {
    case StmtKind::Query:
        if (!s.intoTable.isEmpty()) {
            runSelectInto(s, f, sink);
            return Flow::Normal;
        }
        // Only error 213 is retried. The insert is rebuilt as INSERT INTO table (columns) followed
        // by insertRest, with the column list from columnsWithoutIdentity. An empty list rethrows
        // the original error, and a failure of the retry propagates.
        if (!s.insertTable.isEmpty()) {
            try {
                runQuery(s, f, sink);
            } catch (const SqlMessage& m) {
                if (m.number != 213)
                    throw;
                // INSERT without a column list, values one short: leave out the identity column.
                const QString columns = columnsWithoutIdentity(s.insertTable);
                if (columns.isEmpty())
                    throw;
                Stmt again = s;
                again.insertTable.clear();
                again.sql = QStringLiteral("INSERT INTO ") + s.insertTable + QStringLiteral(" (") + columns +
                            u')' + s.insertRest;
                runQuery(again, f, sink);
            }
            return Flow::Normal;
        }
        runQuery(s, f, sink);
        return Flow::Normal;
    case StmtKind::Declare:
        for (const VarDecl& d : s.decls) {
            // Names are keyed in lower case, so @X and @x clash and give error 134.
            if (f.vars.contains(d.name.toLower()))
                throw error(
                    134, 15,
                    QStringLiteral("The variable name '%1' has already been declared. Variable names must be "
                                   "unique within a query batch or stored procedure.")
                        .arg(d.name));
            Var v{Value(), d.type};
            // Without an initializer the variable starts as NULL; with one, the value is converted
            // to the declared type.
            if (!d.initSql.isEmpty())
                v.value = convertValue(evalScalar(d.initSql, f, s.sysViews), d.type);
            f.vars.insert(d.name.toLower(), v);
        }
        return Flow::Normal;
    case StmtKind::SetVar:
        variable(f, s.var);
        assign(f, s.var, evalScalar(s.sql, f, s.sysViews));
        return Flow::Normal;
    case StmtKind::SelectAssign: {
        for (const QString& v : s.assignVars)
            variable(f, v);
        if (s.sysViews)
            refreshSysViews(s.sysViews);
        // Every row assigns its columns, in order, to assignVars, so after several rows the last
        // row's values remain. With no rows the variables keep their earlier values. rowcount
        // receives the number of rows.
        Checked c(this, s.sql);
        bind(c.st, f);
        std::int64_t n = 0;
        while (step(c.st) == SQLITE_ROW) {
            for (size_t i = 0; i < s.assignVars.size(); ++i)
                assign(f, s.assignVars[i], columnValue(c.st, int(i)));
            ++n;
        }
        rowcount = n;
        return Flow::Normal;
    }
    case StmtKind::If:
        if (condition(s, f))
            return execList(s.body, f, sink);
        // A false or NULL condition runs the ELSE list; an empty list gives Normal.
        return execList(s.elseBody, f, sink);
    // Break ends the loop and becomes Normal, Continue goes back to the test, and Return
    // propagates.
    case StmtKind::While:
        while (condition(s, f)) {
            const Flow flow = execList(s.body, f, sink);
            if (flow == Flow::Break)
                break;
            if (flow == Flow::Return)
                return flow;
        }
        return Flow::Normal;
    case StmtKind::Block:
        return execList(s.body, f, sink);
    case StmtKind::TryCatch:
        try {
            return execList(s.body, f, sink);
        } catch (const SqlMessage& m) {
            // Errors of severity 20 or above are not caught. Others are stored in caughtError, for
            // THROW without arguments, with the frame's procedure filled in if missing. The CATCH
            // body is elseBody.
            if (m.severity >= 20)
                throw;
            caughtError = m;
            if (caughtError->procedure.isEmpty())
                caughtError->procedure = f.procName;
            lastError = m.number;
            const Flow flow = execList(s.elseBody, f, sink);
            return flow;
        }
    case StmtKind::Return:
        // A procedure's status defaults to 0. A function must return a value (else error 178) and
        // keeps it unconverted. A procedure's value is converted to INT, and NULL gives 0.
        f.returnStatus = 0;
        if (f.function) {
            if (s.sql.isEmpty())
                throw error(178, 15,
                            QStringLiteral("A RETURN statement with a return value cannot be used in this "
                                           "context."));
            f.returnValue = evalScalar(s.sql, f, s.sysViews);
            return Flow::Return;
        }
        if (!s.sql.isEmpty()) {
            const Value v = convertValue(evalScalar(s.sql, f, s.sysViews), TypeSpec{SqlType::Int});
            f.returnStatus = isNull(v) ? 0 : int(std::get<std::int64_t>(v));
        }
        return Flow::Return;
    case StmtKind::Raiserror: {
        const Value msg = evalScalar(s.exprs[0], f);
        const Value sev = convertValue(evalScalar(s.exprs[1], f), TypeSpec{SqlType::Int});
        const Value state = convertValue(evalScalar(s.exprs[2], f), TypeSpec{SqlType::Int});
        std::vector<Value> args;
        for (size_t i = 3; i < s.exprs.size(); ++i)
            args.push_back(evalScalar(s.exprs[i], f));
        SqlMessage m;
        m.number = 50000;
        // An integer message argument selects that error number with a fixed text; anything else
        // is formatted with the remaining arguments.
        if (msg.index() == 2) {
            m.number = int(std::get<std::int64_t>(msg));
            m.text = QStringLiteral("Error %1 raised by the procedure.").arg(m.number);
        } else {
            m.text = formatRaiserror(valueText(msg), args);
        }
        // Severity is clamped to 0..25 and state to 0..255, with 16 and 1 for NULL. RAISERROR('x',
        // 30, 300) gives severity 25 and state 255.
        m.severity = isNull(sev) ? 16 : int(std::clamp<std::int64_t>(std::get<std::int64_t>(sev), 0, 25));
        m.state = isNull(state) ? 1 : int(std::clamp<std::int64_t>(std::get<std::int64_t>(state), 0, 255));
        m.procedure = f.procName;
        m.line = s.line;
        // Severity 10 or below is informational: it is sent as a message and execution continues.
        if (m.severity <= 10) {
            sink.message(m);
            return Flow::Normal;
        }
        throw m;
    }
    case StmtKind::Throw: {
        // With no arguments it rethrows the error last caught, or raises 10704 if none was caught.
        if (s.exprs.empty()) {
            if (!caughtError)
                throw error(10704, 16,
                            QStringLiteral(
                                "To rethrow an error, a THROW statement must be used inside a CATCH block."));
            throw *caughtError;
        }
        SqlMessage m;
        const Value num = convertValue(evalScalar(s.exprs[0], f), TypeSpec{SqlType::Int});
        // A NULL number becomes 50000, and numbers below 50000 give error 35100. Severity is
        // always 16.
        m.number = isNull(num) ? 50000 : int(std::get<std::int64_t>(num));
        if (m.number < 50000)
            throw error(35100, 16,
                        QStringLiteral(
                            "Error number %1 in the THROW statement is outside the valid range. Specify an "
                            "error number in the valid range of 50000 to 2147483647.")
                            .arg(m.number));
        m.text = valueText(evalScalar(s.exprs[1], f));
        const Value state = convertValue(evalScalar(s.exprs[2], f), TypeSpec{SqlType::Int});
        m.state = isNull(state) ? 1 : int(std::get<std::int64_t>(state));
        m.severity = 16;
        m.procedure = f.procName;
        m.line = s.line;
        throw m;
    }
    case StmtKind::WaitFor:
        // flag selects a time of day (true) rather than a delay (false).
        waitFor(valueText(evalScalar(s.sql, f, s.sysViews)), s.flag);
        return Flow::Normal;
    case StmtKind::Print: {
        SqlMessage m;
        m.number = 0;
        m.severity = 0;
        m.text = valueText(evalScalar(s.sql, f, s.sysViews));
        m.procedure = f.procName;
        m.line = s.line;
        sink.message(m);
        return Flow::Normal;
    }
    case StmtKind::Exec: {
        std::vector<Param> params;
        std::vector<bool> defaults;
        for (const ExecArg& a : s.args) {
            Param p;
            p.name = a.name;
            p.output = !a.outputVar.isEmpty();
            // An argument without a value expression is marked as defaulted and its value stays
            // NULL. Otherwise its type and length are taken from the evaluated value.
            if (!a.valueSql.isEmpty()) {
                p.value = evalScalar(a.valueSql, f, s.sysViews);
                const TypeSpec t = typeOfValue(p.value);
                p.type = t.type;
                p.length = t.length;
            }
            params.push_back(p);
            defaults.push_back(a.valueSql.isEmpty());
        }
        const int status = callProc(s.procDatabase, s.procName, params, defaults, sink);
        // Output parameters are copied back to their variables by position after the call, and the
        // status goes to the return variable.
        for (size_t i = 0; i < s.args.size(); ++i)
            if (!s.args[i].outputVar.isEmpty())
                assign(f, s.args[i].outputVar, params[i].value);
        if (!s.returnVar.isEmpty())
            assign(f, s.returnVar, std::int64_t(status));
        return Flow::Normal;
    }
    case StmtKind::ExecDynamic: {
        const QString sql = valueText(evalScalar(s.sql, f, s.sysViews));
        auto list = engine->translateCached(sql, currentDb);
        // The dynamic batch runs in a new empty Frame, so it cannot see the caller's variables;
        // only procName is carried over, for messages. Its Flow is discarded, so a RETURN inside
        // it ends only the dynamic batch.
        Frame inner;
        inner.procName = f.procName;
        execList(*list, inner, sink);
        return Flow::Normal;
    }
    case StmtKind::Use:
        // nestLevel above 0 means a procedure, function or trigger is running, where USE is
        // refused with error 154.
        if (nestLevel > 0)
            throw error(154, 15,
                        QStringLiteral("a USE database statement is not allowed in a procedure, function or "
                                       "trigger."));
        useDatabase(s.text, sink);
        return Flow::Normal;
    case StmtKind::SetNocount:
        nocount = s.flag;
        return Flow::Normal;
    case StmtKind::SetOption:
        setOptions(s.exprs, s.flag);
        return Flow::Normal;
    case StmtKind::BeginTran:
        beginTran(nameOfTransaction(s, f));
        return Flow::Normal;
    case StmtKind::Commit:
        commitTran();
        return Flow::Normal;
    case StmtKind::Rollback:
        rollbackTran(nameOfTransaction(s, f));
        return Flow::Normal;
    case StmtKind::SaveTran:
        saveTran(nameOfTransaction(s, f));
        return Flow::Normal;
    case StmtKind::CreateSynonym:
        createSynonym(s);
        return Flow::Normal;
    case StmtKind::DropSynonym:
        dropSynonym(s);
        return Flow::Normal;
    case StmtKind::CreateProcedure:
        createProcedure(s);
        return Flow::Normal;
    case StmtKind::DropProcedure:
        dropProcedure(s);
        return Flow::Normal;
    case StmtKind::CreateFunction:
        createFunction(s);
        return Flow::Normal;
    case StmtKind::DropFunction:
        dropFunction(s);
        return Flow::Normal;
    case StmtKind::CreateView:
        createView(s);
        return Flow::Normal;
    case StmtKind::DropView:
        dropView(s);
        return Flow::Normal;
    // Break and Continue only return a Flow; the enclosing WHILE acts on it.
    case StmtKind::Break:
        return Flow::Break;
    case StmtKind::Continue:
        return Flow::Continue;
    }
    return Flow::Normal;
}

// Accepts h:m:s.z, h:m:s or h:m after trimming, so "0:0:5" waits 5000 ms. A string such as "25:00"
// matches no format and gives error 148.
void Session::Impl::waitFor(const QString& text, bool timeOfDay) {
    QTime time;
    for (const char* format : {"h:m:s.z", "h:m:s", "h:m"}) {
        time = QTime::fromString(text.trimmed(), QString::fromLatin1(format));
        if (time.isValid())
            break;
    }
    if (!time.isValid())
        throw error(148, 15,
                    QStringLiteral("Incorrect time syntax in time string '%1' used with WAITFOR.").arg(text));
    qint64 ms = time.msecsSinceStartOfDay();
    if (timeOfDay) {
        // For a time of day, the wait is measured from the engine clock and wraps past midnight. A
        // target of 01:00 at 23:00 gives -22 hours plus 24 hours, that is 2 hours.
        ms -= engine->clock().time().msecsSinceStartOfDay();
        if (ms < 0)
            ms += 24 * 60 * 60 * 1000;
    }
    // Sleeps in short steps, so that an attention ends the wait at once.
    using namespace std::chrono;
    const steady_clock::time_point until = steady_clock::now() + milliseconds(ms);
    for (;;) {
        checkCancel();
        const steady_clock::time_point now = steady_clock::now();
        if (now >= until)
            return;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(until - now, milliseconds(10)));
    }
}

// Each % specification takes the next argument and inserts its text, whatever the type, flags,
// width or precision. "Row %d of %s" with 5 and NULL gives "Row 5 of (null)", and missing
// arguments also give "(null)". "%%" gives "%", and a lone % at the end, or a specification cut
// off by the end, is copied unchanged. A "*" width consumes no argument.
QString Session::Impl::formatRaiserror(const QString& format, const std::vector<Value>& args) {
    QString out;
    size_t next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != u'%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        if (format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // %[flags][width][.precision]type: the argument's text.
        qsizetype j = i + 1;
        while (j < format.size() && (QStringView(u"-+ #0123456789.*").contains(format[j])))
            ++j;
        while (j < format.size() && (format[j] == u'l' || format[j] == u'h' || format[j] == u'I'))
            ++j;
        if (j >= format.size()) {
            out += format.mid(i);
            break;
        }
        const QChar type = format[j];
        if (next < args.size()) {
            const Value& a = args[next++];
            out += isNull(a) ? QStringLiteral("(null)") : valueText(a);
        } else {
            out += QStringLiteral("(null)");
        }
        (void)type;
        i = j;
    }
    return out;
}

void Session::Impl::useDatabase(const QString& name, ResultSink& sink) {
    // An empty result means no database of that name exists.
    const QString target = engine->databaseName(name);
    if (target.isEmpty())
        throw error(
            911, 16,
            QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.")
                .arg(name));
    const QString old = currentDb;
    // The database is switched only when it differs; inside a transaction that is error 3910.
    // currentDb is written under the engine mutex after the file is open.
    if (target != currentDb) {
        if (trancount > 0 || !sqlite3_get_autocommit(db))
            throw error(3910, 16, QStringLiteral("USE cannot switch databases inside an open transaction."));
        openDb(target);
        std::lock_guard lock(engine->mutex);
        currentDb = target;
    }
    // Even a USE of the current database reports the change and message 5701.
    sink.databaseChanged(old, target);
    SqlMessage m;
    m.number = 5701;
    m.severity = 0;
    m.state = 1;
    m.text = QStringLiteral("Changed database context to '%1'.").arg(target);
    sink.message(m);
}

} // namespace standin
