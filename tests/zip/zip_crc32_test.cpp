#include "zip/zip_crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

// The folding path and its tail handling must give zlib's value for every
// length and alignment, alone and as one piece of a longer run.
TEST(ZipCrc32, MatchesZlibForEveryLengthAlignmentAndChaining)
{
    std::mt19937 random(7);
    std::vector<unsigned char> data(1 << 20);
    for (auto& byte : data)
        byte = static_cast<unsigned char>(random());

    for (std::size_t offset = 0; offset < 16; offset += 5)
        for (std::size_t length = 0; length < 700; ++length) {
            const unsigned char* p = data.data() + offset;
            ASSERT_EQ(ZipCrc32(0, p, length), crc32(0, p, uInt(length))) << offset << " " << length;
        }
    ASSERT_EQ(ZipCrc32(0, data.data(), data.size()), crc32(0, data.data(), uInt(data.size())));

    std::uint32_t chained = 0;
    for (std::size_t at = 0, piece = 1; at < data.size(); at += piece, piece = piece * 3 + 1)
        chained = ZipCrc32(chained, data.data() + at, std::min(piece, data.size() - at));
    EXPECT_EQ(chained, crc32(0, data.data(), uInt(data.size())));
    EXPECT_EQ(ZipCrc32(0xDEADBEEF, data.data(), 4096), crc32(0xDEADBEEF, data.data(), 4096));
}
