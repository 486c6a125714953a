// TRowView: a read-only view of rows of fixed-pitch text, as many as a 64-bit count
// holds, for long listings that are worked out rather than stored: nothing is kept per
// row, and only the rows on screen are asked for (OnRows, once a paint, all of them in
// one call) and painted.
//
// The vertical scroll bar counts rows (scaled when there are more than it can count),
// never pixels; rows wider than the view scroll sideways (the bar shows once a row painted
// was wider; Left and Right move it). One row is current; Shift with a key or a click selects the
// rows from an anchor to it. The arrow keys, Page Up/Down, Home/End (with or without Ctrl) and the
// wheel move; Commands run first on a key press, so the owner's keys (a jump, a copy)
// win over the view's, and make the view's context menu.
//
// Assistive technology sees a list whose items are the rows on screen, each read by
// OnSpoken; a move of the current row moves the focus to its item.
//
// Knows nothing of what the rows hold. Callbacks run inside Application->Guard.
#pragma once

#include "Command.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TRowView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // A piece of a row: its text in one colour, on a background (none when invalid).
    struct TRun
    {
        QString Text;
        QColor Fore;
        QColor Back;
    };
    using TRows = std::vector<std::vector<TRun>>;

    explicit TRowView(QWidget* parent = nullptr);
    ~TRowView() override;

    // Fills rows[i] with the runs of row first + i, rows already sized to `count`.
    std::function<void(std::int64_t first, std::int64_t count, TRows& rows)> OnRows;
    // What a screen reader says of a row.
    std::function<QString(std::int64_t row)> OnSpoken;
    // After the top row changed, by the user or the program, or the page's size did.
    std::function<void(std::int64_t top)> OnScrolled;
    std::vector<TCommand> Commands;

    // Keeps the top and the current row where they still lie inside; repaints.
    void SetRowCount(std::int64_t count);
    std::int64_t RowCount() const { return FCount; }
    // Repaints the rows (their content changed, not their count).
    void Changed();

    std::int64_t Top() const { return FTop; }
    // Clamped to the last top that still fills the page.
    void SetTop(std::int64_t row);
    std::int64_t MaxTop() const;
    // Rows the viewport shows whole, at least 1.
    std::int64_t PageRows() const;
    // Rows the viewport shows at least in part.
    std::int64_t VisibleRows() const;
    int RowHeight() const;

    std::int64_t CurrentRow() const { return FCurrent; }
    // Makes a row current (clamped) and keeps it in view; with `extend` the selection
    // runs from the anchor to it, otherwise it is the row alone.
    void SetCurrentRow(std::int64_t row, bool extend = false);
    // The selected rows, first and last, in order.
    std::pair<std::int64_t, std::int64_t> Selection() const;
    // The row at a point of the viewport (clamped to the rows).
    std::int64_t RowAt(QPoint viewportPoint) const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    void SyncBar();
    // The sideways bar's range from the widest row painted and the viewport's width.
    void SyncWidth();
    void BarMoved(int value);
    void MoveTop(std::int64_t row);
    void Paint();
    void Key(QKeyEvent* e);
    void TellCurrent();

    std::int64_t FCount = 0;
    std::int64_t FTop = 0;
    std::int64_t FCurrent = 0;
    std::int64_t FAnchor = 0;
    bool FSyncing = false;
    int FWheelRest = 0;
    TRows FRows;     // the page's runs, kept only to spare the allocations of each paint
    int FWidest = 0; // pixels of the widest row painted so far
};
