/*
 * Runs one in-place transform per call: the operation word becomes a transform number, a backup is
 * made if wanted, and the turned image is written by way of a temporary path. Each way out of
 * process() goes through a single reportInPlace() call.
 */
#include "tools/batch/BatchRotateWorker.h"

#include "common/fs/AtomicFile.h"
#include "image/ImageTransform.h"
#include "image/encode/FileBackup.h"
#include "image/save/SaveConfig.h"

BatchRotateWorker::BatchRotateWorker() = default;

void BatchRotateWorker::process(QString src, QVariantMap parameters)
{
    const QString operation = parameters.value(QStringLiteral("operation")).toString();
    const int transform = operation == QLatin1String("rotate90")       ? 4
        : operation == QLatin1String("rotate180")                      ? 5
        : operation == QLatin1String("rotate270")                      ? 6
        : operation == QLatin1String("flipHorizontal")                 ? 2
        : operation == QLatin1String("flipVertical")                   ? 3
                                                                       : 0;
    // Zero means the operation word is missing or unknown, so the file is refused before a backup
    // or temporary path is made.
    if (!transform)
        return reportInPlace(src, Failed, InvalidParameters);
    if (m_backup && !IMG::backupFile(src))
        return reportInPlace(src, Failed, BackupFailed);
    const QString temporary = tempSavePath(src);
    if (temporary.isEmpty()) {
        // A folder that is gone or read-only says so.
        setFailureReason(FS::AtomicFile::folderRefusal(src));
        return reportInPlace(src, Failed, WriteFailed);
    }
    QString why;
    const int r = IMG::transformImageFile(transform, src, temporary, true, &why);
    // Above zero is success, zero a failure explained in why, and below zero an unsupported
    // format.
    if (r > 0)
        return reportInPlace(src, Done, NoFailure);
    if (r == 0) {
        setFailureReason(why);
        return reportInPlace(src, Failed, OperationFailed);
    }
    // For the report, "photo.webp" gives "WEBP"; a path without a dot gives an empty string.
    const int dot = src.lastIndexOf(QLatin1Char('.'));
    reportInPlace(src, Failed, UnsupportedFormat, dot < 0 ? QString() : src.mid(dot + 1).toUpper());
}
