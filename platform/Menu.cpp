/*
 * Turns a tree of items into Qt menus. The tree is filled with Add first; BuildMenuBar then walks
 * it, recursing through Build, and leaves in each item's FAction the action that stands for it.
 * Afterwards SetEnabled reaches the shown menu through that pointer, and a triggered command comes
 * back through Click to OnClick.
 */
#include "Menu.h"

#include "Application.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

TMenuItem::TMenuItem(const QString& caption, const QString& hint) : FCaption(caption), FHint(hint)
{
}

TMenuItem::~TMenuItem() = default;

void TMenuItem::SetEnabled(bool enabled)
{
    FEnabled = enabled;
    // Before the menu is built there is no action yet; the stored flag is applied when it is made.
    if (FAction != nullptr) {
        FAction->setEnabled(enabled);
    }
}

TMenuItem* TMenuItem::Add(const QString& caption, const QString& hint)
{
    // Items are held by pointer, so those already handed out stay valid when the vector grows.
    FItems.push_back(std::make_unique<TMenuItem>(caption, hint));
    return FItems.back().get();
}

void TMenuItem::Click()
{
    Application->Fire(OnClick);
}

void TMenuItem::Build(QMenu* into)
{
    for (const auto& child : FItems) {
        if (child->IsSeparator()) {
            child->FAction = into->addSeparator();
            continue;
        }
        // Whether an item is a submenu is settled here, so its children must be added before the
        // build. An item with children is not connected to Click.
        if (child->Count() > 0) {
            QMenu* sub = into->addMenu(child->FCaption);
            child->FAction = sub->menuAction();
            child->Build(sub);
        } else {
            QAction* action = into->addAction(child->FCaption);
            TMenuItem* item = child.get();
            // The lambda keeps a plain pointer to the item, so the tree must outlive the actions.
            QObject::connect(action, &QAction::triggered, action, [item] { item->Click(); });
            child->FAction = action;
        }
        // The hint's short and long parts, as the status tip; nothing shows it.
        child->FAction->setStatusTip(child->FHint);
        child->FAction->setEnabled(child->FEnabled);
    }
}

TMainMenu::TMainMenu() = default;
TMainMenu::~TMainMenu() = default;

TMenuItem* TMainMenu::Add(const QString& caption, const QString& hint)
{
    FItems.push_back(std::make_unique<TMenuItem>(caption, hint));
    return FItems.back().get();
}

QMenuBar* TMainMenu::BuildMenuBar(QWidget* window)
{
    auto* bar = new QMenuBar(window);
    for (const auto& item : FItems) {
        // A top-level item becomes a menu even without children, and its OnClick is not connected.
        QMenu* menu = bar->addMenu(item->FCaption);
        item->FAction = menu->menuAction();
        item->FAction->setEnabled(item->FEnabled);
        item->Build(menu);
    }
    return bar;
}
