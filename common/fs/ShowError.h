#pragma once

#include <QString>

namespace FS {

// The modal error box of file operations (title "error/error", a Close button). GUI thread only.
void showError(const QString& text);

} // namespace FS
