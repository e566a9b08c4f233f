// The field declarations of a Paradox table as the atv tool writes them in a
// CSV header, NAME:TYPE with a trailing '*' for a key field:
//   A<1-255> alpha of that length   N number   $ money   S short   I long
//   D date   L logical   T time   @ timestamp
//   #<0-32> BCD with that many decimals
//   M<1-240> memo keeping that many bytes in the record (the rest in .MB)
// "atv paradox-dump" also shows + (autoincrement), and ? for a type it has
// no letter for.
#pragma once

#include <string>
#include <vector>

#include "db/engine/paradox_file.h"

// Raises EDatabaseError on a declaration outside the grammar.
ParadoxField ParseFieldDeclaration(const std::string& declaration, bool* key = nullptr);
std::string FieldDeclaration(const ParadoxField& field, bool key = false);

// WriteParadoxTable from declarations and rows of Windows-1252 texts (an
// empty text is null). Key fields must come first.
void WriteParadoxTableFromText(const std::string& path, const std::vector<std::string>& declarations,
                               const std::vector<std::vector<std::string>>& rows);
