#include "BoxBlurKernel.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/kernels/FilterThreadWorker.h"

#include <QtGlobal>

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Columns of the vertical pass walked together, so each row of the side buffer is read as a
// run of words rather than one word per cache line.
constexpr int kColumnBlock = 64;

struct Sums {
    int a = 0, r = 0, g = 0, b = 0;

    void add(quint32 p)
    {
        a += int(p >> 24);
        r += int((p >> 16) & 0xff);
        g += int((p >> 8) & 0xff);
        b += int(p & 0xff);
    }
    void sub(quint32 p)
    {
        a -= int(p >> 24);
        r -= int((p >> 16) & 0xff);
        g -= int((p >> 8) & 0xff);
        b -= int(p & 0xff);
    }
    quint32 pixel(const int* divide) const
    {
        const quint32 alpha = quint32(divide[a]);
        return (alpha << 24) | (std::min(quint32(divide[r]), alpha) << 16) |
               (std::min(quint32(divide[g]), alpha) << 8) | std::min(quint32(divide[b]), alpha);
    }
};

// The four sums in 16-bit lanes of one word: up to radius 128 a sum (at most 255 x 257) fits
// its lane, and one addition serves all channels.
struct PackedSums {
    quint64 v = 0;

    static quint64 spread(quint32 p)
    {
        const quint64 q = p;
        return (q & 0xff) | ((q & 0xff00) << 8) | ((q & 0xff0000) << 16) | ((q & 0xff000000) << 24);
    }
    void add(quint32 p) { v += spread(p); }
    void sub(quint32 p) { v -= spread(p); }
    quint32 pixel(const int* divide) const
    {
        const quint32 alpha = quint32(divide[v >> 48]);
        return (alpha << 24) | (std::min(quint32(divide[(v >> 32) & 0xffff]), alpha) << 16) |
               (std::min(quint32(divide[(v >> 16) & 0xffff]), alpha) << 8) |
               std::min(quint32(divide[v & 0xffff]), alpha);
    }
};

constexpr int kPackedRadius = 128;

// Enter and leave positions of a line of n pixels; they depend only on the position.
struct Window {
    std::vector<int> enter, leave;
    Window(int n, int r) : enter(size_t(n)), leave(size_t(n))
    {
        for (int x = 0; x < n; ++x) {
            enter[size_t(x)] = int(std::min<qint64>(qint64(x) + r + 1, n - 1));
            leave[size_t(x)] = std::max(x - r, 0);
        }
    }
};

// The window at position 0: the end pixel stands for every tap before it and past the far end.
template <class S, class At>
S firstWindow(int n, int r, At&& at)
{
    S s;
    const quint32 first = at(0);
    for (int k = -r; k <= 0; ++k)
        s.add(first);
    for (int k = 1; k <= r; ++k)
        s.add(at(std::min(k, n - 1)));
    return s;
}

void copyBand(FilterThreadWorkerReq* req, bool rows, int start, int end, FilterThreadWorker* worker)
{
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int w = req->srcWidth, h = req->srcHeight;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int i = start; i < end; ++i) {
        if (rows) {
            std::copy(src + qsizetype(i) * w, src + qsizetype(i) * w + w, dst + qsizetype(i) * req->dstWidth);
        } else {
            for (int y = 0; y < h; ++y)
                dst[qsizetype(y) * req->dstWidth + i] = src[qsizetype(y) * w + i];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

template <class S>
void blurBand(FilterThreadWorkerReq* req, bool horizontal, int start, int end, int radius, quint32* buf,
              const int* table, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    if (horizontal) {
        const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
        const Window window(w, radius);
        for (int y = start; y < end; ++y) {
            const quint32* in = src + qsizetype(y) * w;
            quint32* out = buf + qsizetype(y) * w;
            S s = firstWindow<S>(w, radius, [in](int i) { return in[i]; });
            for (int x = 0; x < w; ++x) {
                out[x] = s.pixel(table);
                s.add(in[window.enter[size_t(x)]]);
                s.sub(in[window.leave[size_t(x)]]);
            }
            if (worker->isCanceled())
                return;
            worker->stepProgress(1);
        }
        return;
    }
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const Window window(h, radius);
    S sums[kColumnBlock];
    for (int x0 = start; x0 < end; x0 += kColumnBlock) {
        const int count = std::min(kColumnBlock, end - x0);
        for (int c = 0; c < count; ++c)
            sums[c] = firstWindow<S>(h, radius, [&](int i) { return buf[qsizetype(i) * w + x0 + c]; });
        for (int y = 0; y < h; ++y) {
            const quint32* enter = buf + qsizetype(window.enter[size_t(y)]) * w + x0;
            const quint32* leave = buf + qsizetype(window.leave[size_t(y)]) * w + x0;
            quint32* out = dst + qsizetype(y) * w + x0;
            for (int c = 0; c < count; ++c) {
                out[c] = sums[c].pixel(table);
                sums[c].add(enter[c]);
                sums[c].sub(leave[c]);
            }
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(count);
    }
}

} // namespace

void kernelBoxBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int radius = band.value(QStringLiteral("radius")).toInt();
    const bool horizontal = band.value(QStringLiteral("pass")).toInt() == 1;
    const int w = req->srcWidth, h = req->srcHeight;
    if (!req->srcBits || !req->dstBits || w <= 0 || h <= 0 || req->dstWidth != w || req->dstHeight != h)
        return;
    const char* first = horizontal ? "startY" : "startX";
    const char* last = horizontal ? "endY" : "endX";
    const int start = std::max(0, band.value(QLatin1String(first)).toInt());
    const int end = std::min(band.value(QLatin1String(last)).toInt(), horizontal ? h : w);
    if (start >= end)
        return;
    if (radius <= 0) {
        copyBand(req, horizontal, start, end, worker);
        return;
    }
    auto* buf = static_cast<quint32*>(qvariant_cast<void*>(band.value(QStringLiteral("buf"))));
    if (!buf)
        return;
    // One lookup replaces the division: table[j] = j / taps.
    const qint64 taps = 2 * qint64(radius) + 1;
    std::vector<int> divide;
    try {
        divide.resize(size_t(taps) * 256);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (size_t j = 0; j < divide.size(); ++j)
        divide[j] = int(qint64(j) / taps);
    const int* table = divide.data();

    if (radius <= kPackedRadius)
        blurBand<PackedSums>(req, horizontal, start, end, radius, buf, table, worker);
    else
        blurBand<Sums>(req, horizontal, start, end, radius, buf, table, worker);
}
