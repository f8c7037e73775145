#include "editor/kernels/NonLocalMeansKernels.h"

#include "editor/kernels/NlmParameters.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DMX_HAVE_AVX2_PATH 1
#endif

// The pixels are weighed tile by tile, one search offset at a time over the whole tile: the patch
// distances of an offset are box sums of its squared differences, and the weighted mean patches
// of all the tile's pixels reach the accumulation as box sums of their normalised weights. Every
// row operation has a vector form and a plain form doing the same float operations in the same
// order, so a lane and a tail give the same bits.

namespace {

constexpr int kLutEntries = 30000;
constexpr int kTileRows = 8;
constexpr int kTileCols = 64;

template <class T>
T* pointer(const QVariantMap& band, const char* key)
{
    return static_cast<T*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

struct WeightConstants {
    float bias = 0;
    float invNorm = 0; // infinite when sigma is 0: every weight then fails the cut-off
    const float* lut = nullptr;
};

inline float weightOf(float d, const WeightConstants& k)
{
    const float excess = d - k.bias;
    const float dp = (excess > 0.0f ? excess : 0.0f) * k.invNorm;
    // Not-a-number (sigma 0 on equal patches) fails this test as well.
    if (!(dp < 29.0f))
        return 0.0f;
    const float z = dp * 1000.0f;
    const int q = int(z);
    return k.lut[q] + (k.lut[q + 1] - k.lut[q]) * (z - float(q));
}

// ---- plain row operations ----

void squaredDiffPlain(float* out, const float* const* a, const float* const* b, int ch, int from, int n)
{
    for (int u = from; u < n; ++u) {
        const float d0 = a[0][u] - b[0][u];
        float e = d0 * d0;
        for (int c = 1; c < ch; ++c) {
            const float d = a[c][u] - b[c][u];
            e = e + d * d;
        }
        out[u] = e;
    }
}

void sumRowsPlain(float* out, const float* in, qsizetype stride, int k, int from, int n)
{
    for (int u = from; u < n; ++u) {
        float s = in[u];
        for (int r = 1; r < k; ++r)
            s = s + in[r * stride + u];
        out[u] = s;
    }
}

void weightRowPlain(const float* cs, int k, int from, int n, float* omega, float* sum, float* wmax,
                    const WeightConstants& wc)
{
    for (int x = from; x < n; ++x) {
        float d = cs[x];
        for (int l = 1; l < k; ++l)
            d = d + cs[x + l];
        const float w = weightOf(d, wc);
        omega[x] = w;
        sum[x] = sum[x] + w;
        wmax[x] = wmax[x] < w ? w : wmax[x];
    }
}

void mulRowPlain(float* out, const float* a, const float* b, int from, int n)
{
    for (int x = from; x < n; ++x)
        out[x] = a[x] * b[x];
}

void boxMadPlain(float* const* acc, const float* const* src, int ch, const float* vb, int k, int from, int n)
{
    for (int j = from; j < n; ++j) {
        float b = vb[j];
        for (int l = 1; l < k; ++l)
            b = b + vb[j + l];
        for (int c = 0; c < ch; ++c)
            acc[c][j] = acc[c][j] + src[c][j] * b;
    }
}

// ---- vector row operations: eight lanes, the rest through the plain form ----

#ifdef DMX_HAVE_AVX2_PATH
bool haveAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

__attribute__((target("avx2"))) void squaredDiffAvx2(float* out, const float* const* a, const float* const* b,
                                                      int ch, int n)
{
    int u = 0;
    for (; u + 8 <= n; u += 8) {
        __m256 d = _mm256_sub_ps(_mm256_loadu_ps(a[0] + u), _mm256_loadu_ps(b[0] + u));
        __m256 e = _mm256_mul_ps(d, d);
        for (int c = 1; c < ch; ++c) {
            d = _mm256_sub_ps(_mm256_loadu_ps(a[c] + u), _mm256_loadu_ps(b[c] + u));
            e = _mm256_add_ps(e, _mm256_mul_ps(d, d));
        }
        _mm256_storeu_ps(out + u, e);
    }
    squaredDiffPlain(out, a, b, ch, u, n);
}

__attribute__((target("avx2"))) void sumRowsAvx2(float* out, const float* in, qsizetype stride, int k, int n)
{
    int u = 0;
    for (; u + 8 <= n; u += 8) {
        __m256 s = _mm256_loadu_ps(in + u);
        for (int r = 1; r < k; ++r)
            s = _mm256_add_ps(s, _mm256_loadu_ps(in + r * stride + u));
        _mm256_storeu_ps(out + u, s);
    }
    sumRowsPlain(out, in, stride, k, u, n);
}

__attribute__((target("avx2"))) void weightRowAvx2(const float* cs, int k, int n, float* omega, float* sum,
                                                    float* wmax, const WeightConstants& wc)
{
    const __m256 bias = _mm256_set1_ps(wc.bias), invNorm = _mm256_set1_ps(wc.invNorm);
    const __m256 zero = _mm256_setzero_ps(), cut = _mm256_set1_ps(29.0f), scale = _mm256_set1_ps(1000.0f);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        __m256 d = _mm256_loadu_ps(cs + x);
        for (int l = 1; l < k; ++l)
            d = _mm256_add_ps(d, _mm256_loadu_ps(cs + x + l));
        const __m256 dp = _mm256_mul_ps(_mm256_max_ps(_mm256_sub_ps(d, bias), zero), invNorm);
        const __m256 pass = _mm256_cmp_ps(dp, cut, _CMP_LT_OQ);
        // Lanes past the cut-off read entry 0 and are cleared afterwards.
        const __m256 z = _mm256_and_ps(_mm256_mul_ps(dp, scale), pass);
        const __m256i q = _mm256_cvttps_epi32(z);
        const __m256 lo = _mm256_i32gather_ps(wc.lut, q, 4);
        const __m256 hi = _mm256_i32gather_ps(wc.lut + 1, q, 4);
        const __m256 frac = _mm256_sub_ps(z, _mm256_cvtepi32_ps(q));
        const __m256 w = _mm256_and_ps(_mm256_add_ps(lo, _mm256_mul_ps(_mm256_sub_ps(hi, lo), frac)), pass);
        _mm256_storeu_ps(omega + x, w);
        _mm256_storeu_ps(sum + x, _mm256_add_ps(_mm256_loadu_ps(sum + x), w));
        const __m256 m = _mm256_loadu_ps(wmax + x);
        _mm256_storeu_ps(wmax + x, _mm256_blendv_ps(m, w, _mm256_cmp_ps(m, w, _CMP_LT_OQ)));
    }
    weightRowPlain(cs, k, x, n, omega, sum, wmax, wc);
}

__attribute__((target("avx2"))) void mulRowAvx2(float* out, const float* a, const float* b, int n)
{
    int x = 0;
    for (; x + 8 <= n; x += 8)
        _mm256_storeu_ps(out + x, _mm256_mul_ps(_mm256_loadu_ps(a + x), _mm256_loadu_ps(b + x)));
    mulRowPlain(out, a, b, x, n);
}

__attribute__((target("avx2"))) void boxMadAvx2(float* const* acc, const float* const* src, int ch, const float* vb,
                                                 int k, int n)
{
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        __m256 b = _mm256_loadu_ps(vb + j);
        for (int l = 1; l < k; ++l)
            b = _mm256_add_ps(b, _mm256_loadu_ps(vb + j + l));
        for (int c = 0; c < ch; ++c) {
            const __m256 a = _mm256_loadu_ps(acc[c] + j);
            _mm256_storeu_ps(acc[c] + j, _mm256_add_ps(a, _mm256_mul_ps(_mm256_loadu_ps(src[c] + j), b)));
        }
    }
    boxMadPlain(acc, src, ch, vb, k, j, n);
}
#endif

