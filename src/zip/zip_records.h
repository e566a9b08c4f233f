// The records of a ZIP file as laid out on disk, each parsed from its bytes
// into a named structure: the local header before each entry's data, the
// central header of each directory entry, the end record and the two Zip64
// records that stand in for it when its fields overflow.
#pragma once

#include <cstdint>
#include <string>

// Record signatures.
inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034B50;
inline constexpr std::uint32_t kCentralHeaderSignature = 0x02014B50;
inline constexpr std::uint32_t kEndRecordSignature = 0x06054B50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064B50;
inline constexpr std::uint32_t kZip64EndRecordSignature = 0x06064B50;
inline constexpr std::uint32_t kDataDescriptorSignature = 0x08074B50;

// Sizes of the fixed parts.
inline constexpr int kCentralHeaderSize = 46;
inline constexpr int kLocalHeaderSize = 30;
inline constexpr int kEndRecordSize = 22;
inline constexpr int kZip64LocatorSize = 20;
inline constexpr int kZip64EndRecordSize = 56;

// The 46-byte fixed part of a central file header.
struct TCentralHeader {
    std::uint32_t signature = 0;
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0; // bit 0 encrypted, bit 3 data descriptor
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;
    std::uint16_t commentLength = 0;
    std::uint16_t diskNumberStart = 0;
    std::uint16_t internalAttributes = 0;
    std::uint32_t externalAttributes = 0;
    std::uint32_t localHeaderOffset = 0;
};

// The 30-byte fixed part of a local file header; its name and extra field
// follow, then the entry's data.
struct TLocalHeader {
    std::uint32_t signature = 0;
    std::uint16_t versionNeeded = 0;
    std::uint16_t flags = 0;
    std::uint16_t method = 0;
    std::uint16_t dosTime = 0;
    std::uint16_t dosDate = 0;
    std::uint32_t crc32 = 0;
    std::uint32_t compressedSize = 0;
    std::uint32_t uncompressedSize = 0;
    std::uint16_t nameLength = 0;
    std::uint16_t extraLength = 0;

    // Bytes from the header's first byte to the entry's data.
    std::uint64_t Length() const { return std::uint64_t(kLocalHeaderSize) + nameLength + extraLength; }
};

// The end of central directory record, with where it was found and the
// archive comment that follows it.
struct TEndRecord {
    std::uint16_t diskNumber = 0;
    std::uint16_t directoryDisk = 0;
    std::uint16_t diskEntries = 0;
    std::uint16_t totalEntries = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
    std::uint16_t commentLength = 0;
    std::int64_t position = 0;
    std::string comment;
};

// The Zip64 end of central directory locator, just before the end record.
struct TZip64Locator {
    std::uint32_t signature = 0;
    std::uint32_t endRecordDisk = 0;
    std::uint64_t endRecordOffset = 0;
    std::uint32_t totalDisks = 0;
};

// The Zip64 end of central directory record (its fixed part).
struct TZip64EndRecord {
    std::uint32_t signature = 0;
    std::uint64_t recordSize = 0;
    std::uint16_t versionMadeBy = 0;
    std::uint16_t versionNeeded = 0;
    std::uint32_t diskNumber = 0;
    std::uint32_t directoryDisk = 0;
    std::uint64_t diskEntries = 0;
    std::uint64_t totalEntries = 0;
    std::uint64_t directorySize = 0;
    std::uint64_t directoryOffset = 0;
};

// Each parser reads its record's fixed part from p, which must hold that many
// bytes; the signature is taken as found, for the caller to compare.
TCentralHeader ParseCentralHeader(const unsigned char* p);
TLocalHeader ParseLocalHeader(const unsigned char* p);
// Fills every field but position and comment.
TEndRecord ParseEndRecord(const unsigned char* p);
TZip64Locator ParseZip64Locator(const unsigned char* p);
TZip64EndRecord ParseZip64EndRecord(const unsigned char* p);
