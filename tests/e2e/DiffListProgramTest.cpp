// The real program on an Xvfb display, started with a pair whose right file has one byte
// inserted far down: Ctrl+L opens the list of differences, Enter chooses its row, and a
// screenshot shows both panes at the insertion with the same bytes on the same rows
// above it. Every step waits for what it needs to see, never for a fixed time.
#include "ProgramDesk.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

namespace {

using ProgramDiffList = ProgramOnDesk;

TEST_F(ProgramDiffList, CtrlLListsTheInsertionAndItsRowBringsBothPanesThere)
{
    const QStringList pair = MakePair([](QByteArray& bytes) {
        constexpr int kAt = 9000 * 16 + 7;
        char extra = 0x5A;
        while (extra == bytes[kAt - 1] || extra == bytes[kAt]) {
            ++extra; // a byte unlike both neighbours, so the insertion has one place
        }
        bytes.insert(kAt, extra);
    });

    // Named on the command line: loaded and compared as the open commands would.
    Start(pair);
    ASSERT_FALSE(HasFatalFailure());
    const TDesk& desk = *FDesk;
    const QByteArray window = FWindow;
    const QString win = QString::fromLatin1(window);
    const QString shotPath = Path("shot.png");
    const QByteArray list = OpenListByKey();
    ASSERT_FALSE(list.isEmpty());

    // Enter on the list's first row, again until the list is ready and the panes move;
    // the windows apart, so that the screenshot of the main window shows its panes whole.
    TPanes after;
    ASSERT_TRUE(WaitFor([&] {
        desk.Xdotool({QStringLiteral("windowmove"), win, QStringLiteral("0"), QStringLiteral("0")});
        desk.Xdotool({QStringLiteral("windowmove"), QString::fromLatin1(list), QStringLiteral("0"),
                      QStringLiteral("620")});
        desk.Xdotool({QStringLiteral("windowfocus"), QString::fromLatin1(list)});
        desk.Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        after = Look(desk.Shot(window, shotPath), true);
        return after.CellRed > 0 && after.Top >= 0;
    })) << "choosing the row did not bring the insertion, and the agreeing lines above it, "
           "into the right pane";
    EXPECT_LT(after.Mismatch, 0.25) << "the left pane shows the same bytes as the right";
    EXPECT_EQ((*FProgram)->state(), QProcess::Running) << "the program is still up";
}

} // namespace
