#pragma once

#include <QKeySequence>

// The editor's keys in one table: every shortcut and every caption or tool tip that names a
// key takes it from here, so a label never shows a key that runs another command.
namespace EditorKeys {

enum Command {
    Undo,
    Redo,
    RedoAlternative,
    RedoDifferent,
    Revert,
    New,
    Open,
    NewFromClipboard,
    Close,
    Save,
    SaveAs,
    SaveProject,
    SaveDirect,
    Info,
    Previous,
    Next,
    Favorites,
    Macros,
};

inline QKeySequence key(Command command)
{
    switch (command) {
    case Undo: return QKeySequence(Qt::CTRL | Qt::Key_Z);
    case Redo: return QKeySequence(Qt::CTRL | Qt::Key_Y);
    case RedoAlternative: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    case RedoDifferent: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y);
    case Revert: return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Z);
    case New: return QKeySequence(Qt::CTRL | Qt::Key_N);
    case Open: return QKeySequence(Qt::CTRL | Qt::Key_O);
    case NewFromClipboard: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V);
    case Close: return QKeySequence(Qt::CTRL | Qt::Key_W);
    case Save: return QKeySequence(Qt::CTRL | Qt::Key_S);
    case SaveAs: return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    case SaveProject: return QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_S);
    case SaveDirect: return QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S);
    case Info: return QKeySequence(Qt::CTRL | Qt::Key_I);
    case Previous: return QKeySequence(Qt::CTRL | Qt::Key_Left);
    case Next: return QKeySequence(Qt::CTRL | Qt::Key_Right);
    case Favorites: return QKeySequence(Qt::CTRL | Qt::Key_T);
    case Macros: return QKeySequence(Qt::CTRL | Qt::Key_K);
    }
    return QKeySequence();
}

} // namespace EditorKeys
