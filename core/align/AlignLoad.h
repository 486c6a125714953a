// Load64: eight bytes at any address as one word, in the machine's byte order, for the
// aligner's word-at-a-time comparisons and hashes.
#pragma once

#include <cstdint>
#include <cstring>

inline std::uint64_t Load64(const std::uint8_t* p)
{
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
