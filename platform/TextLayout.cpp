/*
 * Measures text in fixed cells, breaks rows into painted lines and translates between pixels and
 * columns. Wrap finds the line starts of one row, LayOutRow stores them in a TRowLayout, and
 * LayOutPage stacks such rows from the top down. PosAt and MoveLines then pick a painted line and
 * let ColumnAt find the column in it. With wrapping off each row is one line, so MaxTopRow,
 * TopToShowAtBottom and MoveLines work from row numbers alone.
 */
#include "TextLayout.h"

#include <algorithm>

// The floor of 1 matters most for the line height, which PageLines and PosAt divide by.
TTextLayout::TTextLayout(int narrowWidth, int wideWidth, int lineHeight)
    : FNarrow(std::max(1, narrowWidth)), FWide(std::max(1, wideWidth)),
      FLineHeight(std::max(1, lineHeight))
{}

int TTextLayout::PageLines(int height) const
{
    // With 14-pixel lines a height of 100 gives 7. A height below one line, even 0, still gives 1.
    return std::max(1, height / FLineHeight);
}

bool TTextLayout::IsWide(char32_t c)
{
    // The East Asian wide and full-width blocks that a Japanese text meets; anything
    // finer would need the Unicode tables for little gain in a fixed-pitch pane.
    struct TRange
    {
        char32_t First, Last;
    };
    static constexpr TRange kWide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF}, {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3}, {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD},
    };
    // No range starts below U+1100, so Latin text leaves here without a scan of the table.
    if (c < 0x1100) {
        return false;
    }
    for (const TRange& r : kWide) {
        if (c >= r.First && c <= r.Last) {
            return true;
        }
    }
    return false;
}

int TTextLayout::CharWidth(const QString& text, qsizetype i) const
{
    const QChar c = text.at(i);
    // Only a properly paired low half is free, since its high half has already counted the whole
    // cell. A lone half takes a narrow cell of its own.
    if (c.isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) {
        return 0;
    }
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        return IsWide(QChar::surrogateToUcs4(c, text.at(i + 1))) ? FWide : FNarrow;
    }
    return IsWide(c.unicode()) ? FWide : FNarrow;
}

int TTextLayout::XOf(const QString& text, qsizetype start, qsizetype column) const
{
    // A column past the text counts as the text's end; one at or before `start` gives 0.
    column = std::min(column, text.size());
    int x = 0;
    for (qsizetype i = start; i < column; ++i) {
        x += CharWidth(text, i);
    }
    return x;
}

qsizetype TTextLayout::ColumnAt(const QString& text, qsizetype start, qsizetype end, int x,
                                bool lastLine) const
{
    int left = 0;
    qsizetype last = start; // the last column boundary that lies before `end`
    for (qsizetype i = start; i < end; ++i) {
        const int w = CharWidth(text, i);
        if (w == 0) {
            continue; // never between the halves of a surrogate pair
        }
        // The middle of a cell decides the side: with 6-pixel cells x = 2 gives the column before
        // the first character and x = 3 the one after it. A negative x gives `start`.
        if (x < left + w / 2) {
            return i;
        }
        last = i;
        left += w;
    }
    // For a wrapped line "abc" an x far to the right gives column 2, not 3, because LineOf would
    // put column 3 on the next line.
    return lastLine ? end : last;
}

