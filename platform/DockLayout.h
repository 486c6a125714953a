// TDockLayout: a layout that docks each child to an edge of the parent, or lets it fill
// what is left, the way the forms of this program are designed.
//
// Each item has a TAlign. On every layout pass, within the contents rectangle:
//   1. alTop items, in the order added, are stacked from the top down;
//   2. alBottom items, in the order added, from the bottom up (the first added lies lowest);
//   3. alLeft items from the left, then 4. alRight items from the right;
//   5. alClient items take the room that remains; alNone items are left where they are.
// A docked item keeps its own size across the docking edge (its height for alTop/alBottom,
// its width for alLeft/alRight) and spans the room along it. Whoever changes that size (a
// splitter, a height rule) just resizes the widget: a resize of a docked widget outside a
// layout pass becomes its own size and re-runs the layout at once. A size larger than the
// room left is cut to that room (the room never goes negative), but only the placed
// widget is cut: its own size is kept apart, so a window made small and then large again
// gets its layout back. Hidden widgets take no room.
//
// The layout owns its items (as any QLayout); the widgets stay children of the parent.
// AddWidget with a widget already in the layout changes its alignment.
#pragma once

#include <QLayout>
#include <vector>

// Unscoped, so the designed names read as they are: alLeft, alClient.
enum TAlign
{
    alNone,
    alTop,
    alBottom,
    alLeft,
    alRight,
    alClient
};

class TDockLayout : public QLayout
{
    Q_OBJECT
public:
    explicit TDockLayout(QWidget* parent = nullptr);
    ~TDockLayout() override;

    void AddWidget(QWidget* widget, TAlign align);
    // alNone for a widget that is not in this layout (or nullptr).
    TAlign AlignOf(const QWidget* widget) const;
    // Lays the items out now with the current sizes.
    void Realign();
    // The widgets in the layout, in the order added.
    std::vector<QWidget*> Widgets() const;

    // QLayout
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(FItems.size()); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override { return QSize(0, 0); }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TItem
    {
        QLayoutItem* Item;
        TAlign Align;
        int Own = -1;    // own size across the docking edge; -1 until first seen
        int Placed = -1; // the size the last pass gave it there; -1 before any pass
    };
    // The item's own size across its docking edge: the widget's present size when someone
    // other than the layout changed it since the last pass, else the size kept.
    static int OwnSize(const TItem& item);
    void Arrange(const QRect& rect);

    std::vector<TItem> FItems;
    bool FArranging = false;
};
