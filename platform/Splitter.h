// TSplitter: a bar, docked in a TDockLayout, that the user drags to resize the control
// docked next to it.
//
// Docked alLeft or alRight it is a vertical bar that moves sideways (cursor SplitH);
// alTop or alBottom, a horizontal bar that moves up and down (cursor SplitV). The control
// it resizes is the visible one of the same alignment that touches the bar on the side
// it was docked from: for alLeft the control whose right edge meets the bar's left edge,
// for alBottom the control whose top edge meets the bar's bottom edge.
//
// A drag shows a hatched line where the bar would go and resizes the control when the
// button is released; then OnMoved runs (guarded). Neither the control nor the room left
// on the bar's other side may go below MinSize; with AutoSnap a control dragged below
// MinSize collapses to 0. Pixels throughout. The bar belongs to its parent as any child.
#pragma once

#include "DockLayout.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class TSplitterLine;

class TSplitter : public QWidget
{
    Q_OBJECT
public:
    explicit TSplitter(QWidget* parent = nullptr);
    ~TSplitter() override;

    int MinSize() const { return FMinSize; }
    void SetMinSize(int minSize) { FMinSize = minSize < 0 ? 0 : minSize; }
    bool AutoSnap() const { return FAutoSnap; }
    void SetAutoSnap(bool autoSnap) { FAutoSnap = autoSnap; }

    // The alignment the parent's TDockLayout gives the bar (alNone outside one).
    TAlign Align() const;
    // The control a drag would resize now, or nullptr.
    QWidget* Neighbour() const;
    // True between a press that found a control and the release.
    bool Dragging() const { return FControl != nullptr; }

    std::function<void()> OnMoved;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TDockLayout* Layout() const;
    bool Horizontal() const; // moves sideways
    void UpdateCursor();
    int SizeFor(int offset) const;
    QRect BarAt(int size) const;
    void EndDrag();

    int FMinSize = 30;
    bool FAutoSnap = true;
    QPointer<QWidget> FControl; // the control being resized while dragging
    int FStartSize = 0;
    int FMaxSize = 0;
    int FPressAt = 0; // along the moving axis, in the bar's coordinates
    int FNewSize = 0;
    QPointer<TSplitterLine> FLine; // made on the first drag, a child of the parent
};
