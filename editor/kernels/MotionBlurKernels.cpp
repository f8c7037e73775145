#include "editor/kernels/MotionBlurKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/GpuPath.h"
#include "editor/kernels/KernelRows.h"
#include "editor/kernels/SampleCoords.h"

#include <QPointF>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DMX_MOTION_VECTOR 1
#else
#define DMX_MOTION_VECTOR 0
#endif

namespace {

constexpr int kPiecePixels = 0x400000;

// The border rule on an integer: mirror once at either end; what one mirror leaves outside
// (paths longer than the image) is held at the nearest end so no read leaves the image.
inline int mirrorOnce(int c, int n)
{
    qint64 m = std::abs(qint64(c));
    if (m >= n)
        m = 2 * qint64(n) - m - 1;
    return int(std::clamp<qint64>(m, 0, n - 1));
}

// floor and ceil as ints; offsets past any image are held where they still lie outside it.
inline int floorInt(float t)
{
    return int(std::clamp(std::floor(t), -1.0e9f, 1.0e9f));
}

inline int ceilInt(float t)
{
    return int(std::clamp(std::ceil(t), -1.0e9f, 1.0e9f));
}

// The border rule on the real position p + t (p a pixel index, t the path offset so far),
// truncated, from floor(t) and ceil(t) alone: the same index whatever p's magnitude, so a
// piece of the image gives the whole image's samples.
inline int pathIndex(int p, int floorT, int ceilT, int n)
{
    const qint64 low = qint64(p) + floorT;
    qint64 c;
    if (low < 0) {
        // |p + t| < n gives floor(-(p + t)); further out one mirror gives 2n - 1 + p + t.
        c = -qint64(p) - ceilT < n ? -qint64(p) - ceilT : 2 * qint64(n) - 1 + low;
    } else if (low >= n) {
        c = 2 * qint64(n) - 1 - p - ceilT;
    } else {
        return int(low);
    }
    return int(std::clamp<qint64>(c, 0, n - 1));
}

struct Motion {
    int n = 16;
    float dx = 0;
    float dy = 0;
    float first = 2;
};

Motion motionSetup(const QVariantMap& band, int w, int h)
{
    const int amount = band.value(QStringLiteral("amount")).toInt();
    const int angle = band.value(QStringLiteral("angle")).toInt();
    const double theta = angle / 180.0 * M_PI;
    const float s = float(std::sin(theta)), c = float(std::cos(theta));
    const float d = float(std::sqrt(double(h / 2) * (h / 2) + double(w / 2) * (w / 2)));
    const float g = float(double(float(amount) * d) / 2500.0);
    Motion m;
    // int(g) of a length beyond int is undefined; such a path is as long as int counts.
    m.n = std::max(16, g >= float(INT_MAX) ? INT_MAX : int(g));
    m.dx = g * c * -3.0f / float(m.n);
    m.dy = g * s * -3.0f / float(m.n);
    m.first = std::max(1.0f, float(m.n) * 0.125f);
    return m;
}

// The alpha-weighted mean of the n samples fetch(k) gives, in the device program's order.
template <class Fetch>
inline quint32 motionMean(const Motion& m, Fetch&& fetch)
{
    float sb = 0, sg = 0, sr = 0, sigma = 0, kappa = 0;
    for (int k = 0; k < m.n; ++k) {
        const quint32 p = fetch(k);
        float weight = float(p >> 24);
        if (k == 0)
            weight *= m.first;
        sb += weight * float(p & 0xff);
        sg += weight * float((p >> 8) & 0xff);
        sr += weight * float((p >> 16) & 0xff);
        sigma += weight;
        kappa += k == 0 ? m.first : 1.0f;
    }
    if (sigma == 0.0f)
        return 0;
    const int a = int(sigma / kappa + 0.5f);
    const int r = std::min(int(sr / sigma + 0.5f), a);
    const int g = std::min(int(sg / sigma + 0.5f), a);
    const int b = std::min(int(sb / sigma + 0.5f), a);
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// The divisor of motionMean, summed in its order.
float motionKappa(const Motion& m)
{
    float kappa = 0;
    for (int k = 0; k < m.n; ++k)
        kappa += k == 0 ? m.first : 1.0f;
    return kappa;
}

// For opaque paths the alpha-weighted float sums are 255 times whole sums of the channels: with
// the first weight `first / scale` (scale 1, 2, 4 or 8, so that `first` is whole), every float
// term and partial sum is exact while 255 x total fits 16 bits, and so is sr / sigma = S / total.
// S / total lies at least 1 / (2 total) from any half it is not on, far beyond the floats'
// rounding, so motionMean's int(S / total + 0.5f) is floor((S + total / 2) / total), which a
// 16-bit multiply by `magic` and a shift give.
struct OpaqueSums {
    int first = 0; // the first sample's weight times scale
    int scale = 0;
    int total = 0; // kappa times scale; 0 when the 16-bit road does not hold
    int magic = 0;
    int shift = 0;
};

OpaqueSums opaqueSums(const Motion& m)
{
    OpaqueSums o;
    for (int scale = 1; scale <= 8; scale *= 2) {
        const float f = m.first * float(scale);
        if (f == std::floor(f) && f < 65536.0f) {
            o.first = int(f);
            o.scale = scale;
            break;
        }
    }
    if (o.scale == 0 || m.n > 65536)
        return o;
    const qint64 total = qint64(o.first) + qint64(o.scale) * (m.n - 1);
    const qint64 largest = 255 * total + total / 2;
    if (largest > 0xffff)
        return o;
    // The most precise multiplier that fits 16 bits, checked over every value the sums reach
    // (less precise ones fail where it does; a few totals near 256 have none).
    int shift = 15;
    while (shift > 0 && ((qint64(1) << (16 + shift)) + total - 1) / total > 0xffff)
        --shift;
    const qint64 magic = ((qint64(1) << (16 + shift)) + total - 1) / total;
    for (qint64 v = 0; v <= largest; ++v)
        if (((v * magic) >> (16 + shift)) != v / total)
            return o;
    o.total = int(total);
    o.magic = int(magic);
    o.shift = shift;
    return o;
}

// The path's offsets, the same for every pixel: floor and ceil of each step's float offset.
struct Path {
    std::vector<int> floorX, ceilX, floorY, ceilY;
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    float kappa = 0;
    OpaqueSums opaque;

    bool build(const Motion& m)
    {
        try {
            floorX.resize(size_t(m.n));
            ceilX.resize(size_t(m.n));
            floorY.resize(size_t(m.n));
            ceilY.resize(size_t(m.n));
        } catch (const std::bad_alloc&) {
            return false;
        }
        float tx = 0, ty = 0;
        for (size_t k = 0; k < size_t(m.n); ++k) {
            floorX[k] = floorInt(tx);
            ceilX[k] = ceilInt(tx);
            floorY[k] = floorInt(ty);
            ceilY[k] = ceilInt(ty);
            minX = std::min(minX, floorX[k]);
            maxX = std::max(maxX, floorX[k]);
            minY = std::min(minY, floorY[k]);
            maxY = std::max(maxY, floorY[k]);
            tx += m.dx;
            ty += m.dy;
        }
        kappa = motionKappa(m);
        opaque = opaqueSums(m);
        return true;
    }
};

#if DMX_MOTION_VECTOR
// The AVX2 helpers pass 256-bit values only between functions built for AVX2.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// Several neighbouring pixels whose paths lie inside, one per lane: every lane takes the same
// float steps as motionMean, so the words are the same. A macro rather than a template so that
// each expansion is built for its caller's instruction set (clang neither inlines nor passes
// 256-bit values into a function built without AVX).
#define DMX_MOTION_MEAN_LANES(V, m, kappa, at, words, out)                              \
    do {                                                                                \
        V::F sb = V::zero(), sg = V::zero(), sr = V::zero(), sigma = V::zero(); \
        for (int k = 0; k < (m).n; ++k) {                                               \
            const V::I p = V::load((at) + (words)[k]);                         \
            V::F weight = V::channel(p, 24);                                   \
            if (k == 0)                                                                 \
                weight = V::mul(weight, V::set((m).first));                             \
            sb = V::add(sb, V::mul(weight, V::channel(p, 0)));                          \
            sg = V::add(sg, V::mul(weight, V::channel(p, 8)));                          \
            sr = V::add(sr, V::mul(weight, V::channel(p, 16)));                         \
            sigma = V::add(sigma, weight);                                              \
        }                                                                               \
        V::store((out), V::word(sigma, (kappa), sr, sg, sb));                           \
    } while (0)

struct Sse {
    using F = __m128;
    using I = __m128i;
    static constexpr int lanes = 4;
    static F zero() { return _mm_setzero_ps(); }
    static F set(float v) { return _mm_set1_ps(v); }
    static I load(const quint32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void store(quint32* p, I v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static F add(F a, F b) { return _mm_add_ps(a, b); }
    static F mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F channel(I p, int shift)
    {
        return _mm_cvtepi32_ps(_mm_and_si128(_mm_srl_epi32(p, _mm_cvtsi32_si128(shift)), _mm_set1_epi32(0xff)));
    }
    static I word(F sigma, float kappa, F sr, F sg, F sb)
    {
        const F half = _mm_set1_ps(0.5f);
        const I a = _mm_cvttps_epi32(_mm_add_ps(_mm_div_ps(sigma, _mm_set1_ps(kappa)), half));
        // Values of 0..255 in 32-bit lanes: the 16-bit minimum is exact.
        const I r = _mm_min_epi16(_mm_cvttps_epi32(_mm_add_ps(_mm_div_ps(sr, sigma), half)), a);
        const I g = _mm_min_epi16(_mm_cvttps_epi32(_mm_add_ps(_mm_div_ps(sg, sigma), half)), a);
        const I b = _mm_min_epi16(_mm_cvttps_epi32(_mm_add_ps(_mm_div_ps(sb, sigma), half)), a);
        const I v = _mm_or_si128(_mm_or_si128(_mm_slli_epi32(a, 24), _mm_slli_epi32(r, 16)),
                                 _mm_or_si128(_mm_slli_epi32(g, 8), b));
        // No weight at all gives a clear pixel.
        return _mm_andnot_si128(_mm_castps_si128(_mm_cmpeq_ps(sigma, _mm_setzero_ps())), v);
    }
};

struct Avx2 {
    using F = __m256;
    using I = __m256i;
    static constexpr int lanes = 8;
    __attribute__((target("avx2"))) static F zero() { return _mm256_setzero_ps(); }
    __attribute__((target("avx2"))) static F set(float v) { return _mm256_set1_ps(v); }
    __attribute__((target("avx2"))) static I load(const quint32* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    __attribute__((target("avx2"))) static void store(quint32* p, I v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    __attribute__((target("avx2"))) static F add(F a, F b) { return _mm256_add_ps(a, b); }
    __attribute__((target("avx2"))) static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    __attribute__((target("avx2"))) static F channel(I p, int shift)
    {
        return _mm256_cvtepi32_ps(
                _mm256_and_si256(_mm256_srl_epi32(p, _mm_cvtsi32_si128(shift)), _mm256_set1_epi32(0xff)));
    }
    __attribute__((target("avx2"))) static I word(F sigma, float kappa, F sr, F sg, F sb)
    {
        const F half = _mm256_set1_ps(0.5f);
        const I a = _mm256_cvttps_epi32(_mm256_add_ps(_mm256_div_ps(sigma, _mm256_set1_ps(kappa)), half));
        const I r = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_div_ps(sr, sigma), half)), a);
        const I g = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_div_ps(sg, sigma), half)), a);
        const I b = _mm256_min_epi32(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_div_ps(sb, sigma), half)), a);
        const I v = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(r, 16)),
                                    _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
        return _mm256_andnot_si256(_mm256_castps_si256(_mm256_cmp_ps(sigma, _mm256_setzero_ps(), _CMP_EQ_OQ)), v);
    }
};

