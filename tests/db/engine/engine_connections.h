// The three application databases the engine drives, each set up the way
// FormCreate sets up Database1: the SQLite file of "Standard", the Firebird
// server of "Interbase" and an ODBC data source for "MSSQL" (the SQLite ODBC
// driver behind unixODBC, with a test-local odbc.ini).
#pragma once

#include <memory>
#include <string>

#include "db/engine/database.h"
#include "scratch_dir.h"

enum class EngineKind { Standard, Interbase, MSSQL };

std::string KindName(EngineKind kind);

// A connected Database1 ("Confeccao") on an empty database of that kind.
class EngineConnection {
public:
    explicit EngineConnection(EngineKind kind);
    TDatabase& database() { return database_; }
    const ScratchDir& scratch() const { return scratch_; }

private:
    ScratchDir scratch_;
    TDatabase database_;
};

// Writes odbcinst.ini and odbc.ini into dir with the data source dsn on the
// SQLite file database, and points unixODBC at them.
void UseTestOdbcSource(const std::string& dir, const std::string& dsn, const std::string& database);
