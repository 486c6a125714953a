/*
 * Checks the docking layout by resizing a host widget, calling Realign and comparing the exact
 * rectangle of its children. The expected numbers show the order in which room is handed out: top
 * and bottom edges across the full width first, then left, then right, with the client control
 * taking what remains. Within one edge, controls stack inwards in the order they were added. The
 * tests cover the main window's arrangement, later size changes, too little room and a framed
 * host.
 */
#include "DockLayout.h"

#include <QFrame>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window's client area as designed: three controls docked at the bottom (the
// first added lowest), two at the left and one taking the rest.
struct TMainArea
{
    // Members initialise in declaration order, so Host and Layout must stay above the controls,
    // whose initialisers call Add and use both. The order of the controls is also their docking
    // order.
    std::unique_ptr<QWidget> Host = std::make_unique<QWidget>();
    TDockLayout* Layout = new TDockLayout(Host.get());
    QWidget* StatusBar1 = Add(alBottom, QSize(10, 18));
    QWidget* Logmemo = Add(alBottom, QSize(10, 60));
    QWidget* Splitter2 = Add(alBottom, QSize(10, 4));
    QWidget* Panel1 = Add(alLeft, QSize(401, 10));
    QWidget* Splitter1 = Add(alLeft, QSize(3, 10));
    QWidget* Panel2 = Add(alClient, QSize(10, 10));

    TMainArea()
    {
        Host->resize(841, 547);
        Layout->Realign();
    }
    // Only the size measured inwards from the docked edge survives: height at the bottom, width at
    // the left. The 10s are replaced by the room's extent. Host, as Qt parent, deletes the widget.
    QWidget* Add(TAlign align, QSize size)
    {
        auto* widget = new QWidget(Host.get());
        widget->resize(size);
        Layout->AddWidget(widget, align);
        return widget;
    }
};

TEST(DockLayout, ArrangesTheMainWindowAsDesigned)
{
    TMainArea area;
    const std::pair<QWidget*, QRect> expected[] = {
        {area.StatusBar1, QRect(0, 529, 841, 18)}, {area.Logmemo, QRect(0, 469, 841, 60)},
        {area.Splitter2, QRect(0, 465, 841, 4)},   {area.Panel1, QRect(0, 0, 401, 465)},
        {area.Splitter1, QRect(401, 0, 3, 465)},   {area.Panel2, QRect(404, 0, 437, 465)},
    };
    for (const auto& [widget, rect] : expected) {
        EXPECT_EQ(widget->geometry(), rect) << "item " << (&widget - &expected[0].first);
    }
    EXPECT_EQ(area.Layout->AlignOf(area.Logmemo), alBottom);
    // The host was never added to its own layout, so it reports no alignment.
    EXPECT_EQ(area.Layout->AlignOf(area.Host.get()), alNone);
}

TEST(DockLayout, FollowsTheHostAndADockedControlThatChangesItsOwnSize)
{
    TMainArea area;
    area.Host->resize(1000, 700);
    // The host is still hidden, and Qt delays a hidden widget's resize event until it is shown,
    // hence the direct call.
    area.Layout->Realign();
    EXPECT_EQ(area.StatusBar1->geometry(), QRect(0, 682, 1000, 18));
    EXPECT_EQ(area.Panel2->geometry(), QRect(404, 0, 596, 618));

    // A splitter or a height rule only resizes the control; its neighbours follow.
    area.Host->show();
    // No Realign follows: the resize alone must move the neighbours. The log's top becomes 700 -
    // 18 - 100 = 582.
    area.Logmemo->resize(area.Logmemo->width(), 100);
    EXPECT_EQ(area.Logmemo->geometry(), QRect(0, 582, 1000, 100));
    EXPECT_EQ(area.Splitter2->geometry(), QRect(0, 578, 1000, 4));
    EXPECT_EQ(area.Panel1->geometry(), QRect(0, 0, 401, 578));

    // A hidden control takes no room.
    area.Splitter1->hide();
    area.Layout->Realign();
    EXPECT_EQ(area.Panel2->geometry(), QRect(401, 0, 599, 578));
}

TEST(DockLayout, StacksEachEdgeInInsertionOrderAndCutsToTheRoomLeft)
{
    QWidget host;
    auto* layout = new TDockLayout(&host);
    auto add = [&](TAlign align, QSize size) {
        auto* widget = new QWidget(&host);
        widget->resize(size);
        layout->AddWidget(widget, align);
        return widget;
    };
    QWidget* top1 = add(alTop, QSize(1, 10));
    QWidget* top2 = add(alTop, QSize(1, 15));
    QWidget* right1 = add(alRight, QSize(20, 1));
    QWidget* right2 = add(alRight, QSize(30, 1));
    QWidget* left = add(alLeft, QSize(500, 1)); // wider than the room: cut
    QWidget* bottom = add(alBottom, QSize(1, 500));
    QWidget* client = add(alClient, QSize(5, 5));
    QWidget* loose = add(alNone, QSize(7, 7));
    loose->move(3, 4);
    host.resize(100, 60);
    layout->Realign();

    EXPECT_EQ(top1->geometry(), QRect(0, 0, 100, 10));
    EXPECT_EQ(top2->geometry(), QRect(0, 10, 100, 15));
    // Added after the side controls, yet placed before them: 60 - 10 - 15 leaves 35 of the 500
    // asked for, and no height for the sides.
    EXPECT_EQ(bottom->geometry(), QRect(0, 25, 100, 35)) << "cut to the height left";
    EXPECT_EQ(left->geometry(), QRect(0, 25, 100, 0)) << "cut to the width left";
    EXPECT_EQ(right1->width(), 0);
    EXPECT_EQ(right2->width(), 0);
    EXPECT_EQ(client->size(), QSize(0, 0)) << "the room never goes negative";
    EXPECT_EQ(loose->geometry(), QRect(3, 4, 7, 7));

    host.resize(100, 200);
    layout->Realign();
    // The wanted 500 outlives the earlier cut to 35, so the control grows to 200 - 25 = 175.
    EXPECT_EQ(bottom->geometry(), QRect(0, 25, 100, 175)) << "cut only while the room is short";

    // Right-docked controls: the first added lies at the right edge.
    bottom->resize(100, 35);
    right1->resize(20, 1);
    right2->resize(30, 1);
    left->resize(10, 1);
    layout->Realign();
    EXPECT_EQ(right1->geometry(), QRect(80, 25, 20, 140));
    EXPECT_EQ(right2->geometry(), QRect(50, 25, 30, 140));
    // Width 100 - 10 - 20 - 30 = 40, height 200 - 25 - 35 = 140.
    EXPECT_EQ(client->geometry(), QRect(10, 25, 40, 140));
}

TEST(DockLayout, DocksInsideAFramedPanelAndLeavesAnUnalignedLabelAlone)
{
    QFrame panel;
    panel.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel.setLineWidth(1);
    auto* layout = new TDockLayout(&panel);
    auto* label = new QWidget(&panel);
    label->setGeometry(8, 8, 215, 12);
    auto* pane = new QWidget(&panel);
    pane->resize(10, 423);
    layout->AddWidget(label, alNone);
    layout->AddWidget(pane, alBottom);
    panel.resize(401, 465);
    layout->Realign();

    // Docking stays inside the one-pixel frame: width 401 - 2 = 399, top 465 - 1 - 423 = 41.
    EXPECT_EQ(pane->geometry(), QRect(1, 41, 399, 423));
    EXPECT_EQ(label->geometry(), QRect(8, 8, 215, 12));
}

} // namespace
