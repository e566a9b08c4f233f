// Paradox table files (.db) read and written with pxlib (reading in
// paradox_reader.cpp, writing in paradox_writer.cpp). A table is read into
// rows of Values, whole or a batch at a time: the reference tables can hold
// tens of thousands of rows. pxlib is used with its own code-page conversion off: the
// bytes of alpha and memo fields are converted here from the table's code
// page (1252, or the DOS 437, 850 or 860 of older tables) to Windows-1252;
// a table in any other code page is refused rather than read wrongly.
#pragma once

#include <cstddef>
#include <memory>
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

// A table's rows a batch at a time, with the values ReadParadoxTable gives,
// in the order of the file's list of data blocks (a keyed table's key
// order). The file stays open and each data block is read when its records
// are wanted, so what is held does not grow with the table; a table whose
// blocks cannot be walked so (an encrypted one) is read into memory whole.
// Raises as ReadParadoxTable does: on opening for the file and its field
// types, on reading for a value.
class ParadoxRowReader {
public:
    explicit ParadoxRowReader(const std::string& path);
    ~ParadoxRowReader();
    ParadoxRowReader(const ParadoxRowReader&) = delete;
    ParadoxRowReader& operator=(const ParadoxRowReader&) = delete;

    const std::vector<ParadoxField>& fields() const;
    int keyFields() const;
    // Up to `count` rows following those already read; none past the last.
    // With `columns`, only those fields are read and the others are null.
    std::vector<std::vector<Value>> next(std::size_t count,
                                         const std::vector<std::size_t>* columns = nullptr);
    // The next read starts again at the first row.
    void rewind();

private:
    struct State;
    std::unique_ptr<State> state_;
};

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
