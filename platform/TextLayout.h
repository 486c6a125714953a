// TTextLayout: the geometry of an editor view, apart from any widget: how wide a
// character is, where a row breaks into painted lines when wrapping, which column lies
// under an x, which rows one page shows, how the caret moves up and down, and how a
// 64-bit top row maps onto a scroll bar that counts in int.
//
// Units: x and y are pixels in text coordinates (x = 0 is the left edge of the text,
// y = 0 the top of the page's first row); columns are UTF-16 code units of a row's
// text. Every character is one narrow cell or, when East Asian wide, one wide cell;
// the painter places glyphs by this model rather than by the font's own advances, so
// what is painted and what is hit-tested always agree.
//
// Only the rows that a page shows are ever fetched: nothing here costs time in
// proportion to the document's row count. Holds no pointer to a document.
#pragma once

#include "TextDocument.h"

#include <QString>
#include <climits>
#include <cstdint>
#include <vector>

// One row of a page, broken into painted lines.
struct TRowLayout
{
    std::int64_t Row = 0;
    QString Text;
    // The first column of each painted line; Starts[0] is 0, and there is always one.
    std::vector<qsizetype> Starts{0};
    // y of the first painted line.
    int Top = 0;

    int Lines() const { return static_cast<int>(Starts.size()); }
    qsizetype LineEnd(int line) const
    {
        return line + 1 < Lines() ? Starts[static_cast<std::size_t>(line) + 1] : Text.size();
    }
};

class TTextLayout
{
public:
    TTextLayout() = default;
    TTextLayout(int narrowWidth, int wideWidth, int lineHeight);

    int NarrowWidth() const { return FNarrow; }
    int LineHeight() const { return FLineHeight; }

    // Pixels available for a painted line; 0 turns wrapping off.
    void SetWrapWidth(int pixels) { FWrapWidth = pixels; }
    int WrapWidth() const { return FWrapWidth; }
    bool Wraps() const { return FWrapWidth > 0; }

    // Whole lines that fit in a viewport of this height, at least 1.
    int PageLines(int height) const;

    static bool IsWide(char32_t c);
    // The width of text[i]: 0 for the second half of a surrogate pair.
    int CharWidth(const QString& text, qsizetype i) const;
    // The x of `column` in the painted line that begins at `start`.
    int XOf(const QString& text, qsizetype start, qsizetype column) const;
    // The column boundary in [start, end] nearest to x. A line that is not the last of
    // its row never gives `end` (that column is shown at the start of the next line).
    qsizetype ColumnAt(const QString& text, qsizetype start, qsizetype end, int x,
                       bool lastLine) const;

    // Breaks a row's text into painted lines. Breaks after a space where one is on the
    // line, else at the width; spaces may hang past the width.
    void Wrap(const QString& text, std::vector<qsizetype>& starts) const;
    TRowLayout LayOutRow(const TTextDocument& doc, std::int64_t row) const;
    // The rows from `top` that a viewport of this height shows, the last maybe in part.
    std::vector<TRowLayout> LayOutPage(const TTextDocument& doc, std::int64_t top,
                                       int height) const;

    // The painted line of a row that shows `column` (a wrap point belongs to the next).
    static int LineOf(const TRowLayout& row, qsizetype column);
    // The position under (x, y) of a laid-out page; above it gives its first line, below
    // it its last.
    TTextPos PosAt(const std::vector<TRowLayout>& page, int x, int y) const;

    // The largest top row: the one that puts the last row at the bottom of the page.
    std::int64_t MaxTopRow(const TTextDocument& doc, int height) const;
    // The top row that shows the painted line of `pos` as the page's last whole line.
    std::int64_t TopToShowAtBottom(const TTextDocument& doc, TTextPos pos, int height) const;
    // `pos` moved by `lines` painted lines (negative: up), to the column nearest goalX.
    TTextPos MoveLines(const TTextDocument& doc, TTextPos pos, std::int64_t lines, int goalX) const;

    // A scroll bar's range stays well inside int; past that, its values are scaled.
    static constexpr int kMaxScrollRange = INT_MAX / 2;
    static int ScrollMaximum(std::int64_t maxTop);
    static int ScrollValue(std::int64_t top, std::int64_t maxTop);
    static std::int64_t TopOfScrollValue(int value, std::int64_t maxTop);

private:
    int FNarrow = 6;
    int FWide = 12;
    int FLineHeight = 14;
    int FWrapWidth = 0;
};
