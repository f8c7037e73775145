#include "editor/kernels/HistEqualizationKernels.h"

#include "editor/kernels/FilterHistogramEqualizationEngine.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#define DMX_HAVE_AVX2_PATH 1
#include <immintrin.h>
#endif

namespace {

std::atomic<bool> s_vectorRoads{true};

bool useAvx2()
{
#ifdef DMX_HAVE_AVX2_PATH
    static const bool available = __builtin_cpu_supports("avx2");
    return available && s_vectorRoads.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

constexpr int kBins = 128;

struct ColumnBand {
    int start = 0;
    int end = 0;
};

ColumnBand columnBand(const FilterThreadWorkerReq* req, const QVariantMap& band)
{
    ColumnBand b;
    b.start = std::max(0, band.value(QStringLiteral("startX")).toInt());
    b.end = std::min(band.value(QStringLiteral("endX")).toInt(), req->srcWidth);
    return b;
}

// Columns are done in tiles walked row by row, so each row of a tile is one run of memory
// instead of one cache line and one page per pixel. Progress and the cancel poll follow each
// tile; a cancel already set before a tile lets only its first column run, as a column walk would.
constexpr int kTileColumns = 128;
// "apply" takes wider tiles: its rows are read and written as longer runs of memory.
constexpr int kApplyTileColumns = 512;
// How many rows ahead "apply" asks for the pixels and cells it will read.
constexpr int kApplyAhead = 3;
// "calc" keeps an engine per column of its tile: fewer, so their histograms stay in the first cache.
constexpr int kCalcTileColumns = 32;

template <class Tile>
void forEachColumnTile(const ColumnBand& b, FilterThreadWorker* worker, int columns, Tile&& tile)
{
    for (int x = b.start; x < b.end;) {
        const int last = worker->isCanceled() ? x + 1 : std::min(x + columns, b.end);
        tile(x, last);
        worker->stepProgress(last - x);
        if (worker->isCanceled())
            return;
        x = last;
    }
}

void prehist(const FilterThreadWorkerReq* req, const QVariantMap& band, const ColumnBand& b,
             FilterThreadWorker* worker)
{
    auto* lightness = static_cast<qint16*>(qvariant_cast<void*>(band.value(QStringLiteral("srcdata"))));
    if (!lightness || !req->srcBits)
        return;
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    forEachColumnTile(b, worker, kTileColumns, [&](int x0, int x1) {
        for (int y = 0; y < h; ++y) {
            for (int x = x0; x < x1; ++x) {
                const quint32 p = src[qsizetype(y) * w + x];
                const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), bl = int(p & 0xff);
                lightness[qsizetype(y) * w + x] = qint16((std::max({r, g, bl}) + std::min({r, g, bl}) + 1) / 2);
            }
        }
    });
}

// One table cell, truncate(fraction x 10000) per bin. The table is far larger than any cache
// and is read only by the next phase, so aligned cells are streamed past the cache.
void storeCell(const float* mapping, quint16* cell)
{
#if defined(__SSE2__)
    if ((reinterpret_cast<quintptr>(cell) & 15) == 0) {
        const __m128 scale = _mm_set1_ps(10000.0f);
        // quint16 keeps the low 16 bits: sign-extend them so the saturation of packs never bites.
        auto low16 = [](__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); };
        for (int k = 0; k < kBins; k += 8) {
            const __m128i a = _mm_cvttps_epi32(_mm_mul_ps(_mm_loadu_ps(mapping + k), scale));
            const __m128i b = _mm_cvttps_epi32(_mm_mul_ps(_mm_loadu_ps(mapping + k + 4), scale));
            _mm_stream_si128(reinterpret_cast<__m128i*>(cell + k), _mm_packs_epi32(low16(a), low16(b)));
        }
        return;
    }
#endif
    for (int k = 0; k < kBins; ++k)
        cell[k] = quint16(int(mapping[k] * 10000.0f));
}

#ifdef DMX_HAVE_AVX2_PATH
// The vector road keeps counts in 16 bits: a window of e x e samples fits while e stays below 182.
constexpr int kVectorWindowMax = 181;
// Its tiles: the column counts of a tile and its window's reach stay in the second-level cache.
constexpr int kVectorTileColumns = 128;

