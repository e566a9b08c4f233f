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

template <class Work> void InOneTransaction(TDatabase& database, Work&& work)
{
    if (database.InTransaction()) {
        const std::string mark = database.Savepoint();
        try {
            work();
        } catch (...) {
            try {
                database.RollbackToSavepoint(mark);
            } catch (const Exception&) {
                // The work's own error is the one worth reporting.
            }
            throw;
        }
        database.ReleaseSavepoint(mark);
        return;
    }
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

template <class Work> void InOneUnit(TDatabase& database, Work&& work)
{
    if (database.InTransaction()) {
        work();
        return;
    }
    database.StartTransaction();
    try {
        work();
    } catch (...) {
        try {
            database.Commit();
        } catch (const Exception&) {
            try {
                database.Rollback();
            } catch (const Exception&) {
                // Nothing more can be done for the unit; its error is reported.
            }
        }
        throw;
    }
    database.Commit();
}
