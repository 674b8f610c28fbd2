#pragma once

#include "Types.h"

#include <QDateTime>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

struct sqlite3;

// The statement engine of the stand-in server: runs the T-SQL that clients
// send on SQLite databases, with SQL Server's meaning and error numbers.
// One Engine per server; one Session per client connection. A Session is
// used by one thread at a time, except cancel(), which any thread may call.
namespace standin {

// Receives the results of one request, in order. The wire layer turns them
// into COLMETADATA/ROW/DONE/INFO/ERROR tokens and streams them out.
class ResultSink {
public:
    virtual ~ResultSink() = default;
    // A result set starts; rows follow.
    virtual void columns(const std::vector<ColumnInfo>& columns) = 0;
    virtual void row(const std::vector<Value>& values) = 0;
    // One statement finished. rowCount < 0: no count to report.
    virtual void statementDone(std::int64_t rowCount) = 0;
    virtual void message(const SqlMessage& message) = 0;
    // The session's current database changed (USE).
    virtual void databaseChanged(const QString& oldName, const QString& newName) = 0;
};

// Thrown out of Session calls when cancel() stopped the request.
struct Cancelled {};

struct LoginInfo {
    QString login;
    QString appName;
    QString hostName;
    QString database; // empty: the login's default
    int clientPid = 0;
    int spid = 0;
};

// One live connection as master.sys.dm_exec_connections / sysprocesses show it.
struct ConnectionRow {
    int spid = 0;
    QString login;
    QString programName;
    QString hostName;
    int hostProcess = 0;
    QString database;
    QDateTime connectTime;
};

class Session;
class ProcedureContext;

// Declared parameter of a registered procedure.
struct ProcParam {
    QString name; // with '@'
    SqlType type = SqlType::NVarChar;
    int length = 4000;
    int precision = 18;
    int scale = 0;
    bool output = false;
    std::optional<Value> defaultValue; // no default: the caller must supply it
};

// A stored procedure of the stand-in. Either sqlBody (T-SQL in the dialect the
// engine accepts from clients; parameters referenced as @Name) or native.
// The engine runs it in a transaction: an error rolls back all it did.
struct ProcedureDef {
    QString database; // owning database, e.g. "SIRKET"
    QString name;     // e.g. "ap_Logout"
    std::vector<ProcParam> params;
    QString sqlBody;
    // Returns the procedure's RETURN status; report errors by throwing SqlMessage.
    std::function<int(ProcedureContext&)> native;
};

// What a native procedure sees.
class ProcedureContext {
public:
    virtual ~ProcedureContext() = default;
    virtual Session& session() = 0;
    virtual sqlite3* db() = 0;
    // Argument by declared name ("@X"), after defaults were applied.
    virtual Value arg(const QString& name) const = 0;
    virtual void setOutput(const QString& name, const Value& value) = 0;
    // Runs one statement in the engine's dialect with @-parameters bound by
    // name; a SELECT streams its result set to the client.
    virtual void exec(const QString& sql, const std::map<QString, Value>& binds = {}) = 0;
    // Runs a query and returns its rows instead of sending them.
    virtual std::vector<std::vector<Value>> query(const QString& sql,
                                                  const std::map<QString, Value>& binds = {}) = 0;
    virtual void info(const QString& text) = 0;
};

struct DatabaseFile {
    QString name; // as clients name it: "SIRKET", "NETSIS", ...
    QString path; // SQLite file
};

struct EngineConfig {
    std::vector<DatabaseFile> databases;
    QString defaultDatabase;
    // login -> password
    std::map<QString, QString> logins;
    QString serverName = QStringLiteral("STANDIN");
    // Largest value (text, binary, row) a session may make; a statement that
    // goes beyond ends with error 701 and the server goes on.
    int maxValueBytes = 32 * 1024 * 1024;
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    const EngineConfig& config() const;
    bool checkLogin(const QString& login, const QString& password) const;
    bool hasDatabase(const QString& name) const;

