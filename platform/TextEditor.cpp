#include "TextEditor.h"

#include "Command.h"
#include "Exception.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>
#include <climits>

namespace {
// Refuses empty text and control characters, so a key such as Tab, whose text is 0x09, is not
// inserted as typing.
bool IsPrintable(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() != 0x7F;
    });
}

// Columns are 64-bit while the input method answers are int, so values are held between 0 and
// INT_MAX instead of wrapping.
int ToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX));
}

bool HasBreak(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

bool IsUndoKey(const QKeyEvent& e)
{
    return IsKeyOf(UndoKeys(), e);
}

bool IsRedoKey(const QKeyEvent& e)
{
    return IsKeyOf(RedoKeys(), e);
}
} // namespace

TTextEditor::TTextEditor(TTextDocument* document, const TTextScroll& scroll)
    : FHistory(document), FCursor(document), FScroll(scroll)
{
    FCursor.SetHistory(&FHistory);
}

void TTextEditor::SetDocument(TTextDocument* document)
{
    FHistory.SetDocument(document);
    FCursor.SetDocument(document);
    FGoalX = -1;
    FPreedit.clear();
}

void TTextEditor::Copy() const
{
    const std::optional<QString> text = SelectedText();
    if (!text) {
        // Thrown before the clipboard is touched, so its earlier content stays.
        throw EOutOfResources(QStringLiteral("選択範囲が大きすぎるためコピーできません"));
    }
    if (!text->isEmpty()) {
        QGuiApplication::clipboard()->setText(WithPlatformBreaks(*text));
    }
}

QString TTextEditor::WithPlatformBreaks(QString crLfText)
{
#ifdef Q_OS_WIN
    return crLfText;
#else
    return crLfText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
}

void TTextEditor::OfferSelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection() || !FCursor.HasSelection()) {
        return;
    }
    // Selecting is not asking for a copy: a selection too large is left out silently.
    if (const std::optional<QString> text = SelectedText()) {
        clipboard->setText(WithPlatformBreaks(*text), QClipboard::Selection);
    }
}

bool TTextEditor::PasteSelectionAt(TTextPos pos)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard->supportsSelection()) {
        return false;
    }
    const QString text = clipboard->text(QClipboard::Selection);
    if (text.isEmpty()) {
        return false;
    }
    // The text is read and checked first, so an empty primary selection leaves the caret where it
    // was. Passing false drops the editor's selection, so that Insert adds the text rather than
    // replacing what was selected.
    FCursor.MoveTo(pos, false);
    Insert(text);
    return true;
}

void TTextEditor::Cut()
{
    // Copy goes first: when it throws, Insert is not reached and the selected text stays in the
    // document. Otherwise inserting an empty text removes it.
    Copy();
    Insert(QString());
}

void TTextEditor::Paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!text.isEmpty()) {
        Insert(text);
    }
}

void TTextEditor::Insert(const QString& text, TEditKind kind)
{
    FCursor.Insert(text, kind);
    FGoalX = -1;
}

TEditOutcome TTextEditor::Undo()
{
    FCursor.Clamp();
    return Reselect(FHistory.Undo());
}

TEditOutcome TTextEditor::Redo()
{
    FCursor.Clamp();
    return Reselect(FHistory.Redo());
}

TEditOutcome TTextEditor::Reselect(const std::optional<TEditHistory::TSelection>& selection)
{
    if (!selection) {
        return kHandled;
    }
    FCursor.Select(selection->Anchor, selection->Caret);
    FGoalX = -1;
    return kCaretMoved;
}

bool TTextEditor::WantsKey(const QKeyEvent& e) const
{
    const bool plain =
        !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    return IsKeyOf(CopyKeys(), e) || IsKeyOf(CutKeys(), e) || IsKeyOf(PasteKeys(), e) ||
           IsKeyOf(SelectAllKeys(), e) ||
           IsUndoKey(e) || IsRedoKey(e) || (plain && IsPrintable(e.text()));
}

TEditOutcome TTextEditor::Key(const QKeyEvent& e)
{
    FCursor.Clamp();
    if (IsKeyOf(SelectAllKeys(), e)) {
        FCursor.SelectAll();
        return kHandled;
    }
    if (IsKeyOf(CopyKeys(), e)) {
        Copy();
        return kHandled;
    }
    if (IsKeyOf(CutKeys(), e)) {
        Cut();
        return kCaretMoved;
    }
    if (IsKeyOf(PasteKeys(), e)) {
        Paste();
        return kCaretMoved;
    }
    // Redo first: Ctrl+Shift+Z is Ctrl+Z with Shift.
    if (IsRedoKey(e)) {
        return Redo();
    }
    if (IsUndoKey(e)) {
        return Undo();
    }
    const Qt::KeyboardModifiers mods = e.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    switch (e.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!FWantReturns && !ctrl) {
            return kNotHandled; // left to the window, as a dialog's default button would want
        }
        Insert(QStringLiteral("\r\n"));
        return kCaretMoved;
    case Qt::Key_Backspace:
        FCursor.DeleteBackward();
        return kCaretMoved;
    case Qt::Key_Delete:
        FCursor.DeleteForward();
        return kCaretMoved;
    default:
        break;
    }
    const TEditOutcome moved = Move(e.key(), mods.testFlag(Qt::ShiftModifier), ctrl);
    if (moved.Handled) {
        return moved;
    }
    if (!ctrl && !mods.testFlag(Qt::MetaModifier) && IsPrintable(e.text())) {
        Insert(e.text(), TEditKind::Typing);
        return kCaretMoved;
    }
    return kNotHandled;
}

