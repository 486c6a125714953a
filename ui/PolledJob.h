// TPolledJob: a window's long work on a thread of its own (TBackgroundJob), with the poll
// that shows how it goes: `poll` runs on the window's thread every kPollMs while the work
// runs, and once more as soon as the work ends (the worker wakes the window), each time
// under the application's guard. A poll may come for a run that has already ended (the
// timer's and the worker's both queued): Running() then says so.
//
// Stop requests the work's stop (the job's TStop) and ends the polling; End, once
// Finished, ends the polling, joins the worker and rethrows what the work threw. Going
// away stops the work: it never hears of the window again. One thread: the window's.
#pragma once

#include "BackgroundJob.h"

#include <functional>
#include <memory>

class QBoxLayout;
class QObject;
class QTimer;
class QWidget;
class TButton;
class TLabel;
class TProgressBar;

class TPolledJob
{
public:
    static constexpr int kPollMs = 15;

    TPolledJob(QObject* window, std::function<void()> poll);
    ~TPolledJob();
    TPolledJob(const TPolledJob&) = delete;
    TPolledJob& operator=(const TPolledJob&) = delete;

    void Start(TBackgroundJob::TWork work);
    void Stop();
    void End();

    bool Running() const { return FJob.Running(); }
    bool Finished() const { return FJob.Finished(); }
    std::int64_t Done() const { return FJob.Done(); }
    std::int64_t Total() const { return FJob.Total(); }

private:
    QObject* FWindow;
    std::function<void()> FPoll;
    std::unique_ptr<QTimer> FTimer;
    TBackgroundJob FJob;
};

// The row that shows such a work in its window: what it does (a label that takes the
// room), its bar (`barWidth` wide) and 中止(&Q), which runs `stop`; added to `into`.
struct TJobRow
{
    TLabel* Status;
    TProgressBar* Bar;
    TButton* Stop;
};
TJobRow AddJobRow(QWidget* window, QBoxLayout* into, int barWidth, std::function<void()> stop);
