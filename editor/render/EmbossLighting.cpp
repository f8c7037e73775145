#include "editor/render/EmbossLighting.h"

#include "editor/filter/ImageUtil.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/render/FELighting.h"
#include "imageworker/EmbossKernels.h"
#include "imageworker/ThreadUtil.h"

#include <QPainter>

#include <functional>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

EmbossLightParams objectEmbossParams(double depth, double angle, double softness)
{
    EmbossLightParams params;
    params.length = std::isfinite(depth) ? std::max(0.0, depth) : 0.0;
    params.angle = std::isfinite(angle) ? float(angle) : 0.0f;
    params.altitude = 30.0f;
    params.softness = std::isfinite(softness) ? softness : 0.0;
    params.shadowColor = Qt::black;
    params.highlightColor = Qt::white;
    params.transparentOutside = true;
    params.lightOnly = false;
    return params;
}

QVector<int> embossBrightnessTable(int brightness)
{
    const int c = int(std::floor(std::clamp(brightness, -1000, 1000) / 100.0 * 192.0 + 0.5));
    QVector<int> table(256);
    for (int i = 0; i < 256; ++i) {
        const double v = c >= 0 ? (255.0 - c) * i / 255.0 + c : (c + 255.0) * i / 255.0;
        table[i] = std::clamp(int(std::floor(v + 0.5)), 0, 255);
    }
    return table;
}

namespace {

constexpr QPainter::RenderHints SmoothHints =
        QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform;

// Paints into target in bands of rows, each band on its own strip of the target's memory,
// cleared to `clear` and then painted through a painter moved to the strip. A pixel's value
// depends on its position alone and strips start on whole rows, so the pixels are those of one
// painter over the whole target.
void paintInStrips(QImage& target, const QColor& clear, const std::function<void(QPainter&)>& paint)
{
    if (target.isNull())
        return;
    uchar* bits = target.bits();
    const qsizetype stride = target.bytesPerLine();
    const int bandRows = 16;
    ThreadUtil::runBandsShared((target.height() + bandRows - 1) / bandRows, [&](int first, int last) {
        const int top = first * bandRows, bottom = std::min(target.height(), last * bandRows);
        QImage strip(bits + top * stride, target.width(), bottom - top, int(stride), target.format());
        strip.fill(clear);
        QPainter painter(&strip);
        painter.setRenderHints(SmoothHints);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.translate(0, -top);
        paint(painter);
    });
}

// Draws source into target (cleared to `clear`) with their centres on one another, scaled by factor.
void drawCentred(QImage& target, const QImage& source, double factor, const QColor& clear)
{
    paintInStrips(target, clear, [&](QPainter& painter) {
        if (source.isNull())
            return;
        painter.translate(target.width() / 2.0, target.height() / 2.0);
        painter.scale(factor, factor);
        painter.translate(-source.width() / 2.0, -source.height() / 2.0);
        painter.drawImage(0, 0, source);
    });
}

// Runs an emboss kernel over [0, count) on the kept pool, each band given "startN" and "endN".
void runEmbossBands(void (*kernel)(const QVariantMap&), const QVariantMap& request, int count)
{
    ThreadUtil::runBandsShared(count, [&](int start, int end) {
        QVariantMap band = request;
        band.insert(QStringLiteral("startN"), start);
        band.insert(QStringLiteral("endN"), end);
        kernel(band);
    });
}

// The weight of qt_blurImage's exponential blur for a radius below 4 (12-bit fixed point).
int exponentialBlurWeight(double radius)
{
    return radius <= 1e-5 ? (1 << 12) - 1 : qRound((1 << 12) * (1 - std::pow(2 * (1 / 255.0), 1 / radius)));
}

// One step of that blur on one channel (z in 10 + 12 bits).
inline uchar exponentialStep(uchar v, int& z, int weight)
{
    z += weight * ((int(v) << 10) - (z >> 12));
    return uchar(z >> 22);
}

// The alpha channel of qt_blurImage for a radius below 4: each row forward and back again (done
// by the caller as it reads the rows), then each column up from the bottom and down again (the
// turned rows of Qt's second pass). Channels blur alone, so this is the alpha of the whole blur
// exactly.
void blurAlphaRows(uchar* first, int rows, int w, int weight)
{
    // Eight rows side by side, each with its own state: their steps do not wait on each other.
    constexpr int kRows = 8;
    int y = 0;
    for (; y + kRows <= rows; y += kRows) {
        uchar* row = first + size_t(y) * size_t(w);
        int z[kRows] = {};
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < kRows; ++k)
                row[size_t(k) * size_t(w) + size_t(x)] = exponentialStep(row[size_t(k) * size_t(w) + size_t(x)], z[k], weight);
        for (int x = w - 2; x >= 0; --x)
            for (int k = 0; k < kRows; ++k)
                row[size_t(k) * size_t(w) + size_t(x)] = exponentialStep(row[size_t(k) * size_t(w) + size_t(x)], z[k], weight);
    }
    for (; y < rows; ++y) {
        uchar* row = first + size_t(y) * size_t(w);
        int z = 0;
        for (int x = 0; x < w; ++x)
            row[x] = exponentialStep(row[x], z, weight);
        for (int x = w - 2; x >= 0; --x)
            row[x] = exponentialStep(row[x], z, weight);
    }
}

