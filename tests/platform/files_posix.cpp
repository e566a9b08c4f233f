// What the file helpers do on a POSIX file system: UTF-8 names, write bits.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "scratch_dir.h"

TEST(Files, NamesAreWin1252InsideAndUtf8OnDisk)
{
    ScratchDir dir;
    std::ofstream(dir.path("Sa\xC3\xAD"
                           "da.txt"))
        << "x";
    EXPECT_TRUE(FileExists(dir.path() + "\\Sa\xED"
                                        "da.txt"));
}

TEST(Files, ReadOnlyIsAFileWithoutWriteBits)
{
    ScratchDir dir;
    const std::string f = dir.path("f");
    std::ofstream(f) << "x";
    EXPECT_EQ(FileGetAttr(f), 0);
    EXPECT_TRUE(FileSetAttr(f, faReadOnly | faHidden));
    EXPECT_EQ(FileGetAttr(f), faReadOnly);
    struct stat st {};
    ::stat(f.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_TRUE(FileSetAttr(f, 0));
    EXPECT_EQ(FileGetAttr(f), 0);
    EXPECT_EQ(FileGetAttr(dir.path()), faDirectory);
    EXPECT_EQ(FileGetAttr(dir.path("none")), -1);
}
