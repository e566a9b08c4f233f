// Names of tables, columns, parameters and connections match without regard
// to letter case, as the engine's drivers treat them (Firebird reports
// unquoted names in upper case). Only the letters a to z change.
#pragma once

#include <string>

inline std::string UpperName(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

inline bool SameName(const std::string& a, const std::string& b)
{
    return UpperName(a) == UpperName(b);
}
