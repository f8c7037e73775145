#pragma once

#include <QByteArray>
#include <QString>

namespace FS {

// Writes the bytes to a temporary file beside the target and renames it over the target
// only when every byte is on disk, so a failed write leaves the old file whole.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace FS
