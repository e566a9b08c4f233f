// TTable: one table of a connection (or, with an empty DatabaseName, a
// Paradox table of the working directory), read in the order of
// IndexFieldNames (field names separated by ';') and written a row at a time
// with Insert, field assignment and Post. Opening reads the columns; the
// rows are read when first needed, so opening a big table only to look at
// its columns stays cheap.
#pragma once

#include <string>

#include "db/engine/dataset.h"

class TTable : public TDataSet {
public:
    std::string DatabaseName;
    std::string TableName;
    std::string IndexFieldNames;

    void Open();
    // Deletes every row of the table.
    void EmptyTable();
    // Starts a new row: every field null until assigned.
    void Insert();
    // Stores the new row; the fields assigned are written, the others get
    // the table's default.
    void Post();
    void Cancel();

protected:
    void loadRows() override;

private:
    std::vector<std::string> postColumns_;
    std::vector<Value> postValues_;
};
