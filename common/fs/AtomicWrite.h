#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// Every file the program writes whole gets the mode a plain open(2) gives a new file under the
// user's umask; a file it replaces keeps its own mode.
namespace FS {

// Writes the bytes whole through the one road that replaces files (FS::AtomicFile): a failed
// write or sync leaves the old file whole, and error says why.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Creates a new empty file beside target (beside the file at the end of its links; none for a
// link to nothing), "Duskmeadow-<kind>-<pid>-" and eight unique characters, to be written in
// full and renamed over target; it already has the mode target keeps or gets, which the rename
// keeps. Empty on failure. Each call first removes the temporaries that ended
// writers left in the folder (WriterTemporaries); listed ones are also removed at the next start.
// Files of earlier builds, whose names carry no writer, go once a day old.
QString tempFileFor(const QString& target, const QString& kind, bool listed = true);

// The name pattern of tempFileFor's files of one kind ("*" for every kind).
QString tempFilePattern(const QString& kind);

// Removes the files of tempFilePattern(kind) in folder last changed before olderThan; the count.
int removeStaleTempFiles(const QString& folder, const QString& kind, const QDateTime& olderThan);

// Gives a file written to be renamed over target the mode target keeps or gets.
bool giveTargetMode(const QString& file, const QString& target);

} // namespace FS