// Transposes the 8 x 8 blocks of 16-bit values in each 128-bit half: element j of v[i] becomes
// element i of v[j].
__attribute__((target("avx2"))) inline void transpose8x8Epi16(__m256i* v)
{
    const __m256i t0 = _mm256_unpacklo_epi16(v[0], v[1]), t1 = _mm256_unpackhi_epi16(v[0], v[1]);
    const __m256i t2 = _mm256_unpacklo_epi16(v[2], v[3]), t3 = _mm256_unpackhi_epi16(v[2], v[3]);
    const __m256i t4 = _mm256_unpacklo_epi16(v[4], v[5]), t5 = _mm256_unpackhi_epi16(v[4], v[5]);
    const __m256i t6 = _mm256_unpacklo_epi16(v[6], v[7]), t7 = _mm256_unpackhi_epi16(v[6], v[7]);
    const __m256i u0 = _mm256_unpacklo_epi32(t0, t2), u1 = _mm256_unpackhi_epi32(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi32(t1, t3), u3 = _mm256_unpackhi_epi32(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi32(t4, t6), u5 = _mm256_unpackhi_epi32(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi32(t5, t7), u7 = _mm256_unpackhi_epi32(t5, t7);
    v[0] = _mm256_unpacklo_epi64(u0, u4);
    v[1] = _mm256_unpackhi_epi64(u0, u4);
    v[2] = _mm256_unpacklo_epi64(u1, u5);
    v[3] = _mm256_unpackhi_epi64(u1, u5);
    v[4] = _mm256_unpacklo_epi64(u2, u6);
    v[5] = _mm256_unpackhi_epi64(u2, u6);
    v[6] = _mm256_unpacklo_epi64(u3, u7);
    v[7] = _mm256_unpackhi_epi64(u3, u7);
}

struct VectorCalc {
    const qint16* lightness = nullptr;
    quint16* table = nullptr;
    int width = 0;
    int height = 0;
    int window = 1;
    float clip = 0;
    float total = 1; // the window's pixel count, as the engine divides by it
    bool multiply = false; // count x (1 / total) equals count / total for every count
    uchar bins[256] = {}; // the engine's bin of each lightness level
    std::vector<qint16> columns; // counts per column of the tile and its window's reach
    std::vector<int> sourceColumn;

    int bin(int v) const { return unsigned(v) < 256u ? bins[v] : v < 0 ? 0 : kBins - 1; }
};

// Consecutive cells, streamed past the cache in address order when aligned, as storeCell does.
__attribute__((target("avx2"))) inline void storeCellRun(quint16* cells, const quint16* from, int count)
{
    const int vectors = count * kBins / 8;
    if ((reinterpret_cast<quintptr>(cells) & 15) == 0) {
        auto* to = reinterpret_cast<__m128i*>(cells);
        const auto* source = reinterpret_cast<const __m128i*>(from);
        for (int i = 0; i < vectors; ++i)
            _mm_stream_si128(to + i, _mm_load_si128(source + i));
    } else {
        std::copy_n(from, count * kBins, cells);
    }
}

// The mappings of eight neighbouring windows (counts[j * kBins + k], bin k of window j), one
// window per lane in the engine's order of operations, stored for the first `valid` ones.
__attribute__((target("avx2"))) void mapEightAvx2(const VectorCalc& vc, const qint16* counts, quint16* cells,
                                                  int valid)
{
    const __m256 clip = _mm256_set1_ps(vc.clip), total = _mm256_set1_ps(vc.total);
    const __m256 inverse = _mm256_set1_ps(1.0f / vc.total), zero = _mm256_setzero_ps();
    __m256 clipped[kBins];
    __m256 excess = zero;
    for (int k0 = 0; k0 < kBins; k0 += 16) {
        __m256i v[8];
        for (int j = 0; j < 8; ++j)
            v[j] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(counts + j * kBins + k0));
        transpose8x8Epi16(v);
        // v[i]: bin k0 + i of the eight windows in the low half, bin k0 + 8 + i in the high half.
        __m256 f[16];
        for (int i = 0; i < 8; ++i) {
            f[i] = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_castsi256_si128(v[i])));
            f[8 + i] = _mm256_cvtepi32_ps(_mm256_cvtepi16_epi32(_mm256_extracti128_si256(v[i], 1)));
        }
        for (int i = 0; i < 16; ++i) {
            const __m256 q = vc.multiply ? _mm256_mul_ps(f[i], inverse) : _mm256_div_ps(f[i], total);
            // The excess of a bin above the limit, +0 else, and the bin cut to the limit: both as
            // the engine has them, also for a limit that is not a number (nothing is cut).
            excess = _mm256_add_ps(excess, _mm256_max_ps(_mm256_sub_ps(q, clip), zero));
            clipped[k0 + i] = _mm256_min_ps(clip, q);
        }
    }
    const __m256 share =
        _mm256_and_ps(_mm256_cmp_ps(excess, zero, _CMP_GT_OQ), _mm256_div_ps(excess, _mm256_set1_ps(float(kBins))));
    const __m256 scale = _mm256_set1_ps(10000.0f);
    const __m256i low16 = _mm256_set1_epi32(0xffff);
    alignas(32) quint16 out[8 * kBins];
    __m256 sum = zero;
    for (int k0 = 0; k0 < kBins; k0 += 16) {
        __m256i stored[16];
        for (int i = 0; i < 16; ++i) {
            sum = _mm256_add_ps(sum, _mm256_add_ps(clipped[k0 + i], share));
            // quint16 keeps the low 16 bits, which the unsigned pack then keeps as they are.
            stored[i] = _mm256_and_si256(_mm256_cvttps_epi32(_mm256_mul_ps(sum, scale)), low16);
        }
        __m256i v[8];
        for (int i = 0; i < 8; ++i)
            v[i] = _mm256_permute4x64_epi64(_mm256_packus_epi32(stored[i], stored[8 + i]), 0xd8);
        transpose8x8Epi16(v);
        for (int j = 0; j < 8; ++j)
            _mm256_store_si256(reinterpret_cast<__m256i*>(out + j * kBins + k0), v[j]);
    }
    // A cell line at a time from here: stores scattered over eight cells would write partial lines.
    storeCellRun(cells, out, valid);
}

