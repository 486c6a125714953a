/*
 * Stores the colours of rows as an ordered list of runs, FRuns: a stretch of equal masks, a
 * stretch of varying masks, or a single row whose colours fit no mask and stay as spans. Reads ask
 * MaskOf first and turn to the row's spans only when it returns false. Rows added at the end go
 * through AppendMask, which chooses the form of run; other changes go through Splice, which cuts,
 * replaces, rejoins and renumbers runs. Rows past the last run count as uncoloured.
 */
#include "LineColours.h"

#include "RangeLookup.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

// One span that a mask cannot express keeps the whole row as spans. With length 12, a red span {3,
// 3} sets bit 1, while {4, 2} starts inside a cell and keeps the list.
TLineColours::TState TLineColours::FromSpans(std::vector<TColourSpan> spans, std::int64_t length)
{
    TState state;
    TCellMask mask;
    for (const TColourSpan& s : spans) {
        if (!mask.SetSpan(s.Start, s.Start + s.Length, length, s.Color)) {
            state.IsMask = false;
            state.Spans = std::move(spans);
            return state;
        }
    }
    state.Mask = mask.Bits;
    return state;
}

void TLineColours::MaskSpans(std::uint32_t mask, std::int64_t length, std::vector<TColourSpan>& out)
{
    out.clear();
    const TCellMask cells{mask};
    for (int j = 0; j < kDumpBytesPerLine && j * kDumpCellChars < length && mask != 0; ++j) {
        const TColor c = cells.Cell(j);
        if (c != clDefault) {
            // A short row cuts its last cell: with length 47, cell 15 starts at 45 and gets 2
            // characters.
            const std::int64_t start = j * kDumpCellChars;
            AppendSpan(out, {start, std::min<std::int64_t>(kDumpCellChars, length - start), c});
        }
    }
}

// Returns false only for a row kept as spans, so a caller that gets false may look up its run with
// Find. Rows outside the table answer mask 0.
bool TLineColours::MaskOf(std::int64_t row, std::uint32_t& mask) const
{
    mask = 0;
    if (row < 0 || row >= End()) {
        return true;
    }
    const TRun& r = FRuns[Find(row)];
    switch (r.Kind) {
    case TKind::Uniform:
        mask = r.Value;
        return true;
    case TKind::Dense:
        mask = r.Masks[static_cast<std::size_t>(row - r.First)];
        return true;
    case TKind::Spans:
        break;
    }
    return false;
}

void TLineColours::Spans(std::int64_t row, std::int64_t length, std::vector<TColourSpan>& out) const
{
    std::uint32_t mask = 0;
    if (MaskOf(row, mask)) {
        MaskSpans(mask, length, out);
        return;
    }
    out.clear();
    for (const TColourSpan& s : FRuns[Find(row)].Spans) {
        if (s.Start >= length) {
            break;
        }
        out.push_back({s.Start, std::min(s.Length, length - s.Start), s.Color});
    }
}

// Gives the column where the colour first starts, or -1. Mask 0x00040000 has bit 18 set, so blue
// is found in cell 2, at column 6.
std::int64_t TLineColours::FirstColumnIn(std::int64_t row, TColor colour, std::int64_t length) const
{
    if (colour == clDefault) {
        return -1;
    }
    std::uint32_t mask = 0;
    if (MaskOf(row, mask)) {
        const TCellMask cells{mask};
        for (int j = 0; j < kDumpBytesPerLine && j * kDumpCellChars < length && mask != 0; ++j) {
            if (cells.Cell(j) == colour) {
                return j * kDumpCellChars;
            }
        }
        return -1;
    }
    for (const TColourSpan& s : FRuns[Find(row)].Spans) {
        if (s.Start >= length) {
            break;
        }
        if (s.Color == colour) {
            return s.Start;
        }
    }
    return -1;
}

