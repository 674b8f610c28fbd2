#include "Engine.h"

#include "Functions.h"
#include "Translator.h"
#include "Values.h"

#include <QFile>
#include <QHash>
#include <QUuid>

#include <sqlite3.h>

#include <chrono>
#include <thread>
#include <unordered_map>

namespace standin {

using namespace sql;

namespace {

constexpr int kMaxNesting = 32;
constexpr size_t kTranslationCacheSize = 2000;
constexpr int kStatementCacheSize = 400;
constexpr int kTypeLookahead = 100;

struct ProcEntry {
    ProcedureDef def;
    std::optional<SqlMessage> parseError;
    // Translated bodies by the session's current database.
    std::map<QString, std::shared_ptr<const StmtList>> bodies;
};

struct UserFunction {
    QString name;
    int argCount = -1;
    ScalarFunction function;
};

QString key(const QString& s) {
    return s.toLower();
}

QString withAt(const QString& name) {
    return name.startsWith(u'@') ? name : u'@' + name;
}

SqlMessage error(int number, int severity, const QString& text, int state = 1) {
    return makeError(number, severity, text, state);
}

TypeSpec typeOfParam(const ProcParam& p) {
    TypeSpec t;
    t.type = p.type;
    t.length = p.length;
    t.precision = p.precision;
    t.scale = p.scale;
    return t;
}

TypeSpec typeOfValue(const Value& v) {
    switch (v.index()) {
    case 1:
        return TypeSpec{SqlType::Bit};
    case 2:
        return TypeSpec{SqlType::BigInt};
    case 3:
        return TypeSpec{SqlType::Float};
    case 5:
        return TypeSpec{SqlType::VarBinary, -1};
    case 6:
        return TypeSpec{SqlType::Date};
    case 7:
        return TypeSpec{SqlType::DateTime};
    default:
        return TypeSpec{SqlType::NVarChar, -1};
    }
}

// Errors that end one statement of a batch but let the batch go on, as SQL
// Server does; every other error ends the batch.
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
        return true;
    default:
        return number >= 50000;
    }
}

// Collects results instead of sending them (SELECT @v = ..., ProcedureContext::query).
class CaptureSink final : public ResultSink {
public:
    std::vector<ColumnInfo> cols;
    std::vector<std::vector<Value>> rows;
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

// Counts statementDone so that each top-level statement reports at least once.
class CountingSink final : public ResultSink {
public:
    explicit CountingSink(ResultSink& inner)
        : inner(inner) {}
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

// ---------------------------------------------------------------------------

struct Engine::Impl {
    EngineConfig config;
    mutable std::mutex mutex;
    std::map<QString, std::shared_ptr<ProcEntry>> procedures; // "db.name" lower case
    std::vector<std::shared_ptr<UserFunction>> functions;
    std::map<QString, QString> synonyms; // "db.name" lower case -> target
    std::vector<Session::Impl*> sessions;
    int nextSpid = 51;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    std::mutex cacheMutex;
    QHash<QString, std::shared_ptr<const StmtList>> translations;

    QString databaseName(const QString& name) const {
        for (const DatabaseFile& d : config.databases)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                return d.name;
        return QString();
    }
    QString databasePath(const QString& name) const {
        for (const DatabaseFile& d : config.databases)
            if (d.name.compare(name, Qt::CaseInsensitive) == 0)
                return d.path;
        return QString();
    }
    int databaseId(const QString& name) const {
        static const char* system[] = {"master", "tempdb", "model", "msdb"};
        for (int i = 0; i < 4; ++i)
            if (name.compare(QLatin1String(system[i]), Qt::CaseInsensitive) == 0)
                return i + 1;
        for (size_t i = 0; i < config.databases.size(); ++i)
            if (config.databases[i].name.compare(name, Qt::CaseInsensitive) == 0)
                return int(i) + 5;
        return 0;
    }
    QString databaseNameById(int id) const {
        static const char* system[] = {"master", "tempdb", "model", "msdb"};
        if (id >= 1 && id <= 4)
            return QString::fromLatin1(system[id - 1]);
        if (id >= 5 && size_t(id - 5) < config.databases.size())
            return config.databases[size_t(id - 5)].name;
        return QString();
    }
    bool hasFunction(const QString& name) const {
        std::lock_guard lock(mutex);
        for (const auto& f : functions)
            if (f->name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    // Sets (empty target: removes) a synonym; translations made before may
    // have resolved the name otherwise.
    void setSynonym(const QString& database, const QString& name, const QString& target) {
        {
            std::lock_guard lock(mutex);
            const QString k = key(database) + u'.' + key(name);
            if (target.isEmpty())
                synonyms.erase(k);
            else
                synonyms[k] = target;
            for (auto& [pk, e] : procedures)
                e->bodies.clear();
        }
        std::lock_guard lock(cacheMutex);
        translations.clear();
    }

    QStringList databaseNames() const {
        QStringList names;
        for (const DatabaseFile& d : config.databases)
            names << d.name;
        return names;
    }
    TranslateContext context(const QString& currentDb, const QString& objectDb = QString()) const {
        TranslateContext ctx;
        ctx.databases = databaseNames();
        ctx.currentDatabase = currentDb;
        ctx.objectDatabase = objectDb;
        ctx.hasFunction = [this](const QString& n) { return hasFunction(n); };
        ctx.synonym = [this](const QString& db, const QString& name) -> std::optional<QString> {
            std::lock_guard lock(mutex);
            auto it = synonyms.find(key(db) + u'.' + key(name));
            if (it == synonyms.end())
                return std::nullopt;
            return it->second;
        };
        return ctx;
    }
    std::shared_ptr<const StmtList> translateCached(const QString& sql, const QString& currentDb) {
        const QString k = currentDb + u'\n' + sql;
        {
            std::lock_guard lock(cacheMutex);
            auto it = translations.constFind(k);
            if (it != translations.constEnd())
                return it.value();
        }
        auto list = std::make_shared<const StmtList>(translate(sql, context(currentDb)));
        std::lock_guard lock(cacheMutex);
        if (size_t(translations.size()) >= kTranslationCacheSize)
            translations.clear();
        translations.insert(k, list);
        return list;
    }
};

// ---------------------------------------------------------------------------

struct Var {
    Value value;
    TypeSpec type;
};

struct Frame {
    QHash<QString, Var> vars; // lower-case name with '@'
    QString procName;
    QString procDatabase;
    int returnStatus = 0;
};

enum class Flow { Normal, Return, Break, Continue };

struct Session::Impl final : public FunctionHost {
    Engine::Impl* engine = nullptr;
    std::shared_ptr<Engine::Impl> engineOwner;
    Session* self = nullptr;
    LoginInfo login;
    QDateTime connectTime;
    QDateTime lastBatch;
    QString currentDb; // written under engine->mutex
    sqlite3* db = nullptr;
    QHash<QString, sqlite3_stmt*> statements;
    size_t functionCount = 0;
    std::atomic<bool> cancelFlag{false};
    bool nocount = false;
    std::int64_t rowcount = 0;
    int lastError = 0;
    int trancount = 0;
    bool ownsTransaction = false;
    QString transactionAnchor;
    std::vector<QString> savepoints;
    int savepointCounter = 0;
    int nestLevel = 0;
    std::optional<SqlMessage> caughtError;
    bool sysTablesReady = false;
    struct Prepared {
        QString sql;
        QString decl;
    };
    std::map<int, Prepared> prepared;
    int nextHandle = 1;

    ~Impl() override { closeDb(); }

    // ---- FunctionHost
    QDateTime now() override { return engine->clock(); }
    QString currentDatabase() override { return currentDb; }
    int databaseId(const QString& name) override { return engine->databaseId(name); }
    QString databaseName(int id) override { return engine->databaseNameById(id); }
    Value systemVariable(const QString& name) override {
        if (name == u"ROWCOUNT")
            return rowcount;
        if (name == u"ERROR")
            return std::int64_t(lastError);
        if (name == u"TRANCOUNT")
            return std::int64_t(trancount);
        if (name == u"SPID")
            return std::int64_t(login.spid);
        if (name == u"NESTLEVEL")
            return std::int64_t(nestLevel);
        if (name == u"SERVERNAME" || name == u"SERVICENAME")
            return engine->config.serverName;
        if (name == u"VERSION")
            return QStringLiteral(
                       "Microsoft SQL Server 2019 (RTM) - 15.0.2000.5 (X64) (stand-in on SQLite %1)")
                .arg(QString::fromLatin1(sqlite3_libversion()));
        if (name == u"LANGUAGE")
            return QStringLiteral("us_english");
        if (name == u"LOGIN")
            return login.login;
        if (name == u"APP")
            return login.appName;
        if (name == u"HOST")
            return login.hostName;
        if (name == u"FETCH_STATUS" || name == u"PROCID")
            return std::int64_t(0);
        if (name.startsWith(QStringLiteral("ERROR_"))) {
            if (!caughtError)
                return Value();
            const SqlMessage& m = *caughtError;
            if (name == u"ERROR_MESSAGE")
                return m.text;
            if (name == u"ERROR_NUMBER")
                return std::int64_t(m.number);
            if (name == u"ERROR_SEVERITY")
                return std::int64_t(m.severity);
            if (name == u"ERROR_STATE")
                return std::int64_t(m.state);
            if (name == u"ERROR_LINE")
                return std::int64_t(m.line);
            if (name == u"ERROR_PROCEDURE")
                return m.procedure.isEmpty() ? Value() : Value(m.procedure);
        }
        return Value();
    }
    std::optional<int> objectId(const QString& name) override {
        QString dbName;
        QString object;
        splitProcedureName(name, dbName, object);
        QString schema = QStringLiteral("main");
        if (object.startsWith(u'#')) {
            schema = QStringLiteral("temp");
        } else if (!dbName.isEmpty() && dbName.compare(currentDb, Qt::CaseInsensitive) != 0) {
            schema = engine->databaseName(dbName);
            if (schema.isEmpty())
                return std::nullopt;
        }
        const QByteArray sql = QByteArrayLiteral("SELECT rowid FROM \"") + schema.toUtf8() +
                               QByteArrayLiteral("\".sqlite_master WHERE name = ?1 COLLATE NOCASE");
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) != SQLITE_OK)
            return std::nullopt;
        const QByteArray n = object.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        std::optional<int> id;
        if (sqlite3_step(st) == SQLITE_ROW)
            id = 1000 + sqlite3_column_int(st, 0) + (schema == u"temp" ? 500000 : 0);
        else {
            // A procedure of the registry counts as an object too.
            const QString db = dbName.isEmpty() ? currentDb : dbName;
            std::lock_guard lock(engine->mutex);
            if (engine->procedures.count(key(db) + u'.' + key(object)))
                id = int(qHash(key(db) + u'.' + key(object)) & 0x3fffffff);
        }
        sqlite3_finalize(st);
        return id;
    }

