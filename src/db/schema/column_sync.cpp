#include "db/schema/column_sync.h"

#include <algorithm>
#include <vector>

#include "db/engine/names.h"
#include "db/engine/query.h"
#include "db/engine/table.h"
#include "db/schema/catalogue_names.h"
#include "db/schema/tipo_banco.h"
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

void AddColumn(TQuery& statement, const std::string& tabela, const std::string& campo,
               const std::string& tipo)
{
    Run(statement, {"ALTER TABLE " + tabela, " ADD " + campo + " " + MappedTipo(tipo, TipoBanco)});
    // Customers existing before the mailing flag was introduced all receive
    // mail; only a column just added gets this default.
    if (tabela == "Cad_Clientes" && campo == "MalaDireta") {
        Run(statement, {"UPDATE Cad_Clientes SET MalaDireta = 'T' WHERE MalaDireta IS NULL"});
    }
}

} // namespace

void SincronizarColunas(TTable& probe, TQuery& statement, TQuery& columnRows, const std::string& tabela)
{
    const std::vector<std::string> columns = ColumnsOf(probe, tabela);
    for (; !columnRows.Eof(); columnRows.Next()) {
        const std::string campo = columnRows.FieldByName("Campo").AsString();
        CheckCampo(tabela, campo);
        if (HasColumn(columns, campo)) continue;
        AddColumn(statement, tabela, campo, columnRows.FieldByName("Tipo").AsString());
    }
}
