/*
 * Applies gradients to the rows of a band in three ways: painting a gradient over the pixels,
 * recolouring them by brightness through a table, or fading them by an opacity ramp. The gradient
 * objects and the table arrive as addresses in the band map, and a missing one ends the kernel
 * before a row is touched. Settings are read once per band, and forEachRow then hands each row to
 * a lambda that computes its pixels one by one.
 */
#include "editor/kernels/GradientKernels.h"

#include "common/pickers/CoGradientPolyEngine.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QColor>

namespace {

using CoGradientPolyEngine::FilterGradient;
using KernelRows::alpha;
using KernelRows::blue;
using KernelRows::clampToAlpha;
using KernelRows::forEachRow;
using KernelRows::green;
using KernelRows::pointer;
using KernelRows::red;
using KernelRows::sameSizeRowBand;
using KernelRows::truncByte;

int blendMode(const QVariantMap& band)
{
    return ColorUtil::blendModeFromName(band.value(QStringLiteral("blend")).toString());
}

} // namespace

void kernelGradientFill(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* colors = pointer<const FilterGradient>(band, "colorEngine");
    const auto* opacities = pointer<const FilterGradient>(band, "opacityEngine");
    int start, end;
    // start and end hold no value until sameSizeRowBand fills them, so they may be read only past
    // this check.
    if (!colors || !opacities || !sameSizeRowBand(req, band, &start, &end))
        return;
    const int mode = blendMode(band);
    const int percent = band.value(QStringLiteral("alpha")).toInt();
    const int w = req->srcWidth;
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            // The opacity ramp follows the colour renderer's geometry.
            const double t = colors->position(x, y);
            QColor c = colors->colorAt(t);
            // Replaces whatever alpha the colour ramp gave, so opacity comes from the second
            // gradient alone.
            c.setAlpha(opacities->alphaAtPosition(t));
            out[x] = clampToAlpha(ColorUtil::blendPixel(in[x], c.rgba(), mode, percent));
        }
    });
}

void kernelGradientMap(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* table = pointer<const quint32>(band, "color");
    int start, end;
    if (!table || !sameSizeRowBand(req, band, &start, &end))
        return;
    const int mode = blendMode(band);
    const int percent = band.value(QStringLiteral("alpha")).toInt();
    // Mode 0 at 100 percent or more takes the mapped colour as it is and skips the blend call.
    const bool blended = mode != 0 || percent < 100;
    const int w = req->srcWidth;
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const float lum = float(red(p)) * 0.299f + float(green(p)) * 0.587f + float(blue(p)) * 0.114f;
            // The weights add up to 1, so pure green gives 149.685 and entry 149. The mask keeps
            // the index inside 256 entries, which the table must have.
            const int i = int(lum) & 0xff;
            quint32 m = (p & 0xff000000u) | (table[i] & 0x00ffffffu);
            if (blended)
                m = ColorUtil::blendPixel(p, m, mode, percent);
            // With alpha at 255 no channel byte can exceed it, so opaque pixels skip the clamp.
            out[x] = alpha(m) < 255 ? clampToAlpha(m) : m;
        }
    });
}

void kernelGradientOpacity(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* opacities = pointer<const FilterGradient>(band, "opacityEngine");
    int start, end;
    if (!opacities || !sameSizeRowBand(req, band, &start, &end))
        return;
    const double percent = band.value(QStringLiteral("alpha")).toInt() / 100.0;
    const int w = req->srcWidth;
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            // Colour is scaled by the same factor as alpha. Ramp alpha 128 at 50 percent gives
            // about 0.251, which takes a byte of 200 to 50.
            const double f = (opacities->alphaAt(x, y) / 255.0) * percent;
            const quint32 p = in[x];
            // A percent above 100 would carry a byte past 255; bytes stay bytes.
            const int a = truncByte(alpha(p) * f + 0.5);
            out[x] = KernelRows::argbLimited(a, truncByte(red(p) * f + 0.5), truncByte(green(p) * f + 0.5),
                                             truncByte(blue(p) * f + 0.5));
        }
    });
}
