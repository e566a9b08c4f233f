#include "app/schema_counts.h"

#include <vector>

#include "db/engine/database.h"
#include "db/engine/query.h"

namespace {

constexpr const char* kReferenceTables[] = {"MunicipiosIBGE", "Transparencia", "CodigosSefaz"};
constexpr const char* kConvertedTables[] = {"Cad_IcmsSubst", "CadastroIcms"};

long long rowsOf(TDatabase& database, const std::string& table)
{
    try {
        TQuery query;
        query.DatabaseName = database.DatabaseName;
        query.SQL.Add("SELECT COUNT(*) N FROM " + table);
        query.Open();
        return static_cast<long long>(query.FieldByName("N").AsFloat());
    } catch (const std::exception&) {
        return 0;
    }
}

long long tablesOf(TDatabase& database)
{
    try {
        std::vector<std::string> names;
        database.GetTableNames(names, false);
        return static_cast<long long>(names.size());
    } catch (const std::exception&) {
        return 0;
    }
}

std::string difference(long long before, long long after, const std::string& what)
{
    return std::to_string(after > before ? after - before : 0) + " " + what;
}

}  // namespace

TSchemaCounts CountSchema(TDatabase& database)
{
    if (!database.Connected()) return {};
    TSchemaCounts counts;
    counts.tables = tablesOf(database);
    for (const char* table : kReferenceTables) counts.referenceRows += rowsOf(database, table);
    for (const char* table : kConvertedTables) counts.convertedRows += rowsOf(database, table);
    return counts;
}

std::string SchemaCountsText(const TSchemaCounts& before, const TSchemaCounts& after)
{
    return difference(before.tables, after.tables, "tables created") + ", " +
           difference(before.referenceRows, after.referenceRows, "rows imported") + ", " +
           difference(before.convertedRows, after.convertedRows, "rows converted");
}
