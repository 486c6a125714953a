// TEditCursor: the caret and selection of an editor view, and the edits that act on
// them, apart from any widget or geometry.
//
// The selection runs from the anchor to the caret (either may come first); it is empty
// when they are equal. Positions are (row, column) of the document; the document may
// change under the cursor, so users call Clamp before they rely on them. Every edit goes
// through the edit history when the cursor has one (else TTextDocument::Replace) and
// leaves an empty selection after the inserted text. Neither the document nor the
// history is owned; both must outlive the cursor or be replaced first.
#pragma once

#include "EditHistory.h"
#include "TextDocument.h"

#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>

class TEditCursor
{
public:
    explicit TEditCursor(TTextDocument* document) : FDocument(document) {}

    void SetDocument(TTextDocument* document);
    TTextDocument& Document() const { return *FDocument; }
    // Edits from now on are kept in this history (nullptr: none), which works on the
    // cursor's document.
    void SetHistory(TEditHistory* history) { FHistory = history; }

    TTextPos Anchor() const { return FAnchor; }
    TTextPos Caret() const { return FCaret; }
    bool HasSelection() const { return FAnchor != FCaret; }
    TTextPos SelFrom() const { return std::min(FAnchor, FCaret); }
    TTextPos SelTo() const { return std::max(FAnchor, FCaret); }

    // Brings both ends back into the document after it changed.
    void Clamp();
    void Select(TTextPos anchor, TTextPos caret);
    // Moves the caret; `extend` keeps the anchor (Shift), else the selection collapses.
    void MoveTo(TTextPos pos, bool extend);
    void SelectAll();
    // Selects the run of word characters, or of other non-space characters, at pos.
    void SelectWordAt(TTextPos pos);

    // One character left or right, over a line break and never into a surrogate pair.
    TTextPos CharLeft(TTextPos pos) const;
    TTextPos CharRight(TTextPos pos) const;
    // The start of the word before pos, or of the next word after it.
    TTextPos WordLeft(TTextPos pos) const;
    TTextPos WordRight(TTextPos pos) const;
    TTextPos End() const;

    // Replaces the selection by text ("\r\n", "\n" and "\r" are line breaks); `kind` says
    // which edits the history may run together.
    void Insert(const QString& text, TEditKind kind = TEditKind::Other);
    // Deletes the selection, or else the character before (after) the caret; at the
    // start (end) of a row that joins it to the row before (after).
    void DeleteBackward();
    void DeleteForward();

    // The selected text with breaks as "\r\n", or nothing when it is longer than
    // maxChars: the length is counted row by row and the count stops at the bound, so
    // a refusal costs no more than an accepted copy.
    std::optional<QString> SelectedText(std::int64_t maxChars) const;

private:
    // The caret or the selection was put somewhere by a move, not by an edit.
    void Moved();

    TTextDocument* FDocument;
    TEditHistory* FHistory = nullptr;
    TTextPos FAnchor;
    TTextPos FCaret;
};
