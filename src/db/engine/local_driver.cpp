#include "db/engine/local_driver.h"
#include "db/engine/names.h"

#include <filesystem>
#include <sqlite3.h>

#include "db/engine/database.h"
#include "db/engine/local_files.h"
#include "db/engine/local_table.h"
#include "db/engine/paradox/paradox_table.h"
#include "db/engine/paradox_load.h"
#include "db/engine/sql_table_names.h"
#include "db/engine/sqlite_driver.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace fs = std::filesystem;

// What a loaded table came from; a different file, size or time means the
// table has to be read again.
struct LocalDriver::Loaded {
    std::string file;
    std::uintmax_t size = 0;
    std::optional<std::int64_t> time; // FileWriteStamp, not whole seconds
    bool operator==(const Loaded&) const = default;
};

namespace {

// Only reading is allowed once the tables are loaded.
int authorize(void* driver, int action, const char*, const char*, const char*, const char*)
{
    if (static_cast<LocalDriver*>(driver)->loading()) return SQLITE_OK;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_FUNCTION:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

} // namespace

LocalDriver::LocalDriver() : memory_(std::make_unique<SqliteDriver>(":memory:"))
{
    sqlite3_set_authorizer(memory_->nativeHandle(), authorize, this);
}

LocalDriver::~LocalDriver() = default;

void LocalDriver::load(const std::string& table, const std::string& file)
{
    ParadoxTableReader reader(file, Session().Passwords());
    loading_ = true;
    try {
        memory_->execute("DROP TABLE IF EXISTS " + SqlName(table));
        memory_->startTransaction();
        LoadParadoxTable(memory_->nativeHandle(), table, reader, {.indexEveryColumn = true});
        memory_->commit();
    } catch (...) {
        loading_ = false;
        if (memory_->inTransaction()) memory_->rollback();
        throw;
    }
    loading_ = false;
}

// A table whose file is gone (or is not in this working directory) must not
// answer from memory.
void LocalDriver::forget(const std::string& table)
{
    const auto known = loaded_.find(table);
    if (known == loaded_.end()) return;
    loaded_.erase(known);
    loading_ = true;
    try {
        memory_->execute("DROP TABLE IF EXISTS " + SqlName(table));
    } catch (...) {
    }
    loading_ = false;
}

void LocalDriver::loadTablesNamedIn(const std::string& sql)
{
    const auto files = LocalTableFiles();
    for (const std::string& table : TablesNamedIn(sql)) {
        const auto file = files.find(table);
        if (file == files.end()) {
            forget(table);
            continue;
        }
        std::error_code ec;
        Loaded current{file->second.string(), fs::file_size(file->second, ec), FileWriteStamp(file->second)};
        auto& known = loaded_[table];
        if (known && *known == current) continue;
        known.reset();
        load(Utf8ToWin1252(file->second.stem().string()), Utf8ToWin1252(current.file));
        known = std::make_unique<Loaded>(current);
    }
}

void LocalDriver::execute(const std::string& sql)
{
    loadTablesNamedIn(sql);
    memory_->execute(sql);
}

ResultSet LocalDriver::query(const std::string& sql)
{
    loadTablesNamedIn(sql);
    return memory_->query(sql);
}

std::vector<std::string> LocalDriver::tableNames()
{
    std::vector<std::string> names;
    for (const auto& [key, path] : LocalTableFiles())
        names.push_back(Utf8ToWin1252(path.stem().string()));
    return names;
}

// Only the file's header is needed: the table is loaded into memory when a
// statement names it.
std::vector<std::string> LocalDriver::columnNames(const std::string& table)
{
    return LocalTableColumns(table);
}

void LocalDriver::insert(const std::string&, const std::vector<std::string>&, const std::vector<Value>&)
{
    throw EDatabaseError("Local tables are read-only");
}

void LocalDriver::startTransaction()
{
    throw EDatabaseError("Local tables are read-only");
}
