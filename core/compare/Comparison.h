// TComparison: what the comparison of the two panes found, kept as data that every reader
// takes from one place: the two sides compared, the lines that differ (as runs of lines),
// how far it went, how it ended and its verdict, and a revision.
//
// The comparer fills it (TDumpComparer): Begin makes a new revision and forgets the last
// comparison's lines, Differ records lines as they are found, End gives the verdict, Stop
// says that the user stopped it. Reset (a new load, the files reset) makes a new revision
// with nothing compared. A reader that kept the revision it read knows its reading is old
// once Revision() says another; Version() changes on every change at all, for painters.
//
// The differing runs in bytes (DifferingRuns) follow the runs of lines as the report
// writes them: each run covers the bytes of those lines that each file holds, and a run
// that reaches the end of the comparison covers each file's rest.
// Plain data, no I/O, not thread-safe.
#pragma once

#include "DiffIndex.h"
#include "DiffRuns.h"

#include <QString>
#include <cstdint>
#include <functional>

struct TComparedSide
{
    QString Name;           // the file's name, empty for bytes a pane holds
    std::int64_t Size = -1; // the bytes compared, -1 when a side's lines are not all bytes
};

class TComparison
{
public:
    enum class TState
    {
        None,    // nothing compared since the last load or reset
        Running, // begun, not ended
        Ended,   // ran to its end: the verdict stands
        Stopped  // stopped by the user, or ended by an error: no verdict
    };

    void Begin(TComparedSide left, TComparedSide right);
    void Reset();

    // `count` lines from `line` on differ.
    void Differ(std::int64_t line, std::int64_t count) { FLines.RecordRange(line, count); }
    // Lines compared so far, as the comparer goes.
    void Compared(std::int64_t lines) noexcept { FCompared = lines; }
    void End(bool match);
    void Stop();

    TState State() const noexcept { return FState; }
    // The verdict: the comparison ended and found the two the same.
    bool Match() const noexcept { return FState == TState::Ended && FMatch; }
    bool Differs() const noexcept { return FState == TState::Ended && !FMatch; }
    const TComparedSide& Left() const noexcept { return FLeft; }
    const TComparedSide& Right() const noexcept { return FRight; }
    std::int64_t ComparedLines() const noexcept { return FCompared; }
    const TDiffIndex& Lines() const noexcept { return FLines; }

    // Grows with every Begin and Reset.
    std::uint64_t Revision() const noexcept { return FRevision; }
    // Changes with every change of what a reader sees.
    // (Both counts only grow, and one of them grows with every change.)
    std::uint64_t Version() const noexcept { return FChanges + FLines.Revision(); }

    // The runs of differing lines as bytes of each file, in order; only when both sides'
    // sizes are known and the comparison ended. False otherwise, with nothing called.
    bool DifferingRuns(const std::function<void(const TDiffRun&)>& each) const;

    // Bytes of memory held, the object itself included.
    std::int64_t MemoryUsage() const
    {
        return FLines.MemoryUsage() + static_cast<std::int64_t>(sizeof(*this) - sizeof(TDiffIndex));
    }

private:
    TComparedSide FLeft;
    TComparedSide FRight;
    TDiffIndex FLines;
    TState FState = TState::None;
    bool FMatch = false;
    std::int64_t FCompared = 0;
    std::uint64_t FRevision = 0;
    std::uint64_t FChanges = 0; // Begin, Reset, End and Stop
};
