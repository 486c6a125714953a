// The block checksum: the same value by the wide loop and the plain one, however the bytes
// come in pieces, and another value for the changes a file goes through (a bit, stripes
// or blocks in another order, a byte more or less).
#include "BlockSum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> b(n);
    for (std::uint8_t& x : b) {
        x = static_cast<std::uint8_t>(random());
    }
    return b;
}

std::uint64_t Sum(const std::vector<std::uint8_t>& b)
{
    return TBlockSum::Of(b.data(), static_cast<std::int64_t>(b.size()));
}

TEST(BlockSum, TheSameValueByEitherLoopAndInAnyPieces)
{
    std::mt19937 random(7);
    for (const std::size_t n : {0, 1, 63, 64, 65, 1023, 1024, 1025, 16384 + 7, (1 << 20) + 13}) {
        SCOPED_TRACE(n);
        const std::vector<std::uint8_t> b = Bytes(n, static_cast<unsigned>(n));
        const std::uint64_t whole = Sum(b);
        EXPECT_EQ(TBlockSum::PlainOf(b.data(), static_cast<std::int64_t>(n)), whole);
        for (int round = 0; round < 4; ++round) {
            TBlockSum pieces;
            for (std::size_t at = 0; at < n;) {
                const std::size_t part = std::min<std::size_t>(n - at, random() % 3000);
                pieces.Add(b.data() + at, static_cast<std::int64_t>(part));
                at += part;
            }
            EXPECT_EQ(pieces.Value(), whole);
            EXPECT_EQ(pieces.Length(), static_cast<std::int64_t>(n));
        }
    }
}

TEST(BlockSum, ChangesWhenTheBytesDo)
{
    const std::vector<std::uint8_t> b = Bytes(64 * 1024 + 40, 11);
    const std::uint64_t base = Sum(b);
    const auto differs = [&](std::vector<std::uint8_t> c, const char* what) {
        EXPECT_NE(Sum(c), base) << what;
        EXPECT_NE(TBlockSum::PlainOf(c.data(), static_cast<std::int64_t>(c.size())), base) << what;
    };
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{63}, std::size_t{1024}, b.size() - 1}) {
        std::vector<std::uint8_t> c = b;
        c[at] ^= 0x10;
        differs(c, "a bit");
    }
    std::vector<std::uint8_t> stripes = b; // stripes 2 and 5 of the first block swapped
    std::swap_ranges(stripes.begin() + 128, stripes.begin() + 192, stripes.begin() + 320);
    differs(stripes, "two stripes of a block in each other's place");
    std::vector<std::uint8_t> blocks = b; // blocks 1 and 3 swapped
    std::swap_ranges(blocks.begin() + 1024, blocks.begin() + 2048, blocks.begin() + 3072);
    differs(blocks, "two blocks in each other's place");
    std::vector<std::uint8_t> shorter(b.begin(), b.end() - 1);
    differs(shorter, "a byte less");
    std::vector<std::uint8_t> zeros(4096, 0);
    std::vector<std::uint8_t> longer(4097, 0);
    EXPECT_NE(Sum(zeros), Sum(longer)) << "a zero byte more";
}

} // namespace
