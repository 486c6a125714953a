#include "RowViewAccessible.h"

#include "LeafAccessible.h"
#include "RowView.h"

namespace {

class TRowItemAccessible : public TLeafAccessible
{
public:
    TRowItemAccessible(TRowView* view, int slot) : TLeafAccessible(view), FSlot(slot) {}

    bool isValid() const override
    {
        return TLeafAccessible::isValid() && FSlot < View()->VisibleRows();
    }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || t != QAccessible::Name || !View()->OnSpoken) {
            return {};
        }
        return View()->OnSpoken(Row());
    }
    QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        QWidget* port = View()->viewport();
        const QRect r(0, FSlot * View()->RowHeight(), port->width(), View()->RowHeight());
        return {port->mapToGlobal(r.topLeft()), r.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.readOnly = true;
        s.selectable = true;
        s.focusable = true;
        s.invisible = !isValid();
        if (isValid()) {
            const auto [first, last] = View()->Selection();
            s.selected = Row() >= first && Row() <= last;
            s.focused = Row() == View()->CurrentRow() && View()->hasFocus();
        }
        return s;
    }

private:
    TRowView* View() const { return static_cast<TRowView*>(Owner()); }
    std::int64_t Row() const { return View()->Top() + FSlot; }

    int FSlot;
};

} // namespace

TRowViewAccessible::TRowViewAccessible(TRowView* view) : QAccessibleWidget(view, QAccessible::List)
{}

TRowViewAccessible::~TRowViewAccessible()
{
    for (const QAccessible::Id id : FItems) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface* TRowViewAccessible::Create(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<TRowView*>(object)) {
        return new TRowViewAccessible(view);
    }
    return nullptr;
}

TRowView* TRowViewAccessible::View() const
{
    return static_cast<TRowView*>(widget());
}

int TRowViewAccessible::childCount() const
{
    return static_cast<int>(View()->VisibleRows());
}

QAccessibleInterface* TRowViewAccessible::child(int index) const
{
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    while (FItems.size() <= static_cast<std::size_t>(index)) {
        auto* item = new TRowItemAccessible(View(), static_cast<int>(FItems.size()));
        FItems.push_back(QAccessible::registerAccessibleInterface(item));
    }
    return QAccessible::accessibleInterface(FItems[static_cast<std::size_t>(index)]);
}

int TRowViewAccessible::indexOfChild(const QAccessibleInterface* item) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i) {
        if (QAccessible::accessibleInterface(FItems[i]) == item) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QAccessibleInterface* TRowViewAccessible::focusChild() const
{
    return child(static_cast<int>(View()->CurrentRow() - View()->Top()));
}

void TRowViewAccessible::CurrentMoved(TRowView* view)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view);
    if (list == nullptr) {
        return;
    }
    if (QAccessibleInterface* item = list->focusChild()) {
        QAccessibleEvent focus(item, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}
