// Extraction of archives made by real archivers, with the dialogs answered
// through a real console Ui.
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
    // The tree is written by Python so every archiver below packs identical content. rand.bin does
    // not compress while zero.dat compresses well, which exercises both stored and deflated data.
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

} // namespace

TEST_F(ZipTest, ExtractsWhatRealArchiversMakeAsUnzipDoes)
{
    makeSourceTree(scratch.path());
    // Each command runs inside src, so the archives hold relative names. Each archive is written
    // one level up, beside the extraction folders.
    const std::string src = "cd '" + hostPath() + "/src' && ";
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
        // The whole tree, names and contents, is compared with what unzipTree reports for the same
        // file.
        EXPECT_EQ(ReadTree(out), unzipTree(path(name))) << name;
    }
}

TEST_F(ZipTest, DirectoryOnlyArchiveCreatesFoldersAndNoFiles)
{
    // zip -r stores only folder entries here, since the folders hold no files. ReadTree lists each
    // folder with a trailing slash and empty content.
    RunCommand("cd '" + hostPath() + "' && mkdir -p d/x/y d/z && zip -q -r dirs.zip d");
    extractAll(path("dirs.zip"), path("out"));
    const std::map<std::string, std::string> expected = {
        {"d/", ""}, {"d/x/", ""}, {"d/x/y/", ""}, {"d/z/", ""}};
    EXPECT_EQ(ReadTree(path("out")), expected);
}