// One search offset over a tile: the squared differences of the cells the valid pixels' patches
// cover, their box sums, the weights. Rows ya..yb and columns xa..xb of the tile are valid.
struct OffsetJob {
    const float* a[3]; // the tile's own cells, row -P column -P, stride ls
    const float* b[3]; // the same cells moved by the offset
    qsizetype ls = 0;
    int ch = 0, k = 0, ya = 0, yb = 0, xa = 0, xb = 0;
    float* e = nullptr; // squared differences, stride es
    qsizetype es = 0;
    float* cs = nullptr;
    float* omega = nullptr; // weights, sums and maxima of the tile's pixels, stride kTileCols
    float* sum = nullptr;
    float* wmax = nullptr;
    WeightConstants wc;
};

// Adds one offset's partner cells into the tile's sums, weighed by the box sums of the normalised
// weights omega x inv (th x tw, stride kTileCols); only rows ya..yb and columns xa..xb of the
// weights can be non-zero. The sums hold cell (i - P, j - P) at row i, column j.
struct AggregateJob {
    const float* omega = nullptr;
    const float* inv = nullptr;
    float* z = nullptr; // the normalised weights with 2P zero cells around, stride zs
    float* vb = nullptr; // their column sums
    qsizetype zs = 0;
    float* acc[3];
    qsizetype es = 0;
    const float* src[3]; // partner cells of sums row 0, column 0, stride ls
    qsizetype ls = 0;
    int ch = 0, k = 0, th = 0, tw = 0, ya = 0, yb = 0, xa = 0, xb = 0;
};

