#include "editor/color/FilterLutWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"
#include "common/pickers/Lut.h"
#include "imageworker/ImageAllocation.h"

#include <atomic>

QImage FilterLutWorker::applyLut(const QImage& image, Lut& lut, int progressFrom, int progressTo)
{
    const QImage source = premultipliedArgb(image);
    // On huge pages where large: the bands' first writes fault once per 2 MB, not per 4 KB.
    QImage result = newWorkImage(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Lut");
    request.setImages(source, result);
    // The bands share out the rows between them as they go.
    std::atomic<int> nextRow{0};
    runKernelRows(&request,
                  {{QStringLiteral("lutRgb"), QVariant::fromValue(static_cast<void*>(&lut))},
                   {QStringLiteral("sharedRows"), QVariant::fromValue(static_cast<void*>(&nextRow))}},
                  true, progressFrom, progressTo);
    return result;
}
