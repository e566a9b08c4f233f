/*
 * Decodes the raw bytes of one Paradox record field into an engine Value. ReadParadoxValue
 * dispatches on the pxlib field type. Alpha text goes through readAlpha and the code-page
 * conversion. An all-zero field of any other type is null. Numbers come out as numbers, and dates,
 * times, timestamps and logicals come out as text. BCD becomes exact decimal text, and memo and
 * BLOb fields are fetched through the context's blob reader.
 */
#include "db/engine/paradox_field_read.h"

#include <algorithm>
#include <cstdio>

#include "db/engine/database.h"
#include "db/engine/paradox/paradox_bcd.h"
#include "platform/codepage.h"

namespace {

bool allZero(const char* data, int size)
{
    return std::all_of(data, data + size, [](char c) { return c == 0; });
}

// The offset moves a Paradox day count onto pxlib's serial numbering. The result prints
// zero-padded as YYYY-MM-DD.
std::string dateText(long days)
{
    int year = 0, month = 0, day = 0;
    PX_SdnToGregorian(days + kSerialDayOfParadoxDayZero, &year, &month, &day);
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

std::string timeText(long milliseconds)
{
    // Any fraction of a second is dropped. For example, 45296789 gives 45296 seconds, printed as
    // 12:34:56.
    const long seconds = milliseconds / 1000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buffer;
}

std::string timestampText(double milliseconds)
{
    // Splits the value into whole days and the seconds within the last day. For example, 90000000
    // ms is day 1 plus 3600 s, giving the date of day 1 and then 01:00:00.
    const auto seconds = static_cast<long long>(milliseconds / 1000);
    const long days = static_cast<long>(seconds / 86400);
    return dateText(days) + " " + timeText(static_cast<long>(seconds % 86400) * 1000);
}

Value readAlpha(ParadoxDocument& doc, char* data, int size, int codePage)
{
    char* text = nullptr;
    // A failed read and a null pointer both count as null.
    if (PX_get_data_alpha(doc.px, data, size, &text) <= 0 || !text) return Value::null();
    std::string value = text;
    // pxlib allocated the text, so it is released through the document's own free callback once it
    // has been copied.
    doc.px->free(doc.px, text);
    // An empty text is null, matching the writer's rule that an empty cell is null.
    return value.empty() ? Value::null() : Value::ofText(ParadoxTextToWin1252(value, codePage));
}

} // namespace

std::string ParadoxTextToWin1252(const std::string& text, int codePage)
{
    return CodePageToWin1252(text, codePage);
}

bool IsReadableParadoxType(char type)
{
    switch (type) {
    case pxfAlpha:
    case pxfShort:
    case pxfLong:
    case pxfAutoInc:
    case pxfNumber:
    case pxfCurrency:
    case pxfDate:
    case pxfTime:
    case pxfTimestamp:
    case pxfLogical:
    case pxfBCD:
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
    case pxfBLOb:
    case pxfBytes:
        return true;
    default:
        return false;
    }
}

Value ReadParadoxValue(ParadoxRecordContext& context, const pxfield_t& field, char* data)
{
    ParadoxDocument& doc = context.doc;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    if (field.px_ftype == pxfAlpha) return readAlpha(doc, data, field.px_flen, context.codePage);
    // For every type but alpha, a field of only zero bytes is taken as null before decoding. This
    // matches the writer leaving a null field's bytes zeroed.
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
    case pxfBCD: {
        // BcdToText reads a fixed kParadoxBcdBytes bytes, so any other field length is refused
        // before reading.
        if (field.px_flen != kParadoxBcdBytes) throw EDatabaseError("Invalid BCD field size");
        // Text keeps the value exact; AsFloat reads the number from it.
        const auto text = BcdToText(bytes);
        return text ? Value::ofText(*text) : Value::null();
    }
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb: {
        // Memo text is converted from the table's code page like alpha text. A plain BLOb, below,
        // is handed on as raw bytes.
        const auto text = context.blobs.read(bytes, field.px_flen);
        return text ? Value::ofText(ParadoxTextToWin1252(*text, context.codePage)) : Value::null();
    }
    case pxfBLOb: {
        const auto value = context.blobs.read(bytes, field.px_flen);
        return value ? Value::ofText(*value) : Value::null();
    }
    case pxfBytes:
        // The explicit length keeps embedded zero bytes.
        return Value::ofText(std::string(data, field.px_flen));
    default:
        // Any type not listed throws: graphic and OLE fields reach this, matching
        // IsReadableParadoxType.
        throw EDatabaseError("Field type " + std::to_string(static_cast<int>(field.px_ftype)) +
                             " cannot be read");
    }
}
