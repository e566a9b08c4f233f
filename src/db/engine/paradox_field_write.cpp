/*
 * Encodes one engine Value into the bytes of its field within a record buffer. PutParadoxValue
 * dispatches on the field type. Helpers parse numbers, logicals, dates, times and timestamps, and
 * any value that does not parse or lies out of range goes to badValue, which always throws. The
 * date and time arithmetic inverts the reader's, using the same day offset. Memo values are handed
 * to the blob writer along with the field's bytes.
 */
#include "db/engine/paradox_field_write.h"

#include <cstdio>

#include "db/engine/database.h"
#include "db/engine/paradox/paradox_bcd.h"

namespace {

// This is [[noreturn]], so numberOf and logicalOf need no return after calling it.
[[noreturn]] void badValue(const ParadoxField& field, const Value& value)
{
    throw EDatabaseError("'" + value.asString() + "' is not a valid value for field " + field.name);
}

double numberOf(const ParadoxField& field, const Value& value)
{
    try {
        return value.asFloat();
    } catch (const EDatabaseError&) {
        badValue(field, value);
    }
}

bool logicalOf(const ParadoxField& field, const Value& value)
{
    // A number value is true when nonzero. Text must be one of the ten spellings below, matched
    // exactly, so 'TRUE' is rejected.
    if (value.kind == Value::Kind::Number) return value.number != 0;
    const std::string& t = value.text;
    if (t == "T" || t == "True" || t == "1" || t == "t" || t == "true") return true;
    if (t == "F" || t == "False" || t == "0" || t == "f" || t == "false") return false;
    badValue(field, value);
}

constexpr long millisecondsPerSecond = 1000;
constexpr long secondsPerDay = 86400;

bool validDate(int year, int month, int day)
{
    // Each part is bounded on its own. The year must be at least 1 because Paradox days count from
    // year 1.
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool validTime(int hour, int minute, int second)
{
    return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60;
}

long daysOf(const ParadoxField& field, const Value& value)
{
    int year = 0, month = 0, day = 0;
    char rest = 0;
    // The trailing %c catches extra text. '2024-01-05x' yields 4 conversions and is rejected, so
    // exactly 3 means the text ended after the day.
    if (std::sscanf(value.text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 ||
        !validDate(year, month, day))
        badValue(field, value);
    return PX_GregorianToSdn(year, month, day) - kSerialDayOfParadoxDayZero;
}

long millisecondsOf(const ParadoxField& field, const Value& value)
{
    int hour = -1, minute = -1, second = -1;
    char rest = 0;
    if (std::sscanf(value.text.c_str(), "%2d:%2d:%2d%c", &hour, &minute, &second, &rest) != 3 ||
        !validTime(hour, minute, second))
        badValue(field, value);
    // Seconds of the day times 1000. For example, 12:34:56 gives 45296 * 1000 = 45296000.
    return ((hour * 60L + minute) * 60 + second) * millisecondsPerSecond;
}

double timestampOf(const ParadoxField& field, const Value& value)
{
    int year = 0, month = 0, day = 0, hour = -1, minute = -1, second = -1;
    char rest = 0;
    if (std::sscanf(value.text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &year, &month, &day, &hour, &minute,
                    &second, &rest) != 6 ||
        !validDate(year, month, day) || !validTime(hour, minute, second))
        badValue(field, value);
    const long days = PX_GregorianToSdn(year, month, day) - kSerialDayOfParadoxDayZero;
    const long seconds = (hour * 60L + minute) * 60 + second;
    // The arithmetic is done in double because days times 86400000 exceeds a 32-bit long for any
    // recent date.
    return (static_cast<double>(days) * secondsPerDay + seconds) * millisecondsPerSecond;
}

void putBcd(const ParadoxField& field, char* data, const Value& value)
{
    // A number is written with the field's decimals; a text must already
    // be a decimal that fits them.
    std::string text = value.text;
    if (value.kind == Value::Kind::Number) {
        char buffer[64];
        // %.*f rounds to the field's decimals, so 3.14159 with 2 decimals becomes "3.14" before
        // TextToBcd.
        std::snprintf(buffer, sizeof buffer, "%.*f", field.decimals, value.number);
        text = buffer;
    }
    if (!TextToBcd(text, field.decimals, reinterpret_cast<unsigned char*>(data))) badValue(field, value);
}

} // namespace

void PutParadoxValue(pxdoc_t* px, const ParadoxField& field, char* data, const Value& value,
                     ParadoxBlobWriter& blobs)
{
    // This relies on the caller having zeroed the whole record first.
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
    case pxfTime:
        PX_put_data_long(px, data, 4, static_cast<int>(millisecondsOf(field, value)));
        return;
    case pxfTimestamp:
        PX_put_data_double(px, data, 8, timestampOf(field, value));
        return;
    case pxfBCD:
        // Not PX_put_data_bcd through PX_insert_record: pxlib 0.6.8 hands it
        // the field's byte length as its number of decimals.
        putBcd(field, data, value);
        return;
    case pxfMemoBLOb:
    case pxfFmtMemoBLOb:
        // The full stored size (leader plus tail) is passed along with the value.
        blobs.put(value.asString(), reinterpret_cast<unsigned char*>(data), field.size);
        return;
    default:
        // Any other type throws, including BLOb and bytes fields that the reader does accept.
        throw EDatabaseError("Field type not supported for writing: " + field.name);
    }
}
