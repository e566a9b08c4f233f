// Checking a table's set of files as the engine would rely on them: the
// header, the chain of data blocks, every value (blob pointers included),
// key order, every level of the primary index against the data blocks, the
// header's counters and flags, the blob file's whole blocks, and each
// secondary index against the table. "atv paradox-check" prints what this
// finds.
#pragma once

#include <string>
#include <vector>

// The faults found, each a line naming the file; none for a sound table.
std::vector<std::string> CheckParadoxTable(const std::string& dbPath,
                                           const std::vector<std::string>& passwords = {});
