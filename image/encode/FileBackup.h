#pragma once

#include <QString>

namespace IMG {

// The day's backup of a file about to be overwritten, in "backup-yyyy-MM-dd" of the program's
// folder in the Pictures folder. The first backup of a file each day stays; a file of the same
// name from another folder gets a numbered name of its own ("name (2).jpg"), so no backup
// stands for a file it was not made from. True when a backup of this file exists afterwards
// (or there was no file); false when the copy failed.
bool backupFile(const QString& path);

// The program's folder in the Pictures folder that holds the dated backup folders.
QString backupFolderPath();

// The folder of today's backups.
QString backupFolder();

} // namespace IMG
