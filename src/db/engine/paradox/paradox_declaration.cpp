/*
 * Reads and writes the NAME:TYPE field declarations and builds a whole table from rows of text.
 * ParseFieldDeclaration strips the key mark, then tries the types that take a number before the
 * single-letter ones. FieldDeclaration and FieldText give the reverse forms.
 * WriteParadoxTableFromText parses the declarations and turns the cells into values. When there
 * are key fields, it sorts the rows with ParadoxKeyLess against the folder's template.
 * ParadoxTableWriter then writes the table under temporary names, and the function moves those
 * files into place.
 */
#include "db/engine/paradox/paradox_declaration.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "db/engine/database.h"
#include "db/engine/paradox/paradox_format.h"
#include "platform/files.h"

namespace {

// Letters are kept in upper case; input is raised before matching, so "n" declares a number.
struct Kind {
    char letter;
    ParadoxType type;
};

// Types of a fixed size, declared by their letter alone.
constexpr Kind kinds[] = {
    {'N', ParadoxType::Number}, {'$', ParadoxType::Money},     {'S', ParadoxType::Short},
    {'I', ParadoxType::Long},   {'D', ParadoxType::Date},      {'L', ParadoxType::Logical},
    {'T', ParadoxType::Time},   {'@', ParadoxType::Timestamp}, {'+', ParadoxType::AutoInc}};

// Types declared with a number after their letter: the number's range.
struct SizedKind {
    char letter;
    ParadoxType type;
    int least, most;
};

// The least and most give the accepted range of the number, for example 1 to 255 after 'A' and 0
// to 32 after '#'.
constexpr SizedKind sizedKinds[] = {
    {'A', ParadoxType::Alpha, 1, 255}, {'#', ParadoxType::Bcd, 0, 32},
    {'M', ParadoxType::Memo, 1, 240},  {'F', ParadoxType::FormattedMemo, 1, 240},
    {'B', ParadoxType::Blob, 0, 240},  {'G', ParadoxType::Graphic, 0, 240},
    {'O', ParadoxType::Ole, 0, 240},   {'Y', ParadoxType::Bytes, 1, 255},
};

// For BCD the number is the count of decimals, and the field always takes kBcdBytes. For blob
// types it is the leader kept in the record, plus the kBlobTailBytes tail, so "M10" takes 20
// bytes.
void setSize(ParadoxField& field, int number)
{
    if (field.type == ParadoxType::Bcd) {
        field.decimals = number;
        field.size = paradox::kBcdBytes;
    } else if (paradox::IsBlobType(field.type)) {
        field.size = number + paradox::kBlobTailBytes;
    } else {
        field.size = number;
    }
}

bool parseSized(const std::string& type, ParadoxField& field)
{
    if (type.size() < 2) return false;
    const std::string digits = type.substr(1);
    // At most three digits, so stoi cannot overflow; "A0100" and a bare "A" are rejected.
    if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    const int number = std::stoi(digits);
    // A letter with no sized kind, or a number outside its kind's range, returns false so
    // parseLetter can try; "N5" fails both and ends in the error.
    for (const SizedKind& k : sizedKinds)
        if (std::toupper(static_cast<unsigned char>(type[0])) == k.letter && number >= k.least &&
            number <= k.most) {
            field.type = k.type;
            setSize(field, number);
            return true;
        }
    return false;
}

// Only a single character is accepted here, so "N" parses but "NN" does not.
bool parseLetter(const std::string& type, ParadoxField& field)
{
    if (type.size() != 1) return false;
    for (const Kind& k : kinds)
        if (std::toupper(static_cast<unsigned char>(type[0])) == k.letter) {
            field.type = k.type;
            field.size = paradox::FixedBytes(k.type);
            return true;
        }
    return false;
}

} // namespace

ParadoxField ParseFieldDeclaration(const std::string& declaration, bool* key)
{
    // The last colon splits, so a name may itself hold colons: "A:B:N" names "A:B". A colon in
    // first place would leave an empty name and is refused.
    const auto colon = declaration.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw EDatabaseError("Field declaration without NAME:TYPE: " + declaration);
    std::string type = declaration.substr(colon + 1);
    // The trailing '*' is removed before the type is parsed, so "A10*" parses as "A10".
    const bool isKey = !type.empty() && type.back() == '*';
    if (isKey) type.pop_back();
    if (key) *key = isKey;
    // Alpha and zero are placeholders that a successful parse overwrites.
    ParadoxField field{declaration.substr(0, colon), ParadoxType::Alpha, 0, 0};
    if (parseSized(type, field) || parseLetter(type, field)) return field;
    throw EDatabaseError(
        "Unknown field type '" + type + "' in " + declaration +
        " (use A<1-255>, N, $, S, I, D, L, T, @, +, #<0-32>, Y<1-255>, M, F, B, G or O<0-240>)");
}

