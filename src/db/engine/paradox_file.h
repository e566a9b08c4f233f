// Paradox table files (.db) read and written with pxlib (reading in
// paradox_reader.cpp, writing in paradox_writer.cpp). A table is read whole
// into rows of Values: the local tables are small catalogue and reference
// tables. pxlib is used with its own code-page conversion off: the
// bytes of alpha and memo fields are converted here from the table's code
// page (1252, or the DOS 437, 850 or 860 of older tables) to Windows-1252;
// a table in any other code page is refused rather than read wrongly.
#pragma once

#include <string>
#include <vector>

#include "db/engine/value.h"

struct ParadoxField {
    std::string name;
    char type = 0;    // a pxlib field type (pxfAlpha, pxfNumber, ...)
    int size = 0;     // bytes in the record; the length of an alpha field
    int decimals = 0; // digits after the point of a BCD field
};

struct ParadoxTable {
    std::vector<ParadoxField> fields;
    int keyFields = 0; // the first keyFields fields form the primary key
    std::vector<std::vector<Value>> rows;
};

// Values as read: alpha, time and BCD as text (an empty alpha is null, as in
// the file format; a BCD value exactly as stored, "12.50" with two
// decimals); short, long, autoincrement, number and money as numbers; dates
// as "YYYY-MM-DD", timestamps as "YYYY-MM-DD HH:MM:SS"; logical fields as
// "True" or "False"; memo and formatted memo fields as text from the
// table's .MB file; BLOb and bytes fields as their bytes. Raises
// EDatabaseError when the file cannot be read, and naming the table and the
// field when a field's type (graphic, OLE) or value cannot be read.
ParadoxTable ReadParadoxTable(const std::string& path);
// Only the fields of the table's header: no record is read.
std::vector<ParadoxField> ReadParadoxFields(const std::string& path);

// Creates the table file in one go: it is written beside its place under
// another name and renamed over it only when complete, so a failure leaves
// no half-written table. The first keyFields fields form the primary key;
// rows are then stored in key order and the .PX index is written beside.
// Values are taken as ReadParadoxTable gives them (numbers may also come as
// text, logicals as T/F, True/False or 1/0); an alpha value longer than its
// field is cut; memo values longer than their leader go to a .MB file
// written beside. Raises EDatabaseError on a value that does not fit its
// type.
void WriteParadoxTable(const std::string& path, const std::vector<ParadoxField>& fields, int keyFields,
                       std::vector<std::vector<Value>> rows);
