/*
 * Delegates the copy to duplicateFile() and reports the path it returns; an empty path means the
 * copy failed.
 */
#include "tools/batch/BatchDuplicateWorker.h"

#include "common/widgets/FileDuplication.h"

BatchDuplicateWorker::BatchDuplicateWorker() = default;

void BatchDuplicateWorker::process(QString src, QVariantMap)
{
    const QString dst = duplicateFile(src);
    if (dst.isEmpty())
        return reportInPlace(src, Failed, OperationFailed);
    reportProcessed(src, dst, Done, NoFailure);
}
