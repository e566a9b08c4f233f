// CRC-32 of entry data (the ZIP polynomial, zlib's convention for the
// running value). Checking the CRC costs as much as writing the file; where
// the processor multiplies without carries, the data is folded 64 bytes at
// a time instead of going through the byte table.
#pragma once

#include <cstddef>
#include <cstdint>

std::uint32_t ZipCrc32(std::uint32_t crc, const unsigned char* data, std::size_t length);
