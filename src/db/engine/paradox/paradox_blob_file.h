// The blob file (.MB) beside a table: 4 KiB blocks, block 0 its header. A
// value over 2 KiB has blocks of its own (type 2: type, 4 KiB count, length,
// modification number, then the bytes); smaller ones share a block of
// 16-byte paragraphs (type 3) through a table of 64 five-byte entries at
// byte 12 (first paragraph, paragraphs, modification number, bytes in the
// last paragraph). A record's blob field points at a block's offset, its low
// byte the entry's index (0xFF for a type-2 block).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "db/engine/paradox/paradox_values.h"
#include "platform/file_stream.h"

namespace paradox {

constexpr std::size_t kBlobBlockBytes = 4096;

// The .MB file beside a table's file, either letter case; nullopt when none.
std::optional<std::string> FindBlobFile(const std::string& tablePath);
// The name a new .MB file of the table gets.
std::string BlobFileFor(const std::string& tablePath);

class BlobFileReader : public BlobSource {
public:
    // Opens the file when the first value is read; `table` names errors.
    BlobFileReader(std::string table, std::optional<std::string> path, std::uint32_t encryption);
    std::string read(std::uint32_t place, std::uint32_t length, unsigned modification) override;

private:
    std::string bytesAt(std::uint64_t offset, std::size_t count);

    std::string table_;
    std::optional<std::string> path_;
    std::uint32_t encryption_;
    std::unique_ptr<TFileStream> file_;
    std::int64_t size_ = 0;
};

// Writes a table's new blob file: the old file's blocks kept byte for byte
// (whole blocks), new values appended in new blocks.
class BlobFileWriter : public BlobSink {
public:
    BlobFileWriter(std::string table, const std::string& temporary, const std::optional<std::string>& old,
                   std::uint32_t encryption);
    std::pair<std::uint32_t, unsigned> write(const std::string& value) override;
    // Writes what is pending and the header; flushes.
    void finish();

private:
    void writeBlock(std::uint64_t offset, std::string block);
    void closeShared();

    std::string table_;
    std::unique_ptr<TFileStream> file_;
    std::uint32_t encryption_;
    std::uint64_t end_ = 0;
    unsigned modification_ = 1;
    std::string header_;
    std::string shared_; // the type-3 block being filled
    std::uint64_t sharedAt_ = 0;
    int sharedEntries_ = 0;
    int nextParagraph_ = 0;
};

} // namespace paradox
