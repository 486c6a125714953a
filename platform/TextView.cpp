/*
 * Turns Qt's events on a scroll area into editing, scrolling and painting of a text document.
 * Keys, clicks and input-method text start from a resolved and clamped cursor and act through the
 * editor; the outcome then decides whether the page scrolls to the caret. Changes in the document
 * take another path: its callback only queues a refresh, which later clamps the cursor and looks
 * at the range again. The top row lives in the scroll state, and the scroll bar is a copy of it to
 * be synced after code moves it. FStayAtEnd carries the user's last choice of standing at the end
 * across growth and resizing.
 */
#include "TextView.h"

#include "Controls.h"

#include "Application.h"
#include "TextViewAccessible.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

namespace {
// What a view without a document shows: one empty row that cannot change.
class TEmptyDocument : public TTextDocument
{
public:
    std::int64_t RowCount() const override { return 1; }
    QString RowText(std::int64_t) const override { return {}; }
    // Accepts an edit and changes nothing, so typing into a view without a document needs no
    // special case.
    TTextPos Replace(TTextPos, TTextPos, const QString&) override { return {}; }
};

// One instance is shared by the views that have no document, so FDocument can point at something
// instead of being null. Its address also marks that state, which SetDocument tests.
TTextDocument* EmptyDocument()
{
    static TEmptyDocument empty;
    return &empty;
}

} // namespace

// Starts on the empty document because SetDocument, called below, first unhooks whatever FDocument
// points at. FScroll and FEditor are built from FDocument, so the members must stay declared in
// that order.
TTextView::TTextView(TTextDocument* document, QWidget* parent)
    : QAbstractScrollArea(parent), FDocument(EmptyDocument()), FScroll(FDocument),
      FEditor(FDocument, FScroll)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    // The toolkit asks every installed factory; one install, with the first view.
    static const bool accessible =
        (QAccessible::installFactory(&TTextViewAccessible::Create), true);
    (void)accessible;
    viewport()->setCursor(Qt::IBeamCursor);
    setFont(FixedFont());
    // Measured here directly, so that the metrics are set before the document is laid out, whether
    // or not setFont sent a FontChange event.
    ApplyFont();
    SetDocument(document);
    // Whether the selection shows may change with the window that has the keyboard.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (!hasFocus()) {
            viewport()->update();
        }
    });
}

TTextView::~TTextView()
{
    // The document outlives the view, and its callback holds this view's pointer; left in place it
    // would call into a destroyed object.
    FDocument->SetOnChanged(nullptr);
}

void TTextView::SetDocument(TTextDocument* document)
{
    // Unhooked before the pointer changes, or the old document would go on scheduling refreshes
    // here.
    FDocument->SetOnChanged(nullptr);
    FDocument = document ? document : EmptyDocument();
    FEditor.SetDocument(FDocument);
    FScroll.SetDocument(FDocument);
    // A new document counts as left at the end: with FollowEnd on, the first refresh or resize
    // scrolls to its last page.
    FStayAtEnd = true;
    // The empty document is shared between views, so no single view may put its callback on it.
    if (FDocument != EmptyDocument()) {
        FDocument->SetOnChanged([this] { ScheduleRefresh(); });
    }
    SyncScrollBar();
    viewport()->update();
}

void TTextView::SetWordWrap(bool on)
{
    FWordWrap = on;
    FScroll.SetWordWrap(on);
    SyncScrollBar();
    viewport()->update();
}

// Resolving comes first, since it may set new positions, and clamping then brings them inside the
// document. Clamping is needed on each reading because a document may have shrunk while its
// refresh is still queued.
TEditCursor& TTextView::ReadyCursor() const
{
    ResolveSelection();
    TEditCursor& cursor = FEditor.Cursor();
    cursor.Clamp();
    return cursor;
}

template <class F> void TTextView::UserAction(F&& action)
{
    // The cursor is made ready inside the guard too, so an error from resolving the selection is
    // handled like one from the action itself.
    Application->Guard([&] {
        action(ReadyCursor());
        viewport()->update();
    });
}

