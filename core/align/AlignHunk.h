// THunk: one difference found by the aligner, and what is said about a list of them.
//
// A hunk replaces left[LeftPos, LeftPos + LeftLen) by right[RightPos, RightPos +
// RightLen). Between two hunks (and before the first, after the last) the two sides
// agree byte for byte over stretches of equal length. A list is sorted by position on
// both sides, and no two hunks touch: hunks that meet on both sides are one hunk.
// Kind follows from the lengths: Insert has LeftLen 0, Delete has RightLen 0, Replace
// has both above 0. Positions and lengths are bytes.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

struct THunk
{
    enum class TKind : std::uint8_t
    {
        Replace,
        Insert,
        Delete
    };

    TKind Kind = TKind::Replace;
    std::int64_t LeftPos = 0;
    std::int64_t LeftLen = 0;
    std::int64_t RightPos = 0;
    std::int64_t RightLen = 0;

    bool operator==(const THunk&) const = default;
};

// The kind as users read it: 置換, 挿入 or 削除.
QString HunkKindText(THunk::TKind kind);

// The hunk left[leftPos, +leftLen) -> right[rightPos, +rightLen), its kind from the lengths.
THunk MakeHunk(std::int64_t leftPos, std::int64_t leftLen, std::int64_t rightPos,
               std::int64_t rightLen);

// Appends the change left[leftPos, +leftLen) -> right[rightPos, +rightLen) after the
// last hunk, merging it into that hunk when they touch on both sides. An empty change
// is ignored. Changes must come in order.
void AppendHunk(std::vector<THunk>& hunks, std::int64_t leftPos, std::int64_t leftLen,
                std::int64_t rightPos, std::int64_t rightLen);

// Joins hunks with fewer than `below` equal bytes between them into one hunk that takes
// in those bytes on both sides: in binary data a few equal bytes inside a replaced block
// are chance, and one block should read as one hunk. The list still rebuilds the right
// side. below <= 1 leaves the list as it is.
void JoinNearHunks(std::vector<THunk>& hunks, std::int64_t below);

struct TAlignTotals
{
    std::int64_t Hunks = 0;
    std::int64_t Replaces = 0;
    std::int64_t Inserts = 0;
    std::int64_t Deletes = 0;
    std::int64_t LeftBytes = 0;  // left bytes inside hunks (replaced or deleted)
    std::int64_t RightBytes = 0; // right bytes inside hunks (replacing or inserted)
    // Bytes that differ, counting each hunk by its longer side.
    std::int64_t DifferingBytes = 0;
    // Bytes that agree (the same count on both sides).
    std::int64_t AgreeingBytes = 0;
    // AgreeingBytes over the larger file, 0 to 1; 1 when both files are empty.
    double AgreeShare = 1.0;
    // The files hold the same data shifted: there are hunks and every one of them only
    // inserts or deletes, so the bytes outside them agree.
    bool Shifted = false;
};

TAlignTotals AlignTotals(const std::vector<THunk>& hunks, std::int64_t leftSize,
                         std::int64_t rightSize);

// The same, a hunk at a time: each hunk added in order, then the sizes.
void AddToTotals(TAlignTotals& totals, const THunk& hunk);
void FinishTotals(TAlignTotals& totals, std::int64_t leftSize, std::int64_t rightSize);
