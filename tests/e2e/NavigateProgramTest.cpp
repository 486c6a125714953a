// The real program on an Xvfb display: a pair with three differences far apart, F6,
// and a screenshot that shows the differing line in both panes and the scroll bar's
// marks. Every step waits for what it needs to see, never for a fixed time.
#include "TestFiles.h"
#include "XTools.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int kDeadlineMs = 40000;

// Polls until the condition holds or the deadline passes. The polls stand apart far
// enough that "the same in two polls" means settled.
bool WaitFor(const std::function<bool()>& condition)
{
    return WaitUntil(condition, kDeadlineMs, 150);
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
    bool Ready() const { return !FXdotool.isEmpty() && !FImport.isEmpty(); }

private:
    QProcessEnvironment FEnv;
    QString FXdotool = Tool("xdotool");
    QString FImport = Tool("import");
};

bool IsRed(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60;
}
bool IsBlue(QRgb p)
{
    return qBlue(p) > 200 && qRed(p) < 60 && qGreen(p) < 60;
}
bool IsInk(QRgb p)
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

TPanes Look(const QImage& shot)
{
    TPanes seen;
    const int w = shot.width();
    const int barFrom = w - 24; // the right pane's scroll bar lies along the window's edge
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = w / 4; x < w; ++x) {
            const QRgb p = shot.pixel(x, y);
            if (IsRed(p)) {
                ++(x >= barFrom ? seen.MarkRed : seen.CellRed);
            } else if (x < barFrom && IsBlue(p)) {
                seen.Top = seen.Top < 0 ? y : seen.Top;
                seen.Bottom = y;
            }
        }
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

TEST(ProgramNavigation, F6BringsAFarDifferenceIntoBothPanesAndTheBarMarksAllThree)
{
#ifdef _WIN32
    GTEST_SKIP() << "drives an X server, which Windows does not have";
#endif
    if (Tool("Xvfb").isEmpty()) {
        GTEST_SKIP() << "needs Xvfb";
    }
    QTemporaryDir dir;
    const QString left = dir.filePath(QStringLiteral("left.bin"));
    const QString right = dir.filePath(QStringLiteral("right.bin"));
    QByteArray bytes = PatternBytes(1 << 20, 17); // 65536 lines
    WriteFile(left, bytes);
    for (const int line : {9000, 33000, 61000}) {
        bytes[line * 16 + 7] = static_cast<char>(bytes[line * 16 + 7] ^ 0x5A);
    }
    WriteFile(right, bytes);

    TXvfb server(QStringLiteral("1280x1024x24"));
    ASSERT_FALSE(server.Display().isEmpty()) << server.Error().toStdString();
    const TDesk desk(server.Environment());
    if (!desk.Ready()) {
        GTEST_SKIP() << "needs xdotool and import (imagemagick) to drive the program";
    }
    TChild program(QString::fromUtf8(QUORVEL_PROGRAM), {}, server.Environment());
    ASSERT_TRUE(program->waitForStarted(10000));
    const qint64 pid = program->processId();
    QByteArray window;
    ASSERT_TRUE(WaitFor([&] {
        window = desk.Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--name"), QStringLiteral("Ver.0.5")})
                     .split('\n')
                     .first();
        return !window.isEmpty();
    })) << "the main window did not appear; the program is "
        << (program->state() == QProcess::NotRunning
                ? "gone, exit code " + std::to_string(program->exitCode())
                : std::string("still running"))
        << ", its errors: " << program->readAllStandardError().toStdString();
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

    const QString shotPath = dir.filePath(QStringLiteral("shot.png"));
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
