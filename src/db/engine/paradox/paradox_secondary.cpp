#include "db/engine/paradox/paradox_secondary.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "db/engine/database.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace paradox {

namespace {

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool isSecondaryExtension(const std::string& ext)
{
    if (ext.size() != 4 || ext[0] != '.' || (ext[1] != 'X' && ext[1] != 'Y')) return false;
    return std::isxdigit(static_cast<unsigned char>(ext[3])) &&
           (ext[2] == 'G' || std::isxdigit(static_cast<unsigned char>(ext[2])));
}

} // namespace

std::vector<std::string> SecondaryIndexFiles(const std::string& dbPath)
{
    const std::string dir = ExtractFilePath(dbPath);
    std::string stem = ExtractFileName(dbPath);
    stem = upper(stem.substr(0, stem.rfind('.')));
    std::vector<std::string> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(dir.empty() ? "." : dir), ec)) {
        const std::string name = Utf8ToWin1252(entry.path().filename().string());
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || upper(name.substr(0, dot)) != stem) continue;
        if (isSecondaryExtension(upper(name.substr(dot)))) found.push_back(dir + name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

void RebuildSecondaryIndexes(const std::string& dbPath, const std::string& table,
                             const std::vector<std::string>& passwords, std::vector<ParadoxFileSwap>& files)
{
    const std::vector<std::string> indexes = SecondaryIndexFiles(dbPath);
    if (!indexes.empty())
        throw EDatabaseError("Table " + table + ": the secondary index " + ExtractFileName(indexes.front()) +
                             " cannot be rebuilt");
}

} // namespace paradox
