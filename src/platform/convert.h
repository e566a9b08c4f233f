// Text-to-number conversion with the program's own error text.
#pragma once

#include <string>

// Decimal integer with optional blanks before it and an optional sign; a
// leading "$" or "0x" reads the rest as hexadecimal. Raises EConvertError
// "'<text>' is not a valid integer value" for anything else or on overflow.
int StrToInt(const std::string& text);

// The decimal digits 0-9 and nothing else (no blank, sign or hexadecimal
// prefix); raises the same EConvertError as StrToInt otherwise.
int DigitsToInt(const std::string& text);

// The value of one digit in the given base (up to 16), or -1.
int DigitValue(char c, int base);
