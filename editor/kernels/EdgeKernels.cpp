#include "editor/kernels/EdgeKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_EDGES_AVX2 1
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
template <typename T>
inline Gradient sobelAt(const T* top, const T* mid, const T* bottom, int l, int m, int r)
{
    const int gv = (bottom[l] + 2 * bottom[m] + bottom[r]) - (top[l] + 2 * top[m] + top[r]);
    const int gh = (top[l] + 2 * mid[l] + bottom[l]) - (top[r] + 2 * mid[r] + bottom[r]);
    return {gv, gh};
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

// The direction map is only sorted into 45-degree bins by its reader, so single precision
// serves: atan on [0, 1] as a ratio of two whole numbers lo <= hi (hi >= 1), within 2 ulp of
// std::atan in float for every ratio the operators can give. Above tan(pi / 8) it is
// pi / 4 + atan((lo - hi) / (lo + hi)): the reduced argument is rounded once from the integers,
// and pi / 4 is split in two so the sum keeps its last bit. The vector form below does the same
// operations in the same order, so both agree bit for bit.
inline float arctanPoly(float x)
{
    const float z = x * x;
    return (((0.0805374449538f * z - 0.138776856032f) * z + 0.199777106478f) * z - 0.333329491539f) * z * x + x;
}

constexpr float kQuarterPiHigh = 0.78539818525f;
constexpr float kQuarterPiLow = -2.1855695e-8f;
constexpr float kTanEighthPiInverse = 2.41421356f;
constexpr float kDegrees = 57.2957795f;

inline float ratioArctan(float lo, float hi)
{
    if (kTanEighthPiInverse * lo > hi)
        return kQuarterPiHigh + (arctanPoly((lo - hi) / (lo + hi)) + kQuarterPiLow);
    return arctanPoly(lo / hi);
}

// The direction in degrees, 0..180: the angle from the nearer axis, so the argument stays in
// [0, 1], then folded by the signs. Gh = +-Gv gives 45 or 135 exactly, Gv = 0 gives 90 (or 0
// with Gh = 0), Gh = 0 gives 0.
inline float greyAngle(int gv, int gh)
{
    const float a = std::fabs(float(gh)), b = std::fabs(float(gv));
    const float lo = std::min(a, b), hi = std::max(std::max(a, b), 1.0f);
    const float d = ratioArctan(lo, hi) * kDegrees;
    float phi = a > b ? 90.0f - d : d;
    if (a == b && a > 0.0f)
        phi = 45.0f;
    const bool otherSigns = (gh < 0) != (gv < 0) && gh != 0 && gv != 0;
    return otherSigns ? 180.0f - phi : phi;
}

// Three rings of grey input rows as 16-bit values with one value of padding on each side that
// repeats the edge, so every column finds its left and right neighbours in the row.
class GreyWindow {
public:
    GreyWindow(const quint32* src, int width, int height) : m_src(src), m_width(width), m_height(height)
    {
        for (auto& r : m_rows)
            r.resize(size_t(width) + 2);
    }

    // Rows y - 1, y and y + 1 clamped into the source; index i holds column i - 1.
    void moveTo(int y, const qint16** top, const qint16** mid, const qint16** bottom)
    {
        *top = row(std::clamp(y - 1, 0, m_height - 1));
        *mid = row(std::clamp(y, 0, m_height - 1));
        *bottom = row(std::clamp(y + 1, 0, m_height - 1));
    }

private:
    const qint16* row(int y);

    const quint32* m_src;
    int m_width;
    int m_height;
    std::vector<qint16> m_rows[3];
    int m_index[3] = {-1, -1, -1};
};

// One output row of the grey kernel from its padded input rows: pixels and (when angles is
// not null) directions of columns from..to.
struct GreyRowJob {
    const qint16* top;
    const qint16* mid;
    const qint16* bottom;
    double scale;
    bool reverse;
    quint32* out;
    float* angles;
};

inline quint32 greyPixel(int e, bool reverse)
{
    const int v = reverse ? e : 255 - e;
    return KernelRows::argb(255, v, v, v);
}

void greyValuesScalar(const quint32* row, int from, int to, qint16* out)
{
    for (int x = from; x < to; ++x)
        out[x] = qint16(weighted(KernelRows::red(row[x]), KernelRows::alpha(row[x])));
}

void greyColumnsScalar(const GreyRowJob& job, int from, int to)
{
    for (int x = from; x < to; ++x) {
        const Gradient g = sobelAt(job.top, job.mid, job.bottom, x, x + 1, x + 2);
        const double magnitude = std::sqrt(double(g.gv) * g.gv + double(g.gh) * g.gh);
        job.out[x] = greyPixel(KernelRows::truncByte(job.scale * magnitude), job.reverse);
        if (job.angles)
            job.angles[x] = greyAngle(g.gv, g.gh);
    }
}

#if defined(DMX_EDGES_AVX2)
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// v * a / 255 for 16 pixels: the product fits 16 bits, and (q * 0x8081) >> 23 is q / 255 for
// every q up to 255 * 255.
__attribute__((target("avx2"))) int greyValuesAvx2(const quint32* row, int width, qint16* out)
{
    const __m256i byte = _mm256_set1_epi32(0xff);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        __m256i q[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x + 8 * h));
            const __m256i red = _mm256_and_si256(_mm256_srli_epi32(p, 16), byte);
            q[h] = _mm256_madd_epi16(red, _mm256_srli_epi32(p, 24));
        }
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(q[0], q[1]), 0xd8);
        const __m256i v = _mm256_srli_epi16(_mm256_mulhi_epu16(packed, _mm256_set1_epi16(qint16(0x8081))), 7);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), v);
    }
    return x;
}

