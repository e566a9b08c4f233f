#include "platform/secrets.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kMask = "****";

struct Registry {
    std::mutex mutex;
    std::vector<std::string> secrets; // longest first
};

Registry& registry()
{
    static Registry r;
    return r;
}

// Letters and digits of Windows-1252: ASCII ones, the accented letters from
// 0xC0 on (except the multiplication and division signs) and the few
// letters placed lower (Š, Œ, Ž, š, œ, ž, Ÿ, ª, µ, º).
bool isWordByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
    if (b >= 0xC0) return b != 0xD7 && b != 0xF7;
    switch (b) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
    case 0x9A:
    case 0x9C:
    case 0x9E:
    case 0x9F:
    case 0xAA:
    case 0xB5:
    case 0xBA:
        return true;
    default:
        return false;
    }
}

bool standsWhole(const std::string& text, std::size_t at, std::size_t length)
{
    const bool before = at > 0 && isWordByte(text[at - 1]);
    const bool after = at + length < text.size() && isWordByte(text[at + length]);
    return !before && !after;
}

} // namespace

void RegisterSecret(const std::string& secret)
{
    if (secret.empty()) return;
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    if (std::find(r.secrets.begin(), r.secrets.end(), secret) != r.secrets.end()) return;
    r.secrets.push_back(secret);
    std::stable_sort(r.secrets.begin(), r.secrets.end(),
                     [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

void ClearSecrets()
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.secrets.clear();
}

std::string MaskSecrets(const std::string& text)
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    if (r.secrets.empty()) return text;
    // One pass over the original text, so a mask is never matched again.
    std::string masked;
    masked.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto found = std::find_if(r.secrets.begin(), r.secrets.end(), [&](const std::string& secret) {
            return text.compare(at, secret.size(), secret) == 0 && standsWhole(text, at, secret.size());
        });
        if (found == r.secrets.end()) {
            masked += text[at++];
            continue;
        }
        masked += kMask;
        at += found->size();
    }
    return masked;
}
