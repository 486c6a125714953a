/*
 * Converts between row numbers, hunks and byte addresses by arithmetic on the hunk list. The
 * constructor adds up the rows of each stretch and keeps the running totals in FEqualFirst; Row
 * and RowOfAddress then find their stretch by binary search and divide by the row size inside it.
 * EqualBefore derives the equal stretches from the hunks around them, so both directions rest on
 * the same bounds. The methods change nothing after construction.
 */
#include "AlignRows.h"

#include <algorithm>

namespace {

// Rounds up: 0 bytes take no row, 16 take one, 17 take two.
std::int64_t CeilRows(std::int64_t bytes)
{
    return (bytes + TAlignRows::kRowBytes - 1) / TAlignRows::kRowBytes;
}

// Bytes on row k of a stretch: for len 20, rows 0, 1 and 2 give 16, 4 and 0.
int CountAt(std::int64_t len, std::int64_t k)
{
    return static_cast<int>(
        std::clamp<std::int64_t>(len - k * TAlignRows::kRowBytes, 0, TAlignRows::kRowBytes));
}

TAlignRowKind KindOf(THunk::TKind kind)
{
    switch (kind) {
    case THunk::TKind::Insert:
        return TAlignRowKind::Insert;
    case THunk::TKind::Delete:
        return TAlignRowKind::Delete;
    case THunk::TKind::Replace:
        break;
    }
    return TAlignRowKind::Replace;
}

} // namespace

// The single 0 keeps FEqualFirst one entry longer than the hunks, as the lookups expect.
TAlignRows::TAlignRows() : FHunks(std::make_shared<const std::vector<THunk>>()), FEqualFirst{0} {}

TAlignRows::TAlignRows(std::shared_ptr<const std::vector<THunk>> hunks, std::int64_t leftSize,
                       std::int64_t rightSize)
    : FHunks(std::move(hunks)), FLeftSize(leftSize), FRightSize(rightSize)
{
    const std::int64_t n = HunkCount();
    FEqualFirst.reserve(static_cast<std::size_t>(n) + 1);
    std::int64_t rows = 0;
    // The extra pass, i == n, adds the stretch after the last hunk. Two 40-byte files with one
    // byte replaced at 20 give 2 + 1 + 2 rows: FEqualFirst is {0, 3} and FCount 5.
    for (std::int64_t i = 0; i <= n; ++i) {
        FEqualFirst.push_back(rows);
        rows += RowsOf(EqualBefore(i));
        if (i < n) {
            rows += HunkRows(i);
        }
    }
    FCount = rows;
}

TAlignRows::TStretch TAlignRows::EqualBefore(std::int64_t i) const
{
    std::int64_t left = 0;
    std::int64_t right = 0;
    if (i > 0) {
        const THunk& prev = HunkAt(i - 1);
        left = prev.LeftPos + prev.LeftLen;
        right = prev.RightPos + prev.RightLen;
    }
    const bool last = i == HunkCount();
    const std::int64_t leftEnd = last ? FLeftSize : HunkAt(i).LeftPos;
    const std::int64_t rightEnd = last ? FRightSize : HunkAt(i).RightPos;
    return {left, std::max<std::int64_t>(leftEnd - left, 0), right,
            std::max<std::int64_t>(rightEnd - right, 0)};
}

std::int64_t TAlignRows::RowsOf(const TStretch& s)
{
    return CeilRows(std::max(s.LeftLen, s.RightLen));
}

TAlignRow TAlignRows::Row(std::int64_t row) const
{
    // Picks the last stretch starting at or before row. With FEqualFirst {0, 3}, row 2 gives i = 0
    // and k = 2; if that stretch has 2 equal rows, the row is the hunk's first.
    const auto after = std::upper_bound(FEqualFirst.begin(), FEqualFirst.end(), row);
    const std::int64_t i = std::max<std::int64_t>(after - FEqualFirst.begin() - 1, 0);
    std::int64_t k = row - FEqualFirst[static_cast<std::size_t>(i)];
    TStretch s = EqualBefore(i);
    const std::int64_t equalRows = RowsOf(s);
    TAlignRow r;
    r.Hunk = i;
    if (k >= equalRows && i < HunkCount()) {
        const THunk& h = HunkAt(i);
        s = {h.LeftPos, h.LeftLen, h.RightPos, h.RightLen};
        r.Kind = KindOf(h.Kind);
        k -= equalRows;
    }
    r.LeftCount = CountAt(s.LeftLen, k);
    r.RightCount = CountAt(s.RightLen, k);
    // The min stops a shorter side just past its last byte: with 5 bytes, row 1 is at +5, not +16.
    r.LeftPos = s.LeftPos + std::min(k * kRowBytes, s.LeftLen);
    r.RightPos = s.RightPos + std::min(k * kRowBytes, s.RightLen);
    return r;
}

std::int64_t TAlignRows::HunkFirstRow(std::int64_t hunk) const
{
    return FEqualFirst[static_cast<std::size_t>(hunk)] + RowsOf(EqualBefore(hunk));
}

std::int64_t TAlignRows::HunkRows(std::int64_t hunk) const
{
    const THunk& h = HunkAt(hunk);
    return CeilRows(std::max(h.LeftLen, h.RightLen));
}

std::int64_t TAlignRows::HunkNear(std::int64_t row) const
{
    if (HunkCount() == 0) {
        return -1;
    }
    // Row gives HunkCount() for rows after the last hunk, hence the outer min.
    return std::min(
        Row(std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(FCount - 1, 0))).Hunk,
        HunkCount() - 1);
}

std::int64_t TAlignRows::RowOfAddress(bool right, std::int64_t address) const
{
    const std::int64_t size = right ? FRightSize : FLeftSize;
    address = std::clamp<std::int64_t>(address, 0, std::max<std::int64_t>(size - 1, 0));
    const auto pos = [right](const THunk& h) { return right ? h.RightPos : h.LeftPos; };
    const auto len = [right](const THunk& h) { return right ? h.RightLen : h.LeftLen; };
    // The first hunk that ends after the address: it holds it, or the address lies in
    // the equal stretch before it.
    const auto at = std::partition_point(
        FHunks->begin(), FHunks->end(), [&](const THunk& h) { return pos(h) + len(h) <= address; });
    // A hunk with no bytes on this side is passed over at its own position: for an insertion at
    // left 20, left address 20 falls in the stretch after it and 19 in the one before.
    const std::int64_t i = at - FHunks->begin();
    if (at != FHunks->end() && pos(*at) <= address) {
        return HunkFirstRow(i) + (address - pos(*at)) / kRowBytes;
    }
    const TStretch s = EqualBefore(i);
    const std::int64_t start = right ? s.RightPos : s.LeftPos;
    const std::int64_t row =
        FEqualFirst[static_cast<std::size_t>(i)] + (address - start) / kRowBytes;
    return std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(FCount - 1, 0));
}
