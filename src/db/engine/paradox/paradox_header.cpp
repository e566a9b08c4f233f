/*
 * Decodes and checks the header shared by tables and index files. ParseHeader reads the counters,
 * block size, version, field descriptors, stored names, encryption word, code page and sort-order
 * name into a Header. It rejects any value the later reads would trust, throwing through Damaged.
 * ToWin1252 and FromWin1252 convert text between a table's code page and Windows-1252. The reverse
 * direction uses a table built on first use for each code page and kept behind a mutex.
 */
#include "db/engine/paradox/paradox_header.h"

#include <array>
#include <map>
#include <mutex>

#include "db/engine/database.h"
#include "platform/codepage.h"

namespace paradox {

namespace {

// The table-name area takes 79 bytes, and 261 from version 12.
constexpr std::size_t kTableNameBytes = 79;
constexpr std::size_t kLongTableNameBytes = 261; // version 7 tables
constexpr int kLongNameVersion = 12;
constexpr std::size_t kNamePointerBytes = 4;

// Reads the word as signed, so 0xFFFF becomes -1 and fails the count checks instead of passing as
// 65535.
int signed16(unsigned v)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
}

// What lies after the field names of an encrypted table before the field
// numbers: the descriptions disagree (nothing, a byte per field, 256 bytes
// with auxiliary passwords), so the numbers themselves (1, 2, 3...) tell.
bool fieldNumbersAt(const std::string& bytes, std::size_t at, int fields, std::size_t limit)
{
    // The numbers must lie wholly inside the header.
    if (at + 2 * static_cast<std::size_t>(fields) > limit) return false;
    for (int i = 0; i < fields; ++i)
        if (Get16(bytes, at + 2 * i) != static_cast<unsigned>(i + 1)) return false;
    return true;
}

// Tries the field numbers right after the names, then one byte per field later, then 256 bytes
// later. For 3 fields with names ending at 0x200, it tries 0x200, 0x203 and 0x300. The
// NUL-terminated sort-order name follows the 2-byte numbers; if it has no NUL before the header's
// end, numbersAt and sortNameAt are reset to 0.
void locateSortOrder(Header& h, std::size_t afterNames, int fields)
{
    const std::size_t limit = h.bytes.size();
    std::size_t extra = 0;
    for (const std::size_t candidate : {std::size_t{0}, static_cast<std::size_t>(fields), std::size_t{256}})
        if (fieldNumbersAt(h.bytes, afterNames + candidate, fields, limit)) {
            extra = candidate;
            h.numbersAt = afterNames + candidate;
            break;
        }
    // numbersAt is still 0 when no candidate matched.
    if (h.numbersAt == 0) return; // not where the descriptions put it: the header is kept as it is
    h.cryptInfoAt = afterNames;
    h.cryptInfoBytes = extra;
    h.sortNameAt = h.numbersAt + 2 * fields;
    std::size_t end = h.sortNameAt;
    while (end < limit && h.bytes[end] != '\0')
        ++end;
    if (end == limit) {
        h.numbersAt = h.sortNameAt = 0;
        return;
    }
    h.sortOrderName = h.bytes.substr(h.sortNameAt, end - h.sortNameAt);
    h.variableEnd = end + 1;
}

} // namespace

// Always throws, so callers never continue after it.
void Damaged(const std::string& file, const std::string& fault)
{
    throw EDatabaseError("Table " + file + " is damaged: " + fault);
}

