// Each receiver of a path gets the text it reads: here, a file made by the
// program's own calls under an accented name is found by the C runtime's
// narrow calls and by SQLite's name, which is UTF-8 on every platform.
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/codepage.h"
#include "platform/files.h"
#include "scratch_dir.h"

namespace {

TEST(PathText, EveryReceiverFindsTheAccentedFile)
{
    ScratchDir dir;
    const std::string folder = dir.path("Confec\xE7\xE3o Loj\xE3");
    ASSERT_TRUE(CreateDir(folder));
    const std::string file = folder + "\\Vestra.db"; // as the program writes names
    ASSERT_EQ(WriteNewPrivateFile(file, "x"), NewPrivateFile::Written);

    EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(Win1252ToUtf8(folder + "/Vestra.db"))));
    std::FILE* narrow = std::fopen(PathFor(TPathReceiver::FileSystem, file).c_str(), "rb");
    EXPECT_NE(narrow, nullptr);
    if (narrow) std::fclose(narrow);

    const std::string sqlite = PathFor(TPathReceiver::Sqlite, file);
    EXPECT_NE(sqlite.find("Confec\xC3\xA7\xC3\xA3o Loj\xC3\xA3"), std::string::npos) << sqlite;
    EXPECT_EQ(PathFor(TPathReceiver::FtpServer, "/Web/Download/Confec\xE7\xE3o.zip"),
              "/Web/Download/Confec\xC3\xA7\xC3\xA3o.zip");
    // A database on the server keeps the server's separators.
    EXPECT_NE(PathFor(TPathReceiver::Firebird, "srv:C:\\Dados\\x.fdb").find("C:\\Dados\\x.fdb"),
              std::string::npos);
}

} // namespace
