/*
 * Resamples 32-bit pixels, alpha in the top byte, from the request's source into destination rows
 * startY to endY. One kernel samples a point per pixel with a chosen filter, one hands its rows to
 * smoothScaleRows, one averages the source area under each pixel, and one weighs neighbours with a
 * Lanczos filter. The last two add up in the space of the togamma table and return through
 * fromgamma, so both tables must stay alive and unchanged while bands run. Positions and weights
 * follow from the full image sizes, not the band, so neighbouring bands fit together.
 */
#include "editor/kernels/ScaleKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/SmoothScale.h"
#include "editor/filter/FilterThreadWorker.h"
#include "imageworker/ImageSamplers.h"
#include "imageworker/LanczosSampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Gives null when the key is missing or holds no pointer, which is why the callers test the result
// before use.
void* pointerParameter(const QVariantMap& band, const char* key)
{
    return qvariant_cast<void*>(band.value(QLatin1String(key)));
}

// Filters can overshoot and leave a colour above its alpha, which is not valid for premultiplied
// pixels: 0x80ff4020 becomes 0x80804020.
quint32 limitToAlpha(quint32 p)
{
    const quint32 a = p >> 24;
    const quint32 r = std::min((p >> 16) & 0xff, a);
    const quint32 g = std::min((p >> 8) & 0xff, a);
    const quint32 b = std::min(p & 0xff, a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Cuts a footprint [start, end) into whole-pixel pieces with their coverage.
template <typename Out>
void footprintPieces(float start, float end, Out&& out)
{
    float l = start;
    while (l < end) {
        const float next = std::floor(l + 1);
        float w = end - l;
        // More than a pixel remains, so this piece ends at the next pixel border. The footprint
        // 1.5 to 4.2 yields pixel 1 with 0.5, pixels 2 and 3 with 1 and pixel 4 with 0.2, together
        // its length of 2.7.
        if (w > 1)
            w = next - l;
        out(int(std::floor(l)), w);
        l = next;
    }
}

// Filter taps of all destination positions in flat arrays: position i owns entries offset[i] up
// to, not including, offset[i + 1] of both index and weight. The two must grow together.
struct Taps {
    std::vector<int> offset; // per index, size count + 1
    std::vector<int> index;
    std::vector<float> weight;
};

// Builds the taps along one axis; g is the number of source pixels per destination pixel. Taps
// outside the source are dropped, not repeated from the edge.
Taps lanczosTaps(int count, float g, int sourceSize)
{
    Taps taps;
    taps.offset.reserve(count + 1);
    const float pi = 3.141593f;
    for (int i = 0; i < count; ++i) {
        taps.offset.push_back(int(taps.index.size()));
        // Maps pixel centre to pixel centre. For i = 1 and g = 0.5 the centre is 0.75, and source
        // pixels 0, 1 and 2 are taken, with t of -0.2, 0.6 and 1.4.
        const float c = (i + 0.5f) * g;
        const int first = std::max(0, int(c - 2));
        const int end = std::min(sourceSize, int(std::ceil(c + 2)));
        const size_t begin = taps.weight.size();
        float sum = 0;
        for (int k = first; k < end; ++k) {
            // The division widens the filter, so its first zero lies 1.25 source pixels from the
            // centre instead of 1.
            const float t = float(double((k + 0.5f) - c) / 1.25);
            float w = 1;
            // At the centre the formula would be 0 over 0; its limit there is the 1 already set.
            if (t != 0) {
                const float u = pi * t;
                // This is sinc(t) * sinc(t / 2), the two-lobed Lanczos filter, written as one
                // fraction. It goes negative beyond t = 1.
                w = 2 * std::sin(u) * std::sin(u / 2) / (u * u);
            }
            taps.index.push_back(k);
            taps.weight.push_back(w);
            sum += w;
        }
        // Scales the weights to a sum of 1, so an even area keeps its brightness, also at the
        // borders where taps were dropped.
        if (sum != 0) {
            for (size_t k = begin; k < taps.weight.size(); ++k)
                taps.weight[k] /= sum;
        }
    }
    // Closes the last slice, so readers can use offset[i + 1] for every position.
    taps.offset.push_back(int(taps.index.size()));
    return taps;
}

} // namespace

void kernelScale(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = std::min(band.value(QStringLiteral("endY")).toInt(), int(req->dstHeight));
    if (startY >= endY || req->srcWidth < 1 || req->srcHeight < 1 || req->dstWidth < 1)
        return;
    const QString interpolation = band.value(QStringLiteral("interpolation")).toString();
    const bool fill = band.value(QStringLiteral("scaleMode")).toString() == QLatin1String("fill");
    const int sw = req->srcWidth, sh = req->srcHeight, dw = req->dstWidth, dh = req->dstHeight;
    double rx = double(sw) / dw;
    double ry = double(sh) / dh;
    double ox, oy;
    if (fill) {
        // The smaller ratio fills the whole destination and crops the longer side evenly. A 400 x
        // 200 source for 100 x 100 has ratios 4 and 2; with 2, ox is 100 and oy is 0, so the
        // middle 200 columns are used.
        const double s = std::min(rx, ry);
        rx = ry = s;
        ox = (sw - dw * s) / 2;
        oy = (sh - dh * s) / 2;
    } else {
        // When shrinking, moves the sample to the middle of the source pixels it stands for: at
        // ratio 4 the first one lies at 1.5, the middle of pixels 0 to 3. Enlarging starts at 0.
        ox = rx > 1 ? (rx - 1) / 2 : 0;
        oy = ry > 1 ? (ry - 1) / 2 : 0;
    }
    // An unknown or missing interpolation name stays bilinear.
    enum { Bilinear, Nearest, Bicubic, Lanczos } sampler = Bilinear;
    if (interpolation == QLatin1String("fast"))
        sampler = Nearest;
    else if (interpolation == QLatin1String("bicubic"))
        sampler = Bicubic;
    else if (interpolation == QLatin1String("lanczos"))
        sampler = Lanczos;

    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(startY, endY, req->progressFrom, req->progressTo);
    for (int y = startY; y < endY; ++y) {
        quint32* out = dst + qsizetype(y) * dw;
        // Computed from y itself and not by adding up steps, so a row gets the same position
        // whichever band holds it.
        const float sy = float(y * ry + oy);
        for (int x = 0; x < dw; ++x) {
            const float sx = float(x * rx + ox);
            quint32 p;
            switch (sampler) {
            case Nearest: p = sampleNearest(src, sw, sh, sx, sy, 1, 0); break;
            case Bicubic: p = sampleBicubic(src, sw, sh, sx, sy, 1, 0); break;
            case Lanczos: p = sampleLanczosArgb(src, sw, sh, sx, sy); break;
            default: p = sampleBilinear(src, sw, sh, sx, sy, 1, 0); break;
            }
            out[x] = limitToAlpha(p);
        }
        worker->stepProgress(1);
    }
}

void kernelScaleQt(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // Only borrowed: the kernel does not release it, so it must outlive the bands that use it.
    const auto* info = static_cast<const ScaleInfo*>(pointerParameter(band, "scaleInfo"));
    if (!info)
        return;
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = band.value(QStringLiteral("endY")).toInt();
    worker->initProgress(startY, endY, req->progressFrom, req->progressTo);
    smoothScaleRows(info, reinterpret_cast<quint32*>(req->dstBits), 0, 0, 0, 0, req->dstWidth, req->dstHeight,
                    req->dstWidth, req->srcWidth, startY, endY, worker);
}

void kernelScaleDownSupersample(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* toGamma = static_cast<const float*>(pointerParameter(band, "togamma"));
    const auto* fromGamma = static_cast<const uchar*>(pointerParameter(band, "fromgamma"));
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = std::min(band.value(QStringLiteral("endY")).toInt(), int(req->dstHeight));
    if (!toGamma || !fromGamma || startY >= endY || req->srcWidth < 1 || req->srcHeight < 1 || req->dstWidth < 1)
        return;
    const int sw = req->srcWidth, sh = req->srcHeight, dw = req->dstWidth, dh = req->dstHeight;
    const float gx = float(sw) / float(dw);
    const float gy = float(sh) / float(dh);

    // Column footprints: pieces packed column after column.
    std::vector<int> colOffset(size_t(dw) + 1);
    std::vector<int> colIndex;
    std::vector<float> colWeight;
    std::vector<float> colWidth(dw);
    float runningEnd = 0;
    for (int x = 0; x < dw; ++x) {
        // Each column starts exactly where the last one ended, so no source column is skipped or
        // counted twice through rounding.
        const float start = runningEnd;
        runningEnd += gx;
        const float end = std::min(runningEnd, float(sw));
        // Column x owns the pieces from colOffset[x] to colOffset[x + 1]. They are the same for
        // every row, so they are built once per band.
        colOffset[x] = int(colIndex.size());
        footprintPieces(start, end, [&](int i, float w) {
            colIndex.push_back(std::clamp(i, 0, sw - 1));
            colWeight.push_back(w);
        });
        colWidth[x] = end - start;
    }
    colOffset[dw] = int(colIndex.size());

    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    std::vector<int> rowIndex;
    std::vector<float> rowWeight;
    worker->initProgress(startY, endY, req->progressFrom, req->progressTo);
    for (int y = startY; y < endY; ++y) {
        const float top = y * gy;
        // The same product as the top of row y + 1, so rows meet without a gap, also where two
        // bands join.
        const float bottom = std::min((y + 1) * gy, float(sh));
        rowIndex.clear();
        rowWeight.clear();
        footprintPieces(top, bottom, [&](int i, float w) {
            rowIndex.push_back(std::clamp(i, 0, sh - 1));
            rowWeight.push_back(w);
        });
        const float height = bottom - top;
        quint32* out = dst + qsizetype(y) * dw;
        for (int x = 0; x < dw; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t r = 0; r < rowIndex.size(); ++r) {
                const quint32* row = src + qsizetype(rowIndex[r]) * sw;
                const float wr = rowWeight[r];
                for (int t = colOffset[x]; t < colOffset[x + 1]; ++t) {
                    const quint32 p = row[colIndex[t]];
                    // The share of the source pixel that is covered: half its height and a fifth
                    // of its width count as 0.1.
                    const float w = wr * colWeight[t];
                    sum[0] += w * toGamma[p & 0xff];
                    sum[1] += w * toGamma[(p >> 8) & 0xff];
                    sum[2] += w * toGamma[(p >> 16) & 0xff];
                    sum[3] += w * toGamma[p >> 24];
                }
            }
            const float area = height * colWidth[x];
            quint32 pixel = 0;
            for (int c = 0; c < 4; ++c) {
                // Dividing by the area turns the sum into an average. A footprint left empty by
                // rounding has no area and gives 0 instead of a division by zero.
                const float v = area > 0 ? sum[c] * 200000.0f / area : 0.0f;
                // fromgamma is read at 0 to 200000, so it needs 200001 entries; an average of 0.25
                // reads entry 50000. The limit catches sums that rounding carries past 1.
                const int index = v >= 200000.0f ? 200000 : (v > 0 ? int(v) : 0);
                pixel |= quint32(fromGamma[index]) << (c * 8);
            }
            out[x] = pixel;
        }
        worker->stepProgress(1);
    }
}

