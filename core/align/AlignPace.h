// TAlignPace: the aligner's heartbeat. Counts work, reports progress and notices a stop.
//
// The aligner's loops call Work(ops) with a rough count of what they did (bytes compared,
// diagonals searched, entries moved). Every kSlice ops, about a tenth of a millisecond,
// the stop flag is read and, when at least kReportEvery has passed since the last report,
// the progress callback is called with (done, total). A set flag raises TAlignStopped,
// which only the aligner's entry point catches.
//
// done never goes down and never passes total; Finish() reports (total, total). The
// callback runs on the aligner's thread and may be empty. Not thread-safe: one per run.
#pragma once

#include "Stop.h"

#include <chrono>
#include <cstdint>
#include <functional>

using TAlignProgress = std::function<void(std::int64_t done, std::int64_t total)>;

// Raised inside a run when its stop flag is seen set.
struct TAlignStopped
{
};

class TAlignPace
{
public:
    static constexpr std::int64_t kSlice = std::int64_t{1} << 16;
    static constexpr std::chrono::milliseconds kReportEvery{2};

    TAlignPace(const TAlignProgress& progress, const TStop& stop, std::int64_t total);

    void Work(std::int64_t ops)
    {
        FPending += ops;
        if (FPending >= kSlice) {
            Poll();
        }
    }
    // Moves done to at least `done` (clamped to total); reported at the next poll.
    void SetDone(std::int64_t done);
    std::int64_t Done() const { return FDone; }
    std::int64_t Total() const { return FTotal; }
    // Reads the stop flag (raising TAlignStopped) and reports when it is time.
    void Poll();
    void Finish();

private:
    const TAlignProgress& FProgress;
    const TStop& FStop;
    std::int64_t FTotal;
    std::int64_t FDone = 0;
    std::int64_t FPending = 0;
    std::chrono::steady_clock::time_point FLastReport;
};
