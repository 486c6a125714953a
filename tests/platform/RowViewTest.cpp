// The row view over more rows than its int scroll bar counts: the bar's ends are the
// list's ends, only the rows on screen are asked for, and assistive technology sees the
// rows on screen as items named by the owner, the current one focused.
#include "RowView.h"
#include "QtTestMain.h"

#include <QAccessible>
#include <QImage>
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
    for (const TCase& c :
         {TCase{1.0, FView.MaxTop()}, TCase{0.0, 0}, TCase{0.5, FView.MaxTop() / 2}}) {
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

namespace {
// Whether the viewport's picture holds a pixel of `colour`.
bool Shows(TRowView& view, const QColor& colour)
{
    const QImage image = view.viewport()->grab().toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) == colour) {
                return true;
            }
        }
    }
    return false;
}
} // namespace

// Rows wider than the view: the sideways bar reaches their ends, and what lay past the
// view's right edge comes into sight with it, by the bar or by the Right key.
TEST(RowViewWide, ScrollsSidewaysToTheEndOfItsWidestRow)
{
    const QColor mark(200, 10, 10);
    TRowView view;
    view.resize(300, 200);
    view.OnRows = [&](std::int64_t, std::int64_t count, TRowView::TRows& rows) {
        for (std::int64_t i = 0; i < count; ++i) {
            rows[static_cast<std::size_t>(i)] = {{QString(120, u'0'), QColor(), QColor()},
                                                 {QStringLiteral("XX"), QColor(), mark}};
        }
    };
    view.SetRowCount(10);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.horizontalScrollBar()->maximum() > 0; }, 30000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.horizontalScrollBar()->isVisible(); }, 30000));
    EXPECT_FALSE(Shows(view, mark)) << "the row's end lies past the view's right edge";
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    EXPECT_TRUE(Shows(view, mark)) << "and comes into sight at the bar's end";
    view.horizontalScrollBar()->setValue(0);
    view.setFocus();
    for (int k = 0; k < 200 && !Shows(view, mark); ++k) {
        QTest::keyClick(&view, Qt::Key_Right);
    }
    EXPECT_TRUE(Shows(view, mark)) << "by the Right key too";
}