#define DMX_NLM_WEIGH_OFFSET(squaredDiff, sumRowsOf, weightRowOf)                                    \
    const int ecols = j.xb - j.xa + j.k - 1;                                                         \
    const float* a[3];                                                                              \
    const float* b[3];                                                                              \
    for (int er = j.ya; er < j.yb + j.k - 1; ++er) {                                                 \
        for (int c = 0; c < j.ch; ++c) {                                                            \
            a[c] = j.a[c] + er * j.ls + j.xa;                                                       \
            b[c] = j.b[c] + er * j.ls + j.xa;                                                       \
        }                                                                                           \
        squaredDiff(j.e + er * j.es + j.xa, a, b, j.ch, ecols);                                     \
    }                                                                                               \
    for (int v = j.ya; v < j.yb; ++v) {                                                             \
        sumRowsOf(j.cs + j.xa, j.e + v * j.es + j.xa, j.es, j.k, ecols);                            \
        const qsizetype at = qsizetype(v) * kTileCols + j.xa;                                       \
        weightRowOf(j.cs + j.xa, j.k, j.xb - j.xa, j.omega + at, j.sum + at, j.wmax + at, j.wc);     \
    }

#define DMX_NLM_AGGREGATE(mulRowOf, sumRowsOf, boxMadOf)                                             \
    const int p2 = j.k - 1;                                                                         \
    for (int v = 0; v < j.th; ++v)                                                                  \
        mulRowOf(j.z + (v + p2) * j.zs + p2, j.omega + v * kTileCols, j.inv + v * kTileCols, j.tw);  \
    const int zcols = j.xb - j.xa + 2 * p2;                                                         \
    for (int i = j.ya; i < j.yb + p2; ++i)                                                          \
        sumRowsOf(j.vb + i * j.zs + j.xa, j.z + i * j.zs + j.xa, j.zs, j.k, zcols);                 \
    float* acc[3];                                                                                  \
    const float* src[3];                                                                            \
    for (int i = j.ya; i < j.yb + p2; ++i) {                                                        \
        for (int c = 0; c < j.ch; ++c) {                                                            \
            acc[c] = j.acc[c] + i * j.es + j.xa;                                                    \
            src[c] = j.src[c] + i * j.ls + j.xa;                                                    \
        }                                                                                           \
        boxMadOf(acc, src, j.ch, j.vb + i * j.zs + j.xa, j.k, j.xb - j.xa + p2);                    \
    }