TColor TLineColours::ColourAt(std::int64_t row, std::int64_t column, std::int64_t length) const
{
    if (column < 0 || column >= length) {
        return clDefault;
    }
    std::uint32_t mask = 0;
    if (MaskOf(row, mask)) {
        const std::int64_t j = column / kDumpCellChars;
        return j < kDumpBytesPerLine ? TCellMask{mask}.Cell(static_cast<int>(j)) : clDefault;
    }
    const std::vector<TColourSpan>& spans = FRuns[Find(row)].Spans;
    // Relies on spans being ordered and not overlapping: only the span before the first one that
    // starts after the column can cover it.
    auto it = std::upper_bound(spans.begin(), spans.end(), column,
                               [](std::int64_t c, const TColourSpan& s) { return c < s.Start; });
    if (it == spans.begin()) {
        return clDefault;
    }
    --it;
    return column < it->Start + it->Length ? it->Color : clDefault;
}

void TLineColours::SetMask(std::int64_t row, std::uint32_t mask)
{
    const std::int64_t end = End();
    if (row >= end) {
        if (mask == 0) {
            return;
        }
        // The gap up to the row is stored as uncoloured rows first, since AppendMask adds directly
        // after the last row.
        Extend(row);
        AppendMask(FRuns, mask);
        return;
    }
    const std::size_t k = Find(row);
    TRun& r = FRuns[k];
    // Inside a dense run the mask is overwritten in place; no run is cut, even if the row now
    // equals its neighbours.
    if (r.Kind == TKind::Dense) {
        r.Masks[static_cast<std::size_t>(row - r.First)] = mask;
        if (row == end - 1) {
            // The last row of a comparison in progress: its final mask may repeat
            // the ones before it.
            PopLastRow();
            AppendMask(FRuns, mask);
        }
        return;
    }
    if (r.Kind == TKind::Uniform && r.Value == mask) {
        return;
    }
    if (row == end - 1) {
        PopLastRow();
        AppendMask(FRuns, mask);
        return;
    }
    TState state;
    state.Mask = mask;
    // Cuts the run around the row: changing row 4 of a uniform run of 10 leaves runs of 4, 1 and 5
    // rows.
    ReplaceRows(row, 1, {state});
}

void TLineColours::SetMasks(std::int64_t row, std::int64_t count, std::uint32_t mask)
{
    if (count <= 0) {
        return;
    }
    std::vector<TRun> runs(1);
    runs[0].Count = count;
    runs[0].Value = mask;
    Splice(row, count, std::move(runs));
}

void TLineColours::SetState(std::int64_t row, TState state)
{
    if (state.IsMask) {
        SetMask(row, state.Mask);
        return;
    }
    std::vector<TRun> runs(1);
    runs[0].Count = 1;
    runs[0].Kind = TKind::Spans;
    runs[0].Spans = std::move(state.Spans);
    Splice(row, 1, std::move(runs));
}

// The number of states may differ from count; the rows behind the range then move. The rows taken
// out come back numbered from 0, ready for SwapRows.
TLineColours::TRows TLineColours::ReplaceRows(std::int64_t row, std::int64_t count,
                                              const std::vector<TState>& states)
{
    std::vector<TRun> runs;
    for (const TState& s : states) {
        if (s.IsMask) {
            AppendMask(runs, s.Mask);
            continue;
        }
        TRun r;
        r.First = runs.empty() ? 0 : runs.back().First + runs.back().Count;
        r.Count = 1;
        r.Kind = TKind::Spans;
        r.Spans = s.Spans;
        runs.push_back(std::move(r));
    }
    TRows out;
    out.FRuns = Splice(row, count, std::move(runs));
    return out;
}

// Passing the result back at the same row, with count set to the number of rows put in, restores
// the colours.
TLineColours::TRows TLineColours::SwapRows(std::int64_t row, std::int64_t count, TRows rows)
{
    TRows out;
    out.FRuns = Splice(row, count, std::move(rows.FRuns));
    return out;
}

void TLineColours::Clear()
{
    // clear() would keep the vector's allocation; the swap releases it.
    std::vector<TRun>().swap(FRuns);
    FCached = 0;
}

std::int64_t TLineColours::MemoryUsage() const
{
    return RunsMemory(FRuns);
}

std::int64_t TLineColours::RunsMemory(const std::vector<TRun>& runs)
{
    auto bytes = static_cast<std::int64_t>(runs.capacity() * sizeof(TRun));
    for (const TRun& r : runs) {
        bytes += static_cast<std::int64_t>(r.Masks.capacity() * sizeof(std::uint32_t) +
                                           r.Spans.capacity() * sizeof(TColourSpan));
    }
    return bytes;
}

