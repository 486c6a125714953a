// TStop: the one way to ask work on a thread of its own to end: the aligner, the offset
// listing and the find, which the list's and the find's windows request through their
// background job. (The load and the comparison, on the window's thread, stop when their
// progress dialog no longer shows: the dialog's visibility is their flag.)
//
// The work asks Requested() often enough to end within a few milliseconds, and ends by
// returning, as a stopped run: no exception carries it out of the work.
// Any thread may request; one stop serves one run (Clear before the next). Lock-free.
#pragma once

#include <atomic>

class TStop
{
public:
    TStop() = default;
    TStop(const TStop&) = delete;
    TStop& operator=(const TStop&) = delete;

    void Request() noexcept { FRequested.store(true, std::memory_order_relaxed); }
    bool Requested() const noexcept { return FRequested.load(std::memory_order_relaxed); }
    void Clear() noexcept { FRequested.store(false, std::memory_order_relaxed); }

private:
    std::atomic<bool> FRequested{false};
};