TTextPos TTextView::CaretPos() const
{
    return ReadyCursor().Caret();
}

TTextPos TTextView::AnchorPos() const
{
    return ReadyCursor().Anchor();
}

void TTextView::SetSelection(TTextPos anchor, TTextPos caret)
{
    ReadyCursor().Select(anchor, caret);
    FEditor.ForgetGoal();
    FollowUp(kCaretMoved);
}

std::optional<QString> TTextView::SelectedText() const
{
    ReadyCursor();
    return FEditor.SelectedText();
}

void TTextView::SelectAll()
{
    ReadyCursor().SelectAll();
    // Passing kHandled rather than kCaretMoved repaints the selection but leaves the page where it
    // is, instead of jumping to the caret.
    FollowUp(kHandled);
}

void TTextView::CopyToClipboard()
{
    ReadyCursor();
    FEditor.Copy();
}

void TTextView::CutToClipboard()
{
    ReadyCursor();
    FEditor.Cut();
    FollowUp(kCaretMoved);
}

void TTextView::PasteFromClipboard()
{
    ReadyCursor();
    FEditor.Paste();
    FollowUp(kCaretMoved);
}

void TTextView::InsertText(const QString& text)
{
    ReadyCursor();
    FEditor.Insert(text);
    FollowUp(kCaretMoved);
}

void TTextView::Undo()
{
    ReadyCursor();
    FollowUp(FEditor.Undo());
}

void TTextView::Redo()
{
    ReadyCursor();
    FollowUp(FEditor.Redo());
}

void TTextView::SetTopRow(std::int64_t row)
{
    if (FScroll.SetTop(row)) {
        SyncScrollBar();
        viewport()->update();
    }
    // Judged even when the top row did not change: a scroll that was clamped at the last page
    // still says that the user is at the end.
    FStayAtEnd = FScroll.AtEnd();
}

void TTextView::KeepAtEnd()
{
    // Asks the remembered flag, not AtEnd(), because the range has already grown by now. With the
    // top at 100 of 100 and 50 rows added, the maximum is 150 and AtEnd() is false, yet the view
    // should move to 150.
    if (FFollowEnd && FStayAtEnd) {
        FScroll.SetTop(FScroll.MaxTop());
    }
}

void TTextView::ScheduleRefresh()
{
    // The flag merges a burst of changes: a million appends in one loop queue one call. The call
    // is tied to this object, so Qt drops it if the view is destroyed first.
    if (!FRefreshPending) {
        FRefreshPending = true;
        QMetaObject::invokeMethod(
            this, [this] { Application->Guard([this] { Refresh(); }); }, Qt::QueuedConnection);
    }
}

void TTextView::Refresh()
{
    // Cleared before the work, so that a change arriving during it, or an error that cuts it
    // short, does not block later refreshes. The range must be updated before KeepAtEnd, which
    // scrolls to the new maximum.
    FRefreshPending = false;
    FEditor.Cursor().Clamp();
    FScroll.UpdateRange();
    KeepAtEnd();
    SyncScrollBar();
    viewport()->update();
    FDocument->ChangesSeen();
}

void TTextView::ApplyFont()
{
    const QFontMetrics fm(font());
    const int narrow = fm.horizontalAdvance(QLatin1Char('0'));
    int wide = fm.horizontalAdvance(QChar(0x3042)); // あ
    if (wide <= narrow) {
        wide = 2 * narrow; // a font without kana: fallback glyphs still get two cells
    }
    FScroll.SetMetrics(narrow, wide, fm.height());
    FPainter.SetFont(font());
    SyncScrollBar();
    viewport()->update();
}

