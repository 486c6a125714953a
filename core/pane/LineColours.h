// TLineColours: the colour state of every row of a pane, kept compactly.
//
// A row's colours are either a cell mask or a list of spans of its own. A cell mask
// (the Bits of a TCellMask) colours the 16 three-character cells of a dump line red or
// blue; a cell that reaches past the row's end
// colours only the characters the row has, and bits of cells that start past the end
// are kept clear, so every colouring has one representation. Any colouring that a
// mask cannot say (other colours, partial cells, columns past 48) is a sorted,
// non-overlapping list of spans, none of them in the default colour.
//
// Masks are run-length coded over rows: equal neighbours share one run, stretches of
// varying masks go into dense arrays of bounded size. Colouring every line of a huge
// dump blue therefore costs one run, and distinct masks cost about four bytes a row.
// Rows past the stored ones have no colour, so appending rows costs nothing here.
//
// Row numbers and columns are 64-bit; the caller passes each row's length where the
// mask has to be turned into characters. Not thread-safe.
#pragma once

#include "DumpFormat.h"
#include "TextDocument.h"

#include <cstdint>
#include <vector>

class TLineColours
{
public:
    // A row's colours as a mask (IsMask) or as spans.
    struct TState
    {
        bool IsMask = true;
        std::uint32_t Mask = 0;
        std::vector<TColourSpan> Spans;
    };

    // The state for spans of a row of `length` characters: a mask when one can say
    // them. `spans` must be sorted, non-overlapping, inside the row and not default.
    static TState FromSpans(std::vector<TColourSpan> spans, std::int64_t length);
    // The spans that a mask gives on a row of `length` characters, equal neighbours
    // merged.
    static void MaskSpans(std::uint32_t mask, std::int64_t length, std::vector<TColourSpan>& out);

    // The mask of a row; false when the row keeps spans instead.
    bool MaskOf(std::int64_t row, std::uint32_t& mask) const;
    // The coloured spans of a row of `length` characters.
    void Spans(std::int64_t row, std::int64_t length, std::vector<TColourSpan>& out) const;
    // The first column of a row of `length` characters in `colour`, or -1 when none
    // is (always for clDefault). Reads a row's mask directly, without making spans.
    std::int64_t FirstColumnIn(std::int64_t row, TColor colour, std::int64_t length) const;
    // The colour of one character of a row of `length` characters.
    TColor ColourAt(std::int64_t row, std::int64_t column, std::int64_t length) const;

    // Sets one row's mask. Cheap when rows are set in order at the end of the stored
    // rows, as a comparison does, and for a row inside a stretch of varying masks.
    void SetMask(std::int64_t row, std::uint32_t mask);
    // Gives `count` rows from `row` on the same mask.
    void SetMasks(std::int64_t row, std::int64_t count, std::uint32_t mask);
    void SetState(std::int64_t row, TState state);
    // The colours of rows taken out, as the runs that held them, covering exactly the
    // rows taken.
    class TRows;
    // Replaces `count` rows from `row` on by new rows with the given states; the rows
    // after them move accordingly. Returns the colours of the rows taken out.
    TRows ReplaceRows(std::int64_t row, std::int64_t count, const std::vector<TState>& states);
    // The same with the colours of rows taken out before.
    TRows SwapRows(std::int64_t row, std::int64_t count, TRows rows);
    void Clear();

    // Bytes held, counting capacities.
    std::int64_t MemoryUsage() const;

private:
    enum class TKind : std::uint8_t
    {
        Uniform,
        Dense,
        Spans
    };

    // Rows First .. First + Count - 1: one mask (Uniform), a mask each (Dense, Masks
    // has Count entries), or one row with spans (Spans, Count is 1).
    struct TRun
    {
        std::int64_t First = 0;
        std::int64_t Count = 0;
        TKind Kind = TKind::Uniform;
        std::uint32_t Value = 0;
        std::vector<std::uint32_t> Masks;
        std::vector<TColourSpan> Spans;
    };

    // A dense run stops growing here, so that its array is never far larger than its
    // rows and a split copies little.
    static constexpr std::size_t kDenseMax = 4096;
    // This many equal masks at the end of a dense run become a uniform run of their own.
    // Fewer stay in the dense run: lines that differ everywhere but in a cell here and
    // there (a pair shifted by an inserted byte) would otherwise cost a run of 80 bytes
    // for every few lines.
    static constexpr std::size_t kCollapse = 64;

    static void AppendMask(std::vector<TRun>& runs, std::uint32_t mask);
    static std::int64_t RunsMemory(const std::vector<TRun>& runs);
    static bool TryMerge(TRun& a, TRun& b);

    std::size_t Find(std::int64_t row) const;
    std::size_t Split(std::int64_t row);
    // Replaces `count` rows from `row` on by `runs` (whose First fields are ignored) and
    // returns the runs that held those rows, cut to them, with an uncoloured run for
    // rows past the stored ones.
    std::vector<TRun> Splice(std::int64_t row, std::int64_t count, std::vector<TRun> runs);
    void Extend(std::int64_t rows);
    void PopLastRow();
    std::int64_t End() const { return FRuns.empty() ? 0 : FRuns.back().First + FRuns.back().Count; }

    std::vector<TRun> FRuns;
    mutable std::size_t FCached = 0;
};

class TLineColours::TRows
{
public:
    std::int64_t MemoryUsage() const { return RunsMemory(FRuns); }

private:
    friend class TLineColours;
    std::vector<TRun> FRuns;
};
