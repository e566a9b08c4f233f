// The Paradox field a column declared in SQL becomes, as the desktop
// engine's local SQL maps its types: CREATE TABLE and ALTER TABLE ADD run on
// the working copy of "Standard" with the catalogue's type texts, and the
// table files then get these fields.
#pragma once

#include <string>

#include "db/engine/paradox/paradox_table.h"

// Varchar/Char(n) alpha n (1 to 255), a longer one memo; Integer long; Smallint short;
// Float, Double Precision and Numeric number; Money money; Decimal(p,s) BCD
// with s decimals; Date, Time, TimeStamp; Boolean logical; Autoinc
// auto-increment; Blob and Memo memo. Letter case is ignored. Raises
// EDatabaseError naming table, column and type for any other type.
ParadoxField ParadoxFieldFor(const std::string& table, const std::string& column, const std::string& type);
