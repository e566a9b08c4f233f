/*
 * Reads whole Paradox tables into rows of Values and writes them back, through pxlib. For reading,
 * OpenTable opens the file and takes the field layout and code page from the header. For a
 * whole-table read it copies the file into a MemoryStream that pxlib then reads through replaced
 * stream callbacks. recordOffsets locates each record in that copy, so ReadParadoxTable decodes
 * fields in place. For writing, WriteParadoxTable sorts rows by key, writes the data file and,
 * with keys, a primary index, both under temporary names, then renames them over the old files.
 * ParseFieldDeclaration and FieldDeclaration convert fields to and from NAME:TYPE text.
 */
#include "db/engine/paradox_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
extern "C" {
#include <paradox.h>
}

#include "db/engine/database.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

// Paradox dates count days from 1 January of year 1; pxlib's calendar
// functions count serial day numbers, which are this far apart.
constexpr long serialDayOfParadoxDayZero = 1721425;
// These are values of the header's code page. Names and text read under 850 are converted to
// Windows-1252, and new tables are marked 1252.
constexpr int oemCodePage = 850;
constexpr int ansiCodePage = 1252;

void ensureBooted()
{
    // PX_boot runs once, on the first Document, through thread-safe static initialisation.
    static const bool booted = (PX_boot(), true);
    (void)booted;
}

// pxlib reports errors through a callback; the last one becomes the
// message of the EDatabaseError.
void keepError(pxdoc_t*, int type, const char* message, void* data)
{
    // Only errors are kept, so a warning never replaces an earlier error message.
    if (type == PX_Warning) return;
    *static_cast<std::string*>(data) = message ? message : "Paradox table error";
}

// One pxlib document whose error callback writes into error. open says whether PX_close is due,
// and PX_delete always runs. error's address is handed to pxlib, so a Document must stay where it
// was constructed.
struct Document {
    std::string error;
    pxdoc_t* px = nullptr;
    bool open = false;

    Document()
    {
        ensureBooted();
        px = PX_new3(keepError, nullptr, nullptr, nullptr, &error);
    }
    ~Document()
    {
        if (open) PX_close(px);
        PX_delete(px);
    }
    [[noreturn]] void fail(const std::string& fallback) const
    {
        throw EDatabaseError(error.empty() ? fallback : error);
    }
};

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

bool allZero(const char* data, int size)
{
    return std::all_of(data, data + size, [](char c) { return c == 0; });
}

std::string dateText(long days)
{
    int year = 0, month = 0, day = 0;
    // The offset moves the Paradox day count onto pxlib's serial day numbering, and the date
    // prints as YYYY-MM-DD.
    PX_SdnToGregorian(days + serialDayOfParadoxDayZero, &year, &month, &day);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

std::string timeText(long milliseconds)
{
    // Fractions of a second are dropped. For example, 45296789 ms gives 45296 s, printed as
    // 12:34:56.
    const long seconds = milliseconds / 1000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buffer;
}

std::string timestampText(double milliseconds)
{
    // Splits the value into whole days and the seconds of the last day, then formats each part
    // with the helpers above.
    const auto seconds = static_cast<long long>(milliseconds / 1000);
    const long days = static_cast<long>(seconds / 86400);
    return dateText(days) + " " + timeText(static_cast<long>(seconds % 86400) * 1000);
}

std::string toWin1252(const std::string& text, int codePage)
{
    // Only code page 850 is converted. Every other code page, 1252 included, passes unchanged.
    return codePage == oemCodePage ? Oem850ToWin1252(text) : text;
}

Value readAlpha(Document& doc, char* data, int size, int codePage)
{
    char* text = nullptr;
    // A failed read or null text is null. The copy is taken before the text is released through
    // pxlib's own free.
    if (PX_get_data_alpha(doc.px, data, size, &text) <= 0 || !text) return Value::null();
    std::string value = text;
    doc.px->free(doc.px, text);
    return value.empty() ? Value::null() : Value::ofText(toWin1252(value, codePage));
}

Value readField(Document& doc, const pxfield_t& field, char* data, int codePage)
{
    if (field.px_ftype == pxfAlpha) return readAlpha(doc, data, field.px_flen, codePage);
    // For every type but alpha, all-zero bytes mean null and are not decoded.
    if (allZero(data, field.px_flen)) return Value::null();
    long number = 0;
    short small = 0;
    double real = 0;
    char byte = 0;
    switch (field.px_ftype) {
    case pxfShort:
        PX_get_data_short(doc.px, data, field.px_flen, &small);
        return Value::ofNumber(small);
    case pxfLong:
    case pxfAutoInc:
        PX_get_data_long(doc.px, data, field.px_flen, &number);
        return Value::ofNumber(static_cast<double>(number));
    case pxfNumber:
    case pxfCurrency:
        PX_get_data_double(doc.px, data, field.px_flen, &real);
        return Value::ofNumber(real);
    case pxfDate:
        PX_get_data_long(doc.px, data, field.px_flen, &number);
        return Value::ofText(dateText(number));
    case pxfTime:
        PX_get_data_long(doc.px, data, field.px_flen, &number);
        return Value::ofText(timeText(number));
    case pxfTimestamp:
        PX_get_data_double(doc.px, data, field.px_flen, &real);
        return Value::ofText(timestampText(real));
    case pxfLogical:
        PX_get_data_byte(doc.px, data, field.px_flen, &byte);
        return Value::ofText(byte ? "True" : "False");
    // Types without a case here, such as BCD, memo and BLOb, come back null.
    default:
        return Value::null();
    }
}

} // namespace

