// One import run as the correction sequence does it: the municipality and
// tax-transparency imports from the Paradox tables of the working directory
// into fresh target tables, follow-up statements included.
//   imports_bench sqlite DIR                 DIR holds the .db sources
//   imports_bench firebird DIR SERVER USER   password in ATV_FB_PASSWORD
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/engine/database.h"
#include "db/engine/query.h"
#include "db/schema/import_tables.h"
#include "db/schema/imports.h"
#include "db/schema/schema_check.h"
#include "ui/console/console_ui.h"
#include "ui/gauge.h"

namespace {

const std::vector<std::string> kTables{
    "CREATE TABLE MunicipiosIBGE (IBGECidade Varchar(7) NOT NULL, CodUF Varchar(2), Cidade Varchar(50), "
    "UF Varchar(2), PRIMARY KEY(IBGECidade))",
    "CREATE TABLE Transparencia (NCM Varchar(8) NOT NULL, Transparencia Double Precision, PRIMARY KEY(NCM))",
    "CREATE TABLE Cad_Empresa (Empresa Varchar(2) NOT NULL, Cidade Varchar(50), UF Varchar(2), "
    "IBGECidade Varchar(7), PRIMARY KEY(Empresa))",
    "CREATE TABLE Cad_Clientes (Cliente Varchar(5) NOT NULL, Cidade Varchar(50), UF Varchar(2), "
    "IBGECidade Varchar(7), PRIMARY KEY(Cliente))",
    "CREATE TABLE Cad_Fornecedores (Fornecedor Varchar(5) NOT NULL, Cidade Varchar(50), UF Varchar(2), "
    "IBGECidade Varchar(7), PRIMARY KEY(Fornecedor))",
    "CREATE TABLE Cad_Produtos (Produto Varchar(15) NOT NULL, CF Varchar(8), Transparencia Double Precision, "
    "PRIMARY KEY(Produto))",
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: imports_bench sqlite|firebird DIR [SERVER USER]\n");
        return 2;
    }
    const std::string kind = argv[1];
    if (::chdir(argv[2]) != 0) return 2;
    try {
        TDatabase database;
        if (kind == "firebird" && argc >= 5) {
            const char* password = std::getenv("ATV_FB_PASSWORD");
            database.setAliasName("Vestra");
            database.Params = {std::string("SERVER NAME=") + argv[3], std::string("USER NAME=") + argv[4],
                               std::string("PASSWORD=") + (password ? password : "")};
        } else {
            database.Params = {std::string("PATH=") + argv[2]};
        }
        database.setConnected(true);
        for (const std::string& statement : kTables) {
            TQuery query;
            query.DatabaseName = database.DatabaseName;
            query.SQL.Add(statement);
            query.ExecSQL();
        }
        ConsoleUi ui;
        TGauge gauge;
        TImportTables tables;
        TSchemaContext context{database, gauge, ui, tables};
        ImportarMunicipiosIBGE(context);
        ImportarTransparencia(context);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "imports_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
