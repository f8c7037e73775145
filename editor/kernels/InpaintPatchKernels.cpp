/*
 * Runs numeric steps on planar float images, one band at a time: colour conversion, morphology,
 * resampling, gradients and masked smoothing. kernelInpaintPatch reads the band limits and the
 * func name, sets up progress and calls the worker for it, or passes the job to
 * InpaintPatchMatching. Planes lie one after another in a buffer, so sample i of plane c is at c *
 * area + i, with the area taken from the whole image and not the band. The workers here keep no
 * state between calls; buffers, sizes and options come from the band map.
 */
#include "editor/kernels/InpaintPatchKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/InpaintPatchMatching.h"
#include "editor/kernels/KernelRows.h"

#include <QSize>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using KernelRows::pointer;

// The planar-image keys most operations share; valid() is false when the size is empty.
struct Planes {
    int w = 0;
    int h = 0;
    // Widened before multiplying, so the area of a large image does not overflow int.
    qsizetype area() const { return qsizetype(w) * h; }
    bool valid() const { return w > 0 && h > 0; }
};

// A missing key yields Qt's invalid size of -1 by -1, which valid() rejects and which leaves the
// row loops empty.
Planes sizeOf(const QVariantMap& band, const char* key)
{
    const QSize s = band.value(QLatin1String(key)).toSize();
    return {s.width(), s.height()};
}

// Writes the three Lab channels as separate planes. The plane size comes from the full image
// height, so all bands use the same offsets: at 100 by 50 the second plane starts at 5000 and the
// third at 10000.
void rgbToLabRows(const FilterThreadWorkerReq* req, const QVariantMap& band, int start, int end,
                  FilterThreadWorker* worker)
{
    auto* dst = pointer<float>(band, "dst");
    const int w = req->srcWidth;
    if (!dst || !req->srcBits || req->srcBytesPerLine < 4 * w)
        return;
    const qsizetype plane = qsizetype(w) * req->srcHeight;
    for (int y = start; y < end; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(req->srcBits + qsizetype(y) * req->srcBytesPerLine);
        for (int x = 0; x < w; ++x) {
            const qsizetype i = qsizetype(y) * w + x;
            const quint32 p = row[x];
            ColorUtil::rgbToLab(KernelRows::red(p), KernelRows::green(p), KernelRows::blue(p), dst + i,
                                dst + plane + i, dst + 2 * plane + i);
        }
        worker->stepProgress(1);
    }
}

// Reverses rgbToLabRows, but still needs the 32-bit source image, because alpha has no plane of
// its own and is taken from there. dst is packed at w pixels per row, whatever the source stride.
void labToRgbRows(const FilterThreadWorkerReq* req, const QVariantMap& band, int start, int end,
                  FilterThreadWorker* worker)
{
    auto* dst = pointer<quint32>(band, "dst");
    const auto* src = pointer<const float>(band, "src");
    const int w = req->srcWidth;
    if (!dst || !src || !req->srcBits || req->srcBytesPerLine < 4 * w)
        return;
    const qsizetype plane = qsizetype(w) * req->srcHeight;
    for (int y = start; y < end; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(req->srcBits + qsizetype(y) * req->srcBytesPerLine);
        for (int x = 0; x < w; ++x) {
            const qsizetype i = qsizetype(y) * w + x;
            int r, g, b;
            ColorUtil::labToRgb(src[i], src[plane + i], src[2 * plane + i], &r, &g, &b);
            dst[i] = KernelRows::argb(KernelRows::alpha(row[x]), r, g, b);
        }
        worker->stepProgress(1);
    }
}