void kernelScaleUpLanczos(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* toGamma = static_cast<const float*>(pointerParameter(band, "togamma"));
    const auto* fromGamma = static_cast<const uchar*>(pointerParameter(band, "fromgamma"));
    const int startY = band.value(QStringLiteral("startY")).toInt();
    const int endY = std::min(band.value(QStringLiteral("endY")).toInt(), int(req->dstHeight));
    if (!toGamma || !fromGamma || startY >= endY || req->srcWidth < 1 || req->srcHeight < 1 || req->dstWidth < 1)
        return;
    const int sw = req->srcWidth, sh = req->srcHeight, dw = req->dstWidth, dh = req->dstHeight;
    const Taps cols = lanczosTaps(dw, float(sw) / float(dw), sw);
    // Covers the full destination height, not just the band, because rows.offset is read with the
    // absolute y.
    const Taps rows = lanczosTaps(dh, float(sh) / float(dh), sh);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(startY, endY, req->progressFrom, req->progressTo);
    for (int y = startY; y < endY; ++y) {
        quint32* out = dst + qsizetype(y) * dw;
        for (int x = 0; x < dw; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int r = rows.offset[y]; r < rows.offset[y + 1]; ++r) {
                const quint32* row = src + qsizetype(rows.index[r]) * sw;
                const float wy = rows.weight[r];
                for (int k = cols.offset[x]; k < cols.offset[x + 1]; ++k) {
                    const quint32 p = row[cols.index[k]];
                    // Row and column weights each add up to 1, so their products do too, and no
                    // division by an area is needed afterwards.
                    const float w = wy * cols.weight[k];
                    sum[0] += w * toGamma[p & 0xff];
                    sum[1] += w * toGamma[(p >> 8) & 0xff];
                    sum[2] += w * toGamma[(p >> 16) & 0xff];
                    sum[3] += w * toGamma[p >> 24];
                }
            }
            int c[4];
            // Negative weights can push a sum below 0 or above 1 beside a hard edge; without the
            // clamp the index would leave the table.
            for (int i = 0; i < 4; ++i)
                c[i] = fromGamma[int(std::clamp(sum[i], 0.0f, 1.0f) * 200000.0f)];
            const int a = c[3];
            // The channels overshoot independently, so colours are cut to the alpha: red 120 with
            // alpha 100 is stored as 100.
            out[x] = (quint32(a) << 24) | (quint32(std::min(c[2], a)) << 16) | (quint32(std::min(c[1], a)) << 8) |
                     quint32(std::min(c[0], a));
        }
        worker->stepProgress(1);
    }
}
