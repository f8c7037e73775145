/*
 * Returns the image it was given, reading neither parameters nor progress range.
 */
#include "editor/color/Filter3DlutWorker.h"

Filter3DlutWorker::Filter3DlutWorker() = default;

QImage Filter3DlutWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
