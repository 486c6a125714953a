#include "ChildProcess.h"

#include <QElapsedTimer>
#include <QStandardPaths>
#include <algorithm>

bool WaitForOutput(QProcess& process, QByteArray& output, const QByteArray& wanted, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!output.contains(wanted)) {
        const int left = ms - static_cast<int>(waited.elapsed());
        if (left <= 0 || process.state() == QProcess::NotRunning) {
            output += process.readAllStandardOutput();
            return output.contains(wanted);
        }
        process.waitForReadyRead(std::min(left, 100));
        output += process.readAllStandardOutput();
    }
    return true;
}

TChild::TChild(const QString& program, const QStringList& args,
               const QProcessEnvironment& environment)
{
    Process.setProcessEnvironment(environment);
    Process.start(program, args);
}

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

namespace {
QString XvfbProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
}
} // namespace

// -displayfd picks a free display and prints its number when the server is ready.
TXvfb::TXvfb(const QString& screen)
    : FServer(XvfbProgram().isEmpty() ? QStringLiteral("/nonexistent/Xvfb") : XvfbProgram(),
              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
               QStringLiteral("0"), screen, QStringLiteral("-nolisten"), QStringLiteral("tcp")},
              QProcessEnvironment::systemEnvironment())
{
    if (XvfbProgram().isEmpty()) {
        FError = QStringLiteral("Xvfb is not installed");
        return;
    }
    QByteArray output;
    if (!WaitForOutput(*FServer, output, "\n", 10000)) {
        FError = QStringLiteral("Xvfb did not start: ") +
                 QString::fromLocal8Bit(FServer->readAllStandardError());
        return;
    }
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
