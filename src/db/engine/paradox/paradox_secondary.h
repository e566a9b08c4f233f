// A table's secondary indexes (.Xnn/.Ynn on one field, .XGn/.YGn on
// several). The data file (.X) holds a record per table record: the indexed
// fields, the primary key's fields and a "hint", the number of the table's
// data block holding the record; the index file (.Y) is its tree as a .PX
// is a table's. The hints go stale whenever the table is rewritten, so each
// index is rebuilt from the table's new files, or the table is not changed.
#pragma once

#include <string>
#include <vector>

#include "db/engine/paradox/paradox_reading.h"
#include "db/engine/paradox/paradox_table.h"

namespace paradox {

// The pairs of secondary index files beside a table: data file, index file.
std::vector<std::pair<std::string, std::string>> SecondaryIndexFiles(const std::string& dbPath);

// Rebuilds each secondary index of the table at dbPath from its new file
// `newDb` (a temporary), adding the new files to `files`. Raises
// EDatabaseError naming the table and the index file when one cannot be
// rebuilt (a layout the descriptions do not cover, a file missing its pair).
void RebuildSecondaryIndexes(const std::string& dbPath, const std::string& newDb,
                             const std::vector<std::string>& passwords, std::vector<ParadoxFileSwap>& files);

// The faults of the table's secondary indexes against the table.
std::vector<std::string> CheckSecondaryIndexes(const std::string& dbPath,
                                               const std::vector<std::string>& passwords);

} // namespace paradox
