// Writing a file in full before it takes the place of another: the new data
// goes to a temporary file in the target's folder, which is then renamed
// over the target in one step, so readers see either the old file or the
// whole new one.
#pragma once

#include <memory>
#include <string>

#include "platform/file_stream.h"

// A new, empty temporary file, open for writing.
struct TTempFile {
    std::string path;
    std::unique_ptr<TFileStream> stream; // null when the file could not be made
};

// Creates a new empty file with a unique name in the folder of target and
// returns it open; no stream when the folder does not allow it.
TTempFile CreateTempFileBeside(const std::string& target);

// Moves source over target, replacing a file already there (even a read-only
// one) in one step. Fails when target is a directory.
bool ReplaceFile(const std::string& source, const std::string& target);
