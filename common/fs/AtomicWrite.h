#pragma once

#include <QByteArray>
#include <QString>

// Every file the program writes whole gets the mode a plain open(2) gives a new file under the
// user's umask; a file it replaces keeps its own mode.
namespace FS {

// Writes the bytes to a temporary file beside the target and renames it over the target
// only when every byte is on disk, so a failed write leaves the old file whole.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

// Creates a new empty file beside target (prefix + eight unique characters) to be written in
// full and renamed over target; it already has the mode target keeps or gets, which the rename
// keeps. Empty on failure.
QString tempFileFor(const QString& target, const QString& prefix);

// Gives a file written to be renamed over target the mode target keeps or gets.
bool giveTargetMode(const QString& file, const QString& target);

} // namespace FS
