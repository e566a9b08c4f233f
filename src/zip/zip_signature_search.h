// Forward search for a record signature in bounded windows, so that an
// archive of any size is scanned without holding it in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class TFileStream;

// Window sizes: the repair scan reads 65535 bytes at a time, the search for
// the archive's start 10000; consecutive windows overlap so that a
// signature across their border is found.
inline constexpr std::size_t kRepairScanWindow = 65535;
inline constexpr std::size_t kStartOffsetWindow = 10000;

// Position of the first signature at or after from, or nothing.
std::optional<std::int64_t> FindSignature(TFileStream& stream, std::int64_t from, std::uint32_t signature,
                                          std::size_t window);
