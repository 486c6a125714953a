// TBackgroundJob: one long computation on a thread of its own, so that the windows stay
// responsive while it runs.
//
// Contract:
// - Start runs `work` on a new thread; only while no run is under way (a finished run
//   must be collected with End first). The work reads its run's StopFlag() often enough
//   to end within a few milliseconds of it being set, and may report progress with
//   Progress. `finished`, when given, is called on the worker's thread once the work has
//   returned and let go of what it held, so that the owner hears of the end at once: it
//   may only pass the news on (post an event). It is never called once Stop has returned.
// - The owner's thread polls: Finished() turns true once the work has returned (or
//   thrown); End() then joins the thread and rethrows what the work threw. Progress
//   values may be read at any time.
// - Stop() sets the flag and waits up to kStopWait for the work to end; a work that sees
//   the flag has ended by then and let go of what it held (its files, which may then be
//   opened anew). A work that has not (a read that never returns, from a hung mount) is
//   left behind: the owner is never held by it, and its thread ends whenever its call
//   returns, or never (the process ends without it). So the work must own all it
//   touches: its run (flag and progress), which its thread keeps alive, and whatever
//   else it holds by value or shared pointer, never by a reference to its owner or to
//   what the owner may free. Stop does nothing when no run is under way; the destructor
//   stops a run that is.
// - Not copyable. Start, Stop and End are called from one thread (the owner's).
#pragma once

#include "Stop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TBackgroundJob
{
public:
    // One run as its work sees it; shared by the job and the run's thread.
    class TRun
    {
    public:
        const TStop& StopFlag() const { return FStop; }
        bool Stopped() const { return FStop.Requested(); }
        void Progress(std::int64_t done, std::int64_t total);

    private:
        friend class TBackgroundJob;
        TStop FStop;
        std::atomic<bool> FFinished{false};
        std::atomic<std::int64_t> FDone{0};
        std::atomic<std::int64_t> FTotal{0};
        std::mutex FMutex; // over what follows
        std::condition_variable FEnded;
        std::exception_ptr FError;
        std::function<void()> FOnFinished;
    };
    using TWork = std::function<void(TRun& run)>;

    // How long a stop waits for the work to end before it leaves it behind: several
    // times what a work that reads its flag needs, even reading a block from a slow
    // disk, and short enough that a click answered that late feels slow, not hung.
    static constexpr std::chrono::milliseconds kStopWait{200};

    TBackgroundJob() = default;
    ~TBackgroundJob();
    TBackgroundJob(const TBackgroundJob&) = delete;
    TBackgroundJob& operator=(const TBackgroundJob&) = delete;

    void Start(TWork work, std::function<void()> finished = nullptr);
    // A run was started and not yet ended or stopped.
    bool Running() const { return FRun != nullptr; }
    bool Finished() const { return FRun && FRun->FFinished.load(std::memory_order_acquire); }
    // Joins a finished run; rethrows the work's exception.
    void End();
    void Stop();

    // The last progress of the run under way (0 of 0 before any, and without a run).
    std::int64_t Done() const { return FRun ? FRun->FDone.load(std::memory_order_relaxed) : 0; }
    std::int64_t Total() const { return FRun ? FRun->FTotal.load(std::memory_order_relaxed) : 0; }

private:
    std::shared_ptr<TRun> FRun; // the run under way, or null
    std::thread FThread;
};
