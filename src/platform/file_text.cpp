// Whole-file reads through the file stream, so that on every platform a
// name reaches the system by the stream's own calls.
#include "platform/file_stream.h"
#include "platform/files.h"

std::optional<std::string> ReadFileText(const std::string& path)
{
    try {
        TFileStream file(path, fmOpenRead | fmShareDenyNone);
        std::string text(std::size_t(file.Size()), '\0');
        file.ReadBuffer(text.data(), text.size());
        return text;
    } catch (const EStreamError&) {
        return std::nullopt;
    }
}
