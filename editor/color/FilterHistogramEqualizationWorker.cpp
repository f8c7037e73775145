/*
 * Hands back a detached copy of the prepared source and jumps straight to the end of its progress
 * range; a canceled run gives a null image.
 */
#include "editor/color/FilterHistogramEqualizationWorker.h"

FilterHistogramEqualizationWorker::FilterHistogramEqualizationWorker() = default;

FilterHistogramEqualizationWorker::~FilterHistogramEqualizationWorker() = default;

QImage FilterHistogramEqualizationWorker::process(const QImage& image, const QVariantMap&, int, int progressTo)
{
    if (isCanceled())
        return QImage();
    QImage result = prepareSource(image).copy();
    setProgress(progressTo);
    return result;
}