namespace {

// pxlib asks its stream for the position and seeks before every record it
// reads: on a file of the disk each of those is a system call, which made
// up a fifth of an import's time. A table wanted whole is read into memory
// once and pxlib's stream is pointed at that copy (its stream functions are
// meant to be replaced); the header alone is read from the file.
struct MemoryStream {
    // The copy of the whole file that pxlib reads from.
    std::string contents;
    // This may lie past the end after a seek, and reads there copy nothing.
    long position = 0;
};

MemoryStream& memoryOf(pxstream_t* stream)
{
    // s.stream is set to the MemoryStream by readIntoMemory, and no other stream uses these
    // callbacks.
    return *static_cast<MemoryStream*>(stream->s.stream);
}

// pxlib 0.6.8 declares the read callback returning size_t, 0.6.9 ssize_t.
using ReadResult = std::invoke_result_t<decltype(pxstream_t::read), pxdoc_t*, pxstream_t*, size_t, void*>;

ReadResult memoryRead(pxdoc_t*, pxstream_t* stream, size_t size, void* buffer)
{
    MemoryStream& memory = memoryOf(stream);
    // The subtraction is done in signed long, so a position past the end gives zero instead of
    // wrapping. For example, a request for 100 bytes at position 90 of 95 copies 5.
    const long left = static_cast<long>(memory.contents.size()) - memory.position;
    const size_t count = left <= 0 ? 0 : std::min(size, static_cast<size_t>(left));
    std::memcpy(buffer, memory.contents.data() + memory.position, count);
    memory.position += static_cast<long>(count);
    return static_cast<ReadResult>(count);
}

int memorySeek(pxdoc_t*, pxstream_t* stream, long offset, int whence)
{
    MemoryStream& memory = memoryOf(stream);
    const long base = whence == SEEK_CUR   ? memory.position
                      : whence == SEEK_END ? static_cast<long>(memory.contents.size())
                                           : 0;
    // A seek before the start fails with -1 and keeps the position. A seek past the end succeeds.
    if (base + offset < 0) return -1;
    memory.position = base + offset;
    return 0;
}

long memoryTell(pxdoc_t*, pxstream_t* stream)
{
    return memoryOf(stream).position;
}

std::string fileContents(FILE* file)
{
    std::string contents;
    char buffer[65536];
    std::rewind(file);
    // Starts from a rewind, so the whole file is read regardless of the current position.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        contents.append(buffer, n);
    return contents;
}

struct OpenTable {
    // Declared first, so it is destroyed last, after doc has closed the pxlib document.
    File file;
    MemoryStream memory; // outlives doc, which reads from it
    Document doc;
    const pxfield_t* fields = nullptr;
    int count = 0;
    int codePage = 0;

    OpenTable(const std::string& path, bool wholeTable) : file(std::fopen(NativePath(path).c_str(), "rb"))
    {
        if (!file) throw EDatabaseError("Table does not exist: " + path);
        // pxlib reads the header here. fields and px_head are pxlib's, valid while doc lives.
        if (PX_open_fp(doc.px, file.get()) < 0) doc.fail("Not a Paradox table: " + path);
        doc.open = true;
        count = PX_get_num_fields(doc.px);
        fields = PX_get_fields(doc.px);
        // The header's DOS code page is used for names and alpha values alike.
        codePage = doc.px->px_head->px_doscodepage;
        if (wholeTable) readIntoMemory();
    }

