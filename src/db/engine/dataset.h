// What queries and tables share: an open result with its fields and a
// current row. After opening, the first row is current; Eof is true at once
// on an empty result and after Next has passed the last row. Field names
// match without regard to letter case.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "db/engine/field.h"
#include "db/engine/value.h"

class Driver;

// Rows handed to a dataset a batch at a time, so that walking a big table
// never holds it whole.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The rows following those already given, in order; none after the last.
    virtual std::vector<std::vector<Value>> nextRows() = 0;
};

class TDataSet {
public:
    TDataSet() = default;
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    bool Active() const { return active_; }
    void Close();
    bool Eof();
    void Next();

    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const;
    std::string FieldName(int index) const { return Fields(index)->FieldName; }
    // Raises EDatabaseError when there is no such field.
    TField& FieldByName(const std::string& name) const;
    TField* FindField(const std::string& name) const;

    // For TField: the current row's value, or the row being inserted.
    const Value& value(int index);
    void setValue(int index, Value value);

protected:
    // Opens on these columns; rows come now or, with loadRows, on first need.
    void open(const std::vector<std::string>& columns);
    void setRows(std::vector<std::vector<Value>> rows);
    // The rows come from the source as the current row moves on; the
    // batch is the first of them.
    void setRows(std::vector<std::vector<Value>> batch, std::unique_ptr<RowSource> source);
    virtual void loadRows() {}
    // The rows are read again when next needed.
    void forgetRows();
    void requireActive(const char* operation) const;

    bool inserting_ = false;
    std::vector<Value> buffer_; // the row being inserted
    std::vector<bool> assigned_;

private:
    void ensureRows();
    // Past the batch's last row, the source's next batch (if any) is taken.
    void ensureCurrent();

    bool active_ = false;
    bool rowsLoaded_ = false;
    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<std::vector<Value>> rows_; // all of them, or the source's current batch
    std::unique_ptr<RowSource> source_;
    std::size_t current_ = 0;
};
