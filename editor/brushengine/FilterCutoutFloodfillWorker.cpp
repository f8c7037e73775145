#include "editor/brushengine/FilterCutoutFloodfillWorker.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

const QString kLab = QStringLiteral("lab");

QVariant pointerValue(const void* p)
{
    return QVariant::fromValue(const_cast<void*>(p));
}

// A selection mask of the source's size as Alpha8; any 8-bit mask is taken byte for byte
// (a grey conversion would turn every value into opaque alpha).
QImage alphaMask(const QImage& mask, const QSize& size)
{
    if (mask.isNull() || mask.size() != size)
        return QImage();
    if (mask.format() == QImage::Format_Alpha8)
        return mask;
    if (mask.depth() != 8)
        return mask.convertToFormat(QImage::Format_Alpha8);
    QImage out(size, QImage::Format_Alpha8);
    if (out.isNull())
        return out;
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(out.scanLine(y), mask.constScanLine(y), size_t(size.width()));
    return out;
}

struct Thresholds {
    double lower = 0;
    double upper = 0;
    double band = 0;

    Thresholds(int tolerance, int feathering)
    {
        const double base = 0.33 * tolerance;
        const double e = base * 0.2 * feathering / 100.0;
        lower = base - e;
        upper = base + e;
        band = upper - lower;
    }
    int grade(double d) const
    {
        if (d <= lower || !(band > 0))
            return 0;
        return std::clamp(int(std::floor(255.0 * (d - lower) / band)), 0, 255);
    }
};

} // namespace

int maskBlurRadius(const QSize& size)
{
    const int m = std::min(size.width(), size.height());
    if (m <= 500)
        return 1;
    if (m <= 750)
        return 2;
    if (m <= 1000)
        return 3;
    return 4;
}

const std::array<uchar, 256>& maskBlurTable()
{
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uchar(std::max(0, 2 * i - 255));
        return t;
    }();
    return table;
}

FilterCutoutFloodfillWorker::FilterCutoutFloodfillWorker() = default;

FilterCutoutFloodfillWorker::~FilterCutoutFloodfillWorker()
{
    m_cache.clear();
}

void FilterCutoutFloodfillWorker::resetCache(const QVariant&)
{
    m_cache.clear();
    m_lab = nullptr;
}

