#include "common/fs/AtomicWrite.h"

#include "common/platform/TempFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace FS {

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    // QSaveFile makes a new file's temporary with 0666 under the umask and gives a replaced
    // file's mode to its temporary before the rename.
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

QString tempFileFor(const QString& target, const QString& prefix)
{
    const QString temporary = Platform::createUniqueFile(QFileInfo(target).absolutePath(), prefix);
    if (temporary.isEmpty())
        return QString();
    if (!Platform::giveTargetMode(temporary, target)) {
        QFile::remove(temporary);
        return QString();
    }
    return temporary;
}

bool giveTargetMode(const QString& file, const QString& target)
{
    return Platform::giveTargetMode(file, target);
}

} // namespace FS