// Setting the range or value makes Qt call scrollContentsBy. FSyncingBar stops that call from
// turning the bar's value back into a top row; for a very long document the value is scaled, and
// the exact row would be lost on the way.
void TTextView::SyncScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    FSyncingBar = true;
    bar->setRange(0, TTextLayout::ScrollMaximum(FScroll.MaxTop()));
    bar->setPageStep(FScroll.PageLines());
    bar->setSingleStep(1);
    bar->setValue(TTextLayout::ScrollValue(FScroll.Top(), FScroll.MaxTop()));
    FSyncingBar = false;
}

void TTextView::scrollContentsBy(int, int)
{
    // The bar moved by the user: it shows the top row, not a pixel offset.
    if (!FSyncingBar) {
        FScroll.SetTop(
            TTextLayout::TopOfScrollValue(verticalScrollBar()->value(), FScroll.MaxTop()));
        FStayAtEnd = FScroll.AtEnd();
        viewport()->update();
    }
}

// The order matters: a page scroll comes first, then the smallest scroll that shows the caret, so
// the caret has the last word. The range is looked at again before paging because SetTop clamps to
// the range last computed. An outcome that neither scrolls nor moves the caret, such as a copy,
// leaves FStayAtEnd alone.
void TTextView::FollowUp(const TEditOutcome& outcome)
{
    if (outcome.ScrollRows != 0) {
        FScroll.UpdateRange();
        FScroll.SetTop(FScroll.Top() + outcome.ScrollRows);
    }
    if (outcome.CaretMoved) {
        FScroll.MakeVisible(FEditor.Cursor().Caret());
    }
    if (outcome.ScrollRows != 0 || outcome.CaretMoved) {
        FStayAtEnd = FScroll.AtEnd();
    }
    SyncScrollBar();
    RestartBlink();
    viewport()->update();
    TTextViewAccessible::CaretMoved(this);
}

void TTextView::ShowPos(TTextPos pos)
{
    if (FScroll.MakeVisible(pos)) {
        FStayAtEnd = FScroll.AtEnd();
        SyncScrollBar();
        viewport()->update();
    }
}

void TTextView::RestartBlink()
{
    // The caret shows at once after an action, and starting the timer again gives it a full phase.
    // The flash time covers on and off together, so 1000 ms means a toggle every 500 ms; zero or
    // less leaves the caret steady.
    FCaretOn = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus()) {
        FBlink.start(flash / 2, this);
    } else {
        FBlink.stop();
    }
}

bool TTextView::event(QEvent* e)
{
    if (e->type() == QEvent::ShortcutOverride && FEditor.WantsKey(*static_cast<QKeyEvent*>(e))) {
        // Keys this editor uses are not the window's shortcuts while it has focus.
        e->accept();
        return true;
    }
    return QAbstractScrollArea::event(e);
}

void TTextView::keyPressEvent(QKeyEvent* e)
{
    // An error is a handled key: the window must not act on it as well.
    TEditOutcome outcome = kHandled;
    UserAction([&](TEditCursor& cursor) {
        // Copied before the key acts, since cursor is a reference to the object that the key
        // changes. Comparing afterwards keeps a key that moves neither end from replacing the
        // system's primary selection.
        const TTextPos anchor = cursor.Anchor();
        const TTextPos caret = cursor.Caret();
        outcome = FEditor.Key(*e);
        if (outcome.Handled) {
            FollowUp(outcome);
            if (cursor.Anchor() != anchor || cursor.Caret() != caret) {
                FEditor.OfferSelection(); // Shift with a move, Ctrl+A
            }
        }
    });
    if (outcome.Handled) {
        e->accept();
    } else {
        QAbstractScrollArea::keyPressEvent(e);
    }
}

bool TTextView::ShowsSelection() const
{
    // As the system's edit boxes do, the selection shows only while the view has the
    // keyboard: the colours of a pane are not hidden under a selection left by a program.
    // While a window that its own window owns has the keyboard instead (a find), the view
    // keeps it, as that window's pick of what to look at.
    if (hasFocus()) {
        return true;
    }
    const QWidget* active = QApplication::activeWindow();
    // The active window must have a parent inside this view's window, and this view must be the
    // one that gets the focus back there. So a find dialog opened over two panes keeps the
    // selection showing in just one of them.
    return active != nullptr && active != window() && window()->focusWidget() == this &&
           active->parentWidget() != nullptr && active->parentWidget()->window() == window();
}

