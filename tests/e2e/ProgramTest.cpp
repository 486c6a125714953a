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

    OpenFromFileMenu(false, left);
    if (HasFatalFailure()) {
        return;
    }
    // The load has ended when the left pane shows its dump (dark text on white).
    const QString shotPath = Path("shot.png");
    const auto shot = [&] { return desk.Shot(window, shotPath); };
    ASSERT_TRUE(WaitUntil([&] { return DarkPixelsInTheLeftPane(shot()) > 100; }))
        << "step: the left pane did not show the left file's dump";
    OpenFromFileMenu(true, right);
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
