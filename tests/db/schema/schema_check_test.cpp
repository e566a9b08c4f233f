// ConferirTabelas: the catalogue loop first, then the corrections; an error
// in the loop ends the check before any correction.
#include <gtest/gtest.h>

#include "console_capture.h"
#include "db/engine/database.h"
#include "db/schema/import_tables.h"
#include "db/schema/schema_check.h"
#include "demo_schema.h"
#include "schema_test_db.h"

namespace {

class SchemaCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first correction copies Cliente into an empty Cliente2.
        db.exec("CREATE TABLE Vendas (Chave Integer NOT NULL, Cliente Varchar(5), PRIMARY KEY(Chave))");
        db.exec("INSERT INTO Vendas (Chave, Cliente) VALUES ('1', 'C1')");
    }
    void conferir()
    {
        TSchemaContext context{db.database(), console.ui().gauge(), console.ui(), tables, db.tipo()};
        ConferirTabelas(context);
    }

    SchemaTestDb db{"Standard"};
    ConsoleCapture console;
    TImportTables tables;
};

TEST_F(SchemaCheck, CorrectionsRunOnTheTablesTheLoopBroughtUpToDate)
{
    // The demo packages' catalogue and reference tables, as an update run
    // extracts them: the loop adds Cliente2 to the shop's Vendas and creates
    // every other table, then the corrections fill it and the imports run.
    for (const char* name : {"Vestra", "MunicipiosIBGE", "Transparencia", "CodigosSefaz"})
        WriteDemoTable(name);
    conferir();
    EXPECT_EQ(db.column("SELECT Cliente2 FROM Vendas"), (std::vector<std::string>{"C1"}));
    EXPECT_EQ(db.column("SELECT COUNT(*) FROM MunicipiosIBGE"),
              (std::vector<std::string>{std::to_string(ReadDemoCsv("MunicipiosIBGE").rows.size())}));
    EXPECT_EQ(console.output().find("Problemas"), std::string::npos) << console.output();
}

TEST_F(SchemaCheck, LoopErrorEndsTheCheckBeforeAnyCorrection)
{
    db.exec("ALTER TABLE Vendas ADD Cliente2 Varchar(5)");
    db.writeCatalogue({{"Vendas", "Chave", "Varchar(6) NOT NULL"},
                       {"Vendas", "Total", "Float"},
                       {"Vendas", "Total", "Float"}});
    EXPECT_THROW(conferir(), EDatabaseError);
    EXPECT_EQ(db.column("SELECT Cliente2 FROM Vendas"), (std::vector<std::string>{""}));
}

} // namespace
