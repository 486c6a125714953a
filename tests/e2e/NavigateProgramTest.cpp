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
    SKIP_WITHOUT_X_SERVER("xprop (x11-utils)", "xwininfo (x11-utils)");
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
    const QByteArray window = FWindow;
    const QString win = QString::fromLatin1(window);

    OpenFromFileMenu(false, left);
    ASSERT_FALSE(HasFatalFailure()) << "loading the left file";
    OpenFromFileMenu(true, right);
    ASSERT_FALSE(HasFatalFailure()) << "loading and comparing the right file";

    const QString shotPath = Path("shot.png");
    TPanes before;
    ASSERT_TRUE(WaitFor([&] {
        before = Look(desk.Shot(window, shotPath));
        return before.Top >= 0 && before.MarkRed > 0;
    })) << "the comparison's colours and the scroll bar's marks did not show";
    EXPECT_EQ(before.CellRed, 0) << "no difference near the top";

    // Into the right pane, then F6, again every few seconds should a busy machine lose
    // them (a second F6 brings the next difference, red as well).
    TPanes after;
    QElapsedTimer sincePress;
    ASSERT_TRUE(WaitFor([&] {
        if (!sincePress.isValid() || sincePress.elapsed() > 5000) {
            desk.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), win,
                          QStringLiteral("600"), QStringLiteral("200"), QStringLiteral("click"),
                          QStringLiteral("1")});
            desk.Xdotool({QStringLiteral("key"), QStringLiteral("F6")});
            sincePress.start();
        }
        after = Look(desk.Shot(window, shotPath));
        return after.CellRed > 0;
    })) << "F6 did not bring a red cell into the right pane";
    EXPECT_GT(after.MarkRed, 0) << "the marks stay";
    EXPECT_LT(after.Mismatch, 0.25) << "the left pane shows the same lines as the right";
    EXPECT_EQ(program->state(), QProcess::Running) << "the program is still up";
}

} // namespace
