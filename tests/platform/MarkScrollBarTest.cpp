/*
 * Grabs a picture of the scroll bar and looks for red pixels to find where its owner's marked rows
 * land, while a counter in OnMarks tells how often the bar asks for them. The steps of the test
 * build on one another: the counter is never reset, so first paint, moved slider, new revision and
 * new height must keep their order.
 */
#include "MarkScrollBar.h"
#include "QtTestMain.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Red rows of the bar's picture, inside the track.
std::vector<int> RedRows(TMarkScrollBar& bar)
{
    const QImage picture = bar.grab().toImage();
    const int x = bar.TrackRect().center().x();
    std::vector<int> rows;
    for (int y = 0; y < picture.height(); ++y) {
        const QColor c = picture.pixelColor(x, y);
        if (c.red() > 200 && c.green() < 60 && c.blue() < 60) {
            rows.push_back(y);
        }
    }
    return rows;
}

TEST(MarkScrollBar, PaintsTheOwnersMarksAndAsksAgainOnlyWhenSomethingChanged)
{
    TMarkScrollBar bar;
    bar.setRange(0, 1000);
    bar.setPageStep(10);
    bar.setValue(500); // the slider in the middle, away from the marks
    bar.resize(16, 300);
    int asked = 0;
    std::vector<int> wanted{10, 11, 12, 200};
    bar.OnMarks = [&](std::vector<bool>& marked) {
        ++asked;
        for (const int row : wanted) {
            marked[static_cast<std::size_t>(row)] = true;
        }
    };
    const int top = bar.TrackRect().top();
    EXPECT_EQ(RedRows(bar), (std::vector<int>{top + 10, top + 11, top + 12, top + 200, top + 201}))
        << "a lone row is drawn two pixels high";
    EXPECT_EQ(asked, 1);

    RedRows(bar);
    bar.setValue(400);
    RedRows(bar);
    EXPECT_EQ(asked, 1) << "the same marks for the same revision and length";

    wanted = {50};
    // The bar cannot see that wanted has changed; the new revision number is what makes it ask
    // again.
    bar.SetMarksRevision(7);
    EXPECT_EQ(RedRows(bar), (std::vector<int>{top + 50, top + 51}));
    EXPECT_EQ(asked, 2);
    bar.resize(16, 200);
    RedRows(bar);
    EXPECT_EQ(asked, 3) << "a new length";
}

} // namespace
