/*
 * Writes the run's flag value into the thumbnail database for one file, reporting Failed when the
 * file has no entry or the write fails.
 */
#include "tools/batch/BatchFlagWorker.h"

#include "browser/thumbnails/ThumbnailDatabase.h"

BatchFlagWorker::BatchFlagWorker() = default;

void BatchFlagWorker::process(QString src, QVariantMap parameters)
{
    const int flag = parameters.value(QStringLiteral("flag")).toInt();
    bool found = false;
    ThumbnailDatabase* db = ThumbnailDatabase::instance();
    const int current = db->fileFlag(src, &found);
    if (!found)
        return reportInPlace(src, Failed, OperationFailed);
    // An equal value is not written again, and the file counts as Skipped.
    if (current == flag)
        return reportInPlace(src, Skipped, NoFailure);
    if (!db->setFileFlag(src, flag, false))
        return reportInPlace(src, Failed, OperationFailed);
    reportInPlace(src, Done, NoFailure);
}
