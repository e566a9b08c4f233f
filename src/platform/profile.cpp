#include "platform/profile.h"

#include <fstream>

#include "platform/files.h"
#include "platform/letter_case.h"

namespace {

constexpr const char* kBlanks = " \t\r\n";

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

std::string unquote(std::string value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string cut(std::string value)
{
    if (value.size() > kProfileValueMax) value.resize(kProfileValueMax);
    return value;
}

} // namespace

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
            const std::string name =
                trim(text.substr(1, close == std::string::npos ? std::string::npos : close - 1));
            // Only the first section of a name counts, as with the platform service.
            if (inSection) break;
            inSection = SameName(name, section);
            continue;
        }
        if (!inSection) continue;
        const auto eq = text.find('=');
        if (eq == std::string::npos) continue;
        if (SameName(trim(text.substr(0, eq)), key)) return cut(unquote(trim(text.substr(eq + 1))));
    }
    return cut(trim(defaultValue));
}
