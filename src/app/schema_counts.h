// What the schema check did, for the run's record: counted in the database
// before and after it, so the check itself needs no bookkeeping.
#pragma once

#include <cstddef>
#include <map>
#include <string>

class TDatabase;

struct TSchemaCounts {
    std::map<std::string, std::size_t> columns; // of each table of the database
    long long referenceRows = 0;                // rows of the three reference tables the imports fill
    long long convertedRows = 0;                // rows of the two keyed tax tables the migration fills
};

// A count that cannot be taken (a table not there yet, a database that does
// not open) counts 0; taking them never raises.
TSchemaCounts CountSchema(TDatabase& database);

// "N tables created, N columns added, N rows imported, N rows converted";
// the columns of the tables created are not counted as added.
std::string SchemaCountsText(const TSchemaCounts& before, const TSchemaCounts& after);
