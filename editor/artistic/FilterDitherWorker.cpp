#include "editor/artistic/FilterDitherWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/kernels/DitherKernels.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr int SierraLite = 10;

// Ordered tables: 16 M - 1 of the 4 x 4 and 4 M - 1 of the 8 x 8 Bayer matrix M (entries from 1),
// row by row, so both reach 255.
constexpr int kBayer4[16] = {15, 207, 63, 255, 143, 79, 191, 127, 47, 239, 31, 223, 175, 111, 159, 95};
constexpr int kBayer8[64] = {
        3,   131, 35,  163, 11,  139, 43,  171, 195, 67,  227, 99,  203, 75,  235, 107,
        51,  179, 19,  147, 59,  187, 27,  155, 243, 115, 211, 83,  251, 123, 219, 91,
        15,  143, 47,  175, 7,   135, 39,  167, 207, 79,  239, 111, 199, 71,  231, 103,
        63,  191, 31,  159, 55,  183, 23,  151, 255, 127, 223, 95,  247, 119, 215, 87};

// Weights over columns xLeft..xRight and rows 0..yDown, row by row; row 0 only passes error to
// the right of the current pixel.
struct Diffusion {
    int xLeft, xRight, yDown, divisor;
    int weights[15];
};

const Diffusion& diffusionOf(int type)
{
    static const Diffusion kernels[] = {
            /* 3 false Floyd-Steinberg */ {0, 1, 1, 8, {0, 3, 3, 2}},
            /* 4 Floyd-Steinberg */ {-1, 1, 1, 16, {0, 0, 7, 3, 5, 1}},
            /* 5 Jarvis, Judice, Ninke */ {-2, 2, 2, 48, {0, 0, 0, 7, 5, 3, 5, 7, 5, 3, 1, 3, 5, 3, 1}},
            /* 6 Stucki */ {-2, 2, 2, 42, {0, 0, 0, 8, 4, 2, 4, 8, 4, 2, 1, 2, 4, 2, 1}},
            /* 7 Burkes */ {-2, 2, 1, 32, {0, 0, 0, 8, 4, 2, 4, 8, 4, 2}},
            /* 8 Sierra */ {-2, 2, 2, 32, {0, 0, 0, 5, 3, 2, 4, 5, 4, 2, 0, 2, 3, 2, 0}},
            /* 9 two-row Sierra */ {-2, 2, 1, 16, {0, 0, 0, 4, 3, 1, 2, 3, 2, 1}},
            /* 10 Sierra Lite */ {-1, 1, 1, 4, {0, 0, 2, 1, 1, 0}},
            /* 11 Atkinson */ {-1, 2, 2, 8, {0, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 0}},
    };
    return kernels[type - 3];
}

// An error sum truncated toward zero; the sums stay near the byte range, the bounds only keep a
// broken sum from leaving int.
int truncLevel(float v)
{
    if (!std::isfinite(v))
        return 0;
    return v >= 1.0e9f ? 1000000000 : v <= -1.0e9f ? -1000000000 : int(v);
}

// A stored number as an int, rounded as QVariant rounds: NaN and infinities read as 0, the rest
// is bounded before the conversion so that no stored value leaves int.
int storedInt(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? qRound(std::clamp(v, -1e6, 1e6)) : 0;
}

} // namespace

FilterDitherWorker::FilterDitherWorker() = default;

int FilterDitherWorker::medianLuminanceThreshold(const QImage& source)
{
    qint64 histogram[256] = {};
    for (int y = 0; y < source.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            ++histogram[ditherLuminance(row[x])];
    }
    const qint64 half = qint64(source.width()) * source.height() / 2;
    qint64 sum = 0;
    int bins = 0;
    while (bins < 256) {
        sum += histogram[bins++];
        if (sum >= half)
            break;
    }
    return bins > 254 ? 220 : bins;
}

QImage FilterDitherWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                   int progressTo)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                                  ? image
                                  : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    int type = storedInt(parameters.value(QStringLiteral("ditherType")));
    // The page always asks for Sierra Lite; a stored type no method answers to gets it too.
    if (type < 0 || type > 11)
        type = SierraLite;
    const int threshold = medianLuminanceThreshold(source);
    if (type >= 3)
        return diffuse(source, result, type, threshold, progressFrom, progressTo);

    QVariantMap band = parameters;
    band.insert(QStringLiteral("ditherType"), type);
    band.insert(QStringLiteral("threshold"), type == 0 ? threshold : 2 * threshold);
    const int side = type == 2 ? 8 : 4;
    band.insert(QStringLiteral("tableWidth"), side);
    band.insert(QStringLiteral("tableHeight"), side);
    if (type != 0)
        band.insert(QStringLiteral("table"), pointerVariant(type == 1 ? kBayer4 : kBayer8));
    else
        band.remove(QStringLiteral("table"));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Dither");
    request.setImages(source, result);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}

QImage FilterDitherWorker::diffuse(const QImage& source, QImage result, int type, int threshold, int progressFrom,
                                   int progressTo)
{
    const int w = source.width(), h = source.height();
    const std::unique_ptr<float[]> errors(new (std::nothrow) float[size_t(w) * size_t(h)]());
    if (!errors)
        return QImage();
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addNumberedSteps("progress", h, 10);
    plan.update();

    const Diffusion& d = diffusionOf(type);
    const int columns = d.xRight - d.xLeft + 1;
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
        auto* out = reinterpret_cast<quint32*>(result.scanLine(y));
        float* rowErrors = errors.get() + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            int v = truncLevel(float(ditherLuminance(in[x])) + rowErrors[x]);
            const bool white = v >= threshold;
            out[x] = ditherPixel(in[x], white);
            if (white)
                v -= 255;
            if (v == 0)
                continue;
            for (int j = 0; j <= d.yDown && y + j < h; ++j) {
                float* target = errors.get() + (qsizetype(y) + j) * w;
                for (int k = j == 0 ? 1 : d.xLeft; k <= d.xRight; ++k) {
                    const int weight = d.weights[j * columns + (k - d.xLeft)];
                    if (weight == 0 || x + k < 0 || x + k >= w)
                        continue;
                    target[x + k] += float(qint64(v) * weight) / float(d.divisor);
                }
            }
        }
        setProgress(int(plan.beginStep("progress", y).second));
    }
    return result;
}
