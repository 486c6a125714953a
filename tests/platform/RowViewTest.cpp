// The row view over more rows than its int scroll bar counts: the bar's ends are the
// list's ends, only the rows on screen are asked for, and assistive technology sees the
// rows on screen as items named by the owner, the current one focused.
#include "QtTestMain.h"
#include "RowView.h"

#include <QAccessible>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TAskedRows
{
    std::int64_t First = -1;
    std::int64_t Count = 0;
};

class RowViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        FView.resize(300, 200);
        FView.OnRows = [this](std::int64_t first, std::int64_t count, TRowView::TRows& rows) {
            FAsked = {first, count};
            for (std::int64_t i = 0; i < count; ++i) {
                rows[static_cast<std::size_t>(i)].push_back(
                    {QString::number(first + i), QColor(), QColor()});
            }
        };
        FView.OnSpoken = [](std::int64_t row) { return QStringLiteral("行 %1").arg(row); };
        FView.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FView));
    }

    TRowView FView;
    TAskedRows FAsked;
};

TEST_F(RowViewTest, TheBarReachesBothEndsOfAListLongerThanItCounts)
{
    const std::int64_t rows = std::int64_t{1} << 40;
    FView.SetRowCount(rows);
    QScrollBar* bar = FView.verticalScrollBar();
    struct TCase
    {
        double Share;
        std::int64_t Top;
    };
    for (const TCase& c : {TCase{1.0, FView.MaxTop()}, TCase{0.0, 0},
                           TCase{0.5, FView.MaxTop() / 2}}) {
        bar->setValue(static_cast<int>(c.Share * bar->maximum()));
        EXPECT_NEAR(static_cast<double>(FView.Top()), static_cast<double>(c.Top),
                    static_cast<double>(rows) / bar->maximum() + 1)
            << c.Share;
    }
    QTest::keyClick(&FView, Qt::Key_End);
    EXPECT_EQ(FView.CurrentRow(), rows - 1);
    EXPECT_EQ(FView.Top(), FView.MaxTop());
    EXPECT_EQ(bar->value(), bar->maximum());
    FView.viewport()->repaint();
    EXPECT_EQ(FAsked.First, FView.MaxTop());
    EXPECT_EQ(FAsked.Count, FView.VisibleRows());
    EXPECT_LE(FAsked.Count, FView.viewport()->height() / FView.RowHeight() + 1);

    // Shift extends the selection from the anchor; a plain key makes it one row again.
    QTest::keyClick(&FView, Qt::Key_Up, Qt::ShiftModifier);
    QTest::keyClick(&FView, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(FView.Selection(), std::pair(rows - 3, rows - 1));
    QTest::keyClick(&FView, Qt::Key_Home);
    EXPECT_EQ(FView.Selection(), std::pair(std::int64_t{0}, std::int64_t{0}));
    EXPECT_EQ(FView.Top(), 0);
}

TEST_F(RowViewTest, AssistiveTechnologySeesTheRowsOnScreenAndTheCurrentOne)
{
    FView.SetRowCount(1000);
    FView.SetTop(500);
    FView.SetCurrentRow(503);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&FView);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), FView.VisibleRows());
    QAccessibleInterface* first = list->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("行 500"));
    EXPECT_EQ(list->indexOfChild(first), 0);
    QAccessibleInterface* focused = list->focusChild();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("行 503"));
    EXPECT_TRUE(focused->state().selected);
    // An item is a place on the page: scrolled, it reads the row now there.
    FView.SetTop(10);
    EXPECT_EQ(first->text(QAccessible::Name), QStringLiteral("行 10"));
}

} // namespace
