#include "db/engine/paradox_declaration.h"

#include <algorithm>
#include <cctype>

#include "db/engine/database.h"
#include "db/engine/paradox_document.h"

namespace {

struct Kind {
    char letter;
    char type;
    bool writable; // atv paradox-make can declare it
};

constexpr Kind kinds[] = {{'N', pxfNumber, true},   {'$', pxfCurrency, true}, {'S', pxfShort, true},
                          {'I', pxfLong, true},     {'D', pxfDate, true},     {'L', pxfLogical, true},
                          {'+', pxfAutoInc, false}, {'T', pxfTime, false},    {'@', pxfTimestamp, false}};

bool parseAlpha(const std::string& type, ParadoxField& field)
{
    if (type.size() < 2 || std::toupper(static_cast<unsigned char>(type[0])) != 'A') return false;
    const std::string digits = type.substr(1);
    if (digits.size() > 3 || !std::all_of(digits.begin(), digits.end(), ::isdigit)) return false;
    field.type = pxfAlpha;
    field.size = std::stoi(digits);
    return field.size >= 1 && field.size <= 255;
}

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
    const auto colon = declaration.rfind(':');
    if (colon == std::string::npos || colon == 0)
        throw EDatabaseError("Field declaration without NAME:TYPE: " + declaration);
    std::string type = declaration.substr(colon + 1);
    const bool isKey = !type.empty() && type.back() == '*';
    if (isKey) type.pop_back();
    if (key) *key = isKey;
    ParadoxField field{declaration.substr(0, colon), 0, 0};
    if (parseAlpha(type, field) || parseLetter(type, field)) return field;
    throw EDatabaseError("Unknown field type '" + type + "' in " + declaration +
                         " (use A<1-255>, N, $, S, I, D or L)");
}

std::string FieldDeclaration(const ParadoxField& field, bool key)
{
    std::string type = "?";
    if (field.type == pxfAlpha) type = "A" + std::to_string(field.size);
    for (const Kind& k : kinds)
        if (k.type == field.type) type = std::string(1, k.letter);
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
