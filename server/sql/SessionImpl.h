#pragma once

#include "EngineImpl.h"

#include <QDateTime>
#include <QHash>

#include <sqlite3.h>

#include <atomic>
#include <optional>

// The state of one session and the steps that run its requests. Its members
// are defined by topic: SessionDatabase.cpp (the SQLite connection and the
// statement cache), SystemVariables.cpp, ErrorMapping.cpp,
// ValueCoercion.cpp, QueryExecution.cpp, SystemViews.cpp, Transactions.cpp,
// ProcedureCalls.cpp, SystemProcedures.cpp and StatementExecution.cpp.
namespace standin {

struct Var {
    Value value;
    TypeSpec type;
};

struct Frame {
    QHash<QString, Var> vars; // lower-case name with '@'
    QString procName;
    QString procDatabase;
    int returnStatus = 0;
    // A scalar function's frame: RETURN gives returnValue.
    bool function = false;
    Value returnValue;
};

enum class Flow { Normal, Return, Break, Continue };

// Errors that end one statement of a batch but let the batch go on, as SQL
// Server does; every other error ends the batch.
bool statementLevel(int number);

TypeSpec typeOfParam(const ProcParam& p);
TypeSpec typeOfValue(const Value& v);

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
    QString transactionName; // of the outermost BEGIN TRAN, if it had one
    // SAVE TRAN names in order; each is the SQLite savepoint "tsql_save_<n>".
    std::vector<QString> savedNames;
    std::vector<QString> savepoints;
    int savepointCounter = 0;
    int nestLevel = 0;
    // Identity values: SCOPE_IDENTITY() per open scope (the batch, then one
    // per procedure call, innermost last) and @@IDENTITY for the session.
    // The update hook notes the last row an INSERT added; runQuery decides
    // after the statement whether that table has an identity column.
    std::vector<Value> scopeIdentities{Value()};
    Value lastIdentity;
    bool inserted = false;
    QByteArray insertedSchema;
    QByteArray insertedTable;
    std::int64_t insertedRowid = 0;
    std::map<QByteArray, bool> identityTables; // "schema.table", cleared by DDL
    void noteIdentity();
    std::optional<SqlMessage> caughtError;
    bool sysTablesReady = false;
    struct Prepared {
        QString sql;
        QString decl;
    };
    std::map<int, Prepared> prepared;
    int nextHandle = 1;
    ~Impl() override;

    // ---- FunctionHost
    QDateTime now() override { return engine->clock(); }
    QString currentDatabase() override { return currentDb; }
    int databaseId(const QString& name) override { return engine->databaseId(name); }
    QString databaseName(int id) override { return engine->databaseNameById(id); }
    Value systemVariable(const QString& name) override;
    Value serverProperty(const QString& property);
    std::optional<int> objectId(const QString& name) override;
    int maxRecursion() override { return statementMaxRecursion; }
    // The SET options as @@OPTIONS shows them (NOCOUNT apart, in nocount):
    // an ODBC connection's defaults.
    static constexpr unsigned kXactAbort = 16384;
    static constexpr unsigned kDefaultOptions = 8 | 16 | 32 | 256 | 1024 | 4096;
    unsigned options = kDefaultOptions;
    void setOptions(const std::vector<QString>& names, bool on);
    // With XACT_ABORT ON, a run-time error (not a RAISERROR) rolls back the
    // whole open transaction and ends the batch: true when it did.
    bool abortOnError(const SqlMessage& m);
    int statementMaxRecursion = 100;

    // ---- connection
    void closeDb();
    void openDb(const QString& database);
    void installProgressHandler();

    // True when a procedure body may change data (DML, DDL, calls).
    static bool mayWrite(const StmtList& list);
    void syncFunctions();
    void exec(const char* sql);
    void execQuiet(const QByteArray& sql);

    // ---- errors
    SqlMessage mapError(int rc, const QString& text);
    [[noreturn]] void fail(int rc);
    void checkCancel();

    // ---- statements
    sqlite3_stmt* checkout(const QString& sql);
    void giveBack(const QString& sql, sqlite3_stmt* st);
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
    void bind(sqlite3_stmt* st, const Frame& f);
    int step(sqlite3_stmt* st);
    Value evalScalar(const QString& sql, const Frame& f, unsigned sysViews = 0);

    // ---- values
    static ColumnInfo columnFor(const TypeSpec& t);
    static ColumnInfo columnFromData(const Value& v);

    // One value of the current row as the announced type: the common cases
    // straight from SQLite, the rest through coerce().
    static Value cell(sqlite3_stmt* st, int i, const ColumnInfo& c);
    static void coerce(Value& v, const ColumnInfo& c);
    void runQuery(const Stmt& s, Frame& f, ResultSink& sink);
    // SELECT ... INTO: the table with the result's column types, then the rows.
    void runSelectInto(const Stmt& s, Frame& f, ResultSink& sink);

