// TOverviewStrip: a narrow strip that shows a whole long document at once, top to
// bottom: each pixel row in the colour of what its stretch holds, a mark over the part
// a view shows, and a click (or a drag) that asks to go there.
//
// OnColours fills one colour a pixel row; it is asked only when the strip's height or
// the owner's revision (SetRevision) changed since the last paint, so a paint costs the
// filling of the strip's rectangles and nothing in proportion to the document. OnPick
// gets the place clicked as a share of the whole, 0 at the top to 1 at the bottom.
//
// Knows nothing of what the colours stand for. Callbacks run inside Application->Guard.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class TOverviewStrip : public QWidget
{
    Q_OBJECT
public:
    explicit TOverviewStrip(QWidget* parent = nullptr);

    // Fills `rows` (already sized to the strip's height in pixels) with a colour each.
    std::function<void(std::vector<QRgb>& rows)> OnColours;
    std::function<void(double share)> OnPick;

    void SetRevision(std::uint64_t revision);
    // The part on view, as shares of the whole (from <= to, both 0 to 1).
    void SetMark(double from, double to);
    // The colours as last made (for tests and benchmarks: MakeColours makes them).
    const std::vector<QRgb>& Colours() const { return FColours; }
    void MakeColours();
    // The pixel rows the mark covers, top and bottom included.
    std::pair<int, int> MarkRows() const;

    QSize sizeHint() const override { return {18, 100}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void Pick(int y);

    std::vector<QRgb> FColours;
    std::uint64_t FRevision = 0;
    std::uint64_t FMadeRevision = ~std::uint64_t{0};
    int FMadeHeight = -1;
    double FFrom = 0;
    double FTo = 0;
};
