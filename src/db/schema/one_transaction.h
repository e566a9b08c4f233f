// The units the schema check's work is grouped into, so that a kill at any
// point leaves each unit either done or not begun, and the next run finishes
// the job.
//
// InOneTransaction: work that takes effect whole or not at all. The
// reference imports, the tax conversions and the default state rows are
// skipped on later runs once their target has rows, so a half-done one would
// never be repeated. Inside a unit already open (the corrections) it is a
// savepoint of that unit: a failure undoes only this work.
//
// InOneUnit: a stretch of the check whose statements are committed together
// (the catalogue loop, the corrections) instead of each alone, which would
// cost one disk sync per statement. An error still ends the check with what
// was done before it kept, as when each statement committed alone: the unit
// is committed and the error goes on. Only a kill leaves none of it, and
// every step of these stretches is safe to repeat.
#pragma once

#include "db/engine/database.h"

namespace one_transaction_detail {

// Runs work; when it fails, ends what was begun with onFailure, whose own
// failure is dropped: the work's error is the one worth reporting.
template <class Work, class OnFailure> void Guarded(Work&& work, OnFailure&& onFailure)
{
    try {
        work();
    } catch (...) {
        try {
            onFailure();
        } catch (const Exception&) {
        }
        throw;
    }
}

} // namespace one_transaction_detail

template <class Work> void InOneTransaction(TDatabase& database, Work&& work)
{
    using one_transaction_detail::Guarded;
    if (database.InTransaction()) {
        const std::string mark = database.Savepoint();
        Guarded(work, [&] {
            database.RollbackToSavepoint(mark);
            database.ReleaseSavepoint(mark);
        });
        database.ReleaseSavepoint(mark);
        return;
    }
    database.StartTransaction();
    Guarded(work, [&] { database.Rollback(); });
    database.Commit();
}

// Inside a unit: what it did so far takes effect, and it goes on in a new
// transaction.
inline void CommitSoFar(TDatabase& database)
{
    if (!database.InTransaction()) return;
    database.Commit();
    database.StartTransaction();
}

template <class Work> void InOneUnit(TDatabase& database, Work&& work)
{
    using one_transaction_detail::Guarded;
    if (database.InTransaction()) {
        work();
        return;
    }
    database.StartTransaction();
    Guarded(work, [&] { Guarded([&] { database.Commit(); }, [&] { database.Rollback(); }); });
    database.Commit();
}
