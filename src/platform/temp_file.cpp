#include "platform/temp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

#include "platform/files.h"

std::string CreateTempFileBeside(const std::string& target)
{
    static std::mt19937_64 random{std::random_device{}()};
    const std::string folder = ExtractFilePath(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, ".atv-%012llx.tmp",
                      (unsigned long long)(random() & 0xFFFFFFFFFFFFull));
        const std::string path = folder + name;
        const int fd = ::open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

bool ReplaceFile(const std::string& source, const std::string& target)
{
    if (DirectoryExists(target)) return false;
    return ::rename(NativePath(source).c_str(), NativePath(target).c_str()) == 0;
}