// "calc" for the columns x0..x1-1: per column of the tile and of its windows' reach, the counts
// of its e window rows, slid down a row at a time; each window is the sum of e neighbouring
// columns, moved right by one column in and one out. Integer counts, so the same as an engine's.
__attribute__((target("avx2"))) void calcTileAvx2(VectorCalc& vc, int x0, int x1)
{
    const int w = vc.width, h = vc.height, e = vc.window, half = e / 2;
    const int lanes = (x1 - x0 + 7) & ~7;
    const int reach = lanes + e - 1;
    vc.sourceColumn.resize(size_t(reach));
    vc.columns.assign(size_t(reach) * kBins, 0);
    int* source = vc.sourceColumn.data();
    qint16* columns = vc.columns.data();
    for (int i = 0; i < reach; ++i)
        source[i] = FilterHistogramEqualizationEngine::reflect(x0 - half + i, w);
    for (int r = 0; r < e; ++r) {
        const qint16* line = vc.lightness + qsizetype(FilterHistogramEqualizationEngine::reflect(r - half, h)) * w;
        for (int i = 0; i < reach; ++i)
            ++columns[i * kBins + vc.bin(line[source[i]])];
    }
    alignas(32) qint16 windows[8 * kBins];
    for (int y = 0; y < h; ++y) {
        if (y > 0) {
            const qint16* leave =
                vc.lightness + qsizetype(FilterHistogramEqualizationEngine::reflect(y - half - 1, h)) * w;
            const qint16* enter =
                vc.lightness + qsizetype(FilterHistogramEqualizationEngine::reflect(y - half + e - 1, h)) * w;
            for (int i = 0; i < reach; ++i) {
                --columns[i * kBins + vc.bin(leave[source[i]])];
                ++columns[i * kBins + vc.bin(enter[source[i]])];
            }
        }
        __m256i window[8];
        for (auto& v : window)
            v = _mm256_setzero_si256();
        for (int i = 0; i < e; ++i)
            for (int q = 0; q < 8; ++q)
                window[q] = _mm256_add_epi16(
                    window[q], _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i * kBins + 16 * q)));
        quint16* row = vc.table + (qsizetype(y) * w + x0) * kBins;
        for (int j = 0; j < lanes; ++j) {
            if (j > 0) {
                const auto* in = reinterpret_cast<const __m256i*>(columns + (j + e - 1) * kBins);
                const auto* out = reinterpret_cast<const __m256i*>(columns + (j - 1) * kBins);
                for (int q = 0; q < 8; ++q)
                    window[q] = _mm256_add_epi16(
                        window[q], _mm256_sub_epi16(_mm256_loadu_si256(in + q), _mm256_loadu_si256(out + q)));
            }
            for (int q = 0; q < 8; ++q)
                _mm256_store_si256(reinterpret_cast<__m256i*>(windows + (j & 7) * kBins + 16 * q), window[q]);
            if ((j & 7) == 7)
                mapEightAvx2(vc, windows, row + qsizetype(j - 7) * kBins, std::min(8, x1 - x0 - (j - 7)));
        }
    }
}
#endif

