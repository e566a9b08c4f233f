// Rows stored through SQLite's own prepared statement rather than SOCI's:
// an import posts tens of thousands of rows, and SOCI's per-row work around
// each execution (copying every bound value into buffers of its own, then
// binding) cost as much again as SQLite's storing of the row. The statement
// stays prepared while the same table and columns follow each other; SQLite
// prepares it again by itself when the table's layout changes.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "db/engine/value.h"

struct sqlite3;
struct sqlite3_stmt;

// SQLite's message (UTF-8) and result code.
class ESqliteError : public std::runtime_error {
public:
    ESqliteError(const std::string& message, int code) : std::runtime_error(message), code(code) {}
    const int code;
};

class SqliteInsert {
public:
    explicit SqliteInsert(sqlite3* db) : db_(db) {}
    ~SqliteInsert();
    SqliteInsert(const SqliteInsert&) = delete;
    SqliteInsert& operator=(const SqliteInsert&) = delete;

    // One new row; names and texts in Windows-1252. Raises ESqliteError.
    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<Value>& values);

private:
    void prepare(const std::string& table, const std::vector<std::string>& columns);
    void bind(int place, const Value& value, std::string& converted);
    [[noreturn]] void fail();

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
    std::string table_;
    std::vector<std::string> columns_;
    std::vector<std::string> converted_; // UTF-8 of each text that needed it, bound in place
};