void blurAlphaColumns(std::vector<uchar>& plane, int w, int h, int weight)
{
    uchar* cells = plane.data();
    // Columns in runs side by side, row by row, each with its own state.
    constexpr int run = 64;
    ThreadUtil::runBandsShared((w + run - 1) / run, [&](int start, int end) {
        int z[run];
        for (int c = start; c < end; ++c) {
            const int x0 = c * run, n = std::min(run, w - x0);
            std::fill(z, z + run, 0);
            for (int y = h - 1; y >= 0; --y) {
                uchar* row = cells + size_t(y) * size_t(w) + x0;
                for (int i = 0; i < n; ++i)
                    row[i] = exponentialStep(row[i], z[i], weight);
            }
            for (int y = 1; y < h; ++y) {
                uchar* row = cells + size_t(y) * size_t(w) + x0;
                for (int i = 0; i < n; ++i)
                    row[i] = exponentialStep(row[i], z[i], weight);
            }
        }
    });
}

void* voidPointer(const void* p)
{
    return const_cast<void*>(p);
}

// The blend kernel's settings for target, its source left to the caller.
QVariantMap blendRequest(QImage& target, const EmbossLightParams& params)
{
    QVariantMap request;
    request.insert(QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(&target)));
    request.insert(QStringLiteral("width"), target.width());
    request.insert(QStringLiteral("shadow"), uint(params.shadowColor.rgb()));
    request.insert(QStringLiteral("highlight"), uint(params.highlightColor.rgb()));
    request.insert(QStringLiteral("lightOnly"), params.lightOnly);
    return request;
}

QVariantMap boxPassRequest(const QByteArray& source, QByteArray& destination, unsigned int box, int left, int right,
                           int stride, int lineStride, int effectWidth, int effectHeight)
{
    QVariantMap request;
    request.insert(QStringLiteral("src"), QVariant::fromValue(voidPointer(source.constData())));
    request.insert(QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(destination.data())));
    request.insert(QStringLiteral("width"), effectWidth);
    request.insert(QStringLiteral("height"), effectHeight);
    request.insert(QStringLiteral("dx"), box);
    request.insert(QStringLiteral("dxLeft"), left);
    request.insert(QStringLiteral("dxRight"), right);
    request.insert(QStringLiteral("stride"), stride);
    request.insert(QStringLiteral("strideLine"), lineStride);
    request.insert(QStringLiteral("maxKernelSize"), std::min(effectWidth, right));
    return request;
}

// One box pass over its lines in bands; around(start, end, before) runs in each band before
// (true) and after (false) the band's lines are passed.
void runBoxPassBands(const QVariantMap& request, int stride, int lineStride, int lines,
                     const std::function<void(int start, int end, bool before)>& around)
{
    // The wide roads take lines sixteen at a time (lines side by side four such groups a step):
    // bands of whole steps keep every line on them, and each thread off its neighbours' cache
    // lines.
    const int group = lineStride == 4 && stride > 4 ? 64 : 16;
    ThreadUtil::runBandsShared((lines + group - 1) / group, [&](int start, int end) {
        start *= group;
        end = std::min(lines, end * group);
        if (around)
            around(start, end, true);
        QVariantMap band = request;
        band.insert(QStringLiteral("startN"), start);
        band.insert(QStringLiteral("endN"), end);
        imageKernelEmbossBoxblur(band);
        if (around)
            around(start, end, false);
    });
}

