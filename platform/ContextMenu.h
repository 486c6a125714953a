// TContextMenu: a context menu that the program fills with its own commands, the keys
// shown beside them, between a text view's undo and redo at the top and its usual edit
// commands at the end, each enabled only where it applies.
//
// Popup shows it without waiting and deletes it when it closes. Every command runs
// inside Application->Guard.
#pragma once

#include "Command.h"

#include <QKeySequence>
#include <QMenu>
#include <functional>

class TTextView;

class TContextMenu : public QMenu
{
public:
    explicit TContextMenu(QWidget* parent);

    QAction* AddCommand(const QString& text, const QKeySequence& keys, bool enabled,
                        std::function<void()> run);
    // The commands in their order; one with no text is a separator.
    void AddCommands(const std::vector<TCommand>& commands);
    QAction* AddCheck(const QString& text, bool checked, std::function<void(bool)> run);
    // 元に戻す and やり直し for the view, then a separator: the first entries of its menu.
    void AddUndoCommands(TTextView* view);
    // 切り取り, コピー, 貼り付け, 削除 and すべて選択 for the view.
    void AddEditCommands(TTextView* view);
    void Popup(QPoint global);
};