void calc(const FilterThreadWorkerReq* req, const QVariantMap& band, const ColumnBand& b, FilterThreadWorker* worker)
{
    const auto* lightness = static_cast<const qint16*>(qvariant_cast<void*>(band.value(QStringLiteral("srcdata"))));
    auto* table = static_cast<quint16*>(qvariant_cast<void*>(band.value(QStringLiteral("histdata"))));
    const int w = req->srcWidth, h = req->srcHeight;
    if (!lightness || !table || w <= 0 || h <= 0)
        return;
    const float clip = band.value(QStringLiteral("cliplevel")).toFloat();
    const int window = band.value(QStringLiteral("windowsize")).toInt();
#ifdef DMX_HAVE_AVX2_PATH
    if (useAvx2() && std::max(1, window) <= kVectorWindowMax) {
        FilterHistogramEqualizationEngine engine;
        engine.init(kBins, clip, window);
        VectorCalc vc;
        vc.lightness = lightness;
        vc.table = table;
        vc.width = w;
        vc.height = h;
        vc.window = engine.windowSize();
        vc.clip = clip;
        const int pixels = vc.window * vc.window;
        vc.total = float(pixels);
        // Multiplying by the inverse is exact for power-of-two counts (the default window of 64);
        // other counts are checked once, count by count, and divide where any would differ.
        const float inverse = 1.0f / vc.total;
        vc.multiply = true;
        for (int c = 0; c <= pixels && vc.multiply; ++c)
            vc.multiply = float(c) * inverse == float(c) / vc.total;
        for (int v = 0; v < 256; ++v)
            vc.bins[v] = uchar(std::clamp(int(float(v) / engine.binWidth()), 0, kBins - 1));
        forEachColumnTile(b, worker, kVectorTileColumns, [&](int x0, int x1) { calcTileAvx2(vc, x0, x1); });
        _mm_sfence();
        return;
    }
#endif
    // One engine per column of a tile: each still slides down its own column from row 0.
    std::vector<FilterHistogramEqualizationEngine> engines(kCalcTileColumns);
    for (auto& engine : engines)
        engine.init(kBins, clip, window);
    float mapping[4][kBins];
    float* const outs[4] = {mapping[0], mapping[1], mapping[2], mapping[3]};
    forEachColumnTile(b, worker, kCalcTileColumns, [&](int x0, int x1) {
        for (int y = 0; y < h; ++y) {
            int x = x0;
            // Four neighbouring columns' mappings at once: their running sums overlap.
            for (; x + 4 <= x1; x += 4) {
                const FilterHistogramEqualizationEngine* four[4];
                for (int j = 0; j < 4; ++j) {
                    engines[size_t(x + j - x0)].moveWindow(lightness, x + j, y, w, h);
                    four[j] = &engines[size_t(x + j - x0)];
                }
                FilterHistogramEqualizationEngine::mappings4(four, outs);
                for (int j = 0; j < 4; ++j)
                    storeCell(mapping[j], table + (qsizetype(y) * w + x + j) * kBins);
            }
            for (; x < x1; ++x) {
                engines[size_t(x - x0)].windowCdf(lightness, mapping[0], x, y, w, h);
                storeCell(mapping[0], table + (qsizetype(y) * w + x) * kBins);
            }
        }
    });
#if defined(__SSE2__)
    // The streamed cells must be visible before the band reports its end.
    _mm_sfence();
#endif
}

// ColorUtil::hslToRgb with its arithmetic unchanged, inlined into the pixel loop: the levels'
// fractions come from a table of the same quotients, and hues below a turn skip the modulo.
class HslToRgb {
public:
    HslToRgb()
    {
        for (int i = 0; i < 256; ++i)
            m_unit[i] = i / 255.0f;
    }

    void operator()(int h, int s, int l, int* r, int* g, int* b) const
    {
        if (h < 0 || s == 0 || l == 0 || unsigned(s) > 255u || unsigned(l) > 255u) {
            ColorUtil::hslToRgb(h, s, l, r, g, b);
            return;
        }
        if (h >= 360)
            h %= 360;
        const float L = m_unit[l];
        const float S = m_unit[s];
        const float m2 = L <= 0.5f ? L * (1.0f + S) : L + S - L * S;
        const float m1 = 2.0f * L - m2;
        *r = channel(m1, m2, float(h + 120));
        *g = channel(m1, m2, float(h));
        *b = channel(m1, m2, float(h - 120));
    }

private:
    static int channel(float m1, float m2, float x)
    {
        if (x < 0.0f)
            x += 360.0f;
        else if (x > 360.0f)
            x -= 360.0f;
        float v;
        if (x < 60.0f)
            v = m1 + (m2 - m1) * x / 60.0f;
        else if (x < 180.0f)
            v = m2;
        else if (x < 240.0f)
            v = m1 + (m2 - m1) * (240.0f - x) / 60.0f;
        else
            v = m1;
        return int(qBound(0.0f, v * 255.0f, 255.0f));
    }

