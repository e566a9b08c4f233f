// Where each entry's bytes lie in the archive, checked once when the
// directory is read. An entry is extracted from its data offset without
// looking at its local header again, so whatever the check finds wrong is
// settled here: the local header must be one, and the header with the
// entry's compressed data must lie whole before the directory (or the end of
// the file) and share no byte with another entry's. Sharing is how a small
// archive makes entries that expand to far more than it holds: many
// directory entries naming the same compressed data.
#pragma once

#include <cstdint>

class TFileStream;
class TZipDirArray;

// Sets every entry's dataOffset, and marks damaged the entries that fail
// the check. Folders are skipped: their data is never read. dataLimit is
// where entry data must end (the central directory's start).
void CheckEntryPlaces(TFileStream& archive, TZipDirArray& items, std::uint64_t dataLimit);
