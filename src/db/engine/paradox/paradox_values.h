// A field's bytes in a record and the Value the engine hands out for them,
// both ways. Blob fields (memo, formatted memo, BLOb) hold a leader and a
// pointer into the .MB file: the BlobSource reads what the pointer names,
// the BlobSink stores what the leader cannot hold.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/engine/paradox/paradox_format.h"
#include "db/engine/value.h"

namespace paradox {

class BlobSource {
public:
    virtual ~BlobSource() = default;
    // The value behind a blob field's pointer; raises EDatabaseError when
    // the blob file does not hold it.
    virtual std::string read(std::uint32_t place, std::uint32_t length, unsigned modification) = 0;
};

class BlobSink {
public:
    virtual ~BlobSink() = default;
    // Stores a value and returns its place (offset and index) and the
    // modification number written with it.
    virtual std::pair<std::uint32_t, unsigned> write(const std::string& value) = 0;
};

// Days of 1 January of year 1 (day 1) to `year-month-day`, and back.
long DaysFromCivil(int year, int month, int day);
void CivilFromDays(long days, int& year, int& month, int& day);

// The value of a field; the caller has checked that `data` holds the
// field's bytes. Raises EDatabaseError on bytes that hold no value.
Value DecodeField(const ParadoxField& field, const char* data, int codePage, BlobSource* blobs);

// Fills the field's bytes (zero for null). Raises EDatabaseError naming
// table, column and type when the value does not fit.
void EncodeField(const std::string& table, const ParadoxField& field, const Value& value, char* data,
                 int codePage, BlobSink* blobs);

} // namespace paradox
