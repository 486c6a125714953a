// TStop: the one way to ask long work to end: the load and the comparison (their progress
// dialogs request it), the aligner, the offset listing and the find (the list's and the
// find's windows request it through their background job), and a read that waits.
//
// The work asks Requested() often enough to end within a few milliseconds, and ends by
// returning, as a stopped run: no exception carries an ordinary stop, except out of a
// read that a stop ended while it waited (EAbort), which has no count to say so with.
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
