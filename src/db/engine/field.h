// One column of an open query or table. Reading gives the current row's
// value (null when the result has no rows); assigning is allowed while a
// table is inserting a row.
#pragma once

#include <string>

class TDataSet;

class TField {
public:
    TField(TDataSet& owner, int index, std::string name)
        : FieldName(std::move(name)), owner_(owner), index_(index)
    {
    }

    const std::string FieldName;

    bool IsNull() const;
    // Null is "".
    std::string AsString() const;
    // Null is 0.
    double AsFloat() const;

    void setAsString(const std::string& value);
    void setAsString(std::string&& value);
    void setAsFloat(double value);

private:
    TDataSet& owner_;
    int index_;
};
