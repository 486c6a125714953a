#include "TextViewAccessible.h"

#include "TextView.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <climits>

namespace {
int ToInt(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, INT_MAX));
}

// The document's breaks ("\r\n") as the one character the offsets count.
QString WithLf(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

TTextViewAccessible::TAnnouncer& Announcer()
{
    static TTextViewAccessible::TAnnouncer announcer;
    return announcer;
}
} // namespace

TTextViewAccessible::TAnnouncer TTextViewAccessible::SetAnnouncer(TAnnouncer announcer)
{
    TAnnouncer previous = std::move(Announcer());
    Announcer() = std::move(announcer);
    return previous;
}

TTextViewAccessible::TTextViewAccessible(TTextView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{}

QAccessibleInterface* TTextViewAccessible::Create(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<TTextView*>(object)) {
        return new TTextViewAccessible(view);
    }
    return nullptr;
}

void TTextViewAccessible::CaretMoved(TTextView* view)
{
    const TAnnouncer announce = Announcer() ? Announcer() : [](QAccessibleEvent& e) {
        QAccessible::updateAccessibility(&e);
    };
    if (!Announcer() && !QAccessible::isActive()) {
        return;
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    auto* self = iface ? dynamic_cast<TTextViewAccessible*>(iface) : nullptr;
    if (self == nullptr) {
        return;
    }
    self->KeepCaretInWindow();
    const int caret = self->cursorPosition();
    int from = caret;
    int to = caret;
    self->selection(0, &from, &to);
    if (from != to) {
        QAccessibleTextSelectionEvent selection(view, from, to);
        selection.setCursorPosition(caret);
        announce(selection);
    }
    QAccessibleTextCursorEvent moved(view, caret);
    announce(moved);
}

TTextView* TTextViewAccessible::View() const
{
    return static_cast<TTextView*>(widget());
}

bool TTextViewAccessible::KeepCaretInWindow() const
{
    const std::int64_t rows = View()->Document().RowCount();
    const std::int64_t caret = View()->ReadyCursor().Caret().Row;
    const std::int64_t lastBase = std::max<std::int64_t>(0, rows - kWindowRows);
    if (caret >= FBase && caret < FBase + kWindowRows && FBase <= lastBase) {
        return false;
    }
    // Centred on the caret, so that reading on either side does not move it at once.
    FBase = std::clamp<std::int64_t>(caret - kWindowRows / 2, 0, lastBase);
    return true;
}

std::int64_t TTextViewAccessible::EndRow() const
{
    return std::min(View()->Document().RowCount(), FBase + kWindowRows);
}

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
        return static_cast<QAccessibleTextInterface*>(this);
    }
    if (t == QAccessible::EditableTextInterface) {
        return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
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
    if (end >= characterCount() || end <= offset) {
        *startOffset = *endOffset = characterCount();
        return {};
    }
    return textAtOffset(end, boundaryType, startOffset, endOffset);
}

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
        from = finder.isAtBoundary() ? pos.Column : finder.toPreviousBoundary();
        finder.setPosition(pos.Column);
        to = finder.toNextBoundary();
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
    rect.setWidth(pos.Column < row.size() ? layout.CharWidth(row, pos.Column)
                                          : layout.NarrowWidth());
    return QRect(view->viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

int TTextViewAccessible::offsetAtPoint(const QPoint& point) const
{
    KeepCaretInWindow();
    TTextView* view = View();
    const QPoint local = view->viewport()->mapFromGlobal(point);
    if (!view->viewport()->rect().contains(local)) {
        return -1;
    }
    return OffsetOf(view->FScroll.PosAt(local));
}

void TTextViewAccessible::scrollToSubstring(int startIndex, int)
{
    KeepCaretInWindow();
    View()->ShowPos(PosAt(startIndex));
}

QString TTextViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    // No attributes of its own anywhere: the colours are the only difference, and they
    // are not text attributes a reader would say.
    *startOffset = 0;
    *endOffset = std::max(offset, characterCount());
    return {};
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
    View()->SetSelection(PosAt(startOffset), PosAt(endOffset));
    View()->InsertText(text);
}
