/*
 * Matches key presses against command key lists and supplies the lists for the usual edit
 * commands. RunCommandKey asks IsKeyOf about the commands in turn, so their order settles a key
 * that two of them share.
 */
#include "Command.h"

#include <QKeyEvent>

bool IsKeyOf(const QList<QKeySequence>& keys, const QKeyEvent& key)
{
    const Qt::KeyboardModifiers mods = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    const QKeySequence pressed(QKeyCombination(mods, static_cast<Qt::Key>(key.key())));
    return keys.contains(pressed);
}

bool RunCommandKey(const std::vector<TCommand>& commands, const QKeyEvent& key)
{
    // An entry with no keys, such as a menu separator, never matches, so its empty Run is not
    // called.
    for (const TCommand& c : commands) {
        if (IsKeyOf(c.Keys, key)) {
            c.Run();
            return true;
        }
    }
    return false;
}

QList<QKeySequence> UndoKeys()
{
    // The fixed key goes first because menus show the first entry; a platform binding that repeats
    // it does no harm to the lookup.
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Z)};
    keys += QKeySequence::keyBindings(QKeySequence::Undo);
    return keys;
}

QList<QKeySequence> RedoKeys()
{
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::Key_Y),
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    keys += QKeySequence::keyBindings(QKeySequence::Redo);
    return keys;
}

QList<QKeySequence> CutKeys()
{
    return QKeySequence::keyBindings(QKeySequence::Cut);
}

QList<QKeySequence> CopyKeys()
{
    return QKeySequence::keyBindings(QKeySequence::Copy);
}

QList<QKeySequence> PasteKeys()
{
    return QKeySequence::keyBindings(QKeySequence::Paste);
}

QList<QKeySequence> SelectAllKeys()
{
    return QKeySequence::keyBindings(QKeySequence::SelectAll);
}
