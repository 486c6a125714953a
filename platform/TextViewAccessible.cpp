/*
 * Shows a TTextView to assistive technology as editable text, limited to a window of rows that
 * starts at FBase and holds the caret. Offsets count from the window's first character, with a row
 * break as one; PosAt and OffsetOf translate them, and KeepCaretInWindow must come first, because
 * moving the window renumbers every offset. Changes go back through the view's own SetSelection
 * and InsertText. In the other direction, CaretMoved and Announce send events to a recorder or to
 * the toolkit, and do nothing when neither listens.
 */
#include "TextViewAccessible.h"

#include "LeafAccessible.h"
#include "QtColour.h"
#include "TextView.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>
#include <optional>
#include <vector>

namespace {
// The accessibility interface counts in int while rows and columns are 64-bit, so a value too
// large stops at INT_MAX instead of wrapping.
int ToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX));
}

// The document's breaks ("\r\n") as the one character the offsets count.
QString WithLf(QString text)
{
    // Keeps the length of a text equal to the distance between its offsets: "ab", a break and "cd"
    // are six characters with CR LF, but five in offsets.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TTextViewAccessible::TAnnouncer& Announcer()
{
    static TTextViewAccessible::TAnnouncer announcer;
    return announcer;
}

// Where announcements go now: the test's recorder, or the toolkit while assistive
// technology listens; nothing otherwise.
TTextViewAccessible::TAnnouncer Listener()
{
    if (Announcer()) {
        return Announcer();
    }
    if (!QAccessible::isActive()) {
        return nullptr;
    }
    return [](QAccessibleEvent& e) { QAccessible::updateAccessibility(&e); };
}

// What a view's last announcement said, as a notification over the view: readers speak
// a notification when it shows.
class TNoticeAccessible : public TLeafAccessible
{
public:
    explicit TNoticeAccessible(TTextView* view) : TLeafAccessible(view) {}

    void SetText(const QString& text) { FText = text; }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? FText : QString();
    }
    QRect rect() const override
    {
        QAccessibleInterface* owner = parent();
        return owner ? owner->rect() : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        // The isValid test stands before Owner(), so a view already gone is not asked whether it
        // is visible.
        s.invisible = FText.isEmpty() || !isValid() || !Owner()->isVisible();
        return s;
    }

private:
    QString FText;
};

// The view's interface when someone listens, with the listener; else nullptr.
TTextViewAccessible* Listened(TTextView* view, TTextViewAccessible::TAnnouncer& announce)
{
    // Looked up before the interface, so that a caret move with nobody listening creates no
    // accessible object.
    announce = Listener();
    if (!announce) {
        return nullptr;
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    // The cast is checked because another installed factory may have supplied the interface for
    // this view.
    return iface ? dynamic_cast<TTextViewAccessible*>(iface) : nullptr;
}

// The attributes of a run of one colour: the colour as the toolkit writes it (the
// bridges turn it into their own form), and the error mark for the flagged colour.
QString ColourAttributes(TColor colour, const QColor& text, std::optional<TColor> flagged)
{
    const QColor c = QtColour(colour, text);
    QString out = QStringLiteral("color:rgb(%1,%2,%3);").arg(c.red()).arg(c.green()).arg(c.blue());
    if (flagged && colour == *flagged) {
        // "spelling" rather than a plain "true": it is the value that screen readers
        // act on by themselves as the caret moves, as they do for a misspelt word.
        out += QStringLiteral("invalid:spelling;");
    }
    return out;
}

// The run of one colour around a column of a row of `length` characters: the spans
// and the gaps between them, with equal neighbours joined.
TColourSpan RunAt(const std::vector<TColourSpan>& spans, std::int64_t length, std::int64_t column)
{
    // For a row of 10 with one red span at 2 of length 3, the runs are 0 to 2 default, 2 to 5 red
    // and 5 to 10 default. Column 3 gives the red run, column 6 the last one.
    std::vector<TColourSpan> runs;
    const auto add = [&runs](std::int64_t from, std::int64_t to, TColor colour) {
        AppendSpan(runs, {from, to - from, colour});
    };
    std::int64_t at = 0;
    for (const TColourSpan& s : spans) {
        // Clamping to the end of the previous span makes overlaps harmless to the order: spans 0
        // to 4 and 2 to 6 become 0 to 4 and 4 to 6. A span past the row's end shrinks to nothing.
        const std::int64_t from = std::clamp<std::int64_t>(s.Start, at, length);
        const std::int64_t to = std::clamp<std::int64_t>(s.Start + s.Length, from, length);
        add(at, from, clDefault);
        add(from, to, s.Color);
        at = to;
    }
    add(at, length, clDefault);
    for (const TColourSpan& r : runs) {
        // The runs touch and stand in order, so the first one to end beyond the column contains
        // it. An empty run cannot match, since the run before it would have matched already.
        if (column < r.Start + r.Length) {
            return r;
        }
    }
    return {column, 0, clDefault};
}
} // namespace

