#pragma once

#include <QString>

namespace FS::Platform {

// Moves a file or folder to the desktop trash (the freedesktop trash). False when no
// trash can take it; the item is then left in place, never deleted outright.
bool moveToTrash(const QString& path);

} // namespace FS::Platform