void TTextLayout::Wrap(const QString& text, std::vector<qsizetype>& starts) const
{
    // Even an empty row has one painted line. Old contents are dropped, so a caller can pass the
    // same vector for row after row.
    starts.assign(1, 0);
    if (!Wraps()) {
        return;
    }
    // A view narrower than a wide cell wraps as if it were one wide cell across.
    const int width = std::max(FWrapWidth, FWide);
    qsizetype lineStart = 0;
    qsizetype afterSpace = -1; // the column after the last space of this line
    int x = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool space = c == QLatin1Char(' ') || c == QLatin1Char('\t');
        const int w = CharWidth(text, i);
        // Spaces never force a break, and a zero width keeps a surrogate pair together. `i >
        // lineStart` gives each line at least one character, so no line start is added twice.
        if (!space && w > 0 && x + w > width && i > lineStart) {
            // With a width of 30 and 6-pixel cells, "abc defg" overflows at "e" (column 5). The
            // last space ended at column 4, so the new line starts there and "d" moves down with
            // it.
            const qsizetype brk = afterSpace > lineStart ? afterSpace : i;
            starts.push_back(brk);
            lineStart = brk;
            afterSpace = -1;
            // The characters between the break and i now belong to the new line, so x restarts
            // from their width: 6 for the "d" above.
            x = XOf(text, brk, i);
        }
        x += w;
        if (space) {
            afterSpace = i + 1;
        }
    }
}

TRowLayout TTextLayout::LayOutRow(const TTextDocument& doc, std::int64_t row) const
{
    TRowLayout r;
    r.Row = row;
    r.Text = doc.RowText(row);
    Wrap(r.Text, r.Starts);
    return r;
}

std::vector<TRowLayout> TTextLayout::LayOutPage(const TTextDocument& doc, std::int64_t top,
                                                int height) const
{
    std::vector<TRowLayout> page;
    const std::int64_t rows = doc.RowCount();
    int y = 0;
    // A negative top starts at row 0; a top past the last row gives an empty page.
    for (std::int64_t row = std::max<std::int64_t>(0, top); row < rows; ++row) {
        page.push_back(LayOutRow(doc, row));
        page.back().Top = y;
        y += page.back().Lines() * FLineHeight;
        // Tested after the row is added, so a row cut by the lower edge is included: 14-pixel rows
        // in a height of 30 give three.
        if (y >= height) {
            break;
        }
    }
    return page;
}

int TTextLayout::LineOf(const TRowLayout& row, qsizetype column)
{
    const auto it = std::upper_bound(row.Starts.begin(), row.Starts.end(), column);
    return std::max(0, static_cast<int>(it - row.Starts.begin()) - 1);
}

TTextPos TTextLayout::PosAt(const std::vector<TRowLayout>& page, int x, int y) const
{
    if (page.empty()) {
        return {};
    }
    for (const TRowLayout& r : page) {
        const bool lastRow = &r == &page.back();
        if (y >= r.Top + r.Lines() * FLineHeight && !lastRow) {
            continue;
        }
        const int line = std::clamp((y - r.Top) / FLineHeight, 0, r.Lines() - 1);
        const bool lastLine = line == r.Lines() - 1;
        const qsizetype start = r.Starts[static_cast<std::size_t>(line)];
        return {r.Row, ColumnAt(r.Text, start, r.LineEnd(line), x, lastLine)};
    }
    return {};
}

std::int64_t TTextLayout::MaxTopRow(const TTextDocument& doc, int height) const
{
    const std::int64_t rows = doc.RowCount();
    const int pageLines = PageLines(height);
    if (!Wraps()) {
        return std::max<std::int64_t>(0, rows - pageLines);
    }
    std::vector<qsizetype> starts;
    std::int64_t lines = 0;
    // Wrapped heights are known only by wrapping, so rows are counted from the end upwards until
    // the page is overfull. If the last rows have 2, 3 and 3 lines and the page holds 7, the sum
    // reaches 8 at the first of them and the row after it is the top.
    for (std::int64_t row = rows - 1; row >= 0; --row) {
        Wrap(doc.RowText(row), starts);
        lines += static_cast<std::int64_t>(starts.size());
        if (lines > pageLines) {
            // A last row taller than the page would give a top past the end, so the result is held
            // at that row.
            return std::min(row + 1, rows - 1);
        }
    }
    return 0;
}

