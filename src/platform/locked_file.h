// A file held for this process alone while it is replaced: other
// workstations reach the shop's tables through a network share, and the
// business program's engine keeps every table it has open open for the
// whole session. A table is only replaced when each of its files can be
// taken with no sharing at all; one that cannot is in use somewhere, and
// waiting for it could take all day, so the answer comes at once.
#pragma once

#include <memory>
#include <string>

// Why a file could not be held: another process has it open or locked, or
// this one may not write it (read-only, a read-only share or medium).
enum class TLockRefusal { InUse, ReadOnly };

class TLockedFile {
public:
    // The existing file, opened for reading and writing with no sharing
    // (an exclusive lock where the system has no sharing modes); null at
    // once when another process has it open or locked, it may not be
    // written or it is missing, with the reason in *why when asked.
    static std::unique_ptr<TLockedFile> Open(const std::string& path, TLockRefusal* why = nullptr);
    ~TLockedFile();
    TLockedFile(const TLockedFile&) = delete;
    TLockedFile& operator=(const TLockedFile&) = delete;

    // Gives the held file another name in the same folder tree, which must
    // not exist; the file stays held under it.
    bool MoveTo(const std::string& newPath);

private:
    explicit TLockedFile(std::intptr_t handle, std::string path);

    std::intptr_t handle_;
    std::string path_;
};

// Makes the names given in a folder (renames, new files) last through a
// power cut where the system keeps them apart from the files' data.
bool SyncFolder(const std::string& folder);
