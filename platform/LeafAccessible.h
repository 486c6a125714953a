// TLeafAccessible: the common part of an accessible part of a widget that is no widget
// of its own (a status panel, a view's notification): no children, no object, the
// widget's interface for a parent, read-only. Valid while the widget lives; the
// subclass gives the texts, the place, the role and the state.
#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>

class TLeafAccessible : public QAccessibleInterface
{
public:
    explicit TLeafAccessible(QWidget* owner) : FOwner(owner) {}

    bool isValid() const override { return !FOwner.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        QAccessibleInterface* owner = parent();
        return owner ? owner->window() : nullptr;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return FOwner ? QAccessible::queryAccessibleInterface(FOwner.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QWidget* Owner() const { return FOwner.data(); }

private:
    QPointer<QWidget> FOwner;
};
