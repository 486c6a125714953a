#include "AlignResync.h"

#include <algorithm>
#include <cstdlib>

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
