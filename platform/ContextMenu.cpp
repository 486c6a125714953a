/*
 * Builds context menus whose entries run callbacks under Application->Guard, so an exception ends
 * in the error box and not in Qt's dispatch. Callers add entries and then call Popup, which
 * returns without waiting for a choice. Enabled states are read while the menu is built, and the
 * callbacks keep a bare view pointer, so the view must outlive the menu.
 */
#include "ContextMenu.h"

#include "Application.h"
#include "TextView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

TContextMenu::TContextMenu(QWidget* parent) : QMenu(parent)
{
    // The menu deletes itself once closed, so it must be created with new and not touched
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
}

QAction* TContextMenu::AddCommand(const QString& text, const QKeySequence& keys, bool enabled,
                                  std::function<void()> run)
{
    QAction* action = addAction(text);
    action->setShortcut(keys);
    action->setShortcutVisibleInContextMenu(true);
    action->setEnabled(enabled);
    connect(action, &QAction::triggered, this,
            [run = std::move(run)] { Application->Guard([&] { run(); }); });
    return action;
}

QAction* TContextMenu::AddCheck(const QString& text, bool checked, std::function<void(bool)> run)
{
    QAction* action = addAction(text);
    action->setCheckable(true);
    // The initial state is set before connecting; otherwise a box that starts checked would call
    // run at once.
    action->setChecked(checked);
    connect(action, &QAction::toggled, this,
            [run = std::move(run)](bool on) { Application->Guard([&] { run(on); }); });
    return action;
}

void TContextMenu::AddCommands(const std::vector<TCommand>& commands)
{
    for (const TCommand& c : commands) {
        if (c.Text.isEmpty()) {
            addSeparator();
        } else {
            // value(0) gives an empty sequence when the command has no keys, so the entry shows no
            // shortcut.
            AddCommand(c.Text, c.Keys.value(0), c.Enabled, c.Run);
        }
    }
}

// The empty last command becomes a separator below the two entries.
void TContextMenu::AddUndoCommands(TTextView* view)
{
    AddCommands({{QStringLiteral("元に戻す(&U)"), UndoKeys(), view->CanUndo(), [view] { view->Undo(); }},
                 {QStringLiteral("やり直し(&R)"), RedoKeys(), view->CanRedo(), [view] { view->Redo(); }},
                 {}});
}

void TContextMenu::AddEditCommands(TTextView* view)
{
    const bool selected = view->AnchorPos() != view->CaretPos();
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    const bool pastable = clip != nullptr && clip->hasText() && !clip->text().isEmpty();
    const TTextDocument& doc = view->Document();
    // One row of length 0 counts as empty; two empty rows do not, as there is a line break to
    // select.
    const bool hasText = doc.RowCount() > 1 || doc.RowLength(0) > 0;
    AddCommand(QStringLiteral("切り取り(&T)"), CutKeys().value(0), selected,
               [view] { view->CutToClipboard(); });
    AddCommand(QStringLiteral("コピー(&C)"), CopyKeys().value(0), selected,
               [view] { view->CopyToClipboard(); });
    AddCommand(QStringLiteral("貼り付け(&P)"), PasteKeys().value(0), pastable,
               [view] { view->PasteFromClipboard(); });
    AddCommand(QStringLiteral("削除(&D)"), QKeySequence(Qt::Key_Delete), selected,
               [view] { view->InsertText(QString()); });
    addSeparator();
    AddCommand(QStringLiteral("すべて選択(&A)"), SelectAllKeys().value(0), hasText,
               [view] { view->SelectAll(); });
}

void TContextMenu::Popup(QPoint global)
{
    popup(global);
}
