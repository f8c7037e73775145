#pragma once

#include <QString>

namespace FS::Platform {

// Creates a new empty file folder/prefix + eight unique characters with mkstemp and returns its
// path ('/' separators); empty on failure. The file gets the permissions of any new file (the
// umask applied to 0666), not mkstemp's owner-only ones, as it may become a saved picture.
QString createUniqueFile(const QString& folder, const QString& prefix);

} // namespace FS::Platform