    void readIntoMemory()
    {
        pxstream_t* stream = doc.px->px_stream;
        // The position is taken before fileContents rewinds, so pxlib's next read continues in
        // memory where the header read stopped.
        memory.position = std::ftell(file.get());
        memory.contents = fileContents(file.get());
        // With pxfIOStream, pxlib calls the read, seek and tell functions set below instead of
        // stdio.
        stream->type = pxfIOStream;
        stream->close = 0; // the file is ours to close, and s is no longer a FILE
        stream->s.stream = &memory;
        stream->read = memoryRead;
        stream->seek = memorySeek;
        stream->tell = memoryTell;
        stream->write = nullptr; // read-only
    }

    std::vector<ParadoxField> declarations() const
    {
        std::vector<ParadoxField> list;
        for (int i = 0; i < count; ++i)
            list.push_back({toWin1252(fields[i].px_fname, codePage), fields[i].px_ftype, fields[i].px_flen});
        return list;
    }
};

} // namespace

std::vector<ParadoxField> ReadParadoxFields(const std::string& path)
{
    // Only the header is read, and the temporary OpenTable closes everything on return.
    return OpenTable(path, false).declarations();
}

namespace {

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
    // px_maxtablesize counts kilobytes per block: a value of 4 gives 4096-byte blocks.
    const long blockBytes = head->px_maxtablesize * 0x400L;
    std::vector<long> offsets;
    for (int j = 0; j < px->px_indexdatalen; ++j) {
        // Each level-1 entry names one data block and how many records it holds. Entries at any
        // other level are skipped.
        if (blocks[j].level != 1) continue;
        const long start =
            head->px_headersize + (blocks[j].blocknumber - 1) * blockBytes + dataBlockHeaderBytes;
        for (int k = 0; k < blocks[j].numrecords; ++k)
            offsets.push_back(start + k * static_cast<long>(head->px_recordsize));
    }
    // Every offset must leave a whole record inside the file.
    const bool inFile = std::all_of(offsets.begin(), offsets.end(), [&](long offset) {
        return offset >= 0 && offset + head->px_recordsize <= fileSize;
    });
    // The count must also equal the header's record count, otherwise reading falls back to
    // PX_get_record.
    if (!inFile || offsets.size() != static_cast<std::size_t>(head->px_numrecords)) return {};
    return offsets;
}

} // namespace

ParadoxTable ReadParadoxTable(const std::string& path)
{
    OpenTable open(path, true);
    Document& doc = open.doc;
    ParadoxTable table;
    // This is the header's number of leading key fields.
    table.keyFields = doc.px->px_head->px_primarykeyfields;
    table.fields = open.declarations();

    // This buffer is used only when offsets is empty. Otherwise data points into the memory copy.
    std::vector<char> record(PX_get_recordsize(doc.px));
    const int records = PX_get_num_records(doc.px);
    // The memory copy's size is the file's size.
    const std::vector<long> offsets = recordOffsets(doc.px, static_cast<long>(open.memory.contents.size()));
    table.rows.reserve(records);
    for (int r = 0; r < records; ++r) {
        char* data = record.data();
        if (!offsets.empty())
            data = open.memory.contents.data() + offsets[r];
        else if (!PX_get_record(doc.px, r, data))
            doc.fail("Cannot read record " + std::to_string(r + 1));
        std::vector<Value> row;
        row.reserve(open.count);
        // Fields lie back to back, so each field starts at the sum of the lengths before it.
        int offset = 0;
        for (int i = 0; i < open.count; ++i) {
            row.push_back(readField(doc, open.fields[i], data + offset, open.codePage));
            offset += open.fields[i].px_flen;
        }
        table.rows.push_back(std::move(row));
    }
    return table;
}

// ---------------------------------------------------------------- writing