std::int64_t TTextLayout::TopToShowAtBottom(const TTextDocument& doc, TTextPos pos,
                                            int height) const
{
    const int pageLines = PageLines(height);
    if (!Wraps()) {
        // For row 20 and 7 lines the top is 14, which shows rows 14 to 20.
        return std::max<std::int64_t>(0, pos.Row - pageLines + 1);
    }
    // Counts the lines of the position's own row down to the one that holds it; whole rows above
    // are added while they still fit.
    std::int64_t lines = LineOf(LayOutRow(doc, pos.Row), pos.Column) + 1;
    std::int64_t top = pos.Row;
    std::vector<qsizetype> starts;
    while (top > 0) {
        Wrap(doc.RowText(top - 1), starts);
        if (lines + static_cast<std::int64_t>(starts.size()) > pageLines) {
            break;
        }
        lines += static_cast<std::int64_t>(starts.size());
        --top;
    }
    return top;
}

TTextPos TTextLayout::MoveLines(const TTextDocument& doc, TTextPos pos, std::int64_t lines,
                                int goalX) const
{
    // Needs at least one row, because the clamps below use rows - 1 as their upper bound.
    const std::int64_t rows = doc.RowCount();
    if (!Wraps()) {
        const std::int64_t row = std::clamp<std::int64_t>(pos.Row + lines, 0, rows - 1);
        const QString text = doc.RowText(row);
        return {row, ColumnAt(text, 0, text.size(), goalX, true)};
    }
    TRowLayout r = LayOutRow(doc, std::clamp<std::int64_t>(pos.Row, 0, rows - 1));
    int line = LineOf(r, pos.Column);
    // Moves one painted line at a time and lays out a new row only when it crosses into one. At
    // either end of the document it stops, and the rest of the count is dropped.
    for (; lines > 0; --lines) {
        if (line + 1 < r.Lines()) {
            ++line;
        } else if (r.Row + 1 < rows) {
            r = LayOutRow(doc, r.Row + 1);
            line = 0;
        } else {
            break;
        }
    }
    for (; lines < 0; ++lines) {
        if (line > 0) {
            --line;
        } else if (r.Row > 0) {
            r = LayOutRow(doc, r.Row - 1);
            // A row entered from below is entered on its last painted line.
            line = r.Lines() - 1;
        } else {
            break;
        }
    }
    const qsizetype start = r.Starts[static_cast<std::size_t>(line)];
    return {r.Row, ColumnAt(r.Text, start, r.LineEnd(line), goalX, line == r.Lines() - 1)};
}

int TTextLayout::ScrollMaximum(std::int64_t maxTop)
{
    return static_cast<int>(std::clamp<std::int64_t>(maxTop, 0, kMaxScrollRange));
}

int TTextLayout::ScrollValue(std::int64_t top, std::int64_t maxTop)
{
    top = std::clamp<std::int64_t>(top, 0, std::max<std::int64_t>(0, maxTop));
    if (maxTop <= kMaxScrollRange) {
        return static_cast<int>(top);
    }
    // Doubles hold every row number a store can reach (well under 2^53) exactly enough.
    const double value =
        static_cast<double>(top) * kMaxScrollRange / static_cast<double>(maxTop) + 0.5;
    // The added 0.5 makes the cast round to the nearest value. If maxTop is four times the range,
    // top 8 gives 2 and maxTop itself gives the full range.
    return std::clamp(static_cast<int>(value), 0, kMaxScrollRange);
}

std::int64_t TTextLayout::TopOfScrollValue(int value, std::int64_t maxTop)
{
    // Undoes ScrollValue. When scaled, several rows share one value: with a maxTop of four times
    // the range, row 9 gives value 2, which comes back as row 8.
    if (maxTop <= kMaxScrollRange) {
        return std::clamp<std::int64_t>(value, 0, std::max<std::int64_t>(0, maxTop));
    }
    const double top = static_cast<double>(std::clamp(value, 0, kMaxScrollRange)) *
                       static_cast<double>(maxTop) / kMaxScrollRange;
    return std::clamp<std::int64_t>(static_cast<std::int64_t>(top + 0.5), 0, maxTop);
}
