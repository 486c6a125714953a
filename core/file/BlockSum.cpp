/*
 * Computes a 64-bit checksum over bytes that arrive in pieces. Add cuts them into 64-byte stripes
 * and keeps an incomplete one in FCarry; Stripes folds whole ones into the eight lanes and
 * scrambles these after every 16. Value mixes lanes, length and carried bytes without changing the
 * state, so adding can go on after it.
 */
#include "BlockSum.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define QUORVEL_WIDE_SUM 1
#endif

namespace {
constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime32 = 0x9E3779B1u;

// Key words: one a lane for each place of a stripe in its block, and one a lane for the
// scramble. Made once from a fixed seed, so every run and every machine has the same.
constexpr int kKeyWords = TBlockSum::kBlockStripes + 8 + 8;
// Evaluated at compile time. A change to the seed or to a step here changes the sums, so values
// from before and after could not be compared.
constexpr std::array<std::uint64_t, kKeyWords> MakeKey()
{
    std::array<std::uint64_t, kKeyWords> key{};
    std::uint64_t x = 0x243F6A8885A308D3ull;
    for (std::uint64_t& k : key) {
        x += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = x;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        k = z ^ (z >> 31);
    }
    return key;
}
alignas(32) constexpr std::array<std::uint64_t, kKeyWords> kKey = MakeKey();
// Stripes use key words 0 to 22 (place 15 plus lane 7), Value uses 16 to 23, and the scramble has
// 24 to 31 to itself.
constexpr int kScrambleKey = TBlockSum::kBlockStripes + 8;

// The copy allows any alignment, as callers may pass data from any address.
inline std::uint64_t Word(const std::uint8_t* p) noexcept
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// k must lie between 1 and 63, since a shift by 64 is undefined.
inline std::uint64_t Rotate(std::uint64_t v, int k) noexcept
{
    return (v << k) | (v >> (64 - k));
}

// Stripe s of a block: lane i takes word i of the stripe with key word s + i.
void PlainStripes(std::uint64_t* lane, const std::uint8_t* p, std::int64_t count,
                  int first) noexcept
{
    for (std::int64_t k = 0; k < count; ++k, p += TBlockSum::kStripeBytes) {
        const std::uint64_t* key = kKey.data() + first + k;
        for (int i = 0; i < 8; ++i) {
            const std::uint64_t d = Word(p + 8 * i);
            const std::uint64_t x = d ^ key[i];
            // The product is 0 whenever one half of x is 0; adding the turned word as well lets
            // the data still count then.
            lane[i] += (x & 0xFFFFFFFFu) * (x >> 32) + Rotate(d, 32);
        }
    }
}

#ifdef QUORVEL_WIDE_SUM
// Only this function is compiled for AVX2, so it may run only after HasWide has said yes. Each
// register holds four lanes, and the arithmetic must stay equal to PlainStripes, or sums would
// differ between machines.
__attribute__((target("avx2"))) void WideStripes(std::uint64_t* lane, const std::uint8_t* p,
                                                 std::int64_t count, int first) noexcept
{
    __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane));
    __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lane + 4));
    for (std::int64_t k = 0; k < count; ++k, p += TBlockSum::kStripeBytes) {
        const std::uint64_t* key = kKey.data() + first + k;
        const __m256i d0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i d1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const __m256i x0 =
            _mm256_xor_si256(d0, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key)));
        const __m256i x1 =
            _mm256_xor_si256(d1, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key + 4)));
        // The low half times the high half of each word, and the word with its halves swapped.
        const __m256i m0 = _mm256_mul_epu32(x0, _mm256_srli_epi64(x0, 32));
        const __m256i m1 = _mm256_mul_epu32(x1, _mm256_srli_epi64(x1, 32));
        // 0xB1 swaps the 32-bit halves of each word, which is what Rotate(d, 32) does in the plain
        // loop.
        a0 = _mm256_add_epi64(a0, _mm256_add_epi64(m0, _mm256_shuffle_epi32(d0, 0xB1)));
        a1 = _mm256_add_epi64(a1, _mm256_add_epi64(m1, _mm256_shuffle_epi32(d1, 0xB1)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lane), a0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lane + 4), a1);
}

