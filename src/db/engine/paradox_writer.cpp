// Writing a Paradox table in one go: records built field by field and stored
// with PX_put_record, then the primary index beside it, all under temporary
// names until complete.
#include <algorithm>

#include "db/engine/database.h"
#include "db/engine/paradox_blob.h"
#include "db/engine/paradox_document.h"
#include "db/engine/paradox_field_write.h"
#include "db/engine/paradox_file.h"
#include "platform/files.h"

namespace {

// Written into the table header as its code page, the ANSI code page Windows-1252.
constexpr int ansiCodePage = 1252;

// Key order as the table keeps it: numbers by value, texts by their bytes,
// nulls first.
bool keyLess(const std::vector<Value>& a, const std::vector<Value>& b, int keyFields)
{
    // Only the first keyFields values are compared, since the key fields are the table's leading
    // fields; fully equal keys give false, so the order stays strict for sorting.
    for (int i = 0; i < keyFields; ++i) {
        const Value& x = a[i];
        const Value& y = b[i];
        // A null comes before any value: with x null and y not, a sorts first.
        if (x.isNull() != y.isNull()) return x.isNull();
        if (x.isNull()) continue;
        if (x.kind == Value::Kind::Number && y.kind == Value::Kind::Number) {
            if (x.number != y.number) return x.number < y.number;
            continue;
        }
        // Two texts, or a number against a text, are compared as strings.
        if (x.asString() != y.asString()) return x.asString() < y.asString();
    }
    return false;
}

std::string tableNameOf(const std::string& path)
{
    // data/CUST.DB gives CUST; a name without a dot is kept whole.
    std::string name = ExtractFileName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The index (.PX) or memo file (.MB) of the table.
std::string besidePath(const std::string& path, const char* extension)
{
    // data/CUST.DB with ".PX" gives data/CUST.PX; a path without a dot just gets the extension
    // appended.
    const auto dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

// pxlib takes the field array and its names as its own and frees them with
// the document, so they are allocated through the document.
pxfield_t* pxFields(ParadoxDocument& doc, const std::vector<ParadoxField>& fields)
{
    auto* result = static_cast<pxfield_t*>(
        doc.px->malloc(doc.px, sizeof(pxfield_t) * fields.size(), "paradox table fields"));
    // Each width comes from ParadoxFieldBytes, the same count writeRecords advances by, so the
    // header's layout and the records' layout agree.
    for (std::size_t i = 0; i < fields.size(); ++i)
        result[i] = {PX_strdup(doc.px, fields[i].name.c_str()), fields[i].type,
                     ParadoxFieldBytes(fields[i].type, fields[i].size), fields[i].decimals};
    return result;
}

void writeRecords(ParadoxDocument& doc, const std::vector<ParadoxField>& fields,
                  const std::vector<std::vector<Value>>& rows, ParadoxBlobWriter& blobs)
{
    // One buffer of the table's record size is reused for every row.
    std::vector<char> record(PX_get_recordsize(doc.px));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Each row needs exactly one value per field; otherwise writing stops, naming the row
        // counted from 1.
        if (rows[r].size() != fields.size())
            throw EDatabaseError("Row " + std::to_string(r + 1) + " has " + std::to_string(rows[r].size()) +
                                 " values for " + std::to_string(fields.size()) + " fields");
        // Zeroed for each row so nothing of the previous record is left in bytes a value does not
        // fill.
        std::fill(record.begin(), record.end(), 0);
        int offset = 0;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            PutParadoxValue(doc.px, fields[i], record.data() + offset, rows[r][i], blobs);
            // Fields lie one after another: after a first field of 10 bytes, the second starts at
            // offset 10.
            offset += ParadoxFieldBytes(fields[i].type, fields[i].size);
        }
        if (PX_put_record(doc.px, record.data()) < 0)
            doc.fail("Cannot write record " + std::to_string(r + 1));
    }
}

void writeFile(const std::string& file, const std::string& tableName, const std::vector<ParadoxField>& fields,
               int keyFields, const std::vector<std::vector<Value>>& rows, ParadoxBlobWriter& blobs)
{
    // pxlib reads blocks back while filling them: the file must be readable too.
    const StdFile out(std::fopen(NativePath(file).c_str(), "w+b"));
    if (!out) throw EDatabaseError("Cannot create " + file);
    ParadoxDocument doc;
    // A keyed table is created as an indexed data file, a table without keys as a non-indexed one.
    const int type = keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB;
    if (PX_create_fp(doc.px, pxFields(doc, fields), static_cast<int>(fields.size()), out.get(), type) < 0)
        doc.fail("Cannot create " + file);
    doc.open = true;
    PX_set_tablename(doc.px, tableName.c_str());
    PX_set_value(doc.px, "codepage", ansiCodePage);
    // Only a keyed table records how many leading fields form its primary key.
    if (keyFields > 0) PX_set_value(doc.px, "numprimkeys", static_cast<float>(keyFields));
    writeRecords(doc, fields, rows, blobs);
    doc.open = false;
    PX_close(doc.px);
}

void writeBlobs(const std::string& file, const ParadoxBlobWriter& blobs)
{
    const StdFile out(std::fopen(NativePath(file).c_str(), "wb"));
    const std::string& contents = blobs.contents();
    if (!out || std::fwrite(contents.data(), 1, contents.size(), out.get()) != contents.size())
        throw EDatabaseError("Cannot create " + file);
}

void writeIndex(const std::string& dataFile, const std::string& indexFile,
                const std::vector<ParadoxField>& fields, int keyFields)
{
    const StdFile data(std::fopen(NativePath(dataFile).c_str(), "rb"));
    const StdFile index(std::fopen(NativePath(indexFile).c_str(), "w+b"));
    if (!data || !index) throw EDatabaseError("Cannot create " + indexFile);
    ParadoxDocument table;
    if (PX_open_fp(table.px, data.get()) < 0) table.fail("Cannot read " + dataFile);
    table.open = true;
    // The index holds the leading keyFields fields, the same ones keyLess sorted the rows by.
    const std::vector<ParadoxField> keys(fields.begin(), fields.begin() + keyFields);
    ParadoxDocument pindex;
    if (PX_create_fp(pindex.px, pxFields(pindex, keys), keyFields, index.get(), pxfFileTypPrimIndex) < 0)
        pindex.fail("Cannot create " + indexFile);
    pindex.open = true;
    // Built by reading back the records of the data file, which writeFile has already finished and
    // closed.
    if (PX_write_primary_index(table.px, pindex.px) < 0) pindex.fail("Cannot write " + indexFile);
}

} // namespace

