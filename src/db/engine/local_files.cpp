#include "db/engine/local_files.h"

#include "db/engine/names.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace fs = std::filesystem;

namespace {

bool isTableFile(const fs::directory_entry& entry)
{
    std::error_code ec;
    return entry.is_regular_file(ec) && UpperName(entry.path().extension().string()) == ".DB";
}

} // namespace

std::map<std::string, fs::path> LocalTableFiles(const std::string& folder)
{
    std::map<std::string, fs::path> files;
    std::error_code ec;
    const fs::path where = folder.empty() ? fs::current_path(ec) : fs::path(NativePath(folder));
    for (const auto& entry : fs::directory_iterator(where, ec))
        if (isTableFile(entry)) files.emplace(UpperName(entry.path().stem().string()), entry.path());
    return files;
}

std::optional<fs::path> FindLocalTableFile(const std::string& table)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::current_path(ec), ec))
        if (isTableFile(entry) && SameName(Utf8ToWin1252(entry.path().stem().string()), table))
            return entry.path();
    return std::nullopt;
}
