// What one extraction knows of the folders it writes into, so that each is
// looked at once however many entries land there: whether it stays inside
// the destination once links and junctions are followed, and the names it
// holds, folded to one letter case.
//
// The packages are made where letter case does not tell names apart, so an
// entry is matched against the files already there in any case. Listing
// the folder for every new entry made extraction grow with the square of
// the files in a folder; the names are read once and kept up to date with
// the files the extraction itself adds.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class TZipTargetFolders {
public:
    // Forgets everything: a new extraction sees the folders afresh.
    void Clear();

    // Whether folder (root followed by the entry's folders, ending in a
    // separator) lies inside root after every link on its way is followed.
    // An entry is never written through a link that leads elsewhere.
    bool Inside(const std::string& folder, const std::string& root);

    // The path of the file or folder in folder that an entry named name
    // lands on, named as it is stored: name itself when it is there, else a
    // file named so in another letter case; nothing when there is none. No
    // file system call but one listing per folder: an entry over no file,
    // the common case, costs nothing more.
    std::optional<std::string> Find(const std::string& folder, const std::string& name);

    // A file or folder the extraction made in folder.
    void Added(const std::string& folder, const std::string& name);
    // The folders of path below root that the extraction may have made
    // (path ends in a separator).
    void AddedFolders(const std::string& root, const std::string& path);

private:
    struct Folder {
        std::optional<bool> inside; // known once asked
        bool listed = false;
        // Folded name -> the names as stored (on Linux, several may fold alike).
        std::unordered_map<std::string, std::vector<std::string>> names;
    };

    Folder& listed(const std::string& folder);

    std::unordered_map<std::string, Folder> folders_;
    std::string root_; // the root the Inside answers hold for
};
