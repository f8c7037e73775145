#pragma once

#include <QString>

namespace FS::Platform {

// Renames within one file system and fails when something already has the new name.
bool renameNoReplace(const QString& from, const QString& to);
// Moves within one file system, replacing an existing destination file (never a folder).
bool moveReplacing(const QString& from, const QString& to);

} // namespace FS::Platform