inline void squaredDiffRowPlain(float* out, const float* const* a, const float* const* b, int ch, int n)
{
    squaredDiffPlain(out, a, b, ch, 0, n);
}
inline void sumRowsRowPlain(float* out, const float* in, qsizetype stride, int k, int n)
{
    sumRowsPlain(out, in, stride, k, 0, n);
}
inline void weightRowRowPlain(const float* cs, int k, int n, float* omega, float* sum, float* wmax,
                              const WeightConstants& wc)
{
    weightRowPlain(cs, k, 0, n, omega, sum, wmax, wc);
}
inline void mulRowRowPlain(float* out, const float* a, const float* b, int n)
{
    mulRowPlain(out, a, b, 0, n);
}
inline void boxMadRowPlain(float* const* acc, const float* const* src, int ch, const float* vb, int k, int n)
{
    boxMadPlain(acc, src, ch, vb, k, 0, n);
}

void weighOffsetPlain(const OffsetJob& j)
{
    DMX_NLM_WEIGH_OFFSET(squaredDiffRowPlain, sumRowsRowPlain, weightRowRowPlain)
}

void aggregatePlain(const AggregateJob& j)
{
    DMX_NLM_AGGREGATE(mulRowRowPlain, sumRowsRowPlain, boxMadRowPlain)
}

#ifdef DMX_HAVE_AVX2_PATH
__attribute__((target("avx2"))) void weighOffsetAvx2(const OffsetJob& j)
{
    DMX_NLM_WEIGH_OFFSET(squaredDiffAvx2, sumRowsAvx2, weightRowAvx2)
}

__attribute__((target("avx2"))) void aggregateAvx2(const AggregateJob& j)
{
    DMX_NLM_AGGREGATE(mulRowAvx2, sumRowsAvx2, boxMadAvx2)
}
#endif

#undef DMX_NLM_WEIGH_OFFSET
#undef DMX_NLM_AGGREGATE

void weighOffset(const OffsetJob& j)
{
#ifdef DMX_HAVE_AVX2_PATH
    if (haveAvx2())
        return weighOffsetAvx2(j);
#endif
    weighOffsetPlain(j);
}

void aggregate(const AggregateJob& j)
{
#ifdef DMX_HAVE_AVX2_PATH
    if (haveAvx2())
        return aggregateAvx2(j);
#endif
    aggregatePlain(j);
}

// One tile of pixels (th x tw at tx0, ty0) and what it adds into the cells up to P around it.
// Everything here depends only on the tile's place in the picture, so whichever band weighs a
// tile gets the same sums.
class NlmTile {
public:
    NlmTile(const float* src, int w, int h, int ch, int P, int S, const WeightConstants& wc)
        : m_src(src), m_w(w), m_h(h), m_ch(ch), m_P(P), m_S(S), m_K(2 * P + 1), m_wc(wc)
    {
        m_ls = kTileCols + 2 * (P + S);
        m_lr = kTileRows + 2 * (P + S);
        m_es = kTileCols + 2 * P;
        m_zs = kTileCols + 4 * P;
        // An offset reaches full-patch pixels only while it is less than the picture's interior
        // wide and high: only those offsets are weighed, so a small picture keeps few weights.
        m_liveX = std::clamp(w - 2 * P - 1, 0, S);
        m_liveY = std::clamp(h - 2 * P - 1, 0, S);
        m_offsets = (2 * m_liveX + 1) * (2 * m_liveY + 1);
        m_local.resize(size_t(ch) * m_lr * m_ls);
        m_e.resize(size_t(kTileRows + 2 * P) * m_es);
        m_cs.resize(size_t(m_es));
        m_omega.resize(size_t(m_offsets) * kTileRows * kTileCols);
        m_sum.resize(size_t(kTileRows) * kTileCols);
        m_wmax.resize(m_sum.size());
        m_inv.resize(m_sum.size());
        m_z.resize(size_t(kTileRows + 4 * P) * m_zs);
        m_vb.resize(size_t(kTileRows + 2 * P) * m_zs);
        m_acc.resize(size_t(ch) * (kTileRows + 2 * P) * m_es);
        m_count.resize(size_t(kTileRows + 2 * P) * m_es);
        m_patch.resize(size_t(ch) * m_K * m_K);
    }

