// TBlockSum: a fast 64-bit checksum of a run of bytes, fed in pieces of any size, to
// notice that a file's bytes are no longer those that were loaded. Not cryptographic: it
// guards against a file changed underneath the program, not against an adversary. Four
// independent lanes keep the multiplier busy, so it runs at several bytes a cycle on data
// that a read has just brought into the cache. The same bytes give the same value however
// they are split into pieces.
#pragma once

#include <cstdint>

class TBlockSum
{
public:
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

private:
    void Group(const std::uint8_t* p) noexcept;

    std::uint64_t FLane[4] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0, 0x61C8864E7A143579ull};
    std::uint8_t FCarry[32] = {};
    int FCarried = 0;
    std::int64_t FLength = 0;
};
