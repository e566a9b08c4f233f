// Archives made to hurt: entries sharing their compressed data. What matters
// is what lands on disk.
#include <set>

#include "zip_test_fixture.h"

namespace {

// Every name under dir.
std::set<std::string> namesIn(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& [name, content] : ReadTree(dir))
        names.insert(name);
    return names;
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
    // damaged is what OpenArchive alone marks before any extraction; landed is the set of names
    // expected on disk afterwards.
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
        // Opening is enough to mark every entry sharing data, kernel.bin itself included and not
        // just its copies.
        for (std::size_t i = 0; i < archiver.Count(); ++i)
            if (archiver.Items(i).damaged) damaged.insert(archiver.Items(i).name);
        EXPECT_EQ(damaged, c.damaged) << c.archive;
        archiver.CloseArchive();

        // One Ignore per damaged item, so every box is answered and the run reaches the sound
        // entries.
        std::string ignoreEach;
        for (std::size_t i = 0; i < c.damaged.size(); ++i)
            ignoreEach += "i\n";
        ConsoleCapture& console = answers(ignoreEach);
        const std::string out = path(std::string("out-") + c.archive);
        extractAll(path(c.archive), out);
        EXPECT_EQ(namesIn(out), c.landed) << c.archive;
        EXPECT_NE(console.output().find(kDamagedEntryMessage), std::string::npos) << console.output();
        // FailedCount counts each refused entry, so it equals the size of the damaged set.
        EXPECT_EQ(archiver.FailedCount(), c.damaged.size()) << c.archive;
    }
}
