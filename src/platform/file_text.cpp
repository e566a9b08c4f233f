// Whole-file reads and appends through the C library, the same on every
// platform.
#include <cstdio>

#include "platform/files.h"

std::optional<std::string> ReadFileText(const std::string& path)
{
    std::FILE* file = std::fopen(NativePath(path).c_str(), "rb");
    if (!file) return std::nullopt;
    std::string text;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    const bool whole = !std::ferror(file);
    std::fclose(file);
    if (!whole) return std::nullopt;
    return text;
}

bool AppendFileText(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(NativePath(path).c_str(), "ab");
    if (!file) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}
