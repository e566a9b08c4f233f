// Reading values from a Windows profile (INI) file, with the lookup rules of
// the platform service it stands in for: section and key names match without
// regard to letter case; a missing file, section or key gives the default;
// blanks around a value and one pair of enclosing single or double quotes are
// dropped; a value is cut at 2047 characters. The file is only ever read.
#pragma once

#include <cstddef>
#include <string>

inline constexpr std::size_t kProfileValueMax = 2047;

// fileName is a Windows-1252 path as the program writes it (".\Corvanta.ini").
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);
