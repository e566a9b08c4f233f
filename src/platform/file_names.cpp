#include "platform/files.h"

namespace {

std::string lastSeparatorSplit(const std::string& path, bool directoryPart)
{
    const auto pos = path.find_last_of("\\/:");
    if (pos == std::string::npos) return directoryPart ? std::string() : path;
    return directoryPart ? path.substr(0, pos + 1) : path.substr(pos + 1);
}

} // namespace

std::string ExtractFilePath(const std::string& path)
{
    return lastSeparatorSplit(path, true);
}

std::string ExtractFileName(const std::string& path)
{
    return lastSeparatorSplit(path, false);
}
