/*
 * Scales a paper picture to the photo's exact size, then hands both to the "Paper" row kernel,
 * which writes into a separate output image. A paper that cannot be read or fitted gives back a
 * copy of the photo, while a cancel during scaling gives a null image.
 */
#include "editor/film/FilterPaperWorker.h"

#include "editor/render/LayerPicture.h"
#include "editor/filter/FilterScaleWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/StoredValue.h"

#include <algorithm>
#include <cmath>

FilterPaperWorker::FilterPaperWorker() = default;

QImage FilterPaperWorker::process(const QImage& input, const QVariantMap& parameters, int progressFrom,
                                  int progressTo)
{
    const QImage image = input.format() == QImage::Format_ARGB32_Premultiplied
                                 ? input
                                 : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // QImage leaves new pixels uninitialised, so this image is returned only after the kernel has
    // run over it.
    QImage output(image.size(), QImage::Format_ARGB32_Premultiplied);
    const QImage paper = readLayerPicture(parameters.value(QStringLiteral("path")).toString());
    if (paper.isNull() || output.isNull())
        return image.copy();

    // The paper is stretched to the photo, not cropped: its aspect ratio is not kept.
    const int mid = progressFrom + (progressTo - progressFrom) / 4;
    FilterScaleWorker scale;
    scale.setController(controller());
    // Scaling takes the first quarter of the progress range: for 0 .. 100 it reports 0 .. 25 and
    // the kernel the rest.
    const QImage fitted = scale.process(paper, {{QStringLiteral("size"), image.size()}}, progressFrom, mid);
    if (isCanceled())
        return QImage();
    if (fitted.size() != image.size())
        return image.copy();

    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Paper");
    request.setImages(image, output);
    // "image" is the address of the QImage object itself, not of its pixels as in the overlay
    // stack. The fitted picture must therefore outlive this call.
    runKernelRows(&request,
                  {{"amount", StoredValue::integer(parameters, "amount", 1, 1, 100)},
                   {"base", StoredValue::integer(parameters, "base", 0, 0, 255)},
                   {"image", QVariant::fromValue(static_cast<void*>(const_cast<QImage*>(&fitted)))}},
                  true, mid, progressTo);
    return output;
}
