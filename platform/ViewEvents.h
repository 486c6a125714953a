// TViewEvents: lets the program add keys, tooltips, a context menu and double-click
// actions to an editor view from outside, without changing the view: one event filter
// on the view and on its viewport.
//
// Every callback may be empty and runs inside Application->Guard. Points are in the
// viewport's coordinates unless named global. Owned by the view (its Qt parent).
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QKeyEvent;
class QWidget;
class TTextView;

class TViewEvents : public QObject
{
public:
    explicit TViewEvents(TTextView* view);

    // A key pressed while the view has focus; true when it was used, and then the view
    // does not see it.
    std::function<bool(const QKeyEvent& key)> OnKey;
    // The tooltip for a point, or nothing for none. Shown as plain text.
    std::function<QString(QPoint point)> OnToolTip;
    // The context menu was asked for (right button or the menu key).
    std::function<void(QPoint global)> OnContextMenu;
    // A double click with the left button; the view still handles it as usual after.
    std::function<void(QPoint point)> OnDoubleClick;
    // The viewport is about to paint.
    std::function<void()> OnPaint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TTextView* FView;
};
