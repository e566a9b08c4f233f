// One import run as the correction sequence does it: the municipality and
// tax-transparency imports from the Paradox tables of the working directory
// into fresh target tables (made beforehand by the caller: MunicipiosIBGE,
// Transparencia and the Cad_ tables the follow-up statements update),
// follow-up statements included.
//   imports_bench sqlite DIR                 DIR holds the .db sources
//   imports_bench firebird DIR SERVER USER   password in ATV_FB_PASSWORD
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "db/engine/database.h"
#include "db/schema/import_tables.h"
#include "db/schema/imports.h"
#include "db/schema/schema_check.h"
#include "ui/console/console_ui.h"
#include "ui/gauge.h"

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
            database.setAliasName("Vestra", TAliasDriver::Firebird);
            database.Params = {std::string("SERVER NAME=") + argv[3], std::string("USER NAME=") + argv[4],
                               std::string("PASSWORD=") + (password ? password : "")};
        } else {
            database.Params = {std::string("PATH=") + argv[2]};
        }
        database.setConnected(true);
        ConsoleUi ui;
        TGauge gauge;
        TImportTables tables;
        TSchemaContext context{database, gauge, ui, tables,
                               kind == "firebird" ? TTipoBanco::Interbase : TTipoBanco::Standard};
        ImportarMunicipiosIBGE(context);
        ImportarTransparencia(context);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "imports_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
