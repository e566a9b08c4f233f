#include "app/accepted_version.h"

#include "platform/files.h"
#include "platform/temp_file.h"

TAcceptedVersion ReadAcceptedVersion(const std::string& programDir)
{
    const std::string path = programDir + kAcceptedVersionFile;
    if (!FileExists(path) && !DirectoryExists(path)) return {};
    const auto text = ReadFileText(path);
    std::uint64_t version = 0;
    if (text && !text->empty() && text->back() == '\n' &&
        ParseVersion(text->substr(0, text->size() - 1), version))
        return {TAcceptedVersion::TState::known, version};
    return {TAcceptedVersion::TState::damaged, 0};
}

// Flushed before it takes the record's place: after a power cut the file
// holds the old version or the new one.
bool WriteAcceptedVersion(const std::string& programDir, std::uint64_t version)
{
    const std::string text = std::to_string(version) + "\n";
    TTempFile file(programDir + kAcceptedVersionFile, true);
    TFileStream* stream = file.Stream();
    return stream && stream->Write(text.data(), text.size()) == text.size() && stream->Flush() &&
           file.Commit();
}
