// The message of a connection that must fail; a failure of the test when
// it connects, or when the connection stays open after the error.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "db/engine/database.h"

inline std::string connectError(TDatabase& database)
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
