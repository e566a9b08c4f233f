// Reading a Paradox table: the header through pxlib, the records a data
// block at a time straight from the file.
#include <algorithm>
#include <cstdio>

#include "db/engine/database.h"
#include "db/engine/paradox_document.h"
#include "db/engine/paradox_field_read.h"
#include "db/engine/paradox_file.h"
#include "db/engine/paradox_memory_stream.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

struct OpenTable {
    StdFile file;
    ParadoxMemoryStream memory; // outlives doc, which reads from it
    ParadoxDocument doc;
    const pxfield_t* fields = nullptr;
    int count = 0;
    int codePage = 0;

    explicit OpenTable(const std::string& path) : file(std::fopen(NativePath(path).c_str(), "rb"))
    {
        if (!file) throw EDatabaseError("Table does not exist: " + path);
        if (PX_open_fp(doc.px, file.get()) < 0) doc.fail("Not a Paradox table: " + path);
        doc.open = true;
        count = PX_get_num_fields(doc.px);
        fields = PX_get_fields(doc.px);
        codePage = doc.px->px_head->px_doscodepage;
        // Passing the bytes of an unknown code page on would store wrong
        // letters without a word; 0 is a header from before code pages.
        if (codePage != 0 && !IsConvertibleToWin1252(codePage))
            throw EDatabaseError("Table " + path + " is in code page " + std::to_string(codePage) +
                                 ", which cannot be read");
    }

    std::vector<ParadoxField> declarations() const
    {
        std::vector<ParadoxField> list;
        for (int i = 0; i < count; ++i)
            list.push_back({ParadoxTextToWin1252(fields[i].px_fname, codePage), fields[i].px_ftype,
                            fields[i].px_flen, fields[i].px_ftype == pxfBCD ? fields[i].px_fdc : 0});
        return list;
    }
};

constexpr long dataBlockHeaderBytes = 6; // next block, previous block, size of the records in use

// The records in use of one data block: where the first lies in the file.
struct RecordBlock {
    long start = 0;
    int records = 0;
};

// The data blocks in the order of pxlib's list of them (built from the
// blocks' own links), which is the order PX_get_record numbers the records
// in. PX_get_record walks that list from the first block for every record,
// a tenth of an import's time; here it is walked once. Empty when pxlib's
// list is not there, does not hold every record inside the file, or the
// blocks are encrypted: then PX_get_record reads.
std::vector<RecordBlock> recordBlocks(const pxdoc_t* px, long fileSize)
{
    const pxhead_t* head = px->px_head;
    const auto* blocks = static_cast<const pxpindex_t*>(px->px_indexdata);
    if (!blocks || head->px_encryption != 0) return {};
    const long blockBytes = head->px_maxtablesize * 0x400L;
    std::vector<RecordBlock> list;
    long records = 0;
    for (int j = 0; j < px->px_indexdatalen; ++j) {
        if (blocks[j].level != 1 || blocks[j].numrecords <= 0) continue;
        const long start =
            head->px_headersize + (blocks[j].blocknumber - 1) * blockBytes + dataBlockHeaderBytes;
        const long bytes = blocks[j].numrecords * static_cast<long>(head->px_recordsize);
        if (start < 0 || bytes > blockBytes || start + bytes > fileSize) return {};
        list.push_back({start, blocks[j].numrecords});
        records += blocks[j].numrecords;
    }
    if (records != head->px_numrecords) return {};
    return list;
}

// The file's size; its position, where pxlib left it, is kept.
long sizeOf(FILE* file)
{
    const long position = std::ftell(file);
    if (position < 0 || std::fseek(file, 0, SEEK_END) != 0) return -1;
    const long size = std::ftell(file);
    return std::fseek(file, position, SEEK_SET) == 0 ? size : -1;
}

} // namespace

std::vector<ParadoxField> ReadParadoxFields(const std::string& path)
{
    return OpenTable(path).declarations();
}

namespace {

// The table's file name and the field, for an error of one field.
[[noreturn]] void fieldError(const std::string& path, const std::string& field, const std::string& problem)
{
    throw EDatabaseError("Table " + ExtractFileName(path) + ", field " + field + ": " + problem);
}

} // namespace

