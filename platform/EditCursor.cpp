/*
 * Keeps an anchor and a caret in a text document and edits the text between them. Selections and
 * caret moves go through Select or MoveTo, which clamp both ends and seal the history's current
 * step. The character and word functions only compute positions, for a caller to pass on. Both
 * deletions widen an empty selection by one character where there is one, and then share Insert
 * with typing.
 */
#include "EditCursor.h"

#include <algorithm>

namespace {
// Word characters group together for double-click and Ctrl+arrows; other non-space
// characters group with each other, so "4D 5A" selects "4D" and "a.b" stops at ".".
int CharClass(QChar c)
{
    if (c.isSpace()) {
        return 0;
    }
    if (c.isLetterOrNumber() || c == QLatin1Char('_') || c.isMark()) {
        return 1;
    }
    return 2;
}
} // namespace

void TEditCursor::SetDocument(TTextDocument* document)
{
    // The history is left as it was, so a new document needs a matching SetHistory call as well.
    FDocument = document;
    FAnchor = FCaret = {};
}

void TEditCursor::Clamp()
{
    FAnchor = FDocument->Clamp(FAnchor);
    FCaret = FDocument->Clamp(FCaret);
}

void TEditCursor::Select(TTextPos anchor, TTextPos caret)
{
    FAnchor = anchor;
    FCaret = caret;
    Clamp();
    Moved();
}

void TEditCursor::MoveTo(TTextPos pos, bool extend)
{
    FCaret = pos;
    if (!extend) {
        FAnchor = pos;
    }
    Clamp();
    Moved();
}

void TEditCursor::Moved()
{
    // Typing somewhere else is a new step, even back at the same place.
    if (FHistory != nullptr) {
        FHistory->Seal();
    }
}

void TEditCursor::SelectAll()
{
    Select({}, End());
}

void TEditCursor::SelectWordAt(TTextPos pos)
{
    const QString text = FDocument->RowText(pos.Row);
    qsizetype from = std::clamp<qsizetype>(pos.Column, 0, text.size());
    qsizetype to = from;
    // In "ab cd", column 5 steps back to the d and the loops widen it to columns 3 to 5; an empty
    // row gives an empty selection.
    if (from == text.size() && from > 0) {
        --from; // past the end: the word that ends the row
    }
    if (from < text.size()) {
        const int cls = CharClass(text.at(from));
        while (from > 0 && CharClass(text.at(from - 1)) == cls) {
            --from;
        }
        to = from;
        while (to < text.size() && CharClass(text.at(to)) == cls) {
            ++to;
        }
    }
    Select({pos.Row, from}, {pos.Row, to});
}

TTextPos TEditCursor::CharLeft(TTextPos pos) const
{
    if (pos.Column > 0) {
        const QString text = FDocument->RowText(pos.Row);
        // A column past the row's end counts as the end.
        qsizetype c = std::min<qsizetype>(pos.Column, text.size()) - 1;
        if (c > 0 && text.at(c).isLowSurrogate() && text.at(c - 1).isHighSurrogate()) {
            --c;
        }
        return {pos.Row, c};
    }
    if (pos.Row > 0) {
        return {pos.Row - 1, FDocument->RowLength(pos.Row - 1)};
    }
    return pos;
}

TTextPos TEditCursor::CharRight(TTextPos pos) const
{
    const QString text = FDocument->RowText(pos.Row);
    if (pos.Column < text.size()) {
        qsizetype c = pos.Column + 1;
        if (c < text.size() && text.at(c).isLowSurrogate() && text.at(c - 1).isHighSurrogate()) {
            ++c;
        }
        return {pos.Row, c};
    }
    if (pos.Row + 1 < FDocument->RowCount()) {
        return {pos.Row + 1, 0};
    }
    return pos;
}

TTextPos TEditCursor::WordLeft(TTextPos pos) const
{
    if (pos.Column == 0) {
        return CharLeft(pos);
    }
    const QString text = FDocument->RowText(pos.Row);
    qsizetype c = std::min<qsizetype>(pos.Column, text.size());
    // In "foo bar", column 4 first goes back over the space to 3, then over the word to 0.
    while (c > 0 && CharClass(text.at(c - 1)) == 0) {
        --c;
    }
    if (c > 0) {
        const int cls = CharClass(text.at(c - 1));
        while (c > 0 && CharClass(text.at(c - 1)) == cls) {
            --c;
        }
    }
    return {pos.Row, c};
}

TTextPos TEditCursor::WordRight(TTextPos pos) const
{
    const QString text = FDocument->RowText(pos.Row);
    if (pos.Column >= text.size()) {
        return CharRight(pos);
    }
    qsizetype c = pos.Column;
    const int cls = CharClass(text.at(c));
    // From column 1 of "foo bar" this stops at 3 and the next loop at 4; a start on a space skips
    // this loop and passes only the spaces.
    while (c < text.size() && cls != 0 && CharClass(text.at(c)) == cls) {
        ++c;
    }
    while (c < text.size() && CharClass(text.at(c)) == 0) {
        ++c;
    }
    return {pos.Row, c};
}

TTextPos TEditCursor::End() const
{
    // Relies on the document having at least one row.
    const std::int64_t last = FDocument->RowCount() - 1;
    return {last, FDocument->RowLength(last)};
}

void TEditCursor::Insert(const QString& text, TEditKind kind)
{
    Clamp();
    const TTextPos after = FHistory != nullptr ? FHistory->Edit(SelFrom(), SelTo(), text, kind)
                                               : FDocument->Replace(SelFrom(), SelTo(), text);
    // Set directly and not through MoveTo, whose call to Moved would seal the history after every
    // edit and keep typed characters from running together.
    FAnchor = FCaret = after;
}

void TEditCursor::DeleteBackward()
{
    Clamp();
    // A selection deleted is a step of its own; single characters run together.
    const TEditKind kind = HasSelection() ? TEditKind::Other : TEditKind::Backspace;
    // The kind is settled before this, because moving the anchor makes HasSelection true. At the
    // document's start CharLeft returns the caret itself, and Insert gets an empty range.
    if (!HasSelection()) {
        FAnchor = CharLeft(FCaret);
    }
    Insert(QString(), kind);
}

void TEditCursor::DeleteForward()
{
    Clamp();
    const TEditKind kind = HasSelection() ? TEditKind::Other : TEditKind::DeleteNext;
    if (!HasSelection()) {
        FAnchor = CharRight(FCaret);
    }
    Insert(QString(), kind);
}

std::optional<QString> TEditCursor::SelectedText(std::int64_t maxChars) const
{
    const TTextPos from = SelFrom();
    const TTextPos to = SelTo();
    std::int64_t length = 0;
    if (from.Row == to.Row) {
        length = to.Column - from.Column;
    } else {
        // The rest of the first row, 2 for its "\r\n", and the start of the last row. From (0, 3)
        // to (2, 4), with rows of 5 and 6 characters before the last, this is 5 - 3 + 2 + 4 = 8,
        // and the loop adds 6 + 2 to make 16.
        length = FDocument->RowLength(from.Row) - from.Column + 2 + to.Column;
        for (std::int64_t row = from.Row + 1; row < to.Row && length <= maxChars; ++row) {
            length += FDocument->RowLength(row) + 2;
        }
    }
    if (length > maxChars) {
        return std::nullopt;
    }
    return FDocument->Text(from, to);
}
