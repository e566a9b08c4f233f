// Archives made to hurt: entries sharing their compressed data, a package
// cut short, a disk without room. What matters is what lands on disk.
#include <set>

#include "platform/files.h"
#include "zip_test_fixture.h"

namespace {

const char* kDamagedEntryMessage =
    "ZipArchiver: Invalid size or check sum of file or unsupported compression format - Native error: 00008. "
    "File processing error, possibly disk is full";

// Every name under dir.
std::set<std::string> namesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& [name, content] : ReadTree(dir))
        names.insert(name);
    return names;
}

// Runs "atv unzip ARCHIVE DIR" in folder with the boxes closed (no input);
// limitKb, when set, is the file size limit of the process (atv ignores
// SIGXFSZ itself, so a write past it fails as on a full disk). Returns the exit
// status; what the console showed goes to folder/shown.txt.
int atvUnzip(const std::string& folder, const std::string& archive, const std::string& dir, int limitKb = 0)
{
    const std::string atv = std::string(ATV_BINARY_DIR) + "/tools/atv/atv";
    const std::string limit = limitKb > 0 ? "trap - XFSZ; ulimit -f " + std::to_string(limitKb) + "; " : "";
    RunCommand("cd '" + folder + "' && (" + limit + "'" + atv + "' unzip '" + archive + "' '" + dir +
               "' </dev/null >shown.txt 2>&1; echo $? >status.txt)");
    return std::stoi(ReadFile(folder + "/status.txt"));
}

} // namespace

TEST_F(ZipTest, EntriesSharingDataAreRefusedAsDamaged)
{
    // same.zip: five more directory entries name the local header and data
    // of kernel.bin (the overlap bomb). quoted.zip: a.bin's compressed data
    // is said to run on over b.txt's local header.
    RunPython(scratch.path(), R"(
def rebuild(name, data, central, count):
    start = data.index(b'PK\x01\x02')
    end = struct.pack('<IHHHHIIH', 0x06054b50, 0, 0, count, count, len(central), start, 0)
    open(name, 'wb').write(data[:start] + central + end)

with zipfile.ZipFile('same.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('kernel.bin', bytes(200000))
    z.writestr('ok.txt', b'fine')
data = open('same.zip', 'rb').read()
start, end = data.index(b'PK\x01\x02'), data.index(b'PK\x05\x06')
kernel = data[start:start + 46 + len('kernel.bin')]
copies = b''.join(kernel[:46] + (b'copy%02d.bin' % i) for i in range(5))
rebuild('same.zip', data, kernel + copies + data[start + len(kernel):end], 7)

with zipfile.ZipFile('quoted.zip', 'w') as z:
    z.writestr('a.bin', b'a' * 100)
    z.writestr('b.txt', b'b' * 100)
    z.writestr('c.txt', b'after')
data = bytearray(open('quoted.zip', 'rb').read())
b_header = data.index(b'PK\x03\x04', 1)
a_central = data.index(b'PK\x01\x02')
a_data = 30 + len('a.bin')
data[a_central + 20:a_central + 24] = struct.pack('<I', b_header + 10 - a_data)
open('quoted.zip', 'wb').write(bytes(data))
)");
    struct Case {
        const char* archive;
        std::set<std::string> damaged;
        std::set<std::string> landed;
    };
    const Case cases[] = {
        {"same.zip",
         {"kernel.bin", "copy00.bin", "copy01.bin", "copy02.bin", "copy03.bin", "copy04.bin"},
         {"ok.txt"}},
        {"quoted.zip", {"a.bin", "b.txt"}, {"c.txt"}},
    };
    for (const Case& c : cases) {
        archiver.FileName = path(c.archive);
        archiver.OpenArchive();
        std::set<std::string> damaged;
        for (std::size_t i = 0; i < archiver.Count(); ++i)
            if (archiver.Items(i).damaged) damaged.insert(archiver.Items(i).name);
        EXPECT_EQ(damaged, c.damaged) << c.archive;
        archiver.CloseArchive();

        std::string ignoreEach;
        for (std::size_t i = 0; i < c.damaged.size(); ++i)
            ignoreEach += "i\n";
        ConsoleCapture& console = answers(ignoreEach);
        const std::string out = path(std::string("out-") + c.archive);
        extractAll(path(c.archive), out);
        EXPECT_EQ(namesIn(out), c.landed) << c.archive;
        EXPECT_NE(console.output().find(kDamagedEntryMessage), std::string::npos) << console.output();
        EXPECT_EQ(archiver.FailedCount(), c.damaged.size()) << c.archive;
    }
}

TEST_F(ZipTest, CutPackageReportsItsCutEntry)
{
    // A download that stopped halfway through the program: no directory, and
    // the program's data runs past the end of the file.
    RunPython(scratch.path(), R"(
with zipfile.ZipFile('full.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('leia.txt', b'read me first')
    z.writestr('Vestra.exe', os.urandom(300000))
data = open('full.zip', 'rb').read()
open('cut.zip', 'wb').write(data[:len(data) // 2])
with zipfile.ZipFile('far.zip', 'w') as z:
    z.writestr('far.txt', b'far')
data = bytearray(open('far.zip', 'rb').read())
data[data.index(b'PK\x01\x02') + 42:data.index(b'PK\x01\x02') + 46] = struct.pack('<I', 10**6)
open('far.zip', 'wb').write(bytes(data))
)");
    EXPECT_EQ(atvUnzip(scratch.path(), "cut.zip", "out"), 1);
    const std::string shown = ReadFile(path("shown.txt"));
    EXPECT_NE(shown.find(kDamagedEntryMessage), std::string::npos) << shown;
    EXPECT_EQ(ReadTree(path("out")), (std::map<std::string, std::string>{{"leia.txt", "read me first"}}))
        << "the cut program leaves nothing behind";

    // A directory entry naming a local header beyond the end of the file.
    EXPECT_EQ(atvUnzip(scratch.path(), "far.zip", "far"), 1);
    EXPECT_NE(ReadFile(path("shown.txt")).find(kDamagedEntryMessage), std::string::npos);
    EXPECT_FALSE(DirectoryExists(path("far"))) << "refused before anything was made";
}

TEST_F(ZipTest, DiskFullNamesTheTargetAndLeavesNoPartialFile)
{
    // 300 KB that does not compress, written under a 100 KB file size limit:
    // as a new file, and over an existing one that must stay as it was.
    RunPython(scratch.path(), R"(
with zipfile.ZipFile('big.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('small.txt', b'small')
    z.writestr('Vestra.exe', os.urandom(300000))
os.makedirs('new')
os.makedirs('existing')
open('existing/Vestra.exe', 'wb').write(b'old program')
)");
    for (const char* dir : {"new", "existing"}) {
        const bool existing = std::string(dir) == "existing";
        EXPECT_EQ(atvUnzip(scratch.path(), "big.zip", path(dir), 100), 1) << dir;
        const std::string shown = ReadFile(path("shown.txt"));
        EXPECT_NE(shown.find("ZipArchiver: Cannot write file \"" + path(dir) +
                             "\\Vestra.exe\": disk full - Native error: 00057"),
                  std::string::npos)
            << shown;
        std::map<std::string, std::string> expected = {{"small.txt", "small"}};
        if (existing) expected["Vestra.exe"] = "old program";
        EXPECT_EQ(ReadTree(path(dir)), expected) << "no temporary file is left in " << dir;
    }
}
