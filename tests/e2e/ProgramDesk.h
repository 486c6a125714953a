// For tests that drive the real program on an Xvfb display and look at its panes in
// screenshots: the desk's tools, waits with a long deadline, and what a screenshot of
// the main window shows of the two panes.
#pragma once

#include "TestFiles.h"
#include "XTools.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

inline constexpr int kDeskDeadlineMs = 40000;

// Polls until the condition holds or the deadline passes. The polls stand apart far
// enough that "the same in two polls" means settled.
inline bool WaitFor(const std::function<bool()>& condition)
{
    return WaitUntil(condition, kDeskDeadlineMs, 150);
}

class TDesk
{
public:
    explicit TDesk(QProcessEnvironment env) : FEnv(std::move(env)) {}

    QByteArray Run(const QString& program, const QStringList& args) const
    {
        return RunTool(program, args, FEnv).trimmed();
    }
    QByteArray Xdotool(const QStringList& args) const { return Run(FXdotool, args); }
    QImage Shot(const QByteArray& window, const QString& path) const
    {
        Run(FImport, {QStringLiteral("-window"), QString::fromLatin1(window), path});
        return QImage(path).convertToFormat(QImage::Format_RGB32);
    }
    // The program's windows that are on screen (the main window, menus, dialogs).
    int VisibleWindows(qint64 pid) const
    {
        const QByteArray out = Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--pid"), QString::number(pid)});
        return out.isEmpty() ? 0 : static_cast<int>(out.count('\n')) + 1;
    }
    // The first visible window whose name holds `name`, or nothing.
    QByteArray FindWindow(const QString& name) const
    {
        return Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), name})
            .split('\n')
            .first();
    }

private:
    QProcessEnvironment FEnv;
    QString FXdotool = Tool("xdotool");
    QString FImport = Tool("import");
};

inline bool IsRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
inline bool IsBlue(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
}
inline bool IsInk(QRgb p)
{
    return std::min({qRed(p), qGreen(p), qBlue(p)}) < 110;
}

// What a screenshot of the main window shows of the panes.
struct TPanes
{
    int CellRed = 0; // red text in the right pane
    int MarkRed = 0; // red along the right pane's scroll bar
    int Top = -1;    // the rows that the right pane's blue text spans
    int Bottom = -1;
    // Of the ink in the left pane's text, the part that differs from the right pane's
    // at the same place: small when both show the same lines.
    double Mismatch = 1.0;
};

// aboveRed: the blue rows above the first red cell alone (for a pair whose right pane is
// red from some line on), rather than all rows with blue text.
inline TPanes Look(const QImage& shot, bool aboveRed = false)
{
    TPanes seen;
    int firstRed = -1;
    const int w = shot.width();
    const int barFrom = w - 24; // the right pane's scroll bar lies along the window's edge
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = w / 4; x < w; ++x) {
            const QRgb p = shot.pixel(x, y);
            if (IsRed(p)) {
                ++(x >= barFrom ? seen.MarkRed : seen.CellRed);
                firstRed = firstRed < 0 && x < barFrom ? y : firstRed;
            } else if (x < barFrom && IsBlue(p)) {
                seen.Top = seen.Top < 0 ? y : seen.Top;
                seen.Bottom = y;
            }
        }
    }
    if (aboveRed && firstRed > seen.Top) {
        seen.Bottom = std::min(seen.Bottom, firstRed - 1);
    }
    if (seen.Top < 0) {
        return seen;
    }
    // The first column of text in the left pane: ink in some rows but not in nearly
    // all, as a frame's line would have. In the right pane: the first blue column.
    int left = -1;
    for (int x = 0; x < w / 2 && left < 0; ++x) {
        int rows = 0;
        for (int y = seen.Top; y <= seen.Bottom; ++y) {
            rows += IsInk(shot.pixel(x, y)) ? 1 : 0;
        }
        left = rows > 0 && rows < (seen.Bottom - seen.Top) * 9 / 10 ? x : -1;
    }
    int right = -1;
    for (int x = w / 4; x < barFrom && right < 0; ++x) {
        for (int y = seen.Top; y <= seen.Bottom && right < 0; ++y) {
            right = IsBlue(shot.pixel(x, y)) ? x : -1;
        }
    }
    if (left < 0 || right < 0) {
        return seen;
    }
    // The two edges are found from different colours, so allow them a pixel or two.
    for (int shift = -3; shift <= 3; ++shift) {
        int ink = 0;
        int differ = 0;
        for (int y = seen.Top; y <= seen.Bottom; ++y) {
            for (int dx = 3; dx < 300; ++dx) {
                const bool l = IsInk(shot.pixel(left + dx, y));
                const bool r = IsInk(shot.pixel(right + shift + dx, y));
                ink += l ? 1 : 0;
                differ += l != r ? 1 : 0;
            }
        }
        if (ink > 0) {
            seen.Mismatch = std::min(seen.Mismatch, static_cast<double>(differ) / ink);
        }
    }
    return seen;
}

