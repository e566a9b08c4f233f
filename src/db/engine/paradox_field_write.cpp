#include "db/engine/paradox_field_write.h"

#include <cstdio>

#include "db/engine/database.h"

namespace {

[[noreturn]] void badValue(const ParadoxField& field, const Value& value)
{
    throw EDatabaseError("'" + value.asString() + "' is not a valid value for field " + field.name);
}

double numberOf(const ParadoxField& field, const Value& value)
{
    try {
        return value.asFloat();
    } catch (const EDatabaseError&) {
        badValue(field, value);
    }
}

bool logicalOf(const ParadoxField& field, const Value& value)
{
    if (value.kind == Value::Kind::Number) return value.number != 0;
    const std::string& t = value.text;
    if (t == "T" || t == "True" || t == "1" || t == "t" || t == "true") return true;
    if (t == "F" || t == "False" || t == "0" || t == "f" || t == "false") return false;
    badValue(field, value);
}

long daysOf(const ParadoxField& field, const Value& value)
{
    int year = 0, month = 0, day = 0;
    char rest = 0;
    if (std::sscanf(value.text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &rest) != 3 || month < 1 ||
        month > 12 || day < 1 || day > 31 || year < 1)
        badValue(field, value);
    return PX_GregorianToSdn(year, month, day) - kSerialDayOfParadoxDayZero;
}

} // namespace

void PutParadoxValue(pxdoc_t* px, const ParadoxField& field, char* data, const Value& value)
{
    if (value.isNull()) return; // a null field is all zero bytes
    switch (field.type) {
    case pxfAlpha: {
        std::string text = value.asString().substr(0, field.size); // a longer text would overrun the record
        PX_put_data_alpha(px, data, field.size, text.data());
        return;
    }
    case pxfShort:
        PX_put_data_short(px, data, 2, static_cast<short>(numberOf(field, value)));
        return;
    case pxfLong:
    case pxfAutoInc:
        PX_put_data_long(px, data, 4, static_cast<int>(numberOf(field, value)));
        return;
    case pxfNumber:
    case pxfCurrency:
        PX_put_data_double(px, data, 8, numberOf(field, value));
        return;
    case pxfDate:
        PX_put_data_long(px, data, 4, static_cast<int>(daysOf(field, value)));
        return;
    case pxfLogical:
        PX_put_data_byte(px, data, 1, logicalOf(field, value) ? 1 : 0);
        return;
    default:
        throw EDatabaseError("Field type not supported for writing: " + field.name);
    }
}
