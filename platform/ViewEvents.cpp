/*
 * Routes chosen events of an editor view and its viewport to callbacks set from outside. The
 * constructor puts one filter on both widgets, so each event reaches eventFilter before the widget
 * it was sent to. The result decides whether that widget still gets it: a key is held back when
 * its callback says it used it, a handled tooltip or menu request is held back too, and double
 * clicks and paints go on as usual.
 */
#include "ViewEvents.h"

#include "Application.h"
#include "TextView.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

TViewEvents::TViewEvents(TTextView* view) : QObject(view), FView(view)
{
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

bool TViewEvents::eventFilter(QObject* watched, QEvent* event)
{
    const bool onViewport = watched == FView->viewport();
    bool used = false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (OnKey) {
            Application->Guard([&] { used = OnKey(*static_cast<QKeyEvent*>(event)); });
        }
        break;
    case QEvent::ToolTip:
        // The position is relative to the watched widget, so only the viewport's own events give
        // the coordinates the callback expects. An empty text also hides a tip left from an
        // earlier point.
        if (onViewport && OnToolTip) {
            const auto* help = static_cast<QHelpEvent*>(event);
            QString text;
            Application->Guard([&] { text = OnToolTip(help->pos()); });
            if (text.isEmpty()) {
                QToolTip::hideText();
            } else {
                TApplication::ShowPlainTip(help->globalPos(), text, FView->viewport());
            }
            used = true;
        }
        break;
    case QEvent::ContextMenu:
        if (OnContextMenu) {
            const QPoint global = static_cast<QContextMenuEvent*>(event)->globalPos();
            Application->Guard([&] { OnContextMenu(global); });
            used = true;
        }
        break;
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (onViewport && OnDoubleClick && mouse->button() == Qt::LeftButton) {
            Application->Guard([&] { OnDoubleClick(mouse->position().toPoint()); });
        }
        break;
    }
    case QEvent::Paint:
        if (onViewport && OnPaint) {
            Application->Guard([&] { OnPaint(); });
        }
        break;
    default:
        break;
    }
    return used || QObject::eventFilter(watched, event);
}
