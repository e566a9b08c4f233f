#include "platform/temp_file.h"

#include <cstdio>
#include <random>

std::string TempFileName(const std::string& folder)
{
    static std::mt19937_64 random{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".atv-%012llx.tmp", (unsigned long long)(random() & 0xFFFFFFFFFFFFull));
    return folder + name;
}
