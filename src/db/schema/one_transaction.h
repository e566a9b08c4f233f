// A unit of work that either takes effect whole or not at all. The reference
// imports and the tax conversions are skipped on later runs once their target
// has rows, so a half-done one would never be repeated: each runs in its own
// transaction, rolled back when it fails.
#pragma once

#include "db/engine/database.h"

template <class Work>
void InOneTransaction(TDatabase& database, Work&& work)
{
    database.StartTransaction();
    try {
        work();
    } catch (...) {
        try {
            database.Rollback();
        } catch (const Exception&) {
            // The work's own error is the one worth reporting.
        }
        throw;
    }
    database.Commit();
}
