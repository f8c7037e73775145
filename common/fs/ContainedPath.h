#pragma once

#include <QString>

namespace FS {

// A file named by outside data (a preset, a composite shape) joined to its folder, when it
// stays inside: empty for absolute names, for ".." steps that climb out, and for a file on
// disk that is missing or whose links lead out of the folder. On disk the answer is the
// link-resolved path, so the file read is the one checked; in the resource tree (":/...")
// there are no links and the joined path is the answer.
QString containedPath(const QString& folder, const QString& name);

} // namespace FS