// Folds pick over a pixel and its neighbours: max gives dilation, min erosion. The result starts
// from the pixel itself, so an empty mask copies the image. src and dst must be separate buffers,
// because neighbours are read after earlier pixels have been written.
template <class Pick>
void morphRows(const QVariantMap& band, int start, int end, FilterThreadWorker* worker, Pick pick)
{
    const Planes s = sizeOf(band, "srcSize");
    const QSize maskSize = band.value(QStringLiteral("maskSize")).toSize();
    const auto* src = pointer<const float>(band, "src");
    auto* dst = pointer<float>(band, "dst");
    const auto* mask = pointer<const float>(band, "mask");
    // The mask stores all x offsets first, then all y offsets: a 3 by 3 mask has dx in entries 0
    // to 8 and dy in 9 to 17. Negative sizes count as zero.
    const qsizetype count = qsizetype(std::max(0, maskSize.width())) * std::max(0, maskSize.height());
    if (!src || !dst || (count > 0 && !mask))
        return;
    end = std::min(end, s.h);
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < s.w; ++x) {
            float v = src[qsizetype(y) * s.w + x];
            for (qsizetype i = 0; i < count; ++i) {
                int dx, dy;
                if (!patchOffset(mask[i], &dx) || !patchOffset(mask[count + i], &dy))
                    continue;
                // Added in 64 bits so that a huge offset cannot wrap round to a position inside
                // the image; neighbours outside are ignored.
                const qint64 sx = qint64(x) + dx, sy = qint64(y) + dy;
                if (sx >= 0 && sx < s.w && sy >= 0 && sy < s.h)
                    v = pick(v, src[sy * s.w + sx]);
            }
            dst[qsizetype(y) * s.w + x] = v;
        }
        worker->stepProgress(1);
    }
}

// The tuple operations: planes counted into the progress.
struct TupleJob {
    Planes src, dst;
    const float* in = nullptr;
    float* out = nullptr;
    int tuple = 0;
    float factor = 0;
};

// Fills the job and returns whether it can run. A NaN factor fails too, since comparisons with NaN
// are false.
bool tupleJob(const QVariantMap& band, TupleJob* job)
{
    job->src = sizeOf(band, "srcSize");
    job->dst = sizeOf(band, "dstSize");
    job->in = pointer<const float>(band, "src");
    job->out = pointer<float>(band, "dst");
    job->tuple = band.value(QStringLiteral("tupleSize")).toInt();
    job->factor = band.value(QStringLiteral("factor")).toFloat();
    // A factor that is not a positive finite number has no sampling grid.
    return job->in && job->out && job->tuple > 0 && job->src.valid() && job->dst.valid() &&
           job->factor > 0.0f && job->factor < 1.0e6f;
}

// Resizes each plane by picking single samples, with coordinates cut to the last source row and
// column. Enlarging also multiplies the values by factor; shrinking copies them unchanged.
void subsampleRows(const QVariantMap& band, int start, int end, FilterThreadWorker* worker, bool up)
{
    TupleJob j;
    if (!tupleJob(band, &j))
        return;
    end = std::min(end, j.dst.h);
    const float r = 1.0f / j.factor;
    const qint64 step = qint64(j.factor);
    for (int c = 0; c < j.tuple; ++c) {
        const float* in = j.in + c * j.src.area();
        float* out = j.out + c * j.dst.area();
        for (int y = start; y < end; ++y) {
            const qint64 sy = up ? std::min(qint64(std::floor(y * r)), qint64(j.src.h - 1))
                                 : std::min(qint64(y) * step, qint64(j.src.h - 1));
            const float* srow = in + sy * j.src.w;
            float* drow = out + qsizetype(y) * j.dst.w;
            for (int x = 0; x < j.dst.w; ++x) {
                if (up) {
                    // With factor 2, target column 3 maps to floor(1.5) = 1, and a source value of
                    // 5 is stored as 10.
                    const qint64 sx = std::min(qint64(std::floor(x * r)), qint64(j.src.w - 1));
                    drow[x] = j.factor * srow[sx];
                } else {
                    const qint64 sx = std::min(qint64(x * j.factor), qint64(j.src.w - 1));
                    drow[x] = srow[sx];
                }
            }
            worker->stepProgress(1);
        }
    }
}

