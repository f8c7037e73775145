#pragma once

#include "common/fs/PathId.h"

#include <QString>
#include <QStringList>

// File operations on plain paths ('/' separators).
namespace FS {

// Moves the files to the trash; the result holds, in the given order, the paths that are gone
// afterwards. A single path that does not exist shows the "error/nofile" box.
QStringList removeFiles(const QStringList& paths);
// Moves or renames a file; an existing destination file is replaced. Fails across file systems.
bool moveFile(const QString& from, const QString& to);
// Creation (birth time where the file system keeps one, else modification) and modification
// time in seconds since 1970-01-01 UTC; both 0 when false is returned.
bool fileTime(const QString& path, qint64* creation, qint64* modification);
// Writes the modification time (0 leaves it unchanged). Linux cannot set a creation time, so
// creation is not written.
bool setFileTime(const QString& path, qint64 creation, qint64 modification);
// Creates a new empty file named prefix + this process's id + "-" + eight unique characters in
// the folder and returns its path; empty on failure. A copy of a writer that is killed is
// removed by the next write in the folder or the next start (WriterTemporaries::create).
QString tempFileName(const QString& folder, const QString& prefix);
QString downloadsFolder();
// The item's name ("/" for the root); "<unknown>" when nothing is at the path.
QString displayNameOfPath(const QString& path);
// Linux names are case-sensitive in every folder.
bool isCaseSensitiveFolder(const PathId& folderId);

} // namespace FS
