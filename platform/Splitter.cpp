#include "Splitter.h"

#include "Application.h"
#include "SplitterLine.h"

#include <QEvent>
#include <QMouseEvent>
#include <algorithm>

TSplitter::TSplitter(QWidget* parent) : QWidget(parent)
{
    // Docked alLeft unless told otherwise, so a vertical bar until the layout says so.
    setCursor(Qt::SplitHCursor);
}

TSplitter::~TSplitter()
{
    // The line is a child of the parent, not of the bar, so it would outlive the bar if not
    // deleted here. If the parent has already destroyed it, the QPointer is null and the delete
    // does nothing.
    delete FLine.data();
}

TDockLayout* TSplitter::Layout() const
{
    return parentWidget() != nullptr ? qobject_cast<TDockLayout*>(parentWidget()->layout())
                                     : nullptr;
}

TAlign TSplitter::Align() const
{
    const TDockLayout* layout = Layout();
    return layout != nullptr ? layout->AlignOf(this) : alNone;
}

bool TSplitter::Horizontal() const
{
    const TAlign align = Align();
    return align != alTop && align != alBottom;
}

void TSplitter::UpdateCursor()
{
    setCursor(Horizontal() ? Qt::SplitHCursor : Qt::SplitVCursor);
}

QWidget* TSplitter::Neighbour() const
{
    const TDockLayout* layout = Layout();
    const TAlign align = Align();
    if (layout == nullptr || align == alNone || align == alClient) {
        return nullptr;
    }
    auto touches = [&](const QWidget* w) {
        switch (align) {
        case alLeft:
            return w->x() + w->width() == x();
        case alRight:
            return w->x() == x() + width();
        case alTop:
            return w->y() + w->height() == y();
        default:
            return w->y() == y() + height();
        }
    };
    // Stacked just before the bar when a collapsed control shares the edge with another.
    QWidget* found = nullptr;
    bool beforeBar = true;
    for (QWidget* w : layout->Widgets()) {
        if (w == this) {
            beforeBar = false;
            continue;
        }
        if (layout->AlignOf(w) == align && w->isVisibleTo(parentWidget()) && touches(w) &&
            (beforeBar || found == nullptr)) {
            found = w;
        }
    }
    return found;
}

bool TSplitter::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Enter:
    case QEvent::ParentChange:
        UpdateCursor();
        break;
    case QEvent::Hide:
    case QEvent::EnabledChange:
        // A drag cut short by the window going away or busy is dropped, not applied.
        if (Dragging() && (!isVisible() || !isEnabled())) {
            EndDrag();
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void TSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || Dragging()) {
        return;
    }
    UpdateCursor();
    QWidget* control = Neighbour();
    if (control == nullptr) {
        return;
    }
    const bool horizontal = Horizontal();
    const TAlign along1 = horizontal ? alLeft : alTop;
    const TAlign along2 = horizontal ? alRight : alBottom;
    // The control may grow until the room beyond the bar is down to MinSize.
    const TDockLayout* layout = Layout();
    const QRect room =
        layout->contentsRect().isValid() ? layout->contentsRect() : parentWidget()->contentsRect();
    int taken = 0;
    for (QWidget* w : layout->Widgets()) {
        const TAlign align = layout->AlignOf(w);
        if (w != control && (align == along1 || align == along2) &&
            w->isVisibleTo(parentWidget())) {
            taken += horizontal ? w->width() : w->height();
        }
    }
    FControl = control;
    FStartSize = horizontal ? control->width() : control->height();
    FMaxSize = std::max(0, (horizontal ? room.width() : room.height()) - taken - FMinSize);
    FPressAt = horizontal ? event->position().toPoint().x() : event->position().toPoint().y();
    FNewSize = FStartSize;
    if (FLine == nullptr) {
        FLine = new TSplitterLine(parentWidget());
    }
    FLine->ShowAt(BarAt(FNewSize));
    event->accept();
}

// A drag does not move the bar before the release, so offset minus FPressAt is the whole distance
// dragged; right and bottom docking grow the other way. With alLeft, start size 100, press at 2
// and pointer at -78, the size is 20: below an FMinSize of 30 it becomes 0 with FAutoSnap, else
// 30, or FMaxSize if that is smaller.
int TSplitter::SizeFor(int offset) const
{
    const TAlign align = Align();
    const int delta = offset - FPressAt;
    int size = align == alLeft || align == alTop ? FStartSize + delta : FStartSize - delta;
    size = std::min(size, FMaxSize);
    if (size < FMinSize) {
        size = FAutoSnap ? 0 : std::min(FMinSize, FMaxSize);
    }
    return std::max(size, 0);
}

// Measures from the control's docked edge, which stays put as the size changes: an alRight control
// at x 300, 100 wide, sized to 60 puts a bar 5 wide at 300 + 100 - 60 - 5 = 335.
QRect TSplitter::BarAt(int size) const
{
    const QRect control = FControl->geometry();
    switch (Align()) {
    case alLeft:
        return QRect(control.x() + size, y(), width(), height());
    case alRight:
        return QRect(control.x() + control.width() - size - width(), y(), width(), height());
    case alTop:
        return QRect(x(), control.y() + size, width(), height());
    default:
        return QRect(x(), control.y() + control.height() - size - height(), width(), height());
    }
}

void TSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!Dragging()) {
        EndDrag(); // the control went away during the drag
        return;
    }
    const QPoint at = event->position().toPoint();
    FNewSize = SizeFor(Horizontal() ? at.x() : at.y());
    FLine->ShowAt(BarAt(FNewSize));
}

void TSplitter::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !Dragging()) {
        return;
    }
    const QPoint at = event->position().toPoint();
    const int size = SizeFor(Horizontal() ? at.x() : at.y());
    QWidget* control = FControl;
    EndDrag();
    if (Horizontal()) {
        control->resize(size, control->height());
    } else {
        control->resize(control->width(), size);
    }
    // The layout also follows a resize on its own, but not one still pending on a
    // window that has not been shown.
    if (TDockLayout* layout = Layout()) {
        layout->Realign();
    }
    Application->Fire(OnMoved);
}

void TSplitter::EndDrag()
{
    FControl = nullptr;
    if (FLine != nullptr) {
        FLine->hide();
    }
}
