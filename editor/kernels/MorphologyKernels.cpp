#include "MorphologyKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using KernelRows::argbLimited;
using KernelRows::copyRows;

// A square window is the same extremum taken down the columns, then along the row; window
// pixels outside the image are skipped, which the identity padding of the row reproduces.
template <bool Max>
struct Extreme {
    static constexpr quint32 identity = Max ? 0u : 0xffffffffu;

    static quint32 pick(quint32 a, quint32 b)
    {
        quint32 r = 0;
        for (int s = 0; s < 32; s += 8) {
            const quint32 x = (a >> s) & 0xff, y = (b >> s) & 0xff;
            r |= (Max ? std::max(x, y) : std::min(x, y)) << s;
        }
        return r;
    }

#if defined(__SSE2__)
    static __m128i pick(__m128i a, __m128i b) { return Max ? _mm_max_epu8(a, b) : _mm_min_epu8(a, b); }
    static __m128i load(const quint32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(quint32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif
};

// Colour bytes limited to the source pixel's alpha, which the result takes over.
inline void limitToAlpha(const quint32* in, const quint32* value, quint32* out, int n)
{
    int x = 0;
#if defined(__SSE2__)
    const __m128i alphaMask = _mm_set1_epi32(int(0xff000000u));
    for (; x + 4 <= n; x += 4) {
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
        __m128i a = _mm_srli_epi32(p, 24);
        a = _mm_or_si128(a, _mm_slli_epi32(a, 8));
        a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
        const __m128i v = _mm_min_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(value + x)), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_or_si128(_mm_and_si128(p, alphaMask), _mm_andnot_si128(alphaMask, v)));
    }
#endif
    for (; x < n; ++x)
        out[x] = KernelRows::clampToAlpha((in[x] & 0xff000000u) | (value[x] & 0x00ffffffu));
}

// The band's row buffers, allocated once per call; rows of the column results carry identity
// padding of the largest reach on both sides.
template <bool Max>
class Gather {
public:
    using E = Extreme<Max>;

    Gather(const quint32* src, int w, int h, int maxReach) : m_src(src), m_w(w), m_h(h)
    {
        m_reach = std::min(maxReach, w);
        for (auto& row : m_rows)
            row.assign(size_t(w) + 2 * size_t(m_reach) + 4, E::identity);
    }

    // A padded row: index 0 is column 0.
    quint32* row(int i) { return m_rows[i].data() + m_reach; }

    // Column extremum of rows r0..r1 (clipped to the image) into out.
    void columns(int r0, int r1, quint32* out) const
    {
        r0 = std::max(0, r0);
        r1 = std::min(m_h - 1, r1);
        if (r0 > r1) {
            std::fill_n(out, m_w, E::identity);
            return;
        }
        const quint32* first = m_src + qsizetype(r0) * m_w;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 16 <= m_w; x += 16) {
            __m128i a0 = E::load(first + x), a1 = E::load(first + x + 4), a2 = E::load(first + x + 8),
                    a3 = E::load(first + x + 12);
            for (int r = r0 + 1; r <= r1; ++r) {
                const quint32* line = m_src + qsizetype(r) * m_w + x;
                a0 = E::pick(a0, E::load(line));
                a1 = E::pick(a1, E::load(line + 4));
                a2 = E::pick(a2, E::load(line + 8));
                a3 = E::pick(a3, E::load(line + 12));
            }
            E::store(out + x, a0);
            E::store(out + x + 4, a1);
            E::store(out + x + 8, a2);
            E::store(out + x + 12, a3);
        }
#endif
        for (; x < m_w; ++x) {
            quint32 v = first[x];
            for (int r = r0 + 1; r <= r1; ++r)
                v = E::pick(v, m_src[qsizetype(r) * m_w + x]);
            out[x] = v;
        }
    }

    // out = in with two more rows (each when inside the image).
    void extend(const quint32* in, int above, int below, quint32* out) const
    {
        std::copy_n(in, m_w, out);
        for (int r : {above, below}) {
            if (r < 0 || r >= m_h)
                continue;
            const quint32* line = m_src + qsizetype(r) * m_w;
            int x = 0;
#if defined(__SSE2__)
            for (; x + 4 <= m_w; x += 4)
                E::store(out + x, E::pick(E::load(out + x), E::load(line + x)));
#endif
            for (; x < m_w; ++x)
                out[x] = E::pick(out[x], line[x]);
        }
    }

    // Row extremum over offsets -left..right of a padded row into out.
    void across(const quint32* padded, int left, int right, quint32* out) const
    {
        left = std::clamp(left, -m_reach, m_reach);
        right = std::clamp(right, -m_reach, m_reach);
        if (left + right < 0) {
            std::fill_n(out, m_w, E::identity);
            return;
        }
        int x = 0;
#if defined(__SSE2__)
        for (; x + 8 <= m_w; x += 8) {
            __m128i a0 = E::load(padded + x - left), a1 = E::load(padded + x + 4 - left);
            for (int j = -left + 1; j <= right; ++j) {
                a0 = E::pick(a0, E::load(padded + x + j));
                a1 = E::pick(a1, E::load(padded + x + 4 + j));
            }
            E::store(out + x, a0);
            E::store(out + x + 4, a1);
        }
#endif
        for (; x < m_w; ++x) {
            quint32 v = padded[x - left];
            for (int j = -left + 1; j <= right; ++j)
                v = E::pick(v, padded[x + j]);
            out[x] = v;
        }
    }

