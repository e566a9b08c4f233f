// The fixed sequence of data corrections that follows the catalogue loop:
// defaults for columns still null, tax rate and code fixes, SQL Server
// column changes, default state tax rows, the reference-data imports for
// empty tables and, last, the tax table migration. CorrigirDados itself is
// declared with the schema check (schema_check.h).
#pragma once

#include <chrono>
#include <functional>

// The workstation's date, read by the one correction that only applies
// before a cut-off day; tests replace it to stand on either side.
using DateSource = std::function<std::chrono::year_month_day()>;
DateSource& CorrectionsToday();
