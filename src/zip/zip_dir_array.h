// The archive's directory: entries in central-directory order. Growing
// doubles its step (500 up to 10000) so that a large directory costs few
// reallocations while a small one stays small.
#pragma once

#include <cstddef>
#include <vector>

#include "zip/zip_types.h"

class TZipDirArray {
public:
    std::size_t Count() const { return items_.size(); }
    std::size_t Capacity() const { return items_.capacity(); }
    // Growing appends cleared entries; 0 releases everything.
    void SetCount(std::size_t count);
    TDirItem& Append(TDirItem item);
    // Raises EZipException native error 1 outside 0..Count()-1.
    TDirItem& operator[](std::size_t index);
    const TDirItem& operator[](std::size_t index) const;

    auto begin() { return items_.begin(); }
    auto end() { return items_.end(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    void reserveFor(std::size_t count);

    std::vector<TDirItem> items_;
    std::size_t step_ = 250;
};
