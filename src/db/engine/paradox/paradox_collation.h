// The order of keys in a table's files. Numbers, dates and the other
// non-text types are stored so that their bytes sort as their values (a
// blank first); alpha fields sort by the table's sort order: "ascii" by the
// bytes of the table's code page, every other (the international orders)
// with letters folded to their unaccented capitals first, the bytes
// breaking ties. The international orders' exact rules are the engine's own
// and are not published: the folding is what the writer and the caller's
// sorting agree on.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "db/engine/paradox/paradox_header.h"

namespace paradox {

struct Collation {
    bool bytes = true; // the "ascii" order
    int codePage = 0;
};

Collation CollationOf(int sortOrder, const std::string& sortOrderName, int codePage);

// Alpha values as stored (the table's code page).
int CompareStoredAlpha(const Collation& c, std::string_view a, std::string_view b);

// Two records' first `keyFields` fields, as stored.
int CompareKeys(const Collation& c, const std::vector<ParadoxField>& fields, const std::vector<int>& offsets,
                int keyFields, const char* a, const char* b);

} // namespace paradox
