#include "editor/kernels/EdgeKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/kernels/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// "amount" / 50 in single precision; 0 acts as 1.
float edgeFactor(const QVariantMap& band)
{
    return float(band.value(QStringLiteral("amount")).toInt()) / 50.0f;
}

int edgeValue(int gv, int gh, float f)
{
    const double magnitude = std::sqrt(double(gv) * gv + double(gh) * gh);
    return KernelRows::truncByte(f != 0.0f ? double(f) * magnitude : magnitude);
}

// A neighbour's value weighted by its alpha, as the operators see it.
inline int weighted(int v, int a)
{
    return a < 255 ? v * a / 255 : v;
}

// One source row turned into the operators' input values: channel c of pixel x at 3 * x + c
// (red, green, blue), or the red byte alone at x for grey.
void rowValues(const quint32* row, int width, bool grey, int* out)
{
    for (int x = 0; x < width; ++x) {
        const quint32 p = row[x];
        const int a = KernelRows::alpha(p);
        if (grey) {
            out[x] = weighted(KernelRows::red(p), a);
        } else {
            out[3 * x] = weighted(KernelRows::red(p), a);
            out[3 * x + 1] = weighted(KernelRows::green(p), a);
            out[3 * x + 2] = weighted(KernelRows::blue(p), a);
        }
    }
}

struct Gradient {
    int gv;
    int gh;
};

// The pair of operators over three rows of input values, around the values at m with their
// left and right neighbours at l and r.
inline Gradient sobelAt(const int* top, const int* mid, const int* bottom, int l, int m, int r)
{
    const int gv = (bottom[l] + 2 * bottom[m] + bottom[r]) - (top[l] + 2 * top[m] + top[r]);
    const int gh = (top[l] + 2 * mid[l] + bottom[l]) - (top[r] + 2 * mid[r] + bottom[r]);
    return {gv, gh};
}

// Gradient direction in degrees, 0..180.
float gradientAngle(int gv, int gh)
{
    if (gv == 0)
        return gh != 0 ? 90.0f : 0.0f;
    if (gh == 0)
        return 0.0f;
    const double theta = std::atan(double(gh) / double(gv)) * 180.0 / M_PI;
    return float((gh > 0) == (gv > 0) ? theta : 180.0 + theta);
}

// Three rings of input rows, so each source row is converted once per band.
class RowWindow {
public:
    RowWindow(const quint32* src, int width, int height, bool grey)
        : m_src(src), m_width(width), m_height(height), m_grey(grey), m_step(grey ? 1 : 3)
    {
        for (auto& r : m_rows)
            r.resize(size_t(width) * size_t(m_step));
    }

    // Rows y - 1, y and y + 1 clamped into the source.
    void moveTo(int y, const int** top, const int** mid, const int** bottom)
    {
        const int want[3] = {std::clamp(y - 1, 0, m_height - 1), std::clamp(y, 0, m_height - 1),
                             std::clamp(y + 1, 0, m_height - 1)};
        const int* found[3];
        for (int i = 0; i < 3; ++i)
            found[i] = row(want[i]);
        *top = found[0];
        *mid = found[1];
        *bottom = found[2];
    }

private:
    const int* row(int y)
    {
        for (int i = 0; i < 3; ++i)
            if (m_index[i] == y)
                return m_rows[i].data();
        // Replace the slot holding the oldest row: rows only move down within a band.
        int slot = 0;
        for (int i = 1; i < 3; ++i)
            if (m_index[i] < m_index[slot])
                slot = i;
        m_index[slot] = y;
        rowValues(m_src + qsizetype(y) * m_width, m_width, m_grey, m_rows[slot].data());
        return m_rows[slot].data();
    }

    const quint32* m_src;
    int m_width;
    int m_height;
    bool m_grey;
    int m_step;
    std::vector<int> m_rows[3];
    int m_index[3] = {-1, -1, -1};
};

// The operators over whole rows of input values (step values per source pixel, width pixels),
// into gv and gh at the same indices; the first and last pixels repeat the edge.
void rowGradients(const int* top, const int* mid, const int* bottom, int width, int step, int* gv, int* gh)
{
    const int n = width * step;
    for (int i = step; i < n - step; ++i) {
        const int l = i - step, r = i + step;
        gv[i] = (bottom[l] + 2 * bottom[i] + bottom[r]) - (top[l] + 2 * top[i] + top[r]);
        gh[i] = (top[l] + 2 * mid[l] + bottom[l]) - (top[r] + 2 * mid[r] + bottom[r]);
    }
    for (int x : {0, width - 1}) {
        for (int c = 0; c < step; ++c) {
            const Gradient g = sobelAt(top, mid, bottom, std::max(x - 1, 0) * step + c, x * step + c,
                                       std::min(x + 1, width - 1) * step + c);
            gv[x * step + c] = g.gv;
            gh[x * step + c] = g.gh;
        }
    }
}

