// TDumpComparer: two dump panes compared line by line, in steps that the caller runs
// between pumps of the event loop.
//
// Line i of the left pane is compared with line i of the right pane (an empty line when
// the right has none) as text; untouched dump lines by their bytes, which gives the same
// answer. A dump line whose bytes its file can no longer give as loaded (it shows "??")
// never agrees with anything: it differs, its cells are red, and Unreadable says where, so
// that two unreadable lines are never taken for equal ones. Lines that agree are coloured blue over
// their 48 characters and logged as agreeing; a line that differs is logged, recorded in the
// difference index, and each of its 16 cells in the right pane coloured red where the cells' texts
// differ and blue where they agree. Colours go where the characters 50*i and 50*i + 3*j of the
// right pane are, as if every line before were a full dump line: where that is row i of 48
// characters, as one cell mask; elsewhere through the pane's character positions. Runs of agreeing
// untouched dump lines are compared by memcmp and coloured and logged as one run.
//
// The left pane's line count is read anew before every line. The last line of the left
// pane always goes the line-by-line way (it may be short). Once the last line is done, the
// right pane's lines past the left's count are recorded as differing too (uncoloured
// and unlogged: they were not compared, but the panes differ there). What it finds goes
// into a TComparison, which it begins when it is made and ends with the verdict once the
// last line is done. No GUI: log entries go to Log.
#pragma once

#include "DumpFormat.h"
#include "LogStore.h"

#include <cstdint>
#include <functional>

class TComparison;
class TLoadComparison;
class TPaneStore;

class TDumpComparer
{
public:
    // Begins `into` anew with the two panes as its sides.
    TDumpComparer(const TPaneStore& left, TPaneStore& right, TComparison& into);
    // A comparer that goes before its last line (a stop, an error) leaves its comparison
    // stopped, never running.
    ~TDumpComparer();
    TDumpComparer(const TDumpComparer&) = delete;
    TDumpComparer& operator=(const TDumpComparer&) = delete;

    // Entries of `count` lines from `line` on, all of one kind.
    std::function<void(TLogKind kind, std::int64_t line, std::int64_t count)> Log;
    // `count` lines from `line` on differ because a side's file could not give their
    // bytes (after their Log entries); `sides` has bit 1 for the left, bit 2 for the right.
    std::function<void(std::int64_t line, std::int64_t count, int sides)> Unreadable;

    // What the load of one of the two files found as it read it (TLoadComparison): lines
    // it knows to agree, untouched in both panes, are taken as a run without being read
    // again. Nothing is taken from it when it is about other files or one has changed.
    void SetKnown(const TLoadComparison* known) noexcept { FKnown = known; }

    // Compares up to `most` lines (at least one while any is left; a run of unreadable
    // lines, up to a block of the file, is taken whole); returns how many.
    std::int64_t Run(std::int64_t most);
    bool Done() const;
    // Lines compared so far.
    std::int64_t Position() const noexcept { return FLine; }
    // No line compared so far differed, and (once Done) the right pane holds no lines
    // past the left's.
    bool Match() const;
    // The characters of the right pane that the last colouring selected: a run's last
    // line, a differing line's last cell. Length 0 before the first line.
    std::int64_t SelStart() const noexcept { return FSelStart; }
    std::int64_t SelLength() const noexcept { return FSelLength; }

private:
    void CompareLine(std::int64_t i);
    // Lines from i on that a side cannot read, compared as differing; how many.
    std::int64_t UnreadableLines(std::int64_t i);
    void ColourCells(std::int64_t i, TCellMask cells);
    void AgreeingLines(std::int64_t i, std::int64_t count);
    std::int64_t AgreeingRun(std::int64_t i, std::int64_t most) const;
    std::int64_t KnownAgreeing(std::int64_t i, std::int64_t most) const;
    void Colour(std::int64_t start, std::int64_t length, TColor colour);

    const TPaneStore& FLeft;
    TPaneStore& FRight;
    TComparison& FInto;
    std::uint64_t FRevision = 0; // the comparison's, as this comparer began it
    const TLoadComparison* FKnown = nullptr;
    std::int64_t FLine = 0;
    bool FMatch = true;
    bool FEnded = false;
    std::int64_t FSelStart = 0;
    std::int64_t FSelLength = 0;
};
