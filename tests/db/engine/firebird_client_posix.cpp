// The Linux side of firebird_client_win32.cpp: with a Firebird client at
// hand, a refused log-in never shows the password, and the right one
// connects. (No Windows client can be had here; the Windows side shows the
// error a connection gives without one.)
#include <gtest/gtest.h>

#include "db/engine/database.h"
#include "firebird_db.h"

namespace {

std::string connectError(TDatabase& database)
{
    try {
        database.setConnected(true);
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(database.Connected());
        return e.Message();
    }
    ADD_FAILURE() << "connected";
    return "";
}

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
