#include "engine_connections.h"

#include <cstdlib>
#include <fstream>

#include "firebird_db.h"

std::string KindName(EngineKind kind)
{
    switch (kind) {
    case EngineKind::Standard: return "Standard";
    case EngineKind::Interbase: return "Interbase";
    case EngineKind::MSSQL: return "MSSQL";
    }
    return "";
}

void UseTestOdbcSource(const std::string& dir, const std::string& dsn, const std::string& database)
{
    std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(dir + "/odbc.ini") << "[" << dsn << "]\nDriver=SQLite3\nDatabase=" << database << "\n";
    ::setenv("ODBCSYSINI", dir.c_str(), 1);
    ::setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
}

EngineConnection::EngineConnection(EngineKind kind)
{
    switch (kind) {
    case EngineKind::Standard:
        database_.Params = {"PATH=" + scratch_.path(), "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"};
        break;
    case EngineKind::Interbase: SetUpFirebirdConnection(database_, CreateFirebirdTestDatabase()); break;
    case EngineKind::MSSQL:
        UseTestOdbcSource(scratch_.path(), "AtvTest", scratch_.path("odbc.sqlite3"));
        database_.setAliasName("AtvTest");
        database_.Params = {"USER NAME=sa"};
        break;
    }
    database_.setConnected(true);
}
