#include "engine_connections.h"

#include <cstdlib>
#include <fstream>

#include "environment.h"
#include "firebird_db.h"

std::string KindName(EngineKind kind)
{
    switch (kind) {
    case EngineKind::Standard:
        return "Standard";
    case EngineKind::Interbase:
        return "Interbase";
    case EngineKind::MSSQL:
        return "MSSQL";
    }
    return "";
}

std::string AddTestOdbcSource(const std::string& lines)
{
    static const ScratchDir dir;
    static int sources = 0;
    if (sources == 0) {
        std::ofstream(dir.path("odbcinst.ini"))
            << "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
            << "[FreeTDS]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n";
        SetEnvironment("ODBCSYSINI", dir.path());
        SetEnvironment("ODBCINI", dir.path("odbc.ini"));
    }
    const std::string name = "AtvTest" + std::to_string(++sources);
    std::ofstream(dir.path("odbc.ini"), std::ios::app) << "[" << name << "]\n" << lines;
    return name;
}

std::string AddSqliteOdbcSource(const std::string& database)
{
    return AddTestOdbcSource("Driver=SQLite3\nDatabase=" + database + "\n");
}

EngineConnection::EngineConnection(EngineKind kind)
{
    switch (kind) {
    case EngineKind::Standard:
        database_.Params = {"PATH=" + scratch_.path(), "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"};
        break;
    case EngineKind::Interbase:
        SetUpFirebirdConnection(database_, CreateFirebirdTestDatabase());
        break;
    case EngineKind::MSSQL:
        database_.setAliasName(AddSqliteOdbcSource(scratch_.path("odbc.sqlite3")));
        database_.Params = {"USER NAME=sa"};
        break;
    }
    database_.setConnected(true);
}
