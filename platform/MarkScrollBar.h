// TMarkScrollBar: a vertical scroll bar that paints marks along its track, such as
// where the places of interest in a long document lie.
//
// The owner says which pixel rows of the track carry a mark through OnMarks, which is
// asked only when the track's length or the owner's revision (SetMarksRevision) has
// changed since the last paint; the answer is kept for the paints in between. The bar
// otherwise behaves as any scroll bar: a click on a mark is an ordinary track click.
//
// Knows nothing of what the marks stand for. Owned by its scroll area once installed
// with QAbstractScrollArea::setVerticalScrollBar.
#pragma once

#include "QtColour.h"

#include <QScrollBar>
#include <cstdint>
#include <functional>
#include <vector>

class TMarkScrollBar : public QScrollBar
{
public:
    // Fills `marked` (already sized to the track's length in pixels, all false) with
    // the rows to mark, row 0 at the top of the track.
    using TMarksFunc = std::function<void(std::vector<bool>& marked)>;

    explicit TMarkScrollBar(QWidget* parent = nullptr);

    TMarksFunc OnMarks;
    // Red as the panes paint it, unless the owner chooses another colour.
    QColor MarkColour = QtColour(clRed);

    // Asks OnMarks again at the next paint when the revision differs from the last.
    void SetMarksRevision(std::uint64_t revision);
    // The track's rectangle in the bar, where the marks go.
    QRect TrackRect() const;
    // The marked rows as last painted (for tests and benchmarks: MakeMarks fills it).
    const std::vector<bool>& Marks() const { return FMarked; }
    void MakeMarks();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    std::vector<bool> FMarked;
    std::uint64_t FRevision = 0;
    std::uint64_t FMadeRevision = ~std::uint64_t{0};
    int FMadeLength = -1;
};
