// A real drag and drop between two processes on an X server of its own (Xvfb, no window
// manager): what the synthetic events of DropFileTargetTest cannot show is that the
// platform's drag protocol delivers a file drop to a registered area at all.
#include "ChildProcess.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(DropFileTarget, TakesARealDropFromAnotherProcessUnderXvfb)
{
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
    ASSERT_TRUE(WaitForOutput(*target, targetOutput, "ready\n", 30000))
        << "step: the target window did not come up; "
        << target->readAllStandardError().toStdString();
    ASSERT_TRUE(WaitForOutput(*source, sourceOutput, "ready\n", 30000))
        << "step: the source window did not come up; "
        << source->readAllStandardError().toStdString();
    const auto mouse = [&](const QStringList& steps) {
        TChild run(xdotool, steps, environment);
        return run->waitForFinished(30000) && run->exitCode() == 0;
    };

    // Press on the source; Shift, which asks for a move, is held throughout and must not
    // turn the copy into one.
    ASSERT_TRUE(mouse({QStringLiteral("mousemove"), QStringLiteral("75"), QStringLiteral("75"),
                       QStringLiteral("keydown"), QStringLiteral("shift"),
                       QStringLiteral("mousedown"), QStringLiteral("1")}));
    ASSERT_TRUE(WaitForOutput(*source, sourceOutput, "dragging\n", 30000))
        << "step: the press did not start a drag; the source said: " << sourceOutput.toStdString();
    // Cross to the target in steps a drag protocol can follow, and on over it until the
    // target has seen the drag: only then is a release a drop.
    QStringList steps;
    for (int x : {90, 150, 250, 320, 380, 400}) {
        steps << QStringLiteral("mousemove") << QString::number(x) << QStringLiteral("80")
              << QStringLiteral("sleep") << QStringLiteral("0.15");
    }
    ASSERT_TRUE(mouse(steps));
    bool over = false;
    for (int i = 0; i < 60 && !over; ++i) {
        over = WaitForOutput(*target, targetOutput, "over\n", 500);
        if (!over) {
            mouse({QStringLiteral("mousemove"), QString::number(396 + i % 2 * 4),
                   QStringLiteral("80")});
        }
    }
    ASSERT_TRUE(over) << "step: the drag never reached the target; it said: "
                      << targetOutput.toStdString()
                      << "\nsource said: " << sourceOutput.toStdString();
    EXPECT_TRUE(mouse({QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("keyup"),
                       QStringLiteral("shift")}));

    const QByteArray expected = "dropped " + QDir::toNativeSeparators(file).toUtf8() + '\n';
    ASSERT_TRUE(WaitForOutput(*target, targetOutput, expected, 30000))
        << "step: the drop did not reach the target; target said: " << targetOutput.toStdString()
        << target->readAllStandardError().toStdString()
        << "\nsource said: " << sourceOutput.toStdString()
        << source->readAllStandardOutput().toStdString()
        << source->readAllStandardError().toStdString();
    EXPECT_TRUE(target->waitForFinished(30000)) << "step: the target did not finish";
    EXPECT_EQ(target->exitCode(), 0) << target->readAllStandardError().toStdString();
    EXPECT_TRUE(source->waitForFinished(30000)) << "step: the source did not finish";
    sourceOutput += source->readAllStandardOutput();
    EXPECT_TRUE(sourceOutput.contains("action 1\n")) << "the source was told: copy";
}

} // namespace
