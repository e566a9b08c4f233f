// Reading a Paradox table whole: the header through pxlib, the records from
// a copy of the file in memory.
#include <algorithm>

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

    OpenTable(const std::string& path, bool wholeTable) : file(std::fopen(NativePath(path).c_str(), "rb"))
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
        if (wholeTable) ReadThroughMemory(doc.px, file.get(), memory);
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

// Where each record lies in the file, in the order PX_get_record numbers
// them: block by block as pxlib's own list of the data blocks gives them.
// PX_get_record walks that list from the first block for every record, a
// tenth of an import's time; here it is walked once. Empty when pxlib's
// list is not there or the blocks are encrypted: then PX_get_record reads.
std::vector<long> recordOffsets(const pxdoc_t* px, long fileSize)
{
    const pxhead_t* head = px->px_head;
    const auto* blocks = static_cast<const pxpindex_t*>(px->px_indexdata);
    if (!blocks || head->px_encryption != 0) return {};
    const long blockBytes = head->px_maxtablesize * 0x400L;
    std::vector<long> offsets;
    for (int j = 0; j < px->px_indexdatalen; ++j) {
        if (blocks[j].level != 1) continue;
        const long start =
            head->px_headersize + (blocks[j].blocknumber - 1) * blockBytes + dataBlockHeaderBytes;
        for (int k = 0; k < blocks[j].numrecords; ++k)
            offsets.push_back(start + k * static_cast<long>(head->px_recordsize));
    }
    const bool inFile = std::all_of(offsets.begin(), offsets.end(), [&](long offset) {
        return offset >= 0 && offset + head->px_recordsize <= fileSize;
    });
    if (!inFile || offsets.size() != static_cast<std::size_t>(head->px_numrecords)) return {};
    return offsets;
}

} // namespace

std::vector<ParadoxField> ReadParadoxFields(const std::string& path)
{
    return OpenTable(path, false).declarations();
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
                           char* data)
{
    std::vector<Value> row;
    row.reserve(open.count);
    int offset = 0;
    for (int i = 0; i < open.count; ++i) {
        try {
            row.push_back(ReadParadoxValue(context, open.fields[i], data + offset));
        } catch (const EDatabaseError& e) {
            fieldError(path, ParadoxTextToWin1252(open.fields[i].px_fname, open.codePage), e.Message());
        }
        offset += open.fields[i].px_flen;
    }
    return row;
}

} // namespace

ParadoxTable ReadParadoxTable(const std::string& path)
{
    OpenTable open(path, true);
    checkReadable(path, open);
    ParadoxDocument& doc = open.doc;
    ParadoxTable table;
    table.keyFields = doc.px->px_head->px_primarykeyfields;
    table.fields = open.declarations();

    ParadoxBlobReader blobs(path);
    ParadoxRecordContext context{doc, open.codePage, blobs};
    std::vector<char> record(PX_get_recordsize(doc.px));
    const int records = PX_get_num_records(doc.px);
    const std::vector<long> offsets = recordOffsets(doc.px, static_cast<long>(open.memory.contents.size()));
    table.rows.reserve(records);
    for (int r = 0; r < records; ++r) {
        char* data = record.data();
        if (!offsets.empty())
            data = open.memory.contents.data() + offsets[r];
        else if (!PX_get_record(doc.px, r, data))
            doc.fail("Cannot read record " + std::to_string(r + 1));
        table.rows.push_back(readRow(path, open, context, data));
    }
    return table;
}