// Hands back the one it replaces, so that a caller can restore it afterwards. An empty announcer
// returns events to the toolkit.
TTextViewAccessible::TAnnouncer TTextViewAccessible::SetAnnouncer(TAnnouncer announcer)
{
    TAnnouncer previous = std::move(Announcer());
    Announcer() = std::move(announcer);
    return previous;
}

TTextViewAccessible::TTextViewAccessible(TTextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{}

TTextViewAccessible::~TTextViewAccessible()
{
    // The toolkit owns the notice once it is registered, so it is deleted through its id. An id of
    // 0 means that no notice was ever made.
    if (FNoticeId != 0) {
        QAccessible::deleteAccessibleInterface(FNoticeId);
    }
}

// The cast also accepts classes derived from TTextView. For other objects, nullptr lets the
// toolkit go on to its other factories.
QAccessibleInterface* TTextViewAccessible::Create(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<TTextView*>(object)) {
        return new TTextViewAccessible(view);
    }
    return nullptr;
}

void TTextViewAccessible::CaretMoved(TTextView* view)
{
    TAnnouncer announce;
    TTextViewAccessible* self = Listened(view, announce);
    if (self == nullptr) {
        return;
    }
    // Moves the window before any offset is taken, so that both events below count from the same
    // first row.
    self->KeepCaretInWindow();
    const int caret = self->cursorPosition();
    int from = caret;
    int to = caret;
    self->selection(0, &from, &to);
    if (from != to) {
        QAccessibleTextSelectionEvent selection(view, from, to);
        // The event would otherwise put the cursor at the selection's end. With the anchor at 9
        // and the caret at 4, the selection is 4 to 9 and the cursor must be told as 4.
        selection.setCursorPosition(caret);
        announce(selection);
    }
    QAccessibleTextCursorEvent moved(view, caret);
    announce(moved);
}

void TTextViewAccessible::Announce(TTextView* view, const QString& text)
{
    TAnnouncer announce;
    TTextViewAccessible* self = Listened(view, announce);
    if (self == nullptr) {
        return;
    }
    auto* notice = static_cast<TNoticeAccessible*>(self->FNotice);
    if (notice == nullptr) {
        notice = new TNoticeAccessible(view);
        // Set before the notice is registered, so that a reader answering the creation event
        // already finds a name.
        notice->SetText(text);
        self->FNotice = notice;
        // The toolkit takes ownership here; the id is kept for the destructor.
        self->FNoticeId = QAccessible::registerAccessibleInterface(notice);
        QAccessibleEvent created(notice, QAccessible::ObjectCreated);
        announce(created);
    }
    notice->SetText(text);
    QAccessibleEvent renamed(notice, QAccessible::NameChanged);
    announce(renamed);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // From Qt 6.8 the toolkit has an event made for speaking a text, so the notice need not be
    // shown again.
    QAccessibleAnnouncementEvent said(view, text);
    announce(said);
#else
    // Shown again for every text, so that each one is spoken, the same one too.
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    announce(shown);
#endif
}

TTextView* TTextViewAccessible::View() const
{
    // Create makes this object for a TTextView and nothing else, so the cast needs no check.
    return static_cast<TTextView*>(widget());
}

