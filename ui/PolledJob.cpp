/*
 * Lets a window follow work on a background thread through one poll callback. Start sets off both
 * the worker and a repeating timer, and each leads to FPoll on the window's thread; Stop and End
 * both halt the timer.
 */
#include "PolledJob.h"

#include "Application.h"
#include "Controls.h"
#include "ProgressBar.h"

#include <QBoxLayout>
#include <QMetaObject>
#include <QTimer>

TPolledJob::TPolledJob(QObject* window, std::function<void()> poll)
    : FWindow(window), FPoll(std::move(poll)), FTimer(std::make_unique<QTimer>())
{
    FTimer->setInterval(kPollMs);
    QObject::connect(FTimer.get(), &QTimer::timeout, FWindow,
                     [this] { Application->Guard([this] { FPoll(); }); });
}

TPolledJob::~TPolledJob()
{
    FJob.Stop();
}

void TPolledJob::Start(TBackgroundJob::TWork work)
{
    // The worker wakes the window as it ends; the timer only shows progress meanwhile.
    FJob.Start(std::move(work), [this] {
        // Called from the worker as it ends, so the poll is queued to the window's thread and not
        // run here.
        QMetaObject::invokeMethod(
            FWindow, [this] { Application->Guard([this] { FPoll(); }); }, Qt::QueuedConnection);
    });
    FTimer->start();
}

void TPolledJob::Stop()
{
    FJob.Stop();
    FTimer->stop();
}

void TPolledJob::End()
{
    // The timer stops first, as FJob.End may rethrow the work's exception and leave at once.
    FTimer->stop();
    FJob.End();
}

TJobRow AddJobRow(QWidget* window, QBoxLayout* into, int barWidth, std::function<void()> stop)
{
    auto* row = new QHBoxLayout();
    TJobRow made{new TLabel(window), new TProgressBar(window),
                 new TButton(QStringLiteral("中止(&Q)"), window)};
    made.Bar->setFixedWidth(barWidth);
    made.Stop->OnClick = std::move(stop);
    row->addWidget(made.Status, 1);
    row->addWidget(made.Bar);
    row->addWidget(made.Stop);
    into->addLayout(row);
    return made;
}
