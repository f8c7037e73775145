#pragma once

#include <QKeySequence>
#include <QString>

// The suffix that names a shortcut in captions and tool tips: " (Ctrl+S)".
QString shortcutText(const QKeySequence& sequence);

// The same for a command with two shortcuts: " (Ctrl+Y,Ctrl+Shift+Z)".
QString shortcutPairText(const QKeySequence& first, const QKeySequence& second);
