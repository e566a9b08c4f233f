// The directory of an open archive: finding the end record (and the Zip64
// records), reading the central directory, locating where the archive
// starts inside its file, and the repair scan for archives whose directory
// is gone. Everything is read once, when the archive is opened; entry data
// is never touched here.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "zip/zip_dir_array.h"

class TFileStream;

class TZipDirManager {
public:
    // The stream stays owned by the caller. A new archive starts empty.
    TZipDirManager(TFileStream& stream, bool isNew);

    // Searches the last 65600 bytes for the end record whose comment reaches
    // exactly the end of the file; keeps it and the archive comment.
    bool FindEndRecord();
    // Reads the directory, or rebuilds it from the local headers when the
    // file has no usable end record. oemNames converts names from the OEM
    // code page.
    void ReadDirectory(bool oemNames);

    bool IsNew() const { return isNew_; }
    std::uint16_t EndRecordDiskNumber() const;

    TZipDirArray Items;
    std::string Comment;
    std::array<unsigned char, 22> EndRecord{};
    std::array<unsigned char, 20> Zip64Locator{};
    std::array<unsigned char, 56> Zip64EndRecord{};
    bool HasZip64 = false;
    std::uint64_t StartOffset = 0;

private:
    void readZip64Records(std::int64_t& workingEnd);
    void readEntries(std::int64_t start, std::uint64_t count, bool oemNames);
    void findStartOffset(std::int64_t workingEnd);
    void correctOffsets();
    void repairScan(bool oemNames);
    void addRepairEntry(std::int64_t position, bool oemNames);

    TFileStream& stream_;
    bool isNew_;
    std::int64_t endRecordPosition_ = -1;
};

// Reads the extra field into the entry's blocks, taking the Zip64 values
// where the 32-bit header fields call for them.
void ReadExtraField(TDirItem& item, const std::string& extra);
