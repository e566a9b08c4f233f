#include "platform/profile.h"

#include <fstream>

#include "platform/files.h"

namespace {

constexpr const char* kBlanks = " \t\r\n";

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i])) return false;
    return true;
}

std::string unquote(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string cut(std::string value)
{
    if (value.size() > kProfileValueMax) value.resize(kProfileValueMax);
    return value;
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName)
{
    std::ifstream in(NativePath(fileName), std::ios::binary);
    if (!in) return cut(trim(defaultValue));

    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trim(line);
        if (text.empty() || text[0] == ';') continue;
        if (text[0] == '[') {
            const auto close = text.find(']');
            const std::string name = trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // Only the first section of a name counts, as with the platform service.
            if (inSection) break;
            inSection = sameName(name, section);
            continue;
        }
        if (!inSection) continue;
        const auto eq = text.find('=');
        if (eq == std::string::npos) continue;
        if (sameName(trim(text.substr(0, eq)), key)) return cut(unquote(trim(text.substr(eq + 1))));
    }
    return cut(trim(defaultValue));
}
