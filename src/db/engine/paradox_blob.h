// Memo, formatted memo and BLOb values of Paradox tables, read and written
// here rather than through pxlib: pxlib 0.6.8 aborts the process when it
// opens a .MB file of whole 4 KB blocks, as real ones are.
//
// In the record such a field is a leader (the value's first bytes) and ten
// bytes more: where the rest lies in the table's .MB file (4 bytes, little-
// endian: the offset of its block, whose low byte is an index into that
// block's table), the value's length (4 bytes) and a modification number
// (2 bytes). A value no longer than the leader lies wholly in the record.
//
// The .MB file is a sequence of 4 KB blocks, block 0 its header. A block of
// type 2 holds one value after a 9-byte header (type, its number of 4 KB
// blocks in 2 bytes, the length in 4, the modification number in 2). A block
// of type 3 holds up to 64 small values in 16-byte paragraphs; its table
// starts at byte 12, one entry of 5 bytes per value: first paragraph,
// length in paragraphs plus one, modification number (2 bytes), length
// modulo 16.
#pragma once

#include <optional>
#include <string>

constexpr int kParadoxBlobTailBytes = 10; // after the leader

// The .MB file beside a table's .db (either letter case of the extension).
std::string ParadoxBlobPath(const std::string& tablePath);

// Reads values out of one table's .MB file, loaded when first needed.
class ParadoxBlobReader {
public:
    explicit ParadoxBlobReader(std::string tablePath) : tablePath_(std::move(tablePath)) {}

    // The value of a field of `bytes` bytes, nullopt when null. Raises
    // EDatabaseError when the .MB file is missing or does not hold it.
    std::optional<std::string> read(const unsigned char* field, int bytes);

private:
    const std::string& blocks();

    std::string tablePath_;
    std::optional<std::string> blocks_;
};

// Builds a .MB file for the values of one table being written.
class ParadoxBlobWriter {
public:
    ParadoxBlobWriter();

    // Fills a field of `bytes` bytes; what the leader cannot hold goes into
    // the blocks.
    void put(const std::string& value, unsigned char* field, int bytes);
    // Whether any value needed the .MB file.
    bool used() const { return used_; }
    const std::string& contents() const { return file_; }

private:
    std::size_t subAllocated(const std::string& value, int& index);

    std::string file_;
    bool used_ = false;
    long openBlock_ = -1; // offset of the type-3 block being filled
    int openEntries_ = 0;
    int nextParagraph_ = 0;
};