// Returns true when the window moved, which makes offsets handed out earlier stale. FBase is
// changed even though the method is const, because plain queries have to place the window too.
bool TTextViewAccessible::KeepCaretInWindow() const
{
    const std::int64_t rows = View()->Document().RowCount();
    const std::int64_t caret = View()->ReadyCursor().Caret().Row;
    const std::int64_t lastBase = std::max<std::int64_t>(0, rows - kWindowRows);
    // The last test catches a document that shrank. With a window of 100 rows at base 50, a cut to
    // 120 rows leaves a last base of 20, so the window moves although the caret may still be
    // inside it.
    if (caret >= FBase && caret < FBase + kWindowRows && FBase <= lastBase) {
        return false;
    }
    // Centred on the caret, so that reading on either side does not move it at once.
    FBase = std::clamp<std::int64_t>(caret - kWindowRows / 2, 0, lastBase);
    return true;
}

// One past the window's last row; a document shorter than the window ends it early.
std::int64_t TTextViewAccessible::EndRow() const
{
    return std::min(View()->Document().RowCount(), FBase + kWindowRows);
}

// Adds up the rows before the position, each with one for its break: in a window of "abc" and
// "de", row 1 column 1 is 3 + 1 + 1 = 5. Positions before the window give 0 and those after it the
// full count, so a selection reaching outside is cut to the window.
int TTextViewAccessible::OffsetOf(TTextPos pos) const
{
    const TTextDocument& doc = View()->Document();
    if (pos.Row < FBase) {
        return 0;
    }
    if (pos.Row >= EndRow()) {
        return characterCount();
    }
    std::int64_t offset = 0;
    for (std::int64_t r = FBase; r < pos.Row; ++r) {
        offset += doc.RowLength(r) + 1;
    }
    return ToInt(offset + std::clamp<std::int64_t>(pos.Column, 0, doc.RowLength(pos.Row)));
}

// The reverse of OffsetOf. In a window of "abc" and "de", offset 3 is the end of the first row, 4
// the start of the second, and 5 leaves a rest of 1 there. Negative offsets count as 0, and those
// past the end give the last position. The window must hold at least one row.
TTextPos TTextViewAccessible::PosAt(int offset) const
{
    const TTextDocument& doc = View()->Document();
    std::int64_t rest = std::max(0, offset);
    const std::int64_t end = EndRow();
    for (std::int64_t r = FBase; r < end; ++r) {
        const std::int64_t length = doc.RowLength(r);
        if (rest <= length) {
            return {r, rest};
        }
        rest -= length + 1;
    }
    return {end - 1, doc.RowLength(end - 1)};
}

QAccessible::Role TTextViewAccessible::role() const
{
    return QAccessible::EditableText;
}

QAccessible::State TTextViewAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.selectableText = true;
    return s;
}

QString TTextViewAccessible::text(QAccessible::Text t) const
{
    // The value would be the whole text, which is never built: readers use the text
    // interface instead.
    return t == QAccessible::Value ? QString() : QAccessibleWidget::text(t);
}

void* TTextViewAccessible::interface_cast(QAccessible::InterfaceType t)
{
    if (t == QAccessible::TextInterface) {
        // The cast must name the interface: with several base classes its address differs from
        // that of this object, and the caller gets a bare void pointer.
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (t == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
}

// The notice, once made, is the last child, after those of the base class. child and indexOfChild
// use the same place and must change together with this.
int TTextViewAccessible::childCount() const
{
    return QAccessibleWidget::childCount() + (FNotice ? 1 : 0);
}

QAccessibleInterface* TTextViewAccessible::child(int index) const
{
    if (FNotice && index == QAccessibleWidget::childCount()) {
        return FNotice;
    }
    return QAccessibleWidget::child(index);
}

int TTextViewAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (FNotice && child == FNotice) {
        return QAccessibleWidget::childCount();
    }
    return QAccessibleWidget::indexOfChild(child);
}

void TTextViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
    KeepCaretInWindow();
    const TEditCursor& cursor = View()->ReadyCursor();
    if (selectionIndex == 0 && cursor.HasSelection()) {
        *startOffset = OffsetOf(cursor.SelFrom());
        *endOffset = OffsetOf(cursor.SelTo());
    }
}

