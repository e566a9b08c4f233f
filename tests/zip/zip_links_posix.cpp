// Links already in the destination, made by the host's ln -s. Linux only
// for now: Wine 8 cannot make a Windows link or junction (its
// CreateSymbolicLinkW is a stub that makes nothing), and with a link made
// on the host the Windows test program spun without end (not yet traced).
#include "zip_test_fixture.h"

// A link already in the destination that leads out of it: what would be
// written through it is refused like a name leaving the destination, and
// nothing lands outside. A link that stays inside is followed.
TEST_F(ZipTest, EntriesAreNeverWrittenThroughALinkLeadingOut)
{
    RunPython(scratch.path(), R"(
with zipfile.ZipFile('p.zip', 'w') as z:
    for name in ['Gatilhos/PAF.txt', 'Gatilhos/novo/PAF.txt', 'Dentro/ok.txt', 'Gatilhos', 'fim.txt']:
        z.writestr(name, b'package')
)");
    std::filesystem::create_directories(path("dest/real"));
    std::filesystem::create_directories(path("outside"));
    WriteFile(path("outside/PAF.txt"), "outside");
    RunCommand("cd '" + hostPath("dest") + "' && ln -s ../outside Gatilhos && ln -s real Dentro");
    ConsoleCapture& console = answers("i\ni\ni\n");
    extractAll(path("p.zip"), path("dest"));
    EXPECT_EQ(ReadTree(path("outside")), (std::map<std::string, std::string>{{"PAF.txt", "outside"}}));
    EXPECT_EQ(ReadFile(path("dest/real/ok.txt")), "package");
    EXPECT_EQ(ReadFile(path("dest/fim.txt")), "package");
    const std::string shown = console.output();
    EXPECT_NE(shown.find("ZipArchiver: Cannot create file \"Gatilhos\\PAF.txt\" - Native error: 00019"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("Cannot create file \"Gatilhos\\novo\\PAF.txt\""), std::string::npos) << shown;
    // The entry named like the link itself is no folder to write through: it
    // fails as a file over a folder would.
    EXPECT_EQ(boxes(shown), 3) << shown;
}
