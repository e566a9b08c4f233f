// One value of a row as the engine hands it to queries and tables: null, a
// Windows-1252 text or a number. Drivers convert their own types into these
// three at their boundary.
#pragma once

#include <string>

struct Value {
    enum class Kind { Null, Text, Number };
    Kind kind = Kind::Null;
    std::string text;
    double number = 0;

    static Value null() { return {}; }
    static Value ofText(std::string t) { return {Kind::Text, std::move(t), 0}; }
    static Value ofNumber(double n) { return {Kind::Number, {}, n}; }

    bool isNull() const { return kind == Kind::Null; }
    // A number without fraction that a 64-bit integer holds exactly: drivers
    // store these as integers (Firebird refuses a double for an integer
    // column even when it has no fraction).
    bool isWholeNumber() const;
    // Numbers as text: general format, up to 15 significant digits, '.' as
    // decimal separator. Null is "".
    std::string asString() const;
    // Null is 0; a text must hold a number ("." as separator), or
    // EDatabaseError is raised.
    double asFloat() const;
};
