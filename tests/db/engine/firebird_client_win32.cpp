// Windows workstations mostly have no Firebird client: the program still
// starts, and an "Interbase" connection fails with the engine's error
// naming the library it looked for, instead of the process dying.
#include <gtest/gtest.h>

#include "db/engine/database.h"
#include "firebird_db.h"

TEST(FirebirdClient, WithoutAClientTheConnectionFailsNamingTheLibrary)
{
    TDatabase connection;
    SetUpFirebirdConnection(connection, {"127.0.0.1/3050:C:\\Dados\\Vestra.fdb", "SYSDBA", "secret", ""});
    try {
        connection.setConnected(true);
        FAIL() << "connected without a Firebird client";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("fbclient.dll"), std::string::npos) << e.Message();
        EXPECT_NE(e.Message().find("gds32.dll"), std::string::npos) << e.Message();
        EXPECT_EQ(e.Message().find("secret"), std::string::npos) << "the password is never shown";
    }
    EXPECT_FALSE(connection.Connected());
}
