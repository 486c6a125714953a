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

std::optional<TResync> FindResync(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  bool atEnd, std::int64_t wantedShift, TResyncTable& table,
                                  TAlignPace& pace)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    std::optional<TResync> best;
    std::int64_t bestCost = 0;
    std::int64_t bestLeft = 0;
    std::int64_t bestEdits = 0;
    const auto consider = [&](std::int64_t x, std::int64_t y) {
        const std::int64_t cost = std::max(x, y);
        const std::int64_t left = std::abs(wantedShift - (y - x));
        const std::int64_t edits = x + y;
        if (!best || cost < bestCost || (cost == bestCost && left < bestLeft) ||
            (cost == bestCost && left == bestLeft && edits < bestEdits)) {
            best = TResync{x, y};
            bestCost = cost;
            bestLeft = left;
            bestEdits = edits;
        }
    };
    // Whether the stretch from (x, y) on counts: kResyncRun bytes, or both ends.
    const auto holds = [&](std::int64_t x, std::int64_t y) {
        std::int64_t len = 0;
        const std::int64_t most = std::min({n - x, m - y, kResyncRun});
        while (len < most &&
               a[static_cast<std::size_t>(x + len)] == b[static_cast<std::size_t>(y + len)]) {
            ++len;
        }
        return len >= kResyncRun || (atEnd && len == n - x && len == m - y);
    };
    if (atEnd) {
        consider(n, m);
    }
    // At the shift the walk has: the first place the sides agree again there.
    const std::int64_t common = std::min(n, m);
    std::int64_t k = 0;
    for (; k + 8 <= common; k += kFarSample) {
        if (Load64(a.data() + k) != Load64(b.data() + k)) {
            continue;
        }
        std::int64_t x = k;
        while (x > 0 && a[static_cast<std::size_t>(x - 1)] == b[static_cast<std::size_t>(x - 1)]) {
            --x;
        }
        if (holds(x, x)) {
            consider(x, x);
            break;
        }
    }
    pace.Work(k / 4 + 64);
    if (n < 8 || m < 8) {
        return best;
    }
    // At any shift: each left sample's first place, looked up at every right position. A
    // place before one found costs less only if it starts on the left before the found
    // one's cost: samples past that are not needed.
    const std::int64_t samples = best ? std::min(n, bestCost + kFarSample + 8) : n;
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
        if (best && y - kFarSample + 1 > bestCost) {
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
        if (holds(x - back, y - back)) {
            consider(x - back, y - back);
        }
    }
    pace.Work(4 * y + 64);
    return best;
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
