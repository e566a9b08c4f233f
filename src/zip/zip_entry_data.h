// Reading one entry's data from the archive into its output file: the
// password check and decryption, stored or deflated data in chunks, and the
// size and CRC-32 check. Where the data lies was settled when the directory
// was read (CheckEntryPlaces); it is taken from the entry as it is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zip/zip_inflate.h"
#include "zip/zip_read_window.h"
#include "zip/zip_types.h"

class TFileStream;

// WriteFailed: the output file took fewer bytes than it was given.
enum class TEntryReadOutcome { Ok, Failed, WriteFailed, Skipped, Cancelled };

struct TEntryReadHooks {
    // The consumed share of the compressed data (0..1); false cancels the run.
    std::function<bool(double share)> progress;
    // Asks for another password after a failed check; false skips the entry.
    std::function<bool()> requestPassword;
    // The component's Password, which requestPassword may change.
    const std::string* password = nullptr;
    // Whether inflating may stop once the declared size is exceeded (the
    // entry has failed then; only a kept corrupted file needs the rest).
    bool stopPastDeclaredSize = true;
};

// Buffers reused from entry to entry of a run, and the free memory the
// chunk sizing compares with.
struct TEntryReadBuffers {
    // The archive's bytes around the last small read; cleared at the start of a run.
    TZipReadWindow window;
    // zlib's state and window, made once and reset for each deflated entry.
    std::unique_ptr<TZipInflater> inflater;
    std::vector<unsigned char> input;
    std::vector<unsigned char> output;
    std::uint64_t freeMemory = 0;
    int chunksSinceMemoryCheck = 0;
};

// Raises EZipException 55 for Deflate64. The entry must not be damaged.
TEntryReadOutcome ReadEntryData(TFileStream& archive, const TDirItem& item, TFileStream& output,
                                const TEntryReadHooks& hooks, TEntryReadBuffers& buffers);

// Output estimate of a chunk of n compressed bytes, from the entry's ratio.
std::uint64_t ChunkOutputEstimate(std::uint32_t uncompressedSize, std::uint32_t compressedSize,
                                  std::uint64_t n);
