// TCommand: something the user asks for by a key or from a context menu, written once so
// that the key handler and the menu can never disagree on a key.
//
// A command's Keys are every key press that runs it; a menu shows the first. Key presses
// compare with the modifiers as pressed (Shift, Ctrl, Alt, Meta; the keypad flag aside), so
// Shift+F6 is not F6.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

class QKeyEvent;

struct TCommand
{
    QString Text; // the menu entry, with its access key
    QList<QKeySequence> Keys;
    bool Enabled = true; // whether the menu offers it now; a key runs it regardless
    std::function<void()> Run;
};

// Whether a key press is one of `keys`.
bool IsKeyOf(const QList<QKeySequence>& keys, const QKeyEvent& key);
// Runs the first command whose key the press is; false when it is none's.
bool RunCommandKey(const std::vector<TCommand>& commands, const QKeyEvent& key);

// Ctrl+Z everywhere, and whatever else the platform calls undo.
QList<QKeySequence> UndoKeys();
// Both of the usual redo keys on every platform, Ctrl+Y first, and the platform's own.
QList<QKeySequence> RedoKeys();
// The edit keys as the platform binds them (Ctrl+X and Shift+Delete, Ctrl+V and
// Shift+Insert, ...), for a text view's keys and its context menu alike.
QList<QKeySequence> CutKeys();
QList<QKeySequence> CopyKeys();
QList<QKeySequence> PasteKeys();
QList<QKeySequence> SelectAllKeys();
