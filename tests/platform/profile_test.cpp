#include "platform/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "scratch_dir.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string ini = dir.path("Corvanta.ini");
    void write(const std::string& text) { std::ofstream(ini, std::ios::binary) << text; }
    std::string read(const std::string& section, const std::string& key, const std::string& def = "D")
    {
        return GetPrivateProfileString(section, key, def, ini);
    }
};

TEST_F(ProfileTest, MissingFileSectionOrKeyGiveTheDefault)
{
    EXPECT_EQ(read("BDados", "Tipo", "Standard"), "Standard");
    write("[Outra]\nTipo=MSSQL\n");
    EXPECT_EQ(read("BDados", "Tipo", "Standard"), "Standard");
    write("[BDados]\nCaminho=x\n");
    EXPECT_EQ(read("BDados", "Tipo", "Standard"), "Standard");
}

TEST_F(ProfileTest, NamesMatchWithoutRegardToCaseAndValuesKeepTheirs)
{
    write("[bdados]\nTIPO=Interbase\n[Other]\ntipo=x\n");
    EXPECT_EQ(read("BDados", "Tipo"), "Interbase");
    EXPECT_EQ(read("OTHER", "Tipo"), "x");
}

TEST_F(ProfileTest, BlanksAndOnePairOfQuotesAreDropped)
{
    const struct {
        const char* line;
        const char* value;
    } cases[] = {
        {"K =  a b  ", "a b"},
        {"K=\"quoted\"", "quoted"},
        {"K='single'", "single"},
        {"K=\"\"x\"\"", "\"x\""},
        {"K=\"unbalanced'", "\"unbalanced'"},
        {"K=", ""},
        {"K=\" padded \"", " padded "},
        {"K=a=b", "a=b"},
    };
    for (const auto& c : cases) {
        write(std::string("[S]\r\n") + c.line + "\r\n");
        EXPECT_EQ(read("S", "K"), c.value) << c.line;
    }
}

TEST_F(ProfileTest, ValuesAreCutAt2047Characters)
{
    write("[S]\nK=" + std::string(3000, 'x') + "\n");
    EXPECT_EQ(read("S", "K").size(), 2047u);
}

TEST_F(ProfileTest, AccentedValuesComeBackAsTheyAreStored)
{
    write("[BDados]\nSenhaBD=N\xE3o\n"); // Windows-1252 "Não"
    EXPECT_EQ(read("BDados", "SenhaBD"), "N\xE3o");
}

} // namespace
