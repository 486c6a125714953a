/*
 * Gathers a whole page into batches first and draws them afterwards. For each row in the clip,
 * Paint fetches the colour spans, AddLine cuts each painted line into runs of one colour, and
 * AddRun files the characters as glyphs by colour or as fallback text. SelectionRect supplies the
 * backgrounds, DrawBatches paints it all, and the composed text and caret go on top. The buffers
 * are members shared by these steps and refilled by each Paint. SetFont must come first, as it
 * supplies the glyph table and ascent they read.
 */
#include "TextPainter.h"

#include "QtColour.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>

void TTextPainter::SetFont(const QFont& font)
{
    FFont = font;
    FRawFont = QRawFont::fromFont(font);
    FAscent = QFontMetrics(font).ascent();
    for (std::size_t c = 0; c < FAscii.size(); ++c) {
        const QChar ch(static_cast<char16_t>(c));
        quint32 glyph = 0;
        int count = 1;
        // Glyph 0 marks a character the font cannot draw, and AddRun sends it to the text path. If
        // the raw font is invalid the whole table is 0, so ASCII is drawn as text too.
        if (!FRawFont.isValid() || !FRawFont.glyphIndexesForChars(&ch, 1, &glyph, &count)) {
            glyph = 0;
        }
        FAscii[c] = glyph;
    }
}

quint32 TTextPainter::GlyphOf(const QString& text, qsizetype i, int width) const
{
    const QChar* c = text.constData() + i;
    if (c->unicode() < FAscii.size()) {
        return FAscii[c->unicode()];
    }
    if (!FRawFont.isValid()) {
        return 0;
    }
    // Two slots, because a surrogate pair goes in as two code units; the glyph for the pair is
    // taken from the first.
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    const int chars = (c->isHighSurrogate() && width > 0 && i + 1 < text.size()) ? 2 : 1;
    if (!FRawFont.glyphIndexesForChars(c, chars, glyphs, &count) || count < 1) {
        return 0;
    }
    return glyphs[0];
}

// A linear search that AddRun makes at most once per run. It returns an index rather than a
// reference because adding a bucket may move the others.
std::size_t TTextPainter::BucketFor(const QColor& colour)
{
    for (std::size_t i = 0; i < FBuckets.size(); ++i) {
        if (FBuckets[i].Colour == colour) {
            return i;
        }
    }
    FBuckets.push_back(TBucket{colour, {}, {}});
    return FBuckets.size() - 1;
}

void TTextPainter::Paint(QPainter& painter, const QRect& clip, const TTextLayout& layout,
                         const std::vector<TRowLayout>& page, const TTextDocument& doc,
                         const TPaintState& state)
{
    // Only the lists are emptied: the buckets and their colours stay, so BucketFor finds a colour
    // from an earlier paint without adding it again.
    for (TBucket& b : FBuckets) {
        b.Glyphs.clear();
        b.Positions.clear();
    }
    FSelectionRects.clear();
    FFallbacks.clear();

    const int h = layout.LineHeight();
    for (const TRowLayout& r : page) {
        // QRect::bottom() is the last pixel row inside the rectangle, hence the strict comparison
        // there. For a clip of rows 28 to 41 and 14-pixel lines, a row at 28 is painted while
        // those at 14 and 42 are skipped.
        if (r.Top > clip.bottom() || r.Top + r.Lines() * h <= clip.top()) {
            continue;
        }
        // AddLine reads FSpans, so it must hold this row's spans before any of the row's lines are
        // added.
        doc.RowColours(r.Row, FSpans);
        const TColumnRange selected = SelectedColumns(r, state);
        // Starts over for each row and then only moves forward through its lines, so the spans are
        // walked once. That relies on the spans being in column order. Lines skipped by the clip
        // do no harm, since the next line added catches up.
        std::size_t span = 0;
        for (int line = 0; line < r.Lines(); ++line) {
            const int y = r.Top + line * h;
            if (y > clip.bottom() || y + h <= clip.top()) {
                continue;
            }
            AddLine(layout, r, line, y, selected, span, state);
            if (const std::optional<QRect> rect =
                    SelectionRect(layout, r, line, y, selected, state)) {
                FSelectionRects.push_back(*rect);
            }
        }
    }
    DrawBatches(painter, state);
    PaintPreeditAndCaret(painter, layout, page, state);
}

