// A real drag and drop between two processes on an X server of its own (Xvfb, no window
// manager): what the synthetic events of DropFileTargetTest cannot show is that the
// platform's drag protocol delivers a file drop to a registered area at all.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads the process's output until it holds `wanted` or `ms` milliseconds have passed.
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

// A child process that is ended when the test ends, however it ends.
struct TChild
{
    QProcess Process;

    TChild(const QString& program, const QStringList& args, const QProcessEnvironment& environment)
    {
        Process.setProcessEnvironment(environment);
        Process.start(program, args);
    }
    ~TChild()
    {
        if (Process.state() != QProcess::NotRunning) {
            Process.terminate();
            if (!Process.waitForFinished(2000)) {
                Process.kill();
                Process.waitForFinished(2000);
            }
        }
    }
    QProcess* operator->() { return &Process; }
    QProcess& operator*() { return Process; }
};

TEST(DropFileTarget, TakesARealDropFromAnotherProcessUnderXvfb)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xvfb.isEmpty() || xdotool.isEmpty()) {
        GTEST_SKIP() << "needs Xvfb and xdotool on the PATH to drive a real drag";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("ドロップ a.bin"));

    // -displayfd picks a free display and prints its number when the server is ready.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    TChild server(xvfb,
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")},
                  environment);
    QByteArray serverOutput;
    ASSERT_TRUE(WaitForOutput(*server, serverOutput, "\n", 10000))
        << "Xvfb did not start: " << server->readAllStandardError().toStdString();
    const QString display = QLatin1Char(':') + QString::fromLatin1(serverOutput.trimmed());

    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    TChild target(QString::fromUtf8(DROP_TARGET_PROGRAM),
                  {QStringLiteral("300"), QStringLiteral("0")}, environment);
    TChild source(QString::fromUtf8(DRAG_SOURCE_PROGRAM),
                  {file, QStringLiteral("0"), QStringLiteral("0")}, environment);
    QByteArray targetOutput;
    QByteArray sourceOutput;
    ASSERT_TRUE(WaitForOutput(*target, targetOutput, "ready\n", 10000))
        << target->readAllStandardError().toStdString();
    ASSERT_TRUE(WaitForOutput(*source, sourceOutput, "ready\n", 10000))
        << source->readAllStandardError().toStdString();

    // Press on the source, cross to the target in steps a drag protocol can follow, release;
    // Shift, which asks for a move, is held throughout and must not turn the copy into one.
    QStringList steps = {QStringLiteral("mousemove"), QStringLiteral("75"),
                         QStringLiteral("75"),        QStringLiteral("keydown"),
                         QStringLiteral("shift"),     QStringLiteral("mousedown"),
                         QStringLiteral("1")};
    for (int x : {90, 150, 250, 320, 380, 400}) {
        steps << QStringLiteral("sleep") << QStringLiteral("0.15") << QStringLiteral("mousemove")
              << QString::number(x) << QStringLiteral("80");
    }
    steps << QStringLiteral("sleep") << QStringLiteral("0.3") << QStringLiteral("mouseup")
          << QStringLiteral("1") << QStringLiteral("keyup") << QStringLiteral("shift");
    TChild mouse(xdotool, steps, environment);
    ASSERT_TRUE(mouse->waitForFinished(10000));
    EXPECT_EQ(mouse->exitCode(), 0) << mouse->readAllStandardError().toStdString();

    const QByteArray expected = "dropped " + QDir::toNativeSeparators(file).toUtf8() + '\n';
    ASSERT_TRUE(WaitForOutput(*target, targetOutput, expected, 10000))
        << "target said: " << targetOutput.toStdString()
        << target->readAllStandardError().toStdString()
        << "\nsource said: " << sourceOutput.toStdString()
        << source->readAllStandardOutput().toStdString()
        << source->readAllStandardError().toStdString();
    EXPECT_TRUE(target->waitForFinished(5000));
    EXPECT_EQ(target->exitCode(), 0);
    EXPECT_TRUE(source->waitForFinished(8000));
    sourceOutput += source->readAllStandardOutput();
    EXPECT_TRUE(sourceOutput.contains("action 1\n")) << "the source was told: copy";
}

} // namespace
