#include "AlignResync.h"

#include "AlignLoad.h"

#include <algorithm>
#include <cstdlib>

static_assert(kChanceRun == sizeof(std::uint64_t), "runs are read as one word");
static_assert(kResyncRun >= kFarSample + 8, "a stretch holds a whole sample");

std::size_t TResyncTable::Prepare(std::int64_t count)
{
    std::size_t size = 16;
    while (size < static_cast<std::size_t>(2 * count)) {
        size *= 2;
    }
    if (size > FStamps.size() || ++FNow == 0) {
        const std::size_t capacity = std::max(size, FStamps.size());
        FKeys.assign(capacity, 0);
        FPlaces.assign(capacity, 0);
        FStamps.assign(capacity, 0);
        FNow = 1;
    }
    return size - 1;
}

namespace {
// The best place found so far: the least cost (bytes before it on the longer side), then
// the shift nearest to the one wanted, then the fewest bytes before it on both sides.
class TBestResync
{
public:
    explicit TBestResync(std::int64_t wantedShift) : FWantedShift(wantedShift) {}

    void Consider(std::int64_t x, std::int64_t y)
    {
        const std::int64_t cost = std::max(x, y);
        const std::int64_t left = std::abs(FWantedShift - (y - x));
        const std::int64_t edits = x + y;
        if (!FBest || cost < FCost || (cost == FCost && left < FLeft) ||
            (cost == FCost && left == FLeft && edits < FEdits)) {
            FBest = TResync{x, y};
            FCost = cost;
            FLeft = left;
            FEdits = edits;
        }
    }
    const std::optional<TResync>& Best() const { return FBest; }
    std::int64_t Cost() const { return FCost; }

private:
    std::int64_t FWantedShift;
    std::optional<TResync> FBest;
    std::int64_t FCost = 0;
    std::int64_t FLeft = 0;
    std::int64_t FEdits = 0;
};

// Whether the stretch from (x, y) on counts: kResyncRun bytes, or both ends.
bool Holds(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, bool atEnd,
           std::int64_t x, std::int64_t y)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    std::int64_t len = 0;
    const std::int64_t most = std::min({n - x, m - y, kResyncRun});
    while (len < most &&
           a[static_cast<std::size_t>(x + len)] == b[static_cast<std::size_t>(y + len)]) {
        ++len;
    }
    return len >= kResyncRun || (atEnd && len == n - x && len == m - y);
}

// At the shift the walk has: the first place the sides agree again there.
void AtTheSameShift(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, bool atEnd,
                    TBestResync& best, TAlignPace& pace)
{
    const auto common = static_cast<std::int64_t>(std::min(a.size(), b.size()));
    std::int64_t k = 0;
    for (; k + 8 <= common; k += kFarSample) {
        if (Load64(a.data() + k) != Load64(b.data() + k)) {
            continue;
        }
        std::int64_t x = k;
        while (x > 0 && a[static_cast<std::size_t>(x - 1)] == b[static_cast<std::size_t>(x - 1)]) {
            --x;
        }
        if (Holds(a, b, atEnd, x, x)) {
            best.Consider(x, x);
            break;
        }
    }
    pace.Work(k / 4 + 64);
}

// At any shift: each left sample's first place, looked up at every right position. A
// place before one found costs less only if it starts on the left before the found one's
// cost: samples past that are not needed.
void AtAnyShift(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b, bool atEnd,
                TResyncTable& table, TBestResync& best, TAlignPace& pace)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    const std::int64_t samples = best.Best() ? std::min(n, best.Cost() + kFarSample + 8) : n;
    const std::size_t mask = table.Prepare(samples / kFarSample + 1);
    for (std::int64_t x = 0; x + 8 <= samples; x += kFarSample) {
        const std::uint64_t key = Load64(a.data() + x);
        const std::size_t slot = table.Find(key, mask);
        if (!table.Used(slot)) {
            table.Put(slot, key, x);
        }
    }
    pace.Work(samples / 4 + 64);
    std::int64_t y = 0;
    for (; y + 8 <= m; ++y) {
        // A place found from here on starts at y - kFarSample + 1 or later.
        if (best.Best() && y - kFarSample + 1 > best.Cost()) {
            break;
        }
        const std::size_t slot = table.Find(Load64(b.data() + y), mask);
        if (!table.Used(slot)) {
            continue;
        }
        const std::int64_t x = table.Place(slot);
        std::int64_t back = 0;
        while (back < std::min(x, y) && a[static_cast<std::size_t>(x - back - 1)] ==
                                            b[static_cast<std::size_t>(y - back - 1)]) {
            ++back;
        }
        if (Holds(a, b, atEnd, x - back, y - back)) {
            best.Consider(x - back, y - back);
        }
    }
    pace.Work(4 * y + 64);
}
} // namespace

std::optional<TResync> FindResync(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  bool atEnd, std::int64_t wantedShift, TResyncTable& table,
                                  TAlignPace& pace)
{
    TBestResync best(wantedShift);
    if (atEnd) {
        best.Consider(static_cast<std::int64_t>(a.size()), static_cast<std::int64_t>(b.size()));
    }
    AtTheSameShift(a, b, atEnd, best, pace);
    if (a.size() < 8 || b.size() < 8) {
        return best.Best();
    }
    AtAnyShift(a, b, atEnd, table, best, pace);
    return best.Best();
}

bool ShareARun(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
               TResyncTable& table, TAlignPace& pace)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    if (n < kChanceRun || m < kChanceRun) {
        return false;
    }
    if (n > kShareMost) {
        return true;
    }
    // The keys are the runs' own bytes, so a key found is a run found.
    const std::size_t mask = table.Prepare(n);
    for (std::int64_t x = 0; x + kChanceRun <= n; ++x) {
        const std::uint64_t key = Load64(a.data() + x);
        table.Put(table.Find(key, mask), key, x);
    }
    pace.Work(4 * n);
    for (std::int64_t y = 0; y + kChanceRun <= m; ++y) {
        if (table.Used(table.Find(Load64(b.data() + y), mask))) {
            pace.Work(4 * y);
            return true;
        }
    }
    pace.Work(4 * m);
    return false;
}