void TTextPainter::AddLine(const TTextLayout& layout, const TRowLayout& r, int line, int y,
                           TColumnRange selected, std::size_t& span, const TPaintState& state)
{
    // The line in runs of one colour: the spans, the gaps between them (the default
    // colour) and the selected columns each make their own runs.
    const qsizetype end = r.LineEnd(line);
    qsizetype i = r.Starts[static_cast<std::size_t>(line)];
    int x = state.OriginX;
    // Each pass takes the longest run with one colour. With a span over columns 4 to 6, a
    // selection of [5, 9) and a line of 10 columns, the runs are 0-4, 4-5, 5-7, 7-9 and 9-10.
    while (i < end && x < state.Width) {
        // Drops spans that end at or before i. After this, each limit put on runEnd lies beyond i,
        // so the loop always advances.
        while (span < FSpans.size() && FSpans[span].Start + FSpans[span].Length <= i) {
            ++span;
        }
        const bool inSpan = span < FSpans.size() && FSpans[span].Start <= i;
        qsizetype runEnd = end;
        if (span < FSpans.size()) {
            runEnd = std::min<qsizetype>(runEnd, inSpan ? FSpans[span].Start + FSpans[span].Length
                                                        : FSpans[span].Start);
        }
        QColor colour;
        // Selected characters give up their span colour, but a span's edge still ends the run.
        if (i >= selected.From && i < selected.To) {
            runEnd = std::min(runEnd, selected.To);
            colour = state.HighlightedText;
        } else {
            if (i < selected.From) {
                runEnd = std::min(runEnd, selected.From);
            }
            colour = QtColour(inSpan ? FSpans[span].Color : clDefault, state.Text);
        }
        x = AddRun(layout, r.Text, i, runEnd, {x, y}, state.Width, colour);
        i = runEnd;
    }
}

