/*
 * Wraps one sqlite3 connection and its prepared statements so that each failure becomes a
 * std::runtime_error carrying the file path and SQLite's message. SqliteFile owns the connection,
 * and each Statement keeps a reference to its SqliteFile, so the file must outlive every Statement
 * built on it. A Statement is prepared once, then repeatedly bound and either run for statements
 * without rows or stepped in a loop for queries, then reset.
 */
#include "SqliteFile.h"

#include <sqlite3.h>

#include <stdexcept>

namespace standin::demo {

SqliteFile::SqliteFile(const QString& path)
    : m_path(path.toStdString()) {
    const int rc =
        sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even on failure. Its message is used when there
        // is one, otherwise the text for the return code. The handle is then closed, because it
        // must be released either way.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot open " + m_path + ": " + message);
    }
}

SqliteFile::~SqliteFile() {
    sqlite3_close(m_db);
}

void SqliteFile::exec(const std::string& sql) {
    char* error = nullptr;
    // sqlite3_exec runs the statements in sql one after another and stops at the first error;
    // statements before it are already applied.
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(m_path + ": " + message);
    }
}

void SqliteFile::fail(const std::string& what) const {
    // Reads the connection's latest error, so it must be called right after the failing sqlite3
    // call.
    throw std::runtime_error(m_path + ": " + what + ": " + sqlite3_errmsg(m_db));
}

Statement::Statement(SqliteFile& file, const std::string& sql)
    : m_file(file) {
    // Only the first statement in sql is prepared, because no tail pointer is requested; any text
    // after it is ignored.
    if (sqlite3_prepare_v2(file.handle(), sql.c_str(), static_cast<int>(sql.size()), &m_stmt, nullptr) !=
        SQLITE_OK)
        file.fail("cannot prepare \"" + sql + "\"");
}

Statement::~Statement() {
    sqlite3_finalize(m_stmt);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(m_stmt, index, value) != SQLITE_OK)
        m_file.fail("bind");
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (sqlite3_bind_double(m_stmt, index, value) != SQLITE_OK)
        m_file.fail("bind");
    return *this;
}

Statement& Statement::bind(int index, std::string_view utf8) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes. The QString overload passes a view of a
    // temporary std::string that dies right after this call.
    if (sqlite3_bind_text(m_stmt, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK)
        m_file.fail("bind");
    return *this;
}

Statement& Statement::bind(int index, const QString& text) {
    return bind(index, std::string_view(text.toStdString()));
}

Statement& Statement::bindNull(int index) {
    if (sqlite3_bind_null(m_stmt, index) != SQLITE_OK)
        m_file.fail("bind");
    return *this;
}

void Statement::run() {
    const int rc = sqlite3_step(m_stmt);
    // SQLITE_ROW is also accepted, so a statement that returns rows runs only up to its first row
    // before being reset.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        m_file.fail("step");
    // reset also clears bindings, so each run needs every parameter bound again; unbound ones
    // become NULL.
    reset();
}

// Leaves the statement where it stopped; call reset() before using it again.
bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        m_file.fail("step");
    return false;
}

std::int64_t Statement::columnInt(int index) const {
    // Column indexes are 0-based, unlike bind's 1-based positions; a NULL column reads as 0.
    return sqlite3_column_int64(m_stmt, index);
}

std::string Statement::columnText(int index) const {
    // A NULL column reads as an empty string, the same as ''.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
    return text ? std::string(text) : std::string();
}

void Statement::reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

} // namespace standin::demo
