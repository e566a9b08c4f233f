// A whole schema check (catalogue loop, corrections, imports, tax migration)
// in the current directory, which holds the catalogue and the reference
// tables, that kills itself with SIGKILL when it is about to make its Nth
// database call whose text holds a given piece, as a power cut there would.
//   schema_kill_run Standard FOLDER TEXT N
//   schema_kill_run Interbase SERVER_NAME TEXT N     (password: ATV_FB_PASSWORD)
// N 0 never kills. Calls are labelled by their statement text; the others as
// "INSERT INTO table", "START", "COMMIT", "ROLLBACK", "SAVEPOINT",
// "RELEASE SAVEPOINT" and "ROLLBACK TO SAVEPOINT". Exits 0 when the check
// ends, 1 with the error on standard error when it fails.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "db/engine/database.h"
#include "db/engine/driver.h"
#include "db/schema/import_tables.h"
#include "db/schema/schema_check.h"
#include "firebird_db.h"
#include "forwarding_driver.h"
#include "ui/console/console_ui.h"

namespace {

// Kills the process at the nth call whose label holds the text; every call
// is handed to the real driver.
class KillingDriver : public ForwardingDriver {
public:
    KillingDriver(std::unique_ptr<Driver> real, std::string text, int nth)
        : ForwardingDriver(std::move(real)), text_(std::move(text)), nth_(nth)
    {
    }

    void execute(const std::string& sql) override
    {
        reach(sql);
        real().execute(sql);
    }
    void insert(const std::string& table, const std::vector<std::string>& columns,
                const std::vector<Value>& values) override
    {
        reach("INSERT INTO " + table);
        real().insert(table, columns, values);
    }
    void startTransaction() override
    {
        reach("START");
        real().startTransaction();
    }
    void commit() override
    {
        reach("COMMIT");
        real().commit();
    }
    void rollback() override
    {
        reach("ROLLBACK");
        real().rollback();
    }
    void savepoint(const std::string& name) override
    {
        reach("SAVEPOINT");
        real().savepoint(name);
    }
    void releaseSavepoint(const std::string& name) override
    {
        reach("RELEASE SAVEPOINT");
        real().releaseSavepoint(name);
    }
    void rollbackToSavepoint(const std::string& name) override
    {
        reach("ROLLBACK TO SAVEPOINT");
        real().rollbackToSavepoint(name);
    }

private:
    void reach(const std::string& label)
    {
        if (nth_ == 0 || label.find(text_) == std::string::npos) return;
        if (++seen_ == nth_) std::raise(SIGKILL);
    }

    const std::string text_;
    const int nth_;
    int seen_ = 0;
};

void Connect(TDatabase& database, const std::string& tipo, const std::string& where)
{
    if (tipo == "Standard") {
        database.Params = {"PATH=" + where};
    } else {
        const char* password = std::getenv("ATV_FB_PASSWORD");
        SetUpFirebirdConnection(database, {where, "SYSDBA", password ? password : "", ""});
    }
    database.setConnected(true);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: schema_kill_run Standard|Interbase FOLDER|SERVER_NAME TEXT N\n");
        return 2;
    }
    const std::string tipo = argv[1];
    try {
        TDatabase database;
        Connect(database, tipo, argv[2]);
        database.UseDriver(
            std::make_unique<KillingDriver>(database.UseDriver(nullptr), argv[3], std::atoi(argv[4])));
        std::FILE* quiet = std::fopen("/dev/null", "w");
        ConsoleUi ui(quiet);
        TImportTables tables;
        TSchemaContext context{database, ui.gauge(), ui, tables, TipoBancoDe(tipo)};
        ConferirTabelas(context);
        std::fclose(quiet);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "schema_kill_run: %s\n", e.what());
        return 1;
    }
    return 0;
}
