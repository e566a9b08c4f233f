#include "platform/temp_file.h"

#include <cerrno>
#include <cstdio>
#include <random>

std::string TempFileName(const std::string& folder)
{
    static std::mt19937_64 random{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".atv-%012llx.tmp", (unsigned long long)(random() & 0xFFFFFFFFFFFFull));
    return folder + name;
}

std::unique_ptr<TFileStream> CreateTempFile(const std::string& folder, std::string& path)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        path = TempFileName(folder);
        if (auto stream = TFileStream::CreateNew(path)) return stream;
        if (errno != EEXIST) break;
    }
    path.clear();
    return nullptr;
}