namespace {

// Record bytes per written type. Long, autoincrement, date, time and any other type take 4.
int fieldBytes(char type, int size)
{
    switch (type) {
    case pxfAlpha:
        return size;
    case pxfShort:
        return 2;
    case pxfLogical:
        return 1;
    case pxfNumber:
    case pxfCurrency:
    case pxfTimestamp:
        return 8;
    default:
        return 4;
    }
}

[[noreturn]] void badValue(const ParadoxField& field, const Value& value)
{
    throw EDatabaseError("'" + value.asString() + "' is not a valid value for field " + field.name);
}

double numberOf(const ParadoxField& field, const Value& value)
{
    try {
        // A text that asFloat cannot read becomes this field's invalid-value error.
        return value.asFloat();
    } catch (const EDatabaseError&) {
        badValue(field, value);
    }
}

bool logicalOf(const ParadoxField& field, const Value& value)
{
    // A number value is true when nonzero. Text must match one of the ten spellings exactly.
    if (value.kind == Value::Kind::Number) return value.number != 0;
    const std::string& t = value.text;
    if (t == "T" || t == "True" || t == "1" || t == "t" || t == "true") return true;
    if (t == "F" || t == "False" || t == "0" || t == "f" || t == "false") return false;
    badValue(field, value);
}

long daysOf(const ParadoxField& field, const Value& value)
{
    int year = 0, month = 0, day = 0;
    char rest = 0;
    // The trailing %c rejects extra text: '2024-01-05x' gives 4 conversions instead of 3.
    if (std::sscanf(value.text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 || month < 1 ||
        month > 12 || day < 1 || day > 31 || year < 1)
        badValue(field, value);
    return PX_GregorianToSdn(year, month, day) - serialDayOfParadoxDayZero;
}

void putField(pxdoc_t* px, const ParadoxField& field, char* data, const Value& value)
{
    // This relies on writeRecords zeroing the record for every row.
    if (value.isNull()) return; // a null field is all zero bytes
    switch (field.type) {
    case pxfAlpha: {
        std::string text = value.asString().substr(0, field.size); // a longer text would overrun the record
        PX_put_data_alpha(px, data, field.size, text.data());
        return;
    }
    case pxfShort:
        // The cast truncates toward zero, so 2.9 is stored as 2.
        PX_put_data_short(px, data, 2, static_cast<short>(numberOf(field, value)));
        return;
    case pxfLong:
    case pxfAutoInc:
        PX_put_data_long(px, data, 4, static_cast<int>(numberOf(field, value)));
        return;
    case pxfNumber:
    case pxfCurrency:
        PX_put_data_double(px, data, 8, numberOf(field, value));
        return;
    case pxfDate:
        PX_put_data_long(px, data, 4, static_cast<int>(daysOf(field, value)));
        return;
    case pxfLogical:
        PX_put_data_byte(px, data, 1, logicalOf(field, value) ? 1 : 0);
        return;
    // Every type not listed, time and timestamp included, throws here.
    default:
        throw EDatabaseError("Field type not supported for writing: " + field.name);
    }
}

// Key order as the table keeps it: numbers by value, texts by their bytes,
// nulls first.
bool keyLess(const std::vector<Value>& a, const std::vector<Value>& b, int keyFields)
{
    for (int i = 0; i < keyFields; ++i) {
        const Value& x = a[i];
        const Value& y = b[i];
        // A null sorts before any value. Two nulls are equal, and the next key field decides.
        if (x.isNull() != y.isNull()) return x.isNull();
        if (x.isNull()) continue;
        if (x.kind == Value::Kind::Number && y.kind == Value::Kind::Number) {
            if (x.number != y.number) return x.number < y.number;
            continue;
        }
        // A mix of number and text, or two texts, compares as strings by bytes, so the text "10"
        // sorts before "9".
        if (x.asString() != y.asString()) return x.asString() < y.asString();
    }
    // Equal keys give false, a strict weak order, so stable_sort keeps their input order.
    return false;
}

std::string tableNameOf(const std::string& path)
{
    std::string name = ExtractFileName(path);
    const auto dot = name.rfind('.');
    // Only the last extension is removed: 'CUST.DB' gives 'CUST', and a name without a dot is kept
    // whole.
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string indexPathOf(const std::string& path)
{
    const auto dot = path.rfind('.');
    // For example, 'data/CUST.DB' gives 'data/CUST.PX', and a path with no dot gets '.PX'
    // appended.
    return (dot == std::string::npos ? path : path.substr(0, dot)) + ".PX";
}

// pxlib takes the field array and its names as its own and frees them with
// the document, so they are allocated through the document.
pxfield_t* pxFields(Document& doc, const std::vector<ParadoxField>& fields)
{
    // Each entry holds the name, the type, the byte length from fieldBytes and a zero last member.
    auto* result = static_cast<pxfield_t*>(
        doc.px->malloc(doc.px, sizeof(pxfield_t) * fields.size(), "paradox table fields"));
    for (std::size_t i = 0; i < fields.size(); ++i)
        result[i] = {PX_strdup(doc.px, fields[i].name.c_str()), fields[i].type,
                     fieldBytes(fields[i].type, fields[i].size), 0};
    return result;
}

void writeRecords(Document& doc, const std::vector<ParadoxField>& fields,
                  const std::vector<std::vector<Value>>& rows)
{
    std::vector<char> record(PX_get_recordsize(doc.px));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Every row must hold exactly one value per field, or the write stops with that row's
        // number.
        if (rows[r].size() != fields.size())
            throw EDatabaseError("Row " + std::to_string(r + 1) + " has " + std::to_string(rows[r].size()) +
                                 " values for " + std::to_string(fields.size()) + " fields");
        // The record is zeroed for every row because putField leaves a null field's bytes
        // untouched.
        std::fill(record.begin(), record.end(), 0);
        int offset = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            putField(doc.px, fields[i], record.data() + offset, rows[r][i]);
            // The offset advances by the same fieldBytes that pxFields declared, so it stays in
            // step with pxlib's record layout.
            offset += fieldBytes(fields[i].type, fields[i].size);
        }
        if (PX_put_record(doc.px, record.data()) < 0)
            doc.fail("Cannot write record " + std::to_string(r + 1));
    }
}

void writeFile(const std::string& file, const std::string& tableName, const std::vector<ParadoxField>& fields,
               int keyFields, const std::vector<std::vector<Value>>& rows)
{
    // pxlib reads blocks back while filling them: the file must be readable too.
    const File out(std::fopen(NativePath(file).c_str(), "w+b"));
    if (!out) throw EDatabaseError("Cannot create " + file);
    Document doc;
    // A table with keys is created as an indexed data file, and the index is written afterwards by
    // writeIndex.
    const int type = keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB;
    if (PX_create_fp(doc.px, pxFields(doc, fields), static_cast<int>(fields.size()), out.get(), type) < 0)
        doc.fail("Cannot create " + file);
    doc.open = true;
    PX_set_tablename(doc.px, tableName.c_str());
    // New tables are always marked with code page 1252.
    PX_set_value(doc.px, "codepage", ansiCodePage);
    // PX_set_value takes a float, hence the cast.
    if (keyFields > 0) PX_set_value(doc.px, "numprimkeys", static_cast<float>(keyFields));
    writeRecords(doc, fields, rows);
    // open is cleared before the explicit close so the destructor does not close a second time. If
    // writeRecords throws, the destructor closes instead.
    doc.open = false;
    PX_close(doc.px);
}

void writeIndex(const std::string& dataFile, const std::string& indexFile,
                const std::vector<ParadoxField>& fields, int keyFields)
{
    // The finished data file is reopened read-only so pxlib can read its records back to build the
    // index.
    const File data(std::fopen(NativePath(dataFile).c_str(), "rb"));
    const File index(std::fopen(NativePath(indexFile).c_str(), "w+b"));
    if (!data || !index) throw EDatabaseError("Cannot create " + indexFile);
    Document table;
    if (PX_open_fp(table.px, data.get()) < 0) table.fail("Cannot read " + dataFile);
    table.open = true;
    // The key fields are the first keyFields fields, which WriteParadoxTable's range check
    // guarantees exist.
    const std::vector<ParadoxField> keys(fields.begin(), fields.begin() + keyFields);
    Document pindex;
    if (PX_create_fp(pindex.px, pxFields(pindex, keys), keyFields, index.get(), pxfFileTypPrimIndex) < 0)
        pindex.fail("Cannot create " + indexFile);
    pindex.open = true;
    // The Documents, declared after the Files, are destroyed first, so both pxlib documents close
    // before their files do.
    if (PX_write_primary_index(table.px, pindex.px) < 0) pindex.fail("Cannot write " + indexFile);
}

} // namespace

