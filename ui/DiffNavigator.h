// TDiffNavigator: finding the differences of the last comparison in the two panes.
//
// It moves both panes to the next or previous differing line (F6, Shift+F6, Alt+Down,
// Alt+Up), to a typed address (Ctrl+G), to the line of a log entry (double click) or
// each to its own address of a hunk in the list of differences (Ctrl+L opens it); keeps
// the panes' top lines in step while the user scrolls, at the offset between the lines
// of that hunk's two addresses until the next jump or comparison; marks the differing
// lines in the right pane's scroll bar; describes the cell under the mouse; tells
// assistive technology where each jump went (the cell's description, after a wrap's
// notice) or that there is no difference; and gives the panes and the log their
// context menus.
//
// It reads the difference index of the last comparison, which the comparison fills, and
// never changes it; Ctrl+L asks its owner to show the list, Ctrl+I in a pane the window
// データの解釈 at that pane's caret, and Ctrl+F, F3 and Shift+F3 the find. Created by the main
// window after its panes and owned by it; hooks into the panes and the log only through event
// filters, their scroll bars and their public operations.
#pragma once

#include "ComparedPanes.h"

#include <QMetaObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QKeyEvent;
struct TCommand;
class TContextMenu;
class TInputDialog;
class TMarkScrollBar;
class TRichEdit;
class TTextView;
class TViewEvents;

class TDiffNavigator
{
public:
    TDiffNavigator(const TComparedPanes& panes, std::function<void()> showList);
    ~TDiffNavigator();
    TDiffNavigator(const TDiffNavigator&) = delete;
    TDiffNavigator& operator=(const TDiffNavigator&) = delete;

    // To the next or previous differing line from the right pane's caret line,
    // round the ends with a notice; a notice alone when there is no difference.
    void NextDifference();
    void PreviousDifference();
    // Both panes to a line, put in their middle, the carets at the column (each cut to
    // its pane's text).
    void GoToLine(std::int64_t line, std::int64_t column);
    // GoToLine with the caret on the first red cell of the right pane's line.
    void GoToDifferingLine(std::int64_t line);
    // Both panes to the line of a file address, the carets on its cell; past the end,
    // to the last line.
    void GoToAddress(std::int64_t address);
    // Each pane to its own address (left, right), the carets on their cells, the left
    // line in the middle; the panes in step keep the offset between the two lines.
    void GoToAddresses(std::int64_t leftAddress, std::int64_t rightAddress);
    // Lines the right pane's top stands below the left one's while they are in step.
    std::int64_t SyncShift() const { return FShift; }
    // Opens the "アドレスへ移動" dialog (without waiting).
    void AskAddress();
    // The open address dialog, or nullptr.
    TInputDialog* AddressDialog() const;
    // A log row that holds a compared line's entry moves both panes to that line.
    bool GoToLogRow(std::int64_t row);

    bool ScrollSync() const { return FSync; }
    void SetScrollSync(bool on);

    // The tooltip for a point of a pane's viewport, or nothing when no cell lies there.
    QString CellTip(const TRichEdit* pane, QPoint point) const;
    // The last notice shown (wrapping or no difference); empty after a plain move.
    const QString& LastNotice() const { return FLastNotice; }

    TMarkScrollBar* MarkBar() const { return FMarkBar; }
    // Opens the window データの解釈 at a pane's caret (Ctrl+I in it); the command is
    // offered only when set.
    std::function<void(TRichEdit* pane)> OnShowValues;
    // Opens the window 検索 (Ctrl+F), and finds the next or previous match (F3,
    // Shift+F3), from a pane's caret (nullptr from the log); offered only when set.
    std::function<void(TRichEdit* pane)> OnFind;
    std::function<void(bool forward, TRichEdit* pane)> OnFindNext;
    // The context menu of a pane or of the log (not yet shown).
    TContextMenu* BuildMenu(TTextView* view);

private:
    // The commands of a pane or the log, for their keys and their menus alike.
    std::vector<TCommand> Commands(const TTextView* view);
    bool Key(const QKeyEvent& key, const TTextView* view);
    void Step(bool forward);
    void Notice(const QString& text);
    // Tells assistive technology the outcome of a jump.
    void Announce(const QString& text) const;
    // What the tooltip says of a cell of both panes.
    QString CellText(std::int64_t row, std::int64_t cell) const;
    void Follow(const TRichEdit* source);
    void FillMarks(std::vector<bool>& marked) const;
    std::uint64_t MarksRevision() const;
    // The line to look from: the right pane's caret line, or, on the first look after a
    // new comparison, the place before the first line (forward) or past the last.
    std::int64_t StartLine(bool forward);

    TComparedPanes FPanes;
    std::function<void()> FShowList;
    TMarkScrollBar* FMarkBar;
    std::vector<TViewEvents*> FHooks;
    std::vector<QMetaObject::Connection> FConnections;
    QPointer<TInputDialog> FDialog;
    QString FLastNotice;
    std::uint64_t FSeenRevision = 0;
    bool FSync = true;
    bool FFollowing = false;
    std::int64_t FShift = 0;
    std::uint64_t FShiftRevision = 0; // the comparison the shift was set after
};
