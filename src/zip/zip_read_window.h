// Reads of the archive through a window of its bytes. The central
// directory's records and the local header and data of a small entry are
// many small reads close together; served from the window, they cost one
// system call per window instead of one each. Reads as large as the window
// go straight to the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TFileStream;

class TZipReadWindow {
public:
    static constexpr std::size_t kWindowSize = 64 * 1024;

    // Up to count bytes of file at position; returns how many the file holds there.
    std::size_t Read(TFileStream& file, std::int64_t position, void* buffer, std::size_t count);
    // Exactly count bytes, or EReadError "Stream read error".
    void ReadBuffer(TFileStream& file, std::int64_t position, void* buffer, std::size_t count);
    // Forgets the window: the next read goes to the file (another file, or
    // one that may have changed).
    void Clear() { filled_ = 0; }

private:
    std::vector<unsigned char> bytes_;
    std::int64_t start_ = 0;
    std::size_t filled_ = 0;
};
