// What a ParadoxTemplate holds: the table a rewrite replaces (its path and
// checked header), or the settings of a new table.
#pragma once

#include <optional>
#include <string>

#include "db/engine/paradox/paradox_header.h"
#include "db/engine/paradox/paradox_table.h"

struct ParadoxTemplate::State {
    std::string dbPath;                    // the table replaced; empty for a new one
    std::optional<paradox::Header> header; // its header, as read
    // A new table's settings (an existing one's are in its header).
    int blockCode = 2;
    int codePage = 1252;
    int sortOrder = 0;
    std::string sortOrderName = "ascii";

    int tableCodePage() const { return header ? header->codePage : codePage; }
    int tableSortOrder() const { return header ? header->sortOrder : sortOrder; }
    std::string tableSortOrderName() const { return header ? header->sortOrderName : sortOrderName; }
};
