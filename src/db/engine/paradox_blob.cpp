/*
 * Reads and writes the .MB file that holds memo and BLOb values too long for a record's leader.
 * The reader loads the whole file on its first out-of-record read. It resolves a record's place
 * (block offset plus index byte) to a type-2 or type-3 block, checking each length and bound
 * before returning a copy. The writer builds the file in memory, starting from a header block. It
 * packs small values into type-3 blocks through subAllocated and gives each large value a run of
 * type-2 blocks. The caller writes out contents() only when used() reports that something went
 * beyond a leader.
 */
#include "db/engine/paradox_blob.h"

#include <algorithm>
#include <cstdint>

#include "db/engine/database.h"
#include "db/engine/paradox_document.h"
#include "platform/files.h"

namespace {

constexpr long blockBytes = 4096;
constexpr unsigned char headerBlock = 0, singleBlock = 2, subAllocatedBlock = 3;
constexpr int singleHeaderBytes = 9;
constexpr int tableStart = 12, entryBytes = 5, tableEntries = 64;
// The type-3 table ends at byte 12 + 64 * 5 = 332, so data starts at paragraph 21 of the block's
// 256.
constexpr int paragraphBytes = 16;
// The first paragraph after the table of a type-3 block.
constexpr int firstDataParagraph =
    (tableStart + tableEntries * entryBytes + paragraphBytes - 1) / paragraphBytes;
constexpr int paragraphsPerBlock = blockBytes / paragraphBytes;
constexpr unsigned char singleIndex = 0xFF; // the index of a value in a type-2 block

std::uint32_t le32(const unsigned char* p)
{
    // Little-endian, matching the byte order that putLe writes.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void putLe(unsigned char* p, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<unsigned char>(value >> (8 * i));
}

[[noreturn]] void damaged()
{
    throw EDatabaseError("The memo file does not hold the value the record points to");
}

} // namespace

std::string ParadoxBlobPath(const std::string& tablePath)
{
    // The stem is everything before the last dot of the table path.
    const auto dot = tablePath.rfind('.');
    const std::string stem = dot == std::string::npos ? tablePath : tablePath.substr(0, dot);
    // Returns the first casing that exists; if none exists, it names a new file with ".MB".
    for (const char* extension : {".MB", ".mb", ".Mb", ".mB"})
        if (FileExists(stem + extension)) return stem + extension;
    return stem + ".MB";
}

// ------------------------------------------------------------------ reading

const std::string& ParadoxBlobReader::blocks()
{
    // The file is read once and kept for later reads; when it is missing, nothing is cached and
    // each call raises again.
    if (blocks_) return *blocks_;
    const std::string path = ParadoxBlobPath(tablePath_);
    const StdFile file(std::fopen(NativePath(path).c_str(), "rb"));
    if (!file) throw EDatabaseError("Memo file does not exist: " + path);
    blocks_ = StdFileContents(file.get());
    return *blocks_;
}

std::optional<std::string> ParadoxBlobReader::read(const unsigned char* field, int bytes)
{
    // A field shorter than the tail cannot hold a pointer and counts as damaged.
    const int leader = bytes - kParadoxBlobTailBytes;
    if (leader < 0) damaged();
    const unsigned char* tail = field + leader;
    const std::uint32_t place = le32(tail);
    const std::uint32_t length = le32(tail + 4);
    if (length == 0) return std::nullopt;
    // Such a value lies wholly in the record and is returned without touching the file; the place
    // is not read.
    if (length <= static_cast<std::uint32_t>(leader))
        return std::string(reinterpret_cast<const char*>(field), length);

    const std::string& file = blocks();
    // Blocks start at multiples of 4096, so the low byte of the place is free to carry the index.
    const std::size_t block = place & 0xFFFFFF00u;
    const unsigned index = place & 0xFFu;
    if (block == 0 || block + singleHeaderBytes > file.size()) damaged();
    const auto* head = reinterpret_cast<const unsigned char*>(file.data() + block);
    std::size_t start = 0;
    if (head[0] == singleBlock) {
        // A type-2 value must carry the index 0xFF and the same length as the record.
        if (index != singleIndex || le32(head + 3) != length) damaged();
        start = block + singleHeaderBytes;
    } else if (head[0] == subAllocatedBlock) {
        // Only what is read must lie in the file: writers leave the last
        // block short.
        if (index >= tableEntries || block + tableStart + (index + 1) * entryBytes > file.size()) damaged();
        const unsigned char* entry = head + tableStart + index * entryBytes;
        // Checks the entry against the record: 40 bytes is 3 paragraphs (stored 40/16 + 1) with 8
        // left over, and (3 - 1) * 16 + 8 = 40. A zero paragraph count wraps and always fails.
        if ((entry[1] - 1u) * paragraphBytes + entry[4] != length) damaged();
        start = block + entry[0] * static_cast<std::size_t>(paragraphBytes);
        // A sub-allocated value must not spill out of its own 4 KB block.
        if (start + length > block + blockBytes) damaged();
    } else {
        damaged();
    }
    // For either block type, the value's bytes must lie inside the loaded file.
    if (start + length > file.size()) damaged();
    return file.substr(start, length);
}

