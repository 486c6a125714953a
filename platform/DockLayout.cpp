#include "DockLayout.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

TDockLayout::TDockLayout(QWidget* parent) : QLayout(parent)
{
    // The parent's own contents rectangle (a frame's border) is room enough; no
    // style margins or spacing between docked controls.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TDockLayout::~TDockLayout()
{
    for (const TItem& item : FItems) {
        if (QWidget* widget = item.Item->widget()) {
            widget->removeEventFilter(this);
        }
        delete item.Item;
    }
}

void TDockLayout::AddWidget(QWidget* widget, TAlign where)
{
    if (widget == nullptr) {
        return;
    }
    for (TItem& item : FItems) {
        if (item.Item->widget() == widget) {
            item.Align = where;
            item.Own = item.Placed = -1; // another edge: the size across it starts afresh
            invalidate();
            return;
        }
    }
    addChildWidget(widget);
    widget->installEventFilter(this);
    FItems.push_back({new QWidgetItem(widget), where, -1, -1});
    invalidate();
}

TAlign TDockLayout::AlignOf(const QWidget* widget) const
{
    for (const TItem& item : FItems) {
        if (widget != nullptr && item.Item->widget() == widget) {
            return item.Align;
        }
    }
    return alNone;
}

std::vector<QWidget*> TDockLayout::Widgets() const
{
    std::vector<QWidget*> widgets;
    for (const TItem& item : FItems) {
        if (QWidget* widget = item.Item->widget()) {
            widgets.push_back(widget);
        }
    }
    return widgets;
}

void TDockLayout::Realign()
{
    invalidate();
    activate();
}

void TDockLayout::addItem(QLayoutItem* item)
{
    if (QWidget* widget = item->widget()) {
        widget->installEventFilter(this);
    }
    FItems.push_back({item, alNone, -1, -1});
}

QLayoutItem* TDockLayout::itemAt(int index) const
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return FItems[static_cast<std::size_t>(index)].Item;
}

QLayoutItem* TDockLayout::takeAt(int index)
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    QLayoutItem* item = FItems[static_cast<std::size_t>(index)].Item;
    FItems.erase(FItems.begin() + index);
    if (QWidget* widget = item->widget()) {
        widget->removeEventFilter(this);
    }
    invalidate();
    return item;
}

void TDockLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    Arrange(contentsRect());
}

QSize TDockLayout::sizeHint() const
{
    // Enough room for every docked control at its present size and the client's hint.
    int docked = 0;
    int across = 0;
    int stacked = 0;
    int inner = 0;
    for (const TItem& item : FItems) {
        if (item.Item->isEmpty()) {
            continue;
        }
        switch (item.Align) {
        case alTop:
        case alBottom:
            stacked += OwnSize(item);
            break;
        case alLeft:
        case alRight:
            docked += OwnSize(item);
            inner = std::max(inner, item.Item->sizeHint().height());
            break;
        case alClient:
            across = std::max(across, item.Item->sizeHint().width());
            inner = std::max(inner, item.Item->sizeHint().height());
            break;
        case alNone:
            break;
        }
    }
    const QMargins margins = contentsMargins();
    return QSize(docked + across + margins.left() + margins.right(),
                 stacked + inner + margins.top() + margins.bottom());
}

bool TDockLayout::eventFilter(QObject* watched, QEvent* event)
{
    // A docked control that changes its own size outside a pass moves its neighbours.
    if (event->type() == QEvent::Resize && !FArranging) {
        const QWidget* widget = qobject_cast<QWidget*>(watched);
        if (AlignOf(widget) != alNone && parentWidget() != nullptr) {
            Realign();
        }
    }
    return QLayout::eventFilter(watched, event);
}

namespace {

void Place(QLayoutItem* item, const QRect& rect)
{
    // Straight to the widget: QWidgetItem would bend the rectangle to the size hints.
    if (QWidget* widget = item->widget()) {
        widget->setGeometry(rect);
    } else {
        item->setGeometry(rect);
    }
}

QSize CurrentSize(const QLayoutItem* item)
{
    const QWidget* widget = item->widget();
    return widget != nullptr ? widget->size() : item->geometry().size();
}

} // namespace

int TDockLayout::OwnSize(const TItem& item)
{
    const QSize size = CurrentSize(item.Item);
    const int now = item.Align == alLeft || item.Align == alRight ? size.width() : size.height();
    // Compared with what the layout placed, not told by resize events: a hidden widget's
    // resize event comes only when it is shown, long after the pass that caused it.
    return item.Own < 0 || now != item.Placed ? now : item.Own;
}

void TDockLayout::Arrange(const QRect& rect)
{
    FArranging = true;
    int left = rect.left();
    int top = rect.top();
    int right = left + std::max(0, rect.width());  // exclusive
    int bottom = top + std::max(0, rect.height()); // exclusive

    auto each = [this](TAlign which, auto place) {
        for (TItem& item : FItems) {
            if (item.Align == which && !item.Item->isEmpty()) {
                place(item);
            }
        }
    };
    // The own size is cut to the room for placing only; it is kept as it was.
    auto cut = [](TItem& item, int room) {
        item.Own = OwnSize(item);
        return std::clamp(item.Own, 0, room);
    };
    // What the widget really took (a minimum size of its own may refuse the cut).
    auto placed = [](TItem& item) {
        const QSize size = CurrentSize(item.Item);
        item.Placed = item.Align == alLeft || item.Align == alRight ? size.width() : size.height();
    };
    each(alTop, [&](TItem& item) {
        const int height = cut(item, bottom - top);
        Place(item.Item, QRect(left, top, right - left, height));
        placed(item);
        top += height;
    });
    each(alBottom, [&](TItem& item) {
        const int height = cut(item, bottom - top);
        bottom -= height;
        Place(item.Item, QRect(left, bottom, right - left, height));
        placed(item);
    });
    each(alLeft, [&](TItem& item) {
        const int width = cut(item, right - left);
        Place(item.Item, QRect(left, top, width, bottom - top));
        placed(item);
        left += width;
    });
    each(alRight, [&](TItem& item) {
        const int width = cut(item, right - left);
        right -= width;
        Place(item.Item, QRect(right, top, width, bottom - top));
        placed(item);
    });
    each(alClient,
         [&](TItem& item) { Place(item.Item, QRect(left, top, right - left, bottom - top)); });
    FArranging = false;
}
