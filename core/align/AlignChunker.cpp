#include "AlignChunker.h"

#include "AlignLoad.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::uint64_t SplitMix(std::uint64_t& state)
{
    std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

// One random word per byte value: the hash shifts left by one a byte and adds the next
// byte's word, so after 64 bytes a byte has left the hash entirely. Its top bits depend
// on the whole window (the low bits only on the last few bytes), so cuts test the top.
constexpr std::array<std::uint64_t, 256> kGear = [] {
    std::array<std::uint64_t, 256> table{};
    std::uint64_t state = 0x51A7C0DEu;
    for (auto& v : table) {
        v = SplitMix(state);
    }
    return table;
}();

constexpr std::int64_t kWindow = 64;

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word)
{
    lane ^= word * 0x9FB21C651E98DF25u;
    return std::rotl(lane, 29) * 0xC2B2AE3D27D4EB4Fu;
}

} // namespace

std::int64_t ChunkLength(const std::uint8_t* p, std::int64_t n, const TChunkParams& params)
{
    if (n <= params.Min) {
        return n;
    }
    const std::int64_t limit = std::min(n, params.Max);
    const std::uint64_t mask = ~std::uint64_t{0} << (64 - params.Bits);
    std::uint64_t h = 0;
    // Fill the window with the bytes just before the first possible cut, so that every
    // test sees 64 bytes of data and none of the chunk's start.
    std::int64_t i = params.Min - kWindow;
    for (; i < params.Min; ++i) {
        h = (h << 1) + kGear[p[i]];
    }
    for (; i < limit; ++i) {
        h = (h << 1) + kGear[p[i]];
        if ((h & mask) == 0) {
            return i + 1;
        }
    }
    return limit;
}

std::uint64_t HashBytes(const std::uint8_t* p, std::int64_t n)
{
    std::uint64_t a = 0x243F6A8885A308D3u ^ static_cast<std::uint64_t>(n);
    std::uint64_t b = 0x13198A2E03707344u;
    std::int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        a = Mix(a, Load64(p + i));
        b = Mix(b, Load64(p + i + 8));
    }
    if (i + 8 <= n) {
        a = Mix(a, Load64(p + i));
        i += 8;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, p + i, static_cast<std::size_t>(n - i));
    b = Mix(b, tail ^ (static_cast<std::uint64_t>(n - i) << 59));
    std::uint64_t h = a ^ std::rotl(b, 31);
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDu;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53u;
    return h ^ (h >> 33);
}

void CutChunks(TAlignWindow& window, std::int64_t from, std::int64_t to, const TChunkParams& params,
               std::vector<TChunkEntry>& out, TAlignPace& pace)
{
    std::int64_t pos = from;
    while (pos < to) {
        const std::int64_t avail = std::min(to - pos, window.Capacity() / 2);
        const std::uint8_t* p = window.At(pos, avail);
        std::int64_t off = 0;
        // A chunk is cut only when all the bytes it may span are at hand: Max of them,
        // or what is left before `to`.
        while (off < avail && (avail - off >= params.Max || pos + avail == to)) {
            const std::int64_t len = ChunkLength(p + off, avail - off, params);
            out.push_back({HashBytes(p + off, len), PackPosLen(pos + off, len)});
            off += len;
            pace.Work(len);
        }
        pos += off;
        pace.SetDone(pace.Done() + off);
    }
}
