// TTextScroll: where an editor view stands over its document: the top row, the last
// top row that still fills the page, the sideways offset of an unwrapped view, and the
// viewport's size; with the geometry (TTextLayout) that turns them into points.
//
// Units: rows are the document's; points are the viewport's pixels. The text starts
// kMargin pixels in from the viewport's left edge, so that a caret at column 0 shows.
// Everything looks only at the rows of one page; no call costs time in proportion to
// the row count. The document is not owned and must outlive its use here.
#pragma once

#include "TextLayout.h"

#include <QPoint>
#include <QRect>
#include <cstdint>
#include <vector>

class TTextScroll
{
public:
    static constexpr int kMargin = 2;

    explicit TTextScroll(const TTextDocument* document) : FDocument(document) {}

    // Back to the top, for a new document.
    void SetDocument(const TTextDocument* document);
    void SetMetrics(int narrowWidth, int wideWidth, int lineHeight);
    void SetWordWrap(bool on);
    void SetViewSize(int width, int height);
    const TTextLayout& Layout() const { return FLayout; }
    int Height() const { return FHeight; }

    std::int64_t Top() const { return FTop; }
    std::int64_t MaxTop() const { return FMaxTop; }
    bool AtEnd() const { return FTop >= FMaxTop; }
    // Clamped to the range last computed; true when the top row changed.
    bool SetTop(std::int64_t row);
    // Looks at the document's end again (after it changed) and clamps the top row.
    void UpdateRange();
    // The viewport x of text x = 0.
    int OriginX() const { return kMargin - FScrollX; }

    int PageLines() const { return FLayout.PageLines(FHeight); }
    // The rows that the page shows whole, at least 1: what Page Up/Down moves by.
    std::int64_t PageRows() const;
    std::vector<TRowLayout> Page() const;
    TTextPos PosAt(QPoint point) const;
    // The x of a position within its painted line, in text coordinates.
    int TextX(TTextPos pos) const;
    // The caret's rectangle in the viewport, or a null rectangle when it is off the page.
    QRect CaretRect(TTextPos pos) const;
    // Scrolls as little as needed to show pos whole; true when the top row changed.
    bool MakeVisible(TTextPos pos);

private:
    const TTextDocument* FDocument;
    TTextLayout FLayout;
    bool FWrap = false;
    int FWidth = 0;
    int FHeight = 0;
    std::int64_t FTop = 0;
    std::int64_t FMaxTop = 0;
    int FScrollX = 0;
};
