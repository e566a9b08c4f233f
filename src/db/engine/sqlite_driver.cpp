#include "db/engine/sqlite_driver.h"

#include <soci/sqlite3/soci-sqlite3.h>

#include "db/engine/sqlite_insert.h"
#include "platform/codepage.h"
#include "platform/path_text.h"

namespace {

// SOCI reads "db=" up to the next blank unless the value is quoted.
std::string connectionText(const std::string& file)
{
    std::string quoted;
    for (const char c : file)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return "db=\"" + quoted + "\" timeout=5";
}

} // namespace

SqliteDriver::SqliteDriver(const std::string& file)
{
    open(*soci::factory_sqlite3(), connectionText(PathFor(TPathReceiver::Sqlite, file)));
    // Shops keep their data on network shares, where a write-ahead log does
    // not work, and a commit must be on the disk before it counts: the
    // rollback journal and a full sync, whatever the library's defaults.
    query("PRAGMA journal_mode = DELETE");
    execute("PRAGMA synchronous = FULL");
    insert_ = std::make_unique<SqliteInsert>(nativeHandle());
}

SqliteDriver::~SqliteDriver() = default;

void SqliteDriver::insert(const std::string& table, const std::vector<std::string>& columns,
                          const std::vector<Value>& values)
{
    insert_->insert(table, columns, values);
}

std::vector<std::string> SqliteDriver::tableNames()
{
    std::vector<std::string> names;
    for (const auto& row :
         query(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
             "ORDER BY name")
             .rows)
        names.push_back(row[0].asString());
    return names;
}

sqlite3* SqliteDriver::nativeHandle()
{
    return reinterpret_cast<sqlite3*>(
        static_cast<soci::sqlite3_session_backend*>(session().get_backend())->conn_);
}

std::string SqliteDriver::toDriver(const std::string& text) const
{
    return Win1252ToUtf8(text);
}

std::string SqliteDriver::fromDriver(const std::string& text) const
{
    return Utf8ToWin1252(text);
}
