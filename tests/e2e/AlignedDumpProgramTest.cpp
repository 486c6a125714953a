// The aligned dump of 相違の一覧 in the real program on an Xvfb display, read from
// screenshots: a pair with a block inserted far down, its row chosen, shows the gap cells
// and the inserted row's colour; a click at the bottom of the overview strip takes the
// dump to the end, where nothing differs; F6 in the dump brings the insertion back. Every
// step waits for what it needs to see, never for a fixed time.
#include "ProgramDesk.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

namespace {

using ProgramAlignedDump = ProgramOnDesk;

// How the dump paints a gap cell's background, a row inserted on the right, and the
// overview strip where the files agree.
constexpr QRgb kGap = 0xFFE2E2E2;
constexpr QRgb kInsertedRow = 0xFFE6F5E6;
constexpr QRgb kStripEqual = 0xFFC4D4EE;
// Pixels of a colour that say the dump shows it (a row of gap cells alone is thousands),
// and fewer than the window's other controls may hold of it by chance.
constexpr int kShown = 2000;
constexpr int kStray = 300;

int Count(const QImage& shot, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            n += shot.pixel(x, y) == colour ? 1 : 0;
        }
    }
    return n;
}

// The strip: the column near the right edge that is most of the equal colour, and the
// first and last rows of that colour in it; x is -1 when there is none.
struct TStrip
{
    int X = -1;
    int Top = -1;
    int Bottom = -1;
};

TStrip FindStrip(const QImage& shot)
{
    TStrip best;
    int most = 0;
    for (int x = shot.width() - 1; x >= std::max(0, shot.width() - 80); --x) {
        TStrip s{x, -1, -1};
        int n = 0;
        for (int y = 0; y < shot.height(); ++y) {
            if (shot.pixel(x, y) == kStripEqual) {
                ++n;
                s.Top = s.Top < 0 ? y : s.Top;
                s.Bottom = y;
            }
        }
        if (n > most) {
            most = n;
            best = s;
        }
    }
    return most > 50 ? best : TStrip{};
}

TEST_F(ProgramAlignedDump, TheGapOfAnInsertionTheStripsClickAndF6)
{
    const QStringList pair =
        MakePair([](QByteArray& bytes) { bytes.insert(9000 * 16 + 7, PatternBytes(40, 99)); });
    Start(pair);
    ASSERT_FALSE(HasFatalFailure());
    const TDesk& desk = *FDesk;
    const QString shotPath = Path("shot.png");
    const QByteArray listId = OpenListByKey();
    ASSERT_FALSE(listId.isEmpty());
    const QString list = QString::fromLatin1(listId);

    // Enter on the list's row, again until the list is ready: the dump shows the hunk.
    QImage shot;
    ASSERT_TRUE(WaitFor([&] {
        desk.Xdotool(
            {QStringLiteral("windowmove"), list, QStringLiteral("0"), QStringLiteral("0")});
        desk.Xdotool({QStringLiteral("windowfocus"), list});
        desk.Xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        shot = desk.Shot(listId, shotPath);
        return Count(shot, kGap) > kShown && Count(shot, kInsertedRow) > kShown;
    })) << "choosing the row did not show the insertion's gap cells in the aligned dump";

    const TStrip strip = FindStrip(shot);
    ASSERT_GE(strip.X, 0) << "no overview strip beside the dump";
    desk.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), list,
                  QString::number(strip.X), QString::number(strip.Bottom - 1),
                  QStringLiteral("click"), QStringLiteral("1")});
    ASSERT_TRUE(WaitFor([&] {
        shot = desk.Shot(listId, shotPath);
        return Count(shot, kGap) < kStray && Count(shot, kInsertedRow) < kStray;
    })) << "the strip's click did not take the dump to the end of the files";

    // A click in the dump gives it the keys; F6 goes round to the insertion, the one hunk
    // (again every few seconds should a busy machine lose them: F6 again comes round to it).
    QElapsedTimer sincePress;
    ASSERT_TRUE(WaitFor([&] {
        if (!sincePress.isValid() || sincePress.elapsed() > 5000) {
            desk.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), list,
                          QStringLiteral("300"), QString::number((strip.Top + strip.Bottom) / 2),
                          QStringLiteral("click"), QStringLiteral("1")});
            desk.Xdotool({QStringLiteral("key"), QStringLiteral("F6")});
            sincePress.start();
        }
        shot = desk.Shot(listId, shotPath);
        return Count(shot, kGap) > kShown;
    })) << "F6 in the dump did not bring the insertion back";
    EXPECT_EQ((*FProgram)->state(), QProcess::Running) << "the program is still up";
}

} // namespace
