// Opens the input as a Paradox table and reads every record and value, then
// checks the table as paradox-check does. The input may carry the table's
// primary index and blob file after the table, each behind a marker line
// ("\n--PX--\n", "\n--MB--\n"), so the index and blob readers are reached
// too. Besides the sanitizers' findings, anything but an engine error
// escaping is a fault.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "db/engine/database.h"
#include "db/engine/paradox/paradox_check.h"
#include "db/engine/paradox/paradox_table.h"

namespace fs = std::filesystem;

namespace {

const fs::path& scratch()
{
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "atv-paradoxfuzz.XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()));
    }();
    return dir;
}

void put(const fs::path& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view pxMark = "\n--PX--\n", mbMark = "\n--MB--\n";
    const std::size_t px = input.find(pxMark);
    const std::size_t mb = input.find(mbMark);
    const std::size_t dbEnd = std::min(px, mb);
    const fs::path db = scratch() / "T.db";
    put(db, input.substr(0, dbEnd));
    std::error_code ec;
    fs::remove(scratch() / "T.PX", ec);
    fs::remove(scratch() / "T.MB", ec);
    if (px != std::string_view::npos) {
        const std::size_t from = px + pxMark.size();
        put(scratch() / "T.PX", input.substr(from, mb > px ? mb - from : std::string_view::npos));
    }
    if (mb != std::string_view::npos) {
        const std::size_t from = mb + mbMark.size();
        put(scratch() / "T.MB", input.substr(from, px > mb ? px - from : std::string_view::npos));
    }
    try {
        ParadoxTableReader reader(db.string(), {"segredo"});
        while (!reader.next(256, true).empty()) {
        }
    } catch (const EDatabaseError&) {
    }
    CheckParadoxTable(db.string(), {"segredo"});
    return 0;
}
