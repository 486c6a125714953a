// TTextView: an editor view over a TTextDocument of any size.
//
// It scrolls by row: the vertical scroll bar counts rows, not pixels (scaled when a
// document has more rows than an int bar can count comfortably), and only the rows on
// screen are ever fetched, laid out or painted, so the cost of a paint, a key or a
// click does not grow with the document. The text is fixed-pitch; with word wrap on,
// the rows on screen are broken into painted lines, but scrolling still goes by row.
// There is no horizontal scroll bar: with wrap off, the text scrolls sideways just
// enough to keep the caret in view.
//
// It is a full editor: caret, selection by mouse and Shift+keys, typing and input
// methods, Backspace/Delete, Ctrl+A/C/X/V, undo and redo (Ctrl+Z, Ctrl+Y and
// Ctrl+Shift+Z), the navigation keys and the wheel. Every edit goes through the view's
// edit history, which makes it with TTextDocument::Replace and keeps what it took out;
// a new document, or the same one set again, starts with an empty history. A copy
// larger than kMaxCopyChars is refused with an error rather than built.
//
// The document tells the view of changes through its change callback, which may fire
// from inside a loop of millions of appends: the view only notes that it must look
// again and does so on the next turn of the event loop (Refresh). With FollowEnd on,
// a view scrolled to the end stays there as rows are added; once the user scrolls
// away it stays put.
//
// Selecting sets the primary selection where the system has one (X11), and a middle
// click pastes it; copied text has the platform's line breaks. A disabled view (while
// its window is busy) still shows its text in its colours, without a caret. Assistive
// technology reads the view through TTextViewAccessible, which is told of every caret
// move.
//
// The document is not owned; it must outlive the view or be replaced (SetDocument)
// first. Needs the application object: every event handler runs in Application->Guard.
#pragma once

#include "TextEditor.h"
#include "TextPainter.h"
#include "TextScroll.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

class TTextView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TTextView(TTextDocument* document = nullptr, QWidget* parent = nullptr);
    ~TTextView() override;

    // nullptr shows an empty text. Resets the caret, selection, scroll and edit history.
    void SetDocument(TTextDocument* document);
    TTextDocument& Document() const { return *FDocument; }

    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool on);
    // Enter inserts a line break only when true; Ctrl+Enter always does.
    bool WantReturns() const { return FEditor.WantReturns(); }
    void SetWantReturns(bool on) { FEditor.SetWantReturns(on); }
    bool FollowEnd() const { return FFollowEnd; }
    void SetFollowEnd(bool on) { FFollowEnd = on; }
    // Text in this colour is told to assistive technology as flagged, the way a
    // spelling checker's marks are; by default no colour is.
    std::optional<TColor> FlaggedColour() const { return FFlaggedColour; }
    void SetFlaggedColour(std::optional<TColor> colour) { FFlaggedColour = colour; }

    TTextPos CaretPos() const;
    TTextPos AnchorPos() const;
    void SetSelection(TTextPos anchor, TTextPos caret);
    // The selected text (breaks as CR LF), or nothing when it passes kMaxCopyChars.
    std::optional<QString> SelectedText() const;
    void SelectAll();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    // Replaces the selection, as typing does.
    void InsertText(const QString& text);

    bool CanUndo() const { return FEditor.History().CanUndo(); }
    bool CanRedo() const { return FEditor.History().CanRedo(); }
    // Undoes the last edit and selects the text it brings back; redoes the last one
    // undone, the caret after it. Nothing when there is none.
    void Undo();
    void Redo();
    // Forgets every edit, when what the view shows was replaced or recoloured as a whole.
    void ClearHistory() { FEditor.History().Clear(); }
    TEditHistory& History() const { return FEditor.History(); }

    std::int64_t TopRow() const { return FScroll.Top(); }
    void SetTopRow(std::int64_t row);
    const TTextLayout& Layout() const { return FScroll.Layout(); }
    // Takes in the document's changes now rather than on the next turn of the loop.
    void Refresh();

    static constexpr std::int64_t kMaxCopyChars = TTextEditor::kMaxCopyChars;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The caret position nearest a point of the viewport (above the text: its first
    // line; below: its last).
    TTextPos PosAt(QPoint viewportPoint) const;
    // Where a caret at `pos` stands in the viewport (one pixel wide, a line high), or a
    // null rectangle when the page does not show it.
    QRect PosRect(TTextPos pos) const { return FScroll.CaretRect(pos); }
    // The text from `from` to `to` on the screen: from the one to the other on a line, the
    // viewport's width over several; a null rectangle when the page does not show both.
    QRect SpanOnScreen(TTextPos from, TTextPos to) const;

protected:
    // For a view that keeps its selection in another form until it is needed: called
    // before the view reads or changes the cursor (by ReadyCursor).
    virtual void ResolveSelection() const {}
    // The cursor as it stands, which may be stale (see ReadyCursor).
    TEditCursor& Cursor() const { return FEditor.Cursor(); }
    // The cursor with any selection kept in another form resolved and both ends inside
    // the document: what every reading and action of the view starts from.
    TEditCursor& ReadyCursor() const;
    // O(1): asks for a Refresh on the next turn of the event loop.
    void ScheduleRefresh();

    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class TTextViewAccessible;

    void ApplyFont();
    void SyncScrollBar();
    // With FollowEnd, scrolls to the end when the user last left the view there.
    void KeepAtEnd();
    // Shows the caret after an action, scrolling first by the rows it asks for.
    void FollowUp(const TEditOutcome& outcome);
    // Scrolls as little as needed to show pos, moving nothing else.
    void ShowPos(TTextPos pos);
    // Runs a user's action on the ready cursor, then repaints; an error goes to the
    // error box and no further.
    template <class F> void UserAction(F&& action);
    void RestartBlink();
    // Whether the selection is painted.
    bool ShowsSelection() const;

    TTextDocument* FDocument;
    TTextScroll FScroll;
    // Mutable only so that ReadyCursor can resolve and clamp the cursor on reading.
    mutable TTextEditor FEditor;
    TTextPainter FPainter;
    int FWheelRest = 0;
    bool FWordWrap = false;
    bool FFollowEnd = false;
    std::optional<TColor> FFlaggedColour;
    // Whether the user last left the view at the end. Judged only when the user
    // scrolls, never on a resize or a refresh, when the old page may be meaningless.
    bool FStayAtEnd = true;
    bool FRefreshPending = false;
    bool FSyncingBar = false;
    bool FDragging = false;
    bool FCaretOn = true;
    bool FInPaintError = false;
    QBasicTimer FBlink;
};
