// What the schema check did, for the run's record: counted in the database
// before and after it, so the check itself needs no bookkeeping.
#pragma once

#include <string>

class TDatabase;

struct TSchemaCounts {
    long long tables = 0;           // tables of the database
    long long referenceRows = 0;    // rows of the three reference tables the imports fill
    long long convertedRows = 0;    // rows of the two keyed tax tables the migration fills
};

// A count that cannot be taken (a table not there yet, a database that does
// not open) counts 0; taking them never raises.
TSchemaCounts CountSchema(TDatabase& database);

// "N tables created, N rows imported, N rows converted".
std::string SchemaCountsText(const TSchemaCounts& before, const TSchemaCounts& after);
