// Where the Paradox tables of the working directory are: their *.db files,
// found by table name without regard to letter case (packages from Windows
// may ship "VESTRA.DB" for the table Vestra).
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

// Every table file of the folder (Windows-1252; empty: the working
// directory) by upper-case table name.
std::map<std::string, std::filesystem::path> LocalTableFiles(const std::string& folder = "");

// The file of one table (name in Windows-1252), if the working directory has
// it.
std::optional<std::filesystem::path> FindLocalTableFile(const std::string& table);