QRect TTextView::SpanOnScreen(TTextPos from, TTextPos to) const
{
    const QRect first = PosRect(from);
    const QRect last = PosRect(to);
    if (first.isNull() || last.isNull()) {
        return {};
    }
    QRect span = first.united(last);
    // Between different rows the text can reach either edge, so the two caret rectangles are
    // widened to the viewport. The right edge is inclusive in QRect, hence the minus one.
    if (from.Row != to.Row) {
        span.setLeft(0);
        span.setRight(viewport()->width() - 1);
    }
    return {viewport()->mapToGlobal(span.topLeft()), span.size()};
}

void TTextView::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    try {
        const TEditCursor& cursor = ReadyCursor();
        TPaintState state;
        state.OriginX = FScroll.OriginX();
        state.Width = viewport()->width();
        // Without this the two ends stay equal at their defaults, and an empty range paints no
        // selection.
        if (ShowsSelection()) {
            state.SelFrom = cursor.SelFrom();
            state.SelTo = cursor.SelTo();
        }
        state.Caret = cursor.Caret();
        state.ShowCaret = hasFocus() && FCaretOn;
        state.Preedit = FEditor.Preedit();
        state.PreeditCursor = FEditor.PreeditCursor();
        // A disabled view (its window busy with a long task) stays as readable as an
        // enabled one, in the same colours; only the caret is gone.
        const QPalette& pal = palette();
        const QPalette::ColorGroup group = isEnabled() ? pal.currentColorGroup() : QPalette::Active;
        if (!isEnabled()) {
            painter.fillRect(e->rect(), pal.color(group, QPalette::Base));
            state.ShowCaret = false;
        }
        state.Text = pal.color(group, QPalette::Text);
        state.Base = pal.color(group, QPalette::Base);
        state.Highlight = pal.color(group, QPalette::Highlight);
        state.HighlightedText = pal.color(group, QPalette::HighlightedText);
        FPainter.Paint(painter, e->rect(), Layout(), FScroll.Page(), *FDocument, state);
    } catch (...) {
        // A document that cannot give its rows would fail every paint: report once, not
        // again from the paints that the error box itself causes.
        if (!FInPaintError) {
            FInPaintError = true;
            Application->ShowException(std::current_exception());
            FInPaintError = false;
        }
    }
}

void TTextView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    Application->Guard([this] {
        // The size goes in first, since KeepAtEnd scrolls to the maximum that belongs to the new
        // page height.
        FScroll.SetViewSize(viewport()->width(), viewport()->height());
        KeepAtEnd();
        SyncScrollBar();
    });
}

void TTextView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::MiddleButton) {
        UserAction([&](TEditCursor&) {
            if (FEditor.PasteSelectionAt(FScroll.PosAt(e->position().toPoint()))) {
                FollowUp(kCaretMoved);
            }
        });
        return;
    }
    if (e->button() != Qt::LeftButton) {
        return;
    }
    UserAction([&](TEditCursor& cursor) {
        const bool extend = e->modifiers().testFlag(Qt::ShiftModifier);
        // No FollowUp here: showing the caret whole could scroll a partly visible last line away
        // from under the mouse.
        cursor.MoveTo(FScroll.PosAt(e->position().toPoint()), extend);
        FEditor.ForgetGoal();
        FDragging = true;
        RestartBlink();
        TTextViewAccessible::CaretMoved(this);
    });
}