// The three box passes of boxBlurThreePass, buffer and scratch in turn; returns the one that
// holds the result. fill(start, end) makes rows start .. end of buffer in the bands of the
// first pass (before it, alone, when that pass is not one of rows); done(result, columns,
// start, end) is given the lines of each band of the last pass (or all rows when there is none).
const QByteArray* runBoxPasses(QByteArray& buffer, QByteArray& scratch, unsigned int boxX, unsigned int boxY,
                               int lineStride, const QSize& size, const std::function<void(int, int)>& fill,
                               const std::function<void(const float*, bool, int, int)>& done)
{
    struct Pass {
        unsigned int box;
        int left, right;
        bool columns;
    };
    std::vector<Pass> passes;
    auto extents = [](int pass, unsigned int k, int& left, int& right, unsigned int& box) {
        const int half = int(k / 2);
        if (k % 2 == 1) {
            if (pass == 0)
                left = int((k - 1) / 2), right = int((k + 1) / 2);
        } else if (pass == 0) {
            left = half - 1, right = half + 1;
        } else if (pass == 1) {
            left = half, right = half;
        } else {
            right = half + 1, box = k + 1;
        }
    };
    int left = 0, right = 0, up = 0, down = 0;
    unsigned int boxH = boxX, boxV = boxY;
    for (int pass = 0; pass < 3; ++pass) {
        if (boxX != 0) {
            extents(pass, boxX, left, right, boxH);
            passes.push_back({boxH, left, right, false});
        }
        if (boxY != 0) {
            extents(pass, boxY, up, down, boxV);
            passes.push_back({boxV, up, down, true});
        }
    }
    const int rows = size.height();
    if (fill && (passes.empty() || passes.front().columns))
        ThreadUtil::runBandsShared(rows, fill);
    QByteArray* src = &buffer;
    QByteArray* dst = &scratch;
    for (size_t i = 0; i < passes.size(); ++i) {
        const Pass& p = passes[i];
        const int stride = p.columns ? lineStride : 4, line = p.columns ? 4 : lineStride;
        const int width = p.columns ? size.height() : size.width();
        const int lines = p.columns ? size.width() : size.height();
        const QVariantMap request = boxPassRequest(*src, *dst, p.box, p.left, p.right, stride, line, width, lines);
        const bool first = i == 0 && fill && !p.columns, last = i + 1 == passes.size() && done;
        const auto* out = reinterpret_cast<const float*>(dst->constData());
        std::function<void(int, int, bool)> around;
        if (first || last)
            around = [&](int start, int end, bool before) {
                if (before && first)
                    fill(start, end);
                else if (!before && last)
                    done(out, p.columns, start, end);
            };
        runBoxPassBands(request, stride, line, lines, around);
        std::swap(src, dst);
    }
    if (done && passes.empty()) {
        const auto* out = reinterpret_cast<const float*>(src->constData());
        ThreadUtil::runBandsShared(rows, [&](int start, int end) { done(out, false, start, end); });
    }
    return src;
}

} // namespace

QSize embossWorkingSize(const QSize& size, int* factor)
{
    int c = 1;
    QSize working = size;
    while (working.width() > 720 && working.height() > 720) {
        c *= 2;
        working = QSize(int(std::ceil(double(size.width()) / c)) + 2, int(std::ceil(double(size.height()) / c)));
    }
    if (factor)
        *factor = c;
    return working;
}

namespace {
// The chain from a mask at its working size (reduced by c from size) to the light map of size.
QImage lightMapOfWorkingMask(const QImage& mask, const QSize& size, int c, const EmbossLightParams& params,
                             WeightedStepPlan& plan);
} // namespace

QImage buildEmbossLightMap(const QImage& source, const EmbossLightParams& params)
{
    const int w = source.width(), h = source.height();
    if (w <= 0 || h <= 0)
        return QImage();
    WeightedStepPlan plan(0, 100);
    plan.build({{"prepare", 10}, {"blur", 10}, {"emboss", 10}, {"blend", 10}});

    plan.beginStep("prepare");
    QImage mask = source.format() == QImage::Format_ARGB32_Premultiplied || source.format() == QImage::Format_ARGB32
                          ? source
                          : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int c = 1;
    const QSize working = embossWorkingSize(QSize(w, h), &c);
    if (working != mask.size()) {
        QImage reduced(working, mask.format());
        drawCentred(reduced, mask, 1.0 / c, params.transparentOutside ? QColor(Qt::transparent) : QColor(Qt::white));
        mask = reduced;
    }
    return lightMapOfWorkingMask(mask, QSize(w, h), c, params, plan);
}

