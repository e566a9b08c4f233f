// Whether an entry name, with "\" as separator, stays inside the folder it
// is extracted to. Refused: a drive or any ":", a leading separator (an
// absolute path), an empty component (two separators in a row), a ".."
// component, and an embedded NUL that would cut the name short.
#pragma once

#include <string>

bool EntryNameStaysInside(const std::string& name);

// The name with every "/" turned into "\", the separator extraction works with.
std::string ToBackslashes(std::string name);
