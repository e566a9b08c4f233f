// Reading Paradox tables: what each field type and code page becomes.
// Tables are written by the engine's own writer (atv paradox-make).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "current_dir.h"
#include "db/engine/database.h"
#include "db/engine/paradox/paradox_table.h"
#include "db/engine/query.h"
#include "db/engine/table.h"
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

std::vector<std::vector<Value>> readAll(const std::string& path)
{
    ParadoxTableReader reader(path);
    std::vector<std::vector<Value>> rows;
    for (auto& record : reader.next(static_cast<std::size_t>(-1)))
        rows.push_back(std::move(record.values));
    return rows;
}

std::string errorOf(const std::string& path)
{
    try {
        readAll(path);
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
    for (const auto& c : cases) {
        // A folder each: a new table takes the code page of the folder's tables.
        ScratchDir dir;
        const std::string path = dir.path("cp" + std::to_string(c.codePage) + ".db");
        WriteParadoxFixture(path, {"Cidade:A20"}, {{c.stored}});
        setCodePage(path, c.codePage);
        EXPECT_EQ(readAll(path).at(0).at(0).asString(), c.read) << c.codePage;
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

// A rate stored as BCD reaches the import as its number (the engine's BCD
// disabled), not as null.
TEST(ParadoxRead, BcdIsItsNumber)
{
    ScratchDir dir;
    CurrentDir here(dir.path());
    WriteParadoxFixture(dir.path("Transparencia.db"), {"NCM:A8*", "Transparencia:#2", "Fator:#0", "Fino:#6"},
                        {{"01", "12.5", "7", "0.000001"},
                         {"02", "-0.07", "-123456789012345", "-1.5"},
                         {"03", "", "", ""},
                         {"04", "0", "0", "0"}});
    const struct {
        const char* text;
        double number;
        bool null;
    } expected[][3] = {
        {{"12.5", 12.5, false}, {"7", 7, false}, {"1e-06", 0.000001, false}},
        {{"-0.07", -0.07, false}, {"-123456789012345", -123456789012345.0, false}, {"-1.5", -1.5, false}},
        {{"", 0, true}, {"", 0, true}, {"", 0, true}},
        {{"0", 0, false}, {"0", 0, false}, {"0", 0, false}},
    };
    TTable table;
    table.TableName = "Transparencia";
    table.IndexFieldNames = "NCM";
    table.Open();
    for (const auto& row : expected) {
        ASSERT_FALSE(table.Eof());
        for (int i = 0; i < 3; ++i) {
            const TField& field = *table.Fields(i + 1);
            EXPECT_EQ(field.AsString(), row[i].text) << table.FieldByName("NCM").AsString() << " " << i;
            EXPECT_DOUBLE_EQ(field.AsFloat(), row[i].number);
            EXPECT_EQ(field.IsNull(), row[i].null);
        }
        table.Next();
    }

    // The local SQL compares them as numbers.
    TQuery query;
    query.SQL.Add("SELECT NCM FROM Transparencia WHERE Transparencia > 1");
    query.Open();
    EXPECT_EQ(query.FieldByName("NCM").AsString(), "01");
    query.Next();
    EXPECT_TRUE(query.Eof());
}

// Short memos stay in the record, small ones share a 4 KB block of the .MB
// file, long ones get blocks of their own; a table with no long memo needs
// no .MB file at all.
TEST(ParadoxRead, MemosComeFromTheRecordOrTheMbFile)
{
    ScratchDir dir;
    const std::string small(100, 's');
    const std::string exact(32, 'e'); // a whole number of 16-byte paragraphs
    const std::string large(9000, 'l');
    const std::string accented = std::string(20, 'a') + "ção";
    const std::vector<std::vector<std::string>> rows = {{"1", "curta"},    {"2", small}, {"3", exact},
                                                        {"4", large},      {"5", ""},    {"6", accented},
                                                        {"7", small + "!"}};
    WriteParadoxFixture(dir.path("Notas.db"), {"Codigo:A2*", "Obs:M10"}, rows);

    const auto table = readAll(dir.path("Notas.db"));
    ASSERT_EQ(table.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(table[r][1].asString(), rows[r][1]) << r;
    EXPECT_TRUE(table[4][1].isNull());

    // Header block, one shared block, three blocks for the 9000 bytes.
    EXPECT_EQ(std::filesystem::file_size(dir.path("Notas.MB")), 5u * 4096);

    // A table with memo fields has its .MB file even when every memo fits
    // its leader.
    WriteParadoxFixture(dir.path("Curtas.db"), {"Codigo:A2*", "Obs:M10"}, {{"1", "curta"}});
    EXPECT_EQ(std::filesystem::file_size(dir.path("Curtas.MB")), 4096u);
    EXPECT_EQ(readAll(dir.path("Curtas.db"))[0][1].asString(), "curta");
}

TEST(ParadoxRead, UnreadableFieldsAreErrorsNamingTableAndField)
{
    ScratchDir dir;
    const std::string path = dir.path("Notas.db");
    WriteParadoxFixture(path, {"Codigo:A2*", "Obs:M10"}, {{"1", std::string(100, 'x')}});
    // A missing memo file.
    std::filesystem::rename(dir.path("Notas.MB"), dir.path("Outro.MB"));
    std::string message = errorOf(path);
    EXPECT_NE(message.find("Notas.db"), std::string::npos) << message;
    EXPECT_NE(message.find("Obs"), std::string::npos) << message;

    // A memo file that does not hold what the record points to: its only
    // value block marked free (type 4).
    std::filesystem::rename(dir.path("Outro.MB"), dir.path("Notas.MB"));
    {
        std::fstream mb(dir.path("Notas.MB"), std::ios::in | std::ios::out | std::ios::binary);
        mb.seekp(4096);
        mb.put('\x04');
    }
    message = errorOf(path);
    EXPECT_NE(message.find("field Obs"), std::string::npos) << message;

    // A graphic field (the first field's type in the header's field list, at
    // 0x78, made 0x10) has no value the engine hands out: it reads as null.
    WriteParadoxFixture(dir.path("Fotos.db"), {"Foto:A20", "Nome:A10"}, {{"x", "y"}});
    {
        std::fstream db(dir.path("Fotos.db"), std::ios::in | std::ios::out | std::ios::binary);
        db.seekp(0x78);
        db.put('\x10');
    }
    const auto photos = readAll(dir.path("Fotos.db"));
    EXPECT_TRUE(photos.at(0).at(0).isNull());
    EXPECT_EQ(photos.at(0).at(1).asString(), "y");
}

} // namespace
