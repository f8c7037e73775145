/*
 * Carries out the band steps of a local Laplacian tone mapper on planes of floats, from log
 * luminance through pyramid levels back to 32-bit pixels. Each kernel takes raw pointers and sizes
 * from its band, returns without writing when a check on them fails, and then works through its
 * rows. Bands share the planes without a lock, so their row ranges must not overlap; just the log
 * luminance extremes are merged under the worker's mutex. Reduction, expansion and interpolation
 * combine with what the destination holds, so it must be filled beforehand.
 */
#include "editor/kernels/LaplacianKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/KernelRows.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace {

using KernelRows::bandInt;
using KernelRows::bandFloat;
using KernelRows::itemBand;
using KernelRows::forEachItem;

using KernelRows::pointer;
using Combine = float (*)(float, float);

// A reduction from sw x sh to w x h is only defined for the halved sizes of a pyramid.
bool halvedSize(int fine, int coarse)
{
    // Fine sizes 9 and 10 both go with coarse 5. Two coarse samples at least keep the first and
    // last column distinct.
    return coarse >= 2 && (fine == 2 * coarse - 1 || fine == 2 * coarse);
}

// Stores ln((20 R + 40 G + B) / 61), with R, G and B looked up in expbuf by channel byte. The
// caller must set maxval and minval before the first band, which only widens them.
void kernelLogLuminance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* dst = pointer<float>(band, "dst");
    const float* expbuf = pointer<float>(band, "expbuf");
    double* maxval = pointer<double>(band, "maxval");
    double* minval = pointer<double>(band, "minval");
    const int start = std::max(0, bandInt(band, "startY"));
    const int end = std::min(bandInt(band, "endY"), req->srcHeight);
    if (!dst || !expbuf || !maxval || !minval || !req->srcBits || req->srcWidth <= 0 || start >= end)
        return;
    const int w = req->srcWidth;
    // The top of the range starts at 0, so it is never below 0.
    double hi = 0, lo = DBL_MAX;
    forEachItem(start, end, worker, req, [&](int y) {
        const auto* in = reinterpret_cast<const quint32*>(req->srcBits + qsizetype(y) * req->srcBytesPerLine);
        float* out = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const quint32 p = in[x];
            const double sum = 40.0 * double(expbuf[KernelRows::green(p)]) + double(expbuf[KernelRows::blue(p)]) +
                               20.0 * double(expbuf[KernelRows::red(p)]);
            // The weights add up to 61 and ln 61 is about 4.11087, so a grey pixel with table
            // entry v gives ln v. The sum must be above 0 for a finite result.
            const double l = std::log(sum) - 4.11087386417;
            out[x] = float(l);
            hi = std::max(hi, l);
            lo = std::min(lo, l);
        }
    });
    // One merge a band keeps the lock out of the pixel loop; bands may finish in any order.
    QMutexLocker lock(worker->sharedMutex());
    *maxval = std::max(*maxval, hi);
    *minval = std::min(*minval, lo);
}