// `bytes` may run past the header and is cut to the header size; `fileSize` bounds the header and
// the blocks.
Header ParseHeader(const std::string& file, std::string bytes, std::uint64_t fileSize)
{
    Header h;
    h.file = file;
    const auto fail = [&](const std::string& fault) { Damaged(file, fault); };
    if (bytes.size() < kCommonHeaderBytes || fileSize < kCommonHeaderBytes)
        fail("the file is shorter than a table header");
    h.recordSize = static_cast<int>(Get16(bytes, at::recordSize));
    h.headerSize = static_cast<int>(Get16(bytes, at::headerSize));
    h.fileType = static_cast<unsigned char>(bytes[at::fileType]);
    h.blockCode = static_cast<unsigned char>(bytes[at::blockCode]);
    h.version = static_cast<unsigned char>(bytes[at::version]);
    // The header must hold at least the common part and fit in the file.
    if (h.headerSize < static_cast<int>(kCommonHeaderBytes) ||
        static_cast<std::uint64_t>(h.headerSize) > fileSize)
        fail("header size " + std::to_string(h.headerSize) + " outside the file");
    if (bytes.size() < static_cast<std::size_t>(h.headerSize)) fail("the header is cut short");
    // Later name searches stop at the header's end because the bytes are cut here.
    bytes.resize(h.headerSize);
    h.bytes = std::move(bytes);
    const std::string& b = h.bytes;
    if (h.fileType > CompositeDataInc) fail("unknown file type " + std::to_string(h.fileType));
    if (h.blockCode < 1 || h.blockCode > 4) fail("unknown block size code " + std::to_string(h.blockCode));
    // Codes 1 to 4 give blocks of 1024 to 4096 bytes.
    h.blockSize = BlockBytes(h.blockCode);
    if (h.version < 3 || h.version > 12) fail("unknown file version " + std::to_string(h.version));
    const int fields = signed16(Get16(b, at::fields));
    h.keyFields = signed16(Get16(b, at::keyFields));
    if (fields < 1 || fields > kMaxFields) fail("field count " + std::to_string(fields));
    if (h.keyFields < 0 || h.keyFields > fields) fail("key field count " + std::to_string(h.keyFields));
    // A keyed table needs 1 to 16 key fields; an unkeyed table needs none.
    if (h.fileType == KeyedTable && (h.keyFields < 1 || h.keyFields > kMaxKeyFields))
        fail("a keyed table with " + std::to_string(h.keyFields) + " key fields");
    if (h.fileType == UnkeyedTable && h.keyFields != 0) fail("an unkeyed table with key fields");

    const bool named = HasFieldNames(h.fileType);
    // Named files from version 5 on carry the longer data header, so their descriptors start at
    // 0x78; all other files start at 0x58.
    h.descriptorsAt = named && h.version >= 5 ? kDataHeaderBytes : kCommonHeaderBytes;
    const std::uint32_t word1 = Get32(b, at::encryption1);
    // When the word at 0x25 is the moved marker, the encryption word is read at 0x5C instead.
    h.encryption = h.hasDataHeader() && word1 == kEncryptionMoved ? Get32(b, at::encryption2) : word1;
    if (h.hasDataHeader()) h.codePage = static_cast<int>(Get16(b, at::codePage));
    h.sortOrder = static_cast<unsigned char>(b[at::sortOrder]);
    h.autoInc = static_cast<std::int32_t>(Get32(b, at::autoInc));
    h.records = Get32(b, at::records);
    h.fileBlocks = static_cast<int>(Get16(b, at::fileBlocks));
    h.firstBlock = static_cast<int>(Get16(b, at::firstBlock));
    h.lastBlock = static_cast<int>(Get16(b, at::lastBlock));
    h.indexRoot = static_cast<int>(Get16(b, at::indexRoot));
    h.indexLevels = static_cast<unsigned char>(b[at::indexLevels]);

    // Descriptors, then the table name's pointer, the names' pointers and
    // the table's name.
    std::size_t pos = h.descriptorsAt;
    if (pos + 2 * static_cast<std::size_t>(fields) > b.size()) fail("the field list passes the header");
    std::vector<std::pair<int, int>> descriptors;
    // Each descriptor is two bytes, a type and a size.
    for (int i = 0; i < fields; ++i, pos += 2)
        descriptors.emplace_back(static_cast<unsigned char>(b[pos]), static_cast<unsigned char>(b[pos + 1]));
    // Skips the table-name pointer, one pointer per field for named files, and the name area. With
    // 3 fields, a version below 12 and descriptors at 0x78, the names start at 0x78 + 6 + 4 + 12 +
    // 79 = 0xDD.
    pos += kNamePointerBytes;
    if (named) pos += kNamePointerBytes * fields;
    h.tableNameBytes = h.version >= kLongNameVersion ? kLongTableNameBytes : kTableNameBytes;
    pos += h.tableNameBytes;
    if (pos > b.size()) fail("the field list passes the header");
    if (named) {
        h.namesAt = pos;
        for (int i = 0; i < fields; ++i) {
            // Each name ends with a NUL; since the bytes stop at the header's end, a missing NUL
            // fails here.
            const std::size_t end = b.find('\0', pos);
            if (end == std::string::npos) fail("the field names pass the header");
            h.storedNames.push_back(b.substr(pos, end - pos));
            pos = end + 1;
        }
        locateSortOrder(h, pos, fields);
    }
    // Checked before any name is converted from the code page.
    if (h.codePage != 0 && !IsConvertibleToWin1252(h.codePage))
        throw EDatabaseError("Table " + file + " is in code page " + std::to_string(h.codePage) +
                             ", which cannot be read");

    int offset = 0;
    for (int i = 0; i < fields; ++i) {
        const auto [type, size] = descriptors[i];
        const std::string name =
            named ? ToWin1252(h.storedNames[i], h.codePage) : "key field " + std::to_string(i + 1);
        const int bytes = FieldBytes(type, size);
        if (bytes < 0)
            fail("field " + name + " has type " + std::to_string(type) + " with size " +
                 std::to_string(size));
        ParadoxField field{name, static_cast<ParadoxType>(type), bytes,
                           type == static_cast<int>(ParadoxType::Bcd) ? size : 0};
        h.fields.push_back(field);
        h.offsets.push_back(offset);
        offset += bytes;
    }
    const bool index = !named;
    // Key fields of 10 and 4 bytes give a 20-byte index record.
    const int expected = offset + (index ? 6 : 0); // an index record ends with block, count and a spare
    if (h.recordSize != expected)
        fail("record size " + std::to_string(h.recordSize) + " where the fields take " +
             std::to_string(expected));
    // A block spends 6 bytes on its header, so a record must fit in what remains.
    if (h.recordSize > h.blockSize - static_cast<int>(kBlockHeaderBytes))
        fail("a record of " + std::to_string(h.recordSize) + " bytes does not fit a block");
    // The product is taken in 64 bits so large counts cannot wrap.
    const std::uint64_t blocksEnd =
        static_cast<std::uint64_t>(h.headerSize) + static_cast<std::uint64_t>(h.fileBlocks) * h.blockSize;
    if (blocksEnd > fileSize) fail(std::to_string(h.fileBlocks) + " blocks pass the end of the file");
    // A 2048-byte block with 100-byte records holds (2048 - 6) / 100 = 20 records.
    const std::uint64_t perBlock = (h.blockSize - kBlockHeaderBytes) / h.recordSize;
    if (h.records > perBlock * h.fileBlocks)
        fail(std::to_string(h.records) + " records do not fit " + std::to_string(h.fileBlocks) + " blocks");
    // An empty table may have first block 0; otherwise it must name a block inside the file.
    if (h.firstBlock > h.fileBlocks || (h.records > 0 && h.firstBlock == 0))
        fail("first block " + std::to_string(h.firstBlock) + " of " + std::to_string(h.fileBlocks));
    return h;
}

