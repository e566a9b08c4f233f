// A table's secondary indexes (.Xnn/.Ynn on one field, .XGn/.YGn on
// several), rebuilt from the table's new files: their hints (the data block
// of each record) go stale whenever the table is rewritten, so every one is
// rebuilt or the table is not changed.
#pragma once

#include <string>
#include <vector>

#include "db/engine/paradox/paradox_table.h"

namespace paradox {

// The secondary index files beside a table (either letter case).
std::vector<std::string> SecondaryIndexFiles(const std::string& dbPath);

// Rebuilds each secondary index of the table at dbPath from the table's new
// files (the temporaries listed in `files`, where the new ones are added).
// Raises EDatabaseError naming the table and the index file when one cannot
// be rebuilt.
void RebuildSecondaryIndexes(const std::string& dbPath, const std::string& table,
                             const std::vector<std::string>& passwords, std::vector<ParadoxFileSwap>& files);

} // namespace paradox