__attribute__((target("avx2"))) inline __m256 arctanPoly8(__m256 x)
{
    const __m256 z = _mm256_mul_ps(x, x);
    __m256 p = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(0.0805374449538f), z), _mm256_set1_ps(0.138776856032f));
    p = _mm256_add_ps(_mm256_mul_ps(p, z), _mm256_set1_ps(0.199777106478f));
    p = _mm256_sub_ps(_mm256_mul_ps(p, z), _mm256_set1_ps(0.333329491539f));
    return _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(p, z), x), x);
}

// greyAngle for eight pixels.
__attribute__((target("avx2"))) __m256 greyAngle8(__m128i gv16, __m128i gh16)
{
    const __m256i gv = _mm256_cvtepi16_epi32(gv16), gh = _mm256_cvtepi16_epi32(gh16);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 a = _mm256_andnot_ps(sign, _mm256_cvtepi32_ps(gh));
    const __m256 b = _mm256_andnot_ps(sign, _mm256_cvtepi32_ps(gv));
    const __m256 lo = _mm256_min_ps(a, b), hi = _mm256_max_ps(_mm256_max_ps(a, b), _mm256_set1_ps(1.0f));
    const __m256 reduce = _mm256_cmp_ps(_mm256_mul_ps(_mm256_set1_ps(kTanEighthPiInverse), lo), hi, _CMP_GT_OQ);
    const __m256 direct = arctanPoly8(_mm256_div_ps(lo, hi));
    const __m256 reduced = _mm256_add_ps(
            _mm256_set1_ps(kQuarterPiHigh),
            _mm256_add_ps(arctanPoly8(_mm256_div_ps(_mm256_sub_ps(lo, hi), _mm256_add_ps(lo, hi))),
                          _mm256_set1_ps(kQuarterPiLow)));
    const __m256 d = _mm256_mul_ps(_mm256_blendv_ps(direct, reduced, reduce), _mm256_set1_ps(kDegrees));
    __m256 phi = _mm256_blendv_ps(d, _mm256_sub_ps(_mm256_set1_ps(90.0f), d), _mm256_cmp_ps(a, b, _CMP_GT_OQ));
    const __m256 diagonal =
            _mm256_and_ps(_mm256_cmp_ps(a, b, _CMP_EQ_OQ), _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ));
    phi = _mm256_blendv_ps(phi, _mm256_set1_ps(45.0f), diagonal);
    // Signs differ and neither is 0: the product is negative (|Gv|, |Gh| <= 1020).
    const __m256 otherSigns =
            _mm256_castsi256_ps(_mm256_cmpgt_epi32(_mm256_setzero_si256(), _mm256_mullo_epi32(gv, gh)));
    return _mm256_blendv_ps(phi, _mm256_sub_ps(_mm256_set1_ps(180.0f), phi), otherSigns);
}

// Edge values of four squared magnitudes, as edgeValue computes them.
__attribute__((target("avx2"))) inline __m128i greyEdge4(__m128i n, __m256d scale)
{
    const __m256d magnitude = _mm256_sqrt_pd(_mm256_cvtepi32_pd(n));
    const __m256d v = _mm256_min_pd(_mm256_max_pd(_mm256_mul_pd(scale, magnitude), _mm256_setzero_pd()),
                                    _mm256_set1_pd(255.0));
    return _mm256_cvttpd_epi32(v);
}

__attribute__((target("avx2"))) inline void storeGrey4(quint32* out, __m128i e, bool reverse)
{
    const __m128i v = reverse ? e : _mm_sub_epi32(_mm_set1_epi32(255), e);
    const __m128i p = _mm_or_si128(_mm_or_si128(v, _mm_slli_epi32(v, 8)),
                                   _mm_or_si128(_mm_slli_epi32(v, 16), _mm_set1_epi32(int(0xff000000u))));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), p);
}

