// Numbers as text the same way on every workstation: the C library's
// printf and strtod follow the process locale (which the window system sets
// from the user's regional settings, so a Brazilian one writes and expects
// "12,5"), while texts meant for a database must not change with it.
#pragma once

#include <optional>
#include <string>

// General format with at most 15 significant digits, the digits a double
// always carries exactly (so 0.1 stays "0.1"): fixed notation for decimal
// exponents from -4 to 14, scientific ("1e+20", "1e-05") outside them,
// trailing zeros dropped, no thousands separator, decimalSeparator between
// the whole and the fractional digits.
std::string FormatGeneral(double value, char decimalSeparator = '.');

// A decimal number with '.' as separator, optionally with an exponent,
// blanks before or after it and a sign; nothing when the text holds
// anything else or the value is out of range.
std::optional<double> ParseNumber(const std::string& text);
