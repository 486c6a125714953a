#include "TextLayout.h"
#include "VectorDocument.h"

#include <gtest/gtest.h>

namespace {

// Narrow cells of 6 pixels, wide ones of 12, lines of 14: the pane font's proportions.
const TTextLayout kLayout(6, 12, 14);

TTextLayout Wrapping(int width)
{
    TTextLayout layout = kLayout;
    layout.SetWrapWidth(width);
    return layout;
}

TEST(TextLayout, ColumnAndXAgreeOverNarrowWideAndPairedCharacters)
{
    const QString text = QStringLiteral("ab日c😀d"); // 😀 is a surrogate pair, wide
    struct TRow
    {
        qsizetype Column;
        int X;
    };
    // Boundaries: a|b|日|c|😀|d; the middle of the pair has no x of its own.
    const TRow boundaries[] = {{0, 0}, {1, 6}, {2, 12}, {3, 24}, {4, 30}, {6, 42}, {7, 48}};
    for (const TRow& b : boundaries) {
        EXPECT_EQ(kLayout.XOf(text, 0, b.Column), b.X) << b.Column;
        EXPECT_EQ(kLayout.ColumnAt(text, 0, text.size(), b.X, true), b.Column) << b.X;
    }
    struct THit
    {
        int X;
        qsizetype Column;
    };
    // Nearest boundary: left half of a character before it, right half after it.
    const THit hits[] = {{-50, 0}, {2, 0}, {3, 1}, {17, 2}, {18, 3}, {35, 4}, {36, 6}, {500, 7}};
    for (const THit& h : hits) {
        EXPECT_EQ(kLayout.ColumnAt(text, 0, text.size(), h.X, true), h.Column) << h.X;
    }
    // A wrapped line that is not its row's last never yields its end column.
    EXPECT_EQ(kLayout.ColumnAt(text, 0, 3, 500, false), 2);
}

TEST(TextLayout, WrapBreaksAfterSpacesElseAtTheWidthAndNeverInsideAPair)
{
    struct TRow
    {
        const char16_t* Text;
        int Width;
        std::vector<qsizetype> Starts;
    };
    const TRow rows[] = {
        {u"", 60, {0}},
        {u"short", 60, {0}},
        {u"hello world foo", 72, {0, 12}},     // the space hangs past the width
        {u"abcdefghij", 24, {0, 4, 8}},        // no space: break at the width
        {u"4D 5A 90 00", 36, {0, 6}},          // dump cells stay whole
        {u"日本語テキスト", 30, {0, 2, 4, 6}}, // wide cells, two to a line
        {u"a😀b", 12, {0, 1, 3}},               // the pair moves whole
        {u"日日", 5, {0, 1}},                  // narrower than one cell: one a line
    };
    for (const TRow& r : rows) {
        std::vector<qsizetype> starts;
        Wrapping(r.Width).Wrap(QString::fromUtf16(r.Text), starts);
        EXPECT_EQ(starts, r.Starts) << QString::fromUtf16(r.Text).toStdString();
    }
    std::vector<qsizetype> starts;
    kLayout.Wrap(QStringLiteral("no wrapping at all, however long the row may be"), starts);
    EXPECT_EQ(starts, std::vector<qsizetype>{0});
}

TEST(TextLayout, PageHitTestingFindsRowLineAndColumn)
{
    // Width 24 is four narrow cells: row 1 paints as "defg" and "hijk".
    const TVectorDocument doc(
        {QStringLiteral("abc"), QStringLiteral("defghijk"), QStringLiteral("x")});
    const TTextLayout layout = Wrapping(24);
    const std::vector<TRowLayout> page = layout.LayOutPage(doc, 0, 1000);
    ASSERT_EQ(page.size(), 3u);
    EXPECT_EQ(page[1].Top, 14);
    EXPECT_EQ(page[2].Top, 42);
    struct TRow
    {
        int X, Y;
        TTextPos Pos;
    };
    const TRow rows[] = {
        {100, -5, {0, 3}},                    // above the page: its first line
        {7, 20, {1, 1}},   {100, 15, {1, 3}}, // right of a wrapped line: before its last character
        {100, 30, {1, 8}},                    // right of the row's last line: its end
        {0, 500, {2, 0}},                     // below the page: its last row
    };
    for (const TRow& r : rows) {
        EXPECT_EQ(layout.PosAt(page, r.X, r.Y), r.Pos) << r.X << "," << r.Y;
    }
    EXPECT_EQ(TTextLayout::LineOf(page[1], 3), 0);
    EXPECT_EQ(TTextLayout::LineOf(page[1], 4), 1) << "a wrap point starts the next line";
    EXPECT_EQ(TTextLayout::LineOf(page[1], 8), 1);

    // A page stops at the row that reaches the bottom.
    EXPECT_EQ(layout.LayOutPage(doc, 0, 20).size(), 2u);
    EXPECT_EQ(layout.LayOutPage(doc, 2, 1000).size(), 1u);
}

TEST(TextLayout, LastPageAndCaretAtBottomCountPaintedLines)
{
    QStringList rows;
    for (int i = 0; i < 100; ++i) {
        rows << QStringLiteral("row");
    }
    rows[97] = QStringLiteral("abcdefghijkl"); // three lines of four cells when wrapping
    const TVectorDocument doc(rows);
    const int tenLines = 10 * 14 + 5; // a part line does not count

    EXPECT_EQ(kLayout.MaxTopRow(doc, tenLines), 90);
    EXPECT_EQ(kLayout.TopToShowAtBottom(doc, {50, 0}, tenLines), 41);
    EXPECT_EQ(kLayout.TopToShowAtBottom(doc, {3, 0}, tenLines), 0);

    const TTextLayout wrapping = Wrapping(24);
    // Rows 99, 98 (1 line each), 97 (3), then 92..96: ten lines from row 92.
    EXPECT_EQ(wrapping.MaxTopRow(doc, tenLines), 92);
    // The caret on row 97's second line: that line and the nine above it.
    EXPECT_EQ(wrapping.TopToShowAtBottom(doc, {97, 5}, tenLines), 89);
    EXPECT_EQ(wrapping.MaxTopRow(TVectorDocument(), tenLines), 0);
}

TEST(TextLayout, MovingByLinesKeepsTheGoalXAndStopsAtTheEnds)
{
    const TVectorDocument doc(
        {QStringLiteral("abcdefghij"), QStringLiteral("日本"), QStringLiteral("xy")});
    struct TRow
    {
        int Wrap;
        TTextPos From;
        std::int64_t Lines;
        int GoalX;
        TTextPos To;
    };
    const TRow rows[] = {
        {0, {0, 5}, 1, 30, {1, 2}}, // 30 px is past the end of "日本" (24 px)
        {0, {0, 3}, 1, 18, {1, 2}}, // half-way through 本 rounds to its end
        {0, {2, 1}, -2, 6, {0, 1}},    {0, {2, 1}, 5, 6, {2, 1}}, // clamped at the last row
        {0, {0, 1}, -5, 6, {0, 1}},                               // and at the first
        {24, {0, 1}, 1, 6, {0, 5}},    // "abcd|efgh|ij": down within the row
        {24, {0, 9}, 1, 5, {1, 0}},    // from its last line to the next row
        {24, {1, 1}, -1, 12, {0, 10}}, // up into the last line "ij", past its end
        {24, {1, 1}, -2, 12, {0, 6}},
    };
    for (const TRow& r : rows) {
        EXPECT_EQ(Wrapping(r.Wrap).MoveLines(doc, r.From, r.Lines, r.GoalX), r.To)
            << r.Wrap << " " << r.From.Row << "," << r.From.Column << " by " << r.Lines;
    }
}

TEST(TextLayout, ScrollValuesStayInIntAndMapBackToRows)
{
    // Small documents map one to one.
    EXPECT_EQ(TTextLayout::ScrollMaximum(1000), 1000);
    EXPECT_EQ(TTextLayout::ScrollValue(400, 1000), 400);
    EXPECT_EQ(TTextLayout::TopOfScrollValue(400, 1000), 400);
    EXPECT_EQ(TTextLayout::ScrollValue(5000, 1000), 1000);

    // Past the range the bar is scaled; the ends map exactly and the middle near enough.
    const std::int64_t maxTop = std::int64_t{1} << 36;
    const int range = TTextLayout::ScrollMaximum(maxTop);
    EXPECT_EQ(range, TTextLayout::kMaxScrollRange);
    EXPECT_EQ(TTextLayout::ScrollValue(maxTop, maxTop), range);
    EXPECT_EQ(TTextLayout::TopOfScrollValue(range, maxTop), maxTop);
    EXPECT_EQ(TTextLayout::TopOfScrollValue(0, maxTop), 0);
    const std::int64_t middle = TTextLayout::TopOfScrollValue(range / 2, maxTop);
    EXPECT_NEAR(static_cast<double>(middle), static_cast<double>(maxTop / 2), 64.0);
    EXPECT_EQ(TTextLayout::ScrollValue(middle, maxTop), range / 2);
}

} // namespace
