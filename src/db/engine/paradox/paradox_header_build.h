// Headers as a rewrite writes them. An existing file's header is kept byte
// for byte but for the counters a rewrite changes (records, blocks, the
// index's root and levels, the auto-increment value) and the flags a
// finished, closed file has (modified flags 0); appended fields extend its
// field lists. A new file's header is made as the published descriptions
// show them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/engine/paradox/paradox_blocks.h"
#include "db/engine/paradox/paradox_header.h"

namespace paradox {

struct NewTableSettings {
    std::string tableName; // the file's name without extension
    int blockCode = 2;
    int codePage = 1252;
    int sortOrder = 0;
    std::string sortOrderName = "ascii";
    int version = 0x09;
};

// The file version byte a new table needs for its field types: 4.x unless
// a type of level 5 is used.
int VersionFor(const std::vector<ParadoxField>& fields);

// A new table's header (fields' names in the table's code page).
std::string NewTableHeader(const NewTableSettings& s, const std::vector<ParadoxField>& fields, int keyFields);

// The old header with `added` fields after its own; raises when the old
// header's field lists are not laid out as the descriptions say.
std::string HeaderWithFields(const Header& old, const std::vector<ParadoxField>& added, int version);

// Counters of a table rewritten with `records` records in `blocks` blocks.
void SetTableCounters(std::string& header, int keyFields, std::uint64_t records, int blocks,
                      std::int32_t autoInc);

// Counters of a secondary index's data file (its type and key kept).
void SetDataFileCounters(std::string& header, std::uint64_t records, int blocks);

// A primary index's header for the key fields of a table.
std::string NewIndexHeader(const std::vector<ParadoxField>& keys, int blockCode, int sortOrder, int version,
                           const std::string& tableName, std::uint32_t encryption);

void SetIndexCounters(std::string& header, const IndexTree& tree);

} // namespace paradox
