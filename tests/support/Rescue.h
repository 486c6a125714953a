// TRescue: a watchdog for a test whose call may block for good (a read of a FIFO, of a
// file system that never answers). Unless Finish() comes within the deadline, `rescue`
// runs on a thread of its own to make the blocked call return, and Rescued() says so, so
// that the test fails instead of hanging. A rescue that must repeat until the test has
// finished waits between its tries with WaitFinished.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TRescue
{
public:
    TRescue(std::chrono::milliseconds deadline, std::function<void(TRescue&)> rescue)
    {
        FThread = std::thread([this, deadline, rescue = std::move(rescue)] {
            if (WaitFinished(deadline)) {
                return;
            }
            FRescued = true;
            rescue(*this);
        });
    }
    ~TRescue() { Finish(); }
    TRescue(const TRescue&) = delete;
    TRescue& operator=(const TRescue&) = delete;

    // The call returned: no rescue from now on (one under way is waited for).
    void Finish()
    {
        {
            const std::lock_guard lock(FMutex);
            FFinished = true;
        }
        FDone.notify_all();
        if (FThread.joinable()) {
            FThread.join();
        }
    }
    bool Rescued() const { return FRescued; }

    // Waits up to `most` for Finish; true when it has come.
    bool WaitFinished(std::chrono::milliseconds most)
    {
        std::unique_lock lock(FMutex);
        return FDone.wait_for(lock, most, [this] { return FFinished; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FFinished = false;
    std::atomic<bool> FRescued = false;
    std::thread FThread;
};