private:
    const quint32* m_src;
    int m_w;
    int m_h;
    int m_reach = 0;
    std::vector<quint32> m_rows[2];
};

// Beyond this the window covers any image; the cap keeps ceil() inside int.
constexpr float kLargestFloatSize = 1048577.0f;

struct FloatWindow {
    bool copy = true;
    float size = 0.0f;
    int d = 0;
    int h = 0;
    float t = 0.0f;
};

FloatWindow floatWindow(const QVariantMap& band)
{
    FloatWindow f;
    const float s = band.value(QStringLiteral("kernelSize")).toFloat();
    if (!(s > 1.0f))
        return f;
    f.copy = false;
    f.size = std::min(s, kLargestFloatSize);
    const int c = int(std::ceil(f.size));
    f.d = c % 2 ? c : c + 1;
    f.h = f.d / 2;
    f.t = (float(f.d) - f.size) * 0.5f;
    return f;
}

template <bool Max>
void integerRows(const FilterThreadWorkerReq* req, int k, int start, int end, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, hgt = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int h = k / 2, after = k - h - 1;
    Gather<Max> gather(src, w, hgt, std::max(h, after));
    std::vector<quint32> result(static_cast<size_t>(w));
    quint32* column = gather.row(0);
    const int empty = Max ? 0 : 255;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const quint32* in = src + qsizetype(y) * w;
        quint32* out = dst + qsizetype(y) * w;
        if (k <= 0) {
            for (int x = 0; x < w; ++x) {
                const int a = int(in[x] >> 24);
                out[x] = argbLimited(a, empty, empty, empty);
            }
        } else {
            gather.columns(y - std::min(h, hgt), y + std::min(after, hgt), column);
            gather.across(column, h, after, result.data());
            limitToAlpha(in, result.data(), out, w);
        }
        worker->stepProgress(1);
    }
}

// Every outer/inner byte pair mixed by the window's t, as the per-pixel float formula gives it.
std::vector<uchar> mixTable(float t)
{
    std::vector<uchar> table(256 * 256);
    for (int o = 0; o < 256; ++o)
        for (int i = 0; i < 256; ++i)
            table[size_t(o) * 256 + size_t(i)] = uchar(int(float(o) * (1.0f - t) + float(i) * t));
    return table;
}

