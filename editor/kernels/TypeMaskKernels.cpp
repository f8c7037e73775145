/*
 * Two row-band kernels that read side images handed over as pointers in the band map and write
 * 32-bit output rows. kernelTypeMask lays a colour or tiled pattern, with an optional shadow on
 * top, wherever the mask is low and keeps the source where it is high. kernelTexture shifts each
 * pixel's luminance by how far a tiled texture departs from a neutral level. Both check their
 * inputs first and return without writing when a needed one is absent, then work through
 * forEachRow with absolute image rows, so the side images line up across bands.
 */
#include "editor/kernels/TypeMaskKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>

using namespace KernelRows;

namespace {

// A side image read per pixel as 32-bit; other depths are converted once per band.
QImage asArgb(const QImage& image)
{
    // A null image comes back null, so a caller has to test for it before taking a width or height
    // as a divisor.
    if (image.isNull() || image.depth() == 32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Moves from under towards over by share/255 and cuts the fraction: mix(200, 100, 128) is 100 +
// 50.2, so 150. Share 0 gives under, 255 gives over.
inline int mix(int over, int under, double share)
{
    return int((over - under) * share / 255.0 + under);
}

} // namespace

void kernelTypeMask(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* maskPtr = pointer<const QImage>(band, "mask");
    const auto* patternPtr = pointer<const QImage>(band, "patternImage");
    int start, end;
    // The pattern pointer is required even for a plain colour fill; a null image behind it selects
    // the colour.
    if (!patternPtr || !maskPtr || !rowBand(req, band, &start, &end))
        return;
    const int width = rowWidth(req);
    QImage mask = *maskPtr;
    // Mask rows are read directly up to end - 1, so the mask must cover the band, while the
    // pattern below may be smaller because it repeats.
    if (mask.isNull() || mask.width() < width || mask.height() < end)
        return;
    // These three formats hold one byte per pixel and are read raw; for Indexed8 that byte is the
    // index, not its colour table entry.
    if (mask.format() != QImage::Format_Grayscale8 && mask.format() != QImage::Format_Alpha8 &&
        mask.format() != QImage::Format_Indexed8)
        mask = mask.convertToFormat(QImage::Format_Grayscale8);
    const QImage pattern = asArgb(*patternPtr);
    const auto* shadowPtr = pointer<const QImage>(band, "shadowImage");
    QImage shadow = shadowPtr ? asArgb(*shadowPtr) : QImage();
    // A shadow too small for the band is dropped as a whole and the fill goes on without it.
    if (!shadow.isNull() && (shadow.width() < width || shadow.height() < end))
        shadow = QImage();
    const QColor color = band.value(QStringLiteral("color")).value<QColor>();
    const int alphaParam = band.value(QStringLiteral("alpha")).toInt();
    const bool transparent = band.value(QStringLiteral("transparent")).toBool();
    const bool invert = band.value(QStringLiteral("invert")).toBool();
    const int fillR = color.isValid() ? color.red() : 0, fillG = color.isValid() ? color.green() : 0,
              fillB = color.isValid() ? color.blue() : 0;
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const uchar* maskRow = mask.constScanLine(y);
        const auto* patternRow =
            pattern.isNull() ? nullptr : reinterpret_cast<const quint32*>(pattern.constScanLine(y % pattern.height()));
        const auto* shadowRow = shadow.isNull() ? nullptr : reinterpret_cast<const quint32*>(shadow.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint32 s = in[x];
            int m = maskRow[x];
            if (invert)
                m = 255 - m;
            int a = transparent ? 0 : alphaParam;
            int r = fillR, g = fillG, b = fillB;
            if (patternRow) {
                const quint32 f = patternRow[x % pattern.width()];
                r = red(f);
                g = green(f);
                b = blue(f);
            }
            if (!transparent) {
                // Opacity a is the fill's share over the source. The alpha line comes last because
                // it overwrites a, which the three colour lines still need as the opacity.
                r = mix(r, red(s), a);
                g = mix(g, green(s), a);
                b = mix(b, blue(s), a);
                a = mix(a, alpha(s), a);
            }
            if (shadowRow) {
                const quint32 h = shadowRow[x];
                int sa = alpha(h);
                if (invert)
                    sa = 255 - sa;
                if (sa != 0) {
                    r = mix(red(h), r, sa);
                    g = mix(green(h), g, sa);
                    b = mix(blue(h), b, sa);
                }
                // Without a fill the shadow alone decides the alpha; with no shadow either, a
                // stays 0 and the limits below bring the colours to 0 too.
                if (transparent)
                    a = sa;
            }
            // An opacity outside 0..255 from a caller still ends in a byte.
            a = std::clamp(a, 0, 255);
            // Premultiplied colours may not exceed their alpha, hence the upper limit of a rather
            // than 255.
            r = std::clamp(r, 0, a);
            g = std::clamp(g, 0, a);
            b = std::clamp(b, 0, a);
            // The mask value is the source's share: 255 gives back the source, 0 takes the fill
            // unmixed, and values between blend the two.
            if (m != 0) {
                const int A = mix(alpha(s), a, m);
                out[x] = argbLimited(A, std::clamp(mix(red(s), r, m), 0, 255), std::clamp(mix(green(s), g, m), 0, 255),
                                     std::clamp(mix(blue(s), b, m), 0, 255));
            } else {
                out[x] = argb(a, r, g, b);
            }
        }
    });
}

void kernelTexture(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* texturePtr = pointer<const QImage>(band, "image");
    int start, end;
    if (!texturePtr || texturePtr->isNull() || !rowBand(req, band, &start, &end))
        return;
    const QImage texture = asArgb(*texturePtr);
    const int base = band.value(QStringLiteral("base")).toInt();
    const float amount = float(band.value(QStringLiteral("amount")).toInt());
    const int width = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const auto* textureRow = reinterpret_cast<const quint32*>(texture.constScanLine(y % texture.height()));
        for (int x = 0; x < width; ++x) {
            const quint32 s = in[x];
            // Only the red channel of the texture is read as its level.
            const int w = red(textureRow[x % texture.width()]);
            // A neutral level of 0 has no scale to measure against: the pixel stays as it is.
            if (w == base || base == 0) {
                out[x] = clampToAlpha(s);
                continue;
            }
            const float l = 0.3f * red(s) + 0.59f * green(s) + 0.11f * blue(s);
            // The relative departure from base scales the luminance: base 128, level 192, amount
            // 50 and l = 100 give 0.5 * 0.5 * 100 + 100 = 125. A level below base darkens instead.
            const float lifted = amount / 100.0f * float(w - base) / float(base) * l + l;
            const int L = roundByte(lifted);
            int r = red(s), g = green(s), b = blue(s);
            ColorUtil::setLum(r, g, b, L);
            out[x] = argbLimited(alpha(s), std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    });
}
