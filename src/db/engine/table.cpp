#include "db/engine/table.h"

#include "db/engine/database.h"
#include "db/engine/driver.h"

namespace {

// "A;B" as the engine's ORDER BY list "A, B".
std::string orderBy(const std::string& indexFieldNames)
{
    std::string list;
    std::string name;
    for (const char c : indexFieldNames + ";") {
        if (c != ';') {
            name += c;
            continue;
        }
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        while (!name.empty() && name.front() == ' ')
            name.erase(0, 1);
        if (!name.empty()) list += (list.empty() ? "" : ", ") + name;
        name.clear();
    }
    return list;
}

} // namespace

void TTable::Open()
{
    const auto columns = Session().DriverFor(DatabaseName).columnNames(TableName);
    open(columns);
}

void TTable::loadRows()
{
    const std::string order = orderBy(IndexFieldNames);
    const std::string sql = "SELECT * FROM " + TableName + (order.empty() ? "" : " ORDER BY " + order);
    setRows(Session().DriverFor(DatabaseName).query(sql).rows);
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
    std::vector<std::string> columns;
    std::vector<Value> values;
    for (int i = 0; i < FieldCount(); ++i) {
        if (!assigned_[i]) continue;
        columns.push_back(FieldName(i));
        values.push_back(buffer_[i]);
    }
    inserting_ = false;
    Session().DriverFor(DatabaseName).insert(TableName, columns, values);
    forgetRows(); // the stored row joins the rows the next read sees
}

void TTable::Cancel()
{
    inserting_ = false;
}
