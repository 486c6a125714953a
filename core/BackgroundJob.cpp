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
    FStop.store(false);
    FFinished.store(false);
    FDone.store(0);
    FTotal.store(0);
    FError = nullptr;
    FThread = std::thread([this, work = std::move(work), finished = std::move(finished)] {
        try {
            work(*this);
        } catch (...) {
            // Read by the owner only after it has seen Finished.
            FError = std::current_exception();
        }
        FFinished.store(true, std::memory_order_release);
        if (finished) {
            finished();
        }
    });
}

void TBackgroundJob::End()
{
    if (!Running()) {
        return;
    }
    FThread.join();
    if (FError) {
        std::exception_ptr error = FError;
        FError = nullptr;
        std::rethrow_exception(error);
    }
}

void TBackgroundJob::Stop()
{
    if (!Running()) {
        return;
    }
    FStop.store(true);
    FThread.join();
    // A stopped run's failure is of no interest any more: the user asked it to end.
    FError = nullptr;
}

void TBackgroundJob::Progress(std::int64_t done, std::int64_t total)
{
    FTotal.store(total, std::memory_order_relaxed);
    FDone.store(done, std::memory_order_relaxed);
}