TEditOutcome TTextEditor::Move(int key, bool extend, bool ctrl)
{
    const TTextDocument& doc = FCursor.Document();
    const TTextLayout& layout = FScroll.Layout();
    const TTextPos caret = FCursor.Caret();
    // A plain Left or Right with a selection goes to its near end instead of stepping: with
    // columns 3 to 8 selected, Left lands on 3 and Right on 8. With Ctrl the step is by word from
    // the caret.
    const bool collapse = !extend && !ctrl && FCursor.HasSelection();
    TEditOutcome outcome = kCaretMoved;
    TTextPos to = caret;
    switch (key) {
    case Qt::Key_Left:
        to = collapse ? FCursor.SelFrom()
             : ctrl   ? FCursor.WordLeft(caret)
                      : FCursor.CharLeft(caret);
        break;
    case Qt::Key_Right:
        to = collapse ? FCursor.SelTo()
             : ctrl   ? FCursor.WordRight(caret)
                      : FCursor.CharRight(caret);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (FGoalX < 0) {
            FGoalX = FScroll.TextX(caret);
        }
        const int direction = key == Qt::Key_Up || key == Qt::Key_PageUp ? -1 : 1;
        const bool page = key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        to = layout.MoveLines(doc, caret, direction * (page ? FScroll.PageLines() : 1), FGoalX);
        outcome.KeepGoal = true;
        // The caret moves by painted lines but the view scrolls by rows, so the two counts are
        // kept apart.
        outcome.ScrollRows = page ? direction * FScroll.PageRows() : 0;
        break;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl) {
            to = key == Qt::Key_Home ? TTextPos{} : FCursor.End();
        } else {
            // The painted line's ends; before a wrap point, as the column at it is
            // shown on the next line.
            const TRowLayout row = layout.LayOutRow(doc, caret.Row);
            const int line = TTextLayout::LineOf(row, caret.Column);
            const qsizetype start = row.Starts[static_cast<std::size_t>(line)];
            const bool lastLine = line == row.Lines() - 1;
            to.Column = key == Qt::Key_Home ? start
                        : lastLine          ? row.LineEnd(line)
                                            : std::max(start, row.LineEnd(line) - 1);
        }
        break;
    default:
        return kNotHandled;
    }
    if (!outcome.KeepGoal) {
        FGoalX = -1;
    }
    FCursor.MoveTo(to, extend);
    return outcome;
}

void TTextEditor::InputMethod(const QInputMethodEvent& e)
{
    FCursor.Clamp();
    // replacementStart counts from the caret: at column 7, a start of -3 and a length of 3 select
    // columns 4 to 7, which the committed text then replaces. When there is already a selection,
    // that is replaced instead.
    if (e.replacementLength() > 0 && !FCursor.HasSelection()) {
        const TTextPos caret = FCursor.Caret();
        const std::int64_t from = caret.Column + e.replacementStart();
        FCursor.Select({caret.Row, from}, {caret.Row, from + e.replacementLength()});
    }
    if (!e.commitString().isEmpty() || e.replacementLength() > 0) {
        // Text committed at the caret runs together with typed text, as typing does.
        const bool typed = e.replacementLength() == 0 && !HasBreak(e.commitString());
        Insert(e.commitString(), typed ? TEditKind::Typing : TEditKind::Other);
    }
    // Set after the commit, as one event can both end a composition and carry the next one's text.
    FPreedit = e.preeditString();
    FPreeditCursor = static_cast<int>(FPreedit.size());
    for (const QInputMethodEvent::Attribute& a : e.attributes()) {
        if (a.type == QInputMethodEvent::Cursor) {
            FPreeditCursor = std::clamp(a.start, 0, static_cast<int>(FPreedit.size()));
        }
    }
}

// Positions are told within the caret's row, which is also the surrounding text. A selection over
// several rows does not fit that: with the anchor at row 2, column 5 and the caret at row 4,
// column 9, both positions answer 9 and the current selection is empty.
QVariant TTextEditor::Query(Qt::InputMethodQuery query) const
{
    const TTextDocument& doc = FCursor.Document();
    const TTextPos caret = FCursor.Caret();
    const TTextPos anchor = FCursor.Anchor();
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorPosition:
        return ToInt(caret.Column);
    case Qt::ImAnchorPosition:
        return ToInt(anchor.Row == caret.Row ? anchor.Column : caret.Column);
    case Qt::ImSurroundingText:
        return doc.RowText(caret.Row);
    case Qt::ImCurrentSelection:
        return anchor.Row == caret.Row ? doc.Text(FCursor.SelFrom(), FCursor.SelTo()) : QString();
    case Qt::ImHints:
        return static_cast<int>(Qt::ImhMultiLine);
    default:
        return {};
    }
}