__attribute__((target("avx2"))) void motionRunAvx2(const Motion& m, float kappa, const quint32* at,
                                                   const qsizetype* words, quint32* out, int count)
{
    for (int i = 0; i + Avx2::lanes <= count; i += Avx2::lanes)
        DMX_MOTION_MEAN_LANES(Avx2, m, kappa, at + i, words, out + i);
}

void motionRunSse(const Motion& m, float kappa, const quint32* at, const qsizetype* words, quint32* out, int count)
{
    for (int i = 0; i + Sse::lanes <= count; i += Sse::lanes)
        DMX_MOTION_MEAN_LANES(Sse, m, kappa, at + i, words, out + i);
}

// Eight pixels at a time, their paths inside: blue and red, green and alpha summed in 16-bit
// lanes and divided as OpaqueSums says. A block with any sample not opaque takes motionMean.
__attribute__((target("avx2"))) void motionOpaqueRunAvx2(const Motion& m, const OpaqueSums& o, const quint32* at,
                                                         const qsizetype* words, quint32* out, int count)
{
    const __m256i low = _mm256_set1_epi32(0x00ff00ff);
    const __m256i firstWeight = _mm256_set1_epi16(short(o.first));
    const __m256i scale = _mm256_set1_epi16(short(o.scale));
    const __m256i opaque = _mm256_set1_epi16(short(255 * o.total));
    const __m256i half = _mm256_set1_epi16(short(o.total / 2));
    const __m256i magic = _mm256_set1_epi16(short(o.magic));
    const __m128i shift = _mm_cvtsi32_si128(o.shift);
    // The alpha lanes' bytes in a 16-bit compare's byte mask.
    constexpr int kAlphaBytes = int(0xCCCCCCCCu);
    for (int i = 0; i + 8 <= count; i += 8) {
        const quint32* p = at + i;
        __m256i blueRed = _mm256_setzero_si256(), greenAlpha = _mm256_setzero_si256();
        for (int k = 1; k < m.n; ++k) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + words[k]));
            blueRed = _mm256_add_epi16(blueRed, _mm256_and_si256(v, low));
            greenAlpha = _mm256_add_epi16(greenAlpha, _mm256_srli_epi16(v, 8));
        }
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + words[0]));
        blueRed = _mm256_add_epi16(_mm256_mullo_epi16(blueRed, scale),
                                   _mm256_mullo_epi16(_mm256_and_si256(v0, low), firstWeight));
        greenAlpha = _mm256_add_epi16(_mm256_mullo_epi16(greenAlpha, scale),
                                      _mm256_mullo_epi16(_mm256_srli_epi16(v0, 8), firstWeight));
        if ((_mm256_movemask_epi8(_mm256_cmpeq_epi16(greenAlpha, opaque)) & kAlphaBytes) != kAlphaBytes) {
            for (int j = 0; j < 8; ++j)
                out[i + j] = motionMean(m, [&](int k) { return p[j + words[size_t(k)]]; });
            continue;
        }
        // Each mean is at most 255, the opaque alpha itself: no clamp to alpha is needed.
        const __m256i br = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(blueRed, half), magic), shift);
        const __m256i ga = _mm256_srl_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(greenAlpha, half), magic), shift);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_or_si256(br, _mm256_slli_epi16(ga, 8)));
    }
}

bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}

// Pixels x0 .. x0 + count - 1 of a row, all with their paths inside: whole vector blocks; returns
// how many were written.
int motionRunVector(const Motion& m, const Path& path, const qsizetype* words, const quint32* at, quint32* out,
                    int count)
{
    const float kappa = path.kappa;
    if (hasAvx2()) {
        if (path.opaque.total > 0) {
            const int done = count / 8 * 8;
            motionOpaqueRunAvx2(m, path.opaque, at, words, out, done);
            return done;
        }
        const int done = count / Avx2::lanes * Avx2::lanes;
        motionRunAvx2(m, kappa, at, words, out, done);
        return done;
    }
    const int done = count / Sse::lanes * Sse::lanes;
    motionRunSse(m, kappa, at, words, out, done);
    return done;
}
#pragma GCC diagnostic pop
#endif

// The columns whose paths stay inside the picture across, and the border rule's column of every
// other column's samples, the same on every row (none when the table would be too large).
struct Columns {
    int from = 0;
    int to = 0;
    std::vector<int> edges; // (edge column) x n, the left edge's columns first
    std::vector<qsizetype> rowWords; // a row's sample offsets from the picture's start

    void build(const Motion& m, const Path& path, int w)
    {
        from = std::min(w, std::max(0, -path.minX));
        to = std::max(from, std::min(w, w - path.maxX));
        const qint64 count = qint64(from + w - to) * m.n;
        try {
            rowWords.resize(size_t(m.n));
            if (count > (qint64(1) << 22))
                return;
            edges.resize(size_t(count));
        } catch (const std::bad_alloc&) {
            edges.clear();
            return;
        }
        size_t i = 0;
        for (int x = 0; x < w; ++x) {
            if (x == from)
                x = to;
            if (x >= w)
                break;
            for (size_t k = 0; k < size_t(m.n); ++k)
                edges[i++] = pathIndex(x, path.floorX[k], path.ceilX[k], w);
        }
    }
};

