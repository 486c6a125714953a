#include "TextPainter.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <algorithm>

namespace {
QColor ColourOf(TColor c, const QColor& fallback)
{
    return c == clDefault ? fallback : QColor::fromRgb(static_cast<QRgb>(c & 0xFFFFFFu));
}
} // namespace

void TTextPainter::SetFont(const QFont& font)
{
    FFont = font;
    FRawFont = QRawFont::fromFont(font);
    FAscent = QFontMetrics(font).ascent();
    for (std::size_t c = 0; c < FAscii.size(); ++c) {
        const QChar ch(static_cast<char16_t>(c));
        quint32 glyph = 0;
        int count = 1;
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
    quint32 glyphs[2] = {0, 0};
    int count = 2;
    const int chars = (c->isHighSurrogate() && width > 0 && i + 1 < text.size()) ? 2 : 1;
    if (!FRawFont.glyphIndexesForChars(c, chars, glyphs, &count) || count < 1) {
        return 0;
    }
    return glyphs[0];
}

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
    for (TBucket& b : FBuckets) {
        b.Glyphs.clear();
        b.Positions.clear();
    }
    FSelectionRects.clear();
    FFallbacks.clear();

    const int h = layout.LineHeight();
    const TTextPos selFrom = state.SelFrom;
    const TTextPos selTo = state.SelTo;
    for (const TRowLayout& r : page) {
        if (r.Top > clip.bottom() || r.Top + r.Lines() * h <= clip.top()) {
            continue;
        }
        doc.RowColours(r.Row, FSpans);
        // The columns of this row inside the selection; past the text means the break.
        qsizetype selStart = 0;
        qsizetype selEnd = 0;
        if (selFrom < selTo && r.Row >= selFrom.Row && r.Row <= selTo.Row) {
            selStart = r.Row == selFrom.Row ? selFrom.Column : 0;
            selEnd = r.Row == selTo.Row ? selTo.Column : r.Text.size() + 1;
        }
        std::size_t span = 0;
        for (int line = 0; line < r.Lines(); ++line) {
            const int y = r.Top + line * h;
            if (y > clip.bottom() || y + h <= clip.top()) {
                continue;
            }
            const qsizetype start = r.Starts[static_cast<std::size_t>(line)];
            const qsizetype end = r.LineEnd(line);
            int x = state.OriginX;
            int selLeft = -1;
            TColor lastColour = clDefault ^ 1u; // matches no real colour
            std::size_t bucket = 0;
            for (qsizetype i = start; i < end && x < state.Width; ++i) {
                const int w = layout.CharWidth(r.Text, i);
                const bool selected = i >= selStart && i < selEnd;
                if (selected && selLeft < 0) {
                    selLeft = x;
                }
                if (x + w <= 0 || w == 0 || r.Text.at(i).unicode() < 0x20) {
                    x += w;
                    continue;
                }
                while (span < FSpans.size() && FSpans[span].Start + FSpans[span].Length <= i) {
                    ++span;
                }
                const TColor colour = (span < FSpans.size() && FSpans[span].Start <= i)
                                          ? FSpans[span].Color
                                          : clDefault;
                const quint32 glyph = GlyphOf(r.Text, i, w);
                const QPointF at(x, y + FAscent);
                if (selected) {
                    if (glyph != 0) {
                        TBucket& b = FBuckets[BucketFor(state.HighlightedText)];
                        b.Glyphs.append(glyph);
                        b.Positions.append(at);
                    } else {
                        FFallbacks.push_back({state.HighlightedText, at, r.Text.mid(i, 2)});
                    }
                    lastColour = clDefault ^ 1u;
                } else if (glyph != 0) {
                    if (colour != lastColour) {
                        bucket = BucketFor(ColourOf(colour, state.Text));
                        lastColour = colour;
                    }
                    FBuckets[bucket].Glyphs.append(glyph);
                    FBuckets[bucket].Positions.append(at);
                } else {
                    const int n = w > 0 && r.Text.at(i).isHighSurrogate() ? 2 : 1;
                    FFallbacks.push_back({ColourOf(colour, state.Text), at, r.Text.mid(i, n)});
                }
                x += w;
            }
            const bool lastLine = line == r.Lines() - 1;
            if (lastLine && selEnd > r.Text.size() && x < state.Width) {
                // The selected line break shows as one narrow cell.
                if (selLeft < 0) {
                    selLeft = x;
                }
                x += layout.NarrowWidth();
            }
            if (selLeft >= 0) {
                // Selected characters are contiguous within a line.
                int right = state.OriginX + layout.XOf(r.Text, start, std::min(end, selEnd));
                if (lastLine && selEnd > r.Text.size()) {
                    right += layout.NarrowWidth();
                }
                FSelectionRects.emplace_back(selLeft, y, right - selLeft, h);
            }
        }
    }

    for (const QRect& rect : FSelectionRects) {
        painter.fillRect(rect, state.Highlight);
    }
    QGlyphRun run;
    run.setRawFont(FRawFont);
    for (const TBucket& b : FBuckets) {
        if (b.Glyphs.isEmpty()) {
            continue;
        }
        run.setGlyphIndexes(b.Glyphs);
        run.setPositions(b.Positions);
        painter.setPen(b.Colour);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
    if (!FFallbacks.empty()) {
        painter.setFont(FFont);
        for (const TFallback& f : FFallbacks) {
            painter.setPen(f.Colour);
            painter.drawText(f.Position, f.Text);
        }
    }
    PaintPreeditAndCaret(painter, layout, page, state);
}

void TTextPainter::PaintPreeditAndCaret(QPainter& painter, const TTextLayout& layout,
                                        const std::vector<TRowLayout>& page,
                                        const TPaintState& state)
{
    if (!state.ShowCaret && state.Preedit.isEmpty()) {
        return;
    }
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
                painter.drawText(QPointF(px, y + FAscent), state.Preedit.mid(i, n));
            }
            px += w;
        }
        caretX = x + layout.XOf(state.Preedit, 0, state.PreeditCursor);
    }
    if (state.ShowCaret) {
        painter.fillRect(QRect(caretX, y, 1, layout.LineHeight()), state.Text);
    }
}