// Magnitude of the colour derivative along rows (horizontal) or columns.
void gradientRows(const QVariantMap& band, int start, int end, FilterThreadWorker* worker, bool horizontal)
{
    const Planes s = sizeOf(band, "srcSize");
    const auto* src = pointer<const float>(band, "src");
    auto* grad = pointer<float>(band, horizontal ? "gradX" : "gradY");
    if (!src || !grad)
        return;
    end = std::min(end, s.h);
    const qsizetype plane = s.area();
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < s.w; ++x) {
            const int at = horizontal ? x : y, last = horizontal ? s.w - 1 : s.h - 1;
            // Central difference inside, one-sided at the edges: position 0 uses 0 and 1, position
            // 5 uses 4 and 6.
            const int prev = at > 0 ? at - 1 : at, next = std::min(at + 1, last);
            float sum = 0;
            // A single column (or row) has no neighbour to differ from.
            if (next != prev) {
                const qsizetype ip = horizontal ? qsizetype(y) * s.w + prev : qsizetype(prev) * s.w + x;
                const qsizetype in = horizontal ? qsizetype(y) * s.w + next : qsizetype(next) * s.w + x;
                for (int c = 0; c < 3; ++c) {
                    // Dividing by the distance puts edges and interior on the same scale: values
                    // 10 and 14 two apart give 2. Channel slopes of 1, 2 and 2 then combine to
                    // sqrt(9) = 3.
                    const float d = (src[c * plane + in] - src[c * plane + ip]) / float(next - prev);
                    sum += d * d;
                }
            }
            grad[qsizetype(y) * s.w + x] = std::sqrt(sum);
        }
        worker->stepProgress(1);
    }
}

// Inputs shared by the masked smoothing workers. occ is a single plane applied to all tuple
// planes; a non-zero entry leaves that sample out, and a null occ leaves none out.
struct ConvolutionJob {
    Planes s;
    const float* in = nullptr;
    float* out = nullptr;
    const float* occ = nullptr;
    QSize kernelSize;
    int tuple = 0;
    bool counts(qsizetype i) const { return !occ || occ[i] == 0.0f; }
};

// kernelSize is not checked here: the workers treat an empty one as a window without samples and
// write 0.
bool convolutionJob(const QVariantMap& band, ConvolutionJob* j)
{
    j->s = sizeOf(band, "srcSize");
    j->in = pointer<const float>(band, "src");
    j->out = pointer<float>(band, "dst");
    j->occ = pointer<const float>(band, "occ");
    j->kernelSize = band.value(QStringLiteral("kernelSize")).toSize();
    j->tuple = band.value(QStringLiteral("tupleSize")).toInt();
    return j->in && j->out && j->tuple > 0 && j->s.valid();
}

// Weighted mean over the samples inside the image that the mask lets through.
void convolutionMaskedRows(const QVariantMap& band, int start, int end, FilterThreadWorker* worker)
{
    ConvolutionJob j;
    if (!convolutionJob(band, &j))
        return;
    const int kw = j.kernelSize.width(), kh = j.kernelSize.height();
    const auto* kernel = pointer<const float>(band, "kernel");
    if (kw >= 1 && kh >= 1 && !kernel)
        return;
    end = std::min(end, j.s.h);
    const int ox = kw / 2, oy = kh / 2;
    for (int c = 0; c < j.tuple; ++c) {
        const float* in = j.in + c * j.s.area();
        float* out = j.out + c * j.s.area();
        for (int y = start; y < end; ++y) {
            for (int x = 0; x < j.s.w; ++x) {
                float sum = 0, weight = 0;
                for (int ky = 0; kw >= 1 && ky < kh; ++ky) {
                    const qint64 sy = qint64(y) + ky - oy;
                    if (sy < 0 || sy >= j.s.h)
                        continue;
                    for (int kx = 0; kx < kw; ++kx) {
                        const qint64 sx = qint64(x) + kx - ox;
                        // This index may lie outside the row; the range tests come first in the
                        // condition below, so occ is not read with such an index.
                        const qsizetype i = sy * j.s.w + sx;
                        if (sx < 0 || sx >= j.s.w || !j.counts(i))
                            continue;
                        const float k = kernel[qsizetype(ky) * kw + kx];
                        sum += k * in[i];
                        weight += k;
                    }
                }
                // Dividing by the weights actually used keeps the level right beside borders and
                // masked samples: with kernel 1 2 1, the left sample masked, 10 in the middle and
                // 16 on the right, the result is 36 / 3 = 12. With a weight of zero it is 0.
                out[qsizetype(y) * j.s.w + x] = weight != 0.0f ? sum / weight : 0.0f;
            }
            worker->stepProgress(1);
        }
    }
}

