#include "tools/batch/BatchCopyWorker.h"

#include "browser/copy/FileCopier.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "common/fs/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

BatchCopyWorker::BatchCopyWorker() = default;

void BatchCopyWorker::process(QString src, QVariantMap parameters)
{
    const QString folder = parameters.value(QStringLiteral("folder")).toString();
    const bool move = parameters.value(QStringLiteral("move")).toBool();
    const QString answer = parameters.value(QStringLiteral("overwriteMode")).toString();
    const QFileInfo info(src);
    if (!info.exists())
        return reportProcessed(src, QString(), Failed, NoSource);
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !info.isFile())
        return reportProcessed(src, QString(), Failed, InvalidParameters);
    const QString dst = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/') + info.fileName();
    if (QFileInfo(dst) == info)
        return reportProcessed(src, dst, Skipped, NoFailure);
    const bool exists = QFileInfo::exists(dst) || QFileInfo(dst).isSymLink();
    if (exists && answer == QLatin1String("skip"))
        return reportProcessed(src, dst, Skipped, NoFailure);
    if (exists && answer == QLatin1String("keepboth"))
        return keepBoth(src, dst, move);
    if (exists && answer != QLatin1String("overwrite"))
        return reportProcessed(src, dst, Failed, DestinationExists);
    // The one road that replaces files: a copy reaches the disk beside the file (the one a link
    // names) before it is renamed into place; a move across file systems removes the source only
    // once its copy and the folder are synced.
    const FS::AtomicFile::Placement placement = exists ? FS::AtomicFile::Replace : FS::AtomicFile::NoReplace;
    QString why;
    int cause = 0;
    if (move) {
        if (FS::AtomicFile::moveFile(src, dst, placement, &why, &cause)) {
            if (exists)
                ThumbnailDatabase::instance()->invalidateThumbnail(dst);
            return reportProcessed(src, dst, exists ? Overwritten : Done, NoFailure);
        }
        if (cause == EEXIST && !exists)
            return reportProcessed(src, dst, Failed, DestinationExists);
        // Renamed, but its folder did not reach the disk.
        if (!QFileInfo::exists(src)) {
            setFailureReason(why);
            return reportProcessed(src, dst, Failed, WriteFailed);
        }
    }
    if (!FS::AtomicFile::copyFile(src, dst, placement, &why, &cause)) {
        if (cause == EEXIST && !exists)
            return reportProcessed(src, dst, Failed, DestinationExists);
        setFailureReason(why);
        return reportProcessed(src, dst, Failed, WriteFailed);
    }
    // A move across file systems removes the source only once the copy is in place.
    if (move && !QFile::remove(src))
        return reportProcessed(src, dst, Failed, WriteFailed);
    if (exists)
        ThumbnailDatabase::instance()->invalidateThumbnail(dst);
    reportProcessed(src, dst, exists ? Overwritten : Done, NoFailure);
}

void BatchCopyWorker::keepBoth(const QString& src, const QString& dst, bool move)
{
    // Never over a file: a name taken between the look and the rename moves on to the next one.
    bool renames = move;
    QString why;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = FileCopier::uniqueFilePath(dst);
        if (target.isEmpty())
            break;
        int cause = 0;
        if (renames) {
            if (FS::AtomicFile::moveFile(src, target, FS::AtomicFile::NoReplace, &why, &cause))
                return reportProcessed(src, target, Done, NoFailure);
            if (cause == EEXIST)
                continue;
            if (cause != EXDEV || !QFileInfo::exists(src)) {
                setFailureReason(why);
                break;
            }
            renames = false;
        }
        if (FS::AtomicFile::copyFile(src, target, FS::AtomicFile::NoReplace, &why, &cause)) {
            if (move && !QFile::remove(src))
                return reportProcessed(src, target, Failed, WriteFailed);
            return reportProcessed(src, target, Done, NoFailure);
        }
        if (cause != EEXIST) {
            setFailureReason(why);
            break;
        }
    }
    reportProcessed(src, dst, Failed, WriteFailed);
}
