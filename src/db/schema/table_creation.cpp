#include "db/schema/table_creation.h"

#include "db/engine/query.h"
#include "db/schema/catalogue_names.h"
#include "db/schema/fixed_statements.h"
#include "db/schema/tipo_banco.h"
#include "db/schema/type_mapping.h"
#include "ui/ui.h"

namespace {

void FillGeneratedStatement(TQuery& statement, const std::string& tabela, TQuery& columnRows)
{
    const std::string campo = columnRows.FieldByName("Campo").AsString();
    CheckCampo(tabela, campo);
    const std::string tipo = MappedTipo(columnRows.FieldByName("Tipo").AsString(), TipoBanco);
    statement.SQL.Add("CREATE TABLE " + tabela + " (");
    statement.SQL.Add(campo + " " + tipo + ", PRIMARY KEY(" + campo + "))");
}

} // namespace

void CriarTabela(TQuery& statement, const std::string& tabela, TQuery& columnRows, Ui& ui)
{
    statement.SQL.Clear();
    if (const auto fixed = FixedStatement(tabela, TipoBanco)) {
        statement.SQL.Add(*fixed);
    } else {
        FillGeneratedStatement(statement, tabela, columnRows);
    }
    try {
        statement.ExecSQL();
    } catch (const Exception&) {
        ui.showMessage("Problemas ao criar tabela " + tabela);
    }
}
