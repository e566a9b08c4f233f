// Writing a file in full before it takes the place of another: the new data
// goes to a temporary file in the target's folder, which then takes the
// target's name in one step, so readers see either the old file or the
// whole new one.
#pragma once

#include <memory>
#include <string>

#include "platform/file_stream.h"

// A hidden name for a temporary file in folder (which ends in a separator
// or is empty), unlikely to be taken.
std::string TempFileName(const std::string& folder);
// A new file of such a name, open for reading and writing, and its name in
// path; null (and path empty) when the folder allows none.
std::unique_ptr<TFileStream> CreateTempFile(const std::string& folder, std::string& path);

class TTempFile {
public:
    // Creates the file in target's folder. When no file is to be replaced
    // and the file system allows it, the file has no name until Commit, so
    // nothing is left behind should the program die; otherwise it has a
    // unique hidden name.
    TTempFile(const std::string& target, bool replacing);
    // A file not committed is gone afterwards.
    ~TTempFile();
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;

    // Null when the folder does not allow a new file.
    TFileStream* Stream() { return stream_.get(); }
    // Puts the file in target's place, replacing a file there (even a
    // read-only one), and closes it. Fails when target is a directory.
    bool Commit();

private:
    bool giveName();

    std::string target_;
    std::string path_; // the temporary name; empty while the file has none
    std::unique_ptr<TFileStream> stream_;
};

// A named temporary file outlives a program killed before Commit. Removes
// every file named as this class names them from folder and the folders
// under it (symbolic links are not followed); returns how many it removed.
int RemoveStaleTempFiles(const std::string& folder);
