// The field declarations of a Paradox table as the atv tool writes them in a
// CSV header, NAME:TYPE with a trailing '*' for a key field:
//   A<1-255> alpha of that length   N number   $ money   S short   I long
//   D date   L logical   T time   @ timestamp   + auto-increment
//   #<0-32> BCD with that many decimals   Y<1-255> bytes
//   M<1-240> memo, F<1-240> formatted memo, B<0-240> BLOb, G<0-240>
//   graphic, O<0-240> OLE: the leader kept in the record (the rest in .MB)
#pragma once

#include <string>
#include <vector>

#include "db/engine/paradox/paradox_table.h"

// Raises EDatabaseError on a declaration outside the grammar.
ParadoxField ParseFieldDeclaration(const std::string& declaration, bool* key = nullptr);
std::string FieldDeclaration(const ParadoxField& field, bool key = false);

// A value as text that WriteParadoxTableFromText stores as the same bytes:
// numbers with as many digits as they need to read back exactly, BCD with
// the field's decimals; other values as Value::asString gives them.
std::string FieldText(const ParadoxField& field, const Value& value);

// A new table from declarations and rows of Windows-1252 texts (an empty
// text is null, an alpha text longer than its field is cut to it), written
// through ParadoxTableWriter with the settings of the folder's tables; the
// rows are sorted into key order first. Key fields must come first. The
// files are written under temporary names and put in place only when all
// are complete.
void WriteParadoxTableFromText(const std::string& path, const std::vector<std::string>& declarations,
                               const std::vector<std::vector<std::string>>& rows);