// Adds one row after the last and picks its form. Masks 5, 5, 5, 7, 9 give a uniform run of three;
// 7 then opens a new run, which 9 turns into a dense one holding 7 and 9.
void TLineColours::AppendMask(std::vector<TRun>& runs, std::uint32_t mask)
{
    if (!runs.empty()) {
        TRun& last = runs.back();
        if (last.Kind == TKind::Uniform && last.Value == mask) {
            ++last.Count;
            return;
        }
        if (last.Kind == TKind::Uniform && last.Count == 1) {
            // Two different masks in a row: the start of a stretch of varying masks.
            last.Kind = TKind::Dense;
            last.Masks.reserve(4);
            last.Masks.push_back(last.Value);
            last.Masks.push_back(mask);
            last.Count = 2;
            return;
        }
        if (last.Kind == TKind::Dense && last.Masks.size() < kDenseMax) {
            if (last.Masks.size() == last.Masks.capacity()) {
                last.Masks.reserve(std::min(kDenseMax, last.Masks.size() * 2));
            }
            last.Masks.push_back(mask);
            ++last.Count;
            const std::size_t n = last.Masks.size();
            if (n < kCollapse || last.Masks[n - 2] != mask ||
                !std::all_of(last.Masks.end() - kCollapse, last.Masks.end(),
                             [mask](std::uint32_t m) { return m == mask; })) {
                return;
            }
            // A repeat long enough to be worth a run of its own.
            if (n == kCollapse) {
                last.Kind = TKind::Uniform;
                last.Value = mask;
                std::vector<std::uint32_t>().swap(last.Masks);
                return;
            }
            // Only the repeating tail moves out; the masks before it stay dense. Count must shrink
            // before u.First is computed from it.
            last.Masks.resize(n - kCollapse);
            last.Masks.shrink_to_fit();
            last.Count -= static_cast<std::int64_t>(kCollapse);
            TRun u;
            u.First = last.First + last.Count;
            u.Count = static_cast<std::int64_t>(kCollapse);
            u.Value = mask;
            runs.push_back(std::move(u));
            return;
        }
        if (last.Kind == TKind::Dense) {
            last.Masks.shrink_to_fit();
        }
    }
    TRun r;
    r.First = runs.empty() ? 0 : runs.back().First + runs.back().Count;
    r.Count = 1;
    r.Value = mask;
    runs.push_back(std::move(r));
}

// Folds b into a and leaves b for the caller to erase. Span runs never join, nor does a uniform
// run with a dense one.
bool TLineColours::TryMerge(TRun& a, TRun& b)
{
    if (a.Kind == TKind::Uniform && b.Kind == TKind::Uniform && a.Value == b.Value) {
        a.Count += b.Count;
        return true;
    }
    if (a.Kind == TKind::Dense && b.Kind == TKind::Dense &&
        a.Masks.size() + b.Masks.size() <= kDenseMax) {
        a.Masks.insert(a.Masks.end(), b.Masks.begin(), b.Masks.end());
        a.Count += b.Count;
        return true;
    }
    return false;
}

std::size_t TLineColours::Find(std::int64_t row) const
{
    return FindCovering<&TRun::First, &TRun::Count>(FRuns, row, FCached);
}

// Makes a run begin at the row and returns its index, or FRuns.size() at or past the end. A run of
// rows 10 to 15 split at 13 becomes 10 to 12 and 13 to 15. A span run holds one row, so it is
// never cut.
std::size_t TLineColours::Split(std::int64_t row)
{
    if (row >= End()) {
        return FRuns.size();
    }
    const std::size_t k = Find(row);
    TRun& r = FRuns[k];
    if (r.First == row) {
        return k;
    }
    const std::int64_t offset = row - r.First;
    TRun tail;
    tail.First = row;
    tail.Count = r.Count - offset;
    tail.Kind = r.Kind;
    tail.Value = r.Value;
    if (r.Kind == TKind::Dense) {
        tail.Masks.assign(r.Masks.begin() + offset, r.Masks.end());
        r.Masks.resize(static_cast<std::size_t>(offset));
        r.Masks.shrink_to_fit();
    }
    // The insertion below can move the runs in memory, so r must not be used after it.
    r.Count = offset;
    FRuns.insert(FRuns.begin() + static_cast<std::ptrdiff_t>(k) + 1, std::move(tail));
    return k + 1;
}