    void run(int tx0, int ty0, int tw, int th);

    // The sums of the cell (ax, ay) relative to the tile's corner, -P <= ax < tw + P.
    int stride() const { return m_es; }
    const float* acc(int c) const { return m_acc.data() + size_t(c) * (kTileRows + 2 * m_P) * m_es; }
    const float* count() const { return m_count.data(); }

private:
    // The weights of the k-th offset that may be live, in window order.
    float* omegaOf(int k) { return m_omega.data() + size_t(k) * kTileRows * kTileCols; }
    const float* localRow(int c, int row) const { return m_local.data() + (size_t(c) * m_lr + row) * m_ls; }
    float* accRow(int c, int row) { return m_acc.data() + (size_t(c) * (kTileRows + 2 * m_P) + row) * m_es; }
    void copySource();
    void weighOffsets();
    void aggregateOffset(const float* omega, int oy, int ox, int ya, int yb, int xa, int xb);
    void borderPixel(int x, int y);

    const float* m_src;
    int m_w, m_h, m_ch, m_P, m_S, m_K;
    WeightConstants m_wc;
    int m_ls = 0, m_lr = 0, m_es = 0, m_zs = 0, m_offsets = 0, m_liveX = 0, m_liveY = 0;
    int m_tx0 = 0, m_ty0 = 0, m_tw = 0, m_th = 0;
    std::vector<float> m_local, m_e, m_cs, m_omega, m_sum, m_wmax, m_inv, m_z, m_vb, m_acc, m_count, m_patch;
    std::vector<char> m_live;
};

// The tile's source with P + S cells around it, zero outside the picture.
void NlmTile::copySource()
{
    const int margin = m_P + m_S;
    const int cols = m_tw + 2 * margin, rows = m_th + 2 * margin;
    const qsizetype planeSize = qsizetype(m_w) * m_h;
    const int x0 = m_tx0 - margin;
    const int inFrom = std::max(0, -x0), inTo = std::min(cols, m_w - x0);
    for (int c = 0; c < m_ch; ++c) {
        for (int r = 0; r < rows; ++r) {
            float* out = m_local.data() + (size_t(c) * m_lr + r) * m_ls;
            const int y = m_ty0 - margin + r;
            if (y < 0 || y >= m_h || inFrom >= inTo) {
                std::fill(out, out + cols, 0.0f);
                continue;
            }
            std::fill(out, out + inFrom, 0.0f);
            std::memcpy(out + inFrom, m_src + c * planeSize + qsizetype(y) * m_w + x0 + inFrom,
                        sizeof(float) * size_t(inTo - inFrom));
            std::fill(out + inTo, out + cols, 0.0f);
        }
    }
}

