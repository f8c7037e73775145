/*
 * Rebuilds each pixel's colour from percentage weights of its red, green and blue plus a constant,
 * keeping its alpha. The weights are read from the band once, then forEachRow runs the row
 * function, which either mixes three channels separately or computes one grey for all three.
 */
#include "editor/kernels/ChannelMixerKernels.h"

#include "editor/kernels/KernelRows.h"

using namespace KernelRows;

namespace {

// A missing key reads as 0, so that weight or constant drops out.
int percent(const QVariantMap& band, const char* key)
{
    return band.value(QLatin1String(key)).toInt();
}

// One output channel: the weighted sum is exact in 64 bits, so no percentage can overflow it.
int mixed(int r, int g, int b, int pr, int pg, int pb, int constant)
{
    const qint64 sum = qint64(r) * pr + qint64(g) * pg + qint64(b) * pb;
    // A constant of 100 adds a full 255. For 200, 100, 50 with weights 50, 50, 0 and constant 10:
    // 150 + 25.5, truncated to 175.
    return truncByte(std::trunc(double(sum) * 0.01 + constant * 255.0 / 100.0));
}

} // namespace

void kernelChannelMixer(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    // The first letter names the output channel, the second the input.
    const int rr = percent(band, "rr"), rg = percent(band, "rg"), rb = percent(band, "rb");
    const int gr = percent(band, "gr"), gg = percent(band, "gg"), gb = percent(band, "gb");
    const int br = percent(band, "br"), bg = percent(band, "bg"), bb = percent(band, "bb");
    const int cr = percent(band, "cr"), cg = percent(band, "cg"), cb = percent(band, "cb");
    // Held as double, so the products below cannot overflow an int.
    const double mr = percent(band, "mr"), mg = percent(band, "mg"), mb = percent(band, "mb");
    const double cm = percent(band, "cm");
    const bool mono = band.value(QStringLiteral("mono")).toBool();
    const int w = rowWidth(req);
    forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const int r = red(p), g = green(p), b = blue(p), a = alpha(p);
            if (mono) {
                const int v = truncByte(std::trunc(mg * g / 100.0 + mr * r / 100.0 + mb * b / 100.0 + cm * 255.0 / 100.0));
                out[x] = argbLimited(a, v, v, v);
            } else {
                out[x] = argbLimited(a, mixed(r, g, b, rr, rg, rb, cr), mixed(r, g, b, gr, gg, gb, cg),
                                     mixed(r, g, b, br, bg, bb, cb));
            }
        }
    });
}