void motionRow(const quint32* src, int w, int h, int y, const Motion& m, const Path* path, Columns* columns,
               quint32* out)
{
    if (!path || columns->rowWords.size() != size_t(m.n)) {
        // No room for the tables (a path of absurd length): the offsets are worked out per sample.
        for (int x = 0; x < w; ++x) {
            float tx = 0, ty = 0;
            out[x] = motionMean(m, [&](int) {
                const int u = pathIndex(x, floorInt(tx), ceilInt(tx), w);
                const int v = pathIndex(y, floorInt(ty), ceilInt(ty), h);
                tx += m.dx;
                ty += m.dy;
                return src[qsizetype(v) * w + u];
            });
        }
        return;
    }
    // The row each sample comes from (the border rule's where the path leaves the picture), plus
    // its column step: inside the columns from..to a sample of x is at x past it.
    qsizetype* rowWords = columns->rowWords.data();
    for (size_t k = 0; k < size_t(m.n); ++k)
        rowWords[k] = qsizetype(pathIndex(y, path->floorY[k], path->ceilY[k], h)) * w + path->floorX[k];
    const int from = columns->from, to = columns->to;
    int x = from;
#if DMX_MOTION_VECTOR
    // The columns whose whole path lies inside run in vector blocks.
    if (to > from)
        x += motionRunVector(m, *path, rowWords, src + from, out + from, to - from);
#endif
    for (; x < to; ++x) {
        const quint32* at = src + x;
        out[x] = motionMean(m, [&](int k) { return at[rowWords[size_t(k)]]; });
    }
    const int* edge = columns->edges.empty() ? nullptr : columns->edges.data();
    for (x = 0; x < w; ++x) {
        if (x == from)
            x = to;
        if (x >= w)
            break;
        if (edge) {
            out[x] = motionMean(m, [&](int k) {
                return src[rowWords[size_t(k)] - path->floorX[size_t(k)] + edge[size_t(k)]];
            });
            edge += m.n;
            continue;
        }
        out[x] = motionMean(m, [&](int k) {
            const int u = pathIndex(x, path->floorX[size_t(k)], path->ceilX[size_t(k)], w);
            return src[rowWords[size_t(k)] - path->floorX[size_t(k)] + u];
        });
    }
}