namespace {

QImage lightMapOfWorkingMask(const QImage& mask, const QSize& size, int c, const EmbossLightParams& params,
                             WeightedStepPlan& plan)
{
    const int w = size.width(), h = size.height();
    const QSize working = mask.size();
    plan.beginStep("blur");
    const double length = params.length / c;
    QByteArray heights = blurredAlphaHeights(mask, length, params.transparentOutside ? 0 : 255);
    // The blend below writes every pixel of the target when there are heights for all of them;
    // only without them does the mask itself come through.
    QImage target = heights.size() / 4 >= qint64(working.width()) * working.height()
                            ? QImage(mask.size(), mask.format())
                            : mask.copy();

    plan.beginStep("emboss");
    const double scale = (100 - params.softness) * length / 100;
    // Each band of the light colours its rows as soon as they are lit.
    target.scanLine(0);
    QVariantMap blend = blendRequest(target, params);
    blend.insert(QStringLiteral("cellSize"), 1);
    const bool blended = target.size() == working &&
            computeLightingRows(heights, working, params.angle, params.altitude, scale,
                                [&](const uchar* intensities, int start, int end) {
                                    QVariantMap band = blend;
                                    band.insert(QStringLiteral("src"), QVariant::fromValue(voidPointer(intensities)));
                                    band.insert(QStringLiteral("startN"), start);
                                    band.insert(QStringLiteral("endN"), end);
                                    imageKernelEmbossBlend(band);
                                });
    if (!blended) {
        computeLighting(heights, working, params.angle, params.altitude, scale);
        plan.beginStep("blend");
        blendEmbossLight(target, heights, params);
    } else {
        plan.beginStep("blend");
    }

    QImage result(w, h, QImage::Format_Grayscale8);
    drawCentred(result, target, c, QColor(Qt::black));
    return result;
}

} // namespace

