#include "db/schema/table_creation.h"

#include <algorithm>
#include <vector>

#include "db/engine/names.h"
#include "db/engine/query.h"
#include "db/schema/catalogue_names.h"
#include "db/schema/catalogue_types.h"
#include "db/schema/fixed_statements.h"
#include "db/schema/one_transaction.h"
#include "db/schema/type_mapping.h"
#include "ui/ui.h"

namespace {

using Lines = std::vector<std::string>;

Lines GeneratedStatement(const std::string& tabela, const CatalogueColumn& key, TTipoBanco tipoBanco)
{
    CheckCampo(tabela, key.Campo);
    CheckTipo(tabela, key.Campo, key.Tipo);
    return {"CREATE TABLE " + tabela + " (",
            key.Campo + " " + MappedTipo(key.Tipo, tipoBanco) + ", PRIMARY KEY(" + key.Campo + "))"};
}

// A later column as SQLite's ADD would take it into the new, empty table: a
// sound name and type, not a key, not listed before.
bool AddableLater(const CatalogueColumns& columns, std::size_t at)
{
    const CatalogueColumn& column = columns[at];
    if (!IsPlainIdentifier(column.Campo)) return false;
    const auto conditions = ColumnTypeConditions(column.Tipo);
    if (!conditions || conditions->primaryKey) return false;
    return std::none_of(columns.begin(), columns.begin() + at, [&](const CatalogueColumn& earlier) {
        return SameName(earlier.Campo, column.Campo);
    });
}

// The whole table in one statement, or nothing when a later column could
// not be added to the one-column table either.
Lines WholeStatement(const std::string& tabela, const CatalogueColumns& columns)
{
    const CatalogueColumn& key = columns.front();
    if (!IsPlainIdentifier(key.Campo) || !IsColumnType(key.Tipo)) return {};
    std::string definitions = key.Campo + " " + key.Tipo;
    for (std::size_t at = 1; at < columns.size(); ++at) {
        if (!AddableLater(columns, at)) return {};
        definitions += ", " + columns[at].Campo + " " + columns[at].Tipo;
    }
    return {"CREATE TABLE " + tabela + " (", definitions + ", PRIMARY KEY(" + key.Campo + "))"};
}

bool Run(TDatabase& database, TQuery& statement, const Lines& lines)
{
    statement.SQL.Clear();
    for (const std::string& line : lines)
        statement.SQL.Add(line);
    try {
        InOneTransaction(database, [&] { statement.ExecSQL(); });
        return true;
    } catch (const EDatabaseUnavailable&) {
        throw; // not this table's fault: no other statement can succeed either
    } catch (const Exception&) {
        return false;
    }
}

} // namespace

void CriarTabela(TDatabase& database, TQuery& statement, const std::string& tabela,
                 const CatalogueColumns& columns, Ui& ui, TTipoBanco tipo)
{
    const auto fixed = FixedStatement(tabela, tipo);
    if (!fixed && tipo == TTipoBanco::Standard) {
        const Lines whole = WholeStatement(tabela, columns);
        if (!whole.empty() && Run(database, statement, whole)) return;
    }
    if (Run(database, statement, fixed ? Lines{*fixed} : GeneratedStatement(tabela, columns.front(), tipo)))
        return;
    ui.showMessage("Problemas ao criar tabela " + tabela);
}