namespace {

using Reverse = std::array<char, 256>;

// ASCII maps to itself, and every other byte starts as '?' until some code-page byte converts to
// it alone. The loop runs downward, so when two bytes convert to the same one, the lower byte is
// written last and kept. Map nodes do not move on insertion, so the returned reference stays valid
// after the lock is released.
const Reverse& reverseTable(int codePage)
{
    static std::mutex lock;
    static std::map<int, Reverse> tables;
    const std::lock_guard guard(lock);
    auto [it, added] = tables.try_emplace(codePage);
    if (added) {
        Reverse& table = it->second;
        for (int c = 0; c < 256; ++c)
            table[c] = c < 0x80 ? static_cast<char>(c) : '?';
        for (int c = 0xFF; c >= 0x80; --c) {
            const std::string w = CodePageToWin1252(std::string(1, static_cast<char>(c)), codePage);
            if (w.size() == 1 && w[0] != '?') table[static_cast<unsigned char>(w[0])] = static_cast<char>(c);
        }
    }
    return it->second;
}

// Code page 0, 1252, or one that cannot be converted pass unchanged.
bool passesAsIs(int codePage)
{
    return codePage == 0 || codePage == 1252 || !IsConvertibleToWin1252(codePage);
}

} // namespace

std::string ToWin1252(const std::string& text, int codePage)
{
    return passesAsIs(codePage) ? text : CodePageToWin1252(text, codePage);
}

// Converts byte by byte, so the length stays the same; Windows-1252 bytes with no counterpart
// become '?'.
std::string FromWin1252(const std::string& text, int codePage)
{
    if (passesAsIs(codePage)) return text;
    const Reverse& table = reverseTable(codePage);
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = table[static_cast<unsigned char>(text[i])];
    return out;
}

} // namespace paradox
