#include "ReadLane.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

TFileReader::~TFileReader() = default;

// Everything the worker thread touches: it holds this alive as long as it runs.
struct TReadLane::TShared
{
    explicit TShared(std::shared_ptr<TFileReader> reader) : Reader(std::move(reader)) {}

    void Work();

    std::shared_ptr<TFileReader> Reader; // let go with the lane: a running read holds its own
    std::mutex Lock;
    std::condition_variable Queued;   // a job was queued, or the lane was left
    std::condition_variable Progress; // a job read more, or ended
    std::deque<std::shared_ptr<TReadJob>> Jobs; // not started yet
    std::shared_ptr<TReadJob> Current;          // being read
    bool HoldsFile = false;                     // the thread still holds the reader
    bool Started = false;
    bool Left = false;
};

void TReadLane::TShared::Work()
{
    std::unique_lock lock(Lock);
    for (;;) {
        Queued.wait(lock, [this] { return Left || !Jobs.empty(); });
        if (Left) {
            return;
        }
        // Held by Current alone, which lets it go as it ends: then the job's owner knows
        // that no read holds its buffer any more.
        Current = std::move(Jobs.front());
        Jobs.pop_front();
        TReadJob* const job = Current.get();
        std::shared_ptr<TFileReader> reader = Reader;
        HoldsFile = true;
        TJobState& state = job->State;
        while (state.Filled < job->Capacity && !Left) {
            const std::int64_t at = state.Filled;
            lock.unlock();
            std::int64_t n = -1;
            try {
                n = reader->ReadAt(job->Pos + at, job->Buffer.get() + at, job->Capacity - at);
            } catch (...) {
                n = -1; // nothing may leave the thread; a reader that throws has failed
            }
            lock.lock();
            if (n <= 0) {
                state.Failed = n < 0;
                break;
            }
            state.Filled = at + std::min(n, job->Capacity - at);
            Progress.notify_all();
        }
        state.Done = true;
        Current.reset();
        Progress.notify_all();
        // The last hold on the file may be this one: close it without the lock, which a
        // close that waits for the system must not keep from the lane's owner.
        lock.unlock();
        reader.reset();
        lock.lock();
        HoldsFile = false;
        Progress.notify_all();
    }
}

TReadLane::TReadLane(std::shared_ptr<TFileReader> reader)
    : FShared(std::make_shared<TShared>(std::move(reader)))
{}

TReadLane::~TReadLane()
{
    std::shared_ptr<TFileReader> reader;
    {
        std::unique_lock lock(FShared->Lock);
        FShared->Left = true;
        FShared->Jobs.clear();
        FShared->Queued.notify_all();
        // A read that is about to come back (a block read ahead) is let to end, so that
        // the file is closed with its stream and may be opened again at once; a read that
        // takes longer keeps the file, and goes on alone.
        FShared->Progress.wait_for(lock, kQuietWait, [this] { return !FShared->HoldsFile; });
        reader = std::move(FShared->Reader);
    }
}

std::shared_ptr<const TReadJob> TReadLane::Start(std::int64_t pos, std::int64_t capacity,
                                                 std::shared_ptr<std::uint8_t[]> buffer)
{
    auto job = std::make_shared<TReadJob>();
    job->Pos = pos;
    job->Capacity = std::max<std::int64_t>(capacity, 0);
    job->Buffer = buffer ? std::move(buffer)
                         : std::make_shared_for_overwrite<std::uint8_t[]>(
                               static_cast<std::size_t>(job->Capacity));
    const std::lock_guard lock(FShared->Lock);
    if (!FShared->Started) {
        // Detached: a read that never returns must not keep the program from ending.
        std::thread([shared = FShared] { shared->Work(); }).detach();
        FShared->Started = true;
    }
    FShared->Jobs.push_back(job);
    FShared->Queued.notify_one();
    return job;
}

void TReadLane::Drop(const std::shared_ptr<const TReadJob>& job)
{
    const std::lock_guard lock(FShared->Lock);
    auto& jobs = FShared->Jobs;
    jobs.erase(std::remove(jobs.begin(), jobs.end(), job), jobs.end());
}

bool TReadLane::Idle() const
{
    const std::lock_guard lock(FShared->Lock);
    return FShared->Jobs.empty() && !FShared->Current;
}

TJobState TReadLane::Wait(const TReadJob& job, std::int64_t have, const TWaitHook& hook,
                          bool& stopped)
{
    stopped = false;
    // The hook may do anything, even let this lane go: hold what the wait needs.
    const std::shared_ptr<TShared> shared = FShared;
    std::unique_lock lock(shared->Lock);
    const auto ready = [&] { return job.State.Filled > have || job.State.Done; };
    if (!hook) {
        shared->Progress.wait(lock, ready);
        return job.State;
    }
    if (shared->Progress.wait_for(lock, kQuietWait, ready)) {
        return job.State;
    }
    for (;;) {
        lock.unlock();
        const bool go = hook();
        lock.lock();
        if (!go) {
            stopped = true;
            return job.State;
        }
        if (shared->Progress.wait_for(lock, kSlice, ready)) {
            return job.State;
        }
    }
}

TJobState TReadLane::WaitDone(const TReadJob& job, std::chrono::milliseconds most, bool& timedOut)
{
    std::unique_lock lock(FShared->Lock);
    timedOut = !FShared->Progress.wait_for(lock, most, [&] { return job.State.Done; });
    return job.State;
}
