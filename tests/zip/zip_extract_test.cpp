// Extraction of archives made by real archivers, with the dialogs answered
// through a real console Ui.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <set>

#include "current_dir.h"
#include "platform/files.h"
#include "zip_test_fixture.h"

namespace {

using ::testing::ThrowsMessage;

// A small tree with text, binary, an empty file, nested folders and an
// empty folder, as the update packages hold.
void makeSourceTree(const std::string& dir)
{
    RunPython(dir, R"(
os.makedirs('src/sub/deeper', exist_ok=True)
os.makedirs('src/emptydir', exist_ok=True)
open('src/readme', 'wb').write(b'no extension\n')
open('src/a.txt', 'wb').write(b'line of text\n' * 5000)
open('src/sub/rand.bin', 'wb').write(os.urandom(200000))
open('src/sub/deeper/zero.dat', 'wb').write(bytes(300000))
open('src/sub/empty.txt', 'wb').write(b'')
)");
}

std::string stat(const std::string& path, mode_t& mode)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    mode = st.st_mode;
    return std::to_string(st.st_mtime);
}

// How many boxes the console showed.
long boxes(const std::string& shown)
{
    long count = 0;
    for (auto pos = shown.find("[AtualizarVersao]"); pos != std::string::npos;
         pos = shown.find("[AtualizarVersao]", pos + 1))
        ++count;
    return count;
}

} // namespace

TEST_F(ZipTest, ExtractsWhatRealArchiversMakeAsUnzipDoes)
{
    makeSourceTree(scratch.path());
    const std::string src = "cd '" + scratch.path() + "/src' && ";
    const std::pair<const char*, std::string> archives[] = {
        {"zip-deflate.zip", src + "zip -q -r ../zip-deflate.zip ."},
        {"zip-stored.zip", src + "zip -q -0 -r ../zip-stored.zip ."},
        {"7z.zip", src + "7zz a -tzip -bd -bso0 ../7z.zip ."},
        {"bsdtar.zip", src + "bsdtar --format zip -cf ../bsdtar.zip ."},
        {"bsdtar-stored.zip",
         src + "bsdtar --format zip --options zip:compression=store -cf ../bsdtar-stored.zip ."},
    };
    for (const auto& [name, command] : archives) {
        RunCommand(command);
        const std::string out = path(std::string("out-") + name);
        extractAll(path(name), out);
        EXPECT_EQ(ReadTree(out), unzipTree(path(name))) << name;
    }
}

TEST_F(ZipTest, DirectoryOnlyArchiveCreatesFoldersAndNoFiles)
{
    RunCommand("cd '" + scratch.path() + "' && mkdir -p d/x/y d/z && zip -q -r dirs.zip d");
    extractAll(path("dirs.zip"), path("out"));
    const std::map<std::string, std::string> expected = {
        {"d/", ""}, {"d/x/", ""}, {"d/x/y/", ""}, {"d/z/", ""}};
    EXPECT_EQ(ReadTree(path("out")), expected);
}

TEST_F(ZipTest, EmptyBaseDirExtractsIntoTheCurrentDirectory)
{
    RunPython(scratch.path(), "zipfile.ZipFile('p.zip', 'w').writestr('f/g.txt', b'here')\n");
    RunCommand("mkdir '" + path("cwd") + "'");
    const CurrentDir inside(path("cwd"));
    archiver.FileName = path("p.zip");
    archiver.OpenArchive();
    archiver.ExtractFiles("*.*");
    archiver.CloseArchive();
    EXPECT_EQ(ReadFile(path("cwd/f/g.txt")), "here");
}

