// The byte-level vocabulary of the Paradox files, from the published
// descriptions of the format: control structures (headers, block headers,
// blob pointers) are little-endian; numbers inside records are big-endian
// with the sign bit inverted, so that a record of zero bytes is all blanks
// and records sort by their bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "db/engine/paradox/paradox_table.h"

namespace paradox {

// Offsets in the header common to every file (.db, .PX, .Xnn, .Ynn).
namespace at {
constexpr std::size_t recordSize = 0x00, headerSize = 0x02, fileType = 0x04, blockCode = 0x05, records = 0x06,
                      nextBlock = 0x0A, fileBlocks = 0x0C, firstBlock = 0x0E, lastBlock = 0x10,
                      changes12 = 0x12, modified1 = 0x14, indexField = 0x15, indexRoot = 0x1E,
                      indexLevels = 0x20, fields = 0x21, keyFields = 0x23, encryption1 = 0x25,
                      sortOrder = 0x29, modified2 = 0x2A, indexChanges = 0x2C, changeCount1 = 0x2D,
                      changeCount2 = 0x2E, writeProtected = 0x38, version = 0x39, maxBlocks = 0x3A,
                      auxPasswords = 0x3D, autoInc = 0x49, firstFree = 0x4D, indexUpdate = 0x4F,
                      realHeaderSize = 0x51;
// The part of data files of version 4 and later.
constexpr std::size_t versionWord1 = 0x58, versionWord2 = 0x5A, encryption2 = 0x5C, updateTime = 0x60,
                      hiFieldId = 0x64, hiFieldIdInfo = 0x66, sometimesFields = 0x68, codePage = 0x6A,
                      usedHeader = 0x6E;
} // namespace at

constexpr std::size_t kCommonHeaderBytes = 0x58;       // index files and 3.x tables: descriptors start here
constexpr std::size_t kDataHeaderBytes = 0x78;         // 4.x and later tables and .Xnn files
constexpr std::size_t kBlockHeaderBytes = 6;           // next, previous, offset of the last record
constexpr std::uint32_t kEncryptionMoved = 0xFF00FF00; // encryption1 when the word lies at 0x5C
constexpr int kMaxFields = 255;
constexpr int kMaxKeyFields = 16;
constexpr int kMaxFieldNameBytes = 25;
constexpr int kBcdBytes = 17;
constexpr int kBlobTailBytes = 10; // after a blob field's leader: place, length, modification

enum FileType : int {
    KeyedTable = 0,
    PrimaryIndex = 1,
    UnkeyedTable = 2,
    SecondaryData = 3,    // .Xnn, not maintained
    SecondaryIndex = 4,   // .Ynn
    SecondaryDataInc = 5, // .Xnn, maintained
    CompositeData = 6,    // .XGn, not maintained
    CompositeIndex = 7,   // .YGn
    CompositeDataInc = 8, // .XGn, maintained
};

inline bool HasFieldNames(int fileType)
{
    return fileType != PrimaryIndex && fileType != SecondaryIndex && fileType != CompositeIndex;
}

inline unsigned Get16(std::string_view s, std::size_t at)
{
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}
inline std::uint32_t Get32(std::string_view s, std::size_t at)
{
    return Get16(s, at) | static_cast<std::uint32_t>(Get16(s, at + 2)) << 16;
}
inline void Put16(std::string& s, std::size_t at, unsigned v)
{
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(std::string& s, std::size_t at, std::uint32_t v)
{
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
}
inline void Put16(char* p, unsigned v)
{
    p[0] = static_cast<char>(v & 0xFF);
    p[1] = static_cast<char>((v >> 8) & 0xFF);
}
inline void Put32(char* p, std::uint32_t v)
{
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// A 16-bit number of an index record (block number, count): big-endian,
// its top bit inverted.
inline unsigned GetIndexShort(const char* p)
{
    return (static_cast<unsigned char>(p[0]) << 8 | static_cast<unsigned char>(p[1])) ^ 0x8000;
}
inline void PutIndexShort(char* p, unsigned v)
{
    v = (v & 0xFFFF) ^ 0x8000;
    p[0] = static_cast<char>(v >> 8);
    p[1] = static_cast<char>(v & 0xFF);
}

// Block size in bytes of a header's block-size code (1 to 4: 1 to 4 KiB).
inline int BlockBytes(int code)
{
    return code * 0x400;
}

// The bytes a field takes in a record; -1 for a descriptor the format does
// not allow (a type unknown or a size outside the type's range). For BCD the
// descriptor's size byte is the number of decimals.
int FieldBytes(int type, int descriptorSize);
// The bytes of a type whose size is fixed (date, numbers, logical...).
int FixedBytes(ParadoxType type);
// The descriptor's size byte of a field.
int DescriptorSize(const ParadoxField& field);
// The letter the engine shows for a type ("A", "N", "+"...).
std::string TypeName(ParadoxType type);
// A field's type as declared: "A40", "N", "#2", "M10"...
std::string TypeLabel(const ParadoxField& field);
bool IsBlobType(ParadoxType type);

// Table name as errors name it: the file's name.
std::string TableNameOf(const std::string& path);

} // namespace paradox
