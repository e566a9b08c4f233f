// A file opened for one operation: the archive the archiver reads, and the
// files it writes. Errors are raised as the stream errors the archiver lets
// through unchanged ("Cannot open file %s", "Stream read error", ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/exception.h"

class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Open modes with the platform's values: access in the low nibble, sharing
// in the high one. Sharing is kept on Windows; it has no counterpart on
// Linux and is ignored there.
inline constexpr int fmOpenRead = 0x0000;
inline constexpr int fmOpenWrite = 0x0001;
inline constexpr int fmOpenReadWrite = 0x0002;
inline constexpr int fmShareExclusive = 0x0010;
inline constexpr int fmShareDenyWrite = 0x0020;
inline constexpr int fmShareDenyNone = 0x0040;
inline constexpr int fmCreate = 0xFFFF;

class TFileStream {
public:
    // fmCreate creates or truncates; the other modes open an existing file.
    // Raises EFCreateError "Cannot create file %s" or EFOpenError "Cannot open file %s".
    TFileStream(const std::string& fileName, int mode);
    ~TFileStream();
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    // Creates fileName, which must not exist yet, open for reading and
    // writing; null when it could not be made, with errno telling why
    // (EEXIST: the name is taken).
    static std::unique_ptr<TFileStream> CreateNew(const std::string& fileName);
    // Creates a file without a name in folder, open for reading and
    // writing; null when the folder or its file system does not allow it.
    static std::unique_ptr<TFileStream> CreateUnnamed(const std::string& folder);

    // Reads up to count bytes at the position; returns how many were read.
    std::size_t Read(void* buffer, std::size_t count);
    // Reads exactly count bytes or raises EReadError "Stream read error".
    void ReadBuffer(void* buffer, std::size_t count);
    // Writes up to count bytes; fewer when the file system refused the rest.
    std::size_t Write(const void* buffer, std::size_t count);
    // Whether the last Write stopped for lack of space: the disk or the
    // user's quota full, or the file at the process's size limit.
    bool OutOfSpace() const { return outOfSpace_; }
    // Writes exactly count bytes or raises EWriteError "Stream write error".
    void WriteBuffer(const void* buffer, std::size_t count);
    std::int64_t Seek(std::int64_t position);
    std::int64_t Position() const { return position_; }
    std::int64_t Size() const;
    bool Flush();
    // FileSetDosDateTime and FileSetAttr on the open file (the last-write
    // time only; the last access is left as it is).
    bool SetDosDateTime(std::uint32_t dosDateTime);
    bool SetAttr(int attr);

    // True when the file can be opened for writing. A file without write
    // bits counts as read-only even for the superuser, as the read-only
    // attribute does on the platform the program was made for.
    static bool CanOpenForWriting(const std::string& fileName);

    int Handle() const { return fd_; }

private:
    TFileStream() = default;
    static std::unique_ptr<TFileStream> adopt(int fd); // null for a failed open
    template <typename Chunk> std::size_t Repeat(std::size_t count, Chunk chunk);

    int fd_ = -1;
    std::int64_t position_ = 0;
    bool outOfSpace_ = false;
};
