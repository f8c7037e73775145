#include "common/fs/RemoveDirectoryTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool removeTree(const QString& path)
{
    // Checked on every level: a folder replaced by a link after it was listed is only unlinked.
    const QFileInfo self(path);
    if (self.isSymLink())
        return QFile::remove(path);

    QDir dir(path);
    if (!dir.exists())
        return true;

    const QFileInfoList entries = dir.entryInfoList(
        QDir::Files | QDir::AllDirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsFirst);
    for (const QFileInfo& entry : entries) {
        const QString entryPath = entry.absoluteFilePath();
        // isDir() follows links; a link to a folder must go as an entry, not be descended into.
        const bool ok = (entry.isDir() && !entry.isSymLink()) ? removeTree(entryPath) : QFile::remove(entryPath);
        if (!ok)
            return false;
    }
    return dir.rmdir(dir.absolutePath());
}

} // namespace

bool removeDirectoryTree(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (absolute.isEmpty() || QDir(absolute).isRoot())
        return false;
    return removeTree(absolute);
}