// For every offset, the weights of the tile's full-patch pixels whose partner patch lies inside
// the picture; all others keep weight 0. Sums and maxima run over the offsets in window order.
void NlmTile::weighOffsets()
{
    const int P = m_P, S = m_S, K = m_K, tw = m_tw, th = m_th;
    std::fill(m_sum.begin(), m_sum.end(), 0.0f);
    std::fill(m_wmax.begin(), m_wmax.end(), 0.0f);
    m_live.assign(size_t(m_offsets), 0);
    int k = -1;
    for (int oy = -m_liveY; oy <= m_liveY; ++oy) {
        for (int ox = -m_liveX; ox <= m_liveX; ++ox) {
            ++k;
            if (ox == 0 && oy == 0)
                continue;
            const int ya = std::clamp(std::max(P, P - oy) - m_ty0, 0, th);
            const int yb = std::clamp(std::min(m_h - P, m_h - P - oy) - m_ty0, 0, th);
            const int xa = std::clamp(std::max(P, P - ox) - m_tx0, 0, tw);
            const int xb = std::clamp(std::min(m_w - P, m_w - P - ox) - m_tx0, 0, tw);
            if (ya >= yb || xa >= xb)
                continue;
            m_live[size_t(k)] = 1;
            float* omega = omegaOf(k);
            // Weights outside the valid rectangle stay 0.
            for (int v = 0; v < th; ++v) {
                float* row = omega + size_t(v) * kTileCols;
                if (v < ya || v >= yb) {
                    std::fill(row, row + tw, 0.0f);
                } else {
                    std::fill(row, row + xa, 0.0f);
                    std::fill(row + xb, row + tw, 0.0f);
                }
            }
            OffsetJob job;
            for (int c = 0; c < m_ch; ++c) {
                job.a[c] = localRow(c, S) + S;
                job.b[c] = localRow(c, S + oy) + S + ox;
            }
            job.ls = m_ls;
            job.ch = m_ch;
            job.k = K;
            job.ya = ya;
            job.yb = yb;
            job.xa = xa;
            job.xb = xb;
            job.e = m_e.data();
            job.es = m_es;
            job.cs = m_cs.data();
            job.omega = omega;
            job.sum = m_sum.data();
            job.wmax = m_wmax.data();
            job.wc = m_wc;
            weighOffset(job);
        }
    }
}

// Adds one offset's partner patches, weighed by the box sums of the normalised weights
// omega x inv, into the tile's sums.
void NlmTile::aggregateOffset(const float* omega, int oy, int ox, int ya, int yb, int xa, int xb)
{
    AggregateJob job;
    job.omega = omega;
    job.inv = m_inv.data();
    job.z = m_z.data();
    job.vb = m_vb.data();
    job.zs = m_zs;
    job.es = m_es;
    job.ls = m_ls;
    for (int c = 0; c < m_ch; ++c) {
        job.acc[c] = accRow(c, 0);
        job.src[c] = localRow(c, m_S + oy) + m_S + ox;
    }
    job.ch = m_ch;
    job.k = m_K;
    job.th = m_th;
    job.tw = m_tw;
    job.ya = ya;
    job.yb = yb;
    job.xa = xa;
    job.xb = xb;
    aggregate(job);
}

