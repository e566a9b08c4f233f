// One catalogue table's rows, as the catalogue loop reads them once for the
// creation and the column synchronisation of that table.
#pragma once

#include <string>
#include <vector>

struct CatalogueColumn {
    std::string Campo;
    std::string Tipo; // as stored, before any mapping
};

using CatalogueColumns = std::vector<CatalogueColumn>;