    float m_unit[256];
};

// A stored mapping value as a lightness level; a value past 10000 would leave the range.
int mappedLevel(int m)
{
    const float fraction = float(double(m) / 10000.0);
    return std::clamp(int(std::round(fraction * 255.0f)), 0, 255);
}

// mappedLevel of every 16-bit value.
const uchar* levelTable()
{
    static const std::vector<uchar> table = [] {
        std::vector<uchar> t(65536);
        for (int m = 0; m < 65536; ++m)
            t[size_t(m)] = uchar(mappedLevel(m));
        return t;
    }();
    return table.data();
}

#ifdef DMX_HAVE_AVX2_PATH
// Integer quotient through single precision, truncated toward zero as in C++: with |n| + d below
// 2^24 the rounded quotient never reaches the next integer.
__attribute__((target("avx2"))) inline __m256i divideExact(__m256i n, __m256i d)
{
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(d)));
}

// HslToRgb's channel position x: its class, and t of the slope m1 + (m2 - m1) * t / 60 (t = x
// on the way up, 240 - x on the way down).
struct HuePosition {
    __m256 x;
    __m256 slope; // x < 60, or 180 <= x < 240
    __m256 t;
};

__attribute__((target("avx2"))) inline HuePosition huePosition(__m256 x)
{
    const __m256 up = _mm256_cmp_ps(x, _mm256_set1_ps(60.0f), _CMP_LT_OQ);
    const __m256 down = _mm256_andnot_ps(_mm256_cmp_ps(x, _mm256_set1_ps(180.0f), _CMP_LT_OQ),
                                         _mm256_cmp_ps(x, _mm256_set1_ps(240.0f), _CMP_LT_OQ));
    return {x, _mm256_or_ps(up, down), _mm256_blendv_ps(_mm256_sub_ps(_mm256_set1_ps(240.0f), x), x, up)};
}

// The channel's value: the slope, m2 from 60 to 180, m1 beyond; as an integer level.
__attribute__((target("avx2"))) inline __m256i hueChannel(const HuePosition& p, __m256 m1, __m256 m2, __m256 slope)
{
    __m256 v = _mm256_blendv_ps(m1, m2, _mm256_cmp_ps(p.x, _mm256_set1_ps(180.0f), _CMP_LT_OQ));
    v = _mm256_blendv_ps(v, slope, p.slope);
    v = _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(v, _mm256_set1_ps(255.0f)), _mm256_setzero_ps()),
                      _mm256_set1_ps(255.0f));
    return _mm256_cvttps_epi32(v);
}

// Eight pixels' channels and the largest and smallest of each pixel's three.
__attribute__((target("avx2"))) inline void channelsAvx2(__m256i p, __m256i byte, __m256i& r, __m256i& g, __m256i& b,
                                                         __m256i& mx, __m256i& mn)
{
    r = _mm256_and_si256(_mm256_srli_epi32(p, 16), byte);
    g = _mm256_and_si256(_mm256_srli_epi32(p, 8), byte);
    b = _mm256_and_si256(p, byte);
    mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
    mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
}

