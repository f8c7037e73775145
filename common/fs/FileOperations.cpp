/*
 * Carries out file operations for callers by passing them to the platform helpers, PathInfo and
 * WriterTemporaries, after turning away empty paths in most of them. The functions share no state
 * and need no order of calls. Failure shows only in the result, as false, a path left out of the
 * list or a placeholder name, without a reason.
 */
#include "common/fs/FileOperations.h"

#include "common/fs/PathInfo.h"
#include "common/platform/FileRename.h"
#include "common/platform/FileTimes.h"
#include "common/platform/TempFiles.h"
#include "common/platform/Trash.h"
#include "common/fs/WriterTemporaries.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace FS {

namespace {

bool existsAt(const QString& path)
{
    const QFileInfo info(path);
    // exists() follows links and is false for a broken one, so isSymLink() is needed to count the
    // link itself.
    return info.exists() || info.isSymLink();
}

} // namespace

QStringList removeFiles(const QStringList& paths)
{
    QStringList removed;
    if (paths.isEmpty())
        return removed;
    if (paths.size() == 1) {
        const PathInfo info = PathInfo::fromPath(paths.first());
        if (info.levelCount() > 0 && info.remove())
            removed.append(paths.first());
        return removed;
    }
    for (const QString& path : paths)
        Platform::moveToTrash(path);
    // Success is judged by what is left on disk, not by the trash call's answer, so a path that
    // was already missing is listed too.
    for (const QString& path : paths) {
        if (!path.isEmpty() && !existsAt(path))
            removed.append(path);
    }
    return removed;
}

bool moveFile(const QString& from, const QString& to)
{
    if (from.isEmpty() || to.isEmpty())
        return false;
    return Platform::moveReplacing(from, to);
}

bool fileTime(const QString& path, qint64* creation, qint64* modification)
{
    *creation = 0;
    *modification = 0;
    if (path.isEmpty())
        return false;
    // Read into locals, so that a failed read leaves the caller's values at 0.
    qint64 c = 0, m = 0;
    if (!Platform::readFileTimes(path, &c, &m))
        return false;
    *creation = c;
    *modification = m;
    return true;
}

bool setFileTime(const QString& path, qint64 creation, qint64 modification)
{
    Q_UNUSED(creation)
    if (path.isEmpty())
        return false;
    return Platform::writeModificationTime(path, modification);
}

QString tempFileName(const QString& folder, const QString& prefix)
{
    return WriterTemporaries::create(folder, prefix);
}

QString downloadsFolder()
{
    return QDir::fromNativeSeparators(
        QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
}

QString displayNameOfPath(const QString& path)
{
    if (path.isEmpty() || !existsAt(path))
        return QStringLiteral("<unknown>");
    // cleanPath drops a trailing slash: "/a/b/" gives "b", where fileName() alone would give
    // nothing.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (clean == QLatin1String("/"))
        return clean;
    return QFileInfo(clean).fileName();
}

bool isCaseSensitiveFolder(const PathId& folderId)
{
    Q_UNUSED(folderId)
    return true;
}

} // namespace FS
