#include "db/engine/value.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "db/engine/database.h"

std::string FormatNumber(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

std::string Value::asString() const
{
    switch (kind) {
    case Kind::Null:
        return "";
    case Kind::Text:
        return text;
    case Kind::Number:
        return FormatNumber(number);
    }
    return "";
}

double Value::asFloat() const
{
    if (kind == Kind::Null) return 0;
    if (kind == Kind::Number) return number;
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double result = std::strtod(begin, &end);
    while (end && (*end == ' '))
        ++end;
    if (end == begin || *end != '\0' || errno == ERANGE)
        throw EDatabaseError("'" + text + "' is not a valid floating point value");
    return result;
}
