// Opens the input as an archive and extracts everything into a scratch
// folder. Besides the sanitizers' findings, it aborts when anything lands
// outside the extraction folder.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/exception.h"
#include "zip/zip_archiver.h"

namespace fs = std::filesystem;

namespace {

const fs::path& scratch()
{
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "atv-zipfuzz.XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    return dir;
}

void extract(const fs::path& archive, const fs::path& out)
{
    TZipArchiver archiver(nullptr); // no one to ask: every box counts as closed
    archiver.Name = "ZipArchiver";
    archiver.FileName = archive.string();
    archiver.BaseDir = out.string();
    archiver.OnPassword = [](const std::string&, std::string& password, bool& skip) {
        if (password.empty())
            password = "secret";
        else
            skip = true;
    };
    archiver.OnProcessFileFailure = [](const std::string&, int, int, int, const std::string&, int& action) {
        action = kZipActionNext;
    };
    try {
        archiver.OpenArchive();
        archiver.ExtractFiles("*.*");
    } catch (const Exception&) {
    }
    archiver.CloseArchive();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path archive = scratch() / "input.zip";
    // Nested so that a name climbing a few levels still lands inside scratch().
    const fs::path out = scratch() / "d1" / "d2" / "d3" / "out";
    {
        std::ofstream file(archive, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    fs::create_directories(out);
    extract(archive, out);
    const fs::path allowed[] = {archive, scratch() / "d1", scratch() / "d1" / "d2", out.parent_path(), out};
    for (auto it = fs::recursive_directory_iterator(scratch()); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->path() == out) it.disable_recursion_pending();
        if (std::find(std::begin(allowed), std::end(allowed), it->path()) == std::end(allowed)) {
            std::fprintf(stderr, "written outside the extraction folder: %s\n", it->path().c_str());
            std::abort();
        }
    }
    std::error_code ec;
    fs::permissions(out, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(out, ec);
    return 0;
}
