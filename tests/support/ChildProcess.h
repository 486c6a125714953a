// Child processes for tests that drive real programs on an X server of their own.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>

// What a program that ran to its end said: its exit code and both outputs.
struct TRun
{
    int Exit = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs `program` in `folder` (this process's own when empty) until it ends, within a
// minute: a program that does not end then, or that a signal ends, is a failure.
TRun RunToEnd(const QString& program, const QStringList& args, const QString& folder = QString());

// Reads the process's output until it holds `wanted` or `ms` milliseconds have passed.
bool WaitForOutput(QProcess& process, QByteArray& output, const QByteArray& wanted, int ms);

// A child process that is ended when the test ends, however it ends.
struct TChild
{
    QProcess Process;

    TChild(const QString& program, const QStringList& args, const QProcessEnvironment& environment);
    ~TChild();
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;
    QProcess* operator->() { return &Process; }
    QProcess& operator*() { return Process; }
};

// An Xvfb server on a free display, ended with the object. Display() is empty when the
// server could not be started (Xvfb missing or failing); Error() then says why.
class TXvfb
{
public:
    explicit TXvfb(const QString& screen = QStringLiteral("640x480x24"));
    const QString& Display() const { return FDisplay; }
    const QString& Error() const { return FError; }
    // The system environment with DISPLAY set to this server and Qt on X11.
    QProcessEnvironment Environment() const;

private:
    QString FDisplay;
    QString FError;
    TChild FServer;
};

// A program on the PATH, or an empty string.
QString Tool(const char* name);

// Why a test that drives programs on an X server of its own cannot run here, or an empty
// string: Windows has no X server, and Xvfb and each of `tools` must be on the PATH. A
// tool may name its Debian package after it, as in "import (imagemagick)".
std::string WhyNoXServer(std::initializer_list<const char*> tools);

// Skips the test where WhyNoXServer says why. As any skip, it belongs in the test's body
// or in a function that returns nothing (SetUp), which the test's body then checks.
#define SKIP_WITHOUT_X_SERVER(...)                                                                 \
    do {                                                                                           \
        const std::string whyNoXServer = WhyNoXServer({__VA_ARGS__});                              \
        if (!whyNoXServer.empty()) {                                                               \
            GTEST_SKIP() << whyNoXServer;                                                          \
        }                                                                                          \
    } while (false)
