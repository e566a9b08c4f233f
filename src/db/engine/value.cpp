#include "db/engine/value.h"

#include "db/engine/database.h"
#include "platform/number_format.h"

std::string Value::asString() const
{
    switch (kind) {
    case Kind::Null:
        return "";
    case Kind::Text:
        return text;
    case Kind::Number:
        return FormatGeneral(number);
    }
    return "";
}

double Value::asFloat() const
{
    if (kind == Kind::Null) return 0;
    if (kind == Kind::Number) return number;
    const auto result = ParseNumber(text);
    if (!result) throw EDatabaseError("'" + text + "' is not a valid floating point value");
    return *result;
}
