// TTextEditor: the editing half of an editor view: the caret and selection, what each
// key does, the clipboard, and text from input methods.
//
// It moves by painted line and by page through the view's geometry (TTextScroll, read
// only) and edits through its edit history (undo and redo: Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z), which makes them with the document's Replace; it scrolls nothing and
// paints nothing
// itself: each action says what it did (TEditOutcome) and the view follows up. A copy
// larger than kMaxCopyChars is refused with EOutOfResources rather than built, so that
// Ctrl+A, Ctrl+C over a dump of gigabytes fails at once instead of hanging.
//
// Neither the document nor the scroll state is owned; both must outlive the editor.
#pragma once

#include "EditCursor.h"
#include "TextScroll.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

class QInputMethodEvent;
class QKeyEvent;

// What an action did, for the view to follow up.
struct TEditOutcome
{
    bool Handled = false;
    // The caret moved or the text changed: the view shows the caret.
    bool CaretMoved = false;
    // A move up or down, which keeps the x the caret aims for.
    bool KeepGoal = false;
    // Rows to scroll by before showing the caret (Page Up/Down).
    std::int64_t ScrollRows = 0;
};

// The outcomes most actions have.
inline constexpr TEditOutcome kNotHandled{};
// Handled without moving the caret: a copy, a select-all.
inline constexpr TEditOutcome kHandled{.Handled = true};
// The caret moved or the text changed.
inline constexpr TEditOutcome kCaretMoved{.Handled = true, .CaretMoved = true};

class TTextEditor
{
public:
    static constexpr std::int64_t kMaxCopyChars = std::int64_t{32} << 20;

    TTextEditor(TTextDocument* document, const TTextScroll& scroll);

    // Also forgets the edit history.
    void SetDocument(TTextDocument* document);
    TEditCursor& Cursor() { return FCursor; }
    const TEditCursor& Cursor() const { return FCursor; }
    TEditHistory& History() { return FHistory; }

    // Enter inserts a line break only when true; Ctrl+Enter always does.
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool on) { FWantReturns = on; }
    // Forgets the x that up and down aim for (after a click, say).
    void ForgetGoal() { FGoalX = -1; }

    // Whether a key is the editor's, not the window's shortcut, while it has focus.
    bool WantsKey(const QKeyEvent& e) const;
    TEditOutcome Key(const QKeyEvent& e);

    std::optional<QString> SelectedText() const { return FCursor.SelectedText(kMaxCopyChars); }
    // Copied text carries the platform's line breaks: CR LF on Windows, LF elsewhere.
    // Pasted text may have either (or CR alone).
    static QString WithPlatformBreaks(QString crLfText);
    void Copy() const;
    void Cut();
    void Paste();
    // Where the system has a primary selection (X11): makes the selected text its
    // content, when there is a selection and it is within kMaxCopyChars; else nothing.
    void OfferSelection() const;
    // Pastes the primary selection at pos, when the system has one and it holds text.
    // False when nothing was pasted.
    bool PasteSelectionAt(TTextPos pos);
    void Insert(const QString& text, TEditKind kind = TEditKind::Other);
    // Undoes the last edit, selecting the text it brings back, or makes the last undone
    // edit again; kHandled alone when there is none.
    TEditOutcome Undo();
    TEditOutcome Redo();

    // Input methods: committed text is inserted; text being composed is kept apart
    // (Preedit) until it is committed, and the document does not see it.
    void InputMethod(const QInputMethodEvent& e);
    const QString& Preedit() const { return FPreedit; }
    int PreeditCursor() const { return FPreeditCursor; }
    // The answers that do not depend on the widget (not the cursor rectangle or font).
    QVariant Query(Qt::InputMethodQuery query) const;

private:
    TEditOutcome Move(int key, bool extend, bool ctrl);
    TEditOutcome Reselect(const std::optional<TEditHistory::TSelection>& selection);

    TEditHistory FHistory;
    TEditCursor FCursor;
    const TTextScroll& FScroll;
    int FGoalX = -1;
    bool FWantReturns = true;
    QString FPreedit;
    int FPreeditCursor = 0;
};
