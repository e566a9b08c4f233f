// The configured database type, "Standard", "Interbase" or "MSSQL": set once
// when the window is created, read by the schema check to choose between SQL
// dialects. Every test of it is an exact, case-sensitive comparison.
#pragma once

#include <string>

inline std::string TipoBanco;
