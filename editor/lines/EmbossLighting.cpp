/*
 * Turns the alpha of an image into a grey light map and shades another image with such a map.
 * buildEmbossLightMap() shrinks a large mask, blurs its alpha into a field of float heights,
 * lights that field, blends the light into a copy of the mask and scales it back up.
 * embossPathLightMap() feeds it a filled path, and applyEmbossLight() uses a map through a
 * brightness table. The blur, blend and shading kernels get raw pointers in a QVariantMap, so the
 * buffers behind them must stay alive and in place until the kernel call returns.
 */
#include "editor/lines/EmbossLighting.h"

#include "editor/filter/ImageUtil.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/lines/FELighting.h"
#include "imageworker/ThreadUtil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

// Non-finite input falls back to 0 and a negative depth is raised to 0, so the blur length derived
// from it stays usable.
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
    // Input is held to -1000..1000, beyond the nominal 100, where the table saturates: 1000 gives
    // 255 in every entry and -1000 gives 0. At 50, c is 96 and entry 128 becomes 159 * 128 / 255 +
    // 96, rounded to 176. At -100, c is -192 and entry 255 becomes 63.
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

// Draws source into target with their centres on one another, scaled by factor.
void drawCentred(QImage& target, const QImage& source, double factor)
{
    QPainter painter(&target);
    painter.setRenderHints(SmoothHints);
    // Source mode replaces the target's pixels, alpha included, instead of blending with its fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    // Read from the last call upwards: the source's centre moves to the origin, is scaled there
    // and then goes to the target's centre. In another order the scaling would shift the image.
    painter.translate(target.width() / 2.0, target.height() / 2.0);
    painter.scale(factor, factor);
    painter.translate(-source.width() / 2.0, -source.height() / 2.0);
    painter.drawImage(0, 0, source);
}

// Drops const only because the request map carries plain void pointers; it is used for the "src"
// entries.
void* voidPointer(const void* p)
{
    return const_cast<void*>(p);
}

} // namespace

// Doubles the factor until one side is at most 720, always dividing the original size so rounding
// does not add up. For 3000x2000, factor 2 gives 1502x1000 and factor 4 gives 752x500, which ends
// the loop. A 5000x600 image keeps its full size, as one short side is enough.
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
        // The fill remains visible where the scaled mask does not reach: 3000 pixels at factor 4
        // cover 750 of 752 columns. Its alpha must agree with the outside height of 0 or 255
        // passed to the blur below.
        reduced.fill(params.transparentOutside ? QColor(Qt::transparent) : QColor(Qt::white));
        drawCentred(reduced, mask, 1.0 / c);
        mask = reduced;
    }
    QImage target = mask.copy();

    plan.beginStep("blur");
    // Lengths are given in full-size pixels, so they shrink with the mask: 20 at factor 4 becomes
    // 5.
    const double length = params.length / c;
    QByteArray heights = blurredAlphaHeights(mask, length, params.transparentOutside ? 0 : 255);

    plan.beginStep("emboss");
    // Softness lowers the relief as a percentage: with length 5 and softness 25 the last argument
    // is 3.75, and at 100 it is 0.
    computeLighting(heights, working, params.angle, params.altitude, (100 - params.softness) * length / 100);

    plan.beginStep("blend");
    blendEmbossLight(target, heights, params);

    QImage result(w, h, QImage::Format_Grayscale8);
    // A new QImage has undefined pixels, so it is cleared before drawing.
    result.fill(0);
    drawCentred(result, target, c);
    return result;
}

// Gives one float per pixel, row after row without gaps, or an empty array for an empty image or
// one not 32 bits deep. The whole part of the radius goes to the box blur and the fraction to
// blurImage(): 2.6 splits into 2 and 0.6, with a border of 4 cells on each side.
QByteArray blurredAlphaHeights(const QImage& image, double radius, int outside)
{
    const int w = image.width(), h = image.height();
    if (w <= 0 || h <= 0 || image.depth() != 32)
        return QByteArray();
    if (!std::isfinite(radius) || radius < 0)
        radius = 0;
    // A pad whose buffers could not be addressed gives no heights (and so no relief).
    const double padLimit = std::floor(radius + 0.5) + 1;
    // Computed in double, since the product could overflow an int; the int casts below rely on
    // this limit.
    if ((w + 2 * padLimit) * (h + 2 * padLimit) * 4 > double(std::numeric_limits<int>::max()))
        return QByteArray();
    WeightedStepPlan plan(0, 100);
    plan.build({{"blurshadow", 10}, {"mirror", 10}, {"boxblur", 10}, {"result", 10}});

    const int pad = int(padLimit);
    const qint64 paddedWidth = qint64(w) + 2 * pad, paddedHeight = qint64(h) + 2 * pad;
    QByteArray first(int(paddedWidth * paddedHeight * 4), '\0');
    QByteArray second(first.size(), '\0');

    plan.beginStep("blurshadow");
    const unsigned int box = unsigned(radius);
    QImage copy = image.copy();
    if (radius - box > 0)
        blurImage(copy, float(radius - box));

    plan.beginStep("mirror");
    auto* cells = reinterpret_cast<float*>(first.data());
    const float v = float(outside);
    // The border also gets the outside value, so the blur near the image edge mixes with that
    // value rather than with zeros.
    std::fill(cells, cells + paddedWidth * paddedHeight, v);
    for (int y = 0; y < h; ++y) {
        const uchar* row = copy.constScanLine(y);
        float* out = cells + (y + pad) * paddedWidth + pad;
        // Alpha is the fourth byte of each pixel in memory.
        for (int x = 0; x < w; ++x)
            out[x] = float(row[x * 4 + 3]);
    }

    plan.beginStep("boxblur");
    if (box != 0)
        boxBlurThreePass(first, second, box, box, int(paddedWidth * 4), QSize(int(paddedWidth), int(paddedHeight)));

    plan.beginStep("result");
    QByteArray heights(int(qint64(w) * h * 4), '\0');
    auto* dst = reinterpret_cast<float*>(heights.data());
    const auto* padded = reinterpret_cast<const float*>(first.constData());
    // Copies only the inner w by h cells, leaving the border behind.
    for (int y = 0; y < h; ++y)
        std::copy_n(padded + (y + pad) * paddedWidth + pad, w, dst + qint64(y) * w);
    return heights;
}