TEST_F(ZipTest, EmptyBaseDirExtractsIntoTheCurrentDirectory)
{
    RunPython(scratch.path(), "zipfile.ZipFile('p.zip', 'w').writestr('f/g.txt', b'here')\n");
    std::filesystem::create_directories(path("cwd"));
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
    // Only the last component is matched, so dir/c.txt goes with "*.txt" but not with "*." or "?".
    const std::pair<const char*, std::set<std::string>> cases[] = {
        {"*.", {"README", "x"}},
        {"*.txt", {"a.txt", "dir/", "dir/c.txt"}},
        {"?", {"x"}},
        {"*.*", {"README", "a.txt", "b.exe", "dir/", "dir/c.txt", "x"}},
    };
    int run = 0;
    for (const auto& [mask, expected] : cases) {
        const std::string out = path("out" + std::to_string(++run));
        std::filesystem::create_directories(out);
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

TEST_F(ZipTest, EncryptedEntriesAskForThePasswordUntilItPasses)
{
    // Both entries share one password. The plain files are removed afterwards, so only enc.zip
    // remains.
    RunCommand("cd '" + hostPath() +
               "' && printf one > one.txt && printf two > two.txt && "
               "zip -q -P secret enc.zip one.txt two.txt && rm one.txt two.txt");
    {
        // A wrong password, then the right one; the second entry needs no box.
        ConsoleCapture& console = answers("wrong\nsecret\n");
        extractAll(path("enc.zip"), path("out1"));
        EXPECT_EQ(ReadFile(path("out1/one.txt")), "one");
        EXPECT_EQ(ReadFile(path("out1/two.txt")), "two");
        const std::string shown = console.output();
        // The same box appears twice because the wrong answer brings it back for one.txt. two.txt
        // never asks, because the password that passed is reused.
        EXPECT_EQ(shown,
                  "[Password for \"one.txt\"] Enter password: [Password for \"one.txt\"] Enter password: ");
        EXPECT_NE(shown.find("[Password for \"one.txt\"] Enter password: "), std::string::npos) << shown;
        // The accepted password stays on the archiver, which is why the next block clears it
        // before testing Cancel.
        EXPECT_EQ(archiver.Password, "secret");
    }
    {
        // Cancel (the box closed) skips each entry without a file or an error.
        archiver.Password.clear();
        // No input reads as a closed box, which the password dialog treats as Cancel.
        answers("");
        extractAll(path("enc.zip"), path("out2"));
        EXPECT_TRUE(ReadTree(path("out2")).empty());
    }
    {
        // With the password set beforehand, no box is shown and the tree matches the first run.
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
    std::filesystem::create_directories(path("out"));
    // The target already holds old content, which must survive the failed entry. The count of
    // three below shows no temporary file remains beside it.
    WriteFile(path("out/bad.txt"), "old content");
    ConsoleCapture& console = answers("i\n");
    extractAll(path("damaged.zip"), path("out"));
    EXPECT_EQ(ReadFile(path("out/bad.txt")), "old content");
    EXPECT_EQ(ReadFile(path("out/last.txt")), "last");
    const std::map<std::string, std::string> tree = ReadTree(path("out"));
    EXPECT_EQ(tree.size(), 3u) << "no temporary file left";
    // The box joins the exception message, native 8, with the file-processing question.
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
        // Retry reads the damaged entry again and fails again, so two boxes show. Ignore then
        // skips bad.txt and goes on to last.txt.
        ConsoleCapture& console = answers("r\ni\n"); // retry once, then go on
        extractAll(path("damaged.zip"), path("retry"));
        const std::string shown = console.output();
        EXPECT_EQ(boxes(shown), 2) << shown;
        EXPECT_TRUE(FileExists(path("retry/last.txt")));
        EXPECT_FALSE(FileExists(path("retry/bad.txt")));
    }
    {
        // Abort stops at the damaged second entry, so good.txt, written before it, remains and
        // last.txt is never reached.
        answers("a\n");
        extractAll(path("damaged.zip"), path("abort"));
        EXPECT_TRUE(FileExists(path("abort/good.txt")));
        EXPECT_FALSE(FileExists(path("abort/last.txt"))) << "the run ends at Abort";
    }
    {
        // With no answers left, the closed box counts as Abort here, unlike the password box,
        // where it means Cancel.
        answers(""); // the box closed: Abort
        extractAll(path("damaged.zip"), path("closed"));
        EXPECT_FALSE(FileExists(path("closed/last.txt")));
    }
    {
        // Kept as written, with no box at all.
        archiver.ExtractCorruptedFiles = true;
        ConsoleCapture& console = answers("");
        std::filesystem::create_directories(path("kept"));
        WriteFile(path("kept/bad.txt"), "old content");
        extractAll(path("damaged.zip"), path("kept"));
        // ExtractCorruptedFiles keeps the data despite the bad CRC-32, so the old file becomes 100
        // repeats of "new content ".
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
        std::filesystem::create_directories(out);
        WriteFile(out + "/f.txt", "old");
        // The target is made read-only; ReplaceReadOnly alone decides whether extraction still
        // replaces it.
        FileSetAttr(out + "/f.txt", faReadOnly);
        archiver.Options.ReplaceReadOnly = replace;
        extractAll(path("p.zip"), out);
        EXPECT_EQ(ReadFile(out + "/f.txt"), replace ? "new" : "old");
    }
}

TEST_F(ZipTest, AnEntryOverAFileNamedInAnotherCaseReplacesItUnderItsName)
{
    // The entry and the file on disk differ only in case. The result keeps one file, under the
    // disk's name, holding the entry's data.
    RunPython(scratch.path(), "zipfile.ZipFile('p.zip', 'w').writestr('LEIA-ME.TXT', b'new')\n");
    const std::string out = path("out");
    std::filesystem::create_directories(out);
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
    // These are DOS date-times: year minus 1980 from bit 25, month from bit 21, day from bit 16,
    // time zero. 30 gives 1 January 2010 and 50 gives 1 January 2030, on either side of the
    // entries' 2020 stamp.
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
    // omIfNewer replaces only a file older than the entry, and omIfOlder only a newer one. In the
    // prompt rows, "n" and "y" answer the boxes for older then newer. "t" and "o" answer for all
    // files and switch OverwriteMode to omAlways or omNever. No answer keeps both files and leaves
    // omPrompt.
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
        std::filesystem::create_directories(out);
        WriteFile(out + "/older", "disk");
        WriteFile(out + "/newer", "disk");
        // The stamps are set after writing, since writing gives the files the current time.
        FileSetDosDateTime(out + "/older", year2010);
        FileSetDosDateTime(out + "/newer", year2030);
        archiver.Options.OverwriteMode = c.mode;
        ConsoleCapture& console = answers(c.answers);
        extractAll(path("p.zip"), out);
        EXPECT_EQ(ReadFile(out + "/older"), c.older) << run;
        EXPECT_EQ(ReadFile(out + "/newer"), c.newer) << run;
        EXPECT_EQ(archiver.Options.OverwriteMode, c.after) << run;
        if (c.mode == M::omPrompt) {
            // The box names the target with a backslash before the file name, and the entry by its
            // name in the archive.
            EXPECT_NE(console.output().find("Overwrite file \"" + out + "\\older\" with \"older\""),
                      std::string::npos)
                << console.output();
        }
    }
}

TEST_F(ZipTest, NamesLeavingTheDestinationOrHoldingControlsAreRefused)
{
    // evil3 names a place in this test's own folder by its absolute path.
    RunPython(scratch.path(), "absolute = '" + hostPath("evil3.txt") + "'\n" + R"(
with zipfile.ZipFile('evil.zip', 'w') as z:
    for name in ['../evil1.txt', 'a/../../evil2.txt', absolute, 'C:evil4.txt', 'a//evil5.txt',
                 '..\\evil6.txt', 'line\nbreak.txt', 'tab\there.txt', '\x1b[2Jclear.txt', 'ok.txt']:
        z.writestr(name, b'x')
)");
    std::filesystem::create_directories(path("deep/out"));
    // There are nine Ignore answers, one for each refused name; only ok.txt should land.
    ConsoleCapture& console = answers("i\ni\ni\ni\ni\ni\ni\ni\ni\n");
    extractAll(path("evil.zip"), path("deep/out"));
    // The whole scratch folder is read, so a file escaping deep/out, by climbing or by the
    // absolute path, would appear here.
    const std::map<std::string, std::string> expected = {
        {"evil.zip", ReadFile(path("evil.zip"))}, {"deep/", ""}, {"deep/out/", ""}, {"deep/out/ok.txt", "x"}};
    EXPECT_EQ(ReadTree(scratch.path()), expected);
    const std::string shown = console.output();
    EXPECT_NE(shown.find("ZipArchiver: Cannot create file \"..\\evil1.txt\" - Native error: 00019"),
              std::string::npos)
        << shown;
    // The refused name is shown with its control characters made harmless.
    EXPECT_NE(shown.find("Cannot create file \"line?break.txt\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("Cannot create file \"?[2Jclear.txt\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    // Nine boxes show: every name except ok.txt is refused, a//evil5.txt and the drive and
    // backslash forms included.
    EXPECT_EQ(boxes(shown), 9) << shown;
}

TEST_F(ZipTest, UnsupportedMethodsFailTheEntry)
{
    // bz.zip uses bzip2. In d64.zip, byte 10 of the central header, the method, is set to 9, which
    // the box reports as Deflate64.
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
    // bzip2 fails as native 8, like a bad checksum. Deflate64 has its own native 55, whose text
    // follows "Confirm:" in the box.
    EXPECT_NE(shown.find("Native error: 00008"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Confirm: Deflate64 compression method is not supported - Native error: 00055. File "
                         "processing error"),
              std::string::npos)
        << shown;
    // Neither entry leaves a file behind.
    EXPECT_TRUE(ReadTree(path("out")).empty());
}

TEST_F(ZipTest, ExtractingAClosedArchiveRaises)
{
    // The archive was never opened, so ExtractFiles throws native 13 with the Name prefix.
    EXPECT_THAT([&] { archiver.ExtractFiles("*.*"); },
                ThrowsMessage<EZipException>("ZipArchiver: Archive is not open - Native error: 00013"));
}

TEST_F(ZipTest, TimeAndReadOnlyAttributeAreTheEntrys)
{
    RunPython(scratch.path(), R"(
info = zipfile.ZipInfo('readonly.txt', date_time=(2020, 5, 17, 13, 45, 30))
info.external_attr = 0x21
zipfile.ZipFile('attr.zip', 'w').writestr(info, b'data')
)");
    extractAll(path("attr.zip"), path("out"));
    // DOS stores seconds halved, so 30 becomes 15. The rest uses the layout from OverwriteModes.
    const std::uint32_t stamp =
        ((2020u - 1980) << 25) | (5u << 21) | (17u << 16) | (13u << 11) | (45u << 5) | 15u;
    EXPECT_EQ(FileGetDosDateTime(path("out/readonly.txt")), stamp);
    EXPECT_EQ(FileGetAttr(path("out/readonly.txt")) & faReadOnly, faReadOnly);
}

// Entries of one archive meet each other too: the names written so far count
// like those that were there.
TEST_F(ZipTest, NamesInAnotherCaseMatchFilesThereAndFilesJustWritten)
{
    // Order matters here. x/A.TXT overwrites the x/a.txt written just before. x/b.TXT lands in the
    // existing B.txt. The last entry, x, meets the folder created for the earlier entries.
    RunPython(scratch.path(), R"(
with zipfile.ZipFile('p.zip', 'w') as z:
    for name, data in [('x/a.txt', b'first'), ('x/b.TXT', b'new b'), ('x/A.TXT', b'second'), ('c.txt', b'c'),
                       ('x', b'a file over the folder just made')]:
        z.writestr(name, data)
)");
    const std::string out = path("out");
    std::filesystem::create_directories(out + "/x");
    WriteFile(out + "/x/B.txt", "old b");
    // The single Ignore answers the box for x, which cannot be created over the folder.
    ConsoleCapture& console = answers("i\n");
    extractAll(path("p.zip"), out);
    const std::map<std::string, std::string> expected{
        {"c.txt", "c"}, {"x/", ""}, {"x/B.txt", "new b"}, {"x/a.txt", "second"}};
    EXPECT_EQ(ReadTree(out), expected);
    EXPECT_NE(console.output().find("Cannot create file \"" + out + "\\x\""), std::string::npos)
        << console.output();
}

// The shop's settings and the running updater are never replaced, under any
// letter case, and each skipped entry is told with its reason.
TEST_F(ZipTest, KeptFilesAreSkippedAndTold)
{
    RunPython(scratch.path(), R"(
with zipfile.ZipFile('p.zip', 'w') as z:
    for name in ['Corvanta.ini', 'CORVANTA.INI', 'sub/corvanta.ini', 'ATUALIZAR', 'novo.txt']:
        z.writestr(name, b'package')
)");
    const std::string out = path("out");
    std::filesystem::create_directories(out);
    WriteFile(out + "/Corvanta.ini", "[BDados]\nCaminho=C:\\Dados\n");
    WriteFile(out + "/Atualizar", "updater");
    // The first item, flagged true, matches the name in any folder and any case, so
    // sub/corvanta.ini is kept too. The second, flagged false, gives a full path, so only
    // out/Atualizar matches, in any case.
    archiver.KeptFiles = {{true, "Corvanta.ini", "the shop's settings are never replaced"},
                          {false, out + "/Atualizar", "the running updater is never replaced"}};
    std::vector<std::string> told;
    archiver.OnFileKept = [&](const std::string& name, const std::string& reason) {
        told.push_back(name + ": " + reason);
    };
    extractAll(path("p.zip"), out);
    const std::map<std::string, std::string> expected{{"Atualizar", "updater"},
                                                      {"Corvanta.ini", "[BDados]\nCaminho=C:\\Dados\n"},
                                                      {"novo.txt", "package"},
                                                      {"sub/", ""}};
    EXPECT_EQ(ReadTree(out), expected);
    // Each kept entry is told once, in archive order, with its archive name and backslashes
    // between folders.
    EXPECT_THAT(told, ::testing::ElementsAre("Corvanta.ini: the shop's settings are never replaced",
                                             "CORVANTA.INI: the shop's settings are never replaced",
                                             "sub\\corvanta.ini: the shop's settings are never replaced",
                                             "ATUALIZAR: the running updater is never replaced"));
}
