#include "common/fs/AtomicWrite.h"

#include <QSaveFile>

namespace FS {

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A write kept in the buffer fails only when flushed, and commit renames even then.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace FS