void WriteParadoxTable(const std::string& path, const std::vector<ParadoxField>& fields, int keyFields,
                       std::vector<std::vector<Value>> rows)
{
    if (fields.empty()) throw EDatabaseError("A table needs at least one field");
    if (keyFields < 0 || keyFields > static_cast<int>(fields.size()))
        throw EDatabaseError("Invalid number of key fields");
    // Rows are sorted into key order before writing. The sort is stable, so rows with equal keys
    // keep their input order.
    if (keyFields > 0)
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& a, const auto& b) { return keyLess(a, b, keyFields); });

    // Writing goes to temporary names, so a failure while writing leaves the existing table files
    // untouched.
    const std::string temporary = path + ".tmp";
    const std::string temporaryIndex = indexPathOf(path) + ".tmp";
    try {
        writeFile(temporary, tableNameOf(path), fields, keyFields, rows);
        if (keyFields > 0) writeIndex(temporary, temporaryIndex, fields, keyFields);
    } catch (...) {
        DeleteFile(temporary);
        DeleteFile(temporaryIndex);
        throw;
    }
    // The old files are removed first, so a table that loses its keys does not keep an old .PX.
    DeleteFile(path);
    DeleteFile(indexPathOf(path));
    // The index is renamed only when there are keys. A failed rename removes whatever temporaries
    // remain and throws.
    if (!RenameFile(temporary, path) || (keyFields > 0 && !RenameFile(temporaryIndex, indexPathOf(path)))) {
        DeleteFile(temporary);
        DeleteFile(temporaryIndex);
        throw EDatabaseError("Cannot create " + path);
    }
}

