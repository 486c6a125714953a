// Plain models for the aligner, shared by its tests and its fuzz harness.
//
// EditCost: the fewest inserted plus deleted bytes turning a into b, by the greedy
// O(ND) search with no bounds and no tricks (one row of furthest points per edit count).
// OffsetCost and NoWorseThanOffsets: what a comparison by offsets says differs, and
// whether a list does no worse. InnerEditCost: a list's cost with each hunk diffed.
// ApplyHunks: the right side rebuilt from the left one and a hunk list, or an empty
// optional when the list is not well formed (out of order, touching, overlapping, out of
// range, a kind that does not fit its lengths, or sides of unequal length between hunks).
#pragma once

#include "AlignHunk.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline std::int64_t EditCost(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    const std::int64_t offset = n + m + 1;
    std::vector<std::int64_t> v(static_cast<std::size_t>(2 * offset + 1), 0);
    for (std::int64_t d = 0; d <= n + m; ++d) {
        for (std::int64_t k = -d; k <= d; k += 2) {
            std::int64_t x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                                 ? v[offset + k + 1]
                                 : v[offset + k - 1] + 1;
            std::int64_t y = x - k;
            while (x < n && y < m && a[x] == b[y]) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= n && y >= m) {
                return d;
            }
        }
    }
    return n + m;
}

inline std::int64_t HunkCost(const std::vector<THunk>& hunks)
{
    std::int64_t cost = 0;
    for (const THunk& h : hunks) {
        cost += h.LeftLen + h.RightLen;
    }
    return cost;
}

// The comparison by offsets: bytes that differ at the same offset, the longer side's bytes
// past the shorter one's end counted as differing, and runs fewer than 8 equal bytes apart
// counted whole, as the aligner joins its hunks (equal bytes that short are chance).
inline std::int64_t OffsetCost(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b)
{
    const auto n = static_cast<std::int64_t>(a.size());
    const auto m = static_cast<std::int64_t>(b.size());
    const std::int64_t common = n < m ? n : m;
    const std::int64_t longer = n < m ? m : n;
    std::int64_t cost = 0;
    std::int64_t last = -1; // the last differing offset
    for (std::int64_t i = 0; i < longer; ++i) {
        if (i >= common || a[static_cast<std::size_t>(i)] != b[static_cast<std::size_t>(i)]) {
            cost += last >= 0 && i - last - 1 < 8 ? i - last : 1;
            last = i;
        }
    }
    return cost;
}

// Whether a list says no more bytes differ (the larger side of each hunk, summed) than
// the comparison by offsets does.
inline bool NoWorseThanOffsets(std::span<const std::uint8_t> left,
                               std::span<const std::uint8_t> right, const std::vector<THunk>& hunks)
{
    return AlignTotals(hunks, static_cast<std::int64_t>(left.size()),
                       static_cast<std::int64_t>(right.size()))
               .DifferingBytes <= OffsetCost(left, right);
}

// The cost of a list whose every hunk is diffed on its own: the plain diff's cost when
// the list only joins and trims the hunks of a shortest edit script.
inline std::int64_t InnerEditCost(std::span<const std::uint8_t> left,
                                  std::span<const std::uint8_t> right,
                                  const std::vector<THunk>& hunks)
{
    std::int64_t cost = 0;
    for (const THunk& h : hunks) {
        cost += EditCost(
            left.subspan(static_cast<std::size_t>(h.LeftPos), static_cast<std::size_t>(h.LeftLen)),
            right.subspan(static_cast<std::size_t>(h.RightPos),
                          static_cast<std::size_t>(h.RightLen)));
    }
    return cost;
}

inline std::optional<std::vector<std::uint8_t>> ApplyHunks(std::span<const std::uint8_t> left,
                                                           std::span<const std::uint8_t> right,
                                                           const std::vector<THunk>& hunks)
{
    std::vector<std::uint8_t> out;
    std::int64_t l = 0;
    std::int64_t r = 0;
    for (std::size_t i = 0; i < hunks.size(); ++i) {
        const THunk& h = hunks[i];
        const bool kindFits = h.LeftLen >= 0 && h.RightLen >= 0 && h.LeftLen + h.RightLen > 0 &&
                              (h.Kind == THunk::TKind::Insert) == (h.LeftLen == 0) &&
                              (h.Kind == THunk::TKind::Delete) == (h.RightLen == 0);
        // Touching hunks should have been merged: some equal byte lies before each one
        // but the first.
        const bool gapFits =
            h.LeftPos - l == h.RightPos - r && (i == 0 ? h.LeftPos >= l : h.LeftPos > l);
        if (!kindFits || !gapFits ||
            h.LeftPos + h.LeftLen > static_cast<std::int64_t>(left.size()) ||
            h.RightPos + h.RightLen > static_cast<std::int64_t>(right.size())) {
            return std::nullopt;
        }
        out.insert(out.end(), left.begin() + l, left.begin() + h.LeftPos);
        out.insert(out.end(), right.begin() + h.RightPos, right.begin() + h.RightPos + h.RightLen);
        l = h.LeftPos + h.LeftLen;
        r = h.RightPos + h.RightLen;
    }
    if (static_cast<std::int64_t>(left.size()) - l != static_cast<std::int64_t>(right.size()) - r) {
        return std::nullopt;
    }
    out.insert(out.end(), left.begin() + l, left.end());
    return out;
}