// Item n writes destination row n + 1; rows 0 and height - 1 are the caller's.
void kernelDownsample(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const float* f = pointer<float>(band, "filter");
    const int w = bandInt(band, "width"), h = bandInt(band, "height");
    const int sw = bandInt(band, "swidth"), sh = bandInt(band, "sheight");
    int start = 0, end = 0;
    // Row y reads source rows 2y - 2 to 2y + 2. For h = 5 and sh = 9 the last item is y = 3 with
    // rows 4 to 8, just inside the source.
    if (!src || !dst || !f || !halvedSize(sw, w) || !halvedSize(sh, h) || !itemBand(band, h - 2, &start, &end))
        return;
    const bool oddWidth = sw % 2 == 1;
    // The last column reads from source column 2w - 4 on: for w = 5 that is columns 6 to 8 of 9,
    // or 6 to 9 of 10. The divisor restores a constant plane when the remaining taps sum to 0.7 or
    // 0.95.
    const int lastTaps = oddWidth ? 3 : 4;
    const float lastDivisor = oddWidth ? 0.7f : 0.95f;
    forEachItem(start, end, worker, req, [&](int n) {
        const int y = n + 1;
        const float* rows[5];
        for (int j = 0; j < 5; ++j)
            rows[j] = src + qsizetype(2 * y + j - 2) * sw;
        float* out = dst + qsizetype(y) * w;
        float sum = 0;
        for (int j = 0; j < 5; ++j)
            for (int i = 2; i < 5; ++i)
                sum += f[j * 5 + i] * rows[j][i - 2];
        // The edge columns divide what was there as well.
        out[0] = (out[0] + sum) / 0.7f;
        for (int x = 1; x < w - 1; ++x) {
            const int base = 2 * x - 2;
            sum = 0;
            for (int j = 0; j < 5; ++j) {
                const float* s = rows[j] + base;
                const float* fj = f + j * 5;
                sum += fj[0] * s[0] + fj[1] * s[1] + fj[2] * s[2] + fj[3] * s[3] + fj[4] * s[4];
            }
            // Adds to the old value, so dst must be zero beforehand to end up with the reduction
            // alone.
            out[x] += sum;
        }
        const int base = 2 * (w - 1) - 2;
        sum = 0;
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < lastTaps; ++i)
                sum += f[j * 5 + i] * rows[j][base + i];
        out[w - 1] = (out[w - 1] + sum) / lastDivisor;
    });
}

// Pass 0, item k: fine row 2k + 1; any other pass, item k: fine row 2(k + 1). The first, the
// last even and (for an even height) the last row are the caller's.
void kernelUpsample(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const float* f = pointer<float>(band, "filter");
    // Joins the old value (first argument) with the expanded one (second). Bands may call it at
    // the same time, so it must not change shared state.
    const auto algebra = reinterpret_cast<Combine>(band.value(QStringLiteral("algebra")).value<void*>());
    const int w = bandInt(band, "width"), h = bandInt(band, "height");
    const int sw = bandInt(band, "swidth"), sh = bandInt(band, "sheight");
    const int pass = bandInt(band, "pass") == 0 ? 0 : 1;
    // For sh = 5 and h = 9 pass 0 writes rows 1, 3, 5, 7 and the other pass rows 2, 4, 6, so
    // neither depends on the other.
    const int count = pass == 0 ? sh - 1 : sh - 2;
    int start = 0, end = 0;
    if (!src || !dst || !f || !algebra || !halvedSize(w, sw) || !halvedSize(h, sh) ||
        !itemBand(band, count, &start, &end))
        return;
    const int lastEven = 2 * (sw - 1);
    const bool evenWidth = w == 2 * sw;
    forEachItem(start, end, worker, req, [&](int k) {
        const int y = pass == 0 ? 2 * k + 1 : 2 * (k + 1);
        const int taps = pass == 0 ? 2 : 3;
        // Row r of the coarse plane weighs filter row y - 2r + 2.
        const float* rows[3];
        const float* weights[3];
        for (int t = 0; t < taps; ++t) {
            const int r = k + t;
            rows[t] = src + qsizetype(r) * sw;
            weights[t] = f + (y - 2 * r + 2) * 5;
        }
        // Sum over the coarse columns [c0, c1] of fine column x.
        auto weighted = [&](int x, int c0, int c1) {
            float sum = 0;
            for (int t = 0; t < taps; ++t)
                for (int c = c0; c <= c1; ++c)
                    sum += weights[t][x - 2 * c + 2] * rows[t][c];
            return sum;
        };
        float* out = dst + qsizetype(y) * w;
        // The factors 1 / 0.225, 4 and 8 make up for the differing number of taps: a constant
        // plane keeps its value when the taps used sum to 0.225, 0.25 and 0.125.
        out[0] = algebra(out[0], weighted(0, 0, 1) / 0.225f);
        for (int x = 1; x < lastEven; ++x) {
            const int m = x >> 1;
            // x = 5 takes coarse columns 2 and 3 through filter columns 3 and 1; x = 4 takes 1 to
            // 3 through filter columns 4, 2 and 0.
            const float v = (x & 1) ? weighted(x, m, m + 1) : weighted(x, m - 1, m + 1);
            out[x] = algebra(out[x], 4.0f * v);
        }
        out[lastEven] = algebra(out[lastEven], weighted(lastEven, sw - 2, sw - 1) / 0.225f);
        if (evenWidth)
            out[w - 1] = algebra(out[w - 1], 8.0f * weighted(w - 1, sw - 1, sw - 1));
    });
}