QByteArray blurredAlphaHeights(const QImage& image, double radius, int outside)
{
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || image.depth() != 32)
        return QByteArray();
    if (!std::isfinite(radius) || radius < 0)
        radius = 0;
    // A pad whose buffers could not be addressed gives no heights (and so no relief).
    const double padLimit = std::floor(radius + 0.5) + 1;
    if ((w + 2 * padLimit) * (h + 2 * padLimit) * 4 > double(std::numeric_limits<int>::max()))
        return QByteArray();
    WeightedStepPlan plan(0, 100);
    plan.build({{"blurshadow", 10}, {"mirror", 10}, {"boxblur", 10}, {"result", 10}});

    const int pad = int(padLimit);
    const qint64 paddedWidth = qint64(w) + 2 * pad, paddedHeight = qint64(h) + 2 * pad;
    QByteArray first(int(paddedWidth * paddedHeight * 4), Qt::Uninitialized);
    QByteArray second(first.size(), Qt::Uninitialized);

    plan.beginStep("blurshadow");
    const unsigned int box = unsigned(radius);
    const float rest = float(radius - box);
    const bool alphaFormat =
            image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32;
    const int weight = rest > 0 && alphaFormat ? exponentialBlurWeight(double(rest)) : 0;
    // At the full weight each step of the exponential blur gives back its input byte: such a
    // blur leaves the alpha as it is.
    const bool exponential = rest > 0 && (!alphaFormat || weight < (1 << 12));
    auto* cells = reinterpret_cast<float*>(first.data());
    const float v = float(outside);
    // Alpha is the fourth byte of each pixel in memory: the padded heights are made from it,
    // or from its blurred copy, in one pass of bands.
    std::vector<uchar> alpha(exponential ? size_t(w) * size_t(h) : 0);
    if (exponential && !alphaFormat) {
        // Other formats take Qt's blur whole (an opaque format comes back opaque).
        QImage copy = image.copy();
        blurImage(copy, rest);
        for (int y = 0; y < h; ++y) {
            const uchar* row = copy.constScanLine(y);
            for (int x = 0; x < w; ++x)
                alpha[size_t(y) * size_t(w) + size_t(x)] = row[x * 4 + 3];
        }
    } else if (exponential) {
        ThreadUtil::runBandsShared(h, [&](int start, int end) {
            for (int y = start; y < end; ++y) {
                const uchar* row = image.constScanLine(y);
                uchar* out = alpha.data() + size_t(y) * size_t(w);
                for (int x = 0; x < w; ++x)
                    out[x] = row[x * 4 + 3];
            }
            blurAlphaRows(alpha.data() + size_t(start) * size_t(w), end - start, w, weight);
        });
        blurAlphaColumns(alpha, w, h, weight);
    }

    plan.beginStep("mirror");
    const auto mirrorRows = [&](int start, int end) {
        for (int y = start; y < end; ++y) {
            float* line = cells + y * paddedWidth;
            const int row = y - pad;
            if (row < 0 || row >= h) {
                std::fill(line, line + paddedWidth, v);
                continue;
            }
            std::fill(line, line + pad, v);
            std::fill(line + pad + w, line + paddedWidth, v);
            float* out = line + pad;
            if (exponential) {
                const uchar* a = alpha.data() + size_t(row) * size_t(w);
                for (int x = 0; x < w; ++x)
                    out[x] = float(a[x]);
            } else {
                const uchar* a = image.constScanLine(row) + 3;
                for (int x = 0; x < w; ++x)
                    out[x] = float(a[size_t(x) * 4]);
            }
        }
    };

    plan.beginStep("boxblur");
    // The padded rows are made in the bands of the first pass, and each band of the last pass
    // copies out the heights of its own lines: no pass of its own for either.
    QByteArray heights(int(qint64(w) * h * 4), Qt::Uninitialized);
    auto* dst = reinterpret_cast<float*>(heights.data());
    const auto copyOut = [&](const float* padded, bool columns, int start, int end) {
        if (!columns) {
            for (int y = std::max(start, pad); y < std::min(end, pad + h); ++y)
                std::copy_n(padded + y * paddedWidth + pad, w, dst + qint64(y - pad) * w);
            return;
        }
        const int x0 = std::max(start, pad), x1 = std::min(end, pad + w);
        if (x0 >= x1)
            return;
        for (int y = 0; y < h; ++y)
            std::copy_n(padded + (y + pad) * paddedWidth + x0, x1 - x0, dst + qint64(y) * w + (x0 - pad));
    };
    runBoxPasses(first, second, box, box, int(paddedWidth * 4), QSize(int(paddedWidth), int(paddedHeight)),
                 mirrorRows, copyOut);
    plan.beginStep("result");
    return heights;
}

void boxBlurThreePass(QByteArray& buffer, QByteArray& scratch, unsigned int boxX, unsigned int boxY, int lineStride,
                      const QSize& size)
{
    if (scratch.size() < buffer.size())
        scratch.resize(buffer.size());
    const QByteArray* result = runBoxPasses(buffer, scratch, boxX, boxY, lineStride, size, nullptr, nullptr);
    if (result != &buffer)
        std::memcpy(buffer.data(), result->constData(), size_t(buffer.size()));
}

void runBoxBlurPass(const QByteArray& source, QByteArray& destination, unsigned int box, int left, int right,
                    int stride, int lineStride, int effectWidth, int effectHeight)
{
    const QVariantMap request =
            boxPassRequest(source, destination, box, left, right, stride, lineStride, effectWidth, effectHeight);
    runBoxPassBands(request, stride, lineStride, effectHeight, nullptr);
}

void blendEmbossLight(QImage& target, const QByteArray& heights, const EmbossLightParams& params)
{
    // The bands write rows through scanLine(): detach once here, not once per band.
    target.scanLine(0);
    if (target.isNull() || heights.size() / 4 < qint64(target.width()) * target.height())
        return;
    QVariantMap request = blendRequest(target, params);
    request.insert(QStringLiteral("src"), QVariant::fromValue(voidPointer(heights.constData())));
    runEmbossBands(imageKernelEmbossBlend, request, target.height());
}

