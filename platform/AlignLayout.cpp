/*
 * Docks a parent's child widgets against its edges and gives the client widgets what is left.
 * FItems holds the items in the order they were added, and that order decides who sits nearer the
 * edge. Qt calls setGeometry, which hands the inner rectangle to Arrange. An event filter on the
 * widgets starts a new pass when a docked one is resized from elsewhere, and FArranging keeps the
 * pass from answering its own resizes.
 */
#include "AlignLayout.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>

TAlignLayout::TAlignLayout(QWidget* parent) : QLayout(parent)
{
    // The parent's own contents rectangle (a frame's border) is room enough; no
    // style margins or spacing between docked controls.
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

TAlignLayout::~TAlignLayout()
{
    // Deleting a layout item leaves its widget alive; the widget belongs to its parent.
    for (const TItem& item : FItems) {
        if (QWidget* widget = item.Item->widget()) {
            widget->removeEventFilter(this);
        }
        delete item.Item;
    }
}

void TAlignLayout::AddWidget(QWidget* widget, TAlign where)
{
    if (widget == nullptr) {
        return;
    }
    // Adding a widget again only changes its alignment: it keeps its place in the order and gets
    // no second item or filter.
    for (TItem& item : FItems) {
        if (item.Item->widget() == widget) {
            item.Align = where;
            invalidate();
            return;
        }
    }
    addChildWidget(widget);
    widget->installEventFilter(this);
    FItems.push_back({new QWidgetItem(widget), where});
    invalidate();
}

TAlign TAlignLayout::AlignOf(const QWidget* widget) const
{
    // The null test matters because an item without a widget also returns null and would match.
    for (const TItem& item : FItems) {
        if (widget != nullptr && item.Item->widget() == widget) {
            return item.Align;
        }
    }
    return alNone;
}

std::vector<QWidget*> TAlignLayout::Widgets() const
{
    std::vector<QWidget*> widgets;
    for (const TItem& item : FItems) {
        if (QWidget* widget = item.Item->widget()) {
            widgets.push_back(widget);
        }
    }
    return widgets;
}

void TAlignLayout::Realign()
{
    // activate() does nothing on a layout still marked as up to date, so invalidate() has to come
    // first.
    invalidate();
    activate();
}

void TAlignLayout::addItem(QLayoutItem* item)
{
    if (QWidget* widget = item->widget()) {
        widget->installEventFilter(this);
    }
    // Items that arrive through Qt's generic interface stay where they are, since Arrange passes
    // over alNone.
    FItems.push_back({item, alNone});
}

QLayoutItem* TAlignLayout::itemAt(int index) const
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    return FItems[static_cast<std::size_t>(index)].Item;
}

// Ownership of the item passes to the caller; an index out of range gives null, which Qt takes as
// the end of the items.
QLayoutItem* TAlignLayout::takeAt(int index)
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

void TAlignLayout::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle that contentsRect() reads, so it must run before
    // Arrange.
    QLayout::setGeometry(rect);
    Arrange(contentsRect());
}

QSize TAlignLayout::sizeHint() const
{
    // Enough room for every docked control at its present size and the client's hint.
    int docked = 0;
    int across = 0;
    int stacked = 0;
    int inner = 0;
    // A top control 30 high, a left one 100 wide with a hint height of 50 and a client hinting
    // 200x80 give 300x110: 100 + 200 across, 30 + max(50, 80) down.
    for (const TItem& item : FItems) {
        if (item.Item->isEmpty()) {
            continue;
        }
        const QWidget* widget = item.Item->widget();
        const QSize size = widget != nullptr ? widget->size() : item.Item->sizeHint();
        switch (item.Align) {
        case alTop:
        case alBottom:
            stacked += size.height();
            break;
        case alLeft:
        case alRight:
            docked += size.width();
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

bool TAlignLayout::eventFilter(QObject* watched, QEvent* event)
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

// Cuts strips off the free rectangle in a fixed order: top, bottom, left, right, client. In
// 400x300, a top of 30, a bottom of 20, a left of 100 and a right of 50 leave the client 250x250
// at (100, 30).
void TAlignLayout::Arrange(const QRect& rect)
{
    FArranging = true;
    int left = rect.left();
    int top = rect.top();
    // Exclusive edges make a size a plain difference, where QRect::right() is one less. The max
    // keeps the upper bound given to std::clamp from falling below 0.
    int right = left + std::max(0, rect.width());  // exclusive
    int bottom = top + std::max(0, rect.height()); // exclusive

    auto each = [this](TAlign which, auto place) {
        for (const TItem& item : FItems) {
            if (item.Align == which && !item.Item->isEmpty()) {
                place(item.Item);
            }
        }
    };
    each(alTop, [&](QLayoutItem* item) {
        // A control gets at most the height still free: with 300 free, two of 200 get 200 and 100,
        // and a third gets 0.
        const int height = std::clamp(CurrentSize(item).height(), 0, bottom - top);
        Place(item, QRect(left, top, right - left, height));
        top += height;
    });
    each(alBottom, [&](QLayoutItem* item) {
        const int height = std::clamp(CurrentSize(item).height(), 0, bottom - top);
        // The edge moves before placing, so the first bottom control added lies lowest.
        bottom -= height;
        Place(item, QRect(left, bottom, right - left, height));
    });
    each(alLeft, [&](QLayoutItem* item) {
        const int width = std::clamp(CurrentSize(item).width(), 0, right - left);
        Place(item, QRect(left, top, width, bottom - top));
        left += width;
    });
    each(alRight, [&](QLayoutItem* item) {
        const int width = std::clamp(CurrentSize(item).width(), 0, right - left);
        right -= width;
        Place(item, QRect(right, top, width, bottom - top));
    });
    // Client items do not use up space, so several of them share the same rectangle.
    each(alClient,
         [&](QLayoutItem* item) { Place(item, QRect(left, top, right - left, bottom - top)); });
    FArranging = false;
}