int TTextViewAccessible::selectionCount() const
{
    return View()->ReadyCursor().HasSelection() ? 1 : 0;
}

void TTextViewAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset); // one selection at a time
}

void TTextViewAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        const TTextPos caret = View()->CaretPos();
        View()->SetSelection(caret, caret);
    }
}

void TTextViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex == 0) {
        KeepCaretInWindow();
        // Both offsets are translated before SetSelection runs, which matters because the caret
        // move it reports can shift the window. The end offset becomes the caret.
        View()->SetSelection(PosAt(startOffset), PosAt(endOffset));
    }
}

int TTextViewAccessible::cursorPosition() const
{
    KeepCaretInWindow();
    return OffsetOf(View()->ReadyCursor().Caret());
}

void TTextViewAccessible::setCursorPosition(int position)
{
    KeepCaretInWindow();
    const TTextPos pos = PosAt(position);
    View()->SetSelection(pos, pos);
}

QString TTextViewAccessible::text(int startOffset, int endOffset) const
{
    KeepCaretInWindow();
    return WithLf(View()->Document().Text(PosAt(startOffset), PosAt(endOffset)));
}

QString TTextViewAccessible::textBeforeOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    // Finds the unit at the offset, then asks for the one holding the character just before it. By
    // words in "foo bar", offset 5 lies in "bar" from 4 to 7, so the answer is the space at 3.
    textAtOffset(offset, boundaryType, &start, &end);
    if (start <= 0) {
        *startOffset = *endOffset = 0;
        return {};
    }
    return textAtOffset(start - 1, boundaryType, startOffset, endOffset);
}

QString TTextViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    int start = 0;
    int end = 0;
    textAtOffset(offset, boundaryType, &start, &end);
    // A unit that does not reach beyond the offset would only be found again, so it ends the walk
    // just as the end of the text does.
    if (end >= characterCount() || end <= offset) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

// Works within the one row that holds the offset, so no unit spans rows except with NoBoundary,
// which gives the whole window. With rows "abc" and "de", a line at offset 1 is "abc" with its
// break, from 0 to 4, and at offset 5 it is "de", from 4 to 6.
QString TTextViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const
{
    KeepCaretInWindow();
    const TTextDocument& doc = View()->Document();
    if (boundaryType == QAccessible::NoBoundary) {
        *startOffset = 0;
        *endOffset = characterCount();
        return text(0, *endOffset);
    }
    const TTextPos pos = PosAt(offset);
    const QString row = doc.RowText(pos.Row);
    const int rowStart = OffsetOf({pos.Row, 0});
    // A line (and a paragraph, a sentence: the view has no other) is a row with its break.
    qsizetype from = 0;
    qsizetype to = row.size();
    // The window's last row has no break, even when the document goes on below it; characterCount
    // leaves that break out as well.
    const bool withBreak = pos.Row + 1 < EndRow();
    if (boundaryType == QAccessible::CharBoundary || boundaryType == QAccessible::WordBoundary) {
        if (pos.Column >= row.size()) {
            // The break, or the end of the text.
            *startOffset = rowStart + ToInt(row.size());
            *endOffset = *startOffset + (withBreak ? 1 : 0);
            return withBreak ? QStringLiteral("\n") : QString();
        }
        const auto type = boundaryType == QAccessible::CharBoundary ? QTextBoundaryFinder::Grapheme
                                                                    : QTextBoundaryFinder::Word;
        QTextBoundaryFinder finder(type, row);
        finder.setPosition(pos.Column);
        // In "foo bar" column 5 is no boundary, so the start steps back to 4; at column 4 the
        // start stays put, as stepping back would take in the space before.
        from = finder.isAtBoundary() ? pos.Column : finder.toPreviousBoundary();
        // Stepping back moved the finder, so it is set to the column again before looking for the
        // end.
        finder.setPosition(pos.Column);
        to = finder.toNextBoundary();
        // The finder answers -1 when it has no boundary to give; the row's own ends stand in for
        // it.
        from = std::max<qsizetype>(0, from);
        to = to < 0 ? row.size() : to;
        *startOffset = rowStart + ToInt(from);
        *endOffset = rowStart + ToInt(to);
        return row.mid(from, to - from);
    }
    *startOffset = rowStart;
    *endOffset = rowStart + ToInt(row.size()) + (withBreak ? 1 : 0);
    return withBreak ? row + QLatin1Char('\n') : row;
}

