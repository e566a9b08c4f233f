// Code page conversions at the program's edges. Inside the program every text
// is an 8-bit Windows-1252 string; file names, the terminal, Qt and SQLite
// speak UTF-8, names inside ZIP archives are in the OEM code page 850, and
// Paradox tables name their own code page (DOS 437, 850 or 860, or 1252).
#pragma once

#include <optional>
#include <string>

// Unicode code point of a Windows-1252 byte. The five bytes that 1252 leaves
// undefined map to the C1 control of the same value, as the platform does.
char32_t Win1252ToUnicode(unsigned char c);

// Windows-1252 byte for a code point, or '?' when 1252 has no such letter.
char UnicodeToWin1252(char32_t u);

std::string Win1252ToUtf8(const std::string& text);

// Malformed UTF-8 sequences and letters outside 1252 become '?'.
std::string Utf8ToWin1252(const std::string& text);

// The same for a text that must be well-formed UTF-8: nothing when it is not.
std::optional<std::string> StrictUtf8ToWin1252(const std::string& text);

// UTF-16 bytes (little or big endian, without their byte-order mark) in
// 1252, letters it lacks as '?'; nothing for an odd number of bytes or a
// surrogate without its partner.
std::optional<std::string> Utf16ToWin1252(const std::string& bytes, bool bigEndian);

// OEM (code page 850) to ANSI (1252). Box-drawing and other letters that 1252
// lacks become '?'.
std::string Oem850ToWin1252(const std::string& text);

// Whether CodePageToWin1252 knows the code page: 437, 850, 860 or 1252.
bool IsConvertibleToWin1252(int codePage);

// A text of one of those code pages in 1252 (letters 1252 lacks become '?');
// a text of any other code page is returned unchanged, so ask first.
std::string CodePageToWin1252(const std::string& text, int codePage);

// UTF-16 for the Windows wide-character calls (any wchar_t string on other
// platforms). Letters that 1252 lacks become '?' on the way back.
std::wstring Win1252ToWide(const std::string& text);
std::string WideToWin1252(const std::wstring& text);