// ------------------------------------------------------------------ writing

ParadoxBlobWriter::ParadoxBlobWriter() : file_(blockBytes, '\0')
{
    // The file starts as one zeroed 4 KB header block, with type 0 and 1 in the two bytes after
    // the type.
    auto* header = reinterpret_cast<unsigned char*>(file_.data());
    header[0] = headerBlock;
    putLe(header + 1, 1, 2);
}

// Places a value in the type-3 block being filled (a new one when it is
// full) and returns the block's offset.
std::size_t ParadoxBlobWriter::subAllocated(const std::string& value, int& index)
{
    // One paragraph more than the full ones, matching what read() expects: 32 bytes take 3
    // paragraphs, with 0 stored as the remainder.
    const int paragraphs = static_cast<int>(value.size()) / paragraphBytes + 1;
    // A new block is started when none is open, the table's 64 entries are used, or the value
    // would pass paragraph 256.
    if (openBlock_ < 0 || openEntries_ == tableEntries || nextParagraph_ + paragraphs > paragraphsPerBlock) {
        openBlock_ = static_cast<long>(file_.size());
        file_.append(blockBytes, '\0');
        auto* head = reinterpret_cast<unsigned char*>(file_.data() + openBlock_);
        head[0] = subAllocatedBlock;
        putLe(head + 1, 1, 2);
        openEntries_ = 0;
        nextParagraph_ = firstDataParagraph;
    }
    auto* head = reinterpret_cast<unsigned char*>(file_.data() + openBlock_);
    // Index 0 to 63 goes into the low byte of the returned offset; the modification bytes of the
    // entry stay zero.
    index = openEntries_++;
    unsigned char* entry = head + tableStart + index * entryBytes;
    entry[0] = static_cast<unsigned char>(nextParagraph_);
    entry[1] = static_cast<unsigned char>(paragraphs);
    entry[4] = static_cast<unsigned char>(value.size() % paragraphBytes);
    std::copy(value.begin(), value.end(), file_.begin() + openBlock_ + nextParagraph_ * paragraphBytes);
    nextParagraph_ += paragraphs;
    return static_cast<std::size_t>(openBlock_);
}

void ParadoxBlobWriter::put(const std::string& value, unsigned char* field, int bytes)
{
    const int leader = bytes - kParadoxBlobTailBytes;
    // Same layout as in the record: leader first, then the place, the length and a zero
    // modification number; an empty value stays all zeros and reads back as null.
    std::fill(field, field + bytes, 0);
    if (value.empty()) return;
    std::copy_n(value.begin(), std::min<std::size_t>(value.size(), leader), field);
    putLe(field + leader + 4, static_cast<std::uint32_t>(value.size()), 4);
    // Only values longer than the leader mark the file as used.
    if (value.size() <= static_cast<std::size_t>(leader)) return;
    used_ = true;
    // Small values share blocks as the engine's own files do; a long one
    // gets blocks of its own.
    const bool small = value.size() / paragraphBytes + 1 <= paragraphsPerBlock - firstDataParagraph;
    // A value is small when it fits the 235 data paragraphs of a fresh type-3 block, which means
    // up to 3759 bytes.
    if (small) {
        int index = 0;
        const std::size_t block = subAllocated(value, index);
        putLe(field + leader, static_cast<std::uint32_t>(block) | index, 4);
        return;
    }
    const std::size_t block = file_.size();
    // Whole blocks for the header plus the value; 5000 bytes take (9 + 5000 + 4095) / 4096 = 2
    // blocks.
    const std::size_t blocks = (singleHeaderBytes + value.size() + blockBytes - 1) / blockBytes;
    file_.append(blocks * blockBytes, '\0');
    auto* head = reinterpret_cast<unsigned char*>(file_.data() + block);
    head[0] = singleBlock;
    putLe(head + 1, static_cast<std::uint32_t>(blocks), 2);
    putLe(head + 3, static_cast<std::uint32_t>(value.size()), 4);
    std::copy(value.begin(), value.end(), file_.begin() + block + singleHeaderBytes);
    // 0xFF in the low byte tells read() to expect a type-2 block.
    putLe(field + leader, static_cast<std::uint32_t>(block) | singleIndex, 4);
}