// The pixel loop of "apply" for eight pixels at a time: rgbToHsl, the cell's stored value, its
// level, the saturation change and hslToRgb, each as the plain loop computes them. cellOffset
// holds each pixel's cell start in the cell row, which has `entries` values up to the table's
// end. Returns how many pixels it wrote.
__attribute__((target("avx2"))) int applyRowAvx2(const quint32* in, quint32* out, int count, const quint16* cells,
                                                 const int* cellOffset, int entries, int saturation,
                                                 const quint16* fetch)
{
    // The cells of a coming cell row (fetch, when not null) are asked for along the row, a few
    // lines per step, so that the requests never pile up.
    const char* fetchNext = fetch ? reinterpret_cast<const char*>(fetch + cellOffset[0]) : nullptr;
    const __m256i byte = _mm256_set1_epi32(0xff), one = _mm256_set1_epi32(1), zero = _mm256_setzero_si256();
    // A value is read as the low half of a 32-bit word; the table's last one as the high half.
    const __m256i lastPair = _mm256_set1_epi32(entries - 2);
    const __m256 satScale = _mm256_set1_ps(float(saturation));
    // First the levels alone: a short loop of dependent gathers, many of them in flight at once.
    alignas(32) int levels[kApplyTileColumns];
    const int whole = std::min(count, kApplyTileColumns) & ~7;
    for (int x = 0; x < whole; x += 8) {
        if (fetchNext) {
            const char* end = reinterpret_cast<const char*>(fetch + cellOffset[x + 7] + kBins);
            for (; fetchNext < end; fetchNext += 64)
                __builtin_prefetch(fetchNext);
        }
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        __m256i r, g, b, mx, mn;
        channelsAvx2(p, byte, r, g, b, mx, mn);
        // The stored value of the lightness bin l / 2 = (mx + mn + 1) / 4 (at most 127).
        const __m256i bin = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(mx, mn), one), 2);
        const __m256i index =
            _mm256_add_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(cellOffset + x)), bin);
        const __m256i at = _mm256_min_epi32(index, lastPair);
        const __m256i word = _mm256_i32gather_epi32(reinterpret_cast<const int*>(cells), at, 2);
        const __m256i m = _mm256_and_si256(_mm256_srlv_epi32(word, _mm256_slli_epi32(_mm256_sub_epi32(index, at), 4)),
                                           _mm256_set1_epi32(0xffff));
        // mappedLevel: the quotient taken in double and rounded to single is the single quotient
        // (no 16-bit value over 10000 lies near enough to a midpoint); then rounded half up.
        const __m256 level = _mm256_mul_ps(_mm256_div_ps(_mm256_cvtepi32_ps(m), _mm256_set1_ps(10000.0f)),
                                           _mm256_set1_ps(255.0f));
        const __m256 units = _mm256_round_ps(level, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __m256 half = _mm256_cmp_ps(_mm256_sub_ps(level, units), _mm256_set1_ps(0.5f), _CMP_GE_OQ);
        const __m256 rounded = _mm256_add_ps(units, _mm256_and_ps(half, _mm256_set1_ps(1.0f)));
        _mm256_store_si256(reinterpret_cast<__m256i*>(levels + x),
                           _mm256_min_epi32(_mm256_cvttps_epi32(rounded), byte));
    }
    const bool stream = (reinterpret_cast<quintptr>(out) & 15) == 0;
    int x = 0;
    for (; x < whole; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        __m256i r, g, b, mx, mn;
        channelsAvx2(p, byte, r, g, b, mx, mn);
        const __m256i sum = _mm256_add_epi32(mx, mn);
        const __m256i l = _mm256_srli_epi32(_mm256_add_epi32(sum, one), 1);
        const __m256i d = _mm256_sub_epi32(mx, mn);
        const __m256i grey = _mm256_cmpeq_epi32(d, zero);
        const __m256i level = _mm256_load_si256(reinterpret_cast<const __m256i*>(levels + x));
        // Saturation: the divisor is 510 - sum from lightness 128 up, else sum (1 for grey).
        const __m256i high = _mm256_cmpgt_epi32(l, _mm256_set1_epi32(127));
        const __m256i den =
            _mm256_max_epi32(_mm256_blendv_epi8(sum, _mm256_sub_epi32(_mm256_set1_epi32(510), sum), high), one);
        const __m256i satNum =
            _mm256_add_epi32(_mm256_sub_epi32(_mm256_slli_epi32(d, 8), d), _mm256_srli_epi32(den, 1));
        __m256i sat = _mm256_andnot_si256(grey, divideExact(satNum, den));
        // Hue: red first, then green, then blue as the largest channel.
        const __m256i redMax = _mm256_cmpeq_epi32(r, mx);
        const __m256i greenMax = _mm256_andnot_si256(redMax, _mm256_cmpeq_epi32(g, mx));
        const __m256i blueMax = _mm256_andnot_si256(_mm256_or_si256(redMax, greenMax), _mm256_set1_epi32(-1));
        __m256i diff = _mm256_blendv_epi8(_mm256_sub_epi32(r, g), _mm256_sub_epi32(b, r), greenMax);
        diff = _mm256_blendv_epi8(diff, _mm256_sub_epi32(g, b), redMax);
        const __m256i dd = _mm256_max_epi32(d, one);
        const __m256i hueNum = _mm256_add_epi32(
            _mm256_sub_epi32(_mm256_slli_epi32(diff, 6), _mm256_slli_epi32(diff, 2)), _mm256_srli_epi32(dd, 1));
        __m256i hue = divideExact(hueNum, dd);
        hue = _mm256_add_epi32(hue, _mm256_and_si256(greenMax, _mm256_set1_epi32(120)));
        hue = _mm256_add_epi32(hue, _mm256_and_si256(blueMax, _mm256_set1_epi32(240)));
        const __m256i wrap = _mm256_and_si256(redMax, _mm256_cmpgt_epi32(zero, hue));
        hue = _mm256_add_epi32(hue, _mm256_and_si256(wrap, _mm256_set1_epi32(360)));
        hue = _mm256_or_si256(hue, grey); // -1 for grey
        if (saturation != 0) {
            const __m256 s = _mm256_cvtepi32_ps(sat);
            const __m256 v = _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(s, satScale), _mm256_set1_ps(100.0f)), s);
            sat = _mm256_min_epi32(_mm256_max_epi32(_mm256_cvttps_epi32(v), zero), byte);
        }
        // Grey, unsaturated or black pixels take the level in all three channels.
        const __m256i plain = _mm256_or_si256(_mm256_or_si256(grey, _mm256_cmpeq_epi32(sat, zero)),
                                              _mm256_cmpeq_epi32(level, zero));
        const __m256 L = _mm256_div_ps(_mm256_cvtepi32_ps(level), _mm256_set1_ps(255.0f));
        const __m256 S = _mm256_div_ps(_mm256_cvtepi32_ps(sat), _mm256_set1_ps(255.0f));
        const __m256 dark = _mm256_cmp_ps(L, _mm256_set1_ps(0.5f), _CMP_LE_OQ);
        const __m256 m2 = _mm256_blendv_ps(_mm256_sub_ps(_mm256_add_ps(L, S), _mm256_mul_ps(L, S)),
                                           _mm256_mul_ps(L, _mm256_add_ps(_mm256_set1_ps(1.0f), S)), dark);
        const __m256 m1 = _mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(2.0f), L), m2);
        // Hues are 0..359 here (grey lanes are replaced below): h + 120 may pass 360, h - 120
        // may fall below 0, and each is brought back by a turn as hslToRgb does.
        const __m256 h = _mm256_cvtepi32_ps(hue);
        const __m256 third = _mm256_set1_ps(120.0f), turn = _mm256_set1_ps(360.0f);
        const __m256 xr = _mm256_add_ps(h, third), xb = _mm256_sub_ps(h, third);
        const HuePosition pr =
            huePosition(_mm256_blendv_ps(xr, _mm256_sub_ps(xr, turn), _mm256_cmp_ps(xr, turn, _CMP_GT_OQ)));
        const HuePosition pg = huePosition(h);
        const HuePosition pb = huePosition(
            _mm256_blendv_ps(xb, _mm256_add_ps(xb, turn), _mm256_cmp_ps(xb, _mm256_setzero_ps(), _CMP_LT_OQ)));
        // The three positions lie a third of a turn apart, so at most one is on a slope: one
        // division serves all three channels.
        const __m256 t = _mm256_blendv_ps(_mm256_blendv_ps(pb.t, pg.t, pg.slope), pr.t, pr.slope);
        const __m256 slope =
            _mm256_add_ps(m1, _mm256_div_ps(_mm256_mul_ps(_mm256_sub_ps(m2, m1), t), _mm256_set1_ps(60.0f)));
        const __m256i cr = _mm256_blendv_epi8(hueChannel(pr, m1, m2, slope), level, plain);
        const __m256i cg = _mm256_blendv_epi8(hueChannel(pg, m1, m2, slope), level, plain);
        const __m256i cb = _mm256_blendv_epi8(hueChannel(pb, m1, m2, slope), level, plain);
        const __m256i a = _mm256_srli_epi32(p, 24);
        const __m256i result =
            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(_mm256_min_epi32(cr, a), 16)),
                            _mm256_or_si256(_mm256_slli_epi32(_mm256_min_epi32(cg, a), 8), _mm256_min_epi32(cb, a)));
        // The result is not read again here: streamed past the cache, it needs no read first.
        if (stream) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(result));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x + 4), _mm256_extracti128_si256(result, 1));
        } else {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), result);
        }
    }
    return x;
}
#endif

