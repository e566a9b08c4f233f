// The atv paradox-make and paradox-dump commands, run as the built program.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "scratch_dir.h"
#include "test_files.h"
#include "test_process.h"

namespace {

struct ToolRun {
    int status;
    std::string out;
};

ToolRun atv(std::vector<std::string> args)
{
    args.insert(args.begin(), std::string(ATV_BINARY_DIR) + "/tools/atv/atv");
    const ProcessResult run =
        RunProcess({.args = args, .capture = Capture::OutputAndErrors}, std::chrono::minutes(2));
    return {run.status, run.output};
}

// UTF-8 in the CSV; keys sorted by the writer; BCD with its decimals, long
// memo texts in the .MB file beside.
TEST(ParadoxTool, MakeThenDumpRoundTrips)
{
    const std::string longMemo(3000, 'm');
    const struct {
        const char* table;
        std::string csv;
        std::string dump;
        const char* besides; // the index or memo file made with the table
    } cases[] = {
        {"Transparencia",
         "NCM:A8*,Transparencia:N,Descricao:A40,Vigencia:D,Ativo:L\n"
         "22030000,31.5,\"Cerveja, malte\",2024-01-01,T\n"
         "01012100,12.25,Cavalos reprodutores \"ra\xC3\xA7"
         "a\",,F\n"
         "10063021,,Arroz \xC3\xA0 granel,2023-12-31,\n",
         "NCM:A8*,Transparencia:N,Descricao:A40,Vigencia:D,Ativo:L\n"
         "01012100,12.25,\"Cavalos reprodutores \"\"ra\xC3\xA7"
         "a\"\"\",,False\n"
         "10063021,,Arroz \xC3\xA0 granel,2023-12-31,\n"
         "22030000,31.5,\"Cerveja, malte\",2024-01-01,True\n",
         "Transparencia.PX"},
        {"Tabela",
         "NCM:A8*,Aliquota:#2,Hora:T,Quando:@,Obs:M8\n"
         "01,12.5,08:30:15,2024-02-29 23:59:59,curta\n"
         "02,-0.07,00:00:00,0001-01-01 00:00:00," +
             longMemo + "\n03,,,,\n",
         "NCM:A8*,Aliquota:#2,Hora:T,Quando:@,Obs:M8\n"
         "01,12.50,08:30:15,2024-02-29 23:59:59,curta\n"
         "02,-0.07,00:00:00,0001-01-01 00:00:00," +
             longMemo + "\n03,,,,\n",
         "Tabela.MB"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        const std::string table = dir.path(std::string(c.table) + ".db");
        WriteFile(dir.path("table.csv"), c.csv);
        const ToolRun make = atv({"paradox-make", table, dir.path("table.csv")});
        ASSERT_EQ(make.status, 0) << make.out;
        EXPECT_TRUE(std::filesystem::exists(dir.path(c.besides))) << c.besides;

        const ToolRun dump = atv({"paradox-dump", table});
        ASSERT_EQ(dump.status, 0) << dump.out;
        EXPECT_EQ(dump.out, c.dump);
    }
}

TEST(ParadoxTool, BadInputFailsAndLeavesNoFile)
{
    ScratchDir dir;
    const struct {
        const char* csv;
        const char* message;
    } cases[] = {
        {"Nome:X10\nabc\n", "Unknown field type"},
        {"Nome:A10,Valor:N\nabc\n", "row 2"},
        {"Nome:A10,Valor:N\nabc,dez\n", "'dez'"},
        {"Nome:A10,Data:D\nabc,31/12/2024\n", "'31/12/2024'"},
        {"Nome:A10,Codigo:A2*\nabc,1\n", "Key fields must come first"},
        {"Nome:A10,Taxa:#2\nabc,1.234\n", "'1.234'"},
        {"Nome:A10,Taxa:#33\nabc,1\n", "Unknown field type"},
        {"Nome:A10,Hora:T\nabc,24:00:00\n", "'24:00:00'"},
        {"Nome:A10,Quando:@\nabc,2024-01-01\n", "'2024-01-01'"},
    };
    for (const auto& c : cases) {
        WriteFile(dir.path("table.csv"), c.csv);
        const ToolRun run = atv({"paradox-make", dir.path("T.db"), dir.path("table.csv")});
        EXPECT_NE(run.status, 0) << c.csv;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << c.csv;
    }
    EXPECT_NE(atv({"paradox-make", dir.path("T.db"), dir.path("none.csv")}).status, 0);
    EXPECT_NE(atv({"paradox-dump", dir.path("table.csv")}).status, 0);
    EXPECT_NE(atv({"paradox-dump", dir.path("none.db")}).status, 0);
}

TEST(ParadoxTool, LongTextIsCutToTheField)
{
    ScratchDir dir;
    WriteFile(dir.path("table.csv"), "UF:A2\nPernambuco\n");
    ASSERT_EQ(atv({"paradox-make", dir.path("T.db"), dir.path("table.csv")}).status, 0);
    EXPECT_EQ(atv({"paradox-dump", dir.path("T.db")}).out, "UF:A2\nPe\n");
}

} // namespace