// Rows above or below a piece that its paths reach; (n + 1) x |dy| rounded down can fall a row
// short of a path that ends just past a row boundary.
int pathReach(const Motion& m, bool up)
{
    float t = 0;
    int reach = 0;
    for (int k = 0; k < m.n; ++k) {
        reach = std::max(reach, up ? -floorInt(t) : ceilInt(t));
        t += m.dy;
    }
    return reach;
}

int pieceLimit()
{
    const int forced = GpuKernelRunner::defaultPixelLimit();
    return forced > 0 ? std::min(forced, kPiecePixels) : kPiecePixels;
}

void motionBlurOnGpu(FilterThreadWorkerReq* req, const Motion& m, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    // A path mirrored at the far edge of the picture comes back past its own pixel, so a piece
    // needs the path's reach on both sides: the mirrored samples then stay in its block.
    int reach = 0;
    if (m.dy > 0)
        reach = std::max(int(float(m.n + 1) * m.dy), pathReach(m, false));
    else if (m.dy < 0)
        reach = std::max(int(-float(m.n + 1) * m.dy), pathReach(m, true));
    GpuKernelRunner runner;
    if (!openRowWindowProgram(runner, req, worker, QStringLiteral("motionblur.cl"), QStringLiteral("motionblur"), reach,
                              reach))
        return;
    runner.addOffsetArg();
    runner.addOffsetTotalArg();
    runner.addIntArg(m.n);
    runner.addFloatArg(m.dx);
    runner.addFloatArg(m.dy);
    runGpuPieces(runner, runner.planPieces(2, w, h, 0, pieceLimit()), req, worker);
}

} // namespace

void kernelMotionBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int w = req->srcWidth, h = req->srcHeight;
    const Motion m = motionSetup(band, w, h);
    if (req->gpu) {
        if (gpuImagesUsable(req, worker))
            motionBlurOnGpu(req, m, worker);
        return;
    }
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    Path path;
    const bool tabled = path.build(m);
    Columns columns;
    if (tabled)
        columns.build(m, path, w);
    // Bands share out the rows as they go, so one held up on a busy machine does not hold up the
    // rest. A run covers twice the rows its paths reach, so most rows it reads stay in the cache.
    const int reach = tabled ? path.maxY - path.minY : 0;
    const int run = int(std::clamp<qint64>(2 * qint64(reach), KernelRows::kSharedRowRun, 256));
    KernelRows::forEachSharedRow(
            req, start, end, h, worker,
            [&](int y, const quint32*, quint32*) {
                motionRow(src, w, h, y, m, tabled ? &path : nullptr, &columns, dst + qsizetype(y) * w);
            },
            run);
}

void kernelRadialBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!KernelRows::sameSizeRowBand(req, band, &start, &end))
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const int angle = band.value(QStringLiteral("angle")).toInt();
    // A stored centre far outside (or not a number) would overflow the int centre.
    int cx = 0, cy = 0;
    SampleCoords::centre(band, w, h, &cx, &cy);
    const double far = std::sqrt(double((qint64(h) * h) / 4 + (qint64(w) * w) / 4));
    double cosines[32], sines[32];
    const double step = angle / 180.0 * M_PI / 31;
    for (int k = 0; k < 32; ++k) {
        cosines[k] = std::cos(k * step - step * 31 * 0.5);
        sines[k] = std::sin(k * step - step * 31 * 0.5);
    }
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        quint32* out = dst + qsizetype(y) * w;
        const int dy = y - cy;
        for (int x = 0; x < w; ++x) {
            const int dx = x - cx;
            const double length = std::sqrt(double(dx) * dx + double(dy) * dy);
            int stride = 1;
            if (length != 0.0) {
                const double parts = far / (length * 4);
                const int m = parts >= double(INT_MAX) ? INT_MAX : int(parts);
                stride = m == 0 ? 1 : std::min(m, 31);
            }
            qint64 sb = 0, sg = 0, sr = 0, sa = 0;
            int q = 0;
            for (int t = 0; t < 32; t += stride) {
                const double fx = cosines[t] * dx + cx - sines[t] * dy;
                const double fy = sines[t] * dx + cy + cosines[t] * dy;
                const int u = mirrorOnce(int(std::clamp(fx, -double(INT_MAX), double(INT_MAX))), w);
                const int v = mirrorOnce(int(std::clamp(fy, -double(INT_MAX), double(INT_MAX))), h);
                const quint32 p = src[qsizetype(v) * w + u];
                const qint64 a = p >> 24;
                sb += a * (p & 0xff);
                sg += a * ((p >> 8) & 0xff);
                sr += a * ((p >> 16) & 0xff);
                sa += a;
                ++q;
            }
            const qint64 alpha = sa / q;
            if (alpha == 0) {
                out[x] = 0;
                continue;
            }
            out[x] = (quint32(alpha) << 24) | (quint32(std::min(sr / sa, alpha)) << 16) |
                     (quint32(std::min(sg / sa, alpha)) << 8) | quint32(std::min(sb / sa, alpha));
        }
        worker->stepProgress(1);
    }
}
