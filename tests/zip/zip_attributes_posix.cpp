// What extraction makes of entry modes on Linux: file types and permission
// bits as the file system keeps them.
#include <sys/stat.h>

#include <ctime>

#include "zip_test_fixture.h"

namespace {

std::string stat(const std::string& path, mode_t& mode)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    mode = st.st_mode;
    return std::to_string(st.st_mtime);
}

} // namespace

TEST_F(ZipTest, TimeAndAttributesOnLinux)
{
    // Entry stamps are local time and set the last-write time; only the read-only bit of the external
    // attributes counts, and every entry becomes a plain file.
    RunPython(scratch.path(), R"(
def add(z, name, attr, data=b'data'):
    info = zipfile.ZipInfo(name, date_time=(2020, 5, 17, 13, 45, 30))
    info.external_attr = attr
    z.writestr(info, data)
with zipfile.ZipFile('attr.zip', 'w') as z:
    add(z, 'readonly.txt', 0x21)
    add(z, 'setuid', (0o104755 << 16) | 0x20)
    add(z, 'link', (0o120777 << 16), b'/etc/passwd')
    add(z, 'device', (0o020666 << 16))
)");
    extractAll(path("attr.zip"), path("out"));
    std::tm tm{};
    tm.tm_year = 120;
    tm.tm_mon = 4;
    tm.tm_mday = 17;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 30;
    tm.tm_isdst = -1;
    const std::time_t expected = std::mktime(&tm);
    mode_t mode = 0;
    EXPECT_EQ(stat(path("out/readonly.txt"), mode), std::to_string(expected));
    EXPECT_TRUE(S_ISREG(mode));
    // Only the last-write time is the entry's; the last access is the file's own.
    struct stat st {};
    ::lstat(path("out/readonly.txt").c_str(), &st);
    EXPECT_GT(st.st_atime, expected + 86400) << "the access time is not the 2020 stamp";
    EXPECT_EQ(mode & 0222, 0u) << "read-only";
    for (const char* name : {"setuid", "link", "device"}) {
        stat(path(std::string("out/") + name), mode);
        EXPECT_TRUE(S_ISREG(mode)) << name;
        EXPECT_EQ(mode & 07000, 0u) << name;
        EXPECT_NE(mode & 0200, 0u) << name;
    }
    EXPECT_EQ(ReadFile(path("out/link")), "/etc/passwd");
}
