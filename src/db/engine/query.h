// TQuery: a statement on a connection (DatabaseName names a TDatabase; an
// empty one means the Paradox tables of the working directory). The text is
// given line by line in SQL and reaches the engine with the lines joined by
// CR LF; changing it closes an open query. Texts are sent as they are, no
// parameters are bound.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "db/engine/dataset.h"

class TStrings {
public:
    void Clear();
    void Add(const std::string& line);
    // The lines joined by CR LF.
    std::string Text() const;
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::string& operator[](int index) const { return lines_.at(index); }

    std::function<void()> OnChange;

private:
    std::vector<std::string> lines_;
};

class TQuery : public TDataSet {
public:
    TQuery();

    std::string DatabaseName;
    TStrings SQL;

    // Runs a statement that returns no rows.
    void ExecSQL();
    // Runs a row-returning statement; its first row is current.
    void Open();
};
