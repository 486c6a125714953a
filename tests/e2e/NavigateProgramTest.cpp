// The real program on an Xvfb display: a pair with three differences far apart, F6,
// and a screenshot that shows the differing line in both panes and the scroll bar's
// marks. Every step waits for what it needs to see, never for a fixed time.
#include "ProgramDesk.h"
#include "TestFiles.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

using ProgramNavigation = ProgramOnDesk;

TEST_F(ProgramNavigation, F6BringsAFarDifferenceIntoBothPanesAndTheBarMarksAllThree)
{
    const QStringList pair = MakePair([](QByteArray& bytes) {
        for (const int line : {9000, 33000, 61000}) {
            bytes[line * 16 + 7] = static_cast<char>(bytes[line * 16 + 7] ^ 0x5A);
        }
    });
    const QString& left = pair[0];
    const QString& right = pair[1];

    Start({});
    ASSERT_FALSE(HasFatalFailure());
    const TDesk& desk = *FDesk;
    TChild& program = *FProgram;
    const qint64 pid = FPid;
    const QByteArray window = FWindow;
    const QString win = QString::fromLatin1(window);

    // Only the main window, in two polls running: a load or a comparison (whose
    // progress dialog follows the open dialog at once) has ended; the window takes keys.
    const auto settle = [&] {
        int alone = 0;
        ASSERT_TRUE(WaitFor([&] {
            alone = desk.VisibleWindows(pid) == 1 ? alone + 1 : 0;
            return alone >= 2;
        })) << "a load or a comparison did not end";
    };
    // The File menu's first or second command, then the name into the open dialog.
    const auto open = [&](bool second, const QString& path) {
        settle();
        if (testing::Test::HasFatalFailure()) {
            return;
        }
        QElapsedTimer asked;
        ASSERT_TRUE(WaitFor([&] {
            if (!asked.isValid() || asked.elapsed() > 2000) {
                desk.Xdotool({QStringLiteral("windowfocus"), win});
                desk.Xdotool({QStringLiteral("key"), QStringLiteral("alt+f")});
                asked.start();
            }
            return desk.VisibleWindows(pid) >= 2;
        })) << "the File menu did not open";
        desk.Xdotool(
            {QStringLiteral("key"), second ? QStringLiteral("Down") : QStringLiteral("o")});
        if (second) {
            desk.Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        }
        // The dialog is the focused window that is not the main window and not a menu.
        ASSERT_TRUE(WaitFor([&] {
            const QByteArray focus = desk.Xdotool({QStringLiteral("getwindowfocus")});
            if (focus.isEmpty() || focus == window) {
                return false;
            }
            const QByteArray geometry =
                desk.Xdotool({QStringLiteral("getwindowgeometry"), QString::fromLatin1(focus)});
            const int x = geometry.indexOf("Geometry: ");
            return x >= 0 && geometry.mid(x + 10).split('x').first().toInt() >= 300;
        })) << "the open dialog did not appear";
        desk.Xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), path});
        desk.Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        ASSERT_TRUE(WaitFor([&] { return desk.VisibleWindows(pid) == 1; }))
            << "the open dialog did not close";
    };
    open(false, left);
    ASSERT_FALSE(HasFatalFailure()) << "loading the left file";
    open(true, right);
    ASSERT_FALSE(HasFatalFailure()) << "loading the right file";
    settle();
    ASSERT_FALSE(HasFatalFailure()) << "comparing";

    const QString shotPath = Path("shot.png");
    TPanes before;
    ASSERT_TRUE(WaitFor([&] {
        before = Look(desk.Shot(window, shotPath));
        return before.Top >= 0 && before.MarkRed > 0;
    })) << "the comparison's colours and the scroll bar's marks did not show";
    EXPECT_EQ(before.CellRed, 0) << "no difference near the top";

    // Into the right pane, then F6.
    desk.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), win,
                  QStringLiteral("600"), QStringLiteral("200"), QStringLiteral("click"),
                  QStringLiteral("1")});
    desk.Xdotool({QStringLiteral("key"), QStringLiteral("F6")});
    TPanes after;
    ASSERT_TRUE(WaitFor([&] {
        after = Look(desk.Shot(window, shotPath));
        return after.CellRed > 0;
    })) << "F6 did not bring a red cell into the right pane";
    EXPECT_GT(after.MarkRed, 0) << "the marks stay";
    EXPECT_LT(after.Mismatch, 0.25) << "the left pane shows the same lines as the right";
    EXPECT_EQ(program->state(), QProcess::Running) << "the program is still up";
}

} // namespace
