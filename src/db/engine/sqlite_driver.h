// The "STANDARD" driver: one SQLite file (or an in-memory database). SQLite
// speaks UTF-8, so texts are converted from and to Windows-1252 here.
#pragma once

#include "db/engine/soci_driver.h"

struct sqlite3;

class SqliteDriver : public SociDriver {
public:
    // file: a file name (UTF-8 as the file system wants it) or ":memory:".
    explicit SqliteDriver(const std::string& file);

    std::vector<std::string> tableNames() override;
    sqlite3* nativeHandle();

protected:
    std::string toDriver(const std::string& text) const override;
    std::string fromDriver(const std::string& text) const override;
};
