// A real drag and drop between two processes on an X server of its own (Xvfb, no window
// manager): what the synthetic events of DropFileTargetTest cannot show is that the
// platform's drag protocol delivers a file drop to a registered area at all.
#include "ChildProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DropFileTarget, TakesARealDropFromAnotherProcessUnderXvfb)
{
#ifdef _WIN32
    GTEST_SKIP() << "drives an X server, which Windows does not have";
#endif
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || xdotool.isEmpty()) {
        GTEST_SKIP() << "needs Xvfb and xdotool on the PATH to drive a real drag";
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("ドロップ a.bin"));

    TXvfb server;
    ASSERT_FALSE(server.Display().isEmpty()) << server.Error().toStdString();
    const QProcessEnvironment environment = server.Environment();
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
    EXPECT_EQ(target->exitCode(), 0) << target->readAllStandardError().toStdString();
    EXPECT_TRUE(source->waitForFinished(8000));
    sourceOutput += source->readAllStandardOutput();
    EXPECT_TRUE(sourceOutput.contains("action 1\n")) << "the source was told: copy";
}

} // namespace
