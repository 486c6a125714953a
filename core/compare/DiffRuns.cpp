#include "DiffRuns.h"

#include "DumpFormat.h"

#include <algorithm>

namespace {
// The offset of a line's first byte in a file of `size` bytes, or the size past its end.
std::int64_t OffsetOf(std::int64_t line, std::int64_t size)
{
    return line > size / kDumpBytesPerLine ? size : std::min(line * kDumpBytesPerLine, size);
}
} // namespace

void TDiffRuns::Differ(std::int64_t line, std::int64_t count, std::int64_t leftSize,
                       std::int64_t rightSize)
{
    if (FStart >= 0 && line != FEnd) {
        // Lines between went unreported: the open run ends where its lines did.
        End(OffsetOf(FEnd, leftSize), OffsetOf(FEnd, rightSize));
    }
    if (FStart < 0) {
        FStart = line;
    }
    FEnd = line + count;
}

void TDiffRuns::Agree(std::int64_t line, std::int64_t leftSize, std::int64_t rightSize)
{
    if (FStart >= 0) {
        const std::int64_t end = std::min(line, FEnd);
        End(OffsetOf(end, leftSize), OffsetOf(end, rightSize));
    }
}

void TDiffRuns::Finish(std::int64_t leftSize, std::int64_t rightSize)
{
    if (FStart >= 0) {
        End(leftSize, rightSize);
    }
}

void TDiffRuns::End(std::int64_t leftEnd, std::int64_t rightEnd)
{
    TDiffRun run;
    run.LeftStart = OffsetOf(FStart, leftEnd);
    run.RightStart = OffsetOf(FStart, rightEnd);
    run.LeftLength = leftEnd - run.LeftStart;
    run.RightLength = rightEnd - run.RightStart;
    FStart = -1;
    ++FCount;
    FLeftBytes += run.LeftLength;
    FRightBytes += run.RightLength;
    if (OnRun) {
        OnRun(run);
    }
}
