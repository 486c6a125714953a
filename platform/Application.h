// TApplication: the program's application object over QApplication.
//
// - ProcessMessages lets the event loop run from inside a long operation, time-sliced:
//   it really pumps only when about 10 ms have passed since it last did. It reads the
//   clock on every call, so a long operation calls it once per step, not per unit.
// - TStep sizes one step of such an operation: the units between two calls of
//   ProcessMessages, done in chunks until the time slice is up (see below).
// - Guard runs one entry point from Qt (slot, event handler, drop) and hands any
//   escaping exception to ShowException, so that no exception crosses Qt's dispatch;
//   Fire is Guard around calling an event handler that may be unset.
// - ShowException shows the error box: the message, with "." appended when its last
//   character sorts after "."; the title as caption; an error icon; OK. EAbort is
//   silent. The box goes through one replaceable function, so tests read its text.
// - Text from outside (a file name in a message) is never markup: the error box and every
//   tooltip of the program show their text as plain text. The box shows a message's name
//   as a name (Exception::ShownMessage): visible, and isolated from the words around it.
//
// One instance, created after QApplication and reached through `Application`.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

class QObject;
class QWidget;

class TApplication
{
public:
    using TErrorBox = std::function<void(const QString& caption, const QString& text)>;

    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }

    // Handles pending events when the time slice is up; see above.
    void ProcessMessages();
    // The same from inside a wait for something outside the program (a read that has not
    // come back): the window works on, and the test seam that stands for a user acting
    // between steps (SetOnPump) does not see these pumps, whose number depends on the
    // system's speed.
    void ProcessMessagesWhileWaiting();
    // The time slice; 0 makes every ProcessMessages call pump (tests use this).
    void SetPumpInterval(std::chrono::milliseconds interval);
    // Whether the time slice that the last pump began is used up (reads the clock).
    bool SliceUp() const;
    // A test seam for steps: n > 0 makes every TStep take exactly n units (or its own
    // limit) whatever the clock says; 0, the default, lets the time slice decide.
    void SetStepUnits(std::int64_t n) { FStepUnits = n; }
    std::int64_t StepUnits() const { return FStepUnits; }
    // Runs f before every real pump while owner lives (progress bars catch up then).
    void AddBeforePump(QObject* owner, std::function<void()> f);

    // Runs f from the event loop, guarded, once `window` takes commands again: its window
    // is enabled (no long operation holds it) and no modal dialog or popup menu is open.
    // Until then it is asked again every few milliseconds. Nothing runs when context or
    // window goes first.
    void WhenIdle(QObject* context, QWidget* window, std::function<void()> f);

    // Called before every real pump (a test seam: it may click a button then).
    void SetOnPump(std::function<void()> onPump) { FOnPump = std::move(onPump); }
    // Called before every real pump of ProcessMessagesWhileWaiting instead.
    void SetOnWaitPump(std::function<void()> onPump) { FOnWaitPump = std::move(onPump); }

    // Runs f; an escaping exception is shown, never rethrown.
    template <class F> void Guard(F&& f) noexcept
    {
        try {
            f();
        } catch (...) {
            ShowException(std::current_exception());
        }
    }
    // Calls an event handler when one is set, guarded: Fire(OnClick), Fire(OnDrop, p, k).
    template <class F, class... Args> void Fire(const F& handler, const Args&... args) noexcept
    {
        Guard([&] {
            if (handler) {
                handler(args...);
            }
        });
    }
    void ShowException(std::exception_ptr error) noexcept;

    // The text the error box shows for a message: "." appended after a character that
    // sorts after ".".
    static QString ErrorText(const QString& message);

    // Replaces the error box (nullptr restores the real one); returns the previous one.
    static TErrorBox SetErrorBox(TErrorBox box);
    // Shows a tooltip of plain text that does not wrap: nothing in it is read as markup.
    static void ShowPlainTip(QPoint global, const QString& text, QWidget* owner, int msecs = -1);

private:
    void Pump(const std::function<void()>& onPump);
    void WhenIdleAfter(int msecs, QObject* context, QWidget* window, std::function<void()> f);

    QString FTitle;
    std::chrono::steady_clock::duration FInterval;
    std::chrono::steady_clock::time_point FLastPump;
    std::int64_t FStepUnits = 0;
    std::function<void()> FOnPump;
    std::function<void()> FOnWaitPump;
    struct TBeforePump
    {
        QObject* Owner;
        std::function<void()> Run;
    };
    std::vector<TBeforePump> FBeforePump;
    QPointer<QObject> FToolTips; // the plain-text tooltip filter, owned
};

// The one application object, or nullptr before it exists.
extern TApplication* Application;

// TStep: one step of a long operation, the work between two calls of ProcessMessages.
// The operation does the step in chunks: Chunk() gives the most units the next chunk
// may take (it may do fewer) and Done() counts what it did. Chunks start at one unit
// and double up to maxChunk, and the clock is read once per chunk, so a step ends
// within one chunk of the time slice being up, and a cheap unit never pays a clock
// read of its own. A step ends too after maxUnits. With a pump interval of 0 every
// step is one unit, which keeps tests that stop after a given pump exact.
class TStep
{
public:
    TStep(std::int64_t maxUnits, std::int64_t maxChunk);
    // The most units the next chunk may take, at least 1; 0 when the step is over.
    std::int64_t Chunk() const;
    void Done(std::int64_t units);

private:
    std::int64_t FLeft;
    std::int64_t FMaxChunk;
    std::int64_t FChunk = 1;
    std::int64_t FDone = 0;
    bool FFixed = false;
};
