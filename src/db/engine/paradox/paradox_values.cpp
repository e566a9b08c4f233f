/*
 * Converts between a field's raw bytes in a record and the Value the engine hands out, in both
 * directions. DecodeField dispatches on the field type: text is cut at the first NUL, numbers and
 * dates are unpacked from their byte-order encodings, and blob types follow the tail pointer
 * through a BlobSource. EncodeField first zeroes the field, so null is stored as all zeros. It
 * then validates the Value, packs it the same way, and passes what a blob leader cannot hold to a
 * BlobSink. Every rejected value raises EDatabaseError through doesNotFit, naming the table,
 * column and type.
 */
#include "db/engine/paradox/paradox_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "db/engine/database.h"
#include "db/engine/paradox/paradox_bcd.h"
#include "db/engine/paradox/paradox_header.h"

namespace paradox {

namespace {

// Time fields count milliseconds from midnight, and timestamps count milliseconds with day N
// starting at N times this value.
constexpr long kMillisecondsPerDay = 86400000L;

// All-zero bytes mean a blank field, which is distinct from zero because the encodings below never
// store zero as all zero bytes.
bool allZero(const char* data, int size)
{
    return std::all_of(data, data + size, [](char c) { return c == 0; });
}

// Big-endian with the top bit inverted, as record numbers are stored.
std::int64_t getInteger(const char* data, int bytes)
{
    // Flipping the top bit back and sign-extending turns the stored form into a value; with 2
    // bytes, 80 05 gives 0x0005, which is 5, and 7F FB gives 0xFFFB, which sign-extends to -5.
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | static_cast<unsigned char>(data[i]);
    const std::uint64_t top = std::uint64_t{1} << (8 * bytes - 1);
    v ^= top;
    return v & top ? static_cast<std::int64_t>(v | ~((top << 1) - 1)) : static_cast<std::int64_t>(v);
}

void putInteger(char* data, int bytes, std::int64_t value)
{
    // The inverse of getInteger: 0 is stored as 80 00, so a stored zero is not mistaken for a
    // blank field.
    std::uint64_t v = static_cast<std::uint64_t>(value) ^ (std::uint64_t{1} << (8 * bytes - 1));
    for (int i = bytes - 1; i >= 0; --i, v >>= 8)
        data[i] = static_cast<char>(v & 0xFF);
}

// A positive double has its sign bit set; a negative one every bit inverted.
double getDouble(const char* data)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = v << 8 | static_cast<unsigned char>(data[i]);
    // If the top bit is set, the stored value was positive and only that bit is cleared; otherwise
    // every bit is inverted back, so 1.0 is stored as BF F0 00 ... and comes back as 3F F0 00 ....
    v = v >> 63 ? v & ~(std::uint64_t{1} << 63) : ~v;
    double d = 0;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

void putDouble(char* data, double d)
{
    std::uint64_t v = 0;
    std::memcpy(&v, &d, sizeof v);
    // Even +0.0 gets the top bit set here, so no finite number is written as all zeros.
    v = v >> 63 ? ~v : v | std::uint64_t{1} << 63;
    for (int i = 7; i >= 0; --i, v >>= 8)
        data[i] = static_cast<char>(v & 0xFF);
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: divisible by 4, except centuries that are not divisible by 400. The month
    // must be in the range 1 to 12, which parseDate checks before calling.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::string two(long v)
{
    // Pads to at least two digits; callers pass hours below 24 and minutes or seconds below 60.
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%02ld", v);
    return buffer;
}

std::string dateText(long days)
{
    int year = 0, month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", year, month, day);
    return buffer;
}

std::string timeText(long long milliseconds)
{
    // For example, 45296789 ms is 45296 s, which gives "12:34:56", plus ".789" because the
    // remainder is not zero.
    const long long seconds = milliseconds / 1000;
    std::string text = two(static_cast<long>(seconds / 3600)) + ":" +
                       two(static_cast<long>(seconds / 60 % 60)) + ":" + two(static_cast<long>(seconds % 60));
    if (milliseconds % 1000 != 0) {
        char buffer[8];
        std::snprintf(buffer, sizeof buffer, ".%03lld", milliseconds % 1000);
        text += buffer;
    }
    return text;
}

// "YYYY-MM-DD" at the start of text; the rest after it in `rest`.
bool parseDate(const std::string& text, long& days, std::string& rest)
{
    int year = 0, month = 0, day = 0, used = 0;
    // The %n count must be exactly 10, so "2024-1-5" is refused even though sscanf matches all
    // three numbers.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &year, &month, &day, &used) != 3 || used != 10)
        return false;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return false;
    days = DaysFromCivil(year, month, day);
    rest = text.substr(used);
    return true;
}

// "HH:MM:SS" or "HH:MM:SS.mmm", nothing after.
bool parseTime(const std::string& text, long& milliseconds)
{
    int hour = -1, minute = -1, second = -1, used = 0;
    // Requiring 8 characters rejects single-digit parts such as "1:2:3".
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%n", &hour, &minute, &second, &used) != 3 || used != 8)
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return false;
    long fraction = 0;
    const std::string rest = text.substr(used);
    if (!rest.empty()) {
        // A fraction is accepted only as a dot followed by exactly three digits, so ".5" is
        // refused rather than read as 5 ms.
        if (rest.size() != 4 || rest[0] != '.' || !std::all_of(rest.begin() + 1, rest.end(), ::isdigit))
            return false;
        fraction = std::stol(rest.substr(1));
    }
    milliseconds = ((hour * 60L + minute) * 60 + second) * 1000 + fraction;
    return true;
}

[[noreturn]] void doesNotFit(const std::string& table, const ParadoxField& field, const Value& value,
                             const std::string& why = "")
{
    // The message names the table, column and type, and shows the value as text, with the reason
    // appended when one is given.
    throw EDatabaseError("Table " + table + ", column " + field.name + " (type " + TypeName(field.type) +
                         "): '" + value.asString() + "' is not a valid value" +
                         (why.empty() ? "" : ": " + why));
}

double numberOf(const std::string& table, const ParadoxField& field, const Value& value)
{
    // A numeric Value is used as it is; any other kind goes through asFloat, and that call's own
    // error is replaced by one that names the column.
    if (value.kind == Value::Kind::Number) return value.number;
    try {
        return value.asFloat();
    } catch (const EDatabaseError&) {
        doesNotFit(table, field, value);
    }
}

std::int64_t integerOf(const std::string& table, const ParadoxField& field, const Value& value,
                       std::int64_t most)
{
    const double d = numberOf(table, field, value);
    // The range is symmetric, so a Short accepts -32767 to 32767, and fractions, NaN and infinity
    // are refused rather than truncated.
    if (!std::isfinite(d) || d != std::floor(d) || d > static_cast<double>(most) ||
        d < -static_cast<double>(most))
        doesNotFit(table, field, value, "out of range");
    return static_cast<std::int64_t>(d);
}

bool logicalOf(const std::string& table, const ParadoxField& field, const Value& value)
{
    if (value.kind == Value::Kind::Number) return value.number != 0;
    const std::string& t = value.text;
    // Text matches only these exact spellings, so "tRuE" or "yes" raises an error.
    for (const char* yes : {"T", "True", "1", "t", "true", "TRUE"})
        if (t == yes) return true;
    for (const char* no : {"F", "False", "0", "f", "false", "FALSE"})
        if (t == no) return false;
    doesNotFit(table, field, value);
}

void putBlob(const std::string& table, const ParadoxField& field, const Value& value,
             const std::string& bytes, char* data, BlobSink* blobs)
{
    // The last kBlobTailBytes bytes hold the place (at +0), the length (at +4) and the
    // modification number (at +8); the bytes before them are the leader.
    const int leader = field.size - kBlobTailBytes;
    std::memset(data, 0, field.size);
    if (bytes.empty()) return;
    if (bytes.size() > 0x7FFFFFFF) doesNotFit(table, field, value, "too long");
    // The leader always gets the first bytes, even when the whole value also goes to the sink.
    std::memcpy(data, bytes.data(), std::min<std::size_t>(bytes.size(), leader));
    Put32(data + leader + 4, static_cast<std::uint32_t>(bytes.size()));
    // A value that fits in the leader leaves the place as 0, which DecodeField reads as "wholly in
    // the record".
    if (bytes.size() <= static_cast<std::size_t>(leader)) return;
    if (!blobs) doesNotFit(table, field, value, "no blob file");
    const auto [place, modification] = blobs->write(bytes);
    Put32(data + leader, place);
    Put16(data + leader + 8, modification);
}

} // namespace

// Days counted as the proleptic Gregorian calendar does, 1 January of year 1
// being day 1 (the descriptions: 1 January 100 is day 36,160).
long DaysFromCivil(int year, int month, int day)
{
    // Counts years from March, so the leap day falls at the end of a counted year, and splits them
    // into 400-year eras of 146097 days; for example, 2000-03-01 gives era 5, doe 0, 11017 days
    // after 1970-01-01, and so day 730180.
    const int y = year - (month <= 2 ? 1 : 0);
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long fromEpoch = era * 146097 + doe - 719468; // days after 1970-01-01
    return fromEpoch + 719163;                          // 1970-01-01 is day 719,163
}

void CivilFromDays(long days, int& year, int& month, int& day)
{
    // The inverse of DaysFromCivil: z counts days from 0000-03-01, and day 730180 becomes z =
    // 730485, which is era 5 and doe 0, giving 2000-03-01.
    const long z = days - 719163 + 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

Value DecodeField(const ParadoxField& field, const char* data, int codePage, BlobSource* blobs)
{
    switch (field.type) {
    case ParadoxType::Alpha: {
        // Alpha is read before the all-zero test; an empty or NUL-led text is null, and the bytes
        // are converted from the table's code page.
        const auto length = static_cast<std::size_t>(std::find(data, data + field.size, '\0') - data);
        if (length == 0) return Value::null();
        return Value::ofText(ToWin1252(std::string(data, length), codePage));
    }
    case ParadoxType::Graphic:
    case ParadoxType::Ole:
        return Value::null();
    default:
        break;
    }
    // Zero bytes are null for every type below, before any range check is made.
    if (allZero(data, field.size)) return Value::null();
    switch (field.type) {
    case ParadoxType::Short:
        return Value::ofNumber(static_cast<double>(getInteger(data, 2)));
    case ParadoxType::Long:
    case ParadoxType::AutoInc:
        return Value::ofNumber(static_cast<double>(getInteger(data, 4)));
    case ParadoxType::Number:
    case ParadoxType::Money:
        return Value::ofNumber(getDouble(data));
    case ParadoxType::Date: {
        const std::int64_t days = getInteger(data, 4);
        // Only days 1 (0001-01-01) to 9999-12-31 are accepted.
        if (days < 1 || days > DaysFromCivil(9999, 12, 31)) throw EDatabaseError("invalid date");
        return Value::ofText(dateText(static_cast<long>(days)));
    }
    case ParadoxType::Time: {
        const std::int64_t ms = getInteger(data, 4);
        if (ms < 0 || ms >= kMillisecondsPerDay) throw EDatabaseError("invalid time");
        return Value::ofText(timeText(ms));
    }
    case ParadoxType::Timestamp: {
        const double ms = getDouble(data);
        // The !(>=) form also rejects NaN; the valid range runs from the start of day 1 to the end
        // of 9999-12-31.
        if (!(ms >= kMillisecondsPerDay) || ms >= (DaysFromCivil(9999, 12, 31) + 1.0) * kMillisecondsPerDay)
            throw EDatabaseError("invalid timestamp");
        // Rounding happens before the split into days and milliseconds, so 730180 * 86400000 +
        // 45296789 gives "2000-03-01 12:34:56.789".
        const auto whole = static_cast<long long>(std::llround(ms));
        return Value::ofText(dateText(static_cast<long>(whole / kMillisecondsPerDay)) + " " +
                             timeText(whole % kMillisecondsPerDay));
    }
    case ParadoxType::Logical:
        // The byte 0x80 is false; any other byte, 0x81 included, is true.
        return Value::ofText((static_cast<unsigned char>(data[0]) ^ 0x80) ? "True" : "False");
    case ParadoxType::Bcd: {
        const auto text = BcdToText(reinterpret_cast<const unsigned char*>(data));
        // The number is parsed from the text that BcdToText produces; when it yields nothing, the
        // field is null.
        return text ? Value::ofNumber(std::strtod(text->c_str(), nullptr)) : Value::null();
    }
    case ParadoxType::Bytes:
        // Returns the whole field, trailing zero bytes included.
        return Value::ofText(std::string(data, field.size));
    case ParadoxType::Memo:
    case ParadoxType::FormattedMemo:
    case ParadoxType::Blob: {
        const int leader = field.size - kBlobTailBytes;
        const std::uint32_t place = Get32(std::string_view(data + leader, kBlobTailBytes), 0);
        const std::uint32_t length = Get32(std::string_view(data + leader, kBlobTailBytes), 4);
        const unsigned modification = Get16(std::string_view(data + leader, kBlobTailBytes), 8);
        if (length == 0) return Value::null();
        std::string bytes;
        // A zero place means the value lies in the leader, which then must be long enough to hold
        // the whole length.
        if (place == 0) {
            if (length > static_cast<std::uint32_t>(leader))
                throw EDatabaseError("a blob pointer to nowhere");
            bytes.assign(data, length);
        } else {
            if (!blobs) throw EDatabaseError("no blob file");
            bytes = blobs->read(place, length, modification);
        }
        // BLOb bytes are returned raw; memo types are converted from the table's code page.
        return Value::ofText(field.type == ParadoxType::Blob ? bytes : ToWin1252(bytes, codePage));
    }
    default:
        throw EDatabaseError("field type " + std::to_string(static_cast<int>(field.type)) +
                             " cannot be read");
    }
}

void EncodeField(const std::string& table, const ParadoxField& field, const Value& value, char* data,
                 int codePage, BlobSink* blobs)
{
    // Zeroing first gives null fields all-zero bytes and pads shorter text and bytes with NULs.
    std::memset(data, 0, field.size);
    if (value.isNull()) return;
    switch (field.type) {
    case ParadoxType::Alpha: {
        // The limit is checked after conversion to the table's code page, on the converted byte
        // count.
        const std::string text = FromWin1252(value.asString(), codePage);
        if (text.size() > static_cast<std::size_t>(field.size))
            doesNotFit(table, field, value, "longer than " + std::to_string(field.size));
        std::memcpy(data, text.data(), text.size());
        return;
    }
    case ParadoxType::Short:
        putInteger(data, 2, integerOf(table, field, value, 32767));
        return;
    case ParadoxType::Long:
    case ParadoxType::AutoInc:
        putInteger(data, 4, integerOf(table, field, value, 2147483647));
        return;
    case ParadoxType::Number:
    case ParadoxType::Money: {
        const double d = numberOf(table, field, value);
        if (!std::isfinite(d)) doesNotFit(table, field, value);
        putDouble(data, d);
        return;
    }
    case ParadoxType::Date: {
        long days = 0;
        std::string rest;
        // A date may carry a midnight time in either separator style; any other time is refused
        // rather than dropped.
        if (value.kind != Value::Kind::Text || !parseDate(value.text, days, rest) ||
            !(rest.empty() || rest == " 00:00:00" || rest == "T00:00:00"))
            doesNotFit(table, field, value);
        putInteger(data, 4, days);
        return;
    }
    case ParadoxType::Time: {
        long ms = 0;
        if (value.kind != Value::Kind::Text || !parseTime(value.text, ms)) doesNotFit(table, field, value);
        putInteger(data, 4, ms);
        return;
    }
    case ParadoxType::Timestamp: {
        long days = 0, ms = 0;
        std::string rest;
        // Needs a date, then a space or 'T', then a time that parseTime accepts;
        // "2000-03-01T12:34:56" is stored as 730180 * 86400000 + 45296000.
        if (value.kind != Value::Kind::Text || !parseDate(value.text, days, rest) || rest.size() < 2 ||
            (rest[0] != ' ' && rest[0] != 'T') || !parseTime(rest.substr(1), ms))
            doesNotFit(table, field, value);
        putDouble(data, static_cast<double>(days) * kMillisecondsPerDay + ms);
        return;
    }
    case ParadoxType::Logical:
        // Matches the two bytes that DecodeField tells apart.
        data[0] = static_cast<char>(logicalOf(table, field, value) ? 0x81 : 0x80);
        return;
    case ParadoxType::Bcd: {
        std::string text = value.text;
        if (value.kind == Value::Kind::Number) {
            char buffer[80];
            // A number is first rounded to the field's decimals, so 3.14159 with 2 decimals
            // becomes "3.14".
            std::snprintf(buffer, sizeof buffer, "%.*f", field.decimals, value.number);
            text = buffer;
        }
        if (!TextToBcd(text, field.decimals, reinterpret_cast<unsigned char*>(data)))
            doesNotFit(table, field, value,
                       "not a number of " + std::to_string(field.decimals) + " decimals");
        return;
    }
    case ParadoxType::Bytes: {
        const std::string& bytes = value.text;
        if (bytes.size() > static_cast<std::size_t>(field.size))
            doesNotFit(table, field, value, "longer than " + std::to_string(field.size));
        std::memcpy(data, bytes.data(), bytes.size());
        return;
    }
    case ParadoxType::Memo:
    case ParadoxType::FormattedMemo:
        // Memo text is converted to the table's code page before it is split into the leader and
        // the sink; BLOb bytes are stored as given.
        putBlob(table, field, value, FromWin1252(value.asString(), codePage), data, blobs);
        return;
    case ParadoxType::Blob:
        putBlob(table, field, value, value.asString(), data, blobs);
        return;
    case ParadoxType::Graphic:
    case ParadoxType::Ole:
        break;
    }
    // Graphic, OLE and any type that no case handles all end here.
    doesNotFit(table, field, value, "the type cannot be written");
}

} // namespace paradox
