/*
 * Runs helper programs for the tests and collects what they print, with a time limit on each wait.
 * A test first asks WhyNoXServer whether the tools are there, then starts a TXvfb and hands its
 * Environment to each TChild, so that the children open their windows on that private display.
 * WaitForOutput keeps test and child in step by waiting for an agreed text. RunToEnd is for
 * programs that end by themselves.
 */
#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <algorithm>
#include <vector>

// Output is only ever added to, so text found by an earlier call still counts: a caller who reuses
// the buffer must wait for something not yet in it, or the call returns at once.
bool WaitForOutput(QProcess& process, QByteArray& output, const QByteArray& wanted, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(wanted)) {
        const int left = ms - static_cast<int>(waited.elapsed());
        if (left <= 0 || process.state() == QProcess::NotRunning) {
            // One last read picks up what arrived just before the child ended or the time ran out.
            output += process.readAllStandardOutput();
            return output.contains(wanted);
        }
        // Waits in slices of at most 100 ms, so that the child's state and the time left are
        // looked at again; with 30 ms left it waits 30.
        process.waitForReadyRead(std::min(left, 100));
        output += process.readAllStandardOutput();
    }
    return true;
}

TChild::TChild(const QString& program, const QStringList& args,
               const QProcessEnvironment& environment)
{
    // Has to come before the start, since a running process keeps the environment it was given.
    Process.setProcessEnvironment(environment);
    Process.start(program, args);
}

// Asks the child to end and kills it if it has not within two seconds, so a test that returns
// early leaves no process behind.
TChild::~TChild()
{
    if (Process.state() != QProcess::NotRunning) {
        Process.terminate();
        if (!Process.waitForFinished(2000)) {
            Process.kill();
            Process.waitForFinished(2000);
        }
    }
}

QString Tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

std::string WhyNoXServer(std::initializer_list<const char*> tools)
{
#ifdef _WIN32
    static_cast<void>(tools);
    return "drives an X server, which Windows does not have";
#else
    std::vector<std::string> missing;
    const auto check = [&missing](const std::string& entry) {
        // Only the first word is looked up; anything after a space is kept for the message.
        // Without a space, find gives npos and the whole entry is the name.
        if (Tool(entry.substr(0, entry.find(' ')).c_str()).isEmpty()) {
            missing.push_back(entry);
        }
    };
    check("Xvfb");
    for (const char* tool : tools) {
        check(tool);
    }
    std::string why;
    for (std::size_t i = 0; i < missing.size(); ++i) {
        // Three missing entries a, b and c read "needs a, b and c"; two read "needs a and b".
        why += (i == 0 ? "needs " : i + 1 < missing.size() ? ", " : " and ") + missing[i];
    }
    return missing.empty() ? why : why + " on the PATH";
#endif
}

// -displayfd picks a free display and prints its number when the server is ready.
TXvfb::TXvfb(const QString& screen)
    : FServer(Tool("Xvfb").isEmpty() ? QStringLiteral("/nonexistent/Xvfb") : Tool("Xvfb"),
              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
               QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")},
              QProcessEnvironment::systemEnvironment())
{
    // On each failure FDisplay stays empty and FError says why, which is what a test checks before
    // using the server.
    if (Tool("Xvfb").isEmpty()) {
        FError = QStringLiteral("Xvfb is not installed");
        return;
    }
    QByteArray output;
    if (!WaitForOutput(*FServer, output, "\n", 10000)) {
        FError = QStringLiteral("Xvfb did not start: ") +
                 QString::fromLocal8Bit(FServer->readAllStandardError());
        return;
    }
    // The server prints the bare number and a newline: "99\n" becomes ":99".
    FDisplay = QLatin1Char(':') + QString::fromLatin1(output.trimmed());
}

QProcessEnvironment TXvfb::Environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), FDisplay);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

TRun RunToEnd(const QString& program, const QStringList& args, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    TRun run;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        // Records a failure without stopping the test; the caller gets a TRun with nothing filled
        // in.
        ADD_FAILURE() << program.toStdString() << " did not end";
        return run;
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << program.toStdString();
    run.Exit = p.exitCode();
    run.Out = p.readAllStandardOutput();
    run.Err = p.readAllStandardError();
    return run;
}
