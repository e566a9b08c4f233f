// Connecting Database1 from the parameter lines FormCreate writes.
#include <gtest/gtest.h>

#include <filesystem>

#include "connect_error.h"
#include "db/engine/database.h"
#include "db/engine/query.h"
#include "db/engine/sqlite_driver.h"
#include "engine_connections.h"
#include "firebird_db.h"
#include "loopback_listener.h"
#include "paradox_fixture.h"
#include "scratch_dir.h"
#include "test_files.h"

namespace {

// The tables are the folder's *.db files in any letter case; a SQLite file
// an earlier version of the updater left there is not the shop's database
// and stays as it is.
TEST(Connection, StandardWorksOnTheParadoxTablesInPath)
{
    ScratchDir dir;
    WriteParadoxFixture(dir.path("Clientes.db"), {"Codigo:A5*", "Nome:A30"}, {{"00001", "Ana"}});
    WriteParadoxFixture(dir.path("VENDAS.DB"), {"Numero:I*"}, {});
    WriteFile(dir.path("Confeccao.sqlite3"), "left by an earlier version");
    TDatabase database;
    database.Params = {"path=" + dir.path(), "DEFAULT DRIVER=PARADOX", "ENABLE BCD=FALSE"};
    database.setConnected(true);
    std::vector<std::string> names;
    database.GetTableNames(names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Clientes", "VENDAS"}));
    database.SaveChanges();
    database.setConnected(false);
    EXPECT_EQ(ReadFile(dir.path("Confeccao.sqlite3")), "left by an earlier version");

    TDatabase missing;
    missing.DatabaseName = "Outra";
    missing.Params = {"PATH=" + dir.path("nao-existe")};
    EXPECT_NE(connectError(missing).find(dir.path("nao-existe")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.path("nao-existe")));
}

TEST(Connection, FirstQueryConnects)
{
    ScratchDir dir;
    TDatabase database;
    database.Params = {"PATH=" + dir.path()};
    TQuery query;
    query.DatabaseName = "Confeccao";
    query.SQL.Add("CREATE TABLE Splash (Nome Varchar(30))");
    query.ExecSQL();
    EXPECT_TRUE(database.Connected());
}

TEST(Connection, UnknownOdbcSourceIsAnError)
{
    ScratchDir dir;
    AddSqliteOdbcSource(dir.path("odbc.sqlite3"));
    TDatabase database;
    database.setAliasName("NoSuchSource", TAliasDriver::Odbc);
    database.Params = {"USER NAME=sa", "password=segredo"};
    const std::string message = connectError(database);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find("segredo"), std::string::npos) << message;
}

// The data source's own settings must reach its driver: with the name in
// braces the SQLite driver found no database setting and quietly opened an
// empty database in memory.
TEST(Connection, OdbcSourceOpensTheDatabaseItNames)
{
    ScratchDir dir;
    SqliteDriver(dir.path("Confeccao.sqlite3")).execute("CREATE TABLE Marcador (X Integer)");
    TDatabase database;
    database.setAliasName(AddSqliteOdbcSource(dir.path("Confeccao.sqlite3")), TAliasDriver::Odbc);
    database.Params = {"USER NAME=sa"};
    database.setConnected(true);
    std::vector<std::string> names;
    database.GetTableNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"dbo.Marcador"});

    TDatabase odd;
    odd.DatabaseName = "Odd";
    odd.setAliasName("x;Driver=SQLite3", TAliasDriver::Odbc);
    EXPECT_NE(connectError(odd).find("Invalid ODBC data source name"), std::string::npos);
}

// The alias's text never picks the driver: a data source may well carry the
// name of the Firebird alias.
TEST(Connection, AnOdbcSourceCalledVestraOpensThroughOdbc)
{
    ScratchDir dir;
    TDatabase database;
    database.setAliasName(AddSqliteOdbcSource(dir.path("vestra.sqlite3"), "Vestra"), TAliasDriver::Odbc);
    database.Params = {"USER NAME=sa"};
    TQuery create;
    create.DatabaseName = "Confeccao";
    create.SQL.Add("CREATE TABLE Marcador (X Integer)");
    create.ExecSQL();
    std::vector<std::string> names;
    database.GetTableNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"dbo.Marcador"});
    EXPECT_TRUE(std::filesystem::exists(dir.path("vestra.sqlite3")));
}

// A SQL Server that accepts the connection and never answers: the log-in
// timeout turns it into an error instead of a hang (ctest's timeout would
// catch the hang).
TEST(Connection, SilentServerTimesOut)
{
    const LoopbackListener listener;
    const std::string silent = AddTestOdbcSource(
        "Driver=FreeTDS\nServer=127.0.0.1\nPort=" + std::to_string(listener.port()) + "\nTDS_Version=7.3\n");
    TDatabase database;
    database.setAliasName(silent, TAliasDriver::Odbc);
    database.Params = {"USER NAME=sa"};
    const std::string message = connectError(database);
    EXPECT_NE(message.find("Timeout"), std::string::npos) << message;
}

} // namespace
