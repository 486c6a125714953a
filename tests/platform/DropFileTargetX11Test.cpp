// A real drag and drop between two processes on an X server of its own (Xvfb, no window
// manager): what the synthetic events of DropFileTargetTest cannot show is that the
// platform's drag protocol delivers a file drop to a registered area at all, and that the
// dragging program is let go before what the drop starts has ended.
#include "ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The two programs on their own X server, and a drag of File (in a folder of its own)
// from the source to the target with Shift held. With `hold`, the target's handler holds
// until the file Release exists.
class TRealDrag
{
public:
    TRealDrag(const QString& name, bool hold)
        : File(FFolder.filePath(name)), Release(FFolder.filePath(QStringLiteral("release"))),
          FHold(hold)
    {}

    // Starts the programs and runs the drag up to the release over the target; skips the
    // test where that cannot be done and fails it at the step that went wrong.
    void DragAndRelease()
    {
        SKIP_WITHOUT_X_SERVER("xdotool");
        FXdotool = Tool("xdotool");
        ASSERT_TRUE(FFolder.isValid());
        FServer = std::make_unique<TXvfb>();
        ASSERT_FALSE(FServer->Display().isEmpty()) << FServer->Error().toStdString();
        FEnvironment = FServer->Environment();
        QStringList targetArgs{QStringLiteral("300"), QStringLiteral("0")};
        if (FHold) {
            targetArgs << Release;
        }
        Target = std::make_unique<TChild>(QString::fromUtf8(DROP_TARGET_PROGRAM), targetArgs,
                                          FEnvironment);
        Source = std::make_unique<TChild>(
            QString::fromUtf8(DRAG_SOURCE_PROGRAM),
            QStringList{File, QStringLiteral("0"), QStringLiteral("0")}, FEnvironment);
        ASSERT_TRUE(WaitForOutput(**Target, TargetOutput, "ready\n", 30000))
            << "step: the target window did not come up; "
            << (*Target)->readAllStandardError().toStdString();
        ASSERT_TRUE(WaitForOutput(**Source, SourceOutput, "ready\n", 30000))
            << "step: the source window did not come up; "
            << (*Source)->readAllStandardError().toStdString();
        // Press on the source; Shift, which asks for a move, is held throughout and must
        // not turn the copy into one.
        ASSERT_TRUE(Mouse({QStringLiteral("mousemove"), QStringLiteral("75"), QStringLiteral("75"),
                           QStringLiteral("keydown"), QStringLiteral("shift"),
                           QStringLiteral("mousedown"), QStringLiteral("1")}));
        ASSERT_TRUE(WaitForOutput(**Source, SourceOutput, "dragging\n", 30000))
            << "step: the press did not start a drag; the source said: "
            << SourceOutput.toStdString();
        // Cross to the target in steps a drag protocol can follow, and on over it until
        // the target has seen the drag: only then is a release a drop.
        QStringList steps;
        for (int x : {90, 150, 250, 320, 380, 400}) {
            steps << QStringLiteral("mousemove") << QString::number(x) << QStringLiteral("80")
                  << QStringLiteral("sleep") << QStringLiteral("0.15");
        }
        ASSERT_TRUE(Mouse(steps));
        bool over = false;
        for (int i = 0; i < 60 && !over; ++i) {
            over = WaitForOutput(**Target, TargetOutput, "over\n", 500);
            if (!over) {
                Mouse({QStringLiteral("mousemove"), QString::number(396 + i % 2 * 4),
                       QStringLiteral("80")});
            }
        }
        ASSERT_TRUE(over) << "step: the drag never reached the target; it said: "
                          << TargetOutput.toStdString()
                          << "\nsource said: " << SourceOutput.toStdString();
        EXPECT_TRUE(Mouse({QStringLiteral("mouseup"), QStringLiteral("1"), QStringLiteral("keyup"),
                           QStringLiteral("shift")}));
    }

    std::string Said()
    {
        return "target said: " + TargetOutput.toStdString() +
               (*Target)->readAllStandardError().toStdString() +
               "\nsource said: " + SourceOutput.toStdString() +
               (*Source)->readAllStandardError().toStdString();
    }

private:
    // First made, last gone: the programs end before their server and their folder.
    QTemporaryDir FFolder;
    std::unique_ptr<TXvfb> FServer;

public:
    const QString File;
    const QString Release;
    std::unique_ptr<TChild> Target;
    std::unique_ptr<TChild> Source;
    QByteArray TargetOutput;
    QByteArray SourceOutput;

private:
    bool Mouse(const QStringList& steps)
    {
        TChild run(FXdotool, steps, FEnvironment);
        return run->waitForFinished(30000) && run->exitCode() == 0;
    }

    bool FHold;
    QString FXdotool;
    QProcessEnvironment FEnvironment;
};

TEST(DropFileTarget, TakesARealDropFromAnotherProcessUnderXvfb)
{
    TRealDrag drag(QStringLiteral("ドロップ a.bin"), false);
    drag.DragAndRelease();
    if (testing::Test::HasFatalFailure() || testing::Test::IsSkipped()) {
        return;
    }

    const QByteArray expected = "dropped " + QDir::toNativeSeparators(drag.File).toUtf8() + '\n';
    ASSERT_TRUE(WaitForOutput(**drag.Target, drag.TargetOutput, expected, 30000))
        << "step: the drop did not reach the target; " << drag.Said();
    EXPECT_TRUE((*drag.Target)->waitForFinished(30000)) << "step: the target did not finish";
    EXPECT_EQ((*drag.Target)->exitCode(), 0)
        << (*drag.Target)->readAllStandardError().toStdString();
    EXPECT_TRUE((*drag.Source)->waitForFinished(30000)) << "step: the source did not finish";
    drag.SourceOutput += (*drag.Source)->readAllStandardOutput();
    EXPECT_TRUE(drag.SourceOutput.contains("action 1\n")) << "the source was told: copy";
}

TEST(DropFileTarget, LetsTheDraggingProgramGoWhileTheDropsWorkRuns)
{
    TRealDrag drag(QStringLiteral("held.bin"), true);
    drag.DragAndRelease();
    if (testing::Test::HasFatalFailure() || testing::Test::IsSkipped()) {
        return;
    }

    // The handler runs on, as a long load would, until the test lets it end.
    ASSERT_TRUE(WaitForOutput(**drag.Target, drag.TargetOutput, "holding\n", 30000))
        << "step: the drop's handler did not start; " << drag.Said();
    EXPECT_TRUE(WaitForOutput(**drag.Source, drag.SourceOutput, "finished\n", 30000))
        << "the dragging program still waits for the drop to be answered; " << drag.Said();
    EXPECT_FALSE(drag.TargetOutput.contains("released")) << "the handler had already ended";

    QFile flag(drag.Release);
    ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
    flag.close();
    EXPECT_TRUE(WaitForOutput(**drag.Target, drag.TargetOutput, "released\n", 30000))
        << drag.Said();
    EXPECT_TRUE((*drag.Target)->waitForFinished(30000)) << "step: the target did not finish";
}

} // namespace
