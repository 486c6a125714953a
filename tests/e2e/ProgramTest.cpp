// The real program on an Xvfb display, driven by the keyboard as a person would:
// open a left and a right file through the File menu, then look at the window.
#include "ProgramDesk.h"

#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>

namespace {

struct TColours
{
    int Red = 0;
    int Blue = 0;
};

// Red and blue text pixels in the right half of a screenshot.
TColours CountColours(const QImage& shot)
{
    TColours c;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = shot.width() / 2; x < shot.width(); ++x) {
            c.Red += IsRed(shot.pixel(x, y)) ? 1 : 0;
            c.Blue += IsBlue(shot.pixel(x, y)) ? 1 : 0;
        }
    }
    return c;
}

// Dark pixels in the middle of the left pane, where a dump's text stands once loaded.
int DarkPixelsInTheLeftPane(const QImage& shot)
{
    int dark = 0;
    for (int y = shot.height() / 4; y < shot.height() * 3 / 5; ++y) {
        for (int x = 10; x < shot.width() / 2 - 10; ++x) {
            const QRgb p = shot.pixel(x, y);
            dark += qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80 ? 1 : 0;
        }
    }
    return dark;
}

using Program = ProgramOnDesk;

TEST_F(Program, OpensTwoFilesFromTheFileMenuAndShowsTheirDifferences)
{
    SKIP_WITHOUT_X_SERVER("xprop (x11-utils)", "xwininfo (x11-utils)");
    const QString left = Path("left.bin");
    const QString right = Path("right.bin");
    QByteArray bytes = PatternBytes(600, 11);
    WriteFile(left, bytes);
    bytes[0x15] = static_cast<char>(bytes[0x15] ^ 0xFF);
    bytes[333] = static_cast<char>(bytes[333] ^ 0x01);
    WriteFile(right, bytes.left(560));

    Start({});
    ASSERT_FALSE(HasFatalFailure());
    const TDesk& desk = *FDesk;
    const QByteArray window = FWindow;
    const auto xdotool = [&](const QStringList& args) { return desk.Xdotool(args); };
    EXPECT_EQ(xdotool({QStringLiteral("getwindowname"), QString::fromLatin1(window)}),
              QStringLiteral("ラビッカ Ver.0.5").toUtf8());

    // The program's visible windows of which `tool` with `args` and the window's id says
    // `what`.
    const auto windowsWhere = [&](const QString& tool, const QStringList& args,
                                  const QByteArray& what) {
        QByteArrayList found;
        const QByteArray ids = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--class"), QStringLiteral("Quorvel")});
        for (const QByteArray& id : ids.split('\n')) {
            if (!id.isEmpty() &&
                desk.Run(tool, QStringList{QStringLiteral("-id"), QString::fromLatin1(id)} + args)
                    .contains(what)) {
                found.append(id);
            }
        }
        return found;
    };
    const auto dialogs = [&] {
        return windowsWhere(Tool("xprop"), {QStringLiteral("_NET_WM_WINDOW_TYPE")},
                            "_NET_WM_WINDOW_TYPE_DIALOG");
    };
    // A menu is the one kind of window the program shows past the window manager.
    const auto menus = [&] {
        return windowsWhere(Tool("xwininfo"), {QStringLiteral("-all")},
                            "Override Redirect State: yes");
    };
    const auto focused = [&] { return xdotool({QStringLiteral("getwindowfocus")}); };

    // File menu, first or second command, then the file's name into the open dialog; each
    // key waits for the window that it is meant for. With no window manager the focus falls
    // to the root window when a dialog closes, and on a busy machine keys pressed as the
    // menu opens can reach the pane instead, so each try starts from a closed menu and the
    // focused main window (given back as a click would), waits for the menu to stay open, and
    // counts as lost when no dialog follows its command: the menu is then opened anew, so
    // that a second Down never picks another command. What each try saw goes into the
    // failure's message.
    const auto open = [&](bool second, const QString& path) {
        const char* which = second ? "right" : "left";
        QElapsedTimer clock;
        clock.start();
        std::string seen;
        const auto note = [&](const std::string& what) {
            seen += "\n  " + std::to_string(clock.elapsed()) + " ms: " + what;
        };
        const auto key = [&](const char* keys) {
            xdotool(QStringList{QStringLiteral("key")} +
                    QString::fromLatin1(keys).split(QLatin1Char(' ')));
            note(std::string("pressed ") + keys);
        };
        QByteArray dialog;
        const auto dialogUp = [&] {
            const QByteArrayList shown = dialogs();
            dialog = shown.isEmpty() ? QByteArray() : shown.first();
            return !dialog.isEmpty();
        };
        while (clock.elapsed() < 60000 && dialog.isEmpty()) {
            if (!menus().isEmpty()) {
                key("Escape");
                WaitUntil([&] { return menus().isEmpty(); }, 5000);
            }
            if (focused() != window) {
                note("focus on " + focused().toStdString() + ", given to the main window");
                xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                         QString::fromLatin1(window)});
                WaitUntil([&] { return focused() == window; }, 5000);
            }
            key("alt+f");
            // Open in two polls 300 ms apart: the menu has settled and holds the keyboard.
            int openPolls = 0;
            if (!WaitUntil(
                    [&] {
                        openPolls = menus().isEmpty() ? 0 : openPolls + 1;
                        return openPolls >= 2;
                    },
                    5000, 300)) {
                note("the menu did not stay open");
                continue;
            }
            key(second ? "Down Return" : "o");
            if (!WaitUntil(dialogUp, 5000)) {
                note(menus().isEmpty() ? "the menu closed without a dialog"
                                       : "the menu stayed open");
            }
        }
        ASSERT_FALSE(dialog.isEmpty())
            << "step (" << which
            << "): the open dialog did not appear; what the tries saw:" << seen;
        ASSERT_TRUE(WaitUntil([&] { return focused() == dialog; }))
            << "step (" << which << "): the open dialog did not get the focus";
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        // The dialog goes, the load's dialog comes and goes: no dialog is left.
        ASSERT_TRUE(WaitUntil([&] { return dialogs().isEmpty(); }))
            << "step (" << which << "): the open dialog or the load's dialog stayed";
    };
    open(false, left);
    if (HasFatalFailure()) {
        return;
    }
    // The load has ended when the left pane shows its dump (dark text on white).
    const QString shotPath = Path("shot.png");
    const auto shot = [&] { return desk.Shot(window, shotPath); };
    ASSERT_TRUE(WaitUntil([&] { return DarkPixelsInTheLeftPane(shot()) > 100; }))
        << "step: the left pane did not show the left file's dump";
    open(true, right);
    if (HasFatalFailure()) {
        return;
    }

    TColours colours;
    const bool coloured = WaitUntil([&] {
        colours = CountColours(shot());
        return colours.Red > 20 && colours.Blue > 0;
    });
    EXPECT_TRUE(coloured) << "step: the right pane was not coloured";
    EXPECT_GT(colours.Red, 20) << "red cells in the right pane";
    EXPECT_GT(colours.Blue, 20 * colours.Red / 10) << "mostly blue";
    EXPECT_EQ((*FProgram)->state(), QProcess::Running) << "the program is still up";
}

} // namespace
