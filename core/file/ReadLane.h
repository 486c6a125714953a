// TReadLane: reads of a file done on a thread of their own, so that a read that never
// comes back (a hung network or FUSE mount, a /proc file that waits for data) never holds
// the thread that asked for it.
//
// A lane has one worker thread, started at its first read and detached: reads run on it
// one after the other, in the order they were started. The caller waits for a read with a
// bound, or in slices between which a "while waiting" hook runs (the program pumps its
// event loop there and says whether the user still wants the read). A caller that stops
// waiting abandons the read: it goes on alone, and everything it touches (the reader and
// its handle, the buffer, the job's state) is owned by the read too, so the lane, the
// stream and the program may all go away while it still waits. Nothing ever waits for the
// worker to end: a read stuck for ever keeps its thread, and the process ends without it.
//
// Jobs publish their progress after every system read, so a caller may use the bytes that
// have come while the rest of the job is still on its way.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

// What a lane reads through: the file's bytes by position. Called on the lane's thread,
// one call at a time per lane (two lanes may share a reader).
class TFileReader
{
public:
    virtual ~TFileReader();
    // Up to count bytes at pos: fewer when the system gives fewer (the lane asks again
    // for the rest), 0 at the end of the file, -1 on failure.
    virtual std::int64_t ReadAt(std::int64_t pos, void* buffer, std::int64_t count) = 0;
};

// Called between the slices of a wait: false stops waiting.
using TWaitHook = std::function<bool()>;

// What a job has done so far: Filled bytes from its Pos on are in its buffer. A job is
// done when it is full, at the end of the file, or failed (after its Filled bytes).
struct TJobState
{
    std::int64_t Filled = 0;
    bool Done = false;
    bool Failed = false;
};

// One read of up to Capacity bytes at Pos into Buffer, which the read keeps alive. Its
// State is the lane's, guarded by the lane: read it through Wait or WaitDone.
struct TReadJob
{
    std::int64_t Pos = 0;
    std::int64_t Capacity = 0;
    std::shared_ptr<std::uint8_t[]> Buffer;
    TJobState State;
};

class TReadLane
{
public:
    // A wait first lasts this long without calling its hook, so that a read that comes
    // back at once runs nothing else while it is waited for.
    static constexpr std::chrono::milliseconds kQuietWait{20};
    // Then the hook runs at least this often.
    static constexpr std::chrono::milliseconds kSlice{5};

    explicit TReadLane(std::shared_ptr<TFileReader> reader);
    // Lets the thread end once its current read is over; never waits for it. Reads not
    // yet started are dropped.
    ~TReadLane();
    TReadLane(const TReadLane&) = delete;
    TReadLane& operator=(const TReadLane&) = delete;

    // Queues a read of `capacity` bytes at pos into a new buffer (or into `buffer`, which
    // must hold `capacity` bytes and is not touched by anyone else until the job is done).
    std::shared_ptr<const TReadJob> Start(std::int64_t pos, std::int64_t capacity,
                                          std::shared_ptr<std::uint8_t[]> buffer = nullptr);
    // The job will not be waited for any more: dropped if it has not started yet.
    void Drop(const std::shared_ptr<const TReadJob>& job);
    // No job queued or running.
    bool Idle() const;

    // Waits until the job holds more than `have` bytes or is done, and returns its state.
    // Without a hook it waits as long as that takes; with one, false from the hook ends
    // the wait and `stopped` is set.
    TJobState Wait(const TReadJob& job, std::int64_t have, const TWaitHook& hook, bool& stopped);
    // The same, for at most `most`; `timedOut` is set when the job was not done by then.
    TJobState WaitDone(const TReadJob& job, std::chrono::milliseconds most, bool& timedOut);

private:
    struct TShared;
    std::shared_ptr<TShared> FShared;
};
