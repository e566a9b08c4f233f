// The directory of an open archive: finding the end record (and the Zip64
// records), reading the central directory, locating where the archive
// starts inside its file, and the repair scan for archives whose directory
// is gone. Everything is read once, when the archive is opened: the records
// and each entry's local header, never an entry's data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "zip/zip_dir_array.h"
#include "zip/zip_records.h"

class TFileStream;

// Searches the last 65600 bytes for the end record whose comment reaches
// exactly the end of the file.
std::optional<TEndRecord> FindEndRecord(TFileStream& stream);

class TZipDirManager {
public:
    // The stream stays owned by the caller. A new archive starts empty.
    TZipDirManager(TFileStream& stream, bool isNew);

    // Reads the directory the end record describes, or rebuilds it from the
    // local headers when the file has none (end is empty). oemNames converts
    // names from the OEM code page. Then every entry's local header and data
    // are checked against the file (CheckEntryPlaces), so that extraction
    // can trust them.
    void ReadDirectory(const std::optional<TEndRecord>& end, bool oemNames);

    bool IsNew() const { return isNew_; }
    bool HasZip64() const { return Zip64EndRecord.has_value(); }

    TZipDirArray Items;
    std::string Comment;
    std::optional<TEndRecord> EndRecord;
    std::optional<TZip64EndRecord> Zip64EndRecord;
    std::uint64_t StartOffset = 0;

private:
    // The position the central directory ends at: the end record's, or the
    // Zip64 end record's when the locator names one.
    std::int64_t readZip64Records(const TEndRecord& end);
    void readEntries(std::int64_t start, std::uint64_t count, bool oemNames);
    void findStartOffset(const TEndRecord& end, std::int64_t workingEnd);
    void correctOffsets();
    void repairScan(bool oemNames);
    void addRepairEntry(std::int64_t position, bool oemNames);

    TFileStream& stream_;
    bool isNew_;
};

// Reads the extra field into the entry's blocks, taking the Zip64 values
// where the 32-bit header fields call for them.
void ReadExtraField(TDirItem& item, const std::string& extra);
