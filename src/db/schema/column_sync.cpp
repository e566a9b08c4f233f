#include "db/schema/column_sync.h"

#include <algorithm>
#include <vector>

#include "db/engine/database.h"
#include "db/engine/names.h"
#include "db/engine/query.h"
#include "db/engine/table.h"
#include "db/schema/catalogue_names.h"
#include "db/schema/catalogue_types.h"
#include "db/schema/one_transaction.h"
#include "db/schema/type_mapping.h"

namespace {

// Read once per table and not refreshed after an addition: a catalogue that
// lists a column twice tries to add it twice, and the database says no.
std::vector<std::string> ColumnsOf(TTable& probe, const std::string& tabela)
{
    probe.TableName = tabela;
    probe.Open();
    std::vector<std::string> columns;
    for (int i = 0; i < probe.FieldCount(); ++i)
        columns.push_back(probe.Fields(i)->FieldName);
    probe.Close();
    return columns;
}

bool HasColumn(const std::vector<std::string>& columns, const std::string& campo)
{
    return std::any_of(columns.begin(), columns.end(),
                       [&](const std::string& column) { return SameName(column, campo); });
}

void Run(TQuery& statement, std::initializer_list<std::string> lines)
{
    statement.SQL.Clear();
    for (const std::string& line : lines)
        statement.SQL.Add(line);
    statement.ExecSQL();
}

void AddColumn(TDatabase& database, TQuery& statement, const std::string& tabela,
               const CatalogueColumn& column, TTipoBanco tipoBanco)
{
    Run(statement,
        {"ALTER TABLE " + tabela, " ADD " + column.Campo + " " + MappedTipo(column.Tipo, tipoBanco)});
    // Customers existing before the mailing flag was introduced all receive
    // mail; only a column just added gets this default. Firebird knows the
    // new column only once its definition is committed.
    if (tabela == "Cad_Clientes" && column.Campo == "MalaDireta") {
        if (tipoBanco == TTipoBanco::Interbase) CommitSoFar(database);
        Run(statement, {"UPDATE Cad_Clientes SET MalaDireta = 'T' WHERE MalaDireta IS NULL"});
    }
}

} // namespace

void SincronizarColunas(TDatabase& database, TTable& probe, TQuery& statement,
                        const CatalogueColumns& columns, const std::string& tabela, TTipoBanco tipoBanco)
{
    const std::vector<std::string> present = ColumnsOf(probe, tabela);
    for (const CatalogueColumn& column : columns) {
        CheckCampo(tabela, column.Campo);
        if (HasColumn(present, column.Campo)) continue;
        CheckTipo(tabela, column.Campo, column.Tipo);
        AddColumn(database, statement, tabela, column, tipoBanco);
    }
}
