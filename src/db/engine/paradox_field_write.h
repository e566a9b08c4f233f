// One value put into its field of a Paradox record being built, in the
// forms ReadParadoxValue gives them back (numbers may also come as text,
// logicals as T/F, True/False or 1/0).
#pragma once

#include "db/engine/paradox_blob.h"
#include "db/engine/paradox_document.h"
#include "db/engine/paradox_file.h"
#include "db/engine/value.h"

// A null value leaves the field's bytes zero; memo text that its leader
// cannot hold goes to blobs. Dates are "YYYY-MM-DD", times "HH:MM:SS",
// timestamps both with a blank between. Raises EDatabaseError on a value
// that does not fit the field's type.
void PutParadoxValue(pxdoc_t* px, const ParadoxField& field, char* data, const Value& value,
                     ParadoxBlobWriter& blobs);
