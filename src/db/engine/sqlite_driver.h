// The "STANDARD" driver: one SQLite file (or an in-memory database). SQLite
// speaks UTF-8, so texts are converted from and to Windows-1252 here.
#pragma once

#include <memory>

#include "db/engine/soci_driver.h"

struct sqlite3;
class SqliteInsert;

class SqliteDriver : public SociDriver {
public:
    // file: a Windows-1252 path (PathFor hands it to SQLite) or ":memory:".
    // timeLimit bounds every call, the wait for another program's lock
    // included (zero: no limit).
    explicit SqliteDriver(const std::string& file, std::chrono::seconds timeLimit = {});
    ~SqliteDriver() override;

    std::vector<std::string> tableNames() override;
    sqlite3* nativeHandle();
    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<Value>& values) override;

protected:
    std::string toDriver(const std::string& text) const override;
    std::string fromDriver(const std::string& text) const override;
    Trouble troubleOf(const std::exception& error) const override;
    void cancel(Watchdog::Stage stage) override;

private:
    std::unique_ptr<SqliteInsert> insert_; // finalised before the connection closes
};
