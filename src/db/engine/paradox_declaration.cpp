/*
 * Turns NAME:TYPE declaration text into ParadoxField values and back, and builds a table from
 * declarations and rows of text. Two tables drive both directions: kinds lists the types written
 * as a bare letter, and sizedKinds the types whose letter is followed by a number. setSize and
 * sizeNumber convert between that number and what the field stores. ParseFieldDeclaration tries
 * the sized form first and then the bare letter. WriteParadoxTableFromText parses every
 * declaration, checks that key fields lead, turns empty cells into nulls and hands the result to
 * WriteParadoxTable.
 */
#include "db/engine/paradox_declaration.h"

#include <algorithm>
#include <cctype>

#include "db/engine/database.h"
#include "db/engine/paradox/paradox_bcd.h"
#include "db/engine/paradox_blob.h"
#include "db/engine/paradox_document.h"

namespace {

// One bare-letter type: the letter used in a declaration and the pxlib field type it stands for.
struct Kind {
    char letter;
    char type;
    bool writable; // atv paradox-make can declare it
};

// The autoincrement entry is not writable, so parseLetter rejects '+', while FieldDeclaration
// still prints it.
constexpr Kind kinds[] = {{'N', pxfNumber, true}, {'$', pxfCurrency, true},  {'S', pxfShort, true},
                          {'I', pxfLong, true},   {'D', pxfDate, true},      {'L', pxfLogical, true},
                          {'T', pxfTime, true},   {'@', pxfTimestamp, true}, {'+', pxfAutoInc, false}};

// Types declared with a number after their letter: the number's range, and
// what it sets.
struct SizedKind {
    char letter;
    char type;
    int least, most;
};

// The letters are matched in upper case, and the bounds are inclusive.
constexpr SizedKind sizedKinds[] = {
    {'A', pxfAlpha, 1, 255},             // the length
    {'#', pxfBCD, 0, kParadoxBcdDigits}, // the decimals
    {'M', pxfMemoBLOb, 1, 240},          // the leader kept in the record
};

// For BCD the number sets the decimals, and the record bytes are always kParadoxBcdBytes. For a
// memo, the stored size adds kParadoxBlobTailBytes to the number, so M10 stores 10 plus that tail.
void setSize(ParadoxField& field, int number)
{
    if (field.type == pxfBCD) {
        field.decimals = number;
        field.size = kParadoxBcdBytes;
    } else if (field.type == pxfMemoBLOb) {
        field.size = number + kParadoxBlobTailBytes;
    } else {
        field.size = number;
    }
}

// This is the inverse of setSize, so a field parsed from M10 or #2 prints back as M10 or #2.
int sizeNumber(const ParadoxField& field)
{
    if (field.type == pxfBCD) return field.decimals;
    if (field.type == pxfMemoBLOb) return field.size - kParadoxBlobTailBytes;
    return field.size;
}

bool parseSized(const std::string& type, ParadoxField& field)
{
    // A sized type needs its letter and at least one digit. 'A' alone fails here, and it also
    // fails in parseLetter because 'A' is not in kinds.
    if (type.size() < 2) return false;
    const std::string digits = type.substr(1);
    // Three digits at most keeps stoi far from overflow. The per-letter range check below then
    // decides: A300 passes this test but fails the 1-255 bound and returns false.
    if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    const int number = std::stoi(digits);
    for (const SizedKind& k : sizedKinds)
        if (std::toupper(static_cast<unsigned char>(type[0])) == k.letter && number >= k.least &&
            number <= k.most) {
            field.type = k.type;
            setSize(field, number);
            return true;
        }
    return false;
}

// Takes a lone letter in either case. Kinds that are not writable are skipped, and the size comes
// from ParadoxFieldBytes.
bool parseLetter(const std::string& type, ParadoxField& field)
{
    if (type.size() != 1) return false;
    for (const Kind& k : kinds)
        if (k.writable && std::toupper(static_cast<unsigned char>(type[0])) == k.letter) {
            field.type = k.type;
            field.size = ParadoxFieldBytes(k.type, 0);
            return true;
        }
    return false;
}

} // namespace

ParadoxField ParseFieldDeclaration(const std::string& declaration, bool* key)
{
    // rfind takes the last colon, so a name may itself hold colons: 'a:b:N' names the field 'a:b'.
    // A colon at position 0 would leave an empty name.
    const auto colon = declaration.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw EDatabaseError("Field declaration without NAME:TYPE: " + declaration);
    std::string type = declaration.substr(colon + 1);
    // The '*' is stripped before parsing, so 'ID:I*' parses as 'I' and reports a key.
    const bool isKey = !type.empty() && type.back() == '*';
    if (isKey) type.pop_back();
    if (key) *key = isKey;
    ParadoxField field{declaration.substr(0, colon), 0, 0};
    if (parseSized(type, field) || parseLetter(type, field)) return field;
    throw EDatabaseError("Unknown field type '" + type + "' in " + declaration +
                         " (use A<1-255>, N, $, S, I, D, L, T, @, #<0-32> or M<1-240>)");
}

std::string FieldDeclaration(const ParadoxField& field, bool key)
{
    // '?' remains when the field type is in neither table.
    std::string type = "?";
    for (const SizedKind& k : sizedKinds)
        if (k.type == field.type) type = k.letter + std::to_string(sizeNumber(field));
    for (const Kind& k : kinds)
        if (k.type == field.type) type = std::string(1, k.letter);
    return field.name + ":" + type + (key ? "*" : "");
}

void WriteParadoxTableFromText(const std::string& path, const std::vector<std::string>& declarations,
                               const std::vector<std::vector<std::string>>& rows)
{
    std::vector<ParadoxField> fields;
    // The check below requires the n-th key to be the n-th field, so 'A:I*,B:N,C:I*' throws at C.
    int keyFields = 0;
    for (const auto& declaration : declarations) {
        bool key = false;
        fields.push_back(ParseFieldDeclaration(declaration, &key));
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
