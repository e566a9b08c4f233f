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

// Adds a data source to the test binary's own odbc.ini and returns its name.
// unixODBC reads the places of its ini files once per process, so one
// folder serves the whole binary (drivers "SQLite3" and "FreeTDS"), and
// every data source gets a name of its own unless one is given. lines: the
// section's body.
std::string AddTestOdbcSource(const std::string& lines, const std::string& name = "");
// A data source on the SQLite file database.
std::string AddSqliteOdbcSource(const std::string& database, const std::string& name = "");
