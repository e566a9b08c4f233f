#include "db/schema/catalogue_loop.h"

#include <string>
#include <vector>

#include "db/engine/database.h"
#include "db/engine/names.h"
#include "db/engine/query.h"
#include "db/engine/table.h"
#include "db/schema/catalogue_names.h"
#include "db/schema/column_sync.h"
#include "db/schema/one_transaction.h"
#include "db/schema/sql_text.h"
#include "db/schema/table_creation.h"
#include "ui/gauge.h"

namespace {

// Read once: tables created by the loop are not added to it. Entries are
// kept upper-cased (a to z) for the comparison; SQL Server names come as
// owner.table, and the owner is whatever the database's schema is called
// ("dbo" often, but not always three letters): all up to the first dot goes.
std::vector<std::string> ExistingTables(TDatabase& Database1, TTipoBanco tipo)
{
    std::vector<std::string> names;
    Database1.GetTableNames(names, false);
    const bool mssql = tipo == TTipoBanco::MSSQL;
    for (std::string& name : names) {
        if (mssql) name = name.substr(name.find('.') + 1);
        name = UpperName(name);
    }
    return names;
}

// The gauge moves one step for every table passed over before the match
// (it clamps at its maximum and is never reset), so across the loop it
// shows roughly how far the catalogue has come through the database.
bool TableExists(const std::vector<std::string>& existing, const std::string& tabela, TGauge& GVestra)
{
    GVestra.setMaxValue(static_cast<int>(existing.size()));
    const std::string wanted = UpperName(tabela);
    for (const std::string& name : existing) {
        if (name == wanted) return true;
        GVestra.setProgress(GVestra.Progress() + 1);
    }
    return false;
}

CatalogueColumns ReadColumnRows(TQuery& columnRows, const std::string& tabela)
{
    columnRows.SQL.Clear();
    columnRows.SQL.Add("SELECT * FROM Vestra WHERE Tabela = " + QuotedStr(tabela));
    columnRows.Open();
    CatalogueColumns columns;
    for (; !columnRows.Eof(); columnRows.Next())
        columns.push_back(
            {columnRows.FieldByName("Campo").AsString(), columnRows.FieldByName("Tipo").AsString()});
    columnRows.Close();
    return columns;
}

} // namespace

void PercorrerCatalogo(TDatabase& Database1, TGauge& GVestra, Ui& ui, TTipoBanco tipo)
{
    const std::vector<std::string> existing = ExistingTables(Database1, tipo);

    TQuery statement;
    statement.DatabaseName = Database1.DatabaseName;
    TQuery catalogue; // an empty DatabaseName: the working directory's tables
    TQuery columnRows;
    TTable probe;
    probe.DatabaseName = Database1.DatabaseName;

    catalogue.SQL.Add("SELECT Tabela FROM Vestra GROUP BY Tabela");
    catalogue.Open();
    int tables = 0;
    InOneUnit(Database1, [&] {
        for (; !catalogue.Eof(); catalogue.Next()) {
            const std::string tabela = catalogue.FieldByName("Tabela").AsString();
            const bool found = TableExists(existing, tabela, GVestra);
            CheckTabela(tabela);
            const CatalogueColumns columns = ReadColumnRows(columnRows, tabela);
            if (!found) CriarTabela(Database1, statement, tabela, columns, ui, tipo);
            SincronizarColunas(Database1, probe, statement, columns, tabela, tipo);
            if (tipo == TTipoBanco::Interbase && ++tables % kFirebirdTablesPerUnit == 0)
                CommitSoFar(Database1);
        }
    });
    catalogue.Close();
}
