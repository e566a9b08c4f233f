#include "net/ftp_reply.h"

#include <cctype>
#include <cstdint>
#include <limits>

#include "platform/convert.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int SizeFromReply(const std::string& line)
{
    std::string upper = line;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t byte = upper.find("BYTE");
    if (byte == std::string::npos) return 0;
    std::size_t end = byte;
    while (end > 0 && !isDigit(line[end - 1]))
        --end;
    if (end == 0) return 0;
    std::size_t begin = end;
    while (begin > 0 && isDigit(line[begin - 1]))
        --begin;
    std::int64_t value = 0;
    for (std::size_t i = begin; i < end; ++i) {
        value = value * 10 + (line[i] - '0');
        if (value > std::numeric_limits<std::int32_t>::max()) return 0;
    }
    return static_cast<int>(value);
}

std::string CommaField(const std::string& line, int n)
{
    std::size_t start = 0;
    for (int field = 1; field < n; ++field) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string::npos) return "";
        start = comma + 1;
    }
    const std::size_t comma = line.find(',', start);
    return line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

int PassivePortFromReply(const std::string& line)
{
    std::string sixth = CommaField(line, 6);
    const std::size_t paren = sixth.find(')');
    if (paren != std::string::npos) sixth.erase(paren);
    const int p2 = StrToInt(sixth);
    const int p1 = StrToInt(CommaField(line, 5));
    return p1 * 256 + p2;
}

bool ContinuesReply(const std::string& line)
{
    return !line.empty() && (line[0] == ' ' || (line.size() >= 4 && line[3] == '-'));
}
