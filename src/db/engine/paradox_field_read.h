// The value of one field of a Paradox record, as the engine hands it on (see
// ReadParadoxTable), and the table's texts in Windows-1252.
#pragma once

#include <string>

#include "db/engine/paradox_blob.h"
#include "db/engine/paradox_document.h"
#include "db/engine/value.h"

// A text of the table (alpha values, field names) in Windows-1252, from the
// code page the table's header names (0, none named, and 1252 pass as they
// are). The code page must have been checked with IsConvertibleToWin1252.
std::string ParadoxTextToWin1252(const std::string& text, int codePage);

// Whether ReadParadoxValue knows the field type: graphic and OLE fields it
// does not.
bool IsReadableParadoxType(char type);

// What the fields of one table's records are read with.
struct ParadoxRecordContext {
    ParadoxDocument& doc;
    int codePage;
    ParadoxBlobReader& blobs;
};

// Raises EDatabaseError when the field's bytes (or its .MB value) hold no
// value of its type.
Value ReadParadoxValue(ParadoxRecordContext& context, const pxfield_t& field, char* data);