// Masked box mean along each row, kept as a running sum so the window size costs nothing.
void convolutionMaskedXRows(const QVariantMap& band, int start, int end, FilterThreadWorker* worker)
{
    ConvolutionJob j;
    if (!convolutionJob(band, &j))
        return;
    end = std::min(end, j.s.h);
    // The window of x is x + o up to, but not including, x + o + kw; for kw 5, o is -2.
    const qint64 kw = std::max(0, j.kernelSize.width()), o = -(kw / 2), w = j.s.w;
    for (int c = 0; c < j.tuple; ++c) {
        const float* in = j.in + c * j.s.area();
        float* out = j.out + c * j.s.area();
        for (int y = start; y < end; ++y) {
            const qsizetype row = qsizetype(y) * w;
            float s = 0, n = 0;
            // Start with the window of column 0, cut to the row: for kw 5 that is columns 0 to 2.
            for (qint64 sx = std::max<qint64>(o, 0); sx < std::min(o + kw, w); ++sx) {
                if (j.counts(row + sx)) {
                    s += in[row + sx];
                    n += 1;
                }
            }
            for (qint64 x = 0; x < w; ++x) {
                // n moves in whole steps, so it returns to exactly 0 when nothing counts, while s
                // may keep a rounding remainder; hence the test on n.
                out[row + x] = n != 0.0f ? s / n : 0.0f;
                // Slide the window on to x + 1. Samples are read again from in when they leave, so
                // dst must be a separate buffer; the correction made in the column version is
                // absent here.
                const qint64 leave = x + o, enter = x + o + kw;
                if (leave >= 0 && leave < w && j.counts(row + leave)) {
                    s -= in[row + leave];
                    n -= 1;
                }
                if (enter >= 0 && enter < w && j.counts(row + enter)) {
                    s += in[row + enter];
                    n += 1;
                }
            }
            worker->stepProgress(1);
        }
    }
}

// The same along columns, written in place: rows already smoothed re-enter the sum as they are now.
void convolutionMaskedYColumns(const QVariantMap& band, int start, int end, FilterThreadWorker* worker)
{
    ConvolutionJob j;
    if (!convolutionJob(band, &j))
        return;
    // Bands split the columns here, so the limit is the width, and each column is processed whole
    // from top to bottom.
    end = std::min(end, j.s.w);
    const qint64 kh = std::max(0, j.kernelSize.height()), o = -(kh / 2), w = j.s.w, h = j.s.h;
    // The correction only keeps the sum right when the rows it re-reads are the ones written.
    const bool inPlace = j.in == j.out;
    for (int c = 0; c < j.tuple; ++c) {
        const float* in = j.in + c * j.s.area();
        float* out = j.out + c * j.s.area();
        for (int x = start; x < end; ++x) {
            float s = 0, n = 0;
            for (qint64 sy = std::max<qint64>(o, 0); sy < std::min(o + kh, h); ++sy) {
                if (j.counts(sy * w + x)) {
                    s += in[sy * w + x];
                    n += 1;
                }
            }
            for (qint64 y = 0; y < h; ++y) {
                const qsizetype i = y * w + x;
                const float value = n != 0.0f ? s / n : 0.0f;
                // Read before the write, because out and in may be the same memory.
                const float old = out[i];
                out[i] = value;
                // The sample at y is still in the window and will later be subtracted at its new
                // value, so the sum swaps it now. For a column 3, 6, 9 with kh 3, y 0 gives 9 / 2
                // = 4.5 and the sum becomes 10.5; adding the 9 makes 19.5, and y 1 gives 19.5 / 3
                // = 6.5.
                if (inPlace && j.counts(i))
                    s = s - old + value;
                const qint64 leave = y + o, enter = y + o + kh;
                if (leave >= 0 && leave < h && j.counts(leave * w + x)) {
                    s -= in[leave * w + x];
                    n -= 1;
                }
                if (enter >= 0 && enter < h && j.counts(enter * w + x)) {
                    s += in[enter * w + x];
                    n += 1;
                }
            }
            worker->stepProgress(1);
        }
    }
}

} // namespace

