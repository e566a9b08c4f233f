// Which entries a mask selects: the wildcard match of a name against a mask
// with the old DOS rules ("*.*" is everything, a trailing "." means "no
// extension"), and the selection search over the directory.
#pragma once

#include <string>

#include "zip/zip_types.h"

// Name against mask; letters compare without regard to case.
bool MaskMatches(const std::string& name, const std::string& mask);

// The search record of a selection: the mask as prepared for matching, the
// attribute filter and the exclusion mask.
struct TInternalSearchRec {
    std::string mask; // drive removed unless kept, "/" as separator
    bool wildcards = false;
    int attributes = 0;
    std::string exclusionMask;
};

TInternalSearchRec PrepareSearch(const std::string& mask, int attributes, const std::string& exclusionMask,
                                 TZipStorePathMode storePath);

// True when the entry is a hit of the search.
bool SearchSelects(const TInternalSearchRec& search, const TDirItem& item, bool recurse);
