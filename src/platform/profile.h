// Reading values from a Windows profile (INI) file, with the lookup rules of
// the platform service it stands in for: section and key names match without
// regard to letter case; a missing file, section or key gives the default;
// blanks around a value and one pair of enclosing single or double quotes are
// dropped; a value is cut at 2047 characters. The file is only ever read.
//
// The text is read as that service reads it: a byte-order mark names UTF-8
// or UTF-16 (little or big endian); a file without one is ANSI text
// (Windows-1252). A file that is there but cannot be read, or whose text is
// none of those, is not taken for a missing one: it raises ESettingsFileError.
#pragma once

#include <cstddef>
#include <string>

#include "platform/exception.h"

inline constexpr std::size_t kProfileValueMax = 2047;

// Its message names the file by its full path and says what is wrong with it.
class ESettingsFileError : public Exception {
public:
    using Exception::Exception;
};

// fileName is a Windows-1252 path as the program writes it (".\Corvanta.ini").
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);