    void registerProcedure(ProcedureDef def);
    const ProcedureDef* findProcedure(const QString& database, const QString& name) const;

    // Opens a session (its own SQLite connection with every database
    // attached) and lists it among the live connections until destroyed.
    // Throws SqlMessage (e.g. 4060 cannot open database) on failure.
    std::unique_ptr<Session> openSession(const LoginInfo& login);

    std::vector<ConnectionRow> liveConnections() const;

    // A scalar function of the server (dbo.af_X), callable as dbo.af_X(...)
    // or af_X(...) from every session, present and future. argCount -1: any.
    // The function reports errors by throwing SqlMessage.
    void registerFunction(const QString& name, int argCount,
                          std::function<Value(const std::vector<Value>&)> function);

    // A synonym: in database, name stands for target ("NETSIS.dbo.TBLSTOKBIL"),
    // as CREATE SYNONYM does on SQL Server. Unqualified and dbo. names of the
    // database resolve to the target.
    void registerSynonym(const QString& database, const QString& name, const QString& target);

    // The clock behind GETDATE() (local time); the default is the system clock.
    void setClock(std::function<QDateTime()> clock);

    // Database ids as DB_ID() and sysprocesses.dbid show them: master 1,
    // tempdb 2, model 3, msdb 4, then the configured databases from 5 in order.
    int databaseId(const QString& name) const;

    // What the cache of translated batches holds now (batches and characters
    // of batch text); it stays within kTranslationCacheBatches and
    // kTranslationCacheChars.
    struct CacheUse {
        qsizetype batches = 0;
        qsizetype characters = 0;
    };
    CacheUse translationCacheUse() const;
    static constexpr qsizetype kTranslationCacheBatches = 2000;
    // A client sending large batches of ever new text (generated INSERTs, a
    // fuzzer) must not make the cache hold gigabytes: the cache keeps at most
    // this many characters of batch text (the translations are about as large
    // again), and a batch longer than kLongestCachedBatch is translated each
    // time.
    static constexpr qsizetype kTranslationCacheChars = 8 * 1024 * 1024;
    static constexpr qsizetype kLongestCachedBatch = 64 * 1024;

private:
    friend class Session;
    struct Impl;
    // Shared with the sessions, so that a session outliving the engine is harmless.
    std::shared_ptr<Impl> d;
};

class Session {
public:
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    QString currentDatabase() const;
    const LoginInfo& login() const;

    // A SQL batch: one or more statements; each reports statementDone.
    // Errors are reported through sink.message; a batch-aborting error stops it.
    // Returns false when an error was reported.
    bool executeBatch(const QString& sql, ResultSink& sink);

    // sp_executesql / sp_prepexec / sp_execute: sql uses @P1.. or named
    // parameters declared in paramDecl ("@P1 INT,@P2 VARCHAR(5)").
    bool executeSql(const QString& sql, const QString& paramDecl, std::vector<Param>& params,
                    ResultSink& sink);
    int prepare(const QString& sql, const QString& paramDecl);
    bool execute(int handle, std::vector<Param>& params, ResultSink& sink);
    void unprepare(int handle);

    // A procedure by name (registered ones and the system procedures drivers
    // use, e.g. sp_datatype_info_100, sp_sproc_columns). Positional params are
    // matched to the declared ones in order; output values are written back
    // into params. Returns false when an error was reported.
    bool callProcedure(const QString& name, std::vector<Param>& params, ResultSink& sink, int& returnStatus);

    // Transaction manager requests.
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const;

    // Thread-safe: stops the running request; it throws Cancelled (after
    // rolling back what an unfinished procedure did) and the cancel is used up.
    // A cancel that arrives while nothing runs stays pending and stops the
    // next request, unless resetCancel() clears it first: call resetCancel()
    // when an attention arrives after a reply was complete.
    void cancel();
    // Clears a cancel that arrived when nothing was running.
    void resetCancel();

    struct Impl;

private:
    friend class Engine;
    Session(Engine& engine, const LoginInfo& login);
    std::unique_ptr<Impl> d;
};

} // namespace standin