__attribute__((target("avx2"))) inline __m256i load16(const qint16* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Sixteen columns at a time in 16-bit integers (|Gv|, |Gh| <= 1020); returns the first column
// left for the scalar form.
__attribute__((target("avx2"))) int greyColumnsAvx2(const GreyRowJob& job, int width)
{
    const __m256d scale = _mm256_set1_pd(job.scale);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i t0 = load16(job.top + x), t1 = load16(job.top + x + 1), t2 = load16(job.top + x + 2);
        const __m256i m0 = load16(job.mid + x), m2 = load16(job.mid + x + 2);
        const __m256i b0 = load16(job.bottom + x), b1 = load16(job.bottom + x + 1), b2 = load16(job.bottom + x + 2);
        const __m256i gv = _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(b0, b2), _mm256_slli_epi16(b1, 1)),
                                            _mm256_add_epi16(_mm256_add_epi16(t0, t2), _mm256_slli_epi16(t1, 1)));
        const __m256i gh = _mm256_sub_epi16(_mm256_add_epi16(_mm256_add_epi16(t0, b0), _mm256_slli_epi16(m0, 1)),
                                            _mm256_add_epi16(_mm256_add_epi16(t2, b2), _mm256_slli_epi16(m2, 1)));
        for (int h = 0; h < 2; ++h) {
            const __m128i v = h ? _mm256_extracti128_si256(gv, 1) : _mm256_castsi256_si128(gv);
            const __m128i g = h ? _mm256_extracti128_si256(gh, 1) : _mm256_castsi256_si128(gh);
            const __m128i lo = _mm_unpacklo_epi16(v, g), hi = _mm_unpackhi_epi16(v, g);
            quint32* out = job.out + x + 8 * h;
            storeGrey4(out, greyEdge4(_mm_madd_epi16(lo, lo), scale), job.reverse);
            storeGrey4(out + 4, greyEdge4(_mm_madd_epi16(hi, hi), scale), job.reverse);
            if (job.angles)
                _mm256_storeu_ps(job.angles + x + 8 * h, greyAngle8(v, g));
        }
    }
    return x;
}
#endif

const qint16* GreyWindow::row(int y)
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
    const quint32* in = m_src + qsizetype(y) * m_width;
    qint16* out = m_rows[slot].data();
    int done = 0;
#if defined(DMX_EDGES_AVX2)
    if (hasAvx2())
        done = greyValuesAvx2(in, m_width, out + 1);
#endif
    greyValuesScalar(in, done, m_width, out + 1);
    out[0] = out[1];
    out[m_width + 1] = out[m_width];
    return out;
}

// Per-band rows of gradients and edge values.
struct EdgeScratch {
    std::vector<int> gv, gh, e;
    explicit EdgeScratch(size_t n) : gv(n), gh(n), e(n) {}
};

// Every piece gets one margin row above and below: the window of its first and last rows
// reaches into the neighbouring pieces.
void sobelOnGpu(FilterThreadWorkerReq* req, float f, FilterThreadWorker* worker)
{
    GpuKernelRunner runner;
    if (!openRowWindowProgram(runner, req, worker, QStringLiteral("sobeledge.cl"), QStringLiteral("sobel"), 1, 1))
        return;
    runner.addFloatArg(f);
    runRowWindowPieces(runner, req, worker);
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
    if (!KernelRows::destinationRowBand(req, band, &start, &end))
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
    if (!KernelRows::destinationRowBand(req, band, &start, &end))
        return;
    const float f = edgeFactor(band);
    const bool reverse = band.value(QStringLiteral("reverse")).toBool();
    auto* angles = KernelRows::pointer<float>(band, "anglemap");
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const int sw = req->srcWidth, dw = req->dstWidth;
    const int inside = std::min(dw, sw);
    GreyWindow window(src, sw, req->srcHeight);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        GreyRowJob job{};
        window.moveTo(y, &job.top, &job.mid, &job.bottom);
        job.scale = f != 0.0f ? double(f) : 1.0;
        job.reverse = reverse;
        job.out = dst + qsizetype(y) * dw;
        job.angles = angles ? angles + qsizetype(y) * dw : nullptr;
        int done = 0;
#if defined(DMX_EDGES_AVX2)
        if (hasAvx2())
            done = greyColumnsAvx2(job, inside);
#endif
        greyColumnsScalar(job, done, inside);
        // Columns past a narrower source see its last column repeated.
        for (int x = inside; x < dw; ++x) {
            const Gradient g = sobelAt(job.top, job.mid, job.bottom, std::min(x, sw), sw, sw);
            job.out[x] = greyPixel(edgeValue(g.gv, g.gh, f), reverse);
            if (job.angles)
                job.angles[x] = greyAngle(g.gv, g.gh);
        }
        worker->stepProgress(1);
    }
}