TEST_F(ZipTest, MasksSelectEntries)
{
    RunPython(scratch.path(), R"(
with zipfile.ZipFile('m.zip', 'w') as z:
    for name in ['README', 'a.txt', 'b.exe', 'dir/c.txt', 'x']:
        z.writestr(name, name)
)");
    const std::pair<const char*, std::set<std::string>> cases[] = {
        {"*.", {"README", "x"}},
        {"*.txt", {"a.txt", "dir/", "dir/c.txt"}},
        {"?", {"x"}},
        {"*.*", {"README", "a.txt", "b.exe", "dir/", "dir/c.txt", "x"}},
    };
    int run = 0;
    for (const auto& [mask, expected] : cases) {
        const std::string out = path("out" + std::to_string(++run));
        RunCommand("mkdir '" + out + "'");
        archiver.FileName = path("m.zip");
        archiver.BaseDir = out;
        archiver.OpenArchive();
        archiver.ExtractFiles(mask);
        archiver.CloseArchive();
        std::set<std::string> names;
        for (const auto& [name, content] : ReadTree(out))
            names.insert(name);
        // Folders of selected entries are created; the "dir/" above is c.txt's.
        EXPECT_EQ(names, expected) << mask;
    }
}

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

TEST_F(ZipTest, EncryptedEntriesAskForThePasswordUntilItPasses)
{
    RunCommand("cd '" + scratch.path() +
               "' && printf one > one.txt && printf two > two.txt && "
               "zip -q -P secret enc.zip one.txt two.txt && rm one.txt two.txt");
    {
        // A wrong password, then the right one; the second entry needs no box.
        ConsoleCapture& console = answers("wrong\nsecret\n");
        extractAll(path("enc.zip"), path("out1"));
        EXPECT_EQ(ReadFile(path("out1/one.txt")), "one");
        EXPECT_EQ(ReadFile(path("out1/two.txt")), "two");
        const std::string shown = console.output();
        EXPECT_EQ(shown,
                  "[Password for \"one.txt\"] Enter password: [Password for \"one.txt\"] Enter password: ");
        EXPECT_NE(shown.find("[Password for \"one.txt\"] Enter password: "), std::string::npos) << shown;
        EXPECT_EQ(archiver.Password, "secret");
    }
    {
        // Cancel (the box closed) skips each entry without a file or an error.
        archiver.Password.clear();
        answers("");
        extractAll(path("enc.zip"), path("out2"));
        EXPECT_TRUE(ReadTree(path("out2")).empty());
    }
    {
        archiver.Password = "secret";
        extractAll(path("enc.zip"), path("out3"));
        EXPECT_EQ(ReadTree(path("out3")), ReadTree(path("out1")));
    }
}

namespace {

// An archive whose second entry has a wrong CRC-32 in its central header.
const char* kDamagedArchive = R"(
with zipfile.ZipFile('damaged.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('good.txt', b'good ' * 100)
    z.writestr('bad.txt', b'new content ' * 100)
    z.writestr('last.txt', b'last')
data = bytearray(open('damaged.zip', 'rb').read())
central = data.index(b'PK\x01\x02bad'[:4], data.index(b'PK\x01\x02') + 1)
data[central + 16] ^= 0xFF
open('damaged.zip', 'wb').write(bytes(data))
)";

} // namespace

TEST_F(ZipTest, DamagedEntryLeavesTheExistingTargetIntact)
{
    RunPython(scratch.path(), kDamagedArchive);
    RunCommand("mkdir -p '" + path("out") + "'");
    WriteFile(path("out/bad.txt"), "old content");
    ConsoleCapture& console = answers("i\n");
    extractAll(path("damaged.zip"), path("out"));
    EXPECT_EQ(ReadFile(path("out/bad.txt")), "old content");
    EXPECT_EQ(ReadFile(path("out/last.txt")), "last");
    const std::map<std::string, std::string> tree = ReadTree(path("out"));
    EXPECT_EQ(tree.size(), 3u) << "no temporary file left";
    EXPECT_NE(console.output().find(
                  "ZipArchiver: Invalid size or check sum of file or unsupported compression format - Native "
                  "error: 00008. File processing error, possibly disk is full"),
              std::string::npos)
        << console.output();
}

