// TConsoleOutput: text written to the standard output or error of a run without a
// window (help, version, the report), buffered and checked.
//
// Text goes out as UTF-8; on Windows a console gets it as UTF-16, so that names in any
// language show as they are. A program of the windowed kind (as this one is on Windows)
// started from a console has no standard handles: the text then goes to the console it
// was started from, if any.
//
// A reader that has gone (a closed pipe) is not an error to report: Closed() says so,
// and the caller ends quietly. On Linux SIGPIPE must be ignored (IgnoreBrokenPipe) for
// the write to fail rather than end the process.
#pragma once

#include <QByteArray>
#include <QString>

class TConsoleOutput
{
public:
    enum class TStream
    {
        Out,
        Err
    };

    explicit TConsoleOutput(TStream stream);
    ~TConsoleOutput();
    TConsoleOutput(const TConsoleOutput&) = delete;
    TConsoleOutput& operator=(const TConsoleOutput&) = delete;

    // Adds text to the buffer, writing it out once the buffer is large.
    void Write(const QString& text);
    // Writes out what is buffered; false when the write failed (the buffer is dropped).
    bool Flush();
    // Characters or bytes waiting in the buffer.
    qsizetype Pending() const noexcept { return FBuffer.size() + FConsoleText.size(); }
    // A write failed because nobody reads any more.
    bool Closed() const noexcept { return FClosed; }
    // A write failed for any reason.
    bool Failed() const noexcept { return FFailed; }

    // Makes a write to a closed pipe fail with an error instead of ending the process.
    static void IgnoreBrokenPipe();

private:
    bool WriteBytes(const char* data, qsizetype size);
    // Finds where the text goes, once.
    void Resolve();

    TStream FStream;
    bool FResolved = false;
    void* FHandle = nullptr; // Windows: the handle written to
    bool FConsole = false;   // Windows: the handle is a console
    QByteArray FBuffer;
    QString FConsoleText; // Windows: text for a console, written as UTF-16
    bool FClosed = false;
    bool FFailed = false;
};
