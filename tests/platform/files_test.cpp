#include "platform/files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "host_command.h"
#include "platform/process.h"
#include "scratch_dir.h"

TEST(Files, RenameRefusesAnExistingTargetAndDeleteOnlyTakesFiles)
{
    ScratchDir dir;
    std::ofstream(dir.path("a")) << "a";
    std::ofstream(dir.path("b")) << "b";
    EXPECT_FALSE(RenameFile(dir.path("a"), dir.path("b")));
    EXPECT_TRUE(RenameFile(dir.path("a"), dir.path("c")));
    EXPECT_FALSE(FileExists(dir.path("a")));
    EXPECT_TRUE(FileExists(dir.path("c")));
    EXPECT_FALSE(DeleteFile(dir.path()));
    EXPECT_TRUE(DeleteFile(dir.path("c")));
    EXPECT_FALSE(DeleteFile(dir.path("c")));
}

TEST(Files, DosTimeIsSetAndReadAsLocalTime)
{
    ScratchDir dir;
    const std::string f = dir.path("f");
    std::ofstream(f) << "x";
    // 2016-02-01 13:45:30
    const std::uint32_t stamp = ((2016 - 1980) << 25) | (2 << 21) | (1 << 16) | (13 << 11) | (45 << 5) | 15;
    ASSERT_TRUE(FileSetDosDateTime(f, stamp));
    EXPECT_EQ(FileGetDosDateTime(f), stamp);
    EXPECT_FALSE(FileSetDosDateTime(f, 0)); // month 0 is no date
}

TEST(Files, ForceDirectoriesMakesEveryLevel)
{
    ScratchDir dir;
    EXPECT_TRUE(ForceDirectories(dir.path("a\\b/c\\")));
    EXPECT_TRUE(DirectoryExists(dir.path("a/b/c")));
    std::ofstream(dir.path("file")) << "x";
    EXPECT_FALSE(ForceDirectories(dir.path("file/sub")));
    EXPECT_EQ(ExtractFilePath("C:\\x\\y.exe"), "C:\\x\\");
    EXPECT_EQ(ExtractFileName("/a/b.exe"), "b.exe");
}

TEST(Process, StartsADetachedProgramThatOutlivesUsAndReportsAMissingOne)
{
    ScratchDir dir;
    const std::string script = dir.path("prog.exe");
    std::ofstream(script, std::ios::binary)
        << "#!/bin/sh\nsleep 0.2\necho started \"$1\" > \"$(dirname \"$0\")/marker\"\n";
    ASSERT_EQ(RunHostCommand("chmod 755 '" + script + "'").status, 0);
    EXPECT_GT(WinExec(script + " arg", 5), 31u);
    for (int i = 0; i < 100 && !FileExists(dir.path("marker")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(dir.path("marker"));
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "started arg");
    EXPECT_EQ(WinExec(dir.path("missing.exe"), 5), 2u);
}
