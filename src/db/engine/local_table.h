// A TTable with an empty DatabaseName: a Paradox table of the working
// directory read straight from its file in IndexFieldNames order. The
// reference imports copy whole tables this way; going through the local SQL
// driver would store every row in its in-memory database first and read it
// back sorted. A file whose rows already lie in that order (a keyed table
// asked for its key order, or no order asked) is read a batch at a time as
// the rows are walked, so a big table is never held whole; any other is
// read whole and sorted. The file is read anew each time, so a table
// replaced on disk is seen.
#pragma once

#include <string>

#include "db/engine/dataset.h"
#include "db/engine/driver.h"

// The table's columns from its file's header; raises EDatabaseError when the
// working directory has no such table.
std::vector<std::string> LocalTableColumns(const std::string& table);

// The rows of a local table, in batches.
class LocalTableRows : public RowSource {
public:
    virtual std::size_t columnCount() const = 0;
};

// Every row of the table in IndexFieldNames order; raises EDatabaseError
// when the table is missing or an index field is not one of its fields.
std::unique_ptr<LocalTableRows> ReadLocalTable(const std::string& table, const std::string& indexFieldNames);
