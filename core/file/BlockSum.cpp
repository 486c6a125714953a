#include "BlockSum.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;

inline std::uint64_t Word(const std::uint8_t* p) noexcept
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline std::uint64_t Mix(std::uint64_t lane, std::uint64_t w) noexcept
{
    lane += w * kPrime2;
    lane = (lane << 31) | (lane >> 33);
    return lane * kPrime1;
}

inline std::uint64_t Rotate(std::uint64_t v, int k) noexcept
{
    return (v << k) | (v >> (64 - k));
}
} // namespace

inline void TBlockSum::Group(const std::uint8_t* p) noexcept
{
    FLane[0] = Mix(FLane[0], Word(p));
    FLane[1] = Mix(FLane[1], Word(p + 8));
    FLane[2] = Mix(FLane[2], Word(p + 16));
    FLane[3] = Mix(FLane[3], Word(p + 24));
}

void TBlockSum::Add(const std::uint8_t* data, std::int64_t length) noexcept
{
    if (length <= 0) {
        return;
    }
    FLength += length;
    if (FCarried > 0) {
        const int take = static_cast<int>(std::min<std::int64_t>(32 - FCarried, length));
        std::memcpy(FCarry + FCarried, data, static_cast<std::size_t>(take));
        FCarried += take;
        data += take;
        length -= take;
        if (FCarried < 32) {
            return;
        }
        Group(FCarry);
        FCarried = 0;
    }
    std::int64_t i = 0;
    for (; i + 32 <= length; i += 32) {
        Group(data + i);
    }
    FCarried = static_cast<int>(length - i);
    std::memcpy(FCarry, data + i, static_cast<std::size_t>(FCarried));
}

std::uint64_t TBlockSum::Value() const noexcept
{
    std::uint64_t h = Rotate(FLane[0], 1) ^ Rotate(FLane[1], 7) ^ Rotate(FLane[2], 12) ^
                      Rotate(FLane[3], 18);
    for (int i = 0; i < FCarried; ++i) {
        h = (h ^ FCarry[i]) * kPrime1;
    }
    h ^= static_cast<std::uint64_t>(FLength) * kPrime2;
    h ^= h >> 29;
    h *= kPrime1;
    return h ^ (h >> 32);
}
