/*
 * Checks that a pane of hex dump lines can be driven by flat text positions, by keys and by the
 * mouse, with all of them working on one selection. A line takes 50 positions, 48 characters and a
 * break of two, so line n starts at 50 * n; the expected numbers rest on this. SetSelStart comes
 * before SetSelLength throughout, because setting the start empties the selection.
 */
#include "RichEdit.h"
#include "ShownView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <array>

namespace {

struct TShownPane
{
    explicit TShownPane(int lines)
    {
        std::array<std::uint8_t, 16> bytes{};
        for (int i = 0; i < lines; ++i) {
            bytes[0] = static_cast<std::uint8_t>(i);
            Pane.Store().AddDump(bytes.data(), 16);
        }
        Show(Pane);
    }
    TRichEdit Pane;
};

TEST(RichEdit, SelectionPositionsAreCutToTheText)
{
    TShownPane p(2); // two lines of 48 characters and their breaks: 100 characters
    ASSERT_EQ(p.Pane.Store().TextLength(), 100);
    struct TRow
    {
        std::int64_t Start, Length, SelStart, SelLength;
    };
    // Start and length asked for, then what must be read back. From 95 only 5 of the 10 positions
    // are left before 100; a start of -5 becomes 0 and the length of 3 counts from there; a
    // negative length selects nothing.
    const TRow rows[] = {
        {0, 0, 0, 0},     {-5, 3, 0, 3},   {50, 48, 50, 48},  {95, 10, 95, 5},
        {150, 3, 100, 0}, {10, -4, 10, 0}, {0, 1000, 0, 100},
    };
    for (const TRow& r : rows) {
        p.Pane.SetSelStart(r.Start);
        EXPECT_EQ(p.Pane.SelStart(), r.SelStart) << r.Start;
        EXPECT_EQ(p.Pane.SelLength(), 0) << "setting the start empties the selection";
        p.Pane.SetSelLength(r.Length);
        EXPECT_EQ(p.Pane.SelStart(), r.SelStart) << r.Start << "+" << r.Length;
        EXPECT_EQ(p.Pane.SelLength(), r.SelLength) << r.Start << "+" << r.Length;
    }
}

TEST(RichEdit, ColouringBySelectionColoursCellsWithoutScrolling)
{
    TShownPane p(2000);
    // Cell 1 of line 1000 and the whole of line 1001, as the comparator colours them.
    p.Pane.SetSelStart(50 * 1000 + 3);
    // A cell is two digits and a space, so cell 1 covers 50003 to 50005, and 50002 and 50006 must
    // keep the default colour.
    p.Pane.SetSelLength(3);
    p.Pane.SetSelColor(clRed);
    p.Pane.SetSelStart(50 * 1001);
    p.Pane.SetSelLength(48);
    p.Pane.SetSelColor(clBlue);
    QApplication::processEvents();

    EXPECT_EQ(p.Pane.Store().ColourAt(50 * 1000 + 2), clDefault);
    EXPECT_EQ(p.Pane.Store().ColourAt(50 * 1000 + 3), clRed);
    EXPECT_EQ(p.Pane.Store().ColourAt(50 * 1000 + 6), clDefault);
    EXPECT_EQ(p.Pane.Store().ColourAt(50 * 1001 + 47), clBlue);
    EXPECT_EQ(p.Pane.TopRow(), 0) << "colouring does not scroll the pane";
    // The view sees the same selection, as rows, once it looks.
    EXPECT_EQ(p.Pane.AnchorPos(), (TTextPos{1001, 0}));
    EXPECT_EQ(p.Pane.CaretPos(), (TTextPos{1001, 48}));

    // An empty selection colours nothing.
    p.Pane.SetSelStart(10);
    p.Pane.SetSelColor(clRed);
    EXPECT_EQ(p.Pane.Store().ColourAt(10), clDefault);
}

TEST(RichEdit, TheUsersSelectionReadsBackAsPositions)
{
    TShownPane p(3);
    EXPECT_FALSE(p.Pane.WordWrap());
    EXPECT_FALSE(p.Pane.WantReturns());
    p.Pane.SetSelStart(50 + 6);
    QTest::keyClick(&p.Pane, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(&p.Pane, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(p.Pane.SelStart(), 56);
    EXPECT_EQ(p.Pane.SelLength(), 51) << "a line break counts two";

    QTest::keyClick(&p.Pane, Qt::Key_Up, Qt::ShiftModifier | Qt::ControlModifier);
    // The caret is now before the anchor, which stayed at 56: SelStart gives the lower end, not
    // the place where selecting began.
    QTest::keyClick(&p.Pane, Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(p.Pane.SelStart(), 0);
    EXPECT_EQ(p.Pane.SelLength(), 56);

    const TTextLayout& l = p.Pane.Layout();
    // Two pixels of left margin and nine character widths hit the left edge of column 9, a little
    // below the top of the third row.
    QTest::mouseClick(p.Pane.viewport(), Qt::LeftButton, {},
                      QPoint(2 + 9 * l.NarrowWidth(), 2 * l.LineHeight() + 2));
    EXPECT_EQ(p.Pane.SelStart(), 2 * 50 + 9);
    EXPECT_EQ(p.Pane.SelLength(), 0);
}

TEST(RichEdit, ClearEmptiesTextColoursSelectionAndScroll)
{
    TShownPane p(1000);
    p.Pane.SetSelStart(0);
    p.Pane.SetSelLength(48);
    p.Pane.SetSelColor(clRed);
    // Scrolls away from the top first, or the check of TopRow after Clear would prove nothing.
    QTest::keyClick(&p.Pane, Qt::Key_End, Qt::ControlModifier);
    ASSERT_GT(p.Pane.TopRow(), 0);

    p.Pane.Clear();
    QApplication::processEvents();
    EXPECT_EQ(p.Pane.Store().Count(), 0);
    EXPECT_EQ(p.Pane.Store().TextLength(), 0);
    EXPECT_EQ(p.Pane.TopRow(), 0);
    EXPECT_EQ(p.Pane.SelStart(), 0);
    EXPECT_EQ(p.Pane.SelLength(), 0);
    // New text at position 0, which was red before, must not take over the old colour.
    p.Pane.Store().AddDump(reinterpret_cast<const std::uint8_t*>("0123456789abcdef"), 16);
    EXPECT_EQ(p.Pane.Store().ColourAt(0), clDefault);
}

} // namespace
