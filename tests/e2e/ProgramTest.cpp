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
    // key waits for the window that it is meant for.
    const auto open = [&](bool second, const QString& path) {
        const char* which = second ? "right" : "left";
        xdotool(
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(window)});
        ASSERT_TRUE(WaitUntil([&] { return focused() == window; }))
            << "step (" << which << "): the main window did not get the focus";
        // Pressed again every few seconds should a press be lost.
        QElapsedTimer sincePress;
        ASSERT_TRUE(WaitUntil([&] {
            if (!menus().isEmpty()) {
                return true;
            }
            if (!sincePress.isValid() || sincePress.elapsed() > 5000) {
                xdotool({QStringLiteral("key"), QStringLiteral("alt+f")});
                sincePress.start();
            }
            return false;
        })) << "step ("
            << which << "): the File menu did not open";
        // The command from the open menu. A press that a busy machine loses (the menu shown
        // but not yet holding the keyboard) is made again: the menu closed and opened anew,
        // so that a second Down never picks another command. Each key waits for what it
        // should bring (the menu, its closing, the dialog) for 5 s before the next.
        enum class TNext
        {
            Command,
            Close,
            Open
        };
        TNext next = TNext::Command;
        QElapsedTimer sinceKey;
        QByteArray dialog;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const QByteArrayList shown = dialogs();
                dialog = shown.isEmpty() ? QByteArray() : shown.first();
                if (!dialog.isEmpty()) {
                    return focused() == dialog;
                }
                const bool menuOpen = !menus().isEmpty();
                const bool waited = !sinceKey.isValid() || sinceKey.elapsed() > 5000;
                const auto press = [&](std::initializer_list<const char*> keys) {
                    QStringList args{QStringLiteral("key")};
                    for (const char* key : keys) {
                        args << QString::fromLatin1(key);
                    }
                    xdotool(args);
                    sinceKey.start();
                };
                switch (next) {
                case TNext::Command:
                    if (menuOpen) {
                        second ? press({"Down", "Return"}) : press({"o"});
                        next = TNext::Close;
                    } else if (waited) {
                        press({"alt+f"});
                    }
                    break;
                case TNext::Close:
                    // A menu that closed took the command: the dialog is on its way.
                    if (menuOpen && waited) {
                        press({"Escape"});
                        next = TNext::Open;
                    }
                    break;
                case TNext::Open:
                    if (!menuOpen) {
                        press({"alt+f"});
                        next = TNext::Command;
                    } else if (waited) {
                        press({"Escape"});
                    }
                    break;
                }
                return false;
            },
            60000))
            << "step (" << which << "): the open dialog did not appear with the focus";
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