// Bends luminance around ref: differences up to sigma follow a power curve, and larger ones have
// their excess over sigma scaled by beta. sigma must be above 0, as it divides.
void kernelRemapLuminance(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const int w = bandInt(band, "width");
    int start = 0, end = 0;
    // No height is given, so the band's own range must lie within both planes.
    if (!src || !dst || w <= 0 || !itemBand(band, INT_MAX, &start, &end))
        return;
    const float ref = bandFloat(band, "ref");
    const float alpha = bandFloat(band, "alpha");
    const float beta = bandFloat(band, "beta");
    const float sigma = bandFloat(band, "sigma");
    forEachItem(start, end, worker, req, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            const float d = src[i] - ref;
            const float a = std::fabs(d);
            const float s = d > 0.0f ? 1.0f : (d < 0.0f ? -1.0f : 0.0f);
            if (a > sigma) {
                // With sigma 0.4 and beta 0.5 a difference of 1.0 becomes 0.6 * 0.5 + 0.4 = 0.7.
                // At a = sigma both branches give sigma, so there is no jump.
                dst[i] = ref + s * ((a - sigma) * beta + sigma);
                continue;
            }
            // Below 0.01 the difference stays linear, from 0.02 it follows the power curve, and
            // tau blends the two in between.
            float D = std::min(100.0f * a - 1.0f, 1.0f);
            if (!(D > 0.0f))
                D = 0.0f;
            // A difference of 0.015 gives D = 0.5 and tau = 0.25 * 2.25 = 0.5625. tau is flat at
            // both ends, so the blend has no kink. For alpha below 1 the bare power curve would be
            // infinitely steep at 0.
            const float tau = D * D * (D - 2.0f) * (D - 2.0f);
            const float q = a / sigma;
            dst[i] = ref + s * sigma * (tau * std::pow(q, alpha) + (1.0f - tau) * q);
        }
    });
}

// Adds one reference level's share to dst. Calls for other references on the same rows must not
// overlap in time, since the addition takes no lock.
void kernelInterpolate(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* gaussian = pointer<float>(band, "src_gaussian");
    const float* laplacian = pointer<float>(band, "src_laplacian");
    float* dst = pointer<float>(band, "dst");
    const int w = bandInt(band, "width"), h = bandInt(band, "height");
    int start = 0, end = 0;
    if (!gaussian || !laplacian || !dst || w <= 0 || !itemBand(band, h, &start, &end))
        return;
    const float ref = bandFloat(band, "ref");
    const float step = bandFloat(band, "ref_step");
    const float inverse = 1.0f / step;
    forEachItem(start, end, worker, req, [&](int y) {
        const qsizetype o = qsizetype(y) * w;
        for (qsizetype i = o; i < o + w; ++i) {
            const float d = std::fabs(gaussian[i] - ref);
            // The weight falls from 1 at ref to 0 one step away. With step 0.25 a value of 0.3
            // gets 0.8 from ref 0.25 and 0.2 from ref 0.5, together 1.
            if (step > d)
                dst[i] += (1.0f - d * inverse) * laplacian[i];
        }
    });
}

