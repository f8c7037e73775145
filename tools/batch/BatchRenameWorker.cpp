#include "tools/batch/BatchRenameWorker.h"

#include "common/fs/FileOperations.h"
#include "common/platform/FileRename.h"

#include <QFileInfo>

BatchRenameWorker::BatchRenameWorker() = default;

void BatchRenameWorker::process(QString src, QVariantMap parameters)
{
    const QString dst = parameters.value(QStringLiteral("dstpath")).toString();
    if (!QFileInfo::exists(src))
        return reportProcessed(src, dst, Failed, NoSource);
    // A rename keeps the file in its folder: a destination elsewhere, or no name, is refused.
    const QString dstName = QFileInfo(dst).fileName();
    if (dst.isEmpty() || dstName.isEmpty() || dstName == QLatin1String(".") || dstName == QLatin1String("..")
        || QFileInfo(dst).absolutePath() != QFileInfo(src).absolutePath())
        return reportProcessed(src, dst, Failed, InvalidParameters);
    const QFileInfo dstInfo(dst);
    if (dstInfo.exists() || dstInfo.isSymLink()) {
        QString mode = parameters.value(QStringLiteral("overwriteMode")).toString();
        if (QFileInfo(src).absoluteFilePath() == dstInfo.absoluteFilePath())
            mode = QStringLiteral("skip");
        if (mode == QLatin1String("skip"))
            return reportProcessed(src, dst, Skipped, NoFailure);
        if (mode != QLatin1String("overwrite"))
            return reportProcessed(src, dst, Failed, DestinationExists);
        const bool moved = FS::moveFile(src, dst);
        return reportProcessed(src, dst, moved ? Overwritten : Failed, moved ? NoFailure : WriteFailed);
    }
    // A name taken between the check and the move still is not replaced.
    if (FS::Platform::renameNoReplace(src, dst))
        return reportProcessed(src, dst, Done, NoFailure);
    if (QFileInfo::exists(dst))
        return reportProcessed(src, dst, Failed, DestinationExists);
    reportProcessed(src, dst, Failed, WriteFailed);
}

void BatchRenameWorker::restore(QString src, QString dst)
{
    // Someone else may have taken the old name meanwhile: then the file keeps its new one.
    const bool ok = !QFileInfo::exists(src) && FS::Platform::renameNoReplace(dst, src);
    reportRestored(src, dst, ok);
}
