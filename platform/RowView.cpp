/*
 * Shows a list of rows addressed by 64-bit numbers, asking the owner through OnRows for just the
 * rows in view at each paint. FTop is the true scroll position and the vertical bar only mirrors
 * it, possibly at a coarser scale. Keys, wheel and bar all scroll through MoveTop, which clamps,
 * updates the bar and then tells the owner; SetRowCount and resizeEvent adjust FTop themselves.
 * The selection runs between FAnchor and FCurrent, and SetCurrentRow moves both or, when
 * extending, only FCurrent.
 */
#include "RowView.h"

#include "Application.h"
#include "ContextMenu.h"
#include "Controls.h"
#include "RowViewAccessible.h"
#include "TextLayout.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int kMargin = 4;

// The comma operator makes the installation a side effect of initialising this constant, so it
// happens once, however many views are made.
const bool kFactoryInstalled = (QAccessible::installFactory(&TRowViewAccessible::Create), true);

} // namespace

TRowView::TRowView(QWidget* parent) : QAbstractScrollArea(parent)
{
    (void)kFactoryInstalled;
    setFont(FixedFont());
    setFocusPolicy(Qt::StrongFocus);
    // Rows wider than the view scroll sideways, so that no column is ever out of reach.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { Application->Guard([&] { BarMoved(value); }); });
}

TRowView::~TRowView() = default;

int TRowView::RowHeight() const
{
    // At least 1, because the row height is a divisor in PageRows, VisibleRows and RowAt.
    return std::max(1, fontMetrics().height());
}

// Counts only rows that fit whole, whereas VisibleRows also counts one cut off at the bottom: a
// viewport of 100 pixels with rows of 16 gives 6 here and up to 7 there.
std::int64_t TRowView::PageRows() const
{
    return std::max<std::int64_t>(1, viewport()->height() / RowHeight());
}

std::int64_t TRowView::VisibleRows() const
{
    const std::int64_t shown = (viewport()->height() + RowHeight() - 1) / RowHeight();
    return std::clamp<std::int64_t>(FCount - FTop, 0, shown);
}

std::int64_t TRowView::MaxTop() const
{
    return std::max<std::int64_t>(0, FCount - PageRows());
}

// Pulls the current row, the anchor and the top back into the new range; an empty list leaves all
// three at 0. OnScrolled is not run, even when the top moves.
void TRowView::SetRowCount(std::int64_t count)
{
    FCount = std::max<std::int64_t>(0, count);
    FCurrent = std::clamp<std::int64_t>(FCurrent, 0, std::max<std::int64_t>(FCount - 1, 0));
    FAnchor = std::clamp<std::int64_t>(FAnchor, 0, std::max<std::int64_t>(FCount - 1, 0));
    FTop = std::clamp<std::int64_t>(FTop, 0, MaxTop());
    SyncBar();
    viewport()->update();
}

void TRowView::Changed()
{
    viewport()->update();
}

void TRowView::SetTop(std::int64_t row)
{
    MoveTop(row);
}

void TRowView::MoveTop(std::int64_t row)
{
    row = std::clamp<std::int64_t>(row, 0, MaxTop());
    // Stopping here means OnScrolled runs only for a real move, and by then the bar already agrees
    // with FTop.
    if (row == FTop) {
        return;
    }
    FTop = row;
    SyncBar();
    viewport()->update();
    if (OnScrolled) {
        OnScrolled(FTop);
    }
}

void TRowView::SyncBar()
{
    // The panes' scaling: a list longer than an int bar counts is spread over its steps.
    QScrollBar* bar = verticalScrollBar();
    const std::int64_t maxTop = MaxTop();
    const int range = TTextLayout::ScrollMaximum(maxTop);
    // setRange and setValue can emit valueChanged. Without the flag, BarMoved would turn the bar's
    // scaled value back into a row and could replace the exact FTop with a rounded one.
    FSyncing = true;
    bar->setRange(0, range);
    // On a scaled bar the page shrinks in proportion: with a range of 1000 for 10000 rows, a page
    // of 50 rows becomes 5 steps.
    bar->setPageStep(static_cast<int>(
        range < maxTop ? std::max<std::int64_t>(1, PageRows() * range / FCount) : PageRows()));
    bar->setSingleStep(1);
    bar->setValue(TTextLayout::ScrollValue(FTop, maxTop));
    FSyncing = false;
}

