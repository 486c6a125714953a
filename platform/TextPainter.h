// TTextPainter: paints a laid-out page of an editor view: the characters in their
// colours, the selection, the caret and the text being composed by an input method.
//
// Speed matters more than anything here: a page of a dump pane holds thousands of
// characters in alternating colours, painted on every scroll. So glyphs are looked up
// once per character in the font (ASCII from a table) and drawn as one glyph run per
// colour for the whole page, at the x that TTextLayout gives; only a character that
// the font has no glyph for goes through the slower text path (and font fallback).
//
// Holds the font's glyph tables and reusable buffers; no pointer to a document or view.
#pragma once

#include "TextLayout.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointF>
#include <QRawFont>
#include <QRect>
#include <QString>
#include <array>
#include <optional>
#include <vector>

class QPainter;

// What one paint shows besides the text.
struct TPaintState
{
    // The painted x of text x = 0 (the margin less any horizontal scroll).
    int OriginX = 0;
    int Width = 0;
    // An empty range shows no selection.
    TTextPos SelFrom;
    TTextPos SelTo;
    TTextPos Caret;
    bool ShowCaret = false;
    // Text being composed at the caret, and the composing cursor within it.
    QString Preedit;
    int PreeditCursor = 0;
    QColor Text;
    QColor Base;
    QColor Highlight;
    QColor HighlightedText;
};

class TTextPainter
{
public:
    void SetFont(const QFont& font);

    void Paint(QPainter& painter, const QRect& clip, const TTextLayout& layout,
               const std::vector<TRowLayout>& page, const TTextDocument& doc,
               const TPaintState& state);

private:
    struct TBucket
    {
        QColor Colour;
        QList<quint32> Glyphs;
        QList<QPointF> Positions;
    };
    struct TFallback
    {
        QColor Colour;
        QPointF Position;
        QString Text;
    };

    // Columns [From, To) of a row; To past the text includes the line break.
    struct TColumnRange
    {
        qsizetype From = 0;
        qsizetype To = 0;
    };

    static TColumnRange SelectedColumns(const TRowLayout& row, const TPaintState& state);
    // Adds painted line `line` of a row, at height y, to the batches in runs of one
    // colour. `span` is the first of the row's spans that may reach the line; it moves
    // on with the lines of the row.
    void AddLine(const TTextLayout& layout, const TRowLayout& r, int line, int y,
                 TColumnRange selected, std::size_t& span, const TPaintState& state);
    // Paints what the lines added: selection backgrounds, then the glyphs by colour, then
    // the characters that take the slow path.
    void DrawBatches(QPainter& painter, const TPaintState& state) const;
    // Adds the characters [from, to) of a painted line, from `at` (left, top), to the
    // batch of their colour, up to the view's width; returns the x after them.
    int AddRun(const TTextLayout& layout, const QString& text, qsizetype from, qsizetype to,
               QPoint at, int width, const QColor& colour);
    // The highlighted part of a painted line, if any of it is selected and in view.
    static std::optional<QRect> SelectionRect(const TTextLayout& layout, const TRowLayout& row,
                                              int line, int y, TColumnRange selected,
                                              const TPaintState& state);
    std::size_t BucketFor(const QColor& colour);
    quint32 GlyphOf(const QString& text, qsizetype i, int width) const;
    void PaintPreeditAndCaret(QPainter& painter, const TTextLayout& layout,
                              const std::vector<TRowLayout>& page, const TPaintState& state);

    QFont FFont;
    QRawFont FRawFont;
    std::array<quint32, 128> FAscii{};
    int FAscent = 0;

    // Reused from paint to paint so that a paint allocates next to nothing.
    std::vector<TColourSpan> FSpans;
    std::vector<TBucket> FBuckets;
    std::vector<QRect> FSelectionRects;
    std::vector<TFallback> FFallbacks;
};
