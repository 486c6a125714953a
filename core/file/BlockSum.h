// TBlockSum: a fast 64-bit checksum of a run of bytes, fed in pieces of any size, to
// notice that a file's bytes are no longer those that were loaded. Not cryptographic: it
// guards against a file changed underneath the program, not against an adversary (where
// the program must be sure that bytes agree, it compares them).
//
// Eight 64-bit lanes take a stripe of 64 bytes at a time: each 8-byte word, mixed with a
// key word that depends on the stripe's place in its block of 16 stripes, adds the product
// of its two halves and the word itself turned by half its width. At the end of each block
// the lanes are scrambled, so that the same stripes in another order, or in another block,
// give another sum. The loop is written for the wide vector instructions where the
// processor has them (AVX2 on x86-64, chosen at run time) and plainly elsewhere; both give
// the same value, which also does not depend on how the bytes are split into pieces.
#pragma once

#include <cstdint>

class TBlockSum
{
public:
    static constexpr int kStripeBytes = 64;
    static constexpr int kBlockStripes = 16;

    void Add(const std::uint8_t* data, std::int64_t length) noexcept;
    // The checksum of every byte added so far.
    std::uint64_t Value() const noexcept;
    std::int64_t Length() const noexcept { return FLength; }

    static std::uint64_t Of(const std::uint8_t* data, std::int64_t length) noexcept
    {
        TBlockSum sum;
        sum.Add(data, length);
        return sum.Value();
    }
    // The same value, by the plain loop whatever the processor: for tests of the wide one.
    static std::uint64_t PlainOf(const std::uint8_t* data, std::int64_t length) noexcept;

private:
    // Whole stripes from `p` on, `count` of them, never past the end of the current block.
    void Stripes(const std::uint8_t* p, std::int64_t count, bool plain) noexcept;
    void Add(const std::uint8_t* data, std::int64_t length, bool plain) noexcept;
    void Scramble() noexcept;

    std::uint64_t FLane[8] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                              0x85EBCA77C2B2AE63ull, 0x27D4EB2F165667C5ull, 0x61C8864E7A143579ull,
                              0xFF51AFD7ED558CCDull, 0xC4CEB9FE1A85EC53ull};
    std::uint8_t FCarry[kStripeBytes] = {};
    int FCarried = 0;
    int FStripe = 0; // the next stripe's place in its block
    std::int64_t FLength = 0;
};
