#include "BackgroundJob.h"

#include "Exception.h"

TBackgroundJob::~TBackgroundJob()
{
    Stop();
}

void TBackgroundJob::Start(TWork work, std::function<void()> finished)
{
    if (Running()) {
        throw EInvalidOperation(QStringLiteral("処理はすでに実行中です"));
    }
    auto run = std::make_shared<TRun>();
    run->FOnFinished = std::move(finished);
    FThread = std::thread([run, work = std::move(work)]() mutable {
        std::exception_ptr error;
        try {
            work(*run);
        } catch (...) {
            error = std::current_exception();
        }
        // What the work held (its files) goes before the end is told, so that the owner
        // may open them anew as soon as it hears.
        work = nullptr;
        const std::lock_guard lock(run->FMutex);
        run->FError = error;
        run->FFinished.store(true, std::memory_order_release);
        run->FEnded.notify_all();
        if (run->FOnFinished) {
            run->FOnFinished();
        }
    });
    FRun = std::move(run);
}

void TBackgroundJob::End()
{
    if (!Running()) {
        return;
    }
    FThread.join();
    const std::exception_ptr error = FRun->FError;
    FRun.reset();
    if (error) {
        std::rethrow_exception(error);
    }
}

void TBackgroundJob::Stop()
{
    if (!Running()) {
        return;
    }
    const std::shared_ptr<TRun> run = std::move(FRun);
    run->FStop.Request();
    bool ended = false;
    {
        std::unique_lock lock(run->FMutex);
        // The owner may be going away: it hears of this run no more.
        run->FOnFinished = nullptr;
        ended = run->FEnded.wait_for(
            lock, kStopWait, [&] { return run->FFinished.load(std::memory_order_relaxed); });
    }
    // A stopped run's failure is of no interest any more: the user asked it to end.
    if (ended) {
        FThread.join();
    } else {
        FThread.detach();
    }
}

void TBackgroundJob::TRun::Progress(std::int64_t done, std::int64_t total)
{
    FTotal.store(total, std::memory_order_relaxed);
    FDone.store(done, std::memory_order_relaxed);
}
