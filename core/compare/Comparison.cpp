#include "Comparison.h"

#include "DumpFormat.h"

#include <algorithm>

void TComparison::Begin(TComparedSide left, TComparedSide right)
{
    Reset();
    FLeft = std::move(left);
    FRight = std::move(right);
    FState = TState::Running;
}

void TComparison::Reset()
{
    ++FRevision;
    ++FChanges;
    FLines.Clear();
    FLeft = {};
    FRight = {};
    FState = TState::None;
    FMatch = false;
    FCompared = 0;
}

void TComparison::End(bool match)
{
    FState = TState::Ended;
    FMatch = match;
    ++FChanges;
}

void TComparison::Stop()
{
    FState = TState::Stopped;
    ++FChanges;
}

bool TComparison::DifferingRuns(const std::function<void(const TDiffRun&)>& each) const
{
    if (FState != TState::Ended || FLeft.Size < 0 || FRight.Size < 0) {
        return false;
    }
    TDiffRuns runs;
    runs.OnRun = each;
    // Lines between two runs agree: Differ ends the open run where its lines did.
    std::int64_t end = 0;
    FLines.ForEachRun([&](std::int64_t first, std::int64_t count) {
        runs.Differ(first, count, FLeft.Size, FRight.Size);
        end = first + count;
    });
    // Only a run that reaches the last line covers each file's rest; one that agreeing
    // lines follow ends with its own lines.
    const std::int64_t lines =
        (std::max(FLeft.Size, FRight.Size) + kDumpBytesPerLine - 1) / kDumpBytesPerLine;
    if (end < lines) {
        runs.Agree(end, FLeft.Size, FRight.Size);
    }
    runs.Finish(FLeft.Size, FRight.Size);
    return true;
}
