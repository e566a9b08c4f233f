// Paradox BCD fields: 17 bytes, the first holding the sign (bit 7 set for a
// positive number) and the number of decimals (bits 0-5), then 32 decimal
// digits, one per half byte, the last `decimals` of them after the point. A
// negative number has every digit's bits inverted. A field of zero bytes is
// null.
#pragma once

#include <optional>
#include <string>

constexpr int kParadoxBcdBytes = 17;
constexpr int kParadoxBcdDigits = 32;

// The exact decimal text ("-12.50", "0.000"), nullopt for null. Raises
// EDatabaseError when the bytes hold no number.
std::optional<std::string> BcdToText(const unsigned char* data);

// Stores a decimal text ("-12.5", "3", "0.125") with that many decimals;
// false when it is not a number or does not fit without losing digits.
bool TextToBcd(const std::string& text, int decimals, unsigned char* data);
