// One statement of SQLite's own API, for the work the engine does on its
// SQLite copies itself (loading a table, reading one back in key order):
// rows one at a time, where SOCI would hold a whole result, and bytes
// bound as bytes. Texts are Windows-1252 on this side.
#pragma once

#include <cstdint>
#include <string>

#include "db/engine/value.h"

struct sqlite3;
struct sqlite3_stmt;

class SqliteStatement {
public:
    // Raises EDatabaseError with SQLite's message.
    SqliteStatement(sqlite3* db, const std::string& sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int place, const Value& value); // whole numbers as integers
    void bindInteger(int place, std::int64_t n);
    void bindBytes(int place, const std::string& bytes);
    // Runs a statement that returns no rows, ready to run again.
    void run();

    // The next row of a query; false after the last (the statement is then
    // ready to run again).
    bool step();
    int columnCount() const;
    // Integers and reals as numbers, texts in Windows-1252, bytes as a text
    // of those bytes.
    Value column(int index) const;
    bool isNull(int index) const;
    std::string bytes(int index) const;

private:
    [[noreturn]] void fail() const;

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// Runs one statement that returns no rows.
void SqliteRun(sqlite3* db, const std::string& sql);
