// The Linux side of firebird_client_win32.cpp: with a Firebird client at
// hand, a refused log-in never shows the password, and the right one
// connects. (No Windows client can be had here; the Windows side shows the
// error a connection gives without one.)
#include <gtest/gtest.h>

#include "connect_error.h"
#include "db/engine/database.h"
#include "firebird_db.h"

namespace {

TEST(Connection, FirebirdRefusalNeverShowsThePassword)
{
    const FirebirdTestDatabase fb = CreateFirebirdTestDatabase();
    TDatabase database;
    SetUpFirebirdConnection(database, fb);
    database.Params.back() = "password=wrong-" + fb.password;
    const std::string message = connectError(database);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find(fb.password), std::string::npos) << message;

    SetUpFirebirdConnection(database, fb);
    database.setConnected(true);
    EXPECT_TRUE(database.Connected());
}

} // namespace
