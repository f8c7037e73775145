/*
 * Runs the "Histogram" kernel over a picture to fill a histogram owned by the caller, and returns
 * the picture it was given on every path. Without a histogram pointer nothing is counted.
 */
#include "editor/filter/FilterHistogramWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/Histogram.h"
#include "editor/filter/ImageUtil.h"
#include "imageworker/ImagePointer.h"

FilterHistogramWorker::FilterHistogramWorker() = default;

FilterHistogramWorker::~FilterHistogramWorker() = default;

QImage FilterHistogramWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    auto* histogram = variantPointer<Histogram>(parameters.value(QStringLiteral("histogram")));
    if (!histogram)
        return image;
    // Cleared before the null check, so a null image leaves zero counts rather than those of the
    // previous run.
    histogram->clear();
    if (image.isNull())
        return image;
    // The kernel reads 32-bit premultiplied rows packed width * 4 bytes apart.
    const QImage source = premultipliedArgb(image);
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Histogram");
    // The request holds a bare pointer into source, which must therefore outlive the kernel run.
    request.srcBits = source.constBits();
    request.srcWidth = source.width();
    request.srcHeight = source.height();
    request.srcBytesPerLine = source.bytesPerLine();
    runKernelRows(&request, parameters, true, progressFrom, progressTo);
    return image;
}
