/*
 * Draws a whole document as one colour per pixel row with a frame over the visible part, and turns
 * clicks and drags into a share from 0 to 1. SetRevision and SetMark only store values and ask for
 * a repaint; the owner is asked for colours during the paint, through MakeColours. Height and
 * revision together decide whether the kept colours still hold, so moving the mark repaints
 * without asking again.
 */
#include "OverviewStrip.h"

#include "Application.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

TOverviewStrip::TOverviewStrip(QWidget* parent) : QWidget(parent)
{
    setFixedWidth(sizeHint().width());
    setCursor(Qt::PointingHandCursor);
}

void TOverviewStrip::SetRevision(std::uint64_t revision)
{
    if (revision != FRevision) {
        FRevision = revision;
        update();
    }
}

void TOverviewStrip::SetMark(double from, double to)
{
    from = std::clamp(from, 0.0, 1.0);
    // The lower bound is the clamped from, so from <= to holds even for swapped arguments.
    to = std::clamp(to, from, 1.0);
    if (from != FFrom || to != FTo) {
        FFrom = from;
        FTo = to;
        update();
        // What a screen reader says of the strip: where the view stands in the whole, in
        // whole percent, so that a scroll of a row does not make it speak again.
        const QString where = QStringLiteral("表示位置 %1%–%2%")
                                  .arg(static_cast<int>(from * 100))
                                  .arg(static_cast<int>(std::ceil(to * 100)));
        if (accessibleDescription() != where) {
            setAccessibleDescription(where);
        }
    }
}

void TOverviewStrip::MakeColours()
{
    const int length = std::max(0, height());
    if (length == FMadeHeight && FRevision == FMadeRevision) {
        return;
    }
    FColours.assign(static_cast<std::size_t>(length), palette().color(QPalette::Base).rgb());
    if (OnColours) {
        OnColours(FColours);
        // The callback may have resized the vector, and paintEvent paints as many rows as it
        // holds.
        FColours.resize(static_cast<std::size_t>(length));
    }
    FMadeHeight = length;
    FMadeRevision = FRevision;
}

std::pair<int, int> TOverviewStrip::MarkRows() const
{
    const int h = std::max(1, height());
    int top = static_cast<int>(std::floor(FFrom * h));
    // Never thinner than a few pixels, so that the place of a short view still shows.
    int bottom = std::max(top + 3, static_cast<int>(std::ceil(FTo * h)) - 1);
    bottom = std::min(bottom, h - 1);
    // At the lower end the mark grows upwards: on 100 rows, a mark from 1 to 1 starts as 100 to
    // 103, is cut to 99 and ends as 96 to 99. A strip under four rows gives 0 to its last row.
    top = std::max(0, std::min(top, bottom - 3));
    return {top, bottom};
}

void TOverviewStrip::paintEvent(QPaintEvent*)
{
    Application->Guard([this] {
        MakeColours();
        QPainter painter(this);
        const int n = static_cast<int>(FColours.size());
        for (int y = 0; y < n;) {
            int end = y + 1;
            while (end < n && FColours[static_cast<std::size_t>(end)] ==
                                  FColours[static_cast<std::size_t>(y)]) {
                ++end;
            }
            painter.fillRect(0, y, width(), end - y, QColor(FColours[static_cast<std::size_t>(y)]));
            y = end;
        }
        const auto [top, bottom] = MarkRows();
        painter.setPen(QPen(palette().color(QPalette::WindowText), 2));
        // The pen is two pixels wide and centred on the rectangle's edge, so the insets make the
        // frame cover exactly the rows top to bottom.
        painter.drawRect(QRectF(1, top + 1, width() - 2, bottom - top - 1));
    });
}

void TOverviewStrip::Pick(int y)
{
    if (OnPick) {
        // A drag can leave the strip, so y may be negative or past the height; the clamp turns
        // those into 0 and 1.
        OnPick(std::clamp(static_cast<double>(y) / std::max(1, height()), 0.0, 1.0));
    }
}

void TOverviewStrip::mousePressEvent(QMouseEvent* e)
{
    Application->Guard([&] {
        if (e->button() == Qt::LeftButton) {
            Pick(e->position().toPoint().y());
        }
    });
}

void TOverviewStrip::mouseMoveEvent(QMouseEvent* e)
{
    Application->Guard([&] {
        if ((e->buttons() & Qt::LeftButton) != 0) {
            Pick(e->position().toPoint().y());
        }
    });
}
