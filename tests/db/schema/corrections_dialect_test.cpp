// Which statements of the correction sequence reach the database for each
// database type. The connection's driver is wrapped by one that records
// every statement and passes it on to the real database, except the SQL
// Server dialect (IF EXISTS, ALTER COLUMN, constraints, LEN): no SQL Server
// is at hand and SQLite rejects that dialect (the catalogue's fixed SQL
// Server tables included), so "MSSQL" runs on the SQLite file of
// "Standard", the recorder answers the dialect itself and refuses the
// CAReceber widening the way a database lacking that column would.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "db/engine/database.h"
#include "db/engine/driver.h"
#include "db/schema/corrections.h"
#include "db/schema/number_format.h"
#include "db/schema/tipo_banco.h"
#include "demo_schema.h"
#include "forwarding_driver.h"
#include "tested_engines.h"

using namespace std::chrono;
using Statements = std::vector<std::string>;

namespace {

bool SqlServerOnly(const std::string& sql)
{
    return sql.starts_with("IF EXISTS") || sql.starts_with("ALTER") || sql.find("LEN(") != std::string::npos;
}

class RecordingDriver : public ForwardingDriver {
public:
    using ForwardingDriver::ForwardingDriver;

    Statements log;

    void execute(const std::string& sql) override
    {
        log.push_back(sql);
        if (!SqlServerOnly(sql)) return real().execute(sql);
        if (sql.find("CAReceber") != std::string::npos)
            throw EDatabaseError("Invalid column name 'Documento2'.");
    }
    ResultSet query(const std::string& sql) override
    {
        log.push_back(sql);
        return real().query(sql);
    }
};

const std::string kClienteDefault = "UPDATE Vendas SET Cliente2 = Cliente WHERE Cliente2 IS NULL";

// Each block as the driver must receive it, with the statement before and
// the one after it.
struct Block {
    std::string before;
    Statements statements;
    std::string after;
};

const std::vector<Block> kSqlServerBlocks{
    {// the stock trigger removal
     "UPDATE Cad_Produtos SET Supergrupo = (SELECT MAX(SuperGrupo) FROM Cad_Grupos WHERE Cad_Produtos.Grupo "
     "= "
     "Cad_Grupos.Grupo) WHERE SuperGrupo IS NULL",
     {"IF EXISTS (SELECT * FROM sys.triggers WHERE object_id = OBJECT_ID('Atualiza_EstoqueAnterior')) DROP "
      "TRIGGER Atualiza_EstoqueAnterior"},
     "UPDATE Cad_Produtos SET CSTPisCofins = '01' WHERE CSTPisCofins IS NULL"},
    {// the column widenings; the refused CAReceber widening does not stop it
     "UPDATE Estoque SET CSTIPI = (SELECT MAX(CSTIPI) FROM Cad_Produtos WHERE Estoque.Produto = "
     "Cad_Produtos.Produto) WHERE CSTIPI IS NULL AND Produto NOT IN (SELECT Produto FROM Cad_Produtos WHERE "
     "CSTIPI IS NULL)",
     {"ALTER TABLE Vendas ALTER COLUMN Selo Varchar(15)",
      "ALTER Table Splash Alter Column DescontoMaximo Float",
      "ALTER TABLE CAReceber ALTER COLUMN Documento2 Varchar(30)",
      "ALTER TABLE Caixa ALTER COLUMN Documento Varchar(30)",
      "ALTER TABLE Vendas ALTER COLUMN Cliente2 Varchar(5)", kClienteDefault,
      "ALTER TABLE Orcamento ALTER COLUMN Origem Varchar(2)",
      "ALTER TABLE LivroFiscal ALTER COLUMN Contribuinte Varchar(5)",
      "ALTER TABLE Caixa ALTER COLUMN CCorrente Varchar(5)",
      "ALTER TABLE Cad_Produtos ALTER COLUMN ST Varchar(4)",
      "ALTER TABLE Faturamento ALTER COLUMN Pedido Varchar(6)",
      "ALTER TABLE Estoque ALTER COLUMN ST Varchar(4)"},
     "SELECT ICMS1 FROM ICMSSubs"},
    {// the stock count unit
     "UPDATE Estoque SET UnidadeConversao = (SELECT MAX(Unidade) FROM Cad_Produtos WHERE Estoque.Produto = "
     "Cad_Produtos.Produto) WHERE UnidadeConversao IS NULL AND (Tipo ='Sa\xED"
     "da2' OR Tipo = 'Sa\xED"
     "da3')",
     {"ALTER TABLE BalancoProdutos ALTER COLUMN Unidade Float"},
     "UPDATE Cad_Faturadores SET CAR = 'T' WHERE CAR IS NULL"},
    {// the super-group codes
     "UPDATE Cad_Faturadores SET CAP = 'T' WHERE CAP IS NULL",
     {"ALTER TABLE Cad_SuperGruposProdutos DROP CONSTRAINT PK_Cad_SuperGruposProdutos",
      "ALTER TABLE Cad_SuperGruposProdutos ALTER COLUMN Grupo VARCHAR(4) NOT NULL",
      "ALTER TABLE Cad_SuperGruposProdutos ADD CONSTRAINT PK_Cad_SuperGruposProdutos PRIMARY KEY (Grupo)",
      "ALTER TABLE Cad_Produtos ALTER COLUMN SuperGrupo VARCHAR(4)",
      "ALTER TABLE Cad_Grupos ALTER COLUMN SuperGrupo VARCHAR(4)",
      "ALTER TABLE Faturamento ALTER COLUMN SerialECF VARCHAR(50)",
      "UPDATE Cad_SuperGruposProdutos SET Grupo = '00' + Grupo WHERE LEN(Grupo) = 2",
      "UPDATE Cad_Produtos SET SuperGrupo = '00' + SuperGrupo WHERE LEN(SuperGrupo) = 2",
      "UPDATE Cad_Grupos SET SuperGrupo = '00' + SuperGrupo WHERE LEN(SuperGrupo) = 2"},
     "SELECT MAX(Chave) Chave FROM Cad_IcmsSubst"},
};

class CorrectionsDialect : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        CorrectionsToday() = [] { return year_month_day{year{2024}, March, day{5}}; };
        const bool mssql = std::string(GetParam()) == "MSSQL";
        demo_ = std::make_unique<DemoSchema>(mssql ? "Standard" : GetParam());
        if (mssql) demo_->context().Tipo = TTipoBanco::MSSQL;
        TDatabase& database = demo_->context().Database1;
        auto recorder = std::make_unique<RecordingDriver>(database.UseDriver(nullptr));
        recorder_ = recorder.get();
        database.UseDriver(std::move(recorder));
    }
    void TearDown() override
    {
        demo_.reset();
        CorrectionsToday() = [] { return year_month_day{floor<days>(system_clock::now())}; };
        SetDecimalSeparator(',');
    }

    const Statements& log() const { return recorder_->log; }

    std::unique_ptr<DemoSchema> demo_;
    RecordingDriver* recorder_ = nullptr;
};

