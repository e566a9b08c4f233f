// Reading Paradox tables: what each field type and code page becomes.
// Tables are written by the engine's own writer (atv paradox-make).
#include <gtest/gtest.h>

#include <fstream>

#include "db/engine/database.h"
#include "db/engine/paradox_file.h"
#include "paradox_fixture.h"
#include "scratch_dir.h"

namespace {

// Offset of the table header's code page (16 bits, little-endian) in the
// tables of format 4 and later that the writer makes.
constexpr std::streamoff codePageOffset = 0x6A;

void setCodePage(const std::string& path, int codePage)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(codePageOffset);
    const char bytes[2] = {static_cast<char>(codePage & 0xFF), static_cast<char>(codePage >> 8)};
    file.write(bytes, 2);
}

std::string errorOf(const std::string& path)
{
    try {
        ReadParadoxTable(path);
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "no error";
}

TEST(ParadoxRead, DosCodePagesBecomeWindows1252)
{
    const struct {
        int codePage;
        const char* stored;
        const char* read;
    } cases[] = {
        {437, "\x82\x9B\x9D", "\xE9\xA2\xA5"},         // é ¢ ¥ (850 has ø and Ø there)
        {850, "\x84\x9B\xC6", "\xE4\xF8\xE3"},         // ä ø ã
        {860, "\x84\x94\x8E\x99", "\xE3\xF5\xC3\xD5"}, // ã õ Ã Õ (850 has ä ö Ä Ö there)
        {860, "\x80\x87\x8C", "\xC7\xE7\xD4"},         // Ç ç Ô
        {1252, "\xE3\xE7", "\xE3\xE7"},
    };
    ScratchDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.path("cp" + std::to_string(c.codePage) + ".db");
        WriteParadoxFixture(path, {"Cidade:A20"}, {{c.stored}});
        setCodePage(path, c.codePage);
        EXPECT_EQ(ReadParadoxTable(path).rows.at(0).at(0).asString(), c.read) << c.codePage;
    }
}

TEST(ParadoxRead, AnUnknownCodePageIsAnError)
{
    ScratchDir dir;
    const std::string path = dir.path("Cidades.db");
    WriteParadoxFixture(path, {"Cidade:A20"}, {{"S\x84o"}});
    setCodePage(path, 866);
    const std::string message = errorOf(path);
    EXPECT_NE(message.find("code page 866"), std::string::npos) << message;
    EXPECT_NE(message.find("Cidades.db"), std::string::npos) << message;
}

} // namespace
