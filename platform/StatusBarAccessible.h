// TStatusBarAccessible: what assistive technology reads of a TStatusBar: a status bar
// whose first children are its panels, each a label named by TStatusBar::PanelName
// that gives its text through the toolkit's text interface; the size grip follows.
//
// The panels are not widgets: their interfaces are made on first use, registered with
// the toolkit and removed with the bar's own interface.
#pragma once

#include <QAccessibleWidget>
#include <vector>

class TStatusBar;

class TStatusBarAccessible : public QAccessibleWidget
{
public:
    explicit TStatusBarAccessible(TStatusBar* bar);
    ~TStatusBarAccessible() override;

    // The factory for QAccessible::installFactory.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    TStatusBar* Bar() const;

    // The panels' interfaces by index, as far as asked for.
    mutable std::vector<QAccessible::Id> FPanels;
};
