#pragma once

#include <QString>

namespace FS::Platform {

// Creates a new empty file folder/prefix + eight unique characters with mkstemp and returns its
// path ('/' separators); empty on failure. The file gets the permissions of any new file (the
// umask applied to 0666), not mkstemp's owner-only ones, as it may become a saved picture.
QString createUniqueFile(const QString& folder, const QString& prefix);

// The permission bits a plain open(2) gives a new file: 0666 with the process's umask applied.
unsigned newFileMode();

// Gives the file the permission bits a file written at target ends with: an existing target's
// own, else those of a new file (newFileMode). False when the mode could not be set.
bool giveTargetMode(const QString& file, const QString& target);

} // namespace FS::Platform
