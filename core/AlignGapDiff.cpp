#include "AlignGapDiff.h"

#include <algorithm>

TGapDiff::TGapDiff(std::int64_t maxEdits, TAlignPace& pace)
    : FHalfLimit(std::max<std::int64_t>(maxEdits, 0) / 2 + 1), FPace(pace)
{}

bool TGapDiff::Spend(std::int64_t ops)
{
    *FBudget -= ops;
    FPace.Work(ops);
    return *FBudget >= 0;
}

bool TGapDiff::Run(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
                   std::int64_t aBase, std::int64_t bBase, std::int64_t& budget,
                   std::vector<THunk>& out)
{
    FBudget = &budget;
    FOut = &out;
    const std::size_t before = out.size();
    const THunk last = out.empty() ? THunk{} : out.back();
    const bool ok = Diff(a.data(), static_cast<std::int64_t>(a.size()), b.data(),
                         static_cast<std::int64_t>(b.size()), aBase, bBase);
    if (!ok) {
        // Put the list back: the new hunks go, and a merge into the last one is undone.
        out.resize(before);
        if (before > 0) {
            out.back() = last;
        }
    }
    return ok;
}

bool TGapDiff::Diff(const std::uint8_t* a, std::int64_t n, const std::uint8_t* b, std::int64_t m,
                    std::int64_t aPos, std::int64_t bPos)
{
    std::int64_t head = 0;
    while (head < n && head < m && a[head] == b[head]) {
        ++head;
    }
    std::int64_t tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail]) {
        ++tail;
    }
    if (!Spend(head + tail + 1)) {
        return false;
    }
    a += head;
    b += head;
    n -= head + tail;
    m -= head + tail;
    aPos += head;
    bPos += head;
    if (n == 0 || m == 0) {
        AppendHunk(*FOut, aPos, n, bPos, m);
        return true;
    }
    std::int64_t x = 0;
    std::int64_t y = 0;
    switch (Bisect(a, n, b, m, x, y)) {
    case TSplit::TooFar:
        return false;
    case TSplit::NoCommon:
        AppendHunk(*FOut, aPos, n, bPos, m);
        return true;
    case TSplit::Found:
        break;
    }
    return Diff(a, x, b, y, aPos, bPos) && Diff(a + x, n - x, b + y, m - y, aPos + x, bPos + y);
}

// Searches forward from the start and backward from the end, one more edit a round on
// each side, until the two searches overlap; the overlap lies on an optimal path.
// FForward[k] is the furthest x reached on diagonal k = x - y from the start;
// FBackward[k] the furthest distance reached from the end on diagonal k counted from
// the end (both stored at offset + k).
TGapDiff::TSplit TGapDiff::Bisect(const std::uint8_t* a, std::int64_t n, const std::uint8_t* b,
                                  std::int64_t m, std::int64_t& x, std::int64_t& y)
{
    const std::int64_t maxD = (n + m + 1) / 2;
    const std::int64_t limD = std::min(maxD, FHalfLimit);
    const std::int64_t offset = limD + 1;
    const std::int64_t length = 2 * limD + 3;
    FForward.assign(static_cast<std::size_t>(length), -1);
    FBackward.assign(static_cast<std::size_t>(length), -1);
    std::int64_t* const ahead = FForward.data() + offset;
    std::int64_t* const behind = FBackward.data() + offset;
    ahead[1] = 0;
    behind[1] = 0;
    const std::int64_t delta = n - m;
    // With an odd delta the forward search meets the backward one; with an even one the
    // backward search meets the forward one.
    const bool forwardMeets = delta % 2 != 0;
    // Whether the forward path on diagonal k reaches the backward path on the same
    // diagonal (delta - k counted from the end); if so it is the split.
    const auto meets = [&](std::int64_t k) {
        const std::int64_t kb = delta - k;
        if (k < -offset || k >= length - offset || kb < -offset || kb >= length - offset ||
            ahead[k] == -1 || behind[kb] == -1 || ahead[k] < n - behind[kb]) {
            return false;
        }
        x = ahead[k];
        y = x - k;
        return true;
    };
    // Diagonals that ran off the grid are not searched again: [-d + start, d - end].
    std::int64_t start[2] = {0, 0};
    std::int64_t end[2] = {0, 0};
    for (std::int64_t d = 0; d < limD; ++d) {
        std::int64_t ops = 2 * d + 2;
        for (int side = 0; side < 2; ++side) {
            const bool back = side == 1;
            std::int64_t* const v = back ? behind : ahead;
            for (std::int64_t k = -d + start[side]; k <= d - end[side]; k += 2) {
                std::int64_t px =
                    (k == -d || (k != d && v[k - 1] < v[k + 1])) ? v[k + 1] : v[k - 1] + 1;
                std::int64_t py = px - k;
                const std::int64_t from = px;
                if (back) {
                    while (px < n && py < m && a[n - 1 - px] == b[m - 1 - py]) {
                        ++px;
                        ++py;
                    }
                } else {
                    while (px < n && py < m && a[px] == b[py]) {
                        ++px;
                        ++py;
                    }
                }
                ops += px - from;
                v[k] = px;
                // A round may follow long common runs: account for them as they come, so
                // that a stop is seen and the budget holds within the round.
                if (ops >= TAlignPace::kSlice) {
                    if (!Spend(ops)) {
                        return TSplit::TooFar;
                    }
                    ops = 0;
                }
                if (px > n) {
                    end[side] += 2; // off the right of the grid
                } else if (py > m) {
                    start[side] += 2; // off the bottom
                } else if (back != forwardMeets && meets(back ? delta - k : k)) {
                    return TSplit::Found;
                }
            }
        }
        if (!Spend(ops)) {
            return TSplit::TooFar;
        }
    }
    return limD == maxD ? TSplit::NoCommon : TSplit::TooFar;
}
