#include "engine_connections.h"

#include <cstdlib>

#include "firebird_db.h"
#include "test_files.h"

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

std::string AddTestOdbcSource(const std::string& lines, const std::string& wanted)
{
    static const ScratchDir dir;
    static int sources = 0;
    if (sources == 0) {
        WriteFile(dir.path("odbcinst.ini"),
                  "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
                  "[FreeTDS]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so\n");
        ::setenv("ODBCSYSINI", dir.path().c_str(), 1);
        ::setenv("ODBCINI", dir.path("odbc.ini").c_str(), 1);
    }
    ++sources;
    const std::string name = wanted.empty() ? "AtvTest" + std::to_string(sources) : wanted;
    AppendFile(dir.path("odbc.ini"), "[" + name + "]\n" + lines);
    return name;
}

std::string AddSqliteOdbcSource(const std::string& database, const std::string& name)
{
    return AddTestOdbcSource("Driver=SQLite3\nDatabase=" + database + "\n", name);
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
        database_.setAliasName(AddSqliteOdbcSource(scratch_.path("odbc.sqlite3")), TAliasDriver::Odbc);
        database_.Params = {"USER NAME=sa"};
        break;
    }
    database_.setConnected(true);
}