// Blurs three times along each axis with a non-zero box, which comes close to a Gaussian. The
// result always ends up in buffer; scratch is overwritten.
void boxBlurThreePass(QByteArray& buffer, QByteArray& scratch, unsigned int boxX, unsigned int boxY, int lineStride,
                      const QSize& size)
{
    if (scratch.size() < buffer.size())
        scratch.resize(buffer.size());
    QByteArray* src = &buffer;
    QByteArray* dst = &scratch;
    // Keeps left + right equal to box in each pass. For k = 5 it is 2 + 3 throughout. For k = 4 it
    // is 1 + 3, then 2 + 2, then 2 + 3 with box 5, so the off-centre passes do not add up to a
    // shift. Some passes set only part of the values and rely on those left by the pass before.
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
            runBoxBlurPass(*src, *dst, boxH, left, right, 4, lineStride, size.width(), size.height());
            std::swap(src, dst);
        }
        if (boxY != 0) {
            extents(pass, boxY, up, down, boxV);
            // The vertical pass swaps the roles: neighbouring cells lie one row apart, lines lie
            // one float apart, and width and height change places.
            runBoxBlurPass(*src, *dst, boxV, up, down, lineStride, 4, size.height(), size.width());
            std::swap(src, dst);
        }
    }
    // With both axes there are six swaps and the result is already in buffer; with one axis there
    // are three and it sits in scratch.
    if (src != &buffer)
        std::memcpy(buffer.data(), src->constData(), size_t(buffer.size()));
}

// Strides are in bytes. The next pass reads destination as soon as this returns, so the kernel
// must have finished by then.
void runBoxBlurPass(const QByteArray& source, QByteArray& destination, unsigned int box, int left, int right,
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
    ThreadUtil::runImageKernel(QStringLiteral("EmbossBoxblur"), request, effectHeight);
}

void blendEmbossLight(QImage& target, const QByteArray& heights, const EmbossLightParams& params)
{
    // The bands write rows through scanLine(): detach once here, not once per band.
    target.scanLine(0);
    // Needs one float per pixel; a null target or too few heights leaves the target as it was.
    if (target.isNull() || heights.size() / 4 < qint64(target.width()) * target.height())
        return;
    QVariantMap request;
    request.insert(QStringLiteral("src"), QVariant::fromValue(voidPointer(heights.constData())));
    // Passes the QImage object itself, not its pixels as the box blur does.
    request.insert(QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(&target)));
    request.insert(QStringLiteral("width"), target.width());
    request.insert(QStringLiteral("shadow"), uint(params.shadowColor.rgb()));
    request.insert(QStringLiteral("highlight"), uint(params.highlightColor.rgb()));
    request.insert(QStringLiteral("lightOnly"), params.lightOnly);
    ThreadUtil::runImageKernel(QStringLiteral("EmbossBlend"), request, target.height());
}

QImage embossPathLightMap(const QPainterPath& path, const QSize& size, const EmbossLightParams& params)
{
    if (size.isEmpty())
        return QImage();
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(params.transparentOutside ? QColor(Qt::transparent) : QColor(Qt::white));
    {
        // The inner scope ends the painter before the mask is read.
        QPainter painter(&mask);
        painter.setRenderHints(SmoothHints);
        // Needed when the outside is opaque: the brush then has alpha 0 and must cut a hole, while
        // normal blending would draw nothing.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        // The path's origin is placed at the centre of the image, so its coordinates are relative
        // to that point.
        painter.translate(size.width() / 2.0, size.height() / 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, params.transparentOutside ? 255 : 0));
        painter.drawPath(path);
    }
    return buildEmbossLightMap(mask, EmbossLightParams(params));
}

QImage applyEmbossLight(const QImage& image, const QImage& lightMap, int brightness)
{
    QImage result = image.copy();
    // Only 32-bit images are shaded; otherwise, or without a map, the caller gets an unchanged
    // copy.
    if (result.isNull() || result.depth() != 32 || lightMap.isNull())
        return result;
    result.scanLine(0);
    // The named local keeps a converted map alive while the kernel works through its address.
    const QImage light = lightMap.format() == QImage::Format_Grayscale8
                                 ? lightMap
                                 : lightMap.convertToFormat(QImage::Format_Grayscale8);
    QVector<int> table = embossBrightnessTable(brightness);
    QVariantMap request;
    request.insert(QStringLiteral("src"), QVariant::fromValue(voidPointer(&light)));
    request.insert(QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(&result)));
    request.insert(QStringLiteral("brightMap"), QVariant::fromValue(static_cast<void*>(table.data())));
    request.insert(QStringLiteral("width"), result.width());
    ThreadUtil::runImageKernel(QStringLiteral("EmbossLightApply"), request, result.height());
    return result;
}