// Puts runs in place of count rows from row on and returns what stood there, numbered from 0. The
// two lengths are independent: count 0 inserts rows, and empty runs remove them.
std::vector<TLineColours::TRun> TLineColours::Splice(std::int64_t row, std::int64_t count,
                                                     std::vector<TRun> runs)
{
    std::vector<TRun> removed;
    if (count <= 0 && runs.empty()) {
        return removed;
    }
    const bool allClear = std::all_of(runs.begin(), runs.end(), [](const TRun& r) {
        return r.Kind == TKind::Uniform && r.Value == 0;
    });
    if (row >= End() && allClear) {
        // Rows past the stored ones are uncoloured already.
        if (count > 0) {
            // The rows asked for still come back, as one clear run, so that a later swap has the
            // right number of rows.
            removed.emplace_back().Count = count;
        }
        return removed;
    }
    if (row > std::numeric_limits<std::int64_t>::max() - count) {
        return removed;
    }
    // Both cuts need stored rows: with 10 rows, replacing 12 to 14 first extends the table to 15.
    Extend(row + count);
    const std::size_t first = Split(row);
    // Cutting the lower end first keeps its index valid, because the second cut inserts only
    // behind it.
    const std::size_t last = Split(row + count);
    const auto at = FRuns.begin() + static_cast<std::ptrdiff_t>(first);
    const auto to = FRuns.begin() + static_cast<std::ptrdiff_t>(last);
    removed.assign(std::make_move_iterator(at), std::make_move_iterator(to));
    for (TRun& r : removed) {
        r.First -= row;
    }
    FRuns.erase(at, to);
    FRuns.insert(FRuns.begin() + static_cast<std::ptrdiff_t>(first),
                 std::make_move_iterator(runs.begin()), std::make_move_iterator(runs.end()));

    // Join the new runs to their neighbours where they fit together.
    std::size_t after = first + runs.size();
    // The rear seam goes first, as erasing there does not shift the index of the front one. A new
    // run equal to both uniform neighbours ends up as one run with them.
    if (after > 0 && after < FRuns.size() && TryMerge(FRuns[after - 1], FRuns[after])) {
        FRuns.erase(FRuns.begin() + static_cast<std::ptrdiff_t>(after));
    }
    if (first > 0 && first < FRuns.size() && TryMerge(FRuns[first - 1], FRuns[first])) {
        FRuns.erase(FRuns.begin() + static_cast<std::ptrdiff_t>(first));
    }
    // Runs before the splice keep their places; only those from it on move.
    RenumberFrom<&TRun::First, &TRun::Count>(FRuns, first);
    // Rows past the end read as uncoloured, so trailing clear runs need no storage.
    while (!FRuns.empty() && FRuns.back().Kind == TKind::Uniform && FRuns.back().Value == 0) {
        FRuns.pop_back();
    }
    FCached = 0;
    return removed;
}

// Pads the table with uncoloured rows until it holds the given number; it never shortens it.
void TLineColours::Extend(std::int64_t rows)
{
    const std::int64_t end = End();
    if (rows <= end) {
        return;
    }
    if (!FRuns.empty() && FRuns.back().Kind == TKind::Uniform && FRuns.back().Value == 0) {
        FRuns.back().Count += rows - end;
        return;
    }
    if (!FRuns.empty() && FRuns.back().Kind == TKind::Dense) {
        FRuns.back().Masks.shrink_to_fit();
    }
    TRun r;
    r.First = end;
    r.Count = rows - end;
    FRuns.push_back(std::move(r));
}

// Needs at least one stored row. Count and the number of dense masks fall together, and an emptied
// run is removed so that none is left with zero rows.
void TLineColours::PopLastRow()
{
    TRun& r = FRuns.back();
    --r.Count;
    if (r.Kind == TKind::Dense) {
        r.Masks.pop_back();
    }
    if (r.Count == 0) {
        FRuns.pop_back();
        FCached = 0;
    }
}
