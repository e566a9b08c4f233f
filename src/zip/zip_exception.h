// The archiver's error: a native error code from the raise site, the index
// of its text in the message table, and the composed message
// "[Name: ]text - Native error: 00008".
#pragma once

#include <string>
#include <vector>

#include "platform/exception.h"

class EZipException : public Exception {
public:
    // componentName is "" where the raise site names no component; args fill
    // the "%s" places of the table's text in order.
    EZipException(int nativeError, const std::string& componentName = "",
                  const std::vector<std::string>& args = {});

    int ErrorCode;
    int NativeError;
};

// The message table's text for an error code ("" outside the table).
const std::string& ZipErrorText(int errorCode);
// The error code a native error maps to (0 for unknown native errors).
int ZipErrorCodeOf(int nativeError);

// Native errors raised by this archiver, named after their raise sites.
namespace ZipNativeError {
inline constexpr int IndexOutOfBounds = 1;
inline constexpr int InvalidCompressionMode = 5;
// Also raised for an entry whose local header and data do not lie whole,
// and apart from every other entry's, in the file.
inline constexpr int CorruptedEntry = 8;
inline constexpr int BlankFileName = 9;
inline constexpr int BlankFileNameWithMode = 10;
inline constexpr int FileNotFound = 12;
inline constexpr int ArchiveNotOpen = 13;
// Also raised for an entry name that would land outside the destination
// root (a drive, an absolute path, ".." or an empty component) or that
// holds a control character: the entry's
// file is refused creation, so the text "Cannot create file "%s"" with the
// entry's name tells the user what was not written.
inline constexpr int CannotCreateFile = 19;
inline constexpr int CannotCreateDirectory = 20;
inline constexpr int UpdatePending = 26;
inline constexpr int InMemoryCreateOnly = 28;
inline constexpr int InvalidArchive = 35;
inline constexpr int NoZip64EndRecord = 40;
inline constexpr int NoEndRecordMultiVolume = 44;
inline constexpr int NoEndRecord = 48;
inline constexpr int Deflate64 = 55;
// A write into the target stopped for lack of space (the disk, a quota or
// the file size limit); the message names the target.
inline constexpr int DiskFull = 57;
} // namespace ZipNativeError
