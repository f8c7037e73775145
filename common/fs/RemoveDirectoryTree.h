#pragma once

#include <QString>

// Deletes the folder with everything below it. A missing folder counts as deleted (true).
// Symbolic links are removed as entries and never followed, also when the folder itself is
// one, so nothing outside the folder is touched. An empty path (which QDir would read as
// the working folder) and the root folder are refused with false. The first entry that
// cannot be deleted stops the deletion and gives false; what was deleted stays deleted.
bool removeDirectoryTree(const QString& path);
