/*
 * Fills temporary SQLite tables named after T-SQL system views with rows describing the live
 * sessions and databases, so queries against those views read current state. refreshSysViews first
 * has ensureSysTables create the tables, then takes one snapshot of every session under the engine
 * mutex. For each view chosen in the bit mask, it empties the table and inserts one row per
 * session or database through insertRow. The snapshot is taken once, before any writing, so every
 * view refreshed in one call sees the same set of sessions, and the engine lock is not held while
 * the inserts run.
 */
#include "SessionImpl.h"

#include <QUuid>

namespace standin {

// Runs the CREATE statements at most once per Impl, because sysTablesReady skips the exec on later
// calls. IF NOT EXISTS keeps the statements harmless when the tables are already there. The tables
// are TEMP, so they live in this connection's temp schema.
void Session::Impl::ensureSysTables() {
    if (sysTablesReady)
        return;
    exec("CREATE TEMP TABLE IF NOT EXISTS \"sys.dm_exec_connections\"(session_id INT, "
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

// Copies the fields the views need from each session in engine->sessions while holding
// engine->mutex, so the inserts later work on plain copies without the lock. self marks the
// calling session, which the views show as running rather than sleeping.
std::vector<Session::Impl::Snapshot> Session::Impl::snapshot() {
    std::vector<Snapshot> out;
    std::lock_guard lock(engine->mutex);
    for (Impl* s : engine->sessions)
        out.push_back(Snapshot{s->login.spid, s->login.login, s->login.appName, s->login.hostName,
                               s->login.clientPid, s->currentDb, s->connectTime, s->lastBatch, s == this});
    return out;
}

// Binds values to ?1, ?2 and so on, in order (parameter i+1), steps once, and finalizes before
// checking the result, so the statement is released even when the step fails. A parameter may
// appear several times in the SQL, as ?1 does for both session ids in the connections insert.
void Session::Impl::insertRow(const char* sql, const std::vector<Value>& values) {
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

// Gives exactly n characters, to match fixed-width NCHAR columns: shorter text gains trailing
// spaces, and longer text is cut because the truncate flag is true. For example, pad("TCP/IP", 12)
// gives TCP/IP followed by six spaces.
QString Session::Impl::pad(const QString& s, int n) {
    return s.leftJustified(n, u' ', true);
}

// which is a bit mask of the Sys flags. Each set bit rebuilds one view from scratch with DELETE
// then INSERT, and views whose bit is clear keep their old rows.
void Session::Impl::refreshSysViews(unsigned which) {
    ensureSysTables();
    const std::vector<Snapshot> live = snapshot();
    if (which & SysConnections) {
        exec("DELETE FROM temp.\"sys.dm_exec_connections\"");
        // client_tcp_port takes only the low 16 bits of the client pid, keeping it within a port's
        // range; pid 70000 gives 4464. connection_id is a name-based version 5 UUID of the spid in
        // the null namespace, so the same spid always yields the same id.
        for (const Snapshot& s : live)
            insertRow("INSERT INTO temp.\"sys.dm_exec_connections\" VALUES (?1, ?1, ?2, 'TCP', 'TSQL', "
                      "1946157060, 'FALSE', 'SQL', 4096, '127.0.0.1', ?3, '127.0.0.1', 1433, ?4)",
                      {std::int64_t(s.spid), s.connectTime, std::int64_t(s.pid & 0xffff),
                       QUuid::createUuidV5(QUuid(), QString::number(s.spid)).toString(QUuid::WithoutBraces)});
    }
    if (which & SysProcesses) {
        exec("DELETE FROM temp.\"sys.sysprocesses\"");
        // Character columns are padded to their declared NCHAR widths. The calling session shows
        // as runnable running SELECT, and every other session as sleeping and awaiting a command.
        // dbid is engine->databaseId of the session's current database.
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
    if (which & SysCatalogue)
        refreshCatalogueViews();
    if (which & SysDatabases) {
        exec("DELETE FROM temp.\"sys.databases\"");
        // The four fixed system names come first, then the engine's own databases. database_id and
        // dbid both take databaseId(name) through the repeated ?2.
        QStringList names = {QStringLiteral("master"), QStringLiteral("tempdb"), QStringLiteral("model"),
                             QStringLiteral("msdb")};
        names += engine->databaseNames();
        for (const QString& n : names)
            insertRow("INSERT INTO temp.\"sys.databases\" VALUES (?1, ?2, ?2, '2026-01-01 00:00:00.000', "
                      "'ONLINE', 'Turkish_CI_AS')",
                      {n, std::int64_t(engine->databaseId(n))});
    }
}

} // namespace standin
