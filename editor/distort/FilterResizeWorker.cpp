/*
 * Keeps the constructor's number, which process never reads, and ignores all parameters.
 */
#include "editor/distort/FilterResizeWorker.h"

FilterResizeWorker::FilterResizeWorker(int sizePresets)
    : m_sizePresets(sizePresets)
{
}

QImage FilterResizeWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