TEST_P(CorrectionsDialect, SqlServerStatementsOnlyForMssqlAndInTheirPlace)
{
    const bool mssql = std::string(GetParam()) == "MSSQL";
    demo_->Exec("INSERT INTO Vendas(Chave, Cliente) VALUES(1, '00007')");

    CorrigirDados(demo_->context());

    // The sequence ran to its end: the last conversion and the separator.
    EXPECT_EQ(demo_->Count("CadastroIcms"), 27);
    EXPECT_EQ(DecimalSeparator(), ',');
    EXPECT_EQ(std::count(log().begin(), log().end(), kClienteDefault), mssql ? 2 : 1);
    if (!mssql) {
        EXPECT_TRUE(std::none_of(log().begin(), log().end(), SqlServerOnly));
        return;
    }
    for (const Block& block : kSqlServerBlocks) {
        Statements expected{block.before};
        expected.insert(expected.end(), block.statements.begin(), block.statements.end());
        expected.push_back(block.after);
        const auto start = std::find(log().begin(), log().end(), block.before);
        ASSERT_NE(start, log().end()) << block.before;
        const auto count = std::min<std::ptrdiff_t>(expected.size(), log().end() - start);
        EXPECT_EQ(Statements(start, start + count), expected);
    }
    const auto sqlServer = std::count_if(log().begin(), log().end(), SqlServerOnly);
    EXPECT_EQ(sqlServer, 1 + 11 + 1 + 9);
}

INSTANTIATE_TEST_SUITE_P(Databases, CorrectionsDialect,
                         ::testing::ValuesIn(TestedEngines({"MSSQL", "Standard", "Interbase"})),
                         [](const auto& info) { return std::string(info.param); });

} // namespace