QImage FilterCutoutFloodfillWorker::process(const QImage& image, const QVariantMap& request, int progressFrom,
                                            int progressTo)
{
    const quint32 colour = request.value(QStringLiteral("color")).toUInt();
    const int type = request.value(QStringLiteral("type")).toInt();
    const bool contiguous = request.value(QStringLiteral("contiguous")).toBool();
    const bool noThread = request.value(QStringLiteral("noThread")).toBool();
    auto* blurTarget = static_cast<QImage*>(qvariant_cast<void*>(request.value(QStringLiteral("maskBlurPtr"))));

    // The kernels read 32-bit rows.
    const QImage source = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width(), h = source.height();
    const QImage mask = alphaMask(request.value(QStringLiteral("mask")).value<QImage>(), source.size());
    QImage result;
    // The Lab table has three rows per source row and the stack one int per pixel.
    const bool usable = !source.isNull() && !mask.isNull() && qint64(w) * h < INT_MAX && qint64(h) * 3 < INT_MAX;

    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("lab", 288);
    plan.addStep("distance", 39);
    plan.addStep("fill", 25);
    plan.addStep("cut", 28);
    plan.addStep("blur", 50);
    if (contiguous)
        plan.removeStep("cut", false);
    else {
        plan.removeStep("distance", false);
        plan.removeStep("fill", false);
    }
    plan.update();

    if (usable) {
        const QSize labSize(w, 3 * h);
        // The cache keeps no size for an empty parameter map, so the size is the parameter.
        const QVariantMap labKey{{QStringLiteral("size"), labSize}};
        QImage lab = m_cache.image(kLab, labKey, labSize);
        // A flood reaches only part of the picture: it needs no whole table of its own.
        const bool lazy = contiguous && !noThread;
        if (!lab.isNull()) {
            m_lab = reinterpret_cast<float*>(const_cast<uchar*>(lab.constBits()));
            plan.removeStep("lab", true);
        } else if (lazy) {
            m_lab = nullptr;
            plan.removeStep("lab", true);
        } else {
            lab = QImage(labSize, QImage::Format_ARGB32);
            m_lab = lab.isNull() ? nullptr : reinterpret_cast<float*>(lab.bits());
            if (m_lab && noThread) {
                for (int y = 0; y < h; ++y) {
                    const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
                    float* out = m_lab + qsizetype(y) * w * 3;
                    for (int x = 0; x < w; ++x, out += 3)
                        ColorUtil::rgbToLab(int(in[x] >> 16 & 0xff), int(in[x] >> 8 & 0xff), int(in[x] & 0xff), out,
                                            out + 1, out + 2);
                }
            } else if (m_lab) {
                const auto range = plan.beginStep("lab");
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("Rgb2LAB");
                req.setSourceImage(source);
                runKernelRows(&req, {{QStringLiteral("labTable"), pointerValue(m_lab)}}, true, int(range.first),
                              int(range.second));
            }
            if (m_lab)
                m_cache.setImage(kLab, 0, labKey, lab, labSize);
        }
        if (contiguous && (m_lab || lazy)) {
            const qsizetype n = qsizetype(w) * h;
            // Not cleared: a flood writes each distance before it reads it.
            m_distanceStore.reset(new (std::nothrow) float[size_t(n)]);
            m_distances = m_distanceStore.get();
            m_distancesKnown = !lazy;
            if (m_distances && noThread) {
                float L0, a0, b0;
                ColorUtil::rgbToLab(int(colour >> 16 & 0xff), int(colour >> 8 & 0xff), int(colour & 0xff), &L0, &a0,
                                    &b0);
                for (qsizetype i = 0; i < n; ++i) {
                    const float* p = m_lab + i * 3;
                    m_distances[i] = float(std::fabs(ColorUtil::deltaE76(L0, a0, b0, p[0], p[1], p[2])));
                }
            }
            plan.removeStep("distance", true);
            m_width = w;
            m_height = h;
            m_stackCapacity = w * h;
            m_stackStore.reset(new (std::nothrow) int[size_t(m_stackCapacity)]);
            m_stack = m_stackStore.get();
            m_stackCount = 0;
            const auto range = plan.beginStep("fill");
            QVariantMap fillRequest = request;
            fillRequest.insert(QStringLiteral("mask"), mask);
            result = floodFill(source, fillRequest);
            setProgress(int(range.second));
            m_stackStore.reset();
            m_stack = nullptr;
            m_stackCount = 0;
            m_distanceStore.reset();
            m_distances = nullptr;
            m_distancesKnown = false;
        } else if (m_lab) {
            result = QImage(w, h, QImage::Format_Alpha8);
            if (!result.isNull()) {
                result.fill(0);
                const auto range = plan.beginStep("cut");
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("ChromakeyDistanceCut");
                req.setSourceImage(source);
                runKernelRows(&req,
                              {{QStringLiteral("type"), type},
                               {QStringLiteral("mask"), pointerValue(&mask)},
                               {QStringLiteral("dstMask"), pointerValue(&result)},
                               {QStringLiteral("tolerance"), request.value(QStringLiteral("tolerance")).toInt()},
                               {QStringLiteral("feathering"), request.value(QStringLiteral("feathering")).toInt()},
                               {QStringLiteral("color"), colour},
                               {QStringLiteral("labTable"), pointerValue(m_lab)}},
                              true, int(range.first), int(range.second));
            }
        }
        m_lab = nullptr;
    }

    if (blurTarget) {
        if (result.isNull()) {
            *blurTarget = QImage();
        } else {
            QImage blurred(result.size(), QImage::Format_Alpha8);
            if (!blurred.isNull()) {
                blurred.fill(0);
                const auto range = plan.beginStep("blur");
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("BlurAlpha8");
                req.setImages(result, blurred);
                runKernelRowsThenColumns(&req,
                                         {{QStringLiteral("radius"), maskBlurRadius(QSize(w, h))},
                                          {QStringLiteral("lut"), pointerValue(maskBlurTable().data())}},
                                         true, int(range.first), int(range.second));
            }
            *blurTarget = blurred;
        }
    }
    return result;
}

