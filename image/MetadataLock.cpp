/*
 * Creates the mutex on the first call, so static initialisation order cannot matter.
 */
#include "image/MetadataLock.h"

namespace IMG {

QMutex& metadataLock()
{
    static QMutex mutex;
    return mutex;
}

} // namespace IMG