void TTextView::mouseMoveEvent(QMouseEvent* e)
{
    if (!FDragging || !(e->buttons() & Qt::LeftButton)) {
        return;
    }
    UserAction([&](TEditCursor& cursor) {
        QPoint p = e->position().toPoint();
        const int height = FScroll.Height();
        // Dragging past an edge scrolls a row a move, so a selection can grow past the page.
        if (p.y() < 0) {
            SetTopRow(FScroll.Top() - 1);
        } else if (p.y() >= height) {
            SetTopRow(FScroll.Top() + 1);
        }
        // Hit-tested after the scroll, so the position belongs to the new page. At height 300, a y
        // of 320 scrolls down one row and then counts as 299. The inner max keeps the bounds of
        // clamp in order when the height is 0.
        p.setY(std::clamp(p.y(), 0, std::max(0, height - 1)));
        cursor.MoveTo(FScroll.PosAt(p), true);
        TTextViewAccessible::CaretMoved(this);
    });
}

void TTextView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && FDragging) {
        FDragging = false;
        UserAction([this](TEditCursor&) { FEditor.OfferSelection(); });
    }
}

void TTextView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        return;
    }
    UserAction([&](TEditCursor& cursor) {
        cursor.SelectWordAt(FScroll.PosAt(e->position().toPoint()));
        // Mouse moves before the button comes up then leave the word selected instead of dragging
        // its end, and the release does not offer the selection a second time.
        FDragging = false;
        FEditor.OfferSelection();
        TTextViewAccessible::CaretMoved(this);
    });
}

void TTextView::wheelEvent(QWheelEvent* e)
{
    Application->Guard([&] {
        // angleDelta counts eighths of a degree, 120 a notch; fine-grained wheels send
        // less, which adds up here until it makes a whole row.
        const int perNotch = std::max(1, QApplication::wheelScrollLines());
        // With 3 lines a notch a row costs 40 units: a delta of 50 scrolls one row and keeps 10
        // for the next event. Division truncates towards zero, so -50 gives one row the other way
        // and keeps -10. The outer max avoids dividing by zero when more than 120 lines are set.
        const int unit = std::max(1, 120 / perNotch);
        FWheelRest += e->angleDelta().y();
        const int rows = FWheelRest / unit;
        FWheelRest -= rows * unit;
        SetTopRow(FScroll.Top() - rows);
    });
    e->accept();
}

void TTextView::inputMethodEvent(QInputMethodEvent* e)
{
    UserAction([&](TEditCursor&) {
        FEditor.InputMethod(*e);
        // Done for text still being composed as well, so that it is repainted and its place stays
        // in view.
        FollowUp(kCaretMoved);
    });
    e->accept();
}

QVariant TTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const TTextPos caret = ReadyCursor().Caret();
    switch (query) {
    case Qt::ImCursorRectangle:
        // CaretRect counts from the viewport's corner, while Qt expects the answer in this
        // widget's coordinates.
        return FScroll.CaretRect(caret).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    default: {
        const QVariant answer = FEditor.Query(query);
        return answer.isValid() ? answer : QAbstractScrollArea::inputMethodQuery(query);
    }
    }
}

void TTextView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    RestartBlink();
    viewport()->update();
}

void TTextView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    FBlink.stop();
    // The button may come up elsewhere once the focus is gone; a drag left on would go on
    // extending the selection.
    FDragging = false;
    viewport()->update();
}

void TTextView::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != FBlink.timerId()) {
        QAbstractScrollArea::timerEvent(e);
        return;
    }
    FCaretOn = !FCaretOn;
    // Uses the cursor as it stands, so a blink does not force a selection kept in another form to
    // be resolved. A caret off the page gives a null rectangle, which is still empty after
    // widening, and nothing is repainted.
    Application->Guard(
        [this] { viewport()->update(FScroll.CaretRect(Cursor().Caret()).adjusted(-1, 0, 1, 0)); });
}

void TTextView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        Application->Guard([this] { ApplyFont(); });
    }
}

TTextPos TTextView::PosAt(QPoint viewportPoint) const
{
    return FScroll.PosAt(viewportPoint);
}
