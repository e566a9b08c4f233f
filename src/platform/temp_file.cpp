#include "platform/temp_file.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/files.h"

TTempFile CreateTempFileBeside(const std::string& target)
{
    static std::mt19937_64 random{std::random_device{}()};
    const std::string folder = ExtractFilePath(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".atv-%012llx.tmp",
                      (unsigned long long)(random() & 0xFFFFFFFFFFFFull));
        TTempFile temp{folder + name, TFileStream::CreateNew(folder + name)};
        if (temp.stream) return temp;
        if (errno != EEXIST) return {};
    }
    return {};
}

// rename() itself refuses to put a file in a directory's place (EISDIR).
bool ReplaceFile(const std::string& source, const std::string& target)
{
    return ::rename(NativePath(source).c_str(), NativePath(target).c_str()) == 0;
}
