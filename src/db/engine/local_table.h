// A TTable with an empty DatabaseName: a Paradox table of the working
// directory read straight from its file and put in IndexFieldNames order
// here. The reference imports copy whole tables this way; going through the
// local SQL driver would store every row in its in-memory database first and
// read it back sorted. The file is read anew each time, so a table replaced
// on disk is seen.
#pragma once

#include <string>

#include "db/engine/driver.h"

// The table's columns from its file's header; raises EDatabaseError when the
// working directory has no such table.
std::vector<std::string> LocalTableColumns(const std::string& table);

// Every row of the table in IndexFieldNames order; raises EDatabaseError
// when the table is missing or an index field is not one of its fields.
ResultSet ReadLocalTable(const std::string& table, const std::string& indexFieldNames);
