#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// Thin RAII helpers over the sqlite3 C API for the demo generator: one
// database file, statements prepared once and bound by position. Every
// failure throws std::runtime_error naming the file and SQLite's message.
namespace standin::demo {

class SqliteFile {
public:
    explicit SqliteFile(const QString& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    sqlite3* handle() const { return m_db; }
    // Runs one or more statements without parameters.
    void exec(const std::string& sql);
    [[noreturn]] void fail(const std::string& what) const;

private:
    sqlite3* m_db = nullptr;
    std::string m_path;
};

class Statement {
public:
    Statement(SqliteFile& file, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by position (1-based) and returns *this for chaining.
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view utf8);
    Statement& bind(int index, const char* utf8) { return bind(index, std::string_view(utf8)); }
    Statement& bind(int index, const std::string& utf8) { return bind(index, std::string_view(utf8)); }
    Statement& bind(int index, const QString& text);
    Statement& bindNull(int index);
    // Steps a statement that returns no rows, then resets it for the next use.
    void run();
    // Steps once; true while a row is available.
    bool step();
    std::int64_t columnInt(int index) const;
    std::string columnText(int index) const;
    void reset();

private:
    SqliteFile& m_file;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace standin::demo