// Turns log values into linear ones in place, so it must pass over a row just once. ln 2 with
// lummax 4 and exponent 0.5 becomes 0.5^0.5, about 0.707.
void kernelPostprocess(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* dst = pointer<float>(band, "dst");
    const int w = bandInt(band, "width"), h = bandInt(band, "height");
    int start = 0, end = 0;
    if (!dst || w <= 0 || !itemBand(band, h, &start, &end))
        return;
    const double scale = 1.0 / band.value(QStringLiteral("lummax")).toDouble();
    const double exponent = band.value(QStringLiteral("exponent")).toDouble();
    forEachItem(start, end, worker, req, [&](int y) {
        float* row = dst + qsizetype(y) * w;
        for (int x = 0; x < w; ++x)
            row[x] = float(std::pow(std::max(double(std::exp(row[x])) * scale, 0.0), exponent));
    });
}

// Multiplies the linear channels by new over old luminance, which keeps their proportions until a
// channel is cut at 1, then applies gamma. lumsrc has rows of srcWidth floats.
void kernelResult(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* buf = pointer<float>(band, "buf");
    const float* lumsrc = pointer<float>(band, "lumsrc");
    int start = 0, end = 0;
    if (!buf || !lumsrc || !KernelRows::rows(req, band, true, &start, &end) || req->srcWidth != req->dstWidth)
        return;
    const double gamma = bandFloat(band, "gamma");
    const bool preserve = band.value(QStringLiteral("preserve_color")).toBool();
    const int w = req->srcWidth;
    forEachItem(start, end, worker, req, [&](int y) {
        const auto* in = reinterpret_cast<const quint32*>(req->srcBits + qsizetype(y) * req->srcBytesPerLine);
        auto* out = reinterpret_cast<quint32*>(req->dstBits + qsizetype(y) * req->dstBytesPerLine);
        const float* lum = lumsrc + qsizetype(y) * w;
        for (int x = 0; x < w; ++x) {
            const quint32 s = in[x];
            const int sr = KernelRows::red(s), sg = KernelRows::green(s), sb = KernelRows::blue(s);
            const int a = KernelRows::alpha(s);
            const double u = buf[sr], v = buf[sg], lb = buf[sb];
            // 0.0163934426 is 1 / 61, which matches the weights and scale of the log luminance.
            const double ratio = double(lum[x]) / ((40.0 * v + lb + 20.0 * u) * 0.0163934426);
            auto channel = [&](double linear) {
                double t = ratio * linear;
                // With a luminance of 0 the ratio times 0 is NaN; the negated test turns that into
                // 0 too.
                if (!(t > 0.0))
                    t = 0.0;
                else if (t > 1.0)
                    t = 1.0;
                return KernelRows::truncByte(std::pow(t, gamma) * 255.0);
            };
            int r = channel(u), g = channel(v), bl = channel(lb);
            if (preserve) {
                // The toned colour only supplies the target luminance here; setLum then starts
                // from the source bytes.
                const int target = ColorUtil::luminance(r, g, bl);
                r = sr, g = sg, bl = sb;
                ColorUtil::setLum(r, g, bl, target);
            }
            out[x] = KernelRows::argbLimited(a, std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(bl, 0, 255));
        }
    });
}

} // namespace

void registerLaplacianKernels(QHash<QString, FilterKernelEntry>& kernels)
{
    const struct {
        const char* name;
        FilterKernel kernel;
    } table[] = {
        {"LaplacianLogLuminance", kernelLogLuminance},
        {"LaplacianDownsample", kernelDownsample},
        {"LaplacianUpsample", kernelUpsample},
        {"LaplacianRemapLuminance", kernelRemapLuminance},
        {"LaplacianInterpolate", kernelInterpolate},
        {"LaplacianPostprocess", kernelPostprocess},
        {"LaplacianResult", kernelResult},
    };
    for (const auto& row : table)
        kernels.insert(QString::fromLatin1(row.name), FilterKernelEntry{row.kernel, false});
}
