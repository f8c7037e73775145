#pragma once

#include <QString>

class CoIconButton;

// Sets the pick, reject and unflag buttons for a file's stored flag: the button of its flag is
// checked and disabled, the others enabled; a file with no stored record gets none enabled.
void showFileFlag(const QString& path, CoIconButton* pick, CoIconButton* reject, CoIconButton* unflag);