namespace {

// Nulls in place of values the engine cannot read would be stored as if
// the table held none.
void checkReadable(const std::string& path, const OpenTable& open)
{
    for (int i = 0; i < open.count; ++i)
        if (!IsReadableParadoxType(open.fields[i].px_ftype))
            fieldError(path, ParadoxTextToWin1252(open.fields[i].px_fname, open.codePage),
                       "field type " + std::to_string(static_cast<int>(open.fields[i].px_ftype)) +
                           " cannot be read");
}

std::vector<Value> readRow(const std::string& path, const OpenTable& open, ParadoxRecordContext& context,
                           char* data, const std::vector<std::size_t>* columns)
{
    std::vector<Value> row(open.count);
    int offset = 0;
    for (int i = 0; i < open.count; ++i) {
        const int bytes = open.fields[i].px_flen;
        if (columns &&
            std::find(columns->begin(), columns->end(), static_cast<std::size_t>(i)) == columns->end()) {
            offset += bytes;
            continue;
        }
        try {
            row[i] = ReadParadoxValue(context, open.fields[i], data + offset);
        } catch (const EDatabaseError& e) {
            fieldError(path, ParadoxTextToWin1252(open.fields[i].px_fname, open.codePage), e.Message());
        }
        offset += bytes;
    }
    return row;
}

} // namespace

struct ParadoxRowReader::State {
    std::string path;
    OpenTable open;
    std::vector<ParadoxField> fields;
    ParadoxBlobReader blobs;
    ParadoxRecordContext context;
    std::vector<RecordBlock> blocks; // empty: records through PX_get_record
    std::vector<char> buffer;        // the block being read, or one record
    std::size_t block = 0;
    int inBlock = 0;
    bool blockLoaded = false;
    int record = 0; // through PX_get_record

    explicit State(const std::string& tablePath)
        : path(tablePath), open(tablePath), blobs(tablePath), context{open.doc, open.codePage, blobs}
    {
        checkReadable(path, open);
        fields = open.declarations();
        blocks = recordBlocks(open.doc.px, sizeOf(open.file.get()));
        // pxlib asks its stream for the position and seeks before every
        // record it reads: on a file of the disk each is a system call.
        if (blocks.empty()) ReadThroughMemory(open.doc.px, open.file.get(), open.memory);
    }

    int recordSize() const { return PX_get_recordsize(open.doc.px); }

    // The next record's bytes, nullptr past the last.
    char* nextRecord()
    {
        if (blocks.empty()) return nextThroughPxlib();
        while (block < blocks.size() && inBlock >= blocks[block].records) {
            ++block;
            inBlock = 0;
            blockLoaded = false;
        }
        if (block == blocks.size()) return nullptr;
        if (!blockLoaded) loadBlock();
        return buffer.data() + static_cast<std::size_t>(inBlock++) * recordSize();
    }

    void loadBlock()
    {
        const std::size_t bytes = static_cast<std::size_t>(blocks[block].records) * recordSize();
        buffer.resize(bytes);
        FILE* file = open.file.get();
        if (std::fseek(file, blocks[block].start, SEEK_SET) != 0 ||
            std::fread(buffer.data(), 1, bytes, file) != bytes)
            throw EDatabaseError("Table " + ExtractFileName(path) + ": cannot read data block " +
                                 std::to_string(block + 1));
        blockLoaded = true;
    }

    char* nextThroughPxlib()
    {
        if (record >= PX_get_num_records(open.doc.px)) return nullptr;
        buffer.resize(recordSize());
        if (!PX_get_record(open.doc.px, record, buffer.data()))
            open.doc.fail("Cannot read record " + std::to_string(record + 1));
        ++record;
        return buffer.data();
    }
};

ParadoxRowReader::ParadoxRowReader(const std::string& path) : state_(std::make_unique<State>(path)) {}

ParadoxRowReader::~ParadoxRowReader() = default;

const std::vector<ParadoxField>& ParadoxRowReader::fields() const
{
    return state_->fields;
}

int ParadoxRowReader::keyFields() const
{
    return state_->open.doc.px->px_head->px_primarykeyfields;
}

std::vector<std::vector<Value>> ParadoxRowReader::next(std::size_t count,
                                                       const std::vector<std::size_t>* columns)
{
    std::vector<std::vector<Value>> rows;
    rows.reserve(std::min(count, static_cast<std::size_t>(PX_get_num_records(state_->open.doc.px))));
    while (rows.size() < count) {
        char* data = state_->nextRecord();
        if (!data) break;
        rows.push_back(readRow(state_->path, state_->open, state_->context, data, columns));
    }
    return rows;
}

void ParadoxRowReader::rewind()
{
    state_->block = 0;
    state_->inBlock = 0;
    state_->blockLoaded = false;
    state_->record = 0;
}

ParadoxTable ReadParadoxTable(const std::string& path)
{
    ParadoxRowReader reader(path);
    ParadoxTable table;
    table.keyFields = reader.keyFields();
    table.fields = reader.fields();
    table.rows = reader.next(static_cast<std::size_t>(-1));
    return table;
}