// A pixel nearer the border than P, with its reduced patch, weighed directly.
void NlmTile::borderPixel(int x, int y)
{
    const int P = m_P, S = m_S, K = m_K;
    const int p = std::min({P, x, y, m_w - 1 - x, m_h - 1 - y});
    const int iFrom = std::max(x - S, p), iTo = std::min(x + S, m_w - 1 - p);
    const int jFrom = std::max(y - S, p), jTo = std::min(y + S, m_h - 1 - p);
    const int m = K * K;
    const qsizetype planeSize = qsizetype(m_w) * m_h;
    std::fill(m_patch.begin(), m_patch.end(), 0.0f);
    float wmax = 0, total = 0;
    for (int j = jFrom; j <= jTo; ++j) {
        for (int i = iFrom; i <= iTo; ++i) {
            if (i == x && j == y)
                continue;
            float d = 0;
            for (int c = 0; c < m_ch; ++c) {
                const float* plane = m_src + c * planeSize;
                for (int dy = -p; dy <= p; ++dy) {
                    const float* pa = plane + qsizetype(y + dy) * m_w + x;
                    const float* pb = plane + qsizetype(j + dy) * m_w + i;
                    for (int dx = -p; dx <= p; ++dx) {
                        const float diff = pa[dx] - pb[dx];
                        d += diff * diff;
                    }
                }
            }
            const float weight = weightOf(d, m_wc);
            if (weight == 0.0f)
                continue;
            wmax = std::max(wmax, weight);
            total += weight;
            for (int c = 0; c < m_ch; ++c) {
                const float* plane = m_src + c * planeSize;
                float* block = m_patch.data() + c * m;
                for (int dy = -p; dy <= p; ++dy) {
                    const float* pb = plane + qsizetype(j + dy) * m_w + i;
                    float* pa = block + (P + dy) * K + P;
                    for (int dx = -p; dx <= p; ++dx)
                        pa[dx] += weight * pb[dx];
                }
            }
        }
    }
    // The pixel's own patch weighs as much as its most similar neighbour.
    for (int c = 0; c < m_ch; ++c) {
        const float* plane = m_src + c * planeSize;
        float* block = m_patch.data() + c * m;
        for (int dy = -p; dy <= p; ++dy) {
            const float* pb = plane + qsizetype(y + dy) * m_w + x;
            float* pa = block + (P + dy) * K + P;
            for (int dx = -p; dx <= p; ++dx)
                pa[dx] += wmax * pb[dx];
        }
    }
    total += wmax;
    if (!(total > 1e-8f))
        return;
    const int ax = x - m_tx0 + P, ay = y - m_ty0 + P;
    for (int dy = -p; dy <= p; ++dy) {
        float* countRow = m_count.data() + size_t(ay + dy) * m_es + ax;
        for (int dx = -p; dx <= p; ++dx)
            countRow[dx] += 1;
        for (int c = 0; c < m_ch; ++c) {
            float* out = accRow(c, ay + dy) + ax;
            const float* pa = m_patch.data() + c * m + (P + dy) * K + P;
            for (int dx = -p; dx <= p; ++dx)
                out[dx] += pa[dx] / total;
        }
    }
}

void NlmTile::run(int tx0, int ty0, int tw, int th)
{
    m_tx0 = tx0;
    m_ty0 = ty0;
    m_tw = tw;
    m_th = th;
    const int P = m_P, K = m_K;
    std::fill(m_acc.begin(), m_acc.end(), 0.0f);
    std::fill(m_count.begin(), m_count.end(), 0.0f);
    std::fill(m_z.begin(), m_z.end(), 0.0f);
    copySource();
    weighOffsets();

    // Normalisers of the full-patch pixels; 0 for the others and for those without weight.
    bool anyInterior = false;
    for (int v = 0; v < th; ++v) {
        const int y = ty0 + v;
        for (int x0 = 0; x0 < tw; ++x0) {
            const int x = tx0 + x0;
            const size_t at = size_t(v) * kTileCols + x0;
            const bool interior = x >= P && x < m_w - P && y >= P && y < m_h - P;
            const float total = m_sum[at] + m_wmax[at];
            m_inv[at] = interior && total > 1e-8f ? 1.0f / total : 0.0f;
            anyInterior = anyInterior || m_inv[at] > 0;
        }
    }

    if (anyInterior) {
        int k = -1;
        for (int oy = -m_liveY; oy <= m_liveY; ++oy) {
            for (int ox = -m_liveX; ox <= m_liveX; ++ox) {
                ++k;
                if (!m_live[size_t(k)])
                    continue;
                const float* omega = omegaOf(k);
                const int ya = std::clamp(std::max(P, P - oy) - ty0, 0, th);
                const int yb = std::clamp(std::min(m_h - P, m_h - P - oy) - ty0, 0, th);
                const int xa = std::clamp(std::max(P, P - ox) - tx0, 0, tw);
                const int xb = std::clamp(std::min(m_w - P, m_w - P - ox) - tx0, 0, tw);
                aggregateOffset(omega, oy, ox, ya, yb, xa, xb);
            }
        }
        // The pixel's own patch weighs as much as its most similar neighbour, after all others.
        aggregateOffset(m_wmax.data(), 0, 0, 0, th, 0, tw);
        // Each weighed full-patch pixel counts once in every cell of its patch.
        for (int v = 0; v < th; ++v)
            for (int x0 = 0; x0 < tw; ++x0)
                if (m_inv[size_t(v) * kTileCols + x0] > 0)
                    for (int dy = 0; dy < K; ++dy) {
                        float* row = m_count.data() + size_t(v + dy) * m_es + x0;
                        for (int dx = 0; dx < K; ++dx)
                            row[dx] += 1;
                    }
    }

    for (int v = 0; v < th; ++v) {
        const int y = ty0 + v;
        const bool rowBorder = y < P || y >= m_h - P;
        for (int x0 = 0; x0 < tw; ++x0) {
            const int x = tx0 + x0;
            if (rowBorder || x < P || x >= m_w - P)
                borderPixel(x, y);
        }
    }
}

} // namespace

