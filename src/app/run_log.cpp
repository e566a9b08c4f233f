#include "app/run_log.h"

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/secrets.h"
#include "platform/temp_file.h"

namespace {

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

} // namespace

TRunLog::TRunLog(const std::string& programDir) : path_(programDir + kFileName) {}

void TRunLog::Write(const std::string& event) noexcept
{
    try {
        // Only the program folder's own file: a link put in its place would
        // have the run write wherever it leads.
        if (NameKind(path_) == TNameKind::Other) return;
        const std::string line = Win1252ToUtf8(LocalTimeText() + " " + oneLine(MaskSecrets(event))) + "\n";
        keepRoomFor(line.size());
        AppendToOwnFile(path_, line);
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
