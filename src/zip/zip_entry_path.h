// Whether an entry name, with "\" as separator, stays inside the folder it
// is extracted to. Refused: a drive or any ":", a leading separator (an
// absolute path), an empty component (two separators in a row), a ".."
// component, and any control character (below 0x20): a NUL would cut the
// name short, and a line break, tab or escape sequence would make the name
// shown in a box or written in a log say something else than the file.
#pragma once

#include <string>

bool EntryNameStaysInside(const std::string& name);

// The name as a message may show it: control characters become "?".
std::string PrintableEntryName(std::string name);

// The name with every "/" turned into "\", the separator extraction works with.
std::string ToBackslashes(std::string name);