void apply(const FilterThreadWorkerReq* req, const QVariantMap& band, const ColumnBand& b,
           FilterThreadWorker* worker)
{
    const auto* table = static_cast<const quint16*>(qvariant_cast<void*>(band.value(QStringLiteral("histdata"))));
    const int wr = band.value(QStringLiteral("srcdatawidth")).toInt();
    const int hr = band.value(QStringLiteral("srcdataheight")).toInt();
    const int saturation = band.value(QStringLiteral("saturation")).toInt();
    const int w = req->srcWidth, h = req->srcHeight;
    if (!table || !req->srcBits || !req->dstBits || wr <= 0 || hr <= 0 || req->dstWidth != w || req->dstHeight != h)
        return;
    const float sx = float(wr) / float(w), sy = float(hr) / float(h);
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    const uchar* levelOf = levelTable();
    const HslToRgb toRgb;
    // The vector road indexes a cell row in 32 bits (cellOffset).
    const bool avx2 = useAvx2() && qsizetype(wr) * kBins < (qsizetype(1) << 30);
    int cellColumn[kApplyTileColumns];
    int cellOffset[kApplyTileColumns];
    forEachColumnTile(b, worker, kApplyTileColumns, [&](int x0, int x1) {
        for (int x = x0; x < x1; ++x) {
            cellColumn[x - x0] = std::min(int(float(x) * sx), wr - 1);
            cellOffset[x - x0] = avx2 ? cellColumn[x - x0] * kBins : 0;
        }
        int fetchedRow = -1;
        for (int y = 0; y < h; ++y) {
            const int gy = std::min(int(float(y) * sy), hr - 1);
            const quint16* cells = table + qsizetype(gy) * wr * kBins;
            // The table is read once from memory: on reaching a cell row, ask for the tile's
            // cells of the next one, which the rows after these read.
            if (!avx2 && gy != fetchedRow && gy + 1 < hr) {
                fetchedRow = gy;
                const quint16* next = cells + qsizetype(wr) * kBins;
                const quint16* from = next + qsizetype(cellColumn[0]) * kBins;
                const quint16* to = next + qsizetype(cellColumn[x1 - x0 - 1] + 1) * kBins;
                for (const quint16* q = from; q < to; q += 32)
                    __builtin_prefetch(q);
            }
            const quint32* in = src + qsizetype(y) * w;
            quint32* out = dst + qsizetype(y) * w;
            // Each row is a run in another page, which the processor does not fetch ahead.
            if (y + kApplyAhead < h) {
                const quint32* ahead = in + qsizetype(kApplyAhead) * w;
                for (int x = x0; x < x1; x += 16)
                    __builtin_prefetch(ahead + x);
            }
            int x = x0;
#ifdef DMX_HAVE_AVX2_PATH
            if (avx2) {
                const qsizetype entries = std::min(qsizetype(hr - gy) * wr * kBins, qsizetype(1) << 30);
                // A cell row whose first image row comes kApplyAhead rows later is fetched along this one.
                const quint16* fetch = nullptr;
                if (y + kApplyAhead < h) {
                    const int g = std::min(int(float(y + kApplyAhead) * sy), hr - 1);
                    if (g != std::min(int(float(y + kApplyAhead - 1) * sy), hr - 1))
                        fetch = table + qsizetype(g) * wr * kBins;
                }
                x += applyRowAvx2(in + x0, out + x0, x1 - x0, cells, cellOffset, int(entries), saturation,
                                  fetch);
            }
#endif
            for (; x < x1; ++x) {
                const quint32 p = in[x];
                int hue, sat, light;
                ColorUtil::rgbToHsl(int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff), &hue, &sat, &light);
                const int bin = std::min(int(float(light) * 0.5f), kBins - 1);
                const int mapped = levelOf[cells[qsizetype(cellColumn[x - x0]) * kBins + bin]];
                if (saturation != 0)
                    sat = std::clamp(int(float(sat) * float(saturation) / 100.0f + float(sat)), 0, 255);
                int r, g, bl;
                toRgb(hue, sat, mapped, &r, &g, &bl);
                const quint32 a = p >> 24;
                out[x] = (a << 24) | (std::min(quint32(std::clamp(r, 0, 255)), a) << 16) |
                         (std::min(quint32(std::clamp(g, 0, 255)), a) << 8) |
                         std::min(quint32(std::clamp(bl, 0, 255)), a);
            }
        }
    });
#ifdef DMX_HAVE_AVX2_PATH
    // The streamed pixels must be visible before the band reports its end.
    if (avx2)
        _mm_sfence();
#endif
}

} // namespace

void kernelHistEqualization(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const ColumnBand b = columnBand(req, band);
    worker->initProgress(b.start, b.end, req->progressFrom, req->progressTo);
    if (b.start >= b.end)
        return;
    const QString mode = band.value(QStringLiteral("mode")).toString();
    if (mode == QLatin1String("prehist"))
        prehist(req, band, b, worker);
    else if (mode == QLatin1String("calc"))
        calc(req, band, b, worker);
    else if (mode == QLatin1String("apply"))
        apply(req, band, b, worker);
}

void setHistEqualizationVectorRoads(bool enabled)
{
    s_vectorRoads.store(enabled, std::memory_order_relaxed);
}

void kernelHistEqualizationCPU(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const ColumnBand b = columnBand(req, band);
    worker->initProgress(b.start, b.end, req->progressFrom, req->progressTo);
    if (b.start < b.end && band.value(QStringLiteral("mode")).toString() == QLatin1String("calc"))
        calc(req, band, b, worker);
}
