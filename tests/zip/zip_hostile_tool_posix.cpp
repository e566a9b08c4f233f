// The atv tool, run as the built Linux program, on a package cut short and
// on a disk without room (a file size limit). What matters is what lands on
// disk.
#include "platform/files.h"
#include "zip_test_fixture.h"

namespace {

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
