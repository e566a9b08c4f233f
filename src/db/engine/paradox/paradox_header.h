// The header of a Paradox file, read and checked once when the file is
// opened: every count, size, type and offset it gives is checked against the
// others and against the file's size, so that nothing read afterwards can
// fall outside the file or the record. A header that fails raises
// EDatabaseError naming the file and the fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/engine/paradox/paradox_format.h"

namespace paradox {

struct Header {
    std::string bytes; // the whole header block, as stored
    std::string file;  // the file's name, for errors
    int recordSize = 0;
    int headerSize = 0;
    int fileType = 0;
    int blockCode = 0;
    int blockSize = 0;
    std::uint32_t records = 0;
    int fileBlocks = 0;
    int firstBlock = 0;
    int lastBlock = 0;
    int keyFields = 0;
    int version = 0; // the file version byte
    std::uint32_t encryption = 0;
    int sortOrder = 0;
    std::string sortOrderName;
    int codePage = 0;
    std::int32_t autoInc = 0;
    int indexRoot = 0;                // index files
    int indexLevels = 0;              // index files
    std::vector<ParadoxField> fields; // names in Windows-1252
    std::vector<std::string> storedNames;
    std::vector<int> offsets; // of each field in the record

    // Where the variable part lies, for a rewrite that appends fields.
    std::size_t descriptorsAt = 0;
    std::size_t tableNameBytes = 0;
    std::size_t namesAt = 0;     // field names (files that have them)
    std::size_t cryptInfoAt = 0; // after the names
    std::size_t cryptInfoBytes = 0;
    std::size_t numbersAt = 0; // field numbers
    std::size_t sortNameAt = 0;
    std::size_t variableEnd = 0; // after the sort order's name

    bool isTable() const { return fileType == KeyedTable || fileType == UnkeyedTable; }
    bool hasDataHeader() const { return descriptorsAt == kDataHeaderBytes; }
    std::string table() const { return file; }
};

[[noreturn]] void Damaged(const std::string& file, const std::string& fault);

// Reads and checks the header of `bytes` (the file's first bytes, at least
// the header's size when the file has them) of a file of `fileSize` bytes.
Header ParseHeader(const std::string& file, std::string bytes, std::uint64_t fileSize);

// The number of bytes of the header that ParseHeader needs first.
constexpr std::size_t kHeaderProbeBytes = 0x78;

// Text of the table's code page in Windows-1252 and back (letters the code
// page lacks become '?').
std::string ToWin1252(const std::string& text, int codePage);
std::string FromWin1252(const std::string& text, int codePage);

} // namespace paradox
