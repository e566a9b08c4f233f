// Writing a file in full before it takes the place of another: the new data
// goes to a temporary file in the target's folder, which is then renamed
// over the target in one step, so readers see either the old file or the
// whole new one.
#pragma once

#include <string>

// Creates a new empty file with a unique name in the folder of target and
// returns its path, or "" when the folder does not allow it.
std::string CreateTempFileBeside(const std::string& target);

// Moves source over target, replacing a file already there (even a read-only
// one) in one step. Fails when target is a directory.
bool ReplaceFile(const std::string& source, const std::string& target);