int TTextViewAccessible::characterCount() const
{
    KeepCaretInWindow();
    const TTextDocument& doc = View()->Document();
    const std::int64_t end = EndRow();
    // For rows "abc" and "de" this is 1 break plus 5 characters, 6 in all, which is also the
    // offset of the text's end.
    std::int64_t count = end - FBase - 1; // the breaks between the rows
    for (std::int64_t r = FBase; r < end; ++r) {
        count += doc.RowLength(r);
    }
    return ToInt(count);
}

QRect TTextViewAccessible::characterRect(int offset) const
{
    KeepCaretInWindow();
    TTextView* view = View();
    const TTextPos pos = PosAt(offset);
    QRect rect = view->FScroll.CaretRect(pos);
    if (rect.isNull()) {
        return {}; // off the page
    }
    const QString row = view->Document().RowText(pos.Row);
    const TTextLayout& layout = view->Layout();
    // CaretRect gives the caret's rectangle, so its width is replaced by that of the character. At
    // the row's end there is none, and the break counts as one narrow cell.
    rect.setWidth(pos.Column < row.size() ? layout.CharWidth(row, pos.Column)
                                          : layout.NarrowWidth());
    return QRect(view->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TTextViewAccessible::offsetAtPoint(const QPoint& point) const
{
    KeepCaretInWindow();
    TTextView* view = View();
    const QPoint local = view->viewport()->mapFromGlobal(point);
    // PosAt answers with the nearest position even for a point outside, so such points have to be
    // turned away here.
    if (!view->viewport()->rect().contains(local)) {
        return -1;
    }
    return OffsetOf(view->FScroll.PosAt(local));
}

void TTextViewAccessible::scrollToSubstring(int startIndex, int)
{
    KeepCaretInWindow();
    // Scrolls without moving the caret, so a reader can look ahead while the user's selection
    // stays as it is.
    View()->ShowPos(PosAt(startIndex));
}

QString TTextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    KeepCaretInWindow();
    const int count = characterCount();
    // Valid offsets run from 0 to count - 1. Anything else, the end of the text included, gets an
    // empty run and no attributes.
    if (offset < 0 || offset >= count) {
        *startOffset = *endOffset = std::clamp(offset, 0, count);
        return {};
    }
    TTextView* view = View();
    const TTextDocument& doc = view->Document();
    const TTextPos pos = PosAt(offset);
    const int rowStart = OffsetOf({pos.Row, 0});
    const std::int64_t length = doc.RowLength(pos.Row);
    // Only the row of the offset is looked at: a run ends at its row's end, and the
    // break after a row is a run of its own in the text's colour.
    TColourSpan run{length, 1, clDefault};
    // A column equal to the length is the break, which keeps the run set above: after "abc" in the
    // first row, offset 3 gives the run 3 to 4.
    if (pos.Column < length) {
        std::vector<TColourSpan> spans;
        doc.RowColours(pos.Row, spans);
        run = RunAt(spans, length, pos.Column);
    }
    *startOffset = rowStart + ToInt(run.Start);
    *endOffset = std::min(count, rowStart + ToInt(run.Start + run.Length));
    // Takes the Active group whatever the window's state, so the colour told for a text does not
    // change when focus moves away.
    return ColourAttributes(run.Color, view->palette().color(QPalette::Active, QPalette::Text),
                            view->FlaggedColour());
}

void TTextViewAccessible::deleteText(int startOffset, int endOffset)
{
    replaceText(startOffset, endOffset, QString());
}

void TTextViewAccessible::insertText(int offset, const QString& text)
{
    replaceText(offset, offset, text);
}

void TTextViewAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    KeepCaretInWindow();
    // Selecting and then inserting makes this the same edit as typing over a selection, so it
    // enters the view's history and can be undone. Equal offsets insert, and an empty text
    // deletes.
    View()->SetSelection(PosAt(startOffset), PosAt(endOffset));
    View()->InsertText(text);
}
