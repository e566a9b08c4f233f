// "MSSQL": what reaches the ODBC driver. The data source is a SQLite file
// behind the real unixODBC driver manager; SQLite keeps every CREATE TABLE
// text as it arrived, with each added column's definition spliced in as
// written after the last column, so the statements can be read back byte
// for byte.
#include <gtest/gtest.h>

#include "console_capture.h"
#include "db/engine/database.h"
#include "db/schema/catalogue_loop.h"
#include "schema_test_db.h"

namespace {

TEST(MssqlStatements, FixedStatementsMappedTypesAndOwnerPrefix)
{
    SchemaTestDb db("MSSQL");
    ConsoleCapture console;
    db.exec("CREATE TABLE vendas (Chave Varchar(6), PRIMARY KEY(Chave))");
    db.writeCatalogue({
        {"Vendas", "Chave", "Varchar(6)"},
        {"Vendas", "Emissao", "TimeStamp"},
        {"CotacaoProdutos", "Cotacao", "Varchar(5)"},
        {"CotacaoProdutos", "Produto", "Varchar(15)"},
        {"CotacaoProdutos", "Preco", "Money"},
        {"Nova", "Chave", "Autoinc"},
        {"Nova", "Hora", "Time"},
        {"Nova", "Nome", "Varchar(10)"},
        {"cotacaofornecedores", "Cotacao", "Varchar(5)"},
        {"ComissaoVendedores", "Vendedor", "Varchar(2)"},
    });

    PercorrerCatalogo(db.database(), console.ui().gauge(), console.ui(), db.tipo());

    EXPECT_EQ(console.output().find("Problemas"), std::string::npos) << console.output();
    // Listed as "dbo.vendas": found once the owner prefix is cut.
    EXPECT_EQ(db.storedSql("vendas"),
              "CREATE TABLE vendas (Chave Varchar(6), Emissao DateTime, PRIMARY KEY(Chave))");
    EXPECT_EQ(db.storedSql("CotacaoProdutos"), "CREATE TABLE CotacaoProdutos (Cotacao Varchar(5), Produto "
                                               "Varchar(15), Preco Float, PRIMARY KEY(Cotacao, Produto))");
    EXPECT_EQ(db.storedSql("ComissaoVendedores"),
              "CREATE TABLE ComissaoVendedores (Vendedor Varchar(2), Desconto "
              "Float, PRIMARY KEY(Vendedor, Desconto))");
    // Generated, its two lines joined by CR LF.
    EXPECT_EQ(
        db.storedSql("Nova"),
        "CREATE TABLE Nova (\r\nChave Int IDENTITY, Hora DateTime, Nome Varchar(10), PRIMARY KEY(Chave))");
    // A fixed name only when letter case is ignored: generated.
    EXPECT_EQ(db.storedSql("cotacaofornecedores"),
              "CREATE TABLE cotacaofornecedores (\r\nCotacao Varchar(5), PRIMARY KEY(Cotacao))");
}

} // namespace
