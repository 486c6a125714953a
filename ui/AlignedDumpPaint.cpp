// TAlignedDump's painting: the colours of the rows' pieces and of the overview strip,
// the rows on screen with their bytes read once a side, and the strip's pixel rows.
#include "AlignedDump.h"

#include "AlignRowText.h"
#include "QtColour.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// Hunks looked at for one pixel row of the overview strip at most.
constexpr std::int64_t kStripHunks = 256;

const QColor kAddress(0x60, 0x60, 0x60);
const QColor kGapFore(0x8C, 0x8C, 0x8C);
const QColor kGapBack(0xE2, 0xE2, 0xE2);
const QColor kUnreadBack(0xFF, 0xE8, 0xA0);

// Pale backgrounds of the rows of each kind, and the strip's colours of the same kinds.
QColor RowBack(TAlignRowKind kind)
{
    switch (kind) {
    case TAlignRowKind::Replace:
        return {0xFF, 0xEC, 0xEC};
    case TAlignRowKind::Insert:
        return {0xE6, 0xF5, 0xE6};
    case TAlignRowKind::Delete:
        return {0xFF, 0xF0, 0xDC};
    case TAlignRowKind::Equal:
        break;
    }
    return {};
}

QRgb StripColour(TAlignRowKind kind)
{
    switch (kind) {
    case TAlignRowKind::Replace:
        return qRgb(0xE0, 0x20, 0x20);
    case TAlignRowKind::Insert:
        return qRgb(0x20, 0xA0, 0x20);
    case TAlignRowKind::Delete:
        return qRgb(0xE0, 0x80, 0x00);
    case TAlignRowKind::Equal:
        break;
    }
    return qRgb(0xC4, 0xD4, 0xEE);
}

QColor KindFore(TAlignRowKind kind)
{
    return kind == TAlignRowKind::Equal ? QtColour(clBlue) : QColor(StripColour(kind)).darker(130);
}

TRowView::TRun Run(const TAlignPiece& piece, TAlignRowKind kind)
{
    const QColor back = RowBack(kind);
    switch (piece.Role) {
    case TAlignPieceRole::Address:
        return {piece.Text, kAddress, back};
    case TAlignPieceRole::Same:
        return {piece.Text, QtColour(clBlue), back};
    case TAlignPieceRole::Differ:
        return {piece.Text, QtColour(clRed), back};
    case TAlignPieceRole::Gap:
        return {piece.Text, kGapFore, kGapBack};
    case TAlignPieceRole::Unread:
        return {piece.Text, QColor(), kUnreadBack};
    case TAlignPieceRole::Kind:
        return {piece.Text, KindFore(kind), back};
    case TAlignPieceRole::Blank:
        break;
    }
    return {piece.Text, QColor(), back};
}

// Reads the bytes of rows[0 .. n) of one side: at once where they lie together (they
// always do), row by row where that read fails, so that only the rows that cannot be
// read show so. ok[i] says whether row i's bytes are in `bytes` at offset[i].
struct TSideBytes
{
    std::vector<std::uint8_t> Bytes;
    std::vector<std::int64_t> Offset;
    std::vector<bool> Ok;
};

void ReadSide(const TAlignedBytes& source, bool right, const std::vector<TAlignRow>& rows,
              TSideBytes& out)
{
    const std::size_t n = rows.size();
    out.Offset.assign(n, 0);
    out.Ok.assign(n, true);
    if (n == 0) {
        return;
    }
    const auto pos = [right](const TAlignRow& r) { return right ? r.RightPos : r.LeftPos; };
    const auto count = [right](const TAlignRow& r) { return right ? r.RightCount : r.LeftCount; };
    const std::int64_t start = pos(rows.front());
    const std::int64_t end = pos(rows.back()) + count(rows.back());
    out.Bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(end - start, 0)));
    for (std::size_t i = 0; i < n; ++i) {
        out.Offset[i] = pos(rows[i]) - start;
    }
    if (source.Read(right, start, end - start, out.Bytes.data())) {
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        out.Ok[i] =
            source.Read(right, pos(rows[i]), count(rows[i]), out.Bytes.data() + out.Offset[i]);
    }
}

const std::uint8_t* RowBytes(const TSideBytes& side, std::size_t i)
{
    return side.Ok[i] ? side.Bytes.data() + side.Offset[i] : nullptr;
}

} // namespace

void TAlignedDump::FillRows(std::int64_t first, std::int64_t count, TRowView::TRows& out)
{
    std::vector<TAlignRow> rows;
    rows.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        rows.push_back(FRows.Row(first + i));
    }
    TSideBytes left;
    TSideBytes right;
    ReadSide(FBytes, false, rows, left);
    ReadSide(FBytes, true, rows, right);
    std::vector<TAlignPiece> pieces;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        AlignRowPieces(rows[i], RowBytes(left, i), RowBytes(right, i), FDigits, pieces);
        auto& runs = out[i];
        for (const TAlignPiece& p : pieces) {
            runs.push_back(Run(p, rows[i].Kind));
        }
    }
}

void TAlignedDump::StripColours(std::vector<QRgb>& colours) const
{
    const std::int64_t rows = FRows.Count();
    const auto h = static_cast<std::int64_t>(colours.size());
    if (rows == 0 || h == 0) {
        return;
    }
    const QColor equal(StripColour(TAlignRowKind::Equal));
    const double per = static_cast<double>(rows) / static_cast<double>(h);
    for (std::int64_t y = 0; y < h; ++y) {
        const auto from = static_cast<std::int64_t>(std::floor(static_cast<double>(y) * per));
        // Every row that the pixel row touches, even in part: a hunk of one row among
        // fewer rows than pixels still shows.
        const auto to = std::max(
            from + 1, static_cast<std::int64_t>(std::ceil(static_cast<double>(y + 1) * per)));
        // The hunks with rows in the pixel row's stretch, from the first one found by
        // search, a few hundred at most (past that the stretch is changed through and
        // through anyway): a paint costs O(height × log hunks) however many hunks.
        std::int64_t changed[4] = {0, 0, 0, 0};
        std::int64_t any = 0;
        for (std::int64_t j = std::max<std::int64_t>(FRows.HunkNear(from), 0), seen = 0;
             j < FRows.HunkCount() && FRows.HunkFirstRow(j) < to && seen < kStripHunks;
             ++j, ++seen) {
            const std::int64_t first = FRows.HunkFirstRow(j);
            const std::int64_t in = std::min(to, first + FRows.HunkRows(j)) - std::max(from, first);
            if (in > 0) {
                changed[static_cast<int>(FRows.Row(first).Kind)] += in;
                any += in;
            }
        }
        if (any == 0) {
            colours[static_cast<std::size_t>(y)] = equal.rgb();
            continue;
        }
        // The kind that holds most of the stretch, paler the less of it is changed, but
        // never so pale that a one-byte hunk among megabytes goes unseen.
        const auto most = static_cast<TAlignRowKind>(
            std::max_element(std::begin(changed), std::end(changed)) - std::begin(changed));
        const QColor kind(StripColour(most));
        const double share =
            0.4 + 0.6 * std::min(1.0, static_cast<double>(any) / static_cast<double>(to - from));
        const auto mix = [share](int a, int b) {
            return static_cast<int>(std::lround(a + (b - a) * share));
        };
        colours[static_cast<std::size_t>(y)] =
            qRgb(mix(equal.red(), kind.red()), mix(equal.green(), kind.green()),
                 mix(equal.blue(), kind.blue()));
    }
}
