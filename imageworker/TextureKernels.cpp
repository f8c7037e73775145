/*
 * Both kernels share one row loop, differing only in how dark pixels are brightened. It takes
 * pointers, sizes and the row range from the band map, turns the texture into a 32-bit layout if
 * needed, and adds one common offset to a pixel's three colour channels. Only rows from startN up
 * to endN are written, so bands with separate ranges can share src and dst.
 */
#include "imageworker/TextureKernels.h"

#include "imageworker/ImagePointer.h"

#include <QImage>

#include <algorithm>
#include <cmath>

namespace {

void textureRows(const QVariantMap& band, bool headroomForDark)
{
    const auto* src = variantPointer<const quint32>(band.value(QStringLiteral("src")));
    auto* dst = variantPointer<quint32>(band.value(QStringLiteral("dst")));
    const QImage* texture = imagePointerValue(band.value(QStringLiteral("image")));
    const int width = band.value(QStringLiteral("width")).toInt();
    const int base = band.value(QStringLiteral("base")).toInt();
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const int start = band.value(QStringLiteral("startN")).toInt();
    const int end = band.value(QStringLiteral("endN")).toInt();
    // base 0 has no scale to deviate from.
    if (!src || !dst || !texture || texture->isNull() || width <= 0 || base <= 0)
        return;
    // Red sits in the same byte in these three formats, so qRed can read their scan lines
    // directly.
    const QImage tex = texture->format() == QImage::Format_ARGB32 || texture->format() == QImage::Format_RGB32 ||
                               texture->format() == QImage::Format_ARGB32_Premultiplied
                           ? *texture
                           : texture->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Rows below the texture leave dst as it was, while columns to its right are copied from src.
    const int rows = std::min(end, tex.height());
    const int columns = std::min(width, tex.width());
    // Single precision throughout, the weighted sum aside.
    const float scale = float(amount) / (float(base) * 100.0f);
    for (int y = std::max(0, start); y < rows; ++y) {
        const auto* texRow = reinterpret_cast<const QRgb*>(tex.constScanLine(y));
        const quint32* in = src + qint64(y) * width;
        quint32* out = dst + qint64(y) * width;
        for (int x = 0; x < columns; ++x) {
            const quint32 pixel = in[x];
            const int alpha = int(pixel >> 24);
            const int t = qRed(texRow[x]);
            if (alpha == 0 || t == base) {
                out[x] = pixel;
                continue;
            }
            const int r = int((pixel >> 16) & 0xff);
            const int g = int((pixel >> 8) & 0xff);
            const int b = int(pixel & 0xff);
            const float lightness = float(0.59 * g + 0.3 * r + 0.11 * b);
            // With base 128, amount 100 and t 160, e is 0.25. An opaque grey of 55 then gains (255
            // - 55) * 0.25 = 50 with headroom, or 55 * 0.25, rounded to 14, without.
            const float e = scale * float(t - base);
            // Dark pixels brighten by their distance from white, or they would barely move.
            const int delta = qRound((headroomForDark && lightness < 128 && e > 0 ? 255 - lightness : lightness) * e);
            // A premultiplied channel must not exceed its alpha, hence alpha and not 255 as the
            // upper bound.
            const auto channel = [&](int c) { return quint32(std::clamp(c + delta, 0, alpha)); };
            out[x] = (quint32(alpha) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
        }
        for (int x = columns; x < width; ++x)
            out[x] = in[x];
    }
}

} // namespace

void imageKernelTexture(const QVariantMap& band)
{
    textureRows(band, true);
}

void imageKernelTextureOther(const QVariantMap& band)
{
    textureRows(band, false);
}
