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
// Each character's colour is a text attribute ("color"), and a colour that the view
// flags (TTextView::SetFlaggedColour) is marked as an error the way a spelling checker
// marks a word, which is what screen readers announce as the caret passes.
//
// Announce says a short text as the outcome of a command (where a jump went): the
// view gains a child of the notification role that holds the text and shows each time,
// which readers speak. (A change of the view's description would not do: the toolkit's
// Linux bridge sends it without the new text, and readers say the text the event
// carries; alerts it does not pass on at all.) Where the toolkit has announcements of
// its own, the text goes out as one of those.
//
// Created by the toolkit for each view (through the factory that TTextView installs);
// holds no state but the window's first row and the last announcement.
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
    ~TTextViewAccessible() override;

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
    // Says text to assistive technology on behalf of the view; costs nothing while
    // none listens.
    static void Announce(TTextView* view, const QString& text);

    // QAccessibleInterface
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void* interface_cast(QAccessible::InterfaceType t) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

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
    // The notification child, registered with the toolkit once the first text is said.
    QAccessibleInterface* FNotice = nullptr;
    QAccessible::Id FNoticeId = 0;
};
