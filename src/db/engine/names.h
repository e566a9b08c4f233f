// Names of tables, columns, parameters and connections match without regard
// to letter case, as the engine's drivers treat them (Firebird reports
// unquoted names in upper case). Only the letters a to z change.
#pragma once

#include <string>

inline char UpperLetter(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string UpperName(std::string text)
{
    for (char& c : text)
        c = UpperLetter(c);
    return text;
}

// Compared in place: a table's rows look their connection up by name for
// every row posted.
inline bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperLetter(a[i]) != UpperLetter(b[i])) return false;
    return true;
}
