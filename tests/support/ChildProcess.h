// Child processes for tests that drive real programs on an X server of their own.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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
