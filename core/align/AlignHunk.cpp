/*
 * Builds, tidies and counts lists of hunks. AppendHunk grows a list in order, JoinNearHunks then
 * closes short gaps in place, and the totals are gathered by AddToTotals for each hunk and
 * completed by one FinishTotals. Whenever lengths are set or changed, the kind is derived from
 * them again through KindOf, so the two stay in step.
 */
#include "AlignHunk.h"

#include <algorithm>

namespace {

THunk::TKind KindOf(std::int64_t leftLen, std::int64_t rightLen)
{
    if (leftLen == 0) {
        return THunk::TKind::Insert;
    }
    return rightLen == 0 ? THunk::TKind::Delete : THunk::TKind::Replace;
}

} // namespace

QString HunkKindText(THunk::TKind kind)
{
    switch (kind) {
    case THunk::TKind::Insert:
        return QStringLiteral("挿入");
    case THunk::TKind::Delete:
        return QStringLiteral("削除");
    case THunk::TKind::Replace:
        break;
    }
    return QStringLiteral("置換");
}

THunk MakeHunk(std::int64_t leftPos, std::int64_t leftLen, std::int64_t rightPos,
               std::int64_t rightLen)
{
    return {KindOf(leftLen, rightLen), leftPos, leftLen, rightPos, rightLen};
}

void AppendHunk(std::vector<THunk>& hunks, std::int64_t leftPos, std::int64_t leftLen,
                std::int64_t rightPos, std::int64_t rightLen)
{
    if (leftLen == 0 && rightLen == 0) {
        return;
    }
    if (!hunks.empty()) {
        THunk& last = hunks.back();
        // Both sides must touch. Deleting 4 bytes at left 10, right 10 and then inserting 3 at
        // left 14, right 10 gives one Replace of 4 bytes by 3.
        if (last.LeftPos + last.LeftLen == leftPos && last.RightPos + last.RightLen == rightPos) {
            last.LeftLen += leftLen;
            last.RightLen += rightLen;
            last.Kind = KindOf(last.LeftLen, last.RightLen);
            return;
        }
    }
    hunks.push_back({KindOf(leftLen, rightLen), leftPos, leftLen, rightPos, rightLen});
}

void JoinNearHunks(std::vector<THunk>& hunks, std::int64_t below)
{
    if (below <= 1 || hunks.empty()) {
        return;
    }
    std::size_t out = 0;
    for (std::size_t i = 1; i < hunks.size(); ++i) {
        THunk& last = hunks[out];
        const THunk& h = hunks[i];
        // The gap is measured on the left only, since the equal stretch between two hunks is as
        // long on the right. With below 4, left ranges 10+2 and 15+1 are 3 apart and become 10+6.
        if (h.LeftPos - (last.LeftPos + last.LeftLen) < below) {
            last.LeftLen = h.LeftPos + h.LeftLen - last.LeftPos;
            last.RightLen = h.RightPos + h.RightLen - last.RightPos;
            last.Kind = KindOf(last.LeftLen, last.RightLen);
        } else {
            // Compacts in place: out never passes i, so no hunk is overwritten before it is read.
            hunks[++out] = h;
        }
    }
    hunks.resize(out + 1);
}

void AddToTotals(TAlignTotals& t, const THunk& h)
{
    ++t.Hunks;
    switch (h.Kind) {
    case THunk::TKind::Replace:
        ++t.Replaces;
        break;
    case THunk::TKind::Insert:
        ++t.Inserts;
        break;
    case THunk::TKind::Delete:
        ++t.Deletes;
        break;
    }
    t.LeftBytes += h.LeftLen;
    t.RightBytes += h.RightLen;
    t.DifferingBytes += std::max(h.LeftLen, h.RightLen);
}

void FinishTotals(TAlignTotals& t, std::int64_t leftSize, std::int64_t rightSize)
{
    t.AgreeingBytes = std::max<std::int64_t>(leftSize - t.LeftBytes, 0);
    const std::int64_t larger = std::max(leftSize, rightSize);
    t.AgreeShare =
        larger == 0 ? 1.0 : static_cast<double>(t.AgreeingBytes) / static_cast<double>(larger);
    // Needs every hunk added first. For sizes 100 and 110 with one 10-byte Insert, 100 bytes
    // agree, the share is 100/110 and Shifted is true.
    t.Shifted = t.Hunks > 0 && t.Replaces == 0;
}

TAlignTotals AlignTotals(const std::vector<THunk>& hunks, std::int64_t leftSize,
                         std::int64_t rightSize)
{
    TAlignTotals t;
    for (const THunk& h : hunks) {
        AddToTotals(t, h);
    }
    FinishTotals(t, leftSize, rightSize);
    return t;
}
