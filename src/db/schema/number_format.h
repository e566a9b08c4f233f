// Numbers as the program writes them into statement texts: the general
// format of platform/number_format.h with the program's own decimal
// separator. The separator is a setting of this process, not of the C
// locale, so that a workstation's regional settings never change what a
// statement says.
#pragma once

#include <string>

// The decimal separator in force; starts as the user's regional one.
char DecimalSeparator();
void SetDecimalSeparator(char separator);

// The general format ("12.5", "1e+20") with DecimalSeparator().
std::string FloatToStr(double value);
