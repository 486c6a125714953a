#include "AlignStretch.h"

#include "AlignLoad.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t kPiece = std::int64_t{64} << 10;
// ShiftStretches compares one 8-byte word every kSample bytes: a stretch of 64 bytes or
// more holds a whole sampled word wherever it starts.
constexpr std::int64_t kSample = 32;
// The polynomial of the seeds' rolling hash (odd, so that no byte is lost).
constexpr std::uint64_t kBase = 0x100000001B3u;

void AddStretch(std::int64_t l, std::int64_t r, std::int64_t len, std::vector<TChunkPair>& out)
{
    while (len > 0) {
        const std::int64_t piece = std::min(len, kMaxChunk);
        out.push_back({PackPosLen(l, piece), PackPosLen(r, piece)});
        l += piece;
        r += piece;
        len -= piece;
    }
}

std::uint64_t SeedHash(const std::uint8_t* p)
{
    std::uint64_t h = 0;
    for (std::int64_t i = 0; i < kSeed; ++i) {
        h = h * kBase + p[i];
    }
    return h;
}

// One sample of the left side: its hash, its position, and where it was found on the
// right (kNone, or kMany once found twice; a left sample found twice is kMany on the left).
struct TSeedSlot
{
    std::uint64_t Hash = 0;
    std::int64_t Left = -1;
    std::int64_t Right = -1;
};
constexpr std::int64_t kNone = -1;
constexpr std::int64_t kMany = -2;

class TSeedTable
{
public:
    explicit TSeedTable(std::int64_t samples)
    {
        std::size_t size = 16;
        while (size < static_cast<std::size_t>(2 * samples)) {
            size *= 2;
        }
        FSlots.resize(size);
        FMask = size - 1;
    }
    // The slot of hash h: its own, or the empty one where it would go.
    TSeedSlot& Find(std::uint64_t h)
    {
        std::size_t i = static_cast<std::size_t>((h * 0x9E3779B97F4A7C15u) >> 20) & FMask;
        while (FSlots[i].Left != kNone && FSlots[i].Hash != h) {
            i = (i + 1) & FMask;
        }
        return FSlots[i];
    }
    const std::vector<TSeedSlot>& Slots() const { return FSlots; }

private:
    std::vector<TSeedSlot> FSlots;
    std::size_t FMask = 0;
};

} // namespace

void ShiftStretches(TAlignWindow& left, TAlignWindow& right, std::int64_t l0, std::int64_t l1,
                    std::int64_t shift, std::int64_t minLen, TAlignPace& pace,
                    std::vector<TChunkPair>& out)
{
    std::int64_t from = l0; // a stretch reaches back no further than this
    std::int64_t i = l0;    // the next sample: l0 plus a multiple of kSample
    while (i + 8 <= l1) {
        const std::int64_t piece = std::min(l1 - i, kPiece);
        const std::uint8_t* a = left.At(i, piece);
        const std::uint8_t* b = right.At(i + shift, piece);
        std::int64_t k = 0;
        while (k + 8 <= piece && Load64(a + k) != Load64(b + k)) {
            k += kSample;
        }
        pace.Work(k / 4 + 64);
        if (k + 8 > piece) {
            i += k;
            continue;
        }
        // The sample before this one differed within its first 8 bytes, so the stretch
        // starts less than kSample bytes back.
        const std::int64_t s = i + k;
        const std::int64_t back =
            CommonBackward(left, right, s, s + shift, std::min(s - from, kSample), pace);
        const std::int64_t ahead = CommonForward(left, right, s, s + shift, l1 - s, pace);
        if (back + ahead >= minLen) {
            AddStretch(s - back, s - back + shift, back + ahead, out);
        }
        from = s + ahead;
        i = s + (ahead + kSample - 1) / kSample * kSample;
    }
}

void SeedStretches(const std::uint8_t* a, std::int64_t n, std::int64_t aBase, const std::uint8_t* b,
                   std::int64_t m, std::int64_t bBase, TAlignPace& pace,
                   std::vector<TChunkPair>& out)
{
    if (n < kSeed || m < kSeed) {
        return;
    }
    TSeedTable table(n / kSeed);
    for (std::int64_t k = 0; k + kSeed <= n; k += kSeed) {
        const std::uint64_t h = SeedHash(a + k);
        TSeedSlot& slot = table.Find(h);
        if (slot.Left == kNone) {
            slot = {h, k, kNone};
        } else {
            slot.Left = kMany;
        }
    }
    pace.Work(n);
    std::uint64_t top = 1; // kBase^(kSeed - 1): the weight of the byte leaving the hash
    for (std::int64_t i = 1; i < kSeed; ++i) {
        top *= kBase;
    }
    std::uint64_t h = SeedHash(b);
    for (std::int64_t j = 0;; ++j) {
        TSeedSlot& slot = table.Find(h);
        if (slot.Left >= 0) {
            slot.Right = slot.Right == kNone ? j : kMany;
        }
        if (j + kSeed >= m) {
            break;
        }
        h = (h - b[j] * top) * kBase + b[j + kSeed];
        if ((j & 0xFFFF) == 0) {
            pace.Work(std::int64_t{1} << 16);
        }
    }
    // Each sample found once on each side is grown into the stretch around it; samples
    // further along that stretch give it again and are skipped.
    std::vector<std::pair<std::int64_t, std::int64_t>> seeds;
    for (const TSeedSlot& slot : table.Slots()) {
        if (slot.Left >= 0 && slot.Right >= 0 &&
            std::memcmp(a + slot.Left, b + slot.Right, kSeed) == 0) {
            seeds.emplace_back(slot.Left, slot.Right);
        }
    }
    std::sort(seeds.begin(), seeds.end());
    std::int64_t lastEnd = 0;
    std::int64_t lastShift = 0;
    bool any = false;
    for (const auto& [l, r] : seeds) {
        if (any && r - l == lastShift && l < lastEnd) {
            continue;
        }
        std::int64_t start = 0;
        while (start < std::min(l, r) && a[l - start - 1] == b[r - start - 1]) {
            ++start;
        }
        std::int64_t end = kSeed;
        while (l + end < n && r + end < m && a[l + end] == b[r + end]) {
            ++end;
        }
        pace.Work(start + end);
        AddStretch(aBase + l - start, bBase + r - start, start + end, out);
        lastEnd = l + end;
        lastShift = r - l;
        any = true;
    }
}
