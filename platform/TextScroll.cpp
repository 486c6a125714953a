/*
 * Keeps the scroll position of one view, a top row and a sideways offset, and answers questions
 * about what is on screen by laying out the page afresh through FLayout. Changes of document,
 * metrics, wrapping or size all end in UpdateRange, which works out the largest top row again and
 * pulls FTop back within it.
 */
#include "TextScroll.h"

#include <algorithm>

void TTextScroll::SetDocument(const TTextDocument* document)
{
    // Held as a plain pointer and read at once by UpdateRange, so it must not be null and must
    // outlive its use here.
    FDocument = document;
    FTop = 0;
    FScrollX = 0;
    UpdateRange();
}

void TTextScroll::SetMetrics(int narrowWidth, int wideWidth, int lineHeight)
{
    FLayout = TTextLayout(narrowWidth, wideWidth, lineHeight);
    // The new layout starts with no wrap width, so the current wrap mode has to be applied again.
    SetWordWrap(FWrap);
}

void TTextScroll::SetWordWrap(bool on)
{
    FWrap = on;
    FScrollX = 0;
    // At least 1 when on, because a wrap width of 0 would turn wrapping off.
    FLayout.SetWrapWidth(on ? std::max(1, FWidth - 2 * kMargin) : 0);
    UpdateRange();
}

void TTextScroll::SetViewSize(int width, int height)
{
    FWidth = width;
    FHeight = height;
    SetWordWrap(FWrap);
}

bool TTextScroll::SetTop(std::int64_t row)
{
    // Clamps to the FMaxTop last worked out, so UpdateRange must run first if the row count has
    // changed.
    row = std::clamp<std::int64_t>(row, 0, FMaxTop);
    const bool changed = row != FTop;
    FTop = row;
    return changed;
}

void TTextScroll::UpdateRange()
{
    FMaxTop = FLayout.MaxTopRow(*FDocument, FHeight);
    FTop = std::clamp<std::int64_t>(FTop, 0, FMaxTop);
}

std::int64_t TTextScroll::PageRows() const
{
    if (!FLayout.Wraps()) {
        return PageLines();
    }
    // Rows shown whole, so that a page of long wrapped rows still moves on.
    std::int64_t rows = 0;
    for (const TRowLayout& r : Page()) {
        // A row cut by the lower edge is not counted: with a height of 30 and 14-pixel rows this
        // gives 2.
        rows += r.Top + r.Lines() * FLayout.LineHeight() <= FHeight ? 1 : 0;
    }
    return std::max<std::int64_t>(1, rows);
}

std::vector<TRowLayout> TTextScroll::Page() const
{
    return FLayout.LayOutPage(*FDocument, FTop, FHeight);
}

TTextPos TTextScroll::PosAt(QPoint point) const
{
    return FLayout.PosAt(Page(), point.x() - OriginX(), point.y());
}

int TTextScroll::TextX(TTextPos pos) const
{
    const TRowLayout row = FLayout.LayOutRow(*FDocument, pos.Row);
    const int line = TTextLayout::LineOf(row, pos.Column);
    // Measured from the start of the painted line, as goalX is in TTextLayout::MoveLines.
    return FLayout.XOf(row.Text, row.Starts[static_cast<std::size_t>(line)], pos.Column);
}

QRect TTextScroll::CaretRect(TTextPos pos) const
{
    // Avoids laying out the page for a row that cannot be on it. A difference equal to PageLines()
    // passes, as that row may show in part.
    if (pos.Row < FTop || pos.Row - FTop > PageLines()) {
        return {};
    }
    for (const TRowLayout& r : Page()) {
        if (r.Row == pos.Row) {
            const int line = TTextLayout::LineOf(r, pos.Column);
            const qsizetype start = r.Starts[static_cast<std::size_t>(line)];
            return {OriginX() + FLayout.XOf(r.Text, start, pos.Column),
                    r.Top + line * FLayout.LineHeight(), 1, FLayout.LineHeight()};
        }
    }
    return {};
}

bool TTextScroll::MakeVisible(TTextPos pos)
{
    UpdateRange();
    std::int64_t top = FTop;
    if (pos.Row < top) {
        top = pos.Row;
    } else if (pos.Row - top >= PageLines()) {
        top = FLayout.TopToShowAtBottom(*FDocument, pos, FHeight);
    } else {
        const QRect rect = CaretRect(pos);
        // A null rectangle means that the position is not on the page; a bottom at or past FHeight
        // means that its line is cut off.
        if (rect.isNull() || rect.bottom() >= FHeight) {
            top = FLayout.TopToShowAtBottom(*FDocument, pos, FHeight);
        }
    }
    if (!FWrap) {
        // No horizontal bar: the text slides sideways so that the caret stays in view.
        const int x = TextX(pos);
        const int width = std::max(1, FWidth - 2 * kMargin);
        if (x < FScrollX) {
            FScrollX = std::max(0, x - width / 3);
        } else if (x >= FScrollX + width) {
            // Leaves the caret two thirds across: with a width of 300 and x = 450 the offset
            // becomes 250, which puts it at 200.
            FScrollX = x - width + width / 3;
        }
    }
    return SetTop(top);
}
