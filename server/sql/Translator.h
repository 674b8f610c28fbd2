#pragma once

#include "Values.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Translates the T-SQL that clients and procedure bodies send into a list of
// statements: SQLite SQL for what SQLite runs, plus the control statements
// (variables, IF/WHILE, EXEC, RAISERROR, USE ...) that the engine runs itself.
namespace standin::sql {

// The live views that the engine fills in TEMP tables before a statement that names them.
enum SysView : unsigned {
    SysConnections = 1,
    SysProcesses = 2,
    SysSessions = 4,
    SysDatabases = 8,
    // sys.tables, sys.columns, sys.views, INFORMATION_SCHEMA.TABLES/COLUMNS
    // of the current database.
    SysCatalogue = 16,
};

enum class StmtKind {
    Query,        // sql: one SQLite statement (SELECT, DML, DDL)
    Declare,      // decls
    SetVar,       // var = sql ("SELECT expr")
    SelectAssign, // assignVars = the columns of sql
    If,           // sql is the condition ("SELECT CASE WHEN .. THEN 1 ELSE 0 END"), body, elseBody
    While,        // sql condition, body
    Block,        // body
    TryCatch,     // body = TRY, elseBody = CATCH
    Return,       // sql: optional status expression
    Raiserror,    // exprs: message, severity, state, arguments...
    Throw,        // exprs: number, message, state; empty: rethrow
    Print,        // sql
    WaitFor,      // sql: the time text; flag: TIME (a time of day), else DELAY
    Exec,         // procedure call
    ExecDynamic,  // sql: the text expression of EXEC('...')
    Use,          // text: database
    SetNocount,   // flag
    SetOption,    // exprs: the options (upper case), flag: ON; XACT_ABORT and @@OPTIONS follow them
    BeginTran,    // text: the transaction's name, or sql: "SELECT @v" giving it; both empty: none
    Commit,
    Rollback, // name as for BeginTran: a savepoint or the transaction's name
    SaveTran, // name as for BeginTran
    Break,
    Continue,
    CreateSynonym, // text: name, sql: target ("NETSIS.dbo.T")
    DropSynonym,   // text: name
    // CREATE/ALTER PROCEDURE: procName, decls (parameters) with defaults,
    // sql the body, text the whole definition, createMode.
    CreateProcedure,
    DropProcedure, // procName, flag: IF EXISTS
    // CREATE/ALTER FUNCTION (scalar): procName, decls (parameters) with
    // defaults, returnType, sql the body (BEGIN ... END), text the whole
    // definition, createMode.
    CreateFunction,
    DropFunction, // procName, flag: IF EXISTS
    // CREATE/ALTER VIEW: procName, sql the view's query as SQLite runs it,
    // text the whole definition, createMode; names the column names if given.
    CreateView,
    DropView, // procName, flag: IF EXISTS
};

enum class CreateMode { Create, Alter, CreateOrAlter };

struct VarDecl {
    QString name; // "@x"
    TypeSpec type;
    QString initSql; // "SELECT expr" or empty
    bool output = false;
};

struct ExecArg {
    QString name;      // "@param" or empty (positional)
    QString valueSql;  // "SELECT expr"; empty when DEFAULT
    QString outputVar; // the caller's variable for an OUTPUT argument
};

struct Stmt {
    StmtKind kind = StmtKind::Query;
    int line = 1;
    QString sql;
    // Query
    bool isSelect = false;   // returns rows
    bool countsRows = false; // INSERT/UPDATE/DELETE/SELECT INTO: report changes
    bool isDdl = false;
    // Levels a recursive common table expression may reach (OPTION
    // (MAXRECURSION n); 0: no limit).
    int maxRecursion = 100;
    // INSERT without a column list: the table ("main.\"T\"") and what follows it.
    QString insertTable;
    QString insertRest;
    // SELECT ... INTO: the new table (as SQLite names it); sql is the SELECT.
    QString intoTable;
    bool intoTemp = false;
    unsigned sysViews = 0;
    // Tables as SQLite names them in errors ("NETSIS.X") and as written ("NETSIS.dbo.X").
    std::vector<std::pair<QString, QString>> objects;
    // Result columns of a SELECT when the select list has no '*': the type
    // the expression is known to have, and the name SQL Server gives it.
    bool hasHints = false;
    std::vector<std::optional<TypeSpec>> hints;
    std::vector<QString> variables; // "@x" for a column that is that variable alone
    std::vector<std::optional<QString>> names;
    // Declare / SetVar / SelectAssign
    std::vector<VarDecl> decls;
    QString var;
    std::vector<QString> assignVars;
    // If / While / Block / TryCatch
    std::vector<std::shared_ptr<Stmt>> body;
    std::vector<std::shared_ptr<Stmt>> elseBody;
    // Exec
    QString procDatabase;
    QString procName;
    QString returnVar;
    std::vector<ExecArg> args;
    // CreateProcedure: a default per parameter (empty: none)
    std::vector<std::optional<Value>> defaults;
    CreateMode createMode = CreateMode::Create;
    // CreateFunction
    TypeSpec returnType;
    // Raiserror / Throw
    std::vector<QString> exprs;
    // Use / SetOption
    QString text;
    bool flag = false;
};

using StmtList = std::vector<std::shared_ptr<Stmt>>;

struct TranslateContext {
    QStringList databases; // names of the server's databases
    QString currentDatabase;
    // Database of unqualified object names (a procedure's own); empty: the current one.
    QString objectDatabase;
    // The target ("NETSIS.dbo.TBLSTOKBIL") of a synonym of a database, if there is one.
    std::function<std::optional<QString>(const QString& database, const QString& name)> synonym;
    // True for a registered scalar function (name as written, without "dbo.").
    std::function<bool(const QString&)> hasFunction;
    // Refuse what SQL Server 2016 refuses although the engine could run it
    // (identifiers over 128 characters, SQLite's syntax and functions,
    // functions of later versions); for checking scripts meant for both.
    bool strict = false;
};

// Throws SqlMessage (102 syntax, 208 unknown database prefix, 195 unknown
// function, ...).
StmtList translate(const QString& tsql, const TranslateContext& context);

// The strict mode's check on its own: throws SqlMessage (103 identifier
// too long, 195 unknown function, 102 syntax) for what SQL Server 2016 refuses.
void checkPortable(const QString& tsql);

// "@P1 INT,@P2 VARCHAR(5)" -> names and types. Throws SqlMessage.
std::vector<VarDecl> parseParamDeclarations(const QString& declarations);

// "[SIRKET].[dbo].[ap_X]" -> database ("SIRKET" or empty) and name ("ap_X").
void splitProcedureName(const QString& name, QString& database, QString& procedure);

} // namespace standin::sql