void TTextPainter::DrawBatches(QPainter& painter, const TPaintState& state) const
{
    // Backgrounds must come before the glyphs, or they would cover the selected text.
    for (const QRect& rect : FSelectionRects) {
        painter.fillRect(rect, state.Highlight);
    }
    QGlyphRun run;
    run.setRawFont(FRawFont);
    for (const TBucket& b : FBuckets) {
        // A colour left from an earlier paint may have nothing on this page.
        if (b.Glyphs.isEmpty()) {
            continue;
        }
        run.setGlyphIndexes(b.Glyphs);
        run.setPositions(b.Positions);
        painter.setPen(b.Colour);
        // The positions already hold the painted x and the baseline, so the run is drawn from the
        // origin.
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    if (!FFallbacks.empty()) {
        painter.setFont(FFont);
        for (const TFallback& f : FFallbacks) {
            painter.setPen(f.Colour);
            painter.drawText(f.Position, f.Text);
        }
    }
}

TTextPainter::TColumnRange TTextPainter::SelectedColumns(const TRowLayout& row,
                                                         const TPaintState& state)
{
    // Equal or reversed ends give the empty range [0, 0), which selects nothing. For a selection
    // from row 2, column 5 to row 4, column 3, row 2 gives [5, size + 1), row 3 gives [0, size +
    // 1) and row 4 gives [0, 3).
    if (!(state.SelFrom < state.SelTo) || row.Row < state.SelFrom.Row ||
        row.Row > state.SelTo.Row) {
        return {};
    }
    // Past the text means the line break.
    return {row.Row == state.SelFrom.Row ? state.SelFrom.Column : 0,
            row.Row == state.SelTo.Row ? state.SelTo.Column : row.Text.size() + 1};
}

int TTextPainter::AddRun(const TTextLayout& layout, const QString& text, qsizetype from,
                         qsizetype to, QPoint at, int width, const QColor& colour)
{
    int x = at.x();
    const qreal baseline = at.y() + FAscent;
    // Looked up at the first glyph that needs it, so a run with nothing to draw by glyph adds no
    // bucket.
    std::optional<std::size_t> bucket;
    for (qsizetype i = from; i < to && x < width; ++i) {
        const int w = layout.CharWidth(text, i);
        // Cells wholly left of the view, second halves of pairs and control codes such as tab draw
        // nothing, but x still moves by their width so that what follows stays in place.
        if (x + w <= 0 || w == 0 || text.at(i).unicode() < 0x20) {
            x += w;
            continue;
        }
        const quint32 glyph = GlyphOf(text, i, w);
        const QPointF position(x, baseline);
        if (glyph != 0) {
            if (!bucket) {
                bucket = BucketFor(colour);
            }
            FBuckets[*bucket].Glyphs.append(glyph);
            FBuckets[*bucket].Positions.append(position);
        } else {
            // The fallback text needs both halves of a pair, since the second half is skipped when
            // the loop reaches it.
            const int n = text.at(i).isHighSurrogate() ? 2 : 1;
            FFallbacks.push_back({colour, position, text.mid(i, n)});
        }
        x += w;
    }
    return x;
}

std::optional<QRect> TTextPainter::SelectionRect(const TTextLayout& layout, const TRowLayout& row,
                                                 int line, int y, TColumnRange selected,
                                                 const TPaintState& state)
{
    const qsizetype start = row.Starts[static_cast<std::size_t>(line)];
    const qsizetype end = row.LineEnd(line);
    // The selected line break shows as one narrow cell after the row's last line.
    const bool breakSelected = line == row.Lines() - 1 && selected.To > row.Text.size();
    const qsizetype from = std::max(start, selected.From);
    const qsizetype to = std::min(end, selected.To);
    // from > to means that the selection misses this line. Equal ends count only for a selected
    // line break: an empty row inside a selection has from = to = 0 and still shows one narrow
    // cell.
    if (from > to || (from == to && !breakSelected)) {
        return std::nullopt;
    }
    // Selected characters are contiguous within a line; those past the view's right
    // edge are not painted.
    const int left = state.OriginX + layout.XOf(row.Text, start, from);
    if (left >= state.Width) {
        return std::nullopt;
    }
    // Measured from `from`, not from the line's start, so this adds just the width of the selected
    // characters.
    int right = left + layout.XOf(row.Text, from, to);
    if (breakSelected) {
        right += layout.NarrowWidth();
    }
    return QRect(left, y, right - left, layout.LineHeight());
}

void TTextPainter::PaintPreeditAndCaret(QPainter& painter, const TTextLayout& layout,
                                        const std::vector<TRowLayout>& page,
                                        const TPaintState& state)
{
    if (!state.ShowCaret && state.Preedit.isEmpty()) {
        return;
    }
    // With the caret's row off the page, neither the composed text nor the caret is drawn.
    const auto it = std::find_if(page.begin(), page.end(),
                                 [&](const TRowLayout& r) { return r.Row == state.Caret.Row; });
    if (it == page.end()) {
        return;
    }
    const int line = TTextLayout::LineOf(*it, state.Caret.Column);
    const qsizetype start = it->Starts[static_cast<std::size_t>(line)];
    const int x = state.OriginX + layout.XOf(it->Text, start, state.Caret.Column);
    const int y = it->Top + line * layout.LineHeight();
    int caretX = x;
    if (!state.Preedit.isEmpty()) {
        // Composed text covers what follows the caret until it is committed.
        const int width = layout.XOf(state.Preedit, 0, state.Preedit.size());
        // Clears the page's text under the composed text, which works only because the batches
        // have been drawn by now.
        painter.fillRect(QRect(x, y, width, layout.LineHeight()), state.Base);
        QFont underlined = FFont;
        underlined.setUnderline(true);
        painter.setFont(underlined);
        painter.setPen(state.Text);
        int px = x;
        for (qsizetype i = 0; i < state.Preedit.size(); ++i) {
            const int w = layout.CharWidth(state.Preedit, i);
            if (w > 0) {
                const int n = state.Preedit.at(i).isHighSurrogate() ? 2 : 1;
                // Drawn one character at a time at the layout's cell positions, so the font's own
                // advances cannot pull the text away from the caret x worked out below.
                painter.drawText(QPointF(px, y + FAscent), state.Preedit.mid(i, n));
            }
            px += w;
        }
        // The caret moves into the composed text: after two wide characters of 12 pixels it stands
        // 24 pixels right of x.
        caretX = x + layout.XOf(state.Preedit, 0, state.PreeditCursor);
    }
    if (state.ShowCaret) {
        painter.fillRect(QRect(caretX, y, 1, layout.LineHeight()), state.Text);
    }
}
