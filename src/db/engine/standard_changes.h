// What writing back the local tables would change, for support's dry run
// (atv standard-try); the driver itself is in standard_driver.h.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class Driver;

// What saving would change in one table.
struct TTableChange {
    std::string table;
    bool created = false;
    std::vector<std::string> addedColumns;
    std::size_t rowsChanged = 0; // inserted, altered and deleted
};

// The tables the driver's SaveChanges would write, in name order; none for
// a driver that is not the local tables'.
std::vector<TTableChange> PendingTableChanges(Driver& driver);
