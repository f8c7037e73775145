/*
 * Corrects a band of rows with one stage of a lensfun modifier, chosen by the band's "func" text.
 * The vignetting stage rescales pixels already in the destination, while the other two ask lensfun
 * where each output pixel comes from and resample the source there with a Lanczos filter. The
 * modifier is borrowed from the band, and an unknown stage, a null modifier or an empty source
 * ends the call before a pixel is written.
 */
#include "editor/kernels/LensfunKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/LanczosSampling.h"
#include "editor/kernels/KernelRows.h"

#include <lensfun.h>

#include <vector>

namespace {

enum class Stage { None, Vignetting, Distortion, Geometry };

Stage stageOf(const QString& func)
{
    if (func == QLatin1String("vignetting"))
        return Stage::Vignetting;
    if (func == QLatin1String("distortion"))
        return Stage::Distortion;
    if (func == QLatin1String("geometry"))
        return Stage::Geometry;
    return Stage::None;
}

// A wild profile can answer coordinates far outside (or not a number); the samplers fold
// anything near the picture, so these only need to stay where a float converts to an int.
inline float tame(float v)
{
    constexpr float limit = 1.0e6f;
    // Written as a negation because a NaN fails the comparison: it lands here and becomes -1000000
    // instead of reaching an int conversion, whose result would be undefined.
    if (!(v > -limit))
        return -limit;
    return v < limit ? v : limit;
}

} // namespace

void kernelLensfun(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const Stage stage = stageOf(band.value(QStringLiteral("func")).toString());
    const auto* modifier = KernelRows::pointer<const lfModifier>(band, "modifier");
    int start = 0, end = 0;
    if (stage == Stage::None || !modifier || !KernelRows::rowBand(req, band, &start, &end) || req->srcWidth <= 0)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const int columns = KernelRows::rowWidth(req);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    const auto* srcBytes = reinterpret_cast<const uchar*>(req->srcBits);
    // Distortion needs an x and y for each of red, green and blue, so six floats a pixel; geometry
    // needs one pair and vignetting none. A row of 100 pixels takes 600 or 200 floats, and the
    // buffer is reused from row to row.
    std::vector<float> coords(stage == Stage::Distortion ? size_t(columns) * 6
                                                         : stage == Stage::Geometry ? size_t(columns) * 2 : 0);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        switch (stage) {
        case Stage::Vignetting:
            modifier->ApplyColorModification(out, 0.0f, float(y), columns, 1,
                                             LF_CR_4(BLUE, GREEN, RED, UNKNOWN), columns * 4);
            // Brightening may lift a colour of a translucent pixel above its alpha.
            for (int x = 0; x < columns; ++x)
                out[x] = KernelRows::clampToAlpha(out[x]);
            break;
        case Stage::Distortion:
            // A false answer means there are no coordinates to follow, so the row is left alone
            // rather than sampled from stale ones.
            if (!modifier->ApplySubpixelDistortion(0.0f, float(y), columns, 1, coords.data()))
                break;
            for (int x = 0; x < columns; ++x) {
                const float* c = coords.data() + size_t(x) * 6;
                // Blue's position is kept in variables because alpha, which has no coordinates of
                // its own, is sampled there too.
                const float bx = tame(c[4]), by = tame(c[5]);
                const int r = sampleLanczos8(srcBytes, w, h, 4, tame(c[0]), tame(c[1]), 2);
                const int g = sampleLanczos8(srcBytes, w, h, 4, tame(c[2]), tame(c[3]), 1);
                const int b = sampleLanczos8(srcBytes, w, h, 4, bx, by, 0);
                const int a = sampleLanczos8(srcBytes, w, h, 4, bx, by, 3);
                // The channels come from different places, so a colour may pass the alpha.
                out[x] = KernelRows::argbLimited(a, r, g, b);
            }
            break;
        case Stage::Geometry:
            if (!modifier->ApplyGeometryDistortion(0.0f, float(y), columns, 1, coords.data()))
                break;
            for (int x = 0; x < columns; ++x) {
                const float* c = coords.data() + size_t(x) * 2;
                out[x] = KernelRows::clampToAlpha(sampleLanczosArgb(src, w, h, tame(c[0]), tame(c[1])));
            }
            break;
        case Stage::None:
            break;
        }
    });
}
