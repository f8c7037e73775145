#include "raw/kernels/ConversionKernels.h"

#include "imageworker/ImageThreadWorkerReq.h"
#include "raw/color/Color.h"
#include "raw/color/LookupTable.h"
#include "raw/image/Imagefloat.h"
#include "raw/kernels/KernelParameters.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Band {
    int start;
    int end;
    int width;
};

Band bandOf(const QVariantMap* band)
{
    return {band->value(QStringLiteral("startN")).toInt(), band->value(QStringLiteral("endN")).toInt(),
            band->value(QStringLiteral("width")).toInt()};
}

// w / 257 rounded, for a 16-bit w.
inline quint8 to8(int w)
{
    return quint8((w + 128 - ((w + 128) >> 8)) >> 8);
}

// The bin of a luminance sum: truncated, limited to 0..65535; not a number is bin 0. Compared
// as a float first so no out-of-range value is ever converted to int.
inline int histogramBin(float s)
{
    if (!(s >= 0.0f))
        return 0;
    if (s >= 65535.0f)
        return 65535;
    return int(s);
}

} // namespace

void kernelImage8toQImage(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const Band b = bandOf(band);
    const auto* src = kernelPointer<const quint8>(band, "src");
    auto* dst = kernelPointer<quint32>(band, "dst");
    if (!src || !dst || b.width <= 0)
        return;
    const std::size_t w = std::size_t(b.width);
    for (int y = b.start; y < b.end; ++y) {
        const quint8* s = src + std::size_t(y) * w * 3;
        quint32* d = dst + std::size_t(y) * w;
        for (std::size_t x = 0; x < w; ++x, s += 3)
            d[x] = 0xff000000u | quint32(s[0]) << 16 | quint32(s[1]) << 8 | quint32(s[2]);
    }
}

void kernelLab2Rgb(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const Band bd = bandOf(band);
    const auto* labL = kernelPointer<const float>(band, "lab_l");
    const auto* labA = kernelPointer<const float>(band, "lab_a");
    const auto* labB = kernelPointer<const float>(band, "lab_b");
    const auto* matrix = kernelPointer<const double>(band, "rgb_xyz");
    auto* dst = kernelPointer<quint8>(band, "dst");
    if (!labL || !labA || !labB || !matrix || !dst || bd.width <= 0)
        return;
    const LookupTable& gamma = Color::srgbGammaTable();
    const std::size_t w = std::size_t(bd.width);
    auto encode = [&gamma](float v) {
        if (std::isnan(v))
            v = 0.0f;
        // The table holds 0..65535 and clips both ends, so the truncation stays in range.
        return to8(int(gamma(v)));
    };
    for (int y = bd.start; y < bd.end; ++y) {
        const std::size_t row = std::size_t(y) * w;
        quint8* d = dst + row * 3;
        for (std::size_t x = 0; x < w; ++x) {
            float X, Y, Z, r, g, b;
            Color::labToXyz(labL[row + x], labA[row + x], labB[row + x], X, Y, Z);
            Color::transformByMatrix(X, Y, Z, r, g, b, matrix);
            d[3 * x] = encode(r);
            d[3 * x + 1] = encode(g);
            d[3 * x + 2] = encode(b);
        }
    }
}

void kernelGetHistogram(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const Band bd = bandOf(band);
    const auto* image = kernelPointer<const Imagefloat>(band, "image");
    const auto* weights = kernelPointer<const float>(band, "lumimulf");
    auto* histogram = kernelPointer<LookupTableCounts>(band, "lut");
    if (!image || !weights || !histogram || bd.width <= 0)
        return;
    const int width = std::min(bd.width, image->width);
    const int end = std::min(bd.end, image->height);
    std::vector<quint32> counts(65536, 0);
    for (int y = std::max(0, bd.start); y < end; ++y) {
        const float* r = image->r[y];
        const float* g = image->g[y];
        const float* b = image->b[y];
        for (int x = 0; x < width; ++x) {
            const float s = g[x] * weights[1] + r[x] * weights[0] + b[x] * weights[2];
            ++counts[std::size_t(histogramBin(s))];
        }
    }
    QMutexLocker locker(&request->mutex);
    if (histogram->getSize() != 65536)
        return;
    quint32* bins = histogram->data();
    for (std::size_t i = 0; i < counts.size(); ++i)
        bins[i] += counts[i];
}
