#include "AlignGapDiff.h"

#include <algorithm>
#include <cstdlib>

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
// Reach[0][k] is the furthest x reached on diagonal k = x - y from the start;
// Reach[1][k] the furthest distance reached from the end on diagonal k counted from
// the end.
TGapDiff::TSplit TGapDiff::Bisect(const std::uint8_t* a, std::int64_t n, const std::uint8_t* b,
                                  std::int64_t m, std::int64_t& x, std::int64_t& y)
{
    const std::int64_t maxD = (n + m + 1) / 2;
    const std::int64_t limD = std::min(maxD, FHalfLimit);
    const std::int64_t offset = limD + 1;
    const std::int64_t length = 2 * limD + 3;
    FForward.assign(static_cast<std::size_t>(length), -1);
    FBackward.assign(static_cast<std::size_t>(length), -1);
    TSearch s{a, n, b, m, offset, {FForward.data() + offset, FBackward.data() + offset}};
    s.Reach[0][1] = 0;
    s.Reach[1][1] = 0;
    for (std::int64_t d = 0; d < limD; ++d) {
        std::int64_t ops = 2 * d + 2;
        TSplit split = TSplit::Found;
        if (Sweep(s, 0, d, ops, split, x, y) || Sweep(s, 1, d, ops, split, x, y)) {
            return split;
        }
        if (!Spend(ops)) {
            return TSplit::TooFar;
        }
    }
    return limD == maxD ? TSplit::NoCommon : TSplit::TooFar;
}

// One round of one search (side 0 forward, 1 backward): each diagonal of round d is
// taken one edit further and along the common run that follows. True when the search
// is over, with `split` saying how: the searches met (at x, y) or the work ran out.
// The counts are kept in locals while the round runs: the compiler cannot know that
// writes to the reach array leave them alone.
bool TGapDiff::Sweep(TSearch& s, int side, std::int64_t d, std::int64_t& ops, TSplit& split,
                     std::int64_t& x, std::int64_t& y)
{
    const bool back = side == 1;
    // With an odd difference of lengths the forward search meets the backward one; with
    // an even one the backward search meets the forward one.
    const bool checks = back == ((s.N - s.M) % 2 == 0);
    std::int64_t* const v = s.Reach[side];
    std::int64_t work = ops;
    std::int64_t start = s.Start[side];
    std::int64_t end = s.End[side];
    for (std::int64_t k = -d + start; k <= d - end; k += 2) {
        const std::int64_t from =
            (k == -d || (k != d && v[k - 1] < v[k + 1])) ? v[k + 1] : v[k - 1] + 1;
        const std::int64_t px = Slide(s, back, from, from - k);
        work += px - from;
        v[k] = px;
        // A round may follow long common runs: account for them as they come, so that a
        // stop is seen and the budget holds within the round.
        if (work >= TAlignPace::kSlice) {
            if (!Spend(work)) {
                split = TSplit::TooFar;
                return true;
            }
            work = 0;
        }
        if (px > s.N) {
            end += 2; // off the right of the grid
        } else if (px - k > s.M) {
            start += 2; // off the bottom
        } else if (checks && Meets(s, back ? s.N - s.M - k : k, x, y)) {
            split = TSplit::Found;
            return true;
        }
    }
    ops = work;
    s.Start[side] = start;
    s.End[side] = end;
    return false;
}

// How far the common run from (x, y) reaches: forward from the starts of the ranges, or
// backward from their ends.
inline std::int64_t TGapDiff::Slide(const TSearch& s, bool back, std::int64_t x, std::int64_t y)
{
    if (back) {
        while (x < s.N && y < s.M && s.A[s.N - 1 - x] == s.B[s.M - 1 - y]) {
            ++x;
            ++y;
        }
    } else {
        while (x < s.N && y < s.M && s.A[x] == s.B[y]) {
            ++x;
            ++y;
        }
    }
    return x;
}

// Whether the forward path on diagonal k reaches the backward path on the same diagonal
// (N - M - k counted from the end); if so it is the split, at x, y.
inline bool TGapDiff::Meets(const TSearch& s, std::int64_t k, std::int64_t& x, std::int64_t& y)
{
    const std::int64_t kb = s.N - s.M - k;
    if (std::abs(k) > s.Bound || std::abs(kb) > s.Bound || s.Reach[0][k] == -1 ||
        s.Reach[1][kb] == -1 || s.Reach[0][k] < s.N - s.Reach[1][kb]) {
        return false;
    }
    x = s.Reach[0][k];
    y = x - k;
    return true;
}
