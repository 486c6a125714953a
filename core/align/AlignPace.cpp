/*
 * Turns counted work into progress reports and stop checks: Poll throws TAlignStopped on a
 * requested stop and otherwise reports once kReportEvery has passed.
 */
#include "AlignPace.h"

#include <algorithm>

TAlignPace::TAlignPace(const TAlignProgress& progress, const TStop& stop, std::int64_t total)
    : FProgress(progress), FStop(stop), FTotal(std::max<std::int64_t>(total, 0)),
      FLastReport(std::chrono::steady_clock::now())
{}

void TAlignPace::SetDone(std::int64_t done)
{
    // Progress never goes back: a lower figure leaves FDone as it is, and one above FTotal is cut
    // to it.
    FDone = std::clamp(done, FDone, FTotal);
}

void TAlignPace::Poll()
{
    FPending = 0;
    if (FStop.Requested()) {
        throw TAlignStopped();
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastReport >= kReportEvery) {
        FLastReport = now;
        if (FProgress) {
            FProgress(FDone, FTotal);
        }
        // The callback may take a while or set the flag itself: look again.
        if (FStop.Requested()) {
            throw TAlignStopped();
        }
    }
}

void TAlignPace::Finish()
{
    FDone = FTotal;
    if (FProgress) {
        FProgress(FDone, FTotal);
    }
}
