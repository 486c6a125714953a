#include "DumpComparer.h"

#include "Comparison.h"
#include "DumpFormat.h"
#include "FileBytes.h"
#include "LoadComparison.h"
#include "PaneStore.h"

#include <algorithm>
#include <cstring>

namespace {
// Cell j of a line: its three characters, or fewer (or none) past the line's end.
QStringView Cell(const QString& line, int j)
{
    return QStringView(line).mid(std::min<qsizetype>(kDumpCellChars * j, line.size()),
                                 kDumpCellChars);
}

// Line i of both panes: untouched dump lines are compared by their bytes, which gives
// the same answer as their texts.
struct TLinePair
{
    const std::uint8_t* LeftBytes;
    const std::uint8_t* RightBytes;
    QString LeftText;
    QString RightText;
    bool Texts = false;

    TLinePair(const TPaneStore& left, const TPaneStore& right, std::int64_t i)
        : LeftBytes(left.DumpBytes(i)), RightBytes(right.DumpBytes(i))
    {
        if (LeftBytes == nullptr || RightBytes == nullptr) {
            LeftText = left.Line(i);
            RightText = right.Line(i);
            Texts = true;
        }
    }
    bool Equal() const
    {
        return Texts ? LeftText == RightText
                     : std::memcmp(LeftBytes, RightBytes, kDumpBytesPerLine) == 0;
    }
    bool CellEqual(int j) const
    {
        return Texts ? Cell(LeftText, j) == Cell(RightText, j) : LeftBytes[j] == RightBytes[j];
    }
    // The colours of the right line's cells: blue where the cells agree, red where they
    // differ.
    TCellMask CellColours() const
    {
        TCellMask mask;
        for (int j = 0; j < kDumpBytesPerLine; ++j) {
            mask.Set(j, j + 1, CellEqual(j) ? clBlue : clRed);
        }
        return mask;
    }
};
// A pane as a side of the comparison: its file's name, and the bytes it compares where
// every line is the file's own (or the bytes the pane holds) as loaded; -1 where the user
// typed in it, since its lines are then text, not bytes. A dump ends with at most two
// lines that hold fewer than 16 bytes (a short line, an empty one).
TComparedSide SideOf(const TPaneStore& pane)
{
    constexpr std::int64_t kTailMost = 2;
    TComparedSide side;
    const std::int64_t n = pane.Count();
    const std::shared_ptr<TFileBytes>& file = pane.File();
    // The full dump lines from the first on: asked of the pane's pieces, never of the file.
    std::int64_t full = 0;
    if (file) {
        side.Name = file->FileName();
        full = pane.FileLineRun(0, n);
    } else {
        for (std::int64_t lines = 1; full < n && lines > 0; full += lines) {
            if (pane.DumpBytes(full, lines) == nullptr) {
                lines = 0;
            }
        }
        full = std::min(full, n);
    }
    if (n - full > kTailMost) {
        return side;
    }
    std::int64_t bytes = full * kDumpBytesPerLine;
    std::uint8_t tail[kDumpBytesPerLine];
    for (std::int64_t i = full; i < n; ++i) {
        const int count = pane.LineBytes(i, tail);
        if (count < 0) {
            return side;
        }
        bytes += count;
    }
    // Lines of the file out of their places hold other bytes than the count says.
    if (!file || bytes == file->Size()) {
        side.Size = bytes;
    }
    return side;
}
} // namespace

TDumpComparer::TDumpComparer(const TPaneStore& left, TPaneStore& right, TComparison& into)
    : FLeft(left), FRight(right), FInto(into)
{
    FInto.Begin(SideOf(left), SideOf(right));
    FRevision = FInto.Revision();
}

TDumpComparer::~TDumpComparer()
{
    // Only its own: a later comparison of the same panes may have begun anew since.
    if (FInto.Revision() == FRevision && FInto.State() == TComparison::TState::Running) {
        FInto.Stop();
    }
}

bool TDumpComparer::Done() const
{
    return FLine >= FLeft.Count();
}

bool TDumpComparer::Match() const
{
    return FMatch && !(Done() && FRight.Count() > FLeft.Count());
}

std::int64_t TDumpComparer::Run(std::int64_t most)
{
    const std::int64_t last = FLeft.Count() - 1;
    std::int64_t done = 0;
    if (FLine <= last) {
        if (most > 1) {
            done = KnownAgreeing(FLine, std::min(most, last - FLine));
        }
        if (done > 0) {
            AgreeingLines(FLine, done);
        } else {
            done = UnreadableLines(FLine);
        }
        if (done == 0 && most > 1) {
            done = AgreeingRun(FLine, std::min(most, last - FLine));
            if (done > 0) {
                AgreeingLines(FLine, done);
            }
        }
        if (done == 0) {
            CompareLine(FLine);
            done = 1;
        }
        FLine += done;
        FInto.Compared(FLine);
    }
    if (Done() && !FEnded) {
        FEnded = true;
        FInto.Differ(FLeft.Count(), FRight.Count() - FLeft.Count());
        FInto.Compared(FLine);
        FInto.End(Match());
    }
    return done;
}

void TDumpComparer::Colour(std::int64_t start, std::int64_t length, TColor colour)
{
    // As a selection would be: its start cut to the text, its length to what follows.
    const std::int64_t total = FRight.TextLength();
    FSelStart = std::clamp<std::int64_t>(start, 0, total);
    FSelLength = std::clamp<std::int64_t>(length, 0, total - FSelStart);
    FRight.SetColour(FSelStart, FSelLength, colour);
}