void TRowView::BarMoved(int value)
{
    if (!FSyncing) {
        MoveTop(TTextLayout::TopOfScrollValue(value, MaxTop()));
    }
}

void TRowView::scrollContentsBy(int dx, int)
{
    // The vertical bar's own moves are taken in BarMoved; a sideways move paints anew.
    if (dx != 0) {
        viewport()->update();
    }
}

void TRowView::SyncWidth()
{
    QScrollBar* bar = horizontalScrollBar();
    // The margin counts on both sides: a widest row of 500 pixels in a viewport of 300 gives a
    // range of 208.
    bar->setRange(0, std::max(0, FWidest + 2 * kMargin - viewport()->width()));
    bar->setPageStep(std::max(1, viewport()->width()));
    bar->setSingleStep(std::max(1, 3 * fontMetrics().horizontalAdvance(QLatin1Char('0'))));
}

void TRowView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    Application->Guard([this] {
        SyncWidth();
        FTop = std::clamp<std::int64_t>(FTop, 0, MaxTop());
        SyncBar();
        // The page's length changed, which an owner that shows where the view stands
        // must hear of as well.
        if (OnScrolled) {
            OnScrolled(FTop);
        }
    });
}

std::pair<std::int64_t, std::int64_t> TRowView::Selection() const
{
    return {std::min(FAnchor, FCurrent), std::max(FAnchor, FCurrent)};
}

// Takes any row number and clamps it, so callers may pass FCurrent - 1 at the top. Scrolls no
// further than needed to show the row whole: with a page of 6 and the top at 0, row 8 moves the
// top to 3.
void TRowView::SetCurrentRow(std::int64_t row, bool extend)
{
    // With no rows the clamp below would have an upper bound of -1, under its lower bound, which
    // std::clamp does not allow.
    if (FCount == 0) {
        return;
    }
    FCurrent = std::clamp<std::int64_t>(row, 0, FCount - 1);
    if (!extend) {
        FAnchor = FCurrent;
    }
    if (FCurrent < FTop) {
        MoveTop(FCurrent);
    } else if (FCurrent >= FTop + PageRows()) {
        MoveTop(FCurrent - PageRows() + 1);
    }
    viewport()->update();
    TellCurrent();
}

void TRowView::TellCurrent()
{
    if (QAccessible::isActive()) {
        TRowViewAccessible::CurrentMoved(this);
    }
}

// A point above the viewport gives the top row, and one below the last row gives the last; an
// empty list gives 0.
std::int64_t TRowView::RowAt(QPoint p) const
{
    const std::int64_t row = FTop + std::max(0, p.y()) / RowHeight();
    return std::clamp<std::int64_t>(row, 0, std::max<std::int64_t>(FCount - 1, 0));
}

void TRowView::paintEvent(QPaintEvent*)
{
    Application->Guard([this] { Paint(); });
}

void TRowView::Paint()
{
    QPainter painter(viewport());
    const std::int64_t count = VisibleRows();
    if (count <= 0 || !OnRows) {
        return;
    }
    FRows.resize(static_cast<std::size_t>(count));
    // Clearing each row keeps its storage for the next paint and hands OnRows empty rows to fill.
    for (auto& r : FRows) {
        r.clear();
    }
    OnRows(FTop, count, FRows);
    const QFontMetrics metrics = fontMetrics();
    const int height = RowHeight();
    const auto [first, last] = Selection();
    const QColor selected = palette().color(QPalette::Highlight);
    QColor shade = selected;
    shade.setAlpha(70);
    const int left = kMargin - horizontalScrollBar()->value();
    int widest = FWidest;
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int64_t row = FTop + i;
        const int y = static_cast<int>(i) * height;
        int x = left;
        for (const TRun& run : FRows[static_cast<std::size_t>(i)]) {
            const int w = metrics.horizontalAdvance(run.Text);
            if (run.Back.isValid()) {
                painter.fillRect(x, y, w, height, run.Back);
            }
            painter.setPen(run.Fore.isValid() ? run.Fore : palette().color(QPalette::Text));
            painter.drawText(x, y + metrics.ascent(), run.Text);
            x += w;
        }
        // Measured from left, so the width does not depend on the sideways scroll. Only painted
        // rows are measured and the widest is kept, so the horizontal range grows as wider rows
        // come into view and does not shrink when they leave.
        widest = std::max(widest, x - left);
        if (row >= first && row <= last) {
            // Laid half transparent over the finished row, so the runs' own colours still show
            // through the selection.
            painter.fillRect(0, y, viewport()->width(), height, shade);
        }
        if (row == FCurrent && hasFocus()) {
            painter.setPen(QPen(selected, 1, Qt::DotLine));
            painter.drawRect(0, y, viewport()->width() - 1, height - 1);
        }
    }
    if (widest != FWidest) {
        FWidest = widest;
        SyncWidth();
    }
}

