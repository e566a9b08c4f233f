// Writing the blocks of the format's files: the chain of data blocks of a
// table (.db) or of a secondary index's data (.Xnn), records packed in the
// order they come; and the index tree over such a chain (.PX, .Ynn), built
// level by level to whatever depth the entries need.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_stream.h"

namespace paradox {

// A block of the chain as the index sees it: the first record's key bytes,
// the block's number and its record count.
struct BlockEntry {
    std::string key;
    unsigned block = 0;
    std::uint32_t records = 0;
};

class DataFileWriter {
public:
    // Creates `path`; the header (headerBytes, written by finish) is
    // followed by blocks of blockSize; keyBytes of each block's first record
    // are kept for the index.
    DataFileWriter(const std::string& table, const std::string& path, int headerBytes, int blockSize,
                   int recordSize, int keyBytes, std::uint32_t encryption);
    void add(const char* record);
    // Writes the last block and the header (whose counters the caller set
    // from blocks() and records()), and flushes.
    void finish(const std::string& header);

    int blocks() const { return static_cast<int>(entries_.size()); }
    std::uint64_t records() const { return records_; }
    const std::vector<BlockEntry>& entries() const { return entries_; }

private:
    void flushBlock(bool last);
    void writeOut(bool force);

    std::string table_;
    std::unique_ptr<TFileStream> file_;
    int headerBytes_, blockSize_, recordSize_, keyBytes_;
    std::uint32_t encryption_;
    int perBlock_;
    std::string block_; // being filled
    int inBlock_ = 0;
    std::string pending_; // whole blocks waiting to be written
    std::vector<BlockEntry> entries_;
    std::uint64_t records_ = 0;
};

struct IndexTree {
    int blocks = 0;
    int root = 0;
    int levels = 0;
    std::uint32_t entries = 0; // index records at every level
};

// Writes the index blocks after a header of headerBytes (left for the
// caller, who writes it with the tree's figures): level 1 holds an entry
// per data block, each level above an entry per block below (its first key,
// its block number and the records under it in a 16-bit count, which wraps
// as the engine's own running count would), up to one root block. An empty
// table gets one empty root block.
IndexTree WriteIndexTree(TFileStream& file, int headerBytes, int blockSize, int keyBytes,
                         const std::vector<BlockEntry>& level1, std::uint32_t encryption);

} // namespace paradox