QImage embossPathLightMap(const QPainterPath& path, const QSize& size, const EmbossLightParams& params)
{
    if (size.isEmpty())
        return QImage();
    const QColor clear = params.transparentOutside ? QColor(Qt::transparent) : QColor(Qt::white);
    const auto paintPath = [&](QPainter& painter) {
        // A path fills its caches as it is drawn: each band draws a copy of its own (the same
        // elements and flags, unshared by rewriting one element in place).
        QPainterPath own = path;
        if (own.elementCount() > 0)
            own.setElementPositionAt(0, path.elementAt(0).x, path.elementAt(0).y);
        painter.translate(size.width() / 2.0, size.height() / 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, params.transparentOutside ? 255 : 0));
        painter.drawPath(own);
    };
    int c = 1;
    const QSize working = embossWorkingSize(size, &c);
    if (working == size) {
        QImage mask(size, QImage::Format_ARGB32_Premultiplied);
        if (mask.isNull())
            return QImage();
        paintInStrips(mask, clear, paintPath);
        return buildEmbossLightMap(mask, EmbossLightParams(params));
    }
    // Reduced as it is drawn: each band paints the rows of the mask its rows are sampled from
    // (with rows to spare) into a strip of its own and draws that strip reduced, in the place
    // the whole mask would take. The pixels are those of the whole mask drawn reduced.
    QImage reduced(working, QImage::Format_ARGB32_Premultiplied);
    if (reduced.isNull())
        return QImage();
    uchar* bits = reduced.bits();
    const qsizetype stride = reduced.bytesPerLine();
    const int bandRows = 16;
    const double offset = working.height() / 2.0 - size.height() / (2.0 * c);
    const int spare = 2 * c + 2;
    ThreadUtil::runBandsShared((working.height() + bandRows - 1) / bandRows, [&](int first, int last) {
        const int top = first * bandRows, bottom = std::min(working.height(), last * bandRows);
        const int from = std::max(0, int(std::floor((top - offset) * c)) - spare);
        const int to = std::min(size.height(), int(std::ceil((bottom - offset) * c)) + spare);
        if (to <= from)
            return;
        QImage strip(size.width(), to - from, QImage::Format_ARGB32_Premultiplied);
        strip.fill(clear);
        {
            QPainter painter(&strip);
            painter.setRenderHints(SmoothHints);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.translate(0, -from);
            paintPath(painter);
        }
        QImage band(bits + top * stride, working.width(), bottom - top, int(stride), reduced.format());
        band.fill(clear);
        QPainter painter(&band);
        painter.setRenderHints(SmoothHints);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.translate(0, -top);
        painter.translate(working.width() / 2.0, working.height() / 2.0);
        painter.scale(1.0 / c, 1.0 / c);
        painter.translate(-size.width() / 2.0, -size.height() / 2.0);
        painter.drawImage(QPointF(0, from), strip);
    });
    WeightedStepPlan plan(0, 100);
    plan.build({{"prepare", 10}, {"blur", 10}, {"emboss", 10}, {"blend", 10}});
    plan.beginStep("prepare");
    return lightMapOfWorkingMask(reduced, size, c, params, plan);
}

QImage applyEmbossLight(const QImage& image, const QImage& lightMap, int brightness)
{
    if (image.isNull() || image.depth() != 32 || lightMap.isNull())
        return image.copy();
    // The bands read the image and write the shaded pixels: no copy is made first.
    QImage result(image.size(), image.format());
    if (result.isNull())
        return result;
    result.setDotsPerMeterX(image.dotsPerMeterX());
    result.setDotsPerMeterY(image.dotsPerMeterY());
    result.setOffset(image.offset());
    result.setDevicePixelRatio(image.devicePixelRatio());
    for (const QString& key : image.textKeys())
        result.setText(key, image.text(key));
    result.scanLine(0);
    const QImage light = lightMap.format() == QImage::Format_Grayscale8
                                 ? lightMap
                                 : lightMap.convertToFormat(QImage::Format_Grayscale8);
    // The kernel writes every pixel of the result only with a light map to read.
    if (light.isNull())
        return image.copy();
    QVector<int> table = embossBrightnessTable(brightness);
    QVariantMap request;
    request.insert(QStringLiteral("src"), QVariant::fromValue(voidPointer(&light)));
    request.insert(QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(&result)));
    request.insert(QStringLiteral("brightMap"), QVariant::fromValue(static_cast<void*>(table.data())));
    request.insert(QStringLiteral("width"), result.width());
    request.insert(QStringLiteral("from"), QVariant::fromValue(voidPointer(&image)));
    ThreadUtil::runBandsShared(result.height(), [&](int start, int end) {
        QVariantMap band = request;
        band.insert(QStringLiteral("startN"), start);
        band.insert(QStringLiteral("endN"), end);
        imageKernelEmbossLightApply(band);
    });
    return result;
}
