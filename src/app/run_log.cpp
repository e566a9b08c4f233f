#include "app/run_log.h"

#include <cctype>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/temp_file.h"

namespace {

constexpr const char* kMask = "****";

bool letterOrDigit(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

TRunLog::TRunLog(const std::string& programDir, std::vector<std::string> secrets)
    : path_(programDir + kFileName), secrets_(std::move(secrets))
{
}

// Every line passes here on its way to the file: the one place where the
// log's text is masked. A secret is masked whole wherever it stands with no
// letter or digit right beside it, so a short one leaves words alone.
std::string TRunLog::MaskSecrets(const std::string& text) const
{
    std::string masked = text;
    for (const std::string& secret : secrets_) {
        if (secret.empty()) continue;
        for (std::size_t pos = masked.find(secret); pos != std::string::npos;
             pos = masked.find(secret, pos)) {
            const std::size_t end = pos + secret.size();
            const bool alone = (pos == 0 || !letterOrDigit(masked[pos - 1])) &&
                               (end == masked.size() || !letterOrDigit(masked[end]));
            if (!alone) {
                ++pos;
                continue;
            }
            masked.replace(pos, secret.size(), kMask);
            pos += std::string(kMask).size();
        }
    }
    return masked;
}

void TRunLog::Write(const std::string& event) noexcept
{
    try {
        const std::string line = Win1252ToUtf8(LocalTimeText() + " " + oneLine(MaskSecrets(event))) + "\n";
        keepRoomFor(line.size());
        AppendFileText(path_, line);
    } catch (...) {
        // The record serves the run; it never ends it.
    }
}

// At most the newer half of kMaxSize is kept, from a line's start. It is
// written whole to a temporary file that then takes the
// log's place, so a run killed meanwhile leaves the old log or the new one.
void TRunLog::keepRoomFor(std::size_t size) const
{
    const auto current = FileSize(path_);
    if (!current || std::size_t(*current) + size <= kMaxSize) return;
    const auto text = ReadFileText(path_);
    if (!text) return;
    const std::size_t keep = kMaxSize / 2;
    const std::size_t cut = text->size() > keep ? text->find('\n', text->size() - keep) : std::string::npos;
    const std::string kept = cut == std::string::npos ? std::string() : text->substr(cut + 1);
    TTempFile replacement(path_, true);
    if (!replacement.Stream()) return;
    replacement.Stream()->WriteBuffer(kept.data(), kept.size());
    replacement.Commit();
}
