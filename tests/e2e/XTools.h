// Helpers for tests that drive programs on an X server of their own: run a tool to its
// end, and wait for a condition rather than for a fixed time.
#pragma once

#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QThread>
#include <functional>

// Runs a command to its end (at most 30 s) and returns its standard output.
inline QByteArray RunTool(const QString& program, const QStringList& args,
                          const QProcessEnvironment& env)
{
    TChild child(program, args, env);
    child->waitForFinished(30000);
    return child->readAllStandardOutput();
}

// Polls condition every pollMs until it holds or ms milliseconds have passed; true if
// it held.
inline bool WaitUntil(const std::function<bool()>& condition, int ms = 30000, int pollMs = 50)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (condition()) {
            return true;
        }
        if (waited.elapsed() > ms) {
            return false;
        }
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
}