TEST_F(ZipTest, FailureActionsRetryIgnoreAbort)
{
    RunPython(scratch.path(), kDamagedArchive);
    {
        ConsoleCapture& console = answers("r\ni\n"); // retry once, then go on
        extractAll(path("damaged.zip"), path("retry"));
        const std::string shown = console.output();
        EXPECT_EQ(boxes(shown), 2) << shown;
        EXPECT_TRUE(FileExists(path("retry/last.txt")));
        EXPECT_FALSE(FileExists(path("retry/bad.txt")));
    }
    {
        answers("a\n");
        extractAll(path("damaged.zip"), path("abort"));
        EXPECT_TRUE(FileExists(path("abort/good.txt")));
        EXPECT_FALSE(FileExists(path("abort/last.txt"))) << "the run ends at Abort";
    }
    {
        answers(""); // the box closed: Abort
        extractAll(path("damaged.zip"), path("closed"));
        EXPECT_FALSE(FileExists(path("closed/last.txt")));
    }
    {
        // Kept as written, with no box at all.
        archiver.ExtractCorruptedFiles = true;
        ConsoleCapture& console = answers("");
        RunCommand("mkdir -p '" + path("kept") + "'");
        WriteFile(path("kept/bad.txt"), "old content");
        extractAll(path("damaged.zip"), path("kept"));
        std::string expected;
        for (int i = 0; i < 100; ++i)
            expected += "new content ";
        EXPECT_EQ(ReadFile(path("kept/bad.txt")), expected);
        EXPECT_EQ(console.output(), "");
    }
}

TEST_F(ZipTest, ReadOnlyTargetIsReplacedUnlessReplaceReadOnlyIsOff)
{
    RunPython(scratch.path(), "zipfile.ZipFile('p.zip', 'w').writestr('f.txt', b'new')\n");
    for (const bool replace : {true, false}) {
        const std::string out = path(replace ? "replace" : "keep");
        RunCommand("mkdir -p '" + out + "'");
        WriteFile(out + "/f.txt", "old");
        ::chmod((out + "/f.txt").c_str(), 0444);
        archiver.Options.ReplaceReadOnly = replace;
        extractAll(path("p.zip"), out);
        EXPECT_EQ(ReadFile(out + "/f.txt"), replace ? "new" : "old");
    }
}

TEST_F(ZipTest, AnEntryOverAFileNamedInAnotherCaseReplacesItUnderItsName)
{
    RunPython(scratch.path(), "zipfile.ZipFile('p.zip', 'w').writestr('LEIA-ME.TXT', b'new')\n");
    const std::string out = path("out");
    RunCommand("mkdir -p '" + out + "'");
    WriteFile(out + "/Leia-me.txt", "old");
    extractAll(path("p.zip"), out);
    const std::map<std::string, std::string> expected{{"Leia-me.txt", "new"}};
    EXPECT_EQ(ReadTree(out), expected);
}

TEST_F(ZipTest, OverwriteModes)
{
    // The entries are stamped 2020; the existing files 2010 or 2030.
    RunPython(scratch.path(), R"(
with zipfile.ZipFile('p.zip', 'w') as z:
    for name in ['older', 'newer']:
        z.writestr(zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0)), b'archive')
)");
    const std::uint32_t year2010 = (30u << 25) | (1u << 21) | (1u << 16);
    const std::uint32_t year2030 = (50u << 25) | (1u << 21) | (1u << 16);
    struct Case {
        TZipOverwriteMode mode;
        const char* answers;
        const char* older;
        const char* newer;
        TZipOverwriteMode after;
    };
    using M = TZipOverwriteMode;
    const Case cases[] = {
        {M::omAlways, "", "archive", "archive", M::omAlways},
        {M::omNever, "", "disk", "disk", M::omNever},
        {M::omIfNewer, "", "archive", "disk", M::omIfNewer},
        {M::omIfOlder, "", "disk", "archive", M::omIfOlder},
        {M::omPrompt, "n\ny\n", "disk", "archive", M::omPrompt},
        {M::omPrompt, "t\n", "archive", "archive", M::omAlways},
        {M::omPrompt, "o\n", "disk", "disk", M::omNever},
        {M::omPrompt, "", "disk", "disk", M::omPrompt},
    };
    int run = 0;
    for (const Case& c : cases) {
        const std::string out = path("o" + std::to_string(++run));
        RunCommand("mkdir -p '" + out + "'");
        WriteFile(out + "/older", "disk");
        WriteFile(out + "/newer", "disk");
        FileSetDosDateTime(out + "/older", year2010);
        FileSetDosDateTime(out + "/newer", year2030);
        archiver.Options.OverwriteMode = c.mode;
        ConsoleCapture& console = answers(c.answers);
        extractAll(path("p.zip"), out);
        EXPECT_EQ(ReadFile(out + "/older"), c.older) << run;
        EXPECT_EQ(ReadFile(out + "/newer"), c.newer) << run;
        EXPECT_EQ(archiver.Options.OverwriteMode, c.after) << run;
        if (c.mode == M::omPrompt) {
            EXPECT_NE(console.output().find("Overwrite file \"" + out + "\\older\" with \"older\""),
                      std::string::npos)
                << console.output();
        }
    }
}