    // The columns of a table ("main.\"T\"", "\"NETSIS\".\"T\"", "\"#T\"") but its
    // INTEGER PRIMARY KEY, quoted and comma-separated; empty when it has none.
    QString columnsWithoutIdentity(const QString& table);

    // ---- variables
    Var& variable(Frame& f, const QString& name);
    void assign(Frame& f, const QString& name, const Value& v);

    // ---- live views
    void ensureSysTables();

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
    std::vector<Snapshot> snapshot();
    void insertRow(const char* sql, const std::vector<Value>& values);
    static QString pad(const QString& s, int n);
    void refreshSysViews(unsigned which);

    // ---- transactions
    void beginTran(const QString& name = QString());
    void commitTran();
    // Without a name (or with the transaction's own) the whole transaction;
    // with a savepoint's name back to it, the transaction going on.
    void rollbackTran(const QString& name = QString());
    void saveTran(const QString& name);
    // Transactions the engine began note the rows they change; a commit
    // that wrote more than one database file is made whole even across a
    // crash (SpanningCommit.cpp). beginWriting right after BEGIN IMMEDIATE,
    // commitWriting instead of COMMIT, endWriting after ROLLBACK.
    struct WriteSet;
    std::shared_ptr<WriteSet> writes;
    void beginWriting();
    void commitWriting();
    void endWriting();
    // The name a transaction statement gives (text, or a variable in sql).
    QString nameOfTransaction(const Stmt& s, Frame& f);

    // ---- procedures
    struct Resolved {
        std::shared_ptr<ProcEntry> entry;
        QString system; // lower-case name of a system procedure
    };
    Resolved resolveProcedure(const QString& database, const QString& name);
    std::shared_ptr<const StmtList> procedureBody(ProcEntry& e);

    // Runs a procedure; throws SqlMessage or Cancelled after rolling back what it did.
    int callProc(const QString& database, const QString& name, std::vector<Param>& params,
                 const std::vector<bool>& useDefault, ResultSink& sink);
    int runSystemProc(const QString& name, std::vector<Param>& params, ResultSink& sink);

    // ---- the catalogue (CatalogueProcedures.cpp): tables and views of a
    // database as sp_tables, sp_columns, sp_pkeys, sp_statistics,
    // sp_special_columns, sys.tables/columns/views and
    // INFORMATION_SCHEMA.TABLES/COLUMNS show them.
    struct CatalogueColumn {
        QString name;
        QString declared; // the declared type's name in lower case ("nvarchar")
        TypeSpec type;
        bool nullable = true;
        bool identity = false;
        Value defaultText;
        int keyPosition = 0; // 1... in the primary key, 0 outside it
    };
    struct CatalogueIndex {
        QString name;
        bool unique = false;
        bool primaryKey = false;
        QStringList columns;
    };
    struct CatalogueTable {
        QString name;
        bool view = false;
        int objectId = 0;
        std::vector<CatalogueColumn> columns;
        std::vector<CatalogueIndex> indexes;
    };
    // Tables and views of database (empty: the current one) whose names
    // match the LIKE pattern (empty: all), by name.
    std::vector<CatalogueTable> catalogue(const QString& database, const QString& pattern);
    // false when name is not a catalogue procedure.
    bool runCatalogueProc(const QString& name, std::vector<Param>& params, ResultSink& sink);
    void refreshCatalogueViews();
    int runRegistered(ProcEntry& entry, std::vector<Param>& params, const std::vector<bool>& useDefault,
                      ResultSink& sink);

    // ---- T-SQL objects kept in the database (StoredObjects.cpp)
    void outsideTransaction(const QString& statement);
    void storeObject(const QString& kind, const QString& name, const QString& definition);
    void forgetObject(const QString& kind, const QString& name);
    void createProcedure(const Stmt& s);
    void dropProcedure(const Stmt& s);
    void createSynonym(const Stmt& s);
    void createFunction(const Stmt& s);
    void dropFunction(const Stmt& s);
    void createView(const Stmt& s);
    bool viewExists(const QString& name, bool* table);
    void dropView(const Stmt& s);
    // Runs a T-SQL scalar function's body on this session's connection.
    Value callFunction(TsqlFunction& fn, const std::vector<Value>& args);
    void dropSynonym(const Stmt& s);

    // ---- batches
    Flow execList(const StmtList& list, Frame& f, ResultSink& sink);
    bool condition(const Stmt& s, Frame& f);
    Flow execStmt(const Stmt& s, Frame& f, ResultSink& sink);
    Flow execStmtInner(const Stmt& s, Frame& f, ResultSink& sink);
    void useDatabase(const QString& name, ResultSink& sink);
    // WAITFOR DELAY / TIME; a cancel ends the wait.
    void waitFor(const QString& text, bool timeOfDay);
    QString formatRaiserror(const QString& format, const std::vector<Value>& args);

    // Top-level statements: errors are reported here. After a USE, the rest of
    // the batch is translated again, since names resolve against the current
    // database.
    bool runTop(const QString& source, std::shared_ptr<const StmtList> list, Frame& f, ResultSink& out);
    void begin();
};

} // namespace standin
