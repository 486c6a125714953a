// TTextViewAccessible: what assistive technology (a screen reader, a magnifier) reads
// of an editor view: its role and state, and its text, caret and selection through the
// toolkit's text interfaces.
//
// The interfaces count characters in int offsets, UTF-16 code units with every line
// break as one "\n". A dump of gigabytes has more characters than an int counts, and
// numbering them from the start would mean summing the length of every row before the
// caret. So the text offered is a window of at most kWindowRows rows that holds the
// caret, which is the whole text of a smaller document. The window moves only when the
// caret leaves it; a screen reader follows by the caret event that says where the caret
// now is. Every call looks at the rows of the window only and never builds the whole
// text, so a call costs the same on a dump of a gigabyte as on a page.
//
// Created by the toolkit for each view (through the factory that TTextView installs);
// holds no state but the window's first row.
#pragma once

#include <QAccessibleWidget>
#include <cstdint>
#include <functional>

class TTextView;
struct TTextPos;

class TTextViewAccessible : public QAccessibleWidget,
                            public QAccessibleTextInterface,
                            public QAccessibleEditableTextInterface
{
public:
    static constexpr std::int64_t kWindowRows = 2000;

    explicit TTextViewAccessible(TTextView* view);

    // The factory for QAccessible::installFactory.
    static QAccessibleInterface* Create(const QString& className, QObject* object);
    // Tells assistive technology that the caret or the selection of a view may have
    // moved; costs nothing while none listens.
    static void CaretMoved(TTextView* view);
    // Where the announcements go: by default the toolkit, and only while assistive
    // technology listens. Tests put a recorder here; nullptr restores the default.
    // Returns the previous one.
    using TAnnouncer = std::function<void(QAccessibleEvent&)>;
    static TAnnouncer SetAnnouncer(TAnnouncer announcer);

    // QAccessibleInterface
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    // QAccessibleTextInterface
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int* startOffset, int* endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int* startOffset, int* endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                         int* endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint& point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int* startOffset, int* endOffset) const override;

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override;
    void insertText(int offset, const QString& text) override;
    void replaceText(int startOffset, int endOffset, const QString& text) override;

private:
    TTextView* View() const;
    // Moves the window to hold the caret when it has left it; true when it moved.
    bool KeepCaretInWindow() const;
    std::int64_t EndRow() const;
    int OffsetOf(TTextPos pos) const;
    TTextPos PosAt(int offset) const;

    // The window's first row.
    mutable std::int64_t FBase = 0;
};
