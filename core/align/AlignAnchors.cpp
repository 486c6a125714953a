#include "AlignAnchors.h"

#include <algorithm>
#include <array>
#include <bit>

namespace {

constexpr std::ptrdiff_t kSmallBucket = 64;
// Work counted for each entry that a pass reads or moves: a cache miss or two, where a
// byte compared counts one.
constexpr std::int64_t kEntryWork = 16;

// In-place radix sort by key, most significant byte first, from the byte at `shift`
// down. Equal keys keep no particular order.
template <class T, class TKey>
void RadixSort(T* first, T* last, TKey key, int shift, TAlignPace& pace)
{
    const std::ptrdiff_t n = last - first;
    if (n <= kSmallBucket) {
        std::sort(first, last, [&](const T& a, const T& b) { return key(a) < key(b); });
        return;
    }
    const auto digit = [&](const T& v) {
        return static_cast<std::size_t>((key(v) >> shift) & 0xFF);
    };
    std::array<std::ptrdiff_t, 256> count{};
    for (T* p = first; p != last; ++p) {
        ++count[digit(*p)];
    }
    pace.Work(kEntryWork * n);
    // Large tables are moved a slice at a time, so that a stop is seen within one.
    std::int64_t moved = 0;
    std::array<std::ptrdiff_t, 256> next{};
    std::array<std::ptrdiff_t, 256> end{};
    std::ptrdiff_t sum = 0;
    bool oneBucket = false;
    for (std::size_t d = 0; d < 256; ++d) {
        next[d] = sum;
        sum += count[d];
        end[d] = sum;
        oneBucket = oneBucket || count[d] == n;
    }
    if (!oneBucket) {
        // Each element is swapped straight into its bucket.
        for (std::size_t d = 0; d < 256; ++d) {
            while (next[d] < end[d]) {
                T v = first[next[d]];
                std::size_t vd = digit(v);
                while (vd != d) {
                    std::swap(v, first[next[vd]++]);
                    vd = digit(v);
                    ++moved;
                }
                first[next[d]++] = v;
                if (++moved >= TAlignPace::kSlice / kEntryWork) {
                    pace.Work(kEntryWork * moved);
                    moved = 0;
                }
            }
        }
        pace.Work(kEntryWork * moved);
    }
    if (shift == 0) {
        return;
    }
    std::ptrdiff_t begin = 0;
    for (std::size_t d = 0; d < 256; ++d) {
        if (end[d] - begin > 1) {
            RadixSort(first + begin, first + end[d], key, shift - 8, pace);
        }
        begin = end[d];
    }
}

// The shift of the highest byte that any key uses.
template <class T, class TKey> int TopShift(const std::vector<T>& items, TKey key)
{
    std::uint64_t all = 0;
    for (const T& v : items) {
        all |= key(v);
    }
    return all == 0 ? 0 : (std::bit_width(all) - 1) / 8 * 8;
}

template <class T> void Release(std::vector<T>& v)
{
    std::vector<T>().swap(v);
}

} // namespace

std::vector<TChunkPair> UniquePairs(std::vector<TChunkEntry>& left, std::vector<TChunkEntry>& right,
                                    TAlignPace& pace)
{
    const auto byHash = [](const TChunkEntry& e) { return e.Hash; };
    RadixSort(left.data(), left.data() + left.size(), byHash, 56, pace);
    RadixSort(right.data(), right.data() + right.size(), byHash, 56, pace);
    std::vector<TChunkPair> pairs;
    std::size_t i = 0;
    std::size_t j = 0;
    // The end of the run of entries at `from` that share its hash.
    const auto runEnd = [](const std::vector<TChunkEntry>& t, std::size_t from) {
        std::size_t to = from + 1;
        while (to < t.size() && t[to].Hash == t[from].Hash) {
            ++to;
        }
        return to;
    };
    while (i < left.size() && j < right.size()) {
        const std::uint64_t hl = left[i].Hash;
        const std::uint64_t hr = right[j].Hash;
        const std::size_t iEnd = hl <= hr ? runEnd(left, i) : i;
        const std::size_t jEnd = hr <= hl ? runEnd(right, j) : j;
        if (hl == hr && iEnd - i == 1 && jEnd - j == 1 &&
            PackedLen(left[i].PosLen) == PackedLen(right[j].PosLen)) {
            pairs.push_back({left[i].PosLen, right[j].PosLen});
        }
        pace.Work(kEntryWork * static_cast<std::int64_t>(iEnd - i + jEnd - j));
        i = iEnd;
        j = jEnd;
    }
    Release(left);
    Release(right);
    pairs.shrink_to_fit();
    return pairs;
}

void KeepIncreasing(std::vector<TChunkPair>& pairs, TAlignPace& pace)
{
    if (pairs.empty()) {
        return;
    }
    const auto byLeft = [](const TChunkPair& p) { return p.Left; };
    RadixSort(pairs.data(), pairs.data() + pairs.size(), byLeft, TopShift(pairs, byLeft), pace);

    // tails[k]: the pair ending the best chain of k + 1 pairs found so far whose right
    // position is smallest; before[i]: the pair before i in its chain.
    constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::vector<std::uint32_t> tails;
    std::vector<std::uint32_t> before(pairs.size(), kNone);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::uint64_t right = pairs[i].Right;
        const auto at =
            std::lower_bound(tails.begin(), tails.end(), right,
                             [&](std::uint32_t t, std::uint64_t r) { return pairs[t].Right < r; });
        if (at != tails.begin()) {
            before[i] = *(at - 1);
        }
        if (at == tails.end()) {
            tails.push_back(static_cast<std::uint32_t>(i));
        } else {
            *at = static_cast<std::uint32_t>(i);
        }
        pace.Work(kEntryWork);
    }
    // Walk the best chain back, marking its pairs, then keep the marked ones in order.
    std::vector<bool> keep(pairs.size(), false);
    for (std::uint32_t k = tails.back(); k != kNone; k = before[k]) {
        keep[k] = true;
    }
    Release(before);
    Release(tails);
    std::size_t out = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (keep[i]) {
            pairs[out++] = pairs[i];
        }
    }
    pairs.resize(out);
    pairs.shrink_to_fit();
    pace.Work(kEntryWork * static_cast<std::int64_t>(pairs.size()));
}
