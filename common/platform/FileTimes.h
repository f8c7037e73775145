#pragma once

#include <QString>

namespace FS::Platform {

// Seconds since 1970-01-01 UTC. creation is the birth time when the file system records one,
// else the modification time. Links are followed.
bool readFileTimes(const QString& path, qint64* creation, qint64* modification);
// Sets the modification time (0 leaves it as it is); the access time is never changed.
bool writeModificationTime(const QString& path, qint64 modification);

} // namespace FS::Platform