// A band owns the accumulation rows of its own band and adds into nothing else. It weighs the
// tiles of pixels up to one patch radius above and below it; tiles sit at fixed places in the
// picture and each adds its sums in tile order, so every cell gets the same adds in the same
// order for any band count: exact and race-free.
void kernelNLM(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* src = pointer<const float>(band, "src");
    float* dst = pointer<float>(band, "dst");
    const float* lut = pointer<const float>(band, "buf_lut");
    float* count = pointer<float>(band, "buf_count");
    const int ch = band.value(QStringLiteral("ch")).toInt();
    const int w = req->srcWidth, h = req->srcHeight;
    if (!src || !dst || !lut || !count || ch < 1 || ch > 3 || w <= 0 || h <= 0)
        return;
    const int start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    const int end = std::min(band.value(QStringLiteral("endY")).toInt(), h);
    if (start >= end)
        return;

    const float sigma = float(band.value(QStringLiteral("amount")).toInt());
    const NlmParameters np = nlmParameters(sigma, ch);
    const int P = np.patchRadius, S = np.searchRadius;
    const int pw = 2 * P + 1;
    const int n = ch * pw * pw;
    const float hh = np.factor * sigma;
    const float norm = hh * hh * float(n);
    WeightConstants wc;
    wc.bias = 2.0f * float(n) * sigma * sigma;
    wc.invNorm = 1.0f / norm;
    wc.lut = lut;
    static_assert(kLutEntries > 29001, "the cut-off keeps the table index below 29000");
    const qsizetype planeSize = qsizetype(w) * h;

    NlmTile tile(src, w, h, ch, P, S, wc);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    const int yFirst = std::max(0, start - P), yLast = std::min(h, end + P);
    for (int ty0 = yFirst / kTileRows * kTileRows; ty0 < yLast; ty0 += kTileRows) {
        const int th = std::min(kTileRows, h - ty0);
        const int rowFrom = std::max(ty0 - P, start), rowTo = std::min(ty0 + th + P, end);
        for (int tx0 = 0; tx0 < w; tx0 += kTileCols) {
            const int tw = std::min(kTileCols, w - tx0);
            tile.run(tx0, ty0, tw, th);
            const int colFrom = std::max(tx0 - P, 0), colTo = std::min(tx0 + tw + P, w);
            for (int y = rowFrom; y < rowTo; ++y) {
                const int ay = y - ty0 + P;
                // Tile cell x - tx0 sits at column x - tx0 + P of the tile's sums.
                const float* counts = tile.count() + size_t(ay) * tile.stride() + P - tx0 + colFrom;
                float* countRow = count + qsizetype(y) * w + colFrom;
                for (int x = 0; x < colTo - colFrom; ++x)
                    countRow[x] += counts[x];
                for (int c = 0; c < ch; ++c) {
                    const float* sums = tile.acc(c) + size_t(ay) * tile.stride() + P - tx0 + colFrom;
                    float* out = dst + c * planeSize + qsizetype(y) * w + colFrom;
                    for (int x = 0; x < colTo - colFrom; ++x)
                        out[x] += sums[x];
                }
            }
        }
        const int ownFrom = std::max(ty0, start), ownTo = std::min(ty0 + th, end);
        for (int y = ownFrom; y < ownTo; ++y)
            worker->stepProgress(1);
    }
}
