/*
 * Turns an IndexFieldNames list into field names and sorts rows on key columns. IndexFields splits
 * the list, the caller maps names to column positions, and SortRows orders the rows with
 * RowBefore, which compares column by column through compare. Texts are compared by the code point
 * of each Windows-1252 byte, looked up in a table built on first use.
 */
#include "db/engine/row_order.h"

#include <algorithm>
#include <array>

#include "platform/codepage.h"

namespace {

std::string trimmed(const std::string& name)
{
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    // "  A  " gives "A"; a name of only blanks gives "".
    return name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// Code points of the 256 Windows-1252 bytes, looked up for every letter
// compared.
const std::array<char32_t, 256>& codePoints()
{
    // Filled once, on the first call, and shared by every later comparison.
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> points{};
        for (int c = 0; c < 256; ++c)
            points[c] = Win1252ToUnicode(static_cast<unsigned char>(c));
        return points;
    }();
    return table;
}

int rank(const Value& value)
{
    switch (value.kind) {
    case Value::Kind::Null:
        return 0;
    case Value::Kind::Number:
        return 1;
    case Value::Kind::Text:
        return 2;
    }
    // Returned for any kind not listed above.
    return 0;
}

int compareTexts(const std::string& a, const std::string& b)
{
    const auto& points = codePoints();
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char32_t x = points[static_cast<unsigned char>(a[i])];
        const char32_t y = points[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    // A text that is a prefix of the other comes first: "AB" before "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compare(const Value& a, const Value& b)
{
    // Values of different kinds order by rank: null, then number, then text, so 5 comes before
    // "1".
    if (a.kind != b.kind) return rank(a) < rank(b) ? -1 : 1;
    if (a.kind == Value::Kind::Number) return a.number == b.number ? 0 : (a.number < b.number ? -1 : 1);
    if (a.kind == Value::Kind::Text) return compareTexts(a.text, b.text);
    return 0;
}

} // namespace

std::vector<std::string> IndexFields(const std::string& indexFieldNames)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    // The <= lets the part after the last ';' be read; "A;" yields "A" and then an empty name,
    // which is dropped.
    while (start <= indexFieldNames.size()) {
        const auto end = std::min(indexFieldNames.find(';', start), indexFieldNames.size());
        const std::string name = trimmed(indexFieldNames.substr(start, end - start));
        if (!name.empty()) fields.push_back(name);
        start = end + 1;
    }
    return fields;
}

bool RowBefore(const std::vector<Value>& a, const std::vector<Value>& b,
               const std::vector<std::size_t>& keyColumns)
{
    for (const std::size_t column : keyColumns) {
        const int order = compare(a[column], b[column]);
        if (order != 0) return order < 0;
    }
    return false;
}

void SortRows(std::vector<std::vector<Value>>& rows, const std::vector<std::size_t>& keyColumns)
{
    const auto less = [&](const std::vector<Value>& a, const std::vector<Value>& b) {
        return RowBefore(a, b, keyColumns);
    };
    // A keyed table's file already holds its rows in key order.
    if (keyColumns.empty() || std::is_sorted(rows.begin(), rows.end(), less)) return;
    std::stable_sort(rows.begin(), rows.end(), less);
}