// Dispatches one band by func. For the workers above, startN and endN count rows, except for
// convolutionMaskedY, where they count columns. An unknown func only sets up progress.
void kernelInpaintPatch(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int bandStart = band.value(QStringLiteral("startN")).toInt();
    const int bandEnd = band.value(QStringLiteral("endN")).toInt();
    const QString func = band.value(QStringLiteral("func")).toString();
    worker->initProgress(bandStart, bandEnd, req->progressFrom, req->progressTo);
    const int start = std::max(0, bandStart);
    // Only the colour conversions use this limit, as they walk the request's source image; the
    // other workers above cut the end to srcSize or dstSize themselves.
    const int sourceEnd = std::min(bandEnd, req->srcHeight);
    // For workers that step once per row (or column) and plane, the range is scaled likewise: 3
    // planes over rows 10 to 20 give 30 to 60. The product is formed in 64 bits and clamped before
    // it goes back to int.
    const auto tupleProgress = [&] {
        const qint64 t = std::max(0, band.value(QStringLiteral("tupleSize")).toInt());
        worker->initProgress(int(std::clamp<qint64>(t * bandStart, INT_MIN, INT_MAX)),
                             int(std::clamp<qint64>(t * bandEnd, INT_MIN, INT_MAX)), req->progressFrom,
                             req->progressTo);
    };

    if (func == QLatin1String("rgb2lab")) {
        rgbToLabRows(req, band, start, sourceEnd, worker);
    } else if (func == QLatin1String("lab2rgb")) {
        labToRgbRows(req, band, start, sourceEnd, worker);
    } else if (func == QLatin1String("dilate")) {
        morphRows(band, start, bandEnd, worker, [](float a, float b) { return std::max(a, b); });
    } else if (func == QLatin1String("erode")) {
        morphRows(band, start, bandEnd, worker, [](float a, float b) { return std::min(a, b); });
    } else if (func == QLatin1String("subsample") || func == QLatin1String("upsample")) {
        tupleProgress();
        subsampleRows(band, start, bandEnd, worker, func == QLatin1String("upsample"));
    } else if (func == QLatin1String("gradientX") || func == QLatin1String("gradientY")) {
        gradientRows(band, start, bandEnd, worker, func == QLatin1String("gradientX"));
    } else if (func == QLatin1String("calcPatchDistances")) {
        InpaintPatchMatching::calcPatchDistances(req, band, worker, start, bandEnd);
    } else if (func == QLatin1String("initDisplacementField")) {
        InpaintPatchMatching::initDisplacementField(req, band, worker, start, bandEnd);
    } else if (func == QLatin1String("iterationPatch")) {
        InpaintPatchMatching::iterationPatch(req, band, worker, start, bandEnd);
    } else if (func == QLatin1String("convolutionMasked")) {
        tupleProgress();
        convolutionMaskedRows(band, start, bandEnd, worker);
    } else if (func == QLatin1String("convolutionMaskedX")) {
        tupleProgress();
        convolutionMaskedXRows(band, start, bandEnd, worker);
    } else if (func == QLatin1String("convolutionMaskedY")) {
        tupleProgress();
        convolutionMaskedYColumns(band, start, bandEnd, worker);
    } else if (func == QLatin1String("reconstructImage")) {
        InpaintPatchMatching::reconstructImage(req, band, worker, start, bandEnd, false);
    } else if (func == QLatin1String("reconstructImageFeatures")) {
        InpaintPatchMatching::reconstructImage(req, band, worker, start, bandEnd, true);
    }
}