// ---------------------------------------------------------- declarations

ParadoxField ParseFieldDeclaration(const std::string& declaration, bool* key)
{
    const auto colon = declaration.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw EDatabaseError("Field declaration without NAME:TYPE: " + declaration);
    std::string type = declaration.substr(colon + 1);
    const bool isKey = !type.empty() && type.back() == '*';
    if (isKey) type.pop_back();
    if (key) *key = isKey;
    ParadoxField field{declaration.substr(0, colon), 0, 0};
    // Only 'A' or 'a' followed by one to three digits in 1..255 makes an alpha. 'A0' and 'A256'
    // fall through to the throw.
    if (type.size() > 1 && (type[0] == 'A' || type[0] == 'a')) {
        const std::string digits = type.substr(1);
        if (digits.size() <= 3 && std::all_of(digits.begin(), digits.end(), ::isdigit)) {
            field.type = pxfAlpha;
            field.size = std::stoi(digits);
            if (field.size >= 1 && field.size <= 255) return field;
        }
    } else if (type.size() == 1) {
        // Time, timestamp and autoincrement are absent, so FieldDeclaration prints T, @ and + that
        // this parser rejects.
        static const struct {
            char letter;
            char type;
        } kinds[] = {{'N', pxfNumber}, {'$', pxfCurrency}, {'S', pxfShort},
                     {'I', pxfLong},   {'D', pxfDate},     {'L', pxfLogical}};
        for (const auto& k : kinds)
            if (std::toupper(static_cast<unsigned char>(type[0])) == k.letter) {
                field.type = k.type;
                // The size comes from fieldBytes, since only alpha declares its own length.
                field.size = fieldBytes(k.type, 0);
                return field;
            }
    }
    throw EDatabaseError("Unknown field type '" + type + "' in " + declaration +
                         " (use A<1-255>, N, $, S, I, D or L)");
}

std::string FieldDeclaration(const ParadoxField& field, bool key)
{
    std::string type;
    switch (field.type) {
    case pxfAlpha:
        type = "A" + std::to_string(field.size);
        break;
    case pxfNumber:
        type = "N";
        break;
    case pxfCurrency:
        type = "$";
        break;
    case pxfShort:
        type = "S";
        break;
    case pxfLong:
        type = "I";
        break;
    case pxfDate:
        type = "D";
        break;
    case pxfLogical:
        type = "L";
        break;
    case pxfAutoInc:
        type = "+";
        break;
    case pxfTime:
        type = "T";
        break;
    case pxfTimestamp:
        type = "@";
        break;
    // '?' marks any type without a letter, such as BCD or memo.
    default:
        type = "?";
        break;
    }
    return field.name + ":" + type + (key ? "*" : "");
}

void WriteParadoxTableFromText(const std::string& path, const std::vector<std::string>& declarations,
                               const std::vector<std::vector<std::string>>& rows)
{
    std::vector<ParadoxField> fields;
    int keyFields = 0;
    for (const auto& declaration : declarations) {
        bool key = false;
        fields.push_back(ParseFieldDeclaration(declaration, &key));
        // The n-th key must be the n-th field, so 'A:I*,B:N,C:I*' throws at C.
        if (key && keyFields + 1 != static_cast<int>(fields.size()))
            throw EDatabaseError("Key fields must come first: " + declaration);
        if (key) ++keyFields;
    }
    std::vector<std::vector<Value>> values;
    for (const auto& row : rows) {
        std::vector<Value> cells;
        for (const auto& cell : row)
            cells.push_back(cell.empty() ? Value::null() : Value::ofText(cell));
        values.push_back(std::move(cells));
    }
    WriteParadoxTable(path, fields, keyFields, std::move(values));
}
