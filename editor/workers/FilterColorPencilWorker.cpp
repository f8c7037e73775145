/*
 * Makes a pencil sketch in three kernel passes: invert the photo, erode the negative, then
 * colour-dodge the photo with it. The order is fixed because each pass reads the image written
 * before it, and result serves first as the erosion's target and then as both pattern and target
 * of the blend. The passes take 20, 60 and 20 percent of the progress range.
 */
#include "editor/workers/FilterColorPencilWorker.h"

#include "common/pickers/Lut.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/KernelImages.h"

#include <algorithm>
#include <cmath>

FilterColorPencilWorker::FilterColorPencilWorker() = default;

QImage FilterColorPencilWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                        int progressTo)
{
    QImage source, result;
    if (!kernelImages(image, &source, &result))
        return QImage();
    bool ok = false;
    const double stored = parameters.value(QStringLiteral("amount")).toDouble(&ok);
    // Limited to the page's top: a larger window only costs time and gives a white page.
    const int amount = ok && std::isfinite(stored) ? int(std::clamp(stored, 0.0, 100.0)) : 0;
    const int span = progressTo - progressFrom;
    int p = progressFrom;

    QImage negative(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (negative.isNull())
        return QImage();
    {
        Lut lut;
        lut.setInvert();
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("Lut");
        request.setImages(source, negative);
        runKernelRows(&request, {{QStringLiteral("lutRgb"), QVariant::fromValue(static_cast<void*>(&lut))}}, true, p,
                      int(0.2 * span + p));
        p += int(0.2 * span);
    }
    {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("ErodeFloat");
        request.setImages(negative, result);
        // The window grows from 1 at amount 0 to 6 at 50 and 11 at 100, so a larger amount
        // thickens the strokes.
        runKernelRows(&request, {{QStringLiteral("kernelSize"), (amount + 10) / 10.0}}, true, p, int(0.6 * span + p));
        p += int(0.6 * span);
    }
    // Each band reads the pattern pixel before writing the result pixel at the same place.
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blend");
    request.setImages(source, result);
    const QVariantMap band{{QStringLiteral("pattern"), QVariant::fromValue(static_cast<void*>(&result))},
                           {QStringLiteral("blendMode"), QStringLiteral("colordodge")},
                           {QStringLiteral("alpha"), 100}};
    // Runs to progressTo itself, which absorbs what the int casts above cut off.
    runKernelRows(&request, band, true, p, progressTo);
    return result;
}
