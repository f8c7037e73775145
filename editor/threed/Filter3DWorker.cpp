#include "editor/threed/Filter3DWorker.h"

Filter3DWorker::Filter3DWorker() = default;

QImage Filter3DWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
