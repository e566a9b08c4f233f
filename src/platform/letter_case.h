// Letter case as the program's comparisons of names treat it: only the
// letters a to z change, whatever the code page holds above them.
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

// Compared in place, without copies: some callers compare once per row.
inline bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperLetter(a[i]) != UpperLetter(b[i])) return false;
    return true;
}
