#include "editor/basic/FilterSmartBlurWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"

#include <algorithm>
#include <cmath>

FilterSmartBlurWorker::FilterSmartBlurWorker() = default;

std::vector<float> FilterSmartBlurWorker::gaussianTaps(double radius, int longestSide)
{
    if (!std::isfinite(radius) || radius < 0)
        radius = 0;
    // Taps past the picture's longer side read only the clamped edge again: a wild radius from a
    // macro would otherwise size the kernel from it.
    const double cap = std::max(1, longestSide);
    radius = std::min(radius, cap);
    const int half = std::max(1, int(std::ceil(radius)));
    std::vector<float> taps(size_t(2 * half + 1), 0.0f);
    const double sigma = radius / 3.0;
    for (int j = -half; j <= half; ++j) {
        if (j == 0)
            taps[size_t(half)] = 1.0f;
        else if (sigma > 0 && std::abs(j) <= radius)
            taps[size_t(half + j)] = float(std::exp(-double(j) * j / (2.0 * sigma * sigma)));
    }
    return taps;
}

QImage FilterSmartBlurWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    if (image.isNull())
        return image;
    const QImage source = prepareSource(image);
    QImage output(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (output.isNull())
        return image;
    output.fill(0);
    FilterThreadWorkerReq request;
    request.setImages(source, output);
    const int type = parameters.value(QStringLiteral("type")).toInt();
    const bool adaptive = type == 1 || type == 2;
    // On the stack: the run returns only after both passes, so every band still sees the taps.
    const std::vector<float> taps = gaussianTaps(parameters.value(QStringLiteral("radius")).toDouble(),
                                                 std::max(source.width(), source.height()));
    request.name = QStringLiteral("SmartBlur");
    // The adaptive smoothing restores detail into a blurred picture: it blurs first, every
    // neighbour counted.
    const QVariantMap band{
            {QStringLiteral("kernel"), QVariant::fromValue(static_cast<void*>(const_cast<float*>(taps.data())))},
            {QStringLiteral("kernelSize"), int(taps.size())},
            {QStringLiteral("threshold"), adaptive ? 255 : parameters.value(QStringLiteral("threshold")).toInt()},
    };
    const int middle = adaptive ? (progressFrom + progressTo) / 2 : progressTo;
    runKernelRowsThenColumns(&request, band, true, progressFrom, middle);
    if (adaptive && !isCanceled()) {
        request.name = QStringLiteral("AdaptiveSmooth");
        runKernelRows(&request, parameters, true, middle, progressTo);
    }
    return output;
}