void WriteParadoxTable(const std::string& path, const std::vector<ParadoxField>& fields, int keyFields,
                       std::vector<std::vector<Value>> rows)
{
    if (fields.empty()) throw EDatabaseError("A table needs at least one field");
    // keyFields ranges from 0, meaning no index, to the number of fields.
    if (keyFields < 0 || keyFields > static_cast<int>(fields.size()))
        throw EDatabaseError("Invalid number of key fields");
    // rows arrive by value, so sorting leaves the caller's vector alone; stable_sort keeps rows
    // with equal keys in their given order.
    if (keyFields > 0)
        std::stable_sort(rows.begin(), rows.end(),
                         [&](const auto& a, const auto& b) { return keyLess(a, b, keyFields); });

    // The table, its index and its memo file are written under temporary
    // names and put in place only when all are complete.
    const std::vector<std::pair<std::string, std::string>> files = {
        {path + ".tmp", path},
        {besidePath(path, ".PX") + ".tmp", besidePath(path, ".PX")},
        {besidePath(path, ".MB") + ".tmp", besidePath(path, ".MB")}};
    // Deletes all three temporary names, whether or not each was created.
    const auto removeTemporaries = [&] {
        for (const auto& [temporary, final] : files)
            DeleteFile(temporary);
    };
    ParadoxBlobWriter blobs;
    try {
        writeFile(files[0].first, tableNameOf(path), fields, keyFields, rows, blobs);
        // The index is written only for a keyed table, the memo file only when some value was
        // stored in it.
        if (keyFields > 0) writeIndex(files[0].first, files[1].first, fields, keyFields);
        if (blobs.used()) writeBlobs(files[2].first, blobs);
    } catch (...) {
        removeTemporaries();
        throw;
    }
    // Every old file goes, including an index or memo file the new table does not write, so none
    // is left beside it.
    for (const auto& [temporary, final] : files)
        DeleteFile(final);
    for (const auto& [temporary, final] : files)
        if (FileExists(temporary) && !RenameFile(temporary, final)) {
            removeTemporaries();
            throw EDatabaseError("Cannot create " + final);
        }
}
