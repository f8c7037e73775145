#pragma once

#include <QMutex>

namespace IMG {

// One process-wide lock around every metadata library read and write of files and buffers,
// so loader, thumbnail and batch threads never run the library at the same time.
QMutex& metadataLock();

} // namespace IMG
