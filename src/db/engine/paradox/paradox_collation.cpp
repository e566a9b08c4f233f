/*
 * Orders keys as the table's files store them. CollationOf picks byte order or letter folding from
 * the table's sort order. CompareKeys walks the first key fields of two stored records and lets
 * the first field that differs decide. Alpha fields are cut at their first NUL and go through
 * CompareStoredAlpha; other types are compared by raw bytes. ParadoxCompareAlpha takes
 * Windows-1252 texts, and ParadoxKeyLess takes rows of values, which it encodes into stored bytes
 * before comparing; both read the collation from the table's state.
 */
#include "db/engine/paradox/paradox_collation.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "db/engine/paradox/paradox_template_state.h"
#include "db/engine/paradox/paradox_values.h"

namespace paradox {

namespace {

// Windows-1252 letters folded to their unaccented capitals.
std::array<unsigned char, 256> makeFold()
{
    // Starts as the identity with ASCII letters raised by std::toupper; bytes from 0x80 up keep
    // their own value unless a range below maps them.
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c)
        fold[c] = static_cast<unsigned char>(c < 0x80 ? std::toupper(c) : c);
    // Gives every byte from `from` to `to`, inclusive, the base letter; a single byte passes the
    // same value twice.
    const auto range = [&](int from, int to, char base) {
        for (int c = from; c <= to; ++c)
            fold[c] = static_cast<unsigned char>(base);
    };
    range(0xC0, 0xC6, 'A');
    range(0xE0, 0xE6, 'A');
    range(0xC7, 0xC7, 'C');
    range(0xE7, 0xE7, 'C');
    range(0xC8, 0xCB, 'E');
    range(0xE8, 0xEB, 'E');
    range(0xCC, 0xCF, 'I');
    range(0xEC, 0xEF, 'I');
    range(0xD0, 0xD0, 'D');
    range(0xF0, 0xF0, 'D');
    range(0xD1, 0xD1, 'N');
    range(0xF1, 0xF1, 'N');
    range(0xD2, 0xD6, 'O');
    range(0xF2, 0xF6, 'O');
    range(0xD8, 0xD8, 'O');
    range(0xF8, 0xF8, 'O');
    range(0xD9, 0xDC, 'U');
    range(0xF9, 0xFC, 'U');
    range(0xDD, 0xDD, 'Y');
    range(0xFD, 0xFD, 'Y');
    range(0xFF, 0xFF, 'Y');
    // Bytes below 0xC0 that also fold to a letter are mapped one at a time.
    range(0x9F, 0x9F, 'Y');
    range(0xDE, 0xDE, 'T');
    range(0xFE, 0xFE, 'T');
    range(0xDF, 0xDF, 'S');
    range(0x8A, 0x8A, 'S');
    range(0x9A, 0x9A, 'S');
    range(0x8C, 0x8C, 'O');
    range(0x9C, 0x9C, 'O');
    range(0x8E, 0x8E, 'Z');
    range(0x9E, 0x9E, 'Z');
    return fold;
}

// memcmp runs over the shorter length, so a prefix sorts first: "AB" before "ABC". The result is
// normalised to -1, 0 or 1.
int compareBytes(std::string_view a, std::string_view b)
{
    const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (c != 0) return c < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Compares folded bytes, then lengths, and only then the raw bytes, so accented forms stay
// distinct but sit beside their base letter. For 0xE9 against 'E' (0x45), both fold to 'E' and the
// lengths match, so the byte tie-break puts 'E' first. The table is built once, on first use.
int compareFolded(std::string_view a, std::string_view b)
{
    static const std::array<unsigned char, 256> fold = makeFold();
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = fold[static_cast<unsigned char>(a[i])];
        const unsigned char y = fold[static_cast<unsigned char>(b[i])];
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return compareBytes(a, b);
}

// A stored alpha value is padded with NULs, so it ends at the first NUL or at the field's size,
// whichever comes first.
std::string_view alphaOf(const char* data, int size)
{
    return {data, static_cast<std::size_t>(std::find(data, data + size, '\0') - data)};
}

} // namespace

// The name is compared in lower case, so "ASCII" counts as byte order. Only when there is no name
// does the sort-order byte decide, and there 0 means bytes. Any other name folds letters.
Collation CollationOf(int sortOrder, const std::string& sortOrderName, int codePage)
{
    std::string name = sortOrderName;
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const bool bytes = name.empty() ? sortOrder == 0 : name == "ascii";
    return {bytes, codePage};
}

int CompareStoredAlpha(const Collation& c, std::string_view a, std::string_view b)
{
    if (c.bytes) return compareBytes(a, b);
    // The fold table is laid out for Windows-1252, so both values are converted from the table's
    // code page before folding.
    return compareFolded(ToWin1252(std::string(a), c.codePage), ToWin1252(std::string(b), c.codePage));
}

// `fields` and `offsets` must hold at least `keyFields` entries, and both records must use the
// same layout.
int CompareKeys(const Collation& c, const std::vector<ParadoxField>& fields, const std::vector<int>& offsets,
                int keyFields, const char* a, const char* b)
{
    for (int i = 0; i < keyFields; ++i) {
        const ParadoxField& f = fields[i];
        const char* x = a + offsets[i];
        const char* y = b + offsets[i];
        int r = 0;
        if (f.type == ParadoxType::Alpha) {
            r = CompareStoredAlpha(c, alphaOf(x, f.size), alphaOf(y, f.size));
        } else {
            // Non-alpha fields are compared over their whole size, because their encoding makes
            // the bytes sort as the values do.
            r = std::memcmp(x, y, f.size);
            r = r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        if (r != 0) return r;
    }
    return 0;
}

} // namespace paradox

// The texts arrive in Windows-1252.
int ParadoxCompareAlpha(const ParadoxTemplate& table, std::string_view a, std::string_view b)
{
    const ParadoxTemplate::State& s = *table.state;
    const paradox::Collation c =
        paradox::CollationOf(s.tableSortOrder(), s.tableSortOrderName(), s.tableCodePage());
    // Converting 1252 to 1252 passes the text unchanged, so folded orders compare the texts
    // directly.
    if (!c.bytes) return paradox::CompareStoredAlpha({false, 1252}, a, b); // the values are 1252 already
    // Byte order follows the stored bytes, so the texts are converted back to the table's code
    // page first.
    return paradox::CompareStoredAlpha(c, paradox::FromWin1252(std::string(a), c.codePage),
                                       paradox::FromWin1252(std::string(b), c.codePage));
}

bool ParadoxKeyLess(const ParadoxTemplate& table, const std::vector<ParadoxField>& fields, int keyFields,
                    const std::vector<Value>& a, const std::vector<Value>& b)
{
    const ParadoxTemplate::State& s = *table.state;
    const int codePage = s.tableCodePage();
    std::vector<int> offsets;
    int bytes = 0;
    // Key fields are packed one after another; for key sizes 10 and 4 the offsets are 0 and 10, in
    // 14-byte buffers.
    for (int i = 0; i < keyFields; ++i) {
        offsets.push_back(bytes);
        bytes += fields[i].size;
    }
    std::string x(bytes, '\0'), y(bytes, '\0');
    for (int i = 0; i < keyFields; ++i) {
        // Each value is written by EncodeField at its offset in a zeroed buffer, which gives the
        // same layout CompareKeys reads.
        paradox::EncodeField("", fields[i], a[i], x.data() + offsets[i], codePage, nullptr);
        paradox::EncodeField("", fields[i], b[i], y.data() + offsets[i], codePage, nullptr);
    }
    const paradox::Collation c = paradox::CollationOf(s.tableSortOrder(), s.tableSortOrderName(), codePage);
    return paradox::CompareKeys(c, fields, offsets, keyFields, x.data(), y.data()) < 0;
}
