#include "db/engine/sqlite_driver.h"

#include <soci/sqlite3/soci-sqlite3.h>

#include "db/engine/sqlite_insert.h"
#include "platform/codepage.h"
#include "platform/path_text.h"

namespace {

// How long a statement waits for another program's lock before it fails as
// busy: the time limit, or a day when there is none (SQLite's wait is
// counted in milliseconds of an int).
long long busySeconds(std::chrono::seconds timeLimit)
{
    constexpr long long day = 86400;
    return timeLimit.count() > 0 ? std::min<long long>(timeLimit.count(), day) : day;
}

// SOCI reads "db=" up to the next blank unless the value is quoted.
std::string connectionText(const std::string& file, std::chrono::seconds timeLimit)
{
    std::string quoted;
    for (const char c : file)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return "db=\"" + quoted + "\" timeout=" + std::to_string(busySeconds(timeLimit));
}

} // namespace

SqliteDriver::SqliteDriver(const std::string& file, std::chrono::seconds timeLimit)
    : SociDriver(file, timeLimit)
{
    open(*soci::factory_sqlite3(), connectionText(PathFor(TPathReceiver::Sqlite, file), timeLimit));
    // Shops keep their data on network shares, where a write-ahead log does
    // not work, and a commit must be on the disk before it counts: the
    // rollback journal and a full sync, whatever the library's defaults.
    query("PRAGMA journal_mode = DELETE");
    execute("PRAGMA synchronous = FULL");
    insert_ = std::make_unique<SqliteInsert>(nativeHandle());
}

SqliteDriver::~SqliteDriver()
{
    insert_.reset();
    close();
}

void SqliteDriver::insert(const std::string& table, const std::vector<std::string>& columns,
                          const std::vector<Value>& values)
{
    watched([&] { insert_->insert(table, columns, values); });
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

SociDriver::Trouble SqliteDriver::troubleOf(const std::exception& error) const
{
    int code = 0;
    if (const auto* soci = dynamic_cast<const soci::sqlite3_soci_error*>(&error)) code = soci->result();
    if (const auto* own = dynamic_cast<const ESqliteError*>(&error)) code = own->code;
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Trouble::Busy;
    case SQLITE_READONLY:
        return Trouble::ReadOnly;
    default:
        return Trouble::None;
    }
}

// sqlite3_interrupt is the one call SQLite allows from another thread; a
// wait for a lock ends by itself at the same limit.
void SqliteDriver::cancel(Watchdog::Stage)
{
    sqlite_api::sqlite3_interrupt(reinterpret_cast<sqlite_api::sqlite3*>(nativeHandle()));
}

std::string SqliteDriver::toDriver(const std::string& text) const
{
    return Win1252ToUtf8(text);
}

std::string SqliteDriver::fromDriver(const std::string& text) const
{
    return Utf8ToWin1252(text);
}