bool HasWide() noexcept
{
    // The processor is asked once; later calls reuse the answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif
} // namespace

void TBlockSum::Stripes(const std::uint8_t* p, std::int64_t count, bool plain) noexcept
{
#ifdef QUORVEL_WIDE_SUM
    if (!plain && HasWide()) {
        WideStripes(FLane, p, count, FStripe);
    } else {
        PlainStripes(FLane, p, count, FStripe);
    }
#else
    (void)plain;
    PlainStripes(FLane, p, count, FStripe);
#endif
    FStripe += static_cast<int>(count);
    // Equality is enough because callers never pass more stripes than the block has left.
    if (FStripe == kBlockStripes) {
        Scramble();
        FStripe = 0;
    }
}

void TBlockSum::Scramble() noexcept
{
    for (int i = 0; i < 8; ++i) {
        std::uint64_t a = FLane[i];
        a ^= a >> 47;
        a ^= kKey[static_cast<std::size_t>(kScrambleKey + i)];
        FLane[i] = a * kPrime32;
    }
}

void TBlockSum::Add(const std::uint8_t* data, std::int64_t length) noexcept
{
    Add(data, length, false);
}

void TBlockSum::Add(const std::uint8_t* data, std::int64_t length, bool plain) noexcept
{
    if (length <= 0) {
        return;
    }
    FLength += length;
    // A carried stripe is completed first. With 40 bytes carried and 100 arriving, 24 fill it, one
    // more stripe is taken directly and 12 bytes are carried on.
    if (FCarried > 0) {
        const int take = static_cast<int>(std::min<std::int64_t>(kStripeBytes - FCarried, length));
        std::memcpy(FCarry + FCarried, data, static_cast<std::size_t>(take));
        FCarried += take;
        data += take;
        length -= take;
        if (FCarried < kStripeBytes) {
            return;
        }
        Stripes(FCarry, 1, plain);
        FCarried = 0;
    }
    while (length >= kStripeBytes) {
        // Stops at the block's end so that the scramble falls in its place: at stripe 14 with 1000
        // bytes left, 2 stripes go first, then 13 of the next block, and 40 bytes remain to carry.
        const std::int64_t count =
            std::min<std::int64_t>(length / kStripeBytes, kBlockStripes - FStripe);
        Stripes(data, count, plain);
        data += count * kStripeBytes;
        length -= count * kStripeBytes;
    }
    FCarried = static_cast<int>(length);
    std::memcpy(FCarry, data, static_cast<std::size_t>(FCarried));
}

std::uint64_t TBlockSum::PlainOf(const std::uint8_t* data, std::int64_t length) noexcept
{
    TBlockSum sum;
    sum.Add(data, length, true);
    return sum.Value();
}

std::uint64_t TBlockSum::Value() const noexcept
{
    std::uint64_t h = static_cast<std::uint64_t>(FLength) * kPrime1;
    for (int i = 0; i < 8; ++i) {
        std::uint64_t a = FLane[i] ^ kKey[static_cast<std::size_t>(kBlockStripes + i)];
        a ^= a >> 33;
        a *= kPrime2;
        // The rotation and multiplication after each lane make the order of the lanes matter.
        h = Rotate(h ^ a, 27) * kPrime1 + static_cast<std::uint64_t>(FStripe);
    }
    // Bytes short of a stripe have not reached the lanes, so they enter here one by one.
    for (int i = 0; i < FCarried; ++i) {
        h = (h ^ FCarry[i]) * kPrime1;
    }
    h ^= h >> 29;
    h *= kPrime2;
    return h ^ (h >> 32);
}
