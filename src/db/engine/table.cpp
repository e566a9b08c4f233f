#include "db/engine/table.h"

#include "db/engine/database.h"
#include "db/engine/driver.h"
#include "db/engine/local_table.h"
#include "db/engine/row_order.h"

namespace {

// "A;B" as the engine's ORDER BY list "A, B".
std::string orderBy(const std::string& indexFieldNames)
{
    std::string list;
    for (const std::string& name : IndexFields(indexFieldNames))
        list += (list.empty() ? "" : ", ") + name;
    return list;
}

ResultSet readRows(const std::string& databaseName, const std::string& table,
                   const std::string& indexFieldNames)
{
    const std::string order = orderBy(indexFieldNames);
    return Session()
        .DriverFor(databaseName)
        .query("SELECT * FROM " + table + (order.empty() ? "" : " ORDER BY " + order));
}

} // namespace

void TTable::Open()
{
    const auto columns = Session().DriverFor(DatabaseName).columnNames(TableName);
    open(columns);
}

void TTable::loadRows()
{
    // Rows of a table altered since it was opened would not fit its fields.
    const auto checkColumns = [&](std::size_t count) {
        if (static_cast<int>(count) != FieldCount())
            throw EDatabaseError("Table " + TableName + " has changed since it was opened");
    };
    if (DatabaseName.empty()) {
        std::unique_ptr<LocalTableRows> rows = ReadLocalTable(TableName, IndexFieldNames);
        checkColumns(rows->columnCount());
        setRows({}, std::move(rows));
        return;
    }
    ResultSet result = readRows(DatabaseName, TableName, IndexFieldNames);
    if (!result.rows.empty()) checkColumns(result.rows.front().size());
    setRows(std::move(result.rows));
}

void TTable::EmptyTable()
{
    Session().DriverFor(DatabaseName).execute("DELETE FROM " + TableName);
    if (Active()) forgetRows();
}

void TTable::Insert()
{
    requireActive("Insert");
    buffer_.assign(FieldCount(), Value::null());
    assigned_.assign(FieldCount(), false);
    inserting_ = true;
}

void TTable::Post()
{
    if (!inserting_) throw EDatabaseError("Dataset not in edit or insert mode");
    inserting_ = false;
    // Kept from row to row: an import posts thousands with the same fields.
    postColumns_.clear();
    postValues_.clear();
    for (int i = 0; i < FieldCount(); ++i) {
        if (!assigned_[i]) continue;
        postColumns_.push_back(FieldName(i));
        postValues_.push_back(std::move(buffer_[i])); // the next Insert starts afresh
    }
    Session().DriverFor(DatabaseName).insert(TableName, postColumns_, postValues_);
    forgetRows(); // the stored row joins the rows the next read sees
}

void TTable::Cancel()
{
    inserting_ = false;
}
