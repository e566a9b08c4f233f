// Values written into statement texts: no parameters are bound anywhere, so
// a text is quoted where it is pasted.
#pragma once

#include <string>

// The text in single quotes, each embedded quote doubled.
std::string QuotedStr(const std::string& text);
