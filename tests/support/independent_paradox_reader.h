// A second reader of Paradox table files, for checking what the engine's
// writer wrote. It is written from the published descriptions of the format
// alone and shares no code with the engine: a fault both would make the
// same way is unlikely. It checks the header against the file, the chain of
// data blocks, the key order, and the primary index tree, and hands back
// the rows as texts.
#pragma once

#include <string>
#include <vector>

struct CheckedParadoxTable {
    std::vector<std::string> faults; // empty: the files are sound
    std::vector<std::string> fields;
    int keyFields = 0;
    // Values as texts: alpha as stored (code page bytes), integers in
    // decimal, number and money in %.15g, dates YYYY-MM-DD, logical
    // True/False; blank fields "". Other types "?".
    std::vector<std::vector<std::string>> rows;
};

// The .db file and, for a keyed table, its .PX beside it (any letter case).
// Encrypted tables are not read (a fault says so).
CheckedParadoxTable CheckTableIndependently(const std::string& dbPath);
