#include "db/engine/local_table.h"

#include "db/engine/database.h"
#include "db/engine/local_files.h"
#include "db/engine/names.h"
#include "db/engine/paradox_file.h"
#include "db/engine/row_order.h"
#include "platform/codepage.h"

namespace {

std::string tableFile(const std::string& table)
{
    const auto file = FindLocalTableFile(table);
    if (!file) throw EDatabaseError("Table does not exist: " + table + ".db");
    return Utf8ToWin1252(file->string());
}

std::vector<std::string> names(const std::vector<ParadoxField>& fields)
{
    std::vector<std::string> list;
    for (const ParadoxField& field : fields)
        list.push_back(field.name);
    return list;
}

std::vector<std::size_t> keyColumns(const std::vector<std::string>& columns,
                                    const std::string& indexFieldNames)
{
    std::vector<std::size_t> keys;
    for (const std::string& name : IndexFields(indexFieldNames)) {
        std::size_t column = 0;
        while (column < columns.size() && !SameName(columns[column], name))
            ++column;
        if (column == columns.size()) throw EDatabaseError("Field '" + name + "' not found");
        keys.push_back(column);
    }
    return keys;
}

} // namespace

std::vector<std::string> LocalTableColumns(const std::string& table)
{
    return names(ReadParadoxFields(tableFile(table)));
}

ResultSet ReadLocalTable(const std::string& table, const std::string& indexFieldNames)
{
    ParadoxTable data = ReadParadoxTable(tableFile(table));
    ResultSet result{names(data.fields), std::move(data.rows)};
    SortRows(result.rows, keyColumns(result.columns, indexFieldNames));
    return result;
}
