#include "Splitter.h"
#include "DockLayout.h"
#include "QtTestMain.h"
#include "SplitterLine.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// The main window's client area with its two splitters, shown on the offscreen screen.
struct TSplitArea
{
    std::unique_ptr<QWidget> Host = std::make_unique<QWidget>();
    TDockLayout* Layout = new TDockLayout(Host.get());
    QWidget* StatusBar1 = Add<QWidget>(alBottom, QSize(10, 18));
    QWidget* Logmemo = Add<QWidget>(alBottom, QSize(10, 60));
    TSplitter* Splitter2 = Add<TSplitter>(alBottom, QSize(10, 4));
    QWidget* Panel1 = Add<QWidget>(alLeft, QSize(401, 10));
    TSplitter* Splitter1 = Add<TSplitter>(alLeft, QSize(3, 10));
    QWidget* Panel2 = Add<QWidget>(alClient, QSize(10, 10));
    int Moved = 0;

    TSplitArea()
    {
        Host->resize(841, 547);
        Host->show();
        Layout->Realign();
        Splitter1->OnMoved = [this] { ++Moved; };
        Splitter2->OnMoved = [this] { ++Moved; };
    }
    template <class T> T* Add(TAlign align, QSize size)
    {
        auto* widget = new T(Host.get());
        widget->resize(size);
        Layout->AddWidget(widget, align);
        return widget;
    }
    // Presses on the bar, moves by delta along its axis in two steps, releases.
    static void Drag(TSplitter* splitter, int delta)
    {
        const QPoint from = splitter->rect().center();
        const QPoint step = splitter->Align() == alLeft ? QPoint(delta, 0) : QPoint(0, delta);
        QTest::mousePress(splitter, Qt::LeftButton, {}, from);
        QTest::mouseMove(splitter, from + step / 2);
        QTest::mouseMove(splitter, from + step);
        QTest::mouseRelease(splitter, Qt::LeftButton, {}, from + step);
    }
};

TEST(Splitter, FindsItsNeighbourAndShowsTheCursorOfItsDirection)
{
    TSplitArea area;
    EXPECT_EQ(area.Splitter1->Neighbour(), area.Panel1);
    EXPECT_EQ(area.Splitter2->Neighbour(), area.Logmemo);
    EXPECT_EQ(area.Splitter1->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(area.Splitter2->cursor().shape(), Qt::SplitVCursor);
    EXPECT_EQ(area.Splitter1->MinSize(), 30);
    EXPECT_TRUE(area.Splitter1->AutoSnap());
}

// Drags a splitter by delta and checks where its neighbour, the bar and the far side end.
void ExpectDrag(TSplitArea& area, bool vertical, int delta, int size)
{
    TSplitArea::Drag(vertical ? area.Splitter2 : area.Splitter1, delta);
    if (vertical) {
        EXPECT_EQ(area.Logmemo->geometry(), QRect(0, 529 - size, 841, size));
        EXPECT_EQ(area.Splitter2->y(), 525 - size);
        EXPECT_EQ(area.Panel2->height(), 525 - size);
    } else {
        EXPECT_EQ(area.Panel1->width(), size);
        EXPECT_EQ(area.Splitter1->x(), size);
        EXPECT_EQ(area.Panel2->geometry(), QRect(size + 3, 0, 838 - size, 465));
    }
}

struct TDragRow
{
    bool Vertical; // Splitter2 above the log, else Splitter1 beside the left half
    int Delta;     // pixels right or down
    bool AutoSnap;
    int Size; // the neighbour's width or height afterwards
};

TEST(Splitter, DragResizesTheNeighbourOnReleaseAndReportsTheMove)
{
    const TDragRow rows[] = {
        {false, 40, true, 441},
        {false, -40, true, 361},
        {true, -40, true, 100}, // up: the log grows
        {true, 40, false, 30},  // down to 20: held at the minimum
    };
    for (const TDragRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "vertical " << row.Vertical << " by " << row.Delta);
        TSplitArea area;
        area.Splitter2->SetAutoSnap(row.AutoSnap);
        ExpectDrag(area, row.Vertical, row.Delta, row.Size);
        EXPECT_EQ(area.Moved, 1);
    }
}

TEST(Splitter, KeepsBothSidesAtTheMinimumOrSnapsTheNeighbourShut)
{
    const TDragRow rows[] = {
        {false, 1000, true, 808}, // 841 - 3 - 30: the right half keeps 30
        {false, -371, true, 30},  // exactly the minimum stays
        {false, -372, true, 0},   // one below snaps shut
        {false, -372, false, 30}, // or stops at the minimum
        {false, -1000, true, 0},  //
        {true, -1000, true, 495}, // 547 - 18 - 4 - 30: the halves keep 30
        {true, 31, true, 0},      // the log below 30 snaps shut
        {true, 31, false, 30},    //
    };
    for (const TDragRow& row : rows) {
        SCOPED_TRACE(testing::Message() << "vertical " << row.Vertical << " by " << row.Delta
                                        << " snap " << row.AutoSnap);
        TSplitArea area;
        area.Splitter1->SetAutoSnap(row.AutoSnap);
        area.Splitter2->SetAutoSnap(row.AutoSnap);
        ExpectDrag(area, row.Vertical, row.Delta, row.Size);
    }

    // A snapped control comes back out from size 0.
    TSplitArea area;
    ExpectDrag(area, false, -1000, 0);
    ExpectDrag(area, false, 100, 100);
}

TEST(Splitter, ShowsALineWhileDraggingAndMovesNothingUntilRelease)
{
    TSplitArea area;
    QTest::mousePress(area.Splitter1, Qt::LeftButton, {}, QPoint(1, 100));
    QTest::mouseMove(area.Splitter1, QPoint(41, 100));
    const auto* line = area.Host->findChild<TSplitterLine*>();
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->geometry(), QRect(441, 0, 3, 465));
    EXPECT_EQ(area.Panel1->width(), 401);
    EXPECT_EQ(area.Moved, 0);

    QTest::mouseRelease(area.Splitter1, Qt::LeftButton, {}, QPoint(41, 100));
    EXPECT_FALSE(line->isVisible());
    EXPECT_EQ(area.Panel1->width(), 441);
}

TEST(Splitter, AnErrorFromTheMoveHandlerGoesToTheErrorBox)
{
    TSplitArea area;
    RecordedErrors().clear();
    area.Splitter2->OnMoved = [] { throw std::runtime_error("moved badly"); };
    ExpectDrag(area, true, -40, 100);
    EXPECT_EQ(RecordedErrors(), QStringList(QStringLiteral("ラビッカ|moved badly.")));
}

} // namespace