    // ---- connection
    void closeDb() {
        for (sqlite3_stmt* st : std::as_const(statements))
            sqlite3_finalize(st);
        statements.clear();
        if (db)
            sqlite3_close_v2(db);
        db = nullptr;
        sysTablesReady = false;
        functionCount = 0;
    }

    void openDb(const QString& database) {
        closeDb();
        const QString path = engine->databasePath(database);
        const QByteArray p = QFile::encodeName(path);
        int rc = sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            closeDb();
            throw error(
                4060, 11,
                QStringLiteral("Cannot open database \"%1\" requested by the login. The login failed.")
                    .arg(database));
        }
        // Wait up to 10 s for another session's lock, but stop waiting on a cancel.
        sqlite3_busy_handler(
            db,
            [](void* p, int attempt) -> int {
                auto* self = static_cast<Impl*>(p);
                if (self->cancelFlag.load() || attempt >= 2000)
                    return 0;
                std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 20 ? 1 : 5));
                return 1;
            },
            this);
        sqlite3_extended_result_codes(db, 1);
        // "x" is always a name, never a string as SQLite would otherwise guess.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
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
        installProgressHandler();
        syncFunctions();
    }

    void installProgressHandler() {
        sqlite3_progress_handler(
            db, 1000,
            [](void* p) { return static_cast<Impl*>(p)->cancelFlag.load(std::memory_order_relaxed) ? 1 : 0; },
            this);
    }

    // True when a procedure body may change data (DML, DDL, calls).
    static bool mayWrite(const StmtList& list) {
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

    void syncFunctions() {
        std::vector<std::shared_ptr<UserFunction>> add;
        {
            std::lock_guard lock(engine->mutex);
            for (size_t i = functionCount; i < engine->functions.size(); ++i)
                add.push_back(engine->functions[i]);
            functionCount = engine->functions.size();
        }
        for (const auto& f : add)
            registerScalar(db, f->name, f->argCount, f->function);
    }

    void exec(const char* sql) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString text = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            if (((rc & 0xff) == SQLITE_INTERRUPT || (rc & 0xff) == SQLITE_BUSY) && cancelFlag.load()) {
                cancelFlag = false;
                throw Cancelled{};
            }
            throw mapError(sqlite3_extended_errcode(db), text);
        }
    }
    void execQuiet(const QByteArray& sql) { sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr); }

    // ---- errors
    SqlMessage mapError(int rc, const QString& text) {
        if (auto m = decodeError(text.toUtf8().constData()))
            return *m;
        auto after = [&](const char* prefix) { return text.mid(qsizetype(qstrlen(prefix))).trimmed(); };
        auto stripSchema = [](QString name) {
            for (const char* s : {"main.", "temp."})
                if (name.startsWith(QLatin1String(s)))
                    return name.mid(5);
            return name;
        };
        if (text.startsWith(u"no such table:"))
            return error(
                208, 16,
                QStringLiteral("Invalid object name '%1'.").arg(stripSchema(after("no such table:"))));
        if (text.startsWith(u"no such column:")) {
            QString c = after("no such column:");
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
            const QString table = cols.section(u'.', 0, 0);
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
            return error(515, 16,
                         QStringLiteral(
                             "Cannot insert the value NULL into column '%1', table '%2.dbo.%3'; column does "
                             "not allow nulls. INSERT fails.")
                             .arg(col.section(u'.', 1), currentDb, col.section(u'.', 0, 0)),
                         2);
        }
        if (text.startsWith(u"FOREIGN KEY constraint failed"))
            return error(547, 16, QStringLiteral("The statement conflicted with a FOREIGN KEY constraint."),
                         0);
        if (text.startsWith(u"CHECK constraint failed"))
            return error(547, 16,
                         QStringLiteral("The statement conflicted with the CHECK constraint \"%1\".")
                             .arg(after("CHECK constraint failed:")),
                         0);
        if (text.endsWith(u"syntax error")) {
            const qsizetype a = text.indexOf(u'"');
            const qsizetype b = text.lastIndexOf(u'"');
            const QString near = a >= 0 && b > a ? text.mid(a + 1, b - a - 1) : text;
            return error(102, 15, QStringLiteral("Incorrect syntax near '%1'.").arg(near));
        }
        if (text.contains(u"already exists")) {
            QString name = text.section(u' ', 1, 1);
            return error(2714, 16,
                         QStringLiteral("There is already an object named '%1' in the database.").arg(name));
        }
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ||
            text.contains(u"database is locked"))
            return error(1222, 16, QStringLiteral("Lock request time out period exceeded."));
        if (text.contains(u"columns but") && text.contains(u"values were supplied"))
            return error(
                213, 16,
                QStringLiteral("Column name or number of supplied values does not match table definition."));
        if (text.contains(u"values for") && text.contains(u"columns"))
            return error(109, 15,
                         QStringLiteral(
                             "There are more columns in the INSERT statement than values specified in the "
                             "VALUES clause. The number of values in the VALUES clause must match the number "
                             "of columns specified in the INSERT statement."));
        if (text.startsWith(u"sub-select returns"))
            return error(
                116, 16,
                QStringLiteral("Only one expression can be specified in the select list when the subquery is "
                               "not introduced with EXISTS."));
        if (text.contains(u"term out of range"))
            return error(
                108, 15,
                QStringLiteral("The ORDER BY position number is out of range of the number of items in "
                               "the select list."));
        if (text.startsWith(u"misuse of aggregate"))
            return error(8120, 16,
                         QStringLiteral("Column is invalid in the select list because it is not contained in "
                                        "either an aggregate function or the GROUP BY clause."));
        if (text.startsWith(u"cannot start a transaction within a transaction"))
            return error(3902, 16, text);
        return error(8180, 16, QStringLiteral("Statement could not be executed: %1").arg(text));
    }

    [[noreturn]] void fail(int rc) {
        if (((rc & 0xff) == SQLITE_INTERRUPT || (rc & 0xff) == SQLITE_BUSY) && cancelFlag.load()) {
            cancelFlag = false;
            throw Cancelled{};
        }
        throw mapError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
    }

    void checkCancel() {
        if (cancelFlag.load()) {
            cancelFlag = false;
            throw Cancelled{};
        }
    }

    // ---- statements
    sqlite3_stmt* checkout(const QString& sql) {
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
    void giveBack(const QString& sql, sqlite3_stmt* st) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (statements.contains(sql) || statements.size() >= kStatementCacheSize) {
            sqlite3_finalize(st);
            return;
        }
        statements.insert(sql, st);
    }
    struct Checked {
        Impl* s;
        QString sql;
        sqlite3_stmt* st;
        Checked(Impl* s, const QString& sql)
            : s(s)
            , sql(sql)
            , st(s->checkout(sql)) {}
        ~Checked() { s->giveBack(sql, st); }
        Checked(const Checked&) = delete;
        Checked& operator=(const Checked&) = delete;
    };

    void bind(sqlite3_stmt* st, const Frame& f) {
        const int n = sqlite3_bind_parameter_count(st);
        for (int i = 1; i <= n; ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            if (!name)
                throw error(102, 15, QStringLiteral("Incorrect syntax near '?'."));
            const QString k = QString::fromUtf8(name).toLower();
            auto it = f.vars.constFind(k);
            if (it == f.vars.constEnd())
                throw error(
                    137, 15,
                    QStringLiteral("Must declare the scalar variable \"%1\".").arg(QString::fromUtf8(name)));
            bindValue(st, i, it->value);
        }
    }

    int step(sqlite3_stmt* st) {
        const int rc = sqlite3_step(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail(rc);
        return rc;
    }

    Value evalScalar(const QString& sql, const Frame& f, unsigned sysViews = 0) {
        if (sysViews)
            refreshSysViews(sysViews);
        Checked c(this, sql);
        bind(c.st, f);
        if (step(c.st) != SQLITE_ROW)
            return Value();
        return columnValue(c.st, 0);
    }

    static ColumnInfo columnFor(const TypeSpec& t) {
        ColumnInfo c;
        c.type = t.type;
        c.length = t.length;
        c.precision = t.precision;
        c.scale = t.scale;
        switch (t.type) {
        case SqlType::Float:
            c.precision = 53;
            break;
        case SqlType::Real:
            c.precision = 24;
            break;
        case SqlType::DateTime:
            c.precision = 23;
            c.scale = 3;
            break;
        case SqlType::DateTime2:
            c.precision = 27;
            c.scale = 7;
            break;
        default:
            break;
        }
        return c;
    }

    static ColumnInfo columnFromData(const Value& v) {
        switch (v.index()) {
        case 2: {
            const std::int64_t n = std::get<std::int64_t>(v);
            return columnFor(TypeSpec{n >= INT32_MIN && n <= INT32_MAX ? SqlType::Int : SqlType::BigInt});
        }
        case 3:
            return columnFor(TypeSpec{SqlType::Float});
        case 4:
            return columnFor(TypeSpec{SqlType::NVarChar, std::get<QString>(v).size() > 4000 ? -1 : 4000});
        case 5:
            return columnFor(TypeSpec{SqlType::VarBinary, -1});
        default:
            return columnFor(TypeSpec{SqlType::Int});
        }
    }

    // One value of the current row as the announced type: the common cases
    // straight from SQLite, the rest through coerce().
    static Value cell(sqlite3_stmt* st, int i, const ColumnInfo& c) {
        switch (sqlite3_column_type(st, i)) {
        case SQLITE_NULL:
            return Value();
        case SQLITE_INTEGER: {
            const std::int64_t n = sqlite3_column_int64(st, i);
            switch (c.type) {
            case SqlType::BigInt:
                return n;
            case SqlType::Int:
                if (n >= INT32_MIN && n <= INT32_MAX)
                    return n;
                break;
            case SqlType::Float:
            case SqlType::Real:
            case SqlType::Decimal:
            case SqlType::Money:
                return double(n);
            case SqlType::Bit:
                return n != 0;
            default:
                break;
            }
            break;
        }
        case SQLITE_FLOAT:
            if (c.type == SqlType::Float || c.type == SqlType::Real || c.type == SqlType::Decimal ||
                c.type == SqlType::Money)
                return sqlite3_column_double(st, i);
            break;
        case SQLITE_TEXT: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            const int n = sqlite3_column_bytes(st, i);
            if (c.type == SqlType::VarChar || c.type == SqlType::NVarChar) {
                QString text = QString::fromUtf8(p, n);
                if (c.length >= 0 && text.size() > c.length)
                    text.truncate(c.length);
                return text;
            }
            if (c.type == SqlType::DateTime || c.type == SqlType::DateTime2) {
                if (auto dt = parseStoredDateTime(p, n))
                    return *dt;
            } else if (c.type == SqlType::Date) {
                if (auto dt = parseStoredDateTime(p, n))
                    return dt->date();
            }
            break;
        }
        default:
            break;
        }
        Value v = columnValue(st, i);
        coerce(v, c);
        return v;
    }

    static void coerce(Value& v, const ColumnInfo& c) {
        if (isNull(v))
            return;
        switch (c.type) {
        case SqlType::TinyInt:
        case SqlType::SmallInt:
        case SqlType::Int:
        case SqlType::BigInt:
            if (v.index() == 2 && c.type == SqlType::BigInt)
                return;
            break;
        case SqlType::Float:
        case SqlType::Real:
        case SqlType::Decimal:
        case SqlType::Money:
            if (v.index() == 3)
                return;
            break;
        case SqlType::VarChar:
        case SqlType::NVarChar:
            if (v.index() == 4) {
                QString& s = std::get<QString>(v);
                if (c.length >= 0 && s.size() > c.length)
                    s.truncate(c.length);
                return;
            }
            break;
        case SqlType::VarBinary:
            if (v.index() == 5)
                return;
            break;
        default:
            break;
        }
        TypeSpec t;
        t.type = c.type;
        t.length = c.length;
        t.precision = c.precision;
        t.scale = c.type == SqlType::Decimal || c.type == SqlType::Money ? -1 : c.scale;
        if (t.scale < 0) {
            // Stored decimals are REAL already; keep them as they are.
            v = convertValue(v, TypeSpec{SqlType::Float});
            return;
        }
        v = convertValue(v, t);
    }

    void runQuery(const Stmt& s, Frame& f, ResultSink& sink) {
        if (s.sysViews)
            refreshSysViews(s.sysViews);
        Checked c(this, s.sql);
        bind(c.st, f);
        int rc = step(c.st);
        const int ncol = sqlite3_column_count(c.st);
        if (s.isSelect && ncol > 0) {
            std::vector<ColumnInfo> cols(static_cast<size_t>(ncol));
            std::vector<bool> known(static_cast<size_t>(ncol), false);
            bool allKnown = true;
            for (int i = 0; i < ncol; ++i) {
                ColumnInfo& col = cols[size_t(i)];
                if (s.hasHints && size_t(i) < s.hints.size() && s.hints[size_t(i)]) {
                    col = columnFor(*s.hints[size_t(i)]);
                    known[size_t(i)] = true;
                } else if (auto t = typeFromDecl(sqlite3_column_decltype(c.st, i))) {
                    col = columnFor(*t);
                    known[size_t(i)] = true;
                } else {
                    allKnown = false;
                }
                if (s.hasHints && size_t(i) < s.names.size() && s.names[size_t(i)])
                    col.name = *s.names[size_t(i)];
                else
                    col.name = QString::fromUtf8(sqlite3_column_name(c.st, i));
            }
            // Expressions without a known type take it from the first non-NULL
            // value; look ahead a few rows for it.
            std::vector<std::vector<Value>> buffered;
            if (!allKnown) {
                while (rc == SQLITE_ROW && int(buffered.size()) < kTypeLookahead) {
                    std::vector<Value> r(static_cast<size_t>(ncol));
                    for (int i = 0; i < ncol; ++i)
                        r[size_t(i)] = columnValue(c.st, i);
                    buffered.push_back(std::move(r));
                    bool done = true;
                    for (int i = 0; i < ncol; ++i) {
                        if (known[size_t(i)])
                            continue;
                        if (!isNull(buffered.back()[size_t(i)])) {
                            const QString name = cols[size_t(i)].name;
                            cols[size_t(i)] = columnFromData(buffered.back()[size_t(i)]);
                            cols[size_t(i)].name = name;
                            known[size_t(i)] = true;
                        } else {
                            done = false;
                        }
                    }
                    rc = step(c.st);
                    if (done)
                        break;
                }
                for (int i = 0; i < ncol; ++i)
                    if (!known[size_t(i)]) {
                        const QString name = cols[size_t(i)].name;
                        cols[size_t(i)] = columnFor(TypeSpec{SqlType::Int});
                        cols[size_t(i)].name = name;
                    }
            }
            sink.columns(cols);
            std::int64_t count = 0;
            for (auto& r : buffered) {
                for (int i = 0; i < ncol; ++i)
                    coerce(r[size_t(i)], cols[size_t(i)]);
                sink.row(r);
                ++count;
            }
            buffered.clear();
            std::vector<Value> row(static_cast<size_t>(ncol));
            while (rc == SQLITE_ROW) {
                for (int i = 0; i < ncol; ++i)
                    row[size_t(i)] = cell(c.st, i, cols[size_t(i)]);
                sink.row(row);
                ++count;
                rc = step(c.st);
            }
            rowcount = count;
            sink.statementDone(nocount ? -1 : count);
            return;
        }
        while (rc == SQLITE_ROW)
            rc = step(c.st);
        if (s.countsRows) {
            const std::int64_t changes = sqlite3_changes64(db);
            rowcount = changes;
            sink.statementDone(nocount ? -1 : changes);
        } else {
            if (!s.isDdl)
                rowcount = 0;
            sink.statementDone(-1);
        }
    }

    // The columns of a table ("main.\"T\"", "\"NETSIS\".\"T\"", "\"#T\"") but its
    // INTEGER PRIMARY KEY, quoted and comma-separated; empty when it has none.
    QString columnsWithoutIdentity(const QString& table) {
        QString schema = QStringLiteral("main");
        QString name = table;
        if (table.startsWith(QStringLiteral("main."))) {
            name = table.mid(5);
        } else if (table.startsWith(u'"')) {
            const qsizetype dot = table.indexOf(QStringLiteral("\"."));
            if (dot > 0) {
                schema = table.mid(1, dot - 1);
                name = table.mid(dot + 2);
            } else {
                schema = QStringLiteral("temp");
            }
        }
        if (name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, pk, type FROM pragma_table_info(?1, ?2) ORDER BY cid", -1,
                               &st, nullptr) != SQLITE_OK)
            return QString();
        const QByteArray n = name.toUtf8();
        const QByteArray sc = schema.toUtf8();
        sqlite3_bind_text(st, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, sc.constData(), int(sc.size()), SQLITE_TRANSIENT);
        QStringList columns;
        int identities = 0;
        int keys = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString column =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            const int pk = sqlite3_column_int(st, 1);
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            if (pk > 0)
                ++keys;
            if (pk == 1 && type.compare(u"INTEGER", Qt::CaseInsensitive) == 0) {
                ++identities;
                continue;
            }
            columns << u'"' + QString(column).replace(u'"', QStringLiteral("\"\"")) + u'"';
        }
        sqlite3_finalize(st);
        if (identities != 1 || keys != 1)
            return QString();
        return columns.join(QStringLiteral(", "));
    }

    // ---- variables
    Var& variable(Frame& f, const QString& name) {
        auto it = f.vars.find(name.toLower());
        if (it == f.vars.end())
            throw error(137, 15, QStringLiteral("Must declare the scalar variable \"%1\".").arg(name));
        return it.value();
    }
    void assign(Frame& f, const QString& name, const Value& v) {
        Var& var = variable(f, name);
        var.value = convertValue(v, var.type);
    }

    // ---- live views
    void ensureSysTables() {
        if (sysTablesReady)
            return;
        exec(
            "CREATE TEMP TABLE IF NOT EXISTS \"sys.dm_exec_connections\"(session_id INT, "
            "most_recent_session_id INT, "
            "connect_time DATETIME, net_transport NVARCHAR(40), protocol_type NVARCHAR(40), protocol_version "
            "INT, "
            "encrypt_option NVARCHAR(40), auth_scheme NVARCHAR(40), net_packet_size INT, client_net_address "
            "VARCHAR(48), client_tcp_port INT, local_net_address VARCHAR(48), local_tcp_port INT, "
            "connection_id "
            "NVARCHAR(36));"
            "CREATE TEMP TABLE IF NOT EXISTS \"sys.sysprocesses\"(spid SMALLINT, kpid SMALLINT, blocked "
            "SMALLINT, "
            "waittime BIGINT, lastwaittype NCHAR(32) COLLATE TURKISH_CI_AS, dbid SMALLINT, uid SMALLINT, cpu "
            "INT, "
            "physical_io BIGINT, memusage INT, login_time DATETIME, last_batch DATETIME, ecid SMALLINT, "
            "open_tran "
            "SMALLINT, status NCHAR(30) COLLATE TURKISH_CI_AS, hostname NCHAR(128) COLLATE TURKISH_CI_AS, "
            "program_name NCHAR(128) COLLATE TURKISH_CI_AS, hostprocess NCHAR(10) COLLATE TURKISH_CI_AS, cmd "
            "NCHAR(16) COLLATE TURKISH_CI_AS, nt_domain NCHAR(128) COLLATE TURKISH_CI_AS, nt_username "
            "NCHAR(128) "
            "COLLATE TURKISH_CI_AS, net_address NCHAR(12) COLLATE TURKISH_CI_AS, net_library NCHAR(12) "
            "COLLATE "
            "TURKISH_CI_AS, loginame NCHAR(128) COLLATE TURKISH_CI_AS);"
            "CREATE TEMP TABLE IF NOT EXISTS \"sys.dm_exec_sessions\"(session_id SMALLINT, login_time "
            "DATETIME, "
            "host_name NVARCHAR(128) COLLATE TURKISH_CI_AS, program_name NVARCHAR(128) COLLATE "
            "TURKISH_CI_AS, "
            "host_process_id INT, client_interface_name NVARCHAR(32), login_name NVARCHAR(128) COLLATE "
            "TURKISH_CI_AS, "
            "status NVARCHAR(30), database_id SMALLINT, last_request_start_time DATETIME, is_user_process "
            "BIT);"
            "CREATE TEMP TABLE IF NOT EXISTS \"sys.databases\"(name NVARCHAR(128) COLLATE TURKISH_CI_AS, "
            "database_id "
            "INT, dbid SMALLINT, create_date DATETIME, state_desc NVARCHAR(60), collation_name "
            "NVARCHAR(128));");
        sysTablesReady = true;
    }

    struct Snapshot {
        int spid;
        QString login;
        QString app;
        QString host;
        int pid;
        QString db;
        QDateTime connectTime;
        QDateTime lastBatch;
        bool self;
    };

    std::vector<Snapshot> snapshot() {
        std::vector<Snapshot> out;
        std::lock_guard lock(engine->mutex);
        for (Impl* s : engine->sessions)
            out.push_back(Snapshot{s->login.spid, s->login.login, s->login.appName, s->login.hostName,
                                   s->login.clientPid, s->currentDb, s->connectTime, s->lastBatch,
                                   s == this});
        return out;
    }

    void insertRow(const char* sql, const std::vector<Value>& values) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
            fail(sqlite3_errcode(db));
        for (size_t i = 0; i < values.size(); ++i)
            bindValue(st, int(i) + 1, values[i]);
        const int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(rc);
    }

    static QString pad(const QString& s, int n) { return s.leftJustified(n, u' ', true); }

    void refreshSysViews(unsigned which) {
        ensureSysTables();
        const std::vector<Snapshot> live = snapshot();
        if (which & SysConnections) {
            exec("DELETE FROM temp.\"sys.dm_exec_connections\"");
            for (const Snapshot& s : live)
                insertRow(
                    "INSERT INTO temp.\"sys.dm_exec_connections\" VALUES (?1, ?1, ?2, 'TCP', 'TSQL', "
                    "1946157060, 'FALSE', 'SQL', 4096, '127.0.0.1', ?3, '127.0.0.1', 1433, ?4)",
                    {std::int64_t(s.spid), s.connectTime, std::int64_t(s.pid & 0xffff),
                     QUuid::createUuidV5(QUuid(), QString::number(s.spid)).toString(QUuid::WithoutBraces)});
        }
        if (which & SysProcesses) {
            exec("DELETE FROM temp.\"sys.sysprocesses\"");
            for (const Snapshot& s : live)
                insertRow("INSERT INTO temp.\"sys.sysprocesses\" VALUES (?1, 0, 0, 0, ?2, ?3, 1, 0, 0, 0, "
                          "?4, ?5, 0, "
                          "0, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)",
                          {std::int64_t(s.spid), pad(QStringLiteral("MISCELLANEOUS"), 32),
                           std::int64_t(engine->databaseId(s.db)), s.connectTime, s.lastBatch,
                           pad(s.self ? QStringLiteral("runnable") : QStringLiteral("sleeping"), 30),
                           pad(s.host, 128), pad(s.app, 128), pad(QString::number(s.pid), 10),
                           pad(s.self ? QStringLiteral("SELECT") : QStringLiteral("AWAITING COMMAND"), 16),
                           pad(QString(), 128), pad(QString(), 128), pad(QStringLiteral("000000000000"), 12),
                           pad(QStringLiteral("TCP/IP"), 12), pad(s.login, 128)});
        }
        if (which & SysSessions) {
            exec("DELETE FROM temp.\"sys.dm_exec_sessions\"");
            for (const Snapshot& s : live)
                insertRow("INSERT INTO temp.\"sys.dm_exec_sessions\" VALUES (?1, ?2, ?3, ?4, ?5, 'ODBC', ?6, "
                          "?7, ?8, "
                          "?9, 1)",
                          {std::int64_t(s.spid), s.connectTime, s.host, s.app, std::int64_t(s.pid), s.login,
                           s.self ? QStringLiteral("running") : QStringLiteral("sleeping"),
                           std::int64_t(engine->databaseId(s.db)), s.lastBatch});
        }
        if (which & SysDatabases) {
            exec("DELETE FROM temp.\"sys.databases\"");
            QStringList names = {QStringLiteral("master"), QStringLiteral("tempdb"), QStringLiteral("model"),
                                 QStringLiteral("msdb")};
            names += engine->databaseNames();
            for (const QString& n : names)
                insertRow("INSERT INTO temp.\"sys.databases\" VALUES (?1, ?2, ?2, '2026-01-01 00:00:00.000', "
                          "'ONLINE', 'Turkish_CI_AS')",
                          {n, std::int64_t(engine->databaseId(n))});
        }
    }

    // ---- transactions
    void beginTran() {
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
    void commitTran() {
        if (trancount == 0)
            throw error(
                3902, 16,
                QStringLiteral("The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."));
        if (--trancount == 0 && ownsTransaction) {
            ownsTransaction = false;
            if (!sqlite3_get_autocommit(db))
                exec("COMMIT");
        }
    }
    void rollbackTran() {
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

    // ---- procedures
    struct Resolved {
        std::shared_ptr<ProcEntry> entry;
        QString system; // lower-case name of a system procedure
    };

    Resolved resolveProcedure(const QString& database, const QString& name) {
        const QString lname = key(name);
        static const QStringList systemProcs = {
            QStringLiteral("sp_datatype_info"),     QStringLiteral("sp_datatype_info_90"),
            QStringLiteral("sp_datatype_info_100"), QStringLiteral("sp_sproc_columns"),
            QStringLiteral("sp_sproc_columns_90"),  QStringLiteral("sp_sproc_columns_100"),
            QStringLiteral("sp_server_info"),       QStringLiteral("sp_executesql"),
        };
        if (systemProcs.contains(lname))
            return Resolved{nullptr, lname};
        std::lock_guard lock(engine->mutex);
        auto find = [&](const QString& db) -> std::shared_ptr<ProcEntry> {
            auto it = engine->procedures.find(key(db) + u'.' + lname);
            return it == engine->procedures.end() ? nullptr : it->second;
        };
        if (!database.isEmpty())
            return Resolved{find(database), QString()};
        if (auto e = find(currentDb))
            return Resolved{e, QString()};
        for (const auto& [k, e] : engine->procedures)
            if (key(e->def.name) == lname)
                return Resolved{e, QString()};
        return Resolved{};
    }

    std::shared_ptr<const StmtList> procedureBody(ProcEntry& e) {
        {
            std::lock_guard lock(engine->mutex);
            auto it = e.bodies.find(currentDb);
            if (it != e.bodies.end())
                return it->second;
        }
        // Translating asks the engine for functions and synonyms: not under its lock.
        auto list = std::make_shared<const StmtList>(
            translate(e.def.sqlBody, engine->context(currentDb, e.def.database)));
        std::lock_guard lock(engine->mutex);
        e.bodies[currentDb] = list;
        return list;
    }

    // Runs a procedure; throws SqlMessage or Cancelled after rolling back what it did.
    int callProc(const QString& database, const QString& name, std::vector<Param>& params,
                 const std::vector<bool>& useDefault, ResultSink& sink);
    int runSystemProc(const QString& name, std::vector<Param>& params, ResultSink& sink);
    int runRegistered(ProcEntry& entry, std::vector<Param>& params, const std::vector<bool>& useDefault,
                      ResultSink& sink);

    // ---- batches
    Flow execList(const StmtList& list, Frame& f, ResultSink& sink) {
        for (const auto& s : list) {
            const Flow flow = execStmt(*s, f, sink);
            if (flow != Flow::Normal)
                return flow;
        }
        return Flow::Normal;
    }

    bool condition(const Stmt& s, Frame& f) {
        const Value v = evalScalar(s.sql, f, s.sysViews);
        return v.index() == 2 && std::get<std::int64_t>(v) != 0;
    }

    Flow execStmt(const Stmt& s, Frame& f, ResultSink& sink);
    Flow execStmtInner(const Stmt& s, Frame& f, ResultSink& sink);
    void useDatabase(const QString& name, ResultSink& sink);
    QString formatRaiserror(const QString& format, const std::vector<Value>& args);

    // Top-level statements: errors are reported here.
    // Top-level statements: errors are reported here. After a USE, the rest of
    // the batch is translated again, since names resolve against the current
    // database.
    bool runTop(const QString& source, std::shared_ptr<const StmtList> list, Frame& f, ResultSink& out) {
        bool ok = true;
        QString translatedFor = currentDb;
        for (size_t i = 0; i < list->size(); ++i) {
            const Stmt& s = *(*list)[i];
            CountingSink sink(out);
            try {
                checkCancel();
                const Flow flow = execStmt(s, f, sink);
                if (sink.done == 0)
                    sink.statementDone(-1);
                if (flow == Flow::Return)
                    break;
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
                if (msg.line <= 1 && s.line > 1 && msg.procedure.isEmpty())
                    msg.line = s.line;
                out.message(msg);
                out.statementDone(-1);
                if (!statementLevel(m.number))
                    break;
            }
        }
        return ok;
    }

    void begin() {
        syncFunctions();
        {
            std::lock_guard lock(engine->mutex);
            lastBatch = engine->clock();
        }
    }
};

// ---------------------------------------------------------------------------

namespace {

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
    Value arg(const QString& name) const override {
        auto it = f.vars.constFind(withAt(name).toLower());
        return it == f.vars.constEnd() ? Value() : it->value;
    }
    void setOutput(const QString& name, const Value& value) override { s.assign(f, withAt(name), value); }
    void exec(const QString& sql, const std::map<QString, Value>& binds) override { run(sql, binds, sink); }
    std::vector<std::vector<Value>> query(const QString& sql,
                                          const std::map<QString, Value>& binds) override {
        CaptureSink capture;
        capture.messages = &sink;
        run(sql, binds, capture);
        return std::move(capture.rows);
    }
    void info(const QString& text) override {
        SqlMessage m;
        m.number = 0;
        m.severity = 0;
        m.text = text;
        m.procedure = f.procName;
        sink.message(m);
    }

private:
    void run(const QString& sql, const std::map<QString, Value>& binds, ResultSink& out) {
        auto list =
            std::make_shared<const StmtList>(translate(sql, s.engine->context(s.currentDb, database)));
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

// ---------------------------------------------------------------------------

Flow Session::Impl::execStmt(const Stmt& s, Frame& f, ResultSink& sink) {
    try {
        return execStmtInner(s, f, sink);
    } catch (SqlMessage& m) {
        // The line of the innermost statement (within a procedure's body, or the batch).
        if (m.line <= 1 && s.line > 1 && m.procedure.isEmpty())
            m.line = s.line;
        // SQLite names the object as translated; show it as the client wrote it.
        if (m.number == 208 && !s.objects.empty()) {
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
            if (f.vars.contains(d.name.toLower()))
                throw error(
                    134, 15,
                    QStringLiteral("The variable name '%1' has already been declared. Variable names must be "
                                   "unique within a query batch or stored procedure.")
                        .arg(d.name));
            Var v{Value(), d.type};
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
        return execList(s.elseBody, f, sink);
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
        f.returnStatus = 0;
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
        if (msg.index() == 2) {
            m.number = int(std::get<std::int64_t>(msg));
            m.text = QStringLiteral("Error %1 raised by the procedure.").arg(m.number);
        } else {
            m.text = formatRaiserror(valueText(msg), args);
        }
        m.severity = isNull(sev) ? 16 : int(std::clamp<std::int64_t>(std::get<std::int64_t>(sev), 0, 25));
        m.state = isNull(state) ? 1 : int(std::clamp<std::int64_t>(std::get<std::int64_t>(state), 0, 255));
        m.procedure = f.procName;
        m.line = s.line;
        if (m.severity <= 10) {
            sink.message(m);
            return Flow::Normal;
        }
        throw m;
    }
    case StmtKind::Throw: {
        if (s.exprs.empty()) {
            if (!caughtError)
                throw error(10704, 16,
                            QStringLiteral(
                                "To rethrow an error, a THROW statement must be used inside a CATCH block."));
            throw *caughtError;
        }
        SqlMessage m;
        const Value num = convertValue(evalScalar(s.exprs[0], f), TypeSpec{SqlType::Int});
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
        Frame inner;
        inner.procName = f.procName;
        execList(*list, inner, sink);
        return Flow::Normal;
    }
    case StmtKind::Use:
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
        return Flow::Normal;
    case StmtKind::BeginTran:
        beginTran();
        return Flow::Normal;
    case StmtKind::Commit:
        commitTran();
        return Flow::Normal;
    case StmtKind::Rollback:
        rollbackTran();
        return Flow::Normal;
    case StmtKind::CreateSynonym:
        engine->setSynonym(currentDb, s.text, s.sql);
        return Flow::Normal;
    case StmtKind::DropSynonym:
        engine->setSynonym(currentDb, s.text, QString());
        return Flow::Normal;
    case StmtKind::Break:
        return Flow::Break;
    case StmtKind::Continue:
        return Flow::Continue;
    }
    return Flow::Normal;
}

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
    const QString target = engine->databaseName(name);
    if (target.isEmpty())
        throw error(
            911, 16,
            QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.")
                .arg(name));
    const QString old = currentDb;
    if (target != currentDb) {
        if (trancount > 0 || !sqlite3_get_autocommit(db))
            throw error(3910, 16, QStringLiteral("USE cannot switch databases inside an open transaction."));
        openDb(target);
        std::lock_guard lock(engine->mutex);
        currentDb = target;
    }
    sink.databaseChanged(old, target);
    SqlMessage m;
    m.number = 5701;
    m.severity = 0;
    m.state = 1;
    m.text = QStringLiteral("Changed database context to '%1'.").arg(target);
    sink.message(m);
}

int Session::Impl::callProc(const QString& database, const QString& name, std::vector<Param>& params,
                            const std::vector<bool>& useDefault, ResultSink& sink) {
    if (!database.isEmpty() && engine->databaseName(database).isEmpty())
        throw error(
            911, 16,
            QStringLiteral("Database '%1' does not exist. Make sure that the name is entered correctly.")
                .arg(database));
    Resolved r = resolveProcedure(database, name);
    if (!r.system.isEmpty())
        return runSystemProc(r.system, params, sink);
    if (!r.entry)
        throw error(2812, 16, QStringLiteral("Could not find stored procedure '%1'.").arg(name));
    return runRegistered(*r.entry, params, useDefault, sink);
}

int Session::Impl::runRegistered(ProcEntry& entry, std::vector<Param>& params,
                                 const std::vector<bool>& useDefault, ResultSink& sink) {
    const ProcedureDef& def = entry.def;
    if (nestLevel >= kMaxNesting)
        throw error(
            217, 16,
            QStringLiteral("Maximum stored procedure, function, trigger, or view nesting level exceeded "
                           "(limit %1).")
                .arg(kMaxNesting));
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
        if (p.name.isEmpty() || p.name == u"@") {
            if (named)
                throw error(119, 15,
                            QStringLiteral(
                                "Must pass parameter number %1 and subsequent parameters as '@name = value'. "
                                "After the form '@name = value' has been used, all subsequent parameters "
                                "must be passed in the form '@name = value'.")
                                .arg(i + 1));
            if (positional >= def.params.size())
                throw error(8144, 16,
                            QStringLiteral("Procedure or function %1 has too many arguments specified.")
                                .arg(def.name));
            target[i] = int(positional++);
        } else {
            named = true;
            const QString n = withAt(p.name);
            int found = -1;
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
        try {
            converted = convertValue(*value, type);
        } catch (const SqlMessage&) {
            throw error(8114, 16,
                        QStringLiteral("Error converting data type %1 to %2.")
                            .arg(value->index() == 4 ? QStringLiteral("nvarchar") : QStringLiteral("float"),
                                 typeName(type.type)));
        }
        f.vars.insert(decl.name.toLower(), Var{converted, type});
    }

    // A procedure that may write takes the write lock when it starts (waiting
    // for other writers): in WAL mode a transaction that read first and then
    // writes fails at once if another session wrote in between.
    bool ownTransaction = false;
    if (sqlite3_get_autocommit(db) && (def.native || (body && mayWrite(*body)))) {
        exec("BEGIN IMMEDIATE");
        ownTransaction = true;
    }
    const QString savepoint = QStringLiteral("proc_%1").arg(++savepointCounter);
    try {
        exec(QByteArray("SAVEPOINT \"" + savepoint.toUtf8() + '"').constData());
    } catch (...) {
        if (ownTransaction)
            execQuiet("ROLLBACK");
        throw;
    }
    savepoints.push_back(savepoint);
    const bool savedNocount = nocount;
    ++nestLevel;
    auto unwind = [&](bool commit) {
        --nestLevel;
        nocount = savedNocount;
        savepoints.pop_back();
        // Nothing may interrupt the rollback: a second cancel would leave half of it.
        sqlite3_progress_handler(db, 0, nullptr, nullptr);
        const QByteArray sp = '"' + savepoint.toUtf8() + '"';
        if (!commit)
            execQuiet("ROLLBACK TO " + sp);
        execQuiet("RELEASE " + sp);
        if (ownTransaction && !sqlite3_get_autocommit(db))
            execQuiet(commit ? QByteArray("COMMIT") : QByteArray("ROLLBACK"));
        installProgressHandler();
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
    unwind(true);
    for (size_t i = 0; i < params.size(); ++i) {
        const int j = target[i];
        if (j >= 0 && def.params[size_t(j)].output)
            params[i].value = f.vars.value(def.params[size_t(j)].name.toLower()).value;
    }
    return status;
}

// ---------------------------------------------------------------------------
// System procedures that drivers call.

namespace {

ColumnInfo col(const char* name, SqlType type, int length = 0) {
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    c.length = length ? length : (type == SqlType::NVarChar ? 128 : 4000);
    if (type == SqlType::SmallInt)
        c.precision = 5;
    else if (type == SqlType::Int)
        c.precision = 10;
    return c;
}

struct TypeRow {
    const char* name;
    int odbc2;
    int odbc3;
    int precision;
    const char* prefix;
    const char* suffix;
    const char* params;
    int caseSensitive;
    int searchable;
    int unsignedAttr; // -1: NULL
    int money;
    int autoIncrement; // -1: NULL
    int minScale;      // -1: NULL
    int maxScale;      // -1: NULL
    int sqlDataType;
    int datetimeSub; // -1: NULL
    int radix;       // -1: NULL
    int usertype;
};

const TypeRow kTypes[] = {
    {"sql_variant", -150, -150, 8000, nullptr, nullptr, nullptr, 0, 2, -1, 0, -1, 0, 0, -150, -1, 10, 0},
    {"uniqueidentifier", -11, -11, 36, "'", "'", nullptr, 0, 2, -1, 0, -1, -1, -1, -11, -1, -1, 0},
    {"ntext", -10, -10, 1073741823, "N'", "'", nullptr, 0, 1, -1, 0, -1, -1, -1, -10, -1, -1, 0},
    {"nvarchar", -9, -9, 4000, "N'", "'", "max length", 0, 3, -1, 0, -1, -1, -1, -9, -1, -1, 0},
    {"sysname", -9, -9, 128, "N'", "'", nullptr, 0, 3, -1, 0, -1, -1, -1, -9, -1, -1, 18},
    {"nchar", -8, -8, 4000, "N'", "'", "length", 0, 3, -1, 0, -1, -1, -1, -8, -1, -1, 0},
    {"bit", -7, -7, 1, nullptr, nullptr, nullptr, 0, 2, -1, 0, -1, 0, 0, -7, -1, -1, 16},
    {"tinyint", -6, -6, 3, nullptr, nullptr, nullptr, 0, 2, 1, 0, 0, 0, 0, -6, -1, 10, 5},
    {"bigint", -5, -5, 19, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 0, 0, -5, -1, 10, 0},
    {"image", -4, -4, 2147483647, "0x", nullptr, nullptr, 0, 0, -1, 0, -1, -1, -1, -4, -1, -1, 20},
    {"varbinary", -3, -3, 8000, "0x", nullptr, "max length", 0, 2, -1, 0, -1, -1, -1, -3, -1, -1, 4},
    {"binary", -2, -2, 8000, "0x", nullptr, "length", 0, 2, -1, 0, -1, -1, -1, -2, -1, -1, 3},
    {"text", -1, -1, 2147483647, "'", "'", nullptr, 0, 1, -1, 0, -1, -1, -1, -1, -1, -1, 19},
    {"char", 1, 1, 8000, "'", "'", "length", 0, 3, -1, 0, -1, -1, -1, 1, -1, -1, 1},
    {"numeric", 2, 2, 38, nullptr, nullptr, "precision,scale", 0, 2, 0, 0, 0, 0, 38, 2, -1, 10, 10},
    {"decimal", 3, 3, 38, nullptr, nullptr, "precision,scale", 0, 2, 0, 0, 0, 0, 38, 3, -1, 10, 24},
    {"money", 3, 3, 19, "$", nullptr, nullptr, 0, 2, 0, 1, 0, 4, 4, 3, -1, 10, 11},
    {"smallmoney", 3, 3, 10, "$", nullptr, nullptr, 0, 2, 0, 1, 0, 4, 4, 3, -1, 10, 21},
    {"int", 4, 4, 10, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 0, 0, 4, -1, 10, 7},
    {"smallint", 5, 5, 5, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, 0, 0, 5, -1, 10, 6},
    {"float", 6, 6, 53, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, -1, -1, 6, -1, 2, 8},
    {"real", 7, 7, 24, nullptr, nullptr, nullptr, 0, 2, 0, 0, 0, -1, -1, 7, -1, 2, 23},
    {"date", 9, 91, 10, "'", "'", nullptr, 0, 3, -1, 0, -1, -1, -1, 9, 1, -1, 0},
    {"datetime", 11, 93, 23, "'", "'", nullptr, 0, 3, -1, 0, -1, 3, 3, 9, 3, -1, 12},
    {"datetime2", 11, 93, 27, "'", "'", "scale", 0, 3, -1, 0, -1, 0, 7, 9, 3, -1, 0},
    {"smalldatetime", 11, 93, 16, "'", "'", nullptr, 0, 3, -1, 0, -1, 0, 0, 9, 3, -1, 22},
    {"varchar", 12, 12, 8000, "'", "'", "max length", 0, 3, -1, 0, -1, -1, -1, 12, -1, -1, 2},
};

Value intOrNull(int v) {
    return v < 0 ? Value() : Value(std::int64_t(v));
}

Value textOrNull(const char* s) {
    return s ? Value(QString::fromLatin1(s)) : Value();
}

// ODBC type code of a server type for SQLProcedureColumns.
struct OdbcType {
    int dataType;
    const char* name;
    int precision;
    int length;
};

OdbcType odbcType(const ProcParam& p, bool odbc3) {
    switch (p.type) {
    case SqlType::Bit:
        return {-7, "bit", 1, 1};
    case SqlType::TinyInt:
        return {-6, "tinyint", 3, 1};
    case SqlType::SmallInt:
        return {5, "smallint", 5, 2};
    case SqlType::Int:
        return {4, "int", 10, 4};
    case SqlType::BigInt:
        return {-5, "bigint", 19, 8};
    case SqlType::Real:
        return {7, "real", 24, 4};
    case SqlType::Float:
        return {6, "float", 53, 8};
    case SqlType::Decimal:
        return {3, "decimal", p.precision, p.precision + 2};
    case SqlType::Money:
        return {3, "money", 19, 21};
    case SqlType::VarChar:
        return {p.length < 0 ? -1 : 12, p.length < 0 ? "varchar(max)" : "varchar",
                p.length < 0 ? 2147483647 : p.length, p.length < 0 ? 2147483647 : p.length};
    case SqlType::NVarChar:
        return {p.length < 0 ? -10 : -9, p.length < 0 ? "nvarchar(max)" : "nvarchar",
                p.length < 0 ? 1073741823 : p.length, p.length < 0 ? 2147483647 : p.length * 2};
    case SqlType::Date:
        return {odbc3 ? 91 : 9, "date", 10, 6};
    case SqlType::DateTime:
        return {odbc3 ? 93 : 11, "datetime", 23, 16};
    case SqlType::DateTime2:
        return {odbc3 ? 93 : 11, "datetime2", 27, 16};
    case SqlType::VarBinary:
        return {p.length < 0 ? -4 : -3, p.length < 0 ? "varbinary(max)" : "varbinary",
                p.length < 0 ? 2147483647 : p.length, p.length < 0 ? 2147483647 : p.length};
    }
    return {-9, "nvarchar", 4000, 8000};
}

Value paramValue(const std::vector<Param>& params, const QString& name, size_t position) {
    for (const Param& p : params)
        if (!p.name.isEmpty() && withAt(p.name).compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    size_t k = 0;
    for (const Param& p : params) {
        if (p.name.isEmpty()) {
            if (k == position)
                return p.value;
            ++k;
        }
    }
    return Value();
}

} // namespace

int Session::Impl::runSystemProc(const QString& name, std::vector<Param>& params, ResultSink& sink) {
    if (name.startsWith(QStringLiteral("sp_datatype_info"))) {
        const Value dt =
            convertValue(paramValue(params, QStringLiteral("@data_type"), 0), TypeSpec{SqlType::Int});
        const Value ver =
            convertValue(paramValue(params, QStringLiteral("@ODBCVer"), 1), TypeSpec{SqlType::Int});
        const int dataType = isNull(dt) ? 0 : int(std::get<std::int64_t>(dt));
        const bool odbc3 = !isNull(ver) && std::get<std::int64_t>(ver) >= 3;
        auto same = [](int a, int b) {
            auto norm = [](int x) { return x == 91 ? 9 : x == 92 ? 10 : x == 93 ? 11 : x; };
            return norm(a) == norm(b);
        };
        sink.columns({col("TYPE_NAME", SqlType::NVarChar),
                      col("DATA_TYPE", SqlType::SmallInt),
                      col("PRECISION", SqlType::Int),
                      col("LITERAL_PREFIX", SqlType::VarChar, 32),
                      col("LITERAL_SUFFIX", SqlType::VarChar, 32),
                      col("CREATE_PARAMS", SqlType::VarChar, 32),
                      col("NULLABLE", SqlType::SmallInt),
                      col("CASE_SENSITIVE", SqlType::SmallInt),
                      col("SEARCHABLE", SqlType::SmallInt),
                      col("UNSIGNED_ATTRIBUTE", SqlType::SmallInt),
                      col("MONEY", SqlType::SmallInt),
                      col("AUTO_INCREMENT", SqlType::SmallInt),
                      col("LOCAL_TYPE_NAME", SqlType::NVarChar),
                      col("MINIMUM_SCALE", SqlType::SmallInt),
                      col("MAXIMUM_SCALE", SqlType::SmallInt),
                      col("SQL_DATA_TYPE", SqlType::SmallInt),
                      col("SQL_DATETIME_SUB", SqlType::SmallInt),
                      col("NUM_PREC_RADIX", SqlType::Int),
                      col("INTERVAL_PRECISION", SqlType::SmallInt),
                      col("USERTYPE", SqlType::SmallInt)});
        std::int64_t n = 0;
        for (const TypeRow& t : kTypes) {
            const int code = odbc3 ? t.odbc3 : t.odbc2;
            if (dataType != 0 && !same(code, dataType))
                continue;
            sink.row({QString::fromLatin1(t.name),
                      std::int64_t(code),
                      std::int64_t(t.precision),
                      textOrNull(t.prefix),
                      textOrNull(t.suffix),
                      textOrNull(t.params),
                      std::int64_t(1),
                      std::int64_t(t.caseSensitive),
                      std::int64_t(t.searchable),
                      intOrNull(t.unsignedAttr),
                      std::int64_t(t.money),
                      intOrNull(t.autoIncrement),
                      QString::fromLatin1(t.name),
                      intOrNull(t.minScale),
                      intOrNull(t.maxScale),
                      std::int64_t(t.sqlDataType),
                      intOrNull(t.datetimeSub),
                      intOrNull(t.radix),
                      Value(),
                      std::int64_t(t.usertype)});
            ++n;
        }
        sink.statementDone(n);
        return 0;
    }
    if (name.startsWith(QStringLiteral("sp_sproc_columns"))) {
        const QString procName = valueText(paramValue(params, QStringLiteral("@procedure_name"), 0));
        const QString qualifier = valueText(paramValue(params, QStringLiteral("@procedure_qualifier"), 2));
        const QString column = valueText(paramValue(params, QStringLiteral("@column_name"), 3));
        const Value ver =
            convertValue(paramValue(params, QStringLiteral("@ODBCVer"), 4), TypeSpec{SqlType::Int});
        const bool odbc3 = !isNull(ver) && std::get<std::int64_t>(ver) >= 3;
        sink.columns({col("PROCEDURE_QUALIFIER", SqlType::NVarChar),
                      col("PROCEDURE_OWNER", SqlType::NVarChar),
                      col("PROCEDURE_NAME", SqlType::NVarChar, 134),
                      col("COLUMN_NAME", SqlType::NVarChar),
                      col("COLUMN_TYPE", SqlType::SmallInt),
                      col("DATA_TYPE", SqlType::SmallInt),
                      col("TYPE_NAME", SqlType::NVarChar),
                      col("PRECISION", SqlType::Int),
                      col("LENGTH", SqlType::Int),
                      col("SCALE", SqlType::SmallInt),
                      col("RADIX", SqlType::SmallInt),
                      col("NULLABLE", SqlType::SmallInt),
                      col("REMARKS", SqlType::VarChar, 254),
                      col("COLUMN_DEF", SqlType::NVarChar, 4000),
                      col("SQL_DATA_TYPE", SqlType::SmallInt),
                      col("SQL_DATETIME_SUB", SqlType::SmallInt),
                      col("CHAR_OCTET_LENGTH", SqlType::Int),
                      col("ORDINAL_POSITION", SqlType::Int),
                      col("IS_NULLABLE", SqlType::VarChar, 254),
                      col("SS_DATA_TYPE", SqlType::TinyInt)});
        std::vector<std::shared_ptr<ProcEntry>> matches;
        {
            const QString pattern = foldText(procName);
            const QString db = qualifier.isEmpty() ? currentDb : qualifier;
            std::lock_guard lock(engine->mutex);
            for (const auto& [k, e] : engine->procedures) {
                if (e->def.database.compare(db, Qt::CaseInsensitive) != 0)
                    continue;
                if (likeMatch(pattern, foldText(e->def.name)))
                    matches.push_back(e);
            }
        }
        std::int64_t n = 0;
        const QString columnPattern = foldText(column.isEmpty() ? QStringLiteral("%") : column);
        for (const auto& e : matches) {
            const ProcedureDef& def = e->def;
            auto emitRow = [&](const QString& colName, int columnType, const ProcParam& p, int ordinal,
                               const Value& defaultText) {
                if (!likeMatch(columnPattern, foldText(colName)))
                    return;
                const OdbcType t = odbcType(p, odbc3);
                const bool dateLike =
                    p.type == SqlType::Date || p.type == SqlType::DateTime || p.type == SqlType::DateTime2;
                const bool textLike =
                    p.type == SqlType::VarChar || p.type == SqlType::NVarChar || p.type == SqlType::VarBinary;
                sink.row({def.database,
                          QStringLiteral("dbo"),
                          def.name + QStringLiteral(";1"),
                          colName,
                          std::int64_t(columnType),
                          std::int64_t(t.dataType),
                          QString::fromLatin1(t.name),
                          std::int64_t(t.precision),
                          std::int64_t(t.length),
                          p.type == SqlType::Decimal || p.type == SqlType::Money
                              ? Value(std::int64_t(p.scale))
                          : dateLike ? Value(std::int64_t(3))
                                     : Value(),
                          textLike || dateLike ? Value() : Value(std::int64_t(10)),
                          std::int64_t(1),
                          Value(),
                          defaultText,
                          std::int64_t(dateLike ? 9 : t.dataType),
                          dateLike ? Value(std::int64_t(p.type == SqlType::Date ? 1 : 3)) : Value(),
                          textLike ? Value(std::int64_t(t.length)) : Value(),
                          std::int64_t(ordinal),
                          QStringLiteral("YES"),
                          std::int64_t(0)});
                ++n;
            };
            ProcParam ret;
            ret.name = QStringLiteral("@RETURN_VALUE");
            ret.type = SqlType::Int;
            emitRow(ret.name, 5, ret, 0, Value());
            int ordinal = 1;
            for (const ProcParam& p : def.params) {
                const Value defaultText = p.defaultValue ? Value(valueText(*p.defaultValue)) : Value();
                emitRow(p.name, p.output ? 2 : 1, p, ordinal++, defaultText);
            }
        }
        sink.statementDone(n);
        return 0;
    }
    if (name == u"sp_server_info") {
        sink.columns({col("attribute_id", SqlType::Int), col("attribute_name", SqlType::NVarChar, 60),
                      col("attribute_value", SqlType::NVarChar, 255)});
        const std::vector<std::pair<int, std::pair<const char*, QString>>> rows = {
            {1, {"DBMS_NAME", QStringLiteral("Microsoft SQL Server")}},
            {2, {"DBMS_VER", QStringLiteral("Microsoft SQL Server 2019 - 15.0.2000.5")}},
            {10, {"OWNER_TERM", QStringLiteral("owner")}},
            {11, {"TABLE_TERM", QStringLiteral("table")}},
            {12, {"MAX_OWNER_NAME_LENGTH", QStringLiteral("128")}},
            {16, {"IDENTIFIER_CASE", QStringLiteral("MIXED")}},
            {18, {"COLLATION_SEQ", QStringLiteral("charset=cp1254 collate=Turkish_CI_AS")}},
            {500, {"SYS_SPROC_VERSION", QStringLiteral("15.00.2000")}},
        };
        const Value filter =
            convertValue(paramValue(params, QStringLiteral("@attribute_id"), 0), TypeSpec{SqlType::Int});
        std::int64_t n = 0;
        for (const auto& [id, nv] : rows) {
            if (!isNull(filter) && std::get<std::int64_t>(filter) != id)
                continue;
            sink.row({std::int64_t(id), QString::fromLatin1(nv.first), nv.second});
            ++n;
        }
        sink.statementDone(n);
        return 0;
    }
    if (name == u"sp_executesql") {
        if (params.empty())
            throw error(
                201, 16,
                QStringLiteral("Procedure or function 'sp_executesql' expects parameter '@statement', which "
                               "was not supplied."),
                4);
        const QString sql = valueText(params[0].value);
        const QString decl = params.size() > 1 ? valueText(params[1].value) : QString();
        std::vector<Param> values(params.begin() + std::min<qsizetype>(2, qsizetype(params.size())),
                                  params.end());
        const std::vector<VarDecl> decls = parseParamDeclarations(decl);
        Frame f;
        for (const VarDecl& d : decls)
            f.vars.insert(d.name.toLower(), Var{Value(), d.type});
        size_t k = 0;
        for (const Param& p : values) {
            QString n = p.name.isEmpty() ? (k < decls.size() ? decls[k].name : QString()) : withAt(p.name);
            ++k;
            if (n.isEmpty())
                throw error(
                    8144, 16,
                    QStringLiteral("Procedure or function sp_executesql has too many arguments specified."));
            assign(f, n, p.value);
        }
        auto list = engine->translateCached(sql, currentDb);
        execList(*list, f, sink);
        return 0;
    }
    throw error(2812, 16, QStringLiteral("Could not find stored procedure '%1'.").arg(name));
}

// ---------------------------------------------------------------------------

Engine::Engine(EngineConfig config)
    : d(std::make_shared<Impl>()) {
    d->config = std::move(config);
    if (d->config.defaultDatabase.isEmpty() && !d->config.databases.empty())
        d->config.defaultDatabase = d->config.databases.front().name;
    // WAL once per file, so that sessions read while another writes.
    for (const DatabaseFile& f : d->config.databases) {
        sqlite3* db = nullptr;
        const QByteArray p = QFile::encodeName(f.path);
        if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
            SQLITE_OK) {
            sqlite3_busy_timeout(db, 10000);
            sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        }
        sqlite3_close_v2(db);
    }
}

Engine::~Engine() = default;

const EngineConfig& Engine::config() const {
    return d->config;
}

bool Engine::checkLogin(const QString& login, const QString& password) const {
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

void Engine::registerProcedure(ProcedureDef def) {
    auto e = std::make_shared<ProcEntry>();
    if (!def.native) {
        // Check the body now, so that a mistake shows when the server starts.
        try {
            translate(def.sqlBody, d->context(def.database, def.database));
        } catch (const SqlMessage& m) {
            qWarning("procedure %s: %s", qPrintable(def.name), qPrintable(m.text));
        }
    }
    e->def = std::move(def);
    std::lock_guard lock(d->mutex);
    d->procedures[key(e->def.database) + u'.' + key(e->def.name)] = e;
}

const ProcedureDef* Engine::findProcedure(const QString& database, const QString& name) const {
    std::lock_guard lock(d->mutex);
    auto it = d->procedures.find(key(database) + u'.' + key(name));
    if (it != d->procedures.end())
        return &it->second->def;
    if (database.isEmpty())
        for (const auto& [k, e] : d->procedures)
            if (e->def.name.compare(name, Qt::CaseInsensitive) == 0)
                return &e->def;
    return nullptr;
}

void Engine::registerFunction(const QString& name, int argCount,
                              std::function<Value(const std::vector<Value>&)> function) {
    auto f = std::make_shared<UserFunction>();
    f->name = name.startsWith(QStringLiteral("dbo."), Qt::CaseInsensitive) ? name.mid(4) : name;
    f->argCount = argCount;
    f->function = std::move(function);
    {
        std::lock_guard lock(d->mutex);
        d->functions.push_back(f);
    }
    // Translations made before may have refused the name.
    std::lock_guard lock(d->cacheMutex);
    d->translations.clear();
}

void Engine::registerSynonym(const QString& database, const QString& name, const QString& target) {
    QString db;
    QString object;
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
        if (s->d->login.spid == 0)
            s->d->login.spid = d->nextSpid++;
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

// ---------------------------------------------------------------------------

Session::Session(Engine& engine, const LoginInfo& login)
    : d(std::make_unique<Impl>()) {
    d->engine = engine.d.get();
    d->engineOwner = engine.d;
    d->login = login;
    d->self = this;
}

Session::~Session() {
    {
        std::lock_guard lock(d->engine->mutex);
        auto& list = d->engine->sessions;
        list.erase(std::remove(list.begin(), list.end(), d.get()), list.end());
    }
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
        returnStatus = -6;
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
    d->cancelFlag = true;
}

void Session::resetCancel() {
    d->cancelFlag = false;
}

} // namespace standin
