// TMenuItem and TMainMenu: a menu tree that the forms describe and Qt shows.
//
// An item is a command (a QAction), a separator ("-"), or a submenu (an item with
// children). Captions may hold "&" before the mnemonic letter. Items are reached by
// position (Items(i)) as well as by the name the form gives them. The tree owns its
// items; the menu bar shows it.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

class TMenuItem
{
public:
    TMenuItem(const QString& caption, const QString& hint = QString());
    ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    const QString& Caption() const { return FCaption; }
    const QString& Hint() const { return FHint; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool enabled);
    bool IsSeparator() const { return FCaption == QStringLiteral("-"); }

    // Adds a child and returns it (owned by this item).
    TMenuItem* Add(const QString& caption, const QString& hint = QString());
    std::size_t Count() const { return FItems.size(); }
    TMenuItem* Items(std::size_t i) const { return FItems.at(i).get(); }

    // Run, guarded, when the command is chosen.
    std::function<void()> OnClick;

    // The Qt objects once shown: a command's action, a submenu's menu.
    QAction* Action() const { return FAction; }

private:
    friend class TMainMenu;
    void Build(QMenu* into);
    void Click();

    QString FCaption;
    QString FHint;
    bool FEnabled = true;
    std::vector<std::unique_ptr<TMenuItem>> FItems;
    QAction* FAction = nullptr;
};

class TMainMenu
{
public:
    TMainMenu();
    ~TMainMenu();

    TMenuItem* Add(const QString& caption, const QString& hint = QString());
    std::size_t Count() const { return FItems.size(); }
    TMenuItem* Items(std::size_t i) const { return FItems.at(i).get(); }

    // Makes the menu bar for a window (owned by that window).
    QMenuBar* BuildMenuBar(QWidget* window);

private:
    std::vector<std::unique_ptr<TMenuItem>> FItems;
};
