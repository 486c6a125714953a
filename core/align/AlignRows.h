// TAlignRows: the rows of the aligned dump of two files, worked out from their list of
// differences without ever being made one by one.
//
// The pair reads as a sequence of stretches: the equal stretch before each hunk, the
// hunk, and the equal stretch after the last one. Each stretch is cut into rows of up to
// 16 bytes from its start, so a row never mixes kinds and each row's addresses are the
// true offsets of both files. A side that has fewer bytes in a stretch than the other
// (an insertion's left side, a deletion's right side, the shorter side of a replacement
// of unequal lengths) has gap cells where the other has bytes; its address on such a row
// is the offset its next byte would have, since a gap holds no byte of its own.
//
// The first row of each equal stretch is kept (8 bytes a hunk), so finding a row, a
// hunk's first row or the row of an address costs O(log hunks). The hunks are shared,
// never copied: they must stay as they were while this object lives.
#pragma once

#include "AlignHunk.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class TAlignRowKind : std::uint8_t
{
    Equal,
    Replace,
    Insert,
    Delete
};

struct TAlignRow
{
    TAlignRowKind Kind = TAlignRowKind::Equal;
    // Each side's offset at the row's first cell.
    std::int64_t LeftPos = 0;
    std::int64_t RightPos = 0;
    // Each side's bytes on the row, 0 to 16; cells past a side's count but inside the
    // other side's are gaps.
    int LeftCount = 0;
    int RightCount = 0;
    // The hunk the row belongs to; an equal row gives the hunk after its stretch (the
    // number of hunks after the last one).
    std::int64_t Hunk = 0;

    bool operator==(const TAlignRow&) const = default;
};

class TAlignRows
{
public:
    static constexpr int kRowBytes = 16;

    // No rows.
    TAlignRows();
    // The rows of two files of these sizes whose differences are `hunks` (sorted, as
    // the aligner makes them; never null).
    TAlignRows(std::shared_ptr<const std::vector<THunk>> hunks, std::int64_t leftSize,
               std::int64_t rightSize);

    std::int64_t Count() const { return FCount; }
    std::int64_t HunkCount() const { return static_cast<std::int64_t>(FHunks->size()); }
    const THunk& HunkAt(std::int64_t hunk) const
    {
        return (*FHunks)[static_cast<std::size_t>(hunk)];
    }

    // Row 0 <= row < Count().
    TAlignRow Row(std::int64_t row) const;
    // The first row of hunk 0 <= hunk < HunkCount(), and how many rows it has.
    std::int64_t HunkFirstRow(std::int64_t hunk) const;
    std::int64_t HunkRows(std::int64_t hunk) const;
    // The hunk that holds `row`, or else the first one after it, or else the last one;
    // -1 when there are none.
    std::int64_t HunkNear(std::int64_t row) const;
    // The row that shows the byte at `address` of one side (right when `right`), the
    // address brought inside the file first; 0 for an empty file.
    std::int64_t RowOfAddress(bool right, std::int64_t address) const;

private:
    struct TStretch
    {
        std::int64_t LeftPos;
        std::int64_t LeftLen;
        std::int64_t RightPos;
        std::int64_t RightLen;
    };
    // The equal stretch before hunk i (i == HunkCount(): the one after the last).
    TStretch EqualBefore(std::int64_t i) const;
    static std::int64_t RowsOf(const TStretch& s);

    std::shared_ptr<const std::vector<THunk>> FHunks;
    std::vector<std::int64_t> FEqualFirst; // first row of the equal stretch before hunk i
    std::int64_t FLeftSize = 0;
    std::int64_t FRightSize = 0;
    std::int64_t FCount = 0;
};
