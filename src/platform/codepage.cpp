#include "platform/codepage.h"

#include <array>

namespace {

// 0x80..0x9F of Windows-1252; 0 marks the five undefined positions.
constexpr std::array<char32_t, 32> kWin1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// 0x80..0xFF of code page 850.
constexpr std::array<char32_t, 128> kCp850High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2,
    0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4,
    0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD,
    0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, 0x00B0,
    0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0};

void appendUtf8(std::string& out, char32_t u)
{
    if (u < 0x80) {
        out += char(u);
    } else if (u < 0x800) {
        out += char(0xC0 | (u >> 6));
        out += char(0x80 | (u & 0x3F));
    } else if (u < 0x10000) {
        out += char(0xE0 | (u >> 12));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    } else {
        out += char(0xF0 | (u >> 18));
        out += char(0x80 | ((u >> 12) & 0x3F));
        out += char(0x80 | ((u >> 6) & 0x3F));
        out += char(0x80 | (u & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[i], advancing i; returns U+FFFD on a
// malformed sequence (one byte consumed).
char32_t nextCodePoint(const std::string& text, std::size_t& i)
{
    const auto b0 = static_cast<unsigned char>(text[i++]);
    if (b0 < 0x80) return b0;
    int extra = 0;
    char32_t u = 0;
    if ((b0 & 0xE0) == 0xC0) { extra = 1; u = b0 & 0x1F; }
    else if ((b0 & 0xF0) == 0xE0) { extra = 2; u = b0 & 0x0F; }
    else if ((b0 & 0xF8) == 0xF0) { extra = 3; u = b0 & 0x07; }
    else return 0xFFFD;
    if (i + extra > text.size()) return 0xFFFD;
    for (int k = 0; k < extra; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) return 0xFFFD;
        u = (u << 6) | (b & 0x3F);
    }
    i += extra;
    return u;
}

}  // namespace

char32_t Win1252ToUnicode(unsigned char c)
{
    if (c < 0x80 || c >= 0xA0) return c;
    const char32_t u = kWin1252High[c - 0x80];
    return u ? u : c;
}

char UnicodeToWin1252(char32_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return char(u);
    for (std::size_t k = 0; k < kWin1252High.size(); ++k)
        if (kWin1252High[k] == u || (kWin1252High[k] == 0 && u == 0x80 + k)) return char(0x80 + k);
    return '?';
}

std::string Win1252ToUtf8(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) appendUtf8(out, Win1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToWin1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out += UnicodeToWin1252(nextCodePoint(text, i));
    return out;
}

std::string Oem850ToWin1252(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        out += b < 0x80 ? c : UnicodeToWin1252(kCp850High[b - 0x80]);
    }
    return out;
}

std::wstring Win1252ToWide(const std::string& text)
{
    std::wstring wide;
    wide.reserve(text.size());
    for (const char c : text)
        wide.push_back(wchar_t(Win1252ToUnicode(static_cast<unsigned char>(c))));
    return wide;
}

std::string WideToWin1252(const std::wstring& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const wchar_t c : text) {
        // A UTF-16 surrogate pair encodes a letter beyond the first plane,
        // none of which 1252 has: the pair becomes one '?'.
        if (c >= 0xDC00 && c <= 0xDFFF) continue;
        narrow.push_back(c >= 0xD800 && c <= 0xDBFF ? '?' : UnicodeToWin1252(char32_t(c)));
    }
    return narrow;
}