TEST_F(ZipTest, NamesLeavingTheDestinationOrHoldingControlsAreRefused)
{
    RunPython(scratch.path(), R"(
with zipfile.ZipFile('evil.zip', 'w') as z:
    for name in ['../evil1.txt', 'a/../../evil2.txt', '/tmp/evil3.txt', 'C:evil4.txt', 'a//evil5.txt',
                 '..\\evil6.txt', 'line\nbreak.txt', 'tab\there.txt', '\x1b[2Jclear.txt', 'ok.txt']:
        z.writestr(name, b'x')
)");
    RunCommand("mkdir -p '" + path("deep/out") + "'");
    ConsoleCapture& console = answers("i\ni\ni\ni\ni\ni\ni\ni\ni\n");
    extractAll(path("evil.zip"), path("deep/out"));
    const std::map<std::string, std::string> expected = {
        {"evil.zip", ReadFile(path("evil.zip"))}, {"deep/", ""}, {"deep/out/", ""}, {"deep/out/ok.txt", "x"}};
    EXPECT_EQ(ReadTree(scratch.path()), expected);
    EXPECT_FALSE(FileExists("/tmp/evil3.txt"));
    const std::string shown = console.output();
    EXPECT_NE(shown.find("ZipArchiver: Cannot create file \"..\\evil1.txt\" - Native error: 00019"),
              std::string::npos)
        << shown;
    // The refused name is shown with its control characters made harmless.
    EXPECT_NE(shown.find("Cannot create file \"line?break.txt\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("Cannot create file \"?[2Jclear.txt\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(boxes(shown), 9) << shown;
}

TEST_F(ZipTest, UnsupportedMethodsFailTheEntry)
{
    RunPython(scratch.path(), R"(
with zipfile.ZipFile('bz.zip', 'w', zipfile.ZIP_BZIP2) as z:
    z.writestr('bz.txt', b'bzip2 data')
with zipfile.ZipFile('d64.zip', 'w') as z:
    z.writestr('d64.txt', b'deflate64')
data = bytearray(open('d64.zip', 'rb').read())
data[data.index(b'PK\x01\x02') + 10] = 9
open('d64.zip', 'wb').write(bytes(data))
)");
    ConsoleCapture& console = answers("i\ni\n");
    extractAll(path("bz.zip"), path("out"));
    extractAll(path("d64.zip"), path("out"));
    const std::string shown = console.output();
    EXPECT_NE(shown.find("Native error: 00008"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Confirm: Deflate64 compression method is not supported - Native error: 00055. File "
                         "processing error"),
              std::string::npos)
        << shown;
    EXPECT_TRUE(ReadTree(path("out")).empty());
}

TEST_F(ZipTest, ExtractingAClosedArchiveRaises)
{
    EXPECT_THAT([&] { archiver.ExtractFiles("*.*"); },
                ThrowsMessage<EZipException>("ZipArchiver: Archive is not open - Native error: 00013"));
}

TEST_F(ZipTest, AtvUnzipExtractsAndReportsErrors)
{
    RunPython(scratch.path(), "zipfile.ZipFile('p.zip', 'w').writestr('d/f.txt', b'tool')\n");
    WriteFile(path("bad.zip"), "not a zip");
    const std::string atv = std::string(ATV_BINARY_DIR) + "/tools/atv/atv";
    RunCommand(atv + " unzip '" + path("p.zip") + "' '" + path("out") + "' </dev/null");
    EXPECT_EQ(ReadFile(path("out/d/f.txt")), "tool");
    EXPECT_THROW(
        RunCommand(atv + " unzip '" + path("bad.zip") + "' '" + path("out") + "' </dev/null 2>/dev/null"),
        std::runtime_error);
}