QImage FilterCutoutFloodfillWorker::floodFill(const QImage& source, const QVariantMap& request)
{
    const int w = m_width, h = m_height;
    const QImage mask = alphaMask(request.value(QStringLiteral("mask")).value<QImage>(), QSize(w, h));
    if (mask.isNull() || !m_distances || !m_stack || w <= 0 || h <= 0)
        return QImage();
    // Distances worked out here read the Lab table or, without one, the pixels.
    const QImage pixels = m_distancesKnown || m_lab || source.depth() == 32
            ? source
            : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!m_distancesKnown && !m_lab && (pixels.size() != QSize(w, h) || pixels.depth() != 32))
        return QImage();
    QImage out = mask.copy();
    if (out.isNull())
        return out;
    const QPoint seed = request.value(QStringLiteral("point")).toPoint();
    // A seed off the picture selects nothing.
    if (seed.x() < 0 || seed.y() < 0 || seed.x() >= w || seed.y() >= h)
        return out;
    const Thresholds limits(request.value(QStringLiteral("tolerance")).toInt(),
                            request.value(QStringLiteral("feathering")).toInt());
    const float upperF = float(limits.upper);
    float* D = m_distances;
    const uchar* M = mask.constBits();
    const qsizetype mStride = mask.bytesPerLine();
    uchar* O = out.bits();
    const qsizetype oStride = out.bytesPerLine();
    // Marks: the low two bits 1 = queued, 2 = filled; kKnown = the distance is in D. Zeroed
    // pages come from the system as they are first touched.
    constexpr uchar kState = 3, kKnown = 4;
    const std::unique_ptr<uchar, void (*)(void*)> markStore(static_cast<uchar*>(std::calloc(size_t(w) * size_t(h), 1)),
                                                           std::free);
    uchar* marks = markStore.get();
    if (!marks)
        return out;

    const quint32 colour = request.value(QStringLiteral("color")).toUInt();
    const int type = request.value(QStringLiteral("type")).toInt();
    float L0 = 0, a0 = 0, b0 = 0;
    ColorUtil::rgbToLab(int(colour >> 16 & 0xff), int(colour >> 8 & 0xff), int(colour & 0xff), &L0, &a0, &b0);
    const uchar* P = pixels.constBits();
    const qsizetype pStride = pixels.bytesPerLine();
    // The reference is the first triple: CIE94 and CMC weight by its chroma ("LabDistance").
    auto distance = [&](int x, int y) -> float {
        const qsizetype i = qsizetype(y) * w + x;
        if (m_distancesKnown || (marks[i] & kKnown))
            return D[i];
        float L, a, b;
        if (m_lab) {
            const float* p = m_lab + i * 3;
            L = p[0], a = p[1], b = p[2];
        } else {
            const quint32 p = reinterpret_cast<const quint32*>(P + y * pStride)[x];
            ColorUtil::rgbToLab(int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff), &L, &a, &b);
        }
        const float d = float(std::fabs(ColorUtil::deltaE(type, L0, a0, b0, L, a, b)));
        D[i] = d;
        marks[i] |= kKnown;
        return d;
    };
    auto passesF = [&](int x, int y) { return M[y * mStride + x] != 0 && distance(x, y) < upperF; };
    auto passes = [&](int x, int y) { return M[y * mStride + x] != 0 && double(distance(x, y)) < limits.upper; };
    auto push = [&](int x, int y) {
        if (m_stackCount >= m_stackCapacity - 1)
            return false;
        m_stack[++m_stackCount] = x * h + y;
        return true;
    };
    // One neighbour of a span: only the first pixel of each passing run is queued.
    auto look = [&](int x, int y, bool& flag) {
        uchar& mark = marks[size_t(y) * size_t(w) + size_t(x)];
        const bool p = passes(x, y);
        if (!flag) {
            if (p) {
                if ((mark & kState) == 0) {
                    mark |= 1;
                    if (!push(x, y))
                        return false;
                }
                flag = true;
            }
        } else if ((mark & kState) == 0 && !p) {
            flag = false;
        }
        return true;
    };

    if (!push(seed.x(), seed.y()))
        return out;
    while (m_stackCount > 0) {
        const int pos = m_stack[m_stackCount--];
        int x = pos / h;
        const int y = pos % h;
        while (x >= 0 && passesF(x, y))
            --x;
        ++x;
        bool above = false, below = false;
        uchar* markRow = marks + size_t(y) * size_t(w);
        while (x < w && passesF(x, y) && (markRow[x] & kState) != 2) {
            const uchar old = M[y * mStride + x];
            O[y * oStride + x] = uchar(std::min(int(old), limits.grade(D[qsizetype(y) * w + x])));
            markRow[x] = uchar((markRow[x] & ~kState) | 2);
            if (y > 0 && !look(x, y - 1, above))
                return out;
            if (y < h - 1 && !look(x, y + 1, below))
                return out;
            ++x;
        }
    }
    return out;
}