template <bool Max>
void floatRows(const FilterThreadWorkerReq* req, const FloatWindow& f, bool grey, int start, int end,
               FilterThreadWorker* worker)
{
    const int w = req->srcWidth, hgt = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int h = std::min(f.h, std::max(w, hgt) + 1), hi = h - 1;
    const bool mix = f.t != 0.0f;
    const std::vector<uchar> table = mix ? mixTable(f.t) : std::vector<uchar>();
    Gather<Max> gather(src, w, hgt, h);
    const size_t n = static_cast<size_t>(w);
    std::vector<quint32> inner(n), outer(n);
    quint32* colInner = gather.row(0);
    quint32* colOuter = gather.row(1);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        gather.columns(y - hi, y + hi, colInner);
        gather.extend(colInner, y - h, y + h, colOuter);
        gather.across(colOuter, h, h, outer.data());
        const quint32* in = src + qsizetype(y) * w;
        quint32* out = dst + qsizetype(y) * w;
        if (!mix && !grey) {
            limitToAlpha(in, outer.data(), out, w);
            worker->stepProgress(1);
            continue;
        }
        if (mix)
            gather.across(colInner, hi, hi, inner.data());
        for (int x = 0; x < w; ++x) {
            const int a = int(in[x] >> 24);
            const quint32 o = outer[x];
            if (grey) {
                int v = int((o >> 16) & 0xff);
                if (mix)
                    v = table[size_t(v) * 256 + ((inner[x] >> 16) & 0xff)];
                out[x] = argbLimited(a, v, v, v);
            } else if (mix) {
                const quint32 i = inner[x];
                const int r = table[((o >> 16) & 0xff) * 256 + ((i >> 16) & 0xff)];
                const int g = table[((o >> 8) & 0xff) * 256 + ((i >> 8) & 0xff)];
                const int b = table[(o & 0xff) * 256 + (i & 0xff)];
                out[x] = argbLimited(a, r, g, b);
            } else {
                out[x] = argbLimited(a, int((o >> 16) & 0xff), int((o >> 8) & 0xff), int(o & 0xff));
            }
        }
        worker->stepProgress(1);
    }
}

// The integer window on the device. Its rows reach h above and k - h - 1 below the pixel, so
// each slice of rows the device runs carries that many margin rows, and the program is told where its rows begin.
void integerOnGpu(FilterThreadWorkerReq* req, int k, const char* program, const char* kernel,
                  FilterThreadWorker* worker)
{
    const int w = req->srcWidth, hgt = req->srcHeight;
    GpuKernelRunner runner;
    if (!openRowWindowProgram(runner, req, worker, QString::fromLatin1(program), QString::fromLatin1(kernel),
                              k > 0 ? k / 2 : 0, k > 0 ? k - k / 2 - 1 : 0))
        return;
    runner.addIntArg(k);
    runner.addOffsetArg();
    runner.addOffsetTotalArg();
    runGpuPieces(runner, runner.planPieces(2, w, hgt, 0, 0), req, worker);
}

void floatOnGpu(FilterThreadWorkerReq* req, const FloatWindow& f, const char* program, const char* kernel,
                FilterThreadWorker* worker)
{
    const int w = req->srcWidth, hgt = req->srcHeight;
    GpuKernelRunner runner;
    if (!openRowWindowProgram(runner, req, worker, QString::fromLatin1(program), QString::fromLatin1(kernel),
                              f.copy ? 0 : f.h, f.copy ? 0 : f.h + 1))
        return;
    runner.addFloatArg(f.copy ? 0.0f : f.size);
    runner.addOffsetArg();
    runner.addOffsetTotalArg();
    runGpuPieces(runner, runner.planPieces(2, w, hgt, 0, 0), req, worker);
}

template <bool Max>
void integerKernel(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int k = band.value(QStringLiteral("kernelSize")).toInt();
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            integerOnGpu(req, k, Max ? "dilate.cl" : "erode.cl", Max ? "dilate" : "erode", worker);
        return;
    }
    int start, end;
    if (KernelRows::sameSizeRowBand(req, band, &start, &end))
        integerRows<Max>(req, k, start, end, worker);
}

template <bool Max>
void floatKernel(FilterThreadWorkerReq* req, const QVariantMap& band, bool grey, FilterThreadWorker* worker)
{
    const FloatWindow f = floatWindow(band);
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            floatOnGpu(req, f, Max ? "dilatef.cl" : "erodef.cl",
                       grey ? (Max ? "dilategray" : "erodegray") : (Max ? "dilatef" : "erodef"), worker);
        return;
    }
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    if (f.copy)
        copyRows(req, start, end, worker);
    else
        floatRows<Max>(req, f, grey, start, end, worker);
}

} // namespace

void kernelDilate(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    integerKernel<true>(req, band, worker);
}

void kernelErode(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    integerKernel<false>(req, band, worker);
}

void kernelDilateFloat(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    floatKernel<true>(req, band, false, worker);
}

void kernelErodeFloat(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    floatKernel<false>(req, band, false, worker);
}

void kernelDilateGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    floatKernel<true>(req, band, true, worker);
}

void kernelErodeGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    floatKernel<false>(req, band, true, worker);
}