void TRowView::keyPressEvent(QKeyEvent* e)
{
    Application->Guard([&] { Key(e); });
}

void TRowView::Key(QKeyEvent* e)
{
    // Commands come first, so a command bound to a navigation key takes it from the list.
    if (RunCommandKey(Commands, *e)) {
        e->accept();
        return;
    }
    const bool extend = (e->modifiers() & Qt::ShiftModifier) != 0;
    switch (e->key()) {
    case Qt::Key_Up:
        SetCurrentRow(FCurrent - 1, extend);
        break;
    case Qt::Key_Down:
        SetCurrentRow(FCurrent + 1, extend);
        break;
    case Qt::Key_PageUp:
        MoveTop(FTop - PageRows());
        SetCurrentRow(FCurrent - PageRows(), extend);
        break;
    case Qt::Key_PageDown:
        // Moving the top first keeps the current row at the same height in the view: with a page
        // of 6, top 0 and current 2 become 6 and 8. SetCurrentRow alone would only bring the top
        // to 3.
        MoveTop(FTop + PageRows());
        SetCurrentRow(FCurrent + PageRows(), extend);
        break;
    case Qt::Key_Home:
        SetCurrentRow(0, extend);
        break;
    case Qt::Key_End:
        SetCurrentRow(FCount - 1, extend);
        break;
    default:
        QAbstractScrollArea::keyPressEvent(e);
        return;
    }
    e->accept();
}

void TRowView::mousePressEvent(QMouseEvent* e)
{
    Application->Guard([&] {
        setFocus(Qt::MouseFocusReason);
        // Any button takes the focus, but only the left one moves the current row, so a right
        // click leaves the selection as it is.
        if (e->button() == Qt::LeftButton) {
            SetCurrentRow(RowAt(e->position().toPoint()),
                          (e->modifiers() & Qt::ShiftModifier) != 0);
        }
    });
}

void TRowView::mouseMoveEvent(QMouseEvent* e)
{
    Application->Guard([&] {
        if ((e->buttons() & Qt::LeftButton) != 0) {
            // Always extends, so a drag selects from the anchor that the press set.
            SetCurrentRow(RowAt(e->position().toPoint()), true);
        }
    });
}

void TRowView::wheelEvent(QWheelEvent* e)
{
    Application->Guard([&] {
        // Three rows a notch, as the text views scroll; a fine wheel adds up its steps.
        FWheelRest += e->angleDelta().y();
        // A notch is 120 units. Three steps of 50 add up to 150, which scrolls once and leaves 30;
        // division truncates towards zero, so the other direction works alike.
        const int notches = FWheelRest / 120;
        FWheelRest -= notches * 120;
        MoveTop(FTop - std::int64_t{notches} * 3);
        e->accept();
    });
}

void TRowView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // The dotted frame of the current row is drawn only with the focus, so gaining or losing it
    // needs a repaint.
    viewport()->update();
}

void TRowView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void TRowView::contextMenuEvent(QContextMenuEvent* e)
{
    Application->Guard([&] {
        if (Commands.empty()) {
            return;
        }
        // Built afresh for each request, so a change to Commands shows the next time.
        auto* menu = new TContextMenu(this);
        menu->AddCommands(Commands);
        menu->Popup(e->globalPos());
        e->accept();
    });
}
