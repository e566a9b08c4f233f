// The archiver's published types and the directory entry as read from the
// central directory (or rebuilt from a local header by the repair scan).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zip/zip_records.h"

enum class TZipCompressionLevel { clNone, clFastest, clNormal, clMax };
enum class TZipSpanningMode { smNone, smSpanning, smSplitting };
enum class TZip64Mode { zmDisabled, zmAuto, zmAlways };
enum class TZipStorePathMode { spNoPath, spRelativePath, spFullPath, spFullPathWithDrive };
enum class TZipFileShareMode {
    smShareCompat,
    smShareExclusive,
    smShareDenyWrite,
    smShareDenyRead,
    smShareDenyNone
};
enum class TZipOverwriteMode { omPrompt, omAlways, omNever, omIfNewer, omIfOlder };
enum class TZipVolumeSize {
    vsAutoDetect,
    vsCustomSize,
    vs1_44MB,
    vs100MB,
    vs200MB,
    vs250MB,
    vs600MB,
    vs650MB,
    vs700MB,
    vs4700MB
};

struct TZipSpanningOptions {
    bool AdvancedNaming = true;
    std::int64_t FirstVolumeSize = 0;
    TZipVolumeSize VolumeSize = TZipVolumeSize::vsAutoDetect;
    std::int64_t CustomVolumeSize = 65536;
};

struct TZipOptions {
    bool Recurse = true;
    TZipStorePathMode StorePath = TZipStorePathMode::spRelativePath;
    TZipFileShareMode ShareMode = TZipFileShareMode::smShareDenyNone;
    TZipOverwriteMode OverwriteMode = TZipOverwriteMode::omAlways;
    bool CreateDirs = true;
    bool ReplaceReadOnly = true;
    bool SetAttributes = true;
    int SearchAttr = 0x28BF;
    bool FlushBuffers = true;
    bool OEMFileNames = true;
};

// Open modes of the archive file.
inline constexpr int zomReadWrite = 0x22; // read and write, others denied writing
inline constexpr int zomReadOnly = 0x40;  // read only, nothing denied
inline constexpr int zomCreate = -1;

struct TExtraBlock {
    std::uint16_t tag = 0;
    std::string data;
};

inline constexpr std::uint16_t kZip64ExtraTag = 1;

struct TDirItem {
    TCentralHeader header;
    std::string name;    // OEM-converted, separators as stored
    std::string comment; // as stored
    std::vector<TExtraBlock> extra;
    // Values of the Zip64 extended information block; used where the 32-bit
    // header field holds FFFFFFFF.
    std::uint64_t zip64UncompressedSize = 0;
    std::uint64_t zip64CompressedSize = 0;
    std::uint64_t zip64LocalHeaderOffset = 0;
    std::uint32_t zip64DiskNumber = 0;
    bool hasZip64 = false;
    // Added to the stored local header offset when the archive's offsets
    // count from its own start but data was prepended to it.
    std::uint64_t offsetCorrection = 0;
    // Where the entry's data starts, past its local header; set, with
    // damaged, when the directory is read.
    std::uint64_t dataOffset = 0;
    // The entry's local header and data do not lie whole, and apart from
    // every other entry's, in the file: it is refused as damaged.
    bool damaged = false;
    // Marks of the running operation.
    bool selected = false;
    int operation = 0;

    std::uint64_t UncompressedSize() const
    {
        return header.uncompressedSize == 0xFFFFFFFF ? zip64UncompressedSize : header.uncompressedSize;
    }
    std::uint64_t CompressedSize() const
    {
        return header.compressedSize == 0xFFFFFFFF ? zip64CompressedSize : header.compressedSize;
    }
    std::uint64_t LocalHeaderOffset() const
    {
        const std::uint64_t stored =
            header.localHeaderOffset == 0xFFFFFFFF ? zip64LocalHeaderOffset : header.localHeaderOffset;
        return stored + offsetCorrection;
    }
    std::uint32_t DosDateTime() const { return (std::uint32_t(header.dosDate) << 16) | header.dosTime; }
    // A folder: nothing of its data is ever read.
    bool IsDirectory() const
    {
        return (header.externalAttributes & 0x10) || (!name.empty() && name.back() == '/');
    }
    bool Encrypted() const { return header.flags & 0x0001; }
    bool HasDataDescriptor() const { return header.flags & 0x0008; }
};
