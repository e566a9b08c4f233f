#include "ui/qt/qt_text.h"

#include "platform/codepage.h"

// Qt 6 has no 1252 codec: each byte goes through the platform's table.
QString FromWin1252(const std::string& text)
{
    QString out;
    out.reserve(int(text.size()));
    for (const char c : text)
        out += QChar(char16_t(Win1252ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

std::string ToWin1252(const QString& text)
{
    std::string out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += UnicodeToWin1252(c.unicode());
    return out;
}
