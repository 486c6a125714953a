// Where a window goes to uncover an area: below or above it, whichever is nearer, else
// beside it, always inside the room it has, and where it stands when nothing fits.
#include "Form.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaceClearOf, GoesTheNearestWayThatFitsAndStaysInItsRoom)
{
    const QRect room(0, 0, 1000, 800);
    const struct
    {
        const char* Name;
        QRect Window;
        QRect Area;
        QPoint Expected;
    } cases[] = {
        // A 200 x 100 window over a line of text 300 px wide and 16 high, gap 10.
        {"the area's lower half: below it", {100, 300, 200, 100}, {50, 290, 300, 16}, {100, 316}},
        {"its upper half: above it", {100, 280, 200, 100}, {50, 370, 300, 16}, {100, 260}},
        {"no room below: above", {100, 680, 200, 100}, {50, 700, 300, 16}, {100, 590}},
        {"no room above: below", {100, 0, 200, 100}, {50, 20, 300, 16}, {100, 46}},
        {"pushed back into the room", {900, 300, 200, 100}, {850, 320, 100, 16}, {800, 346}},
        {"off the room's left edge", {-50, 300, 200, 100}, {0, 320, 100, 16}, {0, 346}},
        // An area as high as the room: beside it, right or left, as near as may be.
        {"a tall area: to its right", {300, 300, 200, 100}, {220, 0, 300, 800}, {530, 300}},
        {"to its left where nearer", {300, 300, 200, 100}, {420, 0, 300, 800}, {210, 300}},
        // An area that fills the room: nothing fits, and the window stays.
        {"nowhere to go", {300, 300, 200, 100}, {0, 0, 1000, 800}, {300, 300}},
    };
    for (const auto& c : cases) {
        const QPoint at = PlaceClearOf(c.Window, c.Area, room, 10);
        EXPECT_EQ(at, c.Expected) << c.Name << ": at " << at.x() << "," << at.y();
        const QRect placed(at, c.Window.size());
        EXPECT_TRUE(room.contains(placed)) << c.Name;
        if (c.Area != room) {
            EXPECT_FALSE(placed.intersects(c.Area)) << c.Name;
        }
    }
}

} // namespace