std::string FieldDeclaration(const ParadoxField& field, bool key)
{
    return field.name + ":" + paradox::TypeLabel(field) + (key ? "*" : "");
}

// Non-numbers come back as Value::asString gives them. BCD uses the field's fixed decimals.
std::string FieldText(const ParadoxField& field, const Value& value)
{
    if (value.kind != Value::Kind::Number) return value.asString();
    char buffer[64];
    if (field.type == ParadoxType::Bcd) {
        std::snprintf(buffer, sizeof buffer, "%.*f", field.decimals, value.number);
        return buffer;
    }
    // 15 significant digits are kept when they read back exactly, and 17 otherwise. 0.1 stays
    // "0.1", while 1/3 needs 17 digits.
    for (const int digits : {15, 17}) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, value.number);
        if (std::strtod(buffer, nullptr) == value.number) break;
    }
    return buffer;
}

void WriteParadoxTableFromText(const std::string& path, const std::vector<std::string>& declarations,
                               const std::vector<std::vector<std::string>>& rows)
{
    std::vector<ParadoxField> fields;
    int keyFields = 0;
    for (const auto& declaration : declarations) {
        bool key = false;
        fields.push_back(ParseFieldDeclaration(declaration, &key));
        // A key field is accepted only when every field before it was a key. With "A*", "B", "C*",
        // the third has keyFields 1 against 3 fields, so it throws.
        if (key && keyFields + 1 != static_cast<int>(fields.size()))
            throw EDatabaseError("Key fields must come first: " + declaration);
        if (key) ++keyFields;
    }
    std::vector<std::vector<Value>> values;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].size() != fields.size())
            throw EDatabaseError("Row " + std::to_string(r + 1) + " has " + std::to_string(rows[r].size()) +
                                 " values for " + std::to_string(fields.size()) + " fields");
        std::vector<Value> cells;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            std::string cell = rows[r][i];
            // Alpha texts are cut by bytes to the field's size, with no regard to character
            // boundaries.
            if (fields[i].type == ParadoxType::Alpha &&
                cell.size() > static_cast<std::size_t>(fields[i].size))
                cell.resize(fields[i].size);
            // An empty cell becomes null, so an empty alpha and a missing value cannot be told
            // apart.
            cells.push_back(cell.empty() ? Value::null() : Value::ofText(cell));
        }
        values.push_back(std::move(cells));
    }
    // ParadoxKeyLess reads this template's state for the sort order and code page, so the sorting
    // matches the folder's tables.
    const ParadoxTemplate folder = ParadoxTemplate::ForNewTable(ExtractFilePath(path));
    // stable_sort keeps rows with equal keys in their input order.
    if (keyFields > 0)
        std::stable_sort(values.begin(), values.end(), [&](const auto& a, const auto& b) {
            return ParadoxKeyLess(folder, fields, keyFields, a, b);
        });
    std::vector<ParadoxFileSwap> files;
    {
        // A new table: a table already at the path is replaced whole.
        ParadoxTableWriter writer(path, folder, fields, keyFields);
        for (const auto& row : values)
            writer.add(row);
        // The writer's scope ends at the closing brace, before any file is deleted or renamed.
        files = writer.finish();
    }
    // Deletes only the temporary files; entries without a temporary name are skipped.
    const auto removeAll = [&] {
        for (const ParadoxFileSwap& f : files)
            if (!f.temporary.empty()) DeleteFile(f.temporary);
    };
    // Every existing final file is deleted before any rename. On a failure the temporaries are
    // removed and the error names the file.
    for (const ParadoxFileSwap& f : files)
        if (!f.temporary.empty() && FileExists(f.final) && !DeleteFile(f.final)) {
            removeAll();
            throw EDatabaseError("Cannot replace " + f.final);
        }
    // Each temporary is renamed to its final name; if one rename fails, the remaining temporaries
    // are deleted.
    for (const ParadoxFileSwap& f : files)
        if (!f.temporary.empty() && !RenameFile(f.temporary, f.final)) {
            removeAll();
            throw EDatabaseError("Cannot create " + f.final);
        }
}
