// TRowViewAccessible: what assistive technology reads of a row view: a list whose items
// are the rows on screen, each named by the view's OnSpoken, the current one focused
// and the selected ones selected.
//
// An item stands for a place on the page (the page's i-th row), not for a row, so that
// a view of billions of rows needs no more items than its page holds; an item's name is
// asked for anew each time. CurrentMoved sends the focus to the current row's item.
//
// Created by the toolkit for each row view (through the factory that TRowView
// installs); owns the items it has handed out.
#pragma once

#include <QAccessibleWidget>
#include <vector>

class TRowView;

class TRowViewAccessible : public QAccessibleWidget
{
public:
    explicit TRowViewAccessible(TRowView* view);
    ~TRowViewAccessible() override;

    // The factory for QAccessible::installFactory.
    static QAccessibleInterface* Create(const QString& className, QObject* object);
    // Tells assistive technology that the view's current row moved.
    static void CurrentMoved(TRowView* view);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* focusChild() const override;

private:
    TRowView* View() const;

    mutable std::vector<QAccessible::Id> FItems;
};
