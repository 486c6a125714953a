#include "AlignResync.h"

#include "AlignLoad.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The polynomial of the samples' rolling hash (odd, so that no byte is lost).
constexpr std::uint64_t kBase = 0x100000001B3u;
constexpr std::int64_t kEmpty = -1;

std::uint64_t SampleHash(const std::uint8_t* p)
{
    std::uint64_t h = 0;
    for (std::int64_t i = 0; i < kFarSample; ++i) {
        h = h * kBase + p[i];
    }
    return h;
}

// An open-addressing table of `count` keys or more: Places[i] is kEmpty for a free slot.
std::size_t PrepareTable(TFarScratch& scratch, std::int64_t count)
{
    std::size_t size = 16;
    while (size < static_cast<std::size_t>(2 * count)) {
        size *= 2;
    }
    scratch.Keys.assign(size, 0);
    scratch.Places.assign(size, kEmpty);
    return size - 1;
}

std::size_t SlotOf(std::uint64_t key, std::size_t mask)
{
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 24) & mask;
}

} // namespace

std::optional<TResync> FindResync(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                                  bool atEnd, std::int64_t wantedShift,
                                  std::vector<std::int64_t>& scratch, TAlignPace& pace)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    const std::int64_t limit = kResyncEdits;
    // v[k]: the furthest left position reached on diagonal k = x - y.
    scratch.assign(static_cast<std::size_t>(2 * limit + 3), -1);
    std::int64_t* const v = scratch.data() + limit + 1;
    std::optional<TResync> best;
    std::int64_t bestCost = 0;
    std::int64_t bestLeft = 0; // shift still needed after the best one
    for (std::int64_t d = 0; d <= limit; ++d) {
        if (best && d > bestCost) {
            break; // every later candidate costs at least d
        }
        std::int64_t work = 0;
        for (std::int64_t k = -d; k <= d; k += 2) {
            // Furthest of one more deleted byte (from diagonal k - 1) or one more inserted
            // byte (from k + 1), as far as those were on the grid last round.
            std::int64_t x = d == 0 ? 0 : -1;
            if (k + 1 <= d - 1 && v[k + 1] >= 0) {
                x = v[k + 1];
            }
            if (k - 1 >= 1 - d && v[k - 1] >= 0) {
                x = std::max(x, v[k - 1] + 1);
            }
            std::int64_t y = x - k;
            if (x < 0 || x > n || y > m) {
                v[k] = -1;
                continue;
            }
            const std::int64_t sx = x;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            v[k] = x;
            work += x - sx + 1;
            if (x - sx < kResyncRun && !(atEnd && x == n && y == m)) {
                continue;
            }
            // The shift changes by y - x = -k here.
            const std::int64_t left = std::abs(wantedShift + k);
            const std::int64_t cost = d + left;
            if (!best || cost < bestCost || (cost == bestCost && left < bestLeft)) {
                best = TResync{sx, sx - k};
                bestCost = cost;
                bestLeft = left;
            }
        }
        pace.Work(work);
    }
    return best;
}

std::optional<TResync> FindFarResync(std::span<const std::uint8_t> a,
                                     std::span<const std::uint8_t> b, bool atEnd,
                                     std::int64_t wantedShift, TFarScratch& scratch,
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
        const std::int64_t most = std::min(n - x, m - y);
        while (len < most && len < kResyncRun && a[x + len] == b[y + len]) {
            ++len;
        }
        return len >= kResyncRun || (atEnd && len == n - x && len == m - y);
    };
    if (atEnd) {
        consider(n, m);
    }
    // At the shift the walk has: the first place the sides agree again there.
    const std::int64_t common = std::min(n, m);
    for (std::int64_t k = 0; k + 8 <= common; k += kFarSample) {
        if (Load64(a.data() + k) != Load64(b.data() + k)) {
            continue;
        }
        std::int64_t x = k;
        while (x > 0 && a[x - 1] == b[x - 1]) {
            --x;
        }
        if (holds(x, x)) {
            consider(x, x);
            break;
        }
    }
    pace.Work(common / 4 + 64);
    if (n < kFarSample || m < kFarSample) {
        return best;
    }
    // At any shift: each left sample's first place, looked up at every right position.
    const std::size_t mask = PrepareTable(scratch, n / kFarSample);
    for (std::int64_t x = 0; x + kFarSample <= n; x += kFarSample) {
        const std::uint64_t h = SampleHash(a.data() + x);
        std::size_t i = SlotOf(h, mask);
        while (scratch.Places[i] != kEmpty && scratch.Keys[i] != h) {
            i = (i + 1) & mask;
        }
        if (scratch.Places[i] == kEmpty) {
            scratch.Keys[i] = h;
            scratch.Places[i] = x;
        }
    }
    pace.Work(n);
    std::uint64_t top = 1; // kBase^(kFarSample - 1): the weight of the byte leaving the hash
    for (std::int64_t i = 1; i < kFarSample; ++i) {
        top *= kBase;
    }
    std::uint64_t h = SampleHash(b.data());
    for (std::int64_t y = 0;; ++y) {
        // A place found from here on starts at y - kFarSample + 1 or later.
        if (best && y - kFarSample + 1 > bestCost) {
            break;
        }
        std::size_t i = SlotOf(h, mask);
        while (scratch.Places[i] != kEmpty && scratch.Keys[i] != h) {
            i = (i + 1) & mask;
        }
        if (scratch.Places[i] != kEmpty) {
            std::int64_t x = scratch.Places[i];
            if (std::memcmp(a.data() + x, b.data() + y, static_cast<std::size_t>(kFarSample)) ==
                0) {
                std::int64_t back = 0;
                while (back < std::min(x, y) && a[x - back - 1] == b[y - back - 1]) {
                    ++back;
                }
                if (holds(x - back, y - back)) {
                    consider(x - back, y - back);
                }
            }
        }
        if (y + kFarSample >= m) {
            break;
        }
        h = (h - b[y] * top) * kBase + b[y + kFarSample];
        if ((y & 0xFFF) == 0) {
            pace.Work(std::int64_t{1} << 12);
        }
    }
    return best;
}

static_assert(kChanceRun == sizeof(std::uint64_t), "runs are read as one word");

bool ShareARun(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
               TFarScratch& scratch, TAlignPace& pace)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    if (n < kChanceRun || m < kChanceRun) {
        return false;
    }
    // The keys are the runs' own bytes, so a key found is a run found.
    const std::size_t mask = PrepareTable(scratch, n);
    for (std::int64_t x = 0; x + kChanceRun <= n; ++x) {
        const std::uint64_t key = Load64(a.data() + x);
        std::size_t i = SlotOf(key, mask);
        while (scratch.Places[i] != kEmpty && scratch.Keys[i] != key) {
            i = (i + 1) & mask;
        }
        scratch.Keys[i] = key;
        scratch.Places[i] = x;
    }
    pace.Work(4 * n);
    for (std::int64_t y = 0; y + kChanceRun <= m; ++y) {
        const std::uint64_t key = Load64(b.data() + y);
        std::size_t i = SlotOf(key, mask);
        while (scratch.Places[i] != kEmpty) {
            if (scratch.Keys[i] == key) {
                pace.Work(4 * y);
                return true;
            }
            i = (i + 1) & mask;
        }
    }
    pace.Work(4 * m);
    return false;
}