// edgeValue over n gradient pairs, two at a time where the vector unit allows; the same
// operations in the same order, so the values agree bit for bit.
void rowEdgeValues(const int* gv, const int* gh, int n, float f, int* e)
{
    const double scale = f != 0.0f ? double(f) : 1.0;
    int i = 0;
#ifdef __SSE2__
    const __m128d s = _mm_set1_pd(scale), low = _mm_setzero_pd(), high = _mm_set1_pd(255.0);
    for (; i + 2 <= n; i += 2) {
        const __m128d v = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(gv + i)));
        const __m128d h = _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(gh + i)));
        const __m128d magnitude = _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(v, v), _mm_mul_pd(h, h)));
        const __m128d clamped = _mm_min_pd(_mm_max_pd(_mm_mul_pd(s, magnitude), low), high);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(e + i), _mm_cvttpd_epi32(clamped));
    }
#endif
    for (; i < n; ++i)
        e[i] = edgeValue(gv[i], gh[i], f);
}

// Per-band rows of gradients and edge values.
struct EdgeScratch {
    std::vector<int> gv, gh, e;
    explicit EdgeScratch(size_t n) : gv(n), gh(n), e(n) {}
};

// The band's destination rows; false when there is nothing to do.
bool edgeBand(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    if (!req->srcBits || !req->dstBits || req->srcWidth <= 0 || req->srcHeight <= 0 || req->dstWidth <= 0)
        return false;
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), req->dstHeight);
    return *start < *end;
}

// Every piece gets one margin row above and below: the window of its first and last rows
// reaches into the neighbouring pieces.
void sobelOnGpu(FilterThreadWorkerReq* req, float f, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    GpuKernelRunner runner;
    if (!openRowWindowProgram(runner, req, worker, QStringLiteral("sobeledge.cl"), QStringLiteral("sobel"), 1, 1))
        return;
    runner.addFloatArg(f);
    runner.addOffsetArg();
    runner.addOffsetTotalArg();
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, 0), req, worker);
}

} // namespace

void kernelSobelEdge(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float f = edgeFactor(band);
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            sobelOnGpu(req, f, worker);
        return;
    }
    int start = 0, end = 0;
    if (!edgeBand(req, band, &start, &end))
        return;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int sw = req->srcWidth, dw = req->dstWidth;
    RowWindow window(src, sw, req->srcHeight, false);
    EdgeScratch scratch{size_t(sw) * 3};
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const int *top, *mid, *bottom;
        window.moveTo(y, &top, &mid, &bottom);
        quint32* out = dst + qsizetype(y) * dw;
        rowGradients(top, mid, bottom, sw, 3, scratch.gv.data(), scratch.gh.data());
        rowEdgeValues(scratch.gv.data(), scratch.gh.data(), 3 * sw, f, scratch.e.data());
        const int* e = scratch.e.data();
        const int inside = std::min(dw, sw);
        for (int x = 0; x < inside; ++x)
            out[x] = KernelRows::argb(255, 255 - e[3 * x], 255 - e[3 * x + 1], 255 - e[3 * x + 2]);
        // Columns past a narrower source see its last column repeated.
        for (int x = inside; x < dw; ++x) {
            int v[3];
            for (int c = 0; c < 3; ++c) {
                const Gradient g = sobelAt(top, mid, bottom, std::min(x - 1, sw - 1) * 3 + c, (sw - 1) * 3 + c,
                                           (sw - 1) * 3 + c);
                v[c] = edgeValue(g.gv, g.gh, f);
            }
            out[x] = KernelRows::argb(255, 255 - v[0], 255 - v[1], 255 - v[2]);
        }
        worker->stepProgress(1);
    }
}

void kernelSobelEdgeGray(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start = 0, end = 0;
    if (!edgeBand(req, band, &start, &end))
        return;
    const float f = edgeFactor(band);
    const bool reverse = band.value(QStringLiteral("reverse")).toBool();
    auto* angles = KernelRows::pointer<float>(band, "anglemap");
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int sw = req->srcWidth, dw = req->dstWidth;
    RowWindow window(src, sw, req->srcHeight, true);
    EdgeScratch scratch{size_t(sw)};
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const int *top, *mid, *bottom;
        window.moveTo(y, &top, &mid, &bottom);
        quint32* out = dst + qsizetype(y) * dw;
        float* angleRow = angles ? angles + qsizetype(y) * dw : nullptr;
        rowGradients(top, mid, bottom, sw, 1, scratch.gv.data(), scratch.gh.data());
        rowEdgeValues(scratch.gv.data(), scratch.gh.data(), sw, f, scratch.e.data());
        const int inside = std::min(dw, sw);
        for (int x = 0; x < inside; ++x) {
            const int e = scratch.e[size_t(x)];
            const int v = reverse ? e : 255 - e;
            out[x] = KernelRows::argb(255, v, v, v);
        }
        if (angleRow)
            for (int x = 0; x < inside; ++x)
                angleRow[x] = gradientAngle(scratch.gv[size_t(x)], scratch.gh[size_t(x)]);
        // Columns past a narrower source see its last column repeated.
        for (int x = inside; x < dw; ++x) {
            const Gradient g = sobelAt(top, mid, bottom, std::min(x - 1, sw - 1), sw - 1, sw - 1);
            const int e = edgeValue(g.gv, g.gh, f);
            const int v = reverse ? e : 255 - e;
            out[x] = KernelRows::argb(255, v, v, v);
            if (angleRow)
                angleRow[x] = gradientAngle(g.gv, g.gh);
        }
        worker->stepProgress(1);
    }
}
