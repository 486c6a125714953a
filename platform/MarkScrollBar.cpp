/*
 * Draws marks over an ordinary scroll bar from a cached row of flags, one per pixel of track
 * height. SetMarksRevision only notes the revision and requests a paint; paintEvent then has
 * MakeMarks refresh the flags if they are out of date, and fills each run of marked rows as one
 * rectangle.
 */
#include "MarkScrollBar.h"

#include "Application.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>

TMarkScrollBar::TMarkScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

void TMarkScrollBar::SetMarksRevision(std::uint64_t revision)
{
    if (revision != FRevision) {
        FRevision = revision;
        update();
    }
}

QRect TMarkScrollBar::TrackRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    QRect groove =
        style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, this);
    // A style may report no groove; the whole bar then serves as the track.
    if (groove.isEmpty()) {
        groove = rect();
    }
    return groove;
}

void TMarkScrollBar::MakeMarks()
{
    const int length = std::max(0, TrackRect().height());
    // FMadeLength starts at -1, which no real length equals, so the first call gets past this
    // test.
    if (length == FMadeLength && FRevision == FMadeRevision) {
        return;
    }
    FMarked.assign(static_cast<std::size_t>(length), false);
    if (OnMarks) {
        OnMarks(FMarked);
        // OnMarks holds the vector itself and may have changed its size; this brings it back to
        // one flag per track row.
        FMarked.resize(static_cast<std::size_t>(length), false);
    }
    FMadeLength = length;
    FMadeRevision = FRevision;
}

void TMarkScrollBar::paintEvent(QPaintEvent* e)
{
    // The bar is painted first so that the marks lie on top of it.
    QScrollBar::paintEvent(e);
    Application->Guard([this] {
        MakeMarks();
        const QRect track = TrackRect();
        // Narrower than the bar, so the slider still shows beside a mark on top of it.
        const int inset = std::max(1, track.width() / 5);
        QPainter painter(this);
        const int n = static_cast<int>(FMarked.size());
        for (int y = 0; y < n;) {
            if (!FMarked[static_cast<std::size_t>(y)]) {
                ++y;
                continue;
            }
            // With rows 4, 5 and 6 marked, y is 4 and end stops at 7, giving one rectangle 3
            // pixels high.
            int end = y;
            while (end < n && FMarked[static_cast<std::size_t>(end)]) {
                ++end;
            }
            // One pixel row is too thin to see: a lone mark gets two.
            painter.fillRect(track.left() + inset, track.top() + y, track.width() - 2 * inset,
                             std::max(2, end - y), MarkColour);
            y = end;
        }
    });
}
