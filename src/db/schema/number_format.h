// Numbers as the program writes them into statement texts: general format
// with at most 15 significant digits, no thousands separator, and the
// program's own decimal separator. The separator is a setting of this
// process, not of the C locale, so that a workstation's regional settings
// never change what a statement says.
#pragma once

#include <string>

// The decimal separator in force; starts as the user's regional one.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// General format: fixed notation for decimal exponents from -5 to 14,
// scientific ("1e+20") outside them; trailing zeros dropped.
std::string FloatToStr(double value);
