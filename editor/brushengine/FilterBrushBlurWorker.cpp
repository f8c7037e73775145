#include "editor/brushengine/FilterBrushBlurWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

#include <algorithm>
#include <cmath>

FilterBrushBlurWorker::FilterBrushBlurWorker() = default;

FilterBrushBlurWorker::~FilterBrushBlurWorker() = default;

// A mask stays Alpha8: the common preparation would turn it into a colour picture.
QImage FilterBrushBlurWorker::prepareSource(const QImage& source)
{
    return source;
}

std::array<uchar, 256> FilterBrushBlurWorker::contrastTable()
{
    std::array<uchar, 256> table{};
    for (int i = 0; i < 256; ++i) {
        const double t = double(i) / 255.0;
        const double f = t < 0.5 ? 4.0 * t * t * t : 1.0 - 4.0 * (1.0 - t) * (1.0 - t) * (1.0 - t);
        table[size_t(i)] = uchar(std::clamp(int(std::floor(255.0 * f + 0.5)), 0, 255));
    }
    return table;
}

QImage FilterBrushBlurWorker::process(const QImage& source, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    if (source.format() != QImage::Format_Alpha8)
        return source;
    QImage output(source.size(), QImage::Format_Alpha8);
    if (output.isNull())
        return source;
    output.fill(0);
    // On the stack: process returns only after both passes, so every band still sees it.
    const std::array<uchar, 256> table = contrastTable();
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("BlurAlpha8");
    request.setImages(source, output);
    QVariant radius = parameters.value(QStringLiteral("radius"));
    // A radius that is not a number would size the kernel's window from garbage.
    if (!std::isfinite(radius.toDouble()))
        radius = 0.0;
    const QVariantMap band{
            {QStringLiteral("radius"), radius},
            {QStringLiteral("lut"), QVariant::fromValue(static_cast<void*>(const_cast<uchar*>(table.data())))},
    };
    runKernelRowsThenColumns(&request, band, true, progressFrom, progressTo);
    return output;
}