void TDumpComparer::CompareLine(std::int64_t i)
{
    const TLinePair pair(FLeft, FRight, i);
    const std::int64_t at = kDumpLineStride * i;
    // Row i is where its cells are taken to be, and holds them all: one mask says it.
    const bool inPlace =
        FRight.RowLength(i) == kDumpLineChars && FRight.PositionOfRowColumn({i, 0}) == at;
    if (pair.Equal()) {
        if (inPlace) {
            FRight.SetCellMask(i, TCellMask::Whole(clBlue));
            FSelStart = at;
            FSelLength = kDumpLineChars;
        } else {
            Colour(at, kDumpLineChars, clBlue);
        }
        if (Log) {
            Log(TLogKind::LineAgree, i, 1);
        }
        return;
    }
    if (Log) {
        Log(TLogKind::LineDiffer, i, 1);
    }
    FInto.Differ(i, 1);
    FMatch = false;
    ColourCells(i, pair.CellColours());
}

// Line i's 16 cells in the right pane, each in its colour of `cells`.
void TDumpComparer::ColourCells(std::int64_t i, TCellMask cells)
{
    const std::int64_t at = kDumpLineStride * i;
    if (FRight.RowLength(i) == kDumpLineChars && FRight.PositionOfRowColumn({i, 0}) == at) {
        FRight.SetCellMask(i, cells);
        FSelStart = at + kDumpCellChars * (kDumpBytesPerLine - 1);
        FSelLength = kDumpCellChars;
        return;
    }
    for (int j = 0; j < kDumpBytesPerLine; ++j) {
        Colour(at + kDumpCellChars * j, kDumpCellChars, cells.Cell(j));
    }
}

// The "??" cells of an unreadable line stand for bytes that nobody knows: two of them
// agreeing as text says nothing about the files, so such a line differs whatever the
// other side holds, with every cell red.
// A run is taken whole, a block of the file at most, whatever the step asked for: it costs
// little, and the log says it in one entry.
std::int64_t TDumpComparer::UnreadableLines(std::int64_t i)
{
    const std::int64_t left = FLeft.UnreadableRun(i);
    const std::int64_t right = FRight.UnreadableRun(i);
    // A run says one set of sides: where both are unreadable, up to where one of them ends.
    const std::int64_t run = left > 0 && right > 0 ? std::min(left, right) : std::max(left, right);
    const std::int64_t count = std::min(run, FLeft.Count() - i);
    if (count <= 0) {
        return 0;
    }
    if (Log) {
        Log(TLogKind::LineDiffer, i, count);
    }
    FInto.Differ(i, count);
    FMatch = false;
    for (std::int64_t k = 0; k < count; ++k) {
        ColourCells(i + k, TCellMask::Whole(clRed));
    }
    if (Unreadable) {
        Unreadable(i, count, (left > 0 ? 1 : 0) | (right > 0 ? 2 : 0));
    }
    return count;
}

// `count` agreeing dump lines from i on: one blue range and one run of entries, leaving
// the selection where colouring the last of them alone leaves it.
void TDumpComparer::AgreeingLines(std::int64_t i, std::int64_t count)
{
    Colour(kDumpLineStride * i, kDumpLineStride * (count - 1) + kDumpLineChars, clBlue);
    FSelStart = kDumpLineStride * (i + count - 1);
    FSelLength = kDumpLineChars;
    if (Log) {
        Log(TLogKind::LineAgree, i, count);
    }
}

// How many lines from i on, at most `most`, agree as untouched full dump lines on both
// sides, compared by their bytes. Only where the right pane's line i starts at its dump
// position, so that colouring them as one range colours exactly the characters that
// colouring them one by one would.
std::int64_t TDumpComparer::AgreeingRun(std::int64_t i, std::int64_t most) const
{
    if (most <= 0 || FRight.PositionOfRowColumn({i, 0}) != kDumpLineStride * i) {
        return 0;
    }
    std::int64_t done = 0;
    while (done < most) {
        std::int64_t leftLines = 0;
        std::int64_t rightLines = 0;
        const std::uint8_t* l = FLeft.DumpBytes(i + done, leftLines);
        const std::uint8_t* r = FRight.DumpBytes(i + done, rightLines);
        if (l == nullptr || r == nullptr) {
            break;
        }
        const std::int64_t n = std::min({leftLines, rightLines, most - done});
        if (std::memcmp(l, r, static_cast<std::size_t>(kDumpBytesPerLine * n)) == 0) {
            done += n;
            continue;
        }
        std::int64_t k = 0;
        while (std::memcmp(l + kDumpBytesPerLine * k, r + kDumpBytesPerLine * k,
                           kDumpBytesPerLine) == 0) {
            ++k;
        }
        return done + k;
    }
    return done;
}

// How many lines from i on, at most `most`, the load found to agree, untouched full dump
// lines of the loaded files in both panes. Only where the right pane's line i starts at
// its dump position, as for AgreeingRun.
std::int64_t TDumpComparer::KnownAgreeing(std::int64_t i, std::int64_t most) const
{
    // The cheapest question first: a differing line asks it once for every line.
    const std::int64_t known =
        FKnown == nullptr || most <= 0
            ? 0
            : FKnown->AgreeingFrom(kDumpBytesPerLine * i) / kDumpBytesPerLine;
    if (known == 0 || FRight.PositionOfRowColumn({i, 0}) != kDumpLineStride * i ||
        !FKnown->About(FLeft.File().get(), FRight.File().get())) {
        return 0;
    }
    const std::int64_t lines = std::min(known, most);
    return std::min({lines, FLeft.FileLineRun(i, lines), FRight.FileLineRun(i, lines)});
}
