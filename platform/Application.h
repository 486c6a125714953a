// TApplication: the program's application object over QApplication.
//
// - ProcessMessages lets the event loop run from inside a long operation, time-sliced:
//   it really pumps only when about 10 ms have passed since it last did, and otherwise
//   costs a counter (the clock is read every few calls, adaptively, so that a cheap
//   step does not pay a clock read each time).
// - Guard runs one entry point from Qt (slot, event handler, drop) and hands any
//   escaping exception to ShowException, so that no exception crosses Qt's dispatch.
// - ShowException shows the error box: the message, with "." appended when its last
//   character sorts after "."; the title as caption; an error icon; OK. EAbort is
//   silent. The box goes through one replaceable function, so tests read its text.
// - Text from outside (a file name in a message) is never markup: the error box and every
//   tooltip of the program show their text as plain text.
//
// One instance, created after QApplication and reached through `Application`.
#pragma once

#include <QPointer>
#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

class QObject;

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
    // Handles every pending event now.
    void ProcessMessagesNow();
    // The time slice; 0 makes every ProcessMessages call pump (tests use this).
    void SetPumpInterval(std::chrono::milliseconds interval);
    // Runs f before every real pump while owner lives (progress bars catch up then).
    void AddBeforePump(QObject* owner, std::function<void()> f);

    // Called before every real pump (a test seam: it may click a button then).
    void SetOnPump(std::function<void()> onPump) { FOnPump = std::move(onPump); }

    // Runs f; an escaping exception is shown, never rethrown.
    template <class F> void Guard(F&& f) noexcept
    {
        try {
            f();
        } catch (...) {
            ShowException(std::current_exception());
        }
    }
    void ShowException(std::exception_ptr error) noexcept;

    // The text the error box shows for a message: "." appended after a character that
    // sorts after ".".
    static QString ErrorText(const QString& message);

    // Replaces the error box (nullptr restores the real one); returns the previous one.
    static TErrorBox SetErrorBox(TErrorBox box);

private:
    void Pump();

    QString FTitle;
    std::chrono::steady_clock::duration FInterval;
    std::chrono::steady_clock::time_point FLastPump;
    std::chrono::steady_clock::time_point FLastClock;
    std::uint32_t FCalls = 0;
    std::uint32_t FStride = 1;
    std::function<void()> FOnPump;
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
