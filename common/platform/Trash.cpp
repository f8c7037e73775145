#include "common/platform/Trash.h"

#include <QFile>

namespace FS::Platform {

bool moveToTrash(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFile::moveToTrash(path);
}

} // namespace FS::Platform
