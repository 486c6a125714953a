// TBackgroundJob: one long computation on a thread of its own, so that the windows stay
// responsive while it runs.
//
// Contract:
// - Start runs `work` on a new thread; only while no run is under way (a finished run
//   must be collected with End first). The work reads StopFlag() often enough to end
//   within a few milliseconds of it being set, and may report progress with Progress.
//   `finished`, when given, is called on the worker's thread as its last act, so that
//   the owner hears of the end at once: it may only pass the news on (post an event).
// - The owner's thread polls: Finished() turns true once the work has returned (or
//   thrown); End() then joins the thread and rethrows what the work threw. Progress
//   values may be read at any time from any thread.
// - Stop() sets the flag and waits for the thread: when it returns, nothing of the work
//   runs any more and whatever it held has been released. It does nothing when no run
//   is under way; the destructor stops a run that is.
// - Not copyable. Start, Stop and End are called from one thread (the owner's).
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <thread>

class TBackgroundJob
{
public:
    using TWork = std::function<void(TBackgroundJob& job)>;

    TBackgroundJob() = default;
    ~TBackgroundJob();
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;

    void Start(TWork work, std::function<void()> finished = nullptr);
    // A run was started and not yet ended or stopped.
    bool Running() const { return FThread.joinable(); }
    bool Finished() const { return FFinished.load(std::memory_order_acquire); }
    // Joins a finished run; rethrows the work's exception.
    void End();
    void Stop();

    // For the work.
    const std::atomic<bool>& StopFlag() const { return FStop; }
    bool Stopped() const { return FStop.load(std::memory_order_relaxed); }
    void Progress(std::int64_t done, std::int64_t total);

    // The last progress reported (0 of 0 before any).
    std::int64_t Done() const { return FDone.load(std::memory_order_relaxed); }
    std::int64_t Total() const { return FTotal.load(std::memory_order_relaxed); }

private:
    std::thread FThread;
    std::atomic<bool> FStop{false};
    std::atomic<bool> FFinished{false};
    std::atomic<std::int64_t> FDone{0};
    std::atomic<std::int64_t> FTotal{0};
    std::exception_ptr FError;
};
