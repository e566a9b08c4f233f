// The catalogue loop on a synthetic catalogue of 300 x SCALE tables with 40
// columns each: the first run creates every table and adds every column, the
// second finds everything in place.
//   schema_bench run Standard|Interbase SCALE DIR   times both runs in DIR
//   schema_bench script SCALE                       the same statements as
//                                                   an SQL script (the peer)
//   schema_bench check Standard|Interbase DIR       one whole schema check
//                                                   (catalogue, corrections,
//                                                   imports) on the tables in
//                                                   DIR, for its peak memory
// "Interbase" creates a fresh database on the server named by ATV_FB_PORT,
// ATV_FB_DIR and ATV_FB_PASSWORD (scripts/services/firebird).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "db/engine/database.h"
#include "db/engine/firebird_driver.h"
#include "db/engine/paradox/paradox_declaration.h"
#include "db/schema/catalogue_loop.h"
#include "db/schema/import_tables.h"
#include "db/schema/schema_check.h"
#include "db/schema/tipo_banco.h"
#include "ui/console/console_ui.h"

namespace {

constexpr int kTables = 300;
constexpr int kColumns = 40;

std::string TableName(int t)
{
    return "Tabela" + std::to_string(t);
}
std::string ColumnName(int c)
{
    return "Campo" + std::to_string(c);
}
std::string ColumnType(int c)
{
    if (c == 0) return "Integer NOT NULL";
    static const char* const types[] = {"Varchar(20)", "Float", "Integer", "Varchar(60)"};
    return types[c % 4];
}

std::vector<std::vector<std::string>> CatalogueRows(int scale)
{
    std::vector<std::vector<std::string>> rows;
    for (int t = 0; t < kTables * scale; ++t)
        for (int c = 0; c < kColumns; ++c)
            rows.push_back({TableName(t), ColumnName(c), ColumnType(c)});
    return rows;
}

void PrintScript(int scale)
{
    for (int t = 0; t < kTables * scale; ++t) {
        const std::string table = TableName(t);
        std::printf("CREATE TABLE %s (%s %s, PRIMARY KEY(%s));\n", table.c_str(), ColumnName(0).c_str(),
                    ColumnType(0).c_str(), ColumnName(0).c_str());
        for (int c = 1; c < kColumns; ++c)
            std::printf("ALTER TABLE %s ADD %s %s;\n", table.c_str(), ColumnName(c).c_str(),
                        ColumnType(c).c_str());
    }
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr) throw std::runtime_error(std::string(name) + " is not set");
    return value;
}

void Connect(TDatabase& database, const std::string& tipo, const std::string& dir)
{
    if (tipo == "Standard") {
        database.Params = {"PATH=" + dir};
    } else {
        const std::string server = "127.0.0.1/" + Env("ATV_FB_PORT") + ":" + Env("ATV_FB_DIR") +
                                   "/schema-bench-" + std::to_string(::getpid()) + ".fdb";
        FirebirdDriver::CreateDatabase(server, "SYSDBA", Env("ATV_FB_PASSWORD"));
        database.setAliasName("Vestra", TAliasDriver::Firebird);
        database.Params = {"SERVER NAME=" + server, "USER NAME=SYSDBA", "PASSWORD=" + Env("ATV_FB_PASSWORD")};
    }
    database.setConnected(true);
}

double TimedLoop(TDatabase& database, Ui& ui)
{
    const auto start = std::chrono::steady_clock::now();
    PercorrerCatalogo(database, ui.gauge(), ui, TipoBancoDe(TipoBanco));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Run(const std::string& tipo, int scale, const std::string& dir)
{
    TipoBanco = tipo;
    WriteParadoxTableFromText(dir + "/Vestra.db", {"Tabela:A31", "Campo:A31", "Tipo:A40"},
                              CatalogueRows(scale));
    if (::chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    ConsoleUi ui(quiet);
    TDatabase database;
    Connect(database, tipo, dir);
    const double first = TimedLoop(database, ui);
    // A second run takes a fraction of a second: one sample is mostly noise
    // on a shared machine, so it is the median of five.
    std::vector<double> seconds;
    for (int i = 0; i < 5; ++i)
        seconds.push_back(TimedLoop(database, ui));
    std::sort(seconds.begin(), seconds.end());
    const double second = seconds[seconds.size() / 2];
    std::printf("first=%.4f second=%.4f\n", first, second);
    std::fclose(quiet);
    return 0;
}

int Check(const std::string& tipo, const std::string& dir)
{
    TipoBanco = tipo;
    if (::chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
    std::FILE* quiet = std::fopen("/dev/null", "w");
    ConsoleUi ui(quiet);
    TDatabase database;
    Connect(database, tipo, dir);
    TImportTables tables;
    TSchemaContext context{database, ui.gauge(), ui, tables, TipoBancoDe(tipo)};
    ConferirTabelas(context);
    std::fclose(quiet);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "script") {
            PrintScript(std::stoi(args[1]));
            return 0;
        }
        if (args.size() == 4 && args[0] == "run") return Run(args[1], std::stoi(args[2]), args[3]);
        if (args.size() == 3 && args[0] == "check") return Check(args[1], args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "schema_bench: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "usage: schema_bench run Standard|Interbase SCALE DIR | script SCALE | check "
                         "Standard|Interbase DIR\n");
    return 2;
}
