// ConferirTabelas: the catalogue loop first, then the corrections; an error
// in the loop ends the check before any correction.
#include <gtest/gtest.h>

#include "console_capture.h"
#include "db/engine/database.h"
#include "db/schema/import_tables.h"
#include "db/schema/schema_check.h"
#include "schema_test_db.h"

namespace {

class SchemaCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The first correction copies Cliente into an empty Cliente2.
        db.exec("CREATE TABLE Vendas (Chave Varchar(6) NOT NULL, Cliente Varchar(5), PRIMARY KEY(Chave))");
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
    db.writeCatalogue({{"Vendas", "Chave", "Varchar(6) NOT NULL"}, {"Vendas", "Cliente2", "Varchar(5)"}});
    // This database lacks the rest of the application's tables, so a later
    // correction fails; the first one shows the hand-over happened.
    EXPECT_THROW(conferir(), EDatabaseError);
    EXPECT_EQ(db.column("SELECT Cliente2 FROM Vendas"), (std::vector<std::string>{"C1"}));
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