// The program on an Xvfb display of its own, and its files in a folder of the test's.
// SetUp skips the test where there is no X server or no tools to drive it.
class ProgramOnDesk : public testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_X_SERVER("xdotool", "import (imagemagick)");
        FServer = std::make_unique<TXvfb>(QStringLiteral("1280x1024x24"));
        ASSERT_FALSE(FServer->Display().isEmpty()) << FServer->Error().toStdString();
        FDesk = std::make_unique<TDesk>(FServer->Environment());
    }

    // Starts the program with these arguments and waits for its main window.
    void Start(const QStringList& args)
    {
        FProgram = std::make_unique<TChild>(QString::fromUtf8(QUORVEL_PROGRAM), args,
                                            FServer->Environment());
        TChild& program = *FProgram;
        ASSERT_TRUE(program->waitForStarted(10000));
        FPid = program->processId();
        ASSERT_TRUE(WaitFor([&] {
            FWindow = FDesk->FindWindow(QStringLiteral("Ver.0.5"));
            return !FWindow.isEmpty();
        })) << "the main window did not appear; the program is "
            << (program->state() == QProcess::NotRunning
                    ? "gone, exit code " + std::to_string(program->exitCode())
                    : std::string("still running"))
            << ", its errors: " << program->readAllStandardError().toStdString();
    }

    // The program's visible windows of which `tool` with `args` and the window's id says
    // `what`.
    QByteArrayList WindowsWhere(const QString& tool, const QStringList& args,
                                const QByteArray& what) const
    {
        QByteArrayList found;
        const QByteArray ids =
            FDesk->Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                            QStringLiteral("--class"), QStringLiteral("Quorvel")});
        for (const QByteArray& id : ids.split('\n')) {
            if (!id.isEmpty() &&
                FDesk->Run(tool, QStringList{QStringLiteral("-id"), QString::fromLatin1(id)} + args)
                    .contains(what)) {
                found.append(id);
            }
        }
        return found;
    }
    QByteArrayList Dialogs() const
    {
        return WindowsWhere(Tool("xprop"), {QStringLiteral("_NET_WM_WINDOW_TYPE")},
                            "_NET_WM_WINDOW_TYPE_DIALOG");
    }
    // A menu is the one kind of window the program shows past the window manager.
    QByteArrayList Menus() const
    {
        return WindowsWhere(Tool("xwininfo"), {QStringLiteral("-all")},
                            "Override Redirect State: yes");
    }
    QByteArray Focused() const { return FDesk->Xdotool({QStringLiteral("getwindowfocus")}); }

    // Waits until no dialog shows in two polls 300 ms apart: a load or a comparison (whose
    // dialog follows the open dialog at once) has ended.
    void WaitForNoDialog(const char* which)
    {
        int none = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                none = Dialogs().isEmpty() ? none + 1 : 0;
                return none >= 2;
            },
            kDeskDeadlineMs, 300))
            << "step (" << which
            << "): a dialog stayed (the open dialog, a load's or a comparison's)";
    }

    // The File menu's first (left) or second (right) command, then the file's name into
    // the open dialog, from a window with no dialog to one with none again (the open
    // dialog and the load's, and a comparison's, have gone); each key waits for the window
    // that it is meant for. With no window
    // manager the focus falls to the root window when a dialog closes, and on a busy
    // machine keys pressed as the menu opens can reach the pane instead, so each try
    // starts from a closed menu and the focused main window (given back as a click would),
    // waits for the menu to stay open, and counts as lost when no dialog follows its
    // command: the menu is then opened anew, so that a second Down never picks another
    // command. What each try saw goes into the failure's message.
    void OpenFromFileMenu(bool second, const QString& path)
    {
        const TDesk& desk = *FDesk;
        const char* which = second ? "right" : "left";
        WaitForNoDialog(which);
        if (testing::Test::HasFatalFailure()) {
            return;
        }
        QElapsedTimer clock;
        clock.start();
        std::string seen;
        const auto note = [&](const std::string& what) {
            seen += "\n  " + std::to_string(clock.elapsed()) + " ms: " + what;
        };
        const auto key = [&](const char* keys) {
            desk.Xdotool(QStringList{QStringLiteral("key")} +
                         QString::fromLatin1(keys).split(QLatin1Char(' ')));
            note(std::string("pressed ") + keys);
        };
        QByteArray dialog;
        const auto dialogUp = [&] {
            const QByteArrayList shown = Dialogs();
            dialog = shown.isEmpty() ? QByteArray() : shown.first();
            return !dialog.isEmpty();
        };
        while (clock.elapsed() < 60000 && dialog.isEmpty()) {
            if (!Menus().isEmpty()) {
                key("Escape");
                WaitUntil([&] { return Menus().isEmpty(); }, 5000);
            }
            if (Focused() != FWindow) {
                note("focus on " + Focused().toStdString() + ", given to the main window");
                desk.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                              QString::fromLatin1(FWindow)});
                WaitUntil([&] { return Focused() == FWindow; }, 5000);
            }
            key("alt+f");
            // Open in two polls 300 ms apart: the menu has settled and holds the keyboard.
            int openPolls = 0;
            if (!WaitUntil(
                    [&] {
                        openPolls = Menus().isEmpty() ? 0 : openPolls + 1;
                        return openPolls >= 2;
                    },
                    5000, 300)) {
                note("the menu did not stay open");
                continue;
            }
            key(second ? "Down Return" : "o");
            if (!WaitUntil(dialogUp, 5000)) {
                note(Menus().isEmpty() ? "the menu closed without a dialog"
                                       : "the menu stayed open");
            }
        }
        ASSERT_FALSE(dialog.isEmpty())
            << "step (" << which
            << "): the open dialog did not appear; what the tries saw:" << seen;
        ASSERT_TRUE(WaitUntil([&] { return Focused() == dialog; }))
            << "step (" << which << "): the open dialog did not get the focus";
        desk.Xdotool(
            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), path});
        desk.Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        WaitForNoDialog(which);
    }

    // Once the load and the comparison of the pair started with have ended (the top of
    // the panes coloured all blue, only the main window shown), Ctrl+L in a pane; the
    // window of the list of differences, or nothing (with a failure) when it did not open.
    QByteArray OpenListByKey()
    {
        const TDesk& desk = *FDesk;
        const QString shotPath = Path("shot.png");
        EXPECT_TRUE(WaitFor([&] {
            const TPanes seen = Look(desk.Shot(FWindow, shotPath));
            return desk.VisibleWindows(FPid) == 1 && seen.Top >= 0 && seen.CellRed == 0;
        })) << "the load and the comparison did not end";
        // A click into the right pane and Ctrl+L, again every few seconds should a busy
        // machine lose them.
        QElapsedTimer sincePress;
        QByteArray list;
        EXPECT_TRUE(WaitFor([&] {
            if (!(list = desk.FindWindow(QStringLiteral("相違の一覧"))).isEmpty()) {
                return true;
            }
            if (!sincePress.isValid() || sincePress.elapsed() > 5000) {
                desk.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                              QString::fromLatin1(FWindow), QStringLiteral("600"),
                              QStringLiteral("200"), QStringLiteral("click"), QStringLiteral("1")});
                desk.Xdotool({QStringLiteral("key"), QStringLiteral("ctrl+l")});
                sincePress.start();
            }
            return false;
        })) << "Ctrl+L did not open the list";
        return list;
    }

    QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
    // left.bin, 1 MiB (65536 lines) of a pattern, and right.bin, the same as `change`
    // leaves it; returns their paths.
    QStringList MakePair(const std::function<void(QByteArray& bytes)>& change) const
    {
        const QStringList paths{Path("left.bin"), Path("right.bin")};
        QByteArray bytes = PatternBytes(1 << 20, 17);
        WriteFile(paths[0], bytes);
        change(bytes);
        WriteFile(paths[1], bytes);
        return paths;
    }

    QTemporaryDir FDir;
    std::unique_ptr<TXvfb> FServer;
    std::unique_ptr<TDesk> FDesk;
    std::unique_ptr<TChild> FProgram;
    QByteArray FWindow; // the main window's id
    qint64 FPid = 0;
};
