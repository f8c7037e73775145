#include "imageworker/RotateKernels.h"

#include <QImage>
#include <QPointF>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define DMX_TURN_AVX2 1
#endif

namespace {

template <typename T>
T* pointerParam(const QVariantMap& band, const char* key)
{
    return static_cast<T*>(band.value(QLatin1String(key)).value<void*>());
}

// The turn and both anchors of a band; false when they are no finite numbers.
struct Turn {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1;
    QPointF src, dst;
    int start = 0, end = 0;
};

bool readTurn(const QVariantMap& band, int height, Turn* turn)
{
    QTransform t;
    t.rotate(band.value(QStringLiteral("angle")).toInt());
    turn->m11 = t.m11();
    turn->m12 = t.m12();
    turn->m21 = t.m21();
    turn->m22 = t.m22();
    turn->src = band.value(QStringLiteral("srcPos")).toPointF();
    turn->dst = band.value(QStringLiteral("dstPos")).toPointF();
    turn->start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    turn->end = std::min(height, band.value(QStringLiteral("endN")).toInt());
    const double anchors[] = {turn->src.x(), turn->src.y(), turn->dst.x(), turn->dst.y()};
    // Far-off anchors would overflow the pixel index; nothing of the source lies there anyway.
    for (double a : anchors) {
        if (!std::isfinite(a) || std::abs(a) > 1e8)
            return false;
    }
    return true;
}

// Calls pixel(row, x, sx, sy) with the destination row and the source point of every pixel of
// the band. The destination was detached by the caller, so its rows are taken from constBits:
// a scanLine() call from every band would detach (and count) the one shared image each time.
template <typename Pixel>
void forEachTurnedPixel(const Turn& turn, QImage& dst, Pixel pixel)
{
    uchar* bits = const_cast<uchar*>(static_cast<const QImage&>(dst).constBits());
    const qsizetype stride = dst.bytesPerLine();
    const int width = dst.width();
    for (int y = turn.start; y < turn.end; ++y) {
        uchar* row = bits + qsizetype(y) * stride;
        const double dy = y - turn.dst.y();
        for (int x = 0; x < width; ++x) {
            const double dx = x - turn.dst.x();
            pixel(row, x, turn.src.x() + turn.m11 * dx + turn.m21 * dy, turn.src.y() + turn.m12 * dx + turn.m22 * dy);
        }
    }
}

// Bilinear weights of the four neighbours of (sx, sy) and their top-left pixel.
struct Neighbours {
    long long x0, y0;
    double w00, w10, w01, w11;
};

Neighbours neighboursOf(double sx, double sy)
{
    const double fx0 = std::floor(sx), fy0 = std::floor(sy);
    const double fx = sx - fx0, fy = sy - fy0;
    return {static_cast<long long>(fx0), static_cast<long long>(fy0), (1 - fx) * (1 - fy), fx * (1 - fy),
            (1 - fx) * fy, fx * fy};
}

// A source read through its first byte and pitch: all four neighbours inside takes no checks.
struct SourceView {
    const uchar* bits;
    qsizetype stride;
    long long width, height;
    explicit SourceView(const QImage& image)
        : bits(image.constBits())
        , stride(image.bytesPerLine())
        , width(image.width())
        , height(image.height())
    {
    }
    bool inside(long long x, long long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool squareInside(long long x, long long y) const { return x >= 0 && y >= 0 && x + 1 < width && y + 1 < height; }
    // Wholly outside: no neighbour can be inside.
    bool squareOutside(long long x, long long y) const { return x < -1 || y < -1 || x >= width || y >= height; }
    const uchar* row(long long y) const { return bits + qsizetype(y) * stride; }
};

// The grey sample at (sx, sy); outside the source is 0.
inline uchar greyAt(const SourceView& view, double sx, double sy)
{
    const Neighbours n = neighboursOf(sx, sy);
    double v;
    if (view.squareInside(n.x0, n.y0)) {
        const uchar* a = view.row(n.y0) + n.x0;
        const uchar* b = a + view.stride;
        v = n.w00 * a[0] + n.w10 * a[1] + n.w01 * b[0] + n.w11 * b[1];
    } else if (view.squareOutside(n.x0, n.y0)) {
        v = 0.0;
    } else {
        const auto value = [&view](long long x, long long y) -> double {
            return view.inside(x, y) ? view.row(y)[x] : 0.0;
        };
        v = n.w00 * value(n.x0, n.y0) + n.w10 * value(n.x0 + 1, n.y0) + n.w01 * value(n.x0, n.y0 + 1) +
            n.w11 * value(n.x0 + 1, n.y0 + 1);
    }
    return uchar(std::clamp(std::lround(v), 0L, 255L));
}

// The columns [*from, *to) of destination row y whose source points may touch the source, with
// a margin of pixels on each side; every other column samples wholly outside it, so is 0.
void touchingColumns(const Turn& turn, const SourceView& view, int width, int y, int* from, int* to)
{
    const double dy = y - turn.dst.y();
    double lo = 0, hi = width;
    // The coordinate base + slope * (x - dst.x) stays within [-3, extent + 2].
    const auto keep = [&](double base, double slope, double extent) {
        if (std::abs(slope) < 1e-9) {
            if (base < -4 || base > extent + 3)
                hi = -1;
            return;
        }
        double a = (-3 - base) / slope + turn.dst.x(), b = (extent + 2 - base) / slope + turn.dst.x();
        if (a > b)
            std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    };
    keep(turn.src.x() + turn.m21 * dy, turn.m11, double(view.width));
    keep(turn.src.y() + turn.m22 * dy, turn.m12, double(view.height));
    if (!(lo <= hi)) {
        *from = *to = 0;
        return;
    }
    *from = int(std::clamp(std::floor(lo) - 1, 0.0, double(width)));
    *to = int(std::clamp(std::ceil(hi) + 1, double(*from), double(width)));
}

// The widest vector road the grey turn may take, in pixels: 1 is the plain road alone.
std::atomic<int> s_vectorLanes{8};

#if defined(DMX_TURN_AVX2)
bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has && s_vectorLanes.load(std::memory_order_relaxed) >= 4;
}

bool hasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl");
    return has && s_vectorLanes.load(std::memory_order_relaxed) >= 8;
}

// GCC 12 takes the intrinsics' undefined start values for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Columns [x, to) of one grey row eight at a time where all eight squares lie inside the source;
// the same sums in the same order as greyAt, so the same bytes. The neighbours are read with
// plain loads: where gathers are microcoded (as after the gather data sampling fix) a gather
// costs more than the loads it stands for. Returns where it stopped.
__attribute__((target("avx512f,avx512bw,avx512dq,avx512vl"))) int
turnGreyRowAvx512(const Turn& turn, const SourceView& view, uchar* row, int x, int to, double dy)
{
    const __m512d srcX = _mm512_set1_pd(turn.src.x()), srcY = _mm512_set1_pd(turn.src.y());
    const __m512d m11 = _mm512_set1_pd(turn.m11), m12 = _mm512_set1_pd(turn.m12);
    const __m512d rowX = _mm512_set1_pd(turn.m21 * dy), rowY = _mm512_set1_pd(turn.m22 * dy);
    const __m512d dstX = _mm512_set1_pd(turn.dst.x()), lanes = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d one = _mm512_set1_pd(1.0), half = _mm512_set1_pd(0.5), zero = _mm512_setzero_pd();
    const __m512d lastX = _mm512_set1_pd(double(view.width - 1)), lastY = _mm512_set1_pd(double(view.height - 1));
    const __m512d pitch = _mm512_set1_pd(double(view.stride));
    const __m256i bytes = _mm256_set1_epi32(255);
    const qsizetype stride = view.stride;
    alignas(64) long long offsets[8];
    for (; x + 8 <= to; x += 8) {
        const __m512d dx = _mm512_sub_pd(_mm512_add_pd(_mm512_set1_pd(double(x)), lanes), dstX);
        const __m512d sx = _mm512_add_pd(_mm512_add_pd(srcX, _mm512_mul_pd(m11, dx)), rowX);
        const __m512d sy = _mm512_add_pd(_mm512_add_pd(srcY, _mm512_mul_pd(m12, dx)), rowY);
        const __m512d fx0 = _mm512_roundscale_pd(sx, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        const __m512d fy0 = _mm512_roundscale_pd(sy, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
        __mmask8 inside = _mm512_cmp_pd_mask(fx0, zero, _CMP_GE_OQ);
        inside = _mm512_mask_cmp_pd_mask(inside, fx0, lastX, _CMP_LT_OQ);
        inside = _mm512_mask_cmp_pd_mask(inside, fy0, zero, _CMP_GE_OQ);
        inside = _mm512_mask_cmp_pd_mask(inside, fy0, lastY, _CMP_LT_OQ);
        if (inside != 0xff) {
            for (int k = 0; k < 8; ++k) {
                const double d = double(x + k) - turn.dst.x();
                row[x + k] = greyAt(view, turn.src.x() + turn.m11 * d + turn.m21 * dy,
                                    turn.src.y() + turn.m12 * d + turn.m22 * dy);
            }
            continue;
        }
        // Whole numbers well below 2^53: the offsets are exact.
        _mm512_store_si512(offsets, _mm512_cvttpd_epi64(_mm512_add_pd(_mm512_mul_pd(fy0, pitch), fx0)));
        // Per pixel its top pair in the low half of a 32-bit lane and the pair below in the high half.
        unsigned long long packed[4];
        for (int k = 0; k < 4; ++k) {
            const uchar* p = view.bits + offsets[2 * k];
            const uchar* q = view.bits + offsets[2 * k + 1];
            quint16 p0, p1, q0, q1;
            std::memcpy(&p0, p, 2);
            std::memcpy(&p1, p + stride, 2);
            std::memcpy(&q0, q, 2);
            std::memcpy(&q1, q + stride, 2);
            packed[k] = (unsigned long long)p0 | (unsigned long long)p1 << 16 | (unsigned long long)q0 << 32 |
                        (unsigned long long)q1 << 48;
        }
        const __m128i low = _mm_insert_epi64(_mm_cvtsi64_si128((long long)packed[0]), (long long)packed[1], 1);
        const __m128i high = _mm_insert_epi64(_mm_cvtsi64_si128((long long)packed[2]), (long long)packed[3], 1);
        const __m256i square = _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
        const __m512d a0 = _mm512_cvtepi32_pd(_mm256_and_si256(square, bytes));
        const __m512d a1 = _mm512_cvtepi32_pd(_mm256_and_si256(_mm256_srli_epi32(square, 8), bytes));
        const __m512d b0 = _mm512_cvtepi32_pd(_mm256_and_si256(_mm256_srli_epi32(square, 16), bytes));
        const __m512d b1 = _mm512_cvtepi32_pd(_mm256_srli_epi32(square, 24));
        const __m512d fx = _mm512_sub_pd(sx, fx0), fy = _mm512_sub_pd(sy, fy0);
        const __m512d gx = _mm512_sub_pd(one, fx), gy = _mm512_sub_pd(one, fy);
        __m512d v = _mm512_mul_pd(_mm512_mul_pd(gx, gy), a0);
        v = _mm512_add_pd(v, _mm512_mul_pd(_mm512_mul_pd(fx, gy), a1));
        v = _mm512_add_pd(v, _mm512_mul_pd(_mm512_mul_pd(gx, fy), b0));
        v = _mm512_add_pd(v, _mm512_mul_pd(_mm512_mul_pd(fx, fy), b1));
        // Half away from zero, as lround (v is never negative here); the store saturates at 255.
        const __m512d whole = _mm512_roundscale_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __mmask8 up = _mm512_cmp_pd_mask(_mm512_sub_pd(v, whole), half, _CMP_GE_OQ);
        const __m512d r = _mm512_mask_add_pd(whole, up, whole, one);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm256_cvtusepi32_epi8(_mm512_cvttpd_epi32(r)));
    }
    return x;
}
#pragma GCC diagnostic pop

// Columns [x, to) of one grey row four at a time where all four squares lie inside the source;
// the same sums in the same order as greyAt, so the same bytes. The neighbours are read with
// plain loads, as in the eight-pixel road. Returns where it stopped.
__attribute__((target("avx2"))) int turnGreyRowAvx2(const Turn& turn, const SourceView& view, uchar* row, int x,
                                                     int to, double dy)
{
    const __m256d srcX = _mm256_set1_pd(turn.src.x()), srcY = _mm256_set1_pd(turn.src.y());
    const __m256d m11 = _mm256_set1_pd(turn.m11), m12 = _mm256_set1_pd(turn.m12);
    const __m256d rowX = _mm256_set1_pd(turn.m21 * dy), rowY = _mm256_set1_pd(turn.m22 * dy);
    const __m256d dstX = _mm256_set1_pd(turn.dst.x()), lanes = _mm256_setr_pd(0, 1, 2, 3);
    const __m256d one = _mm256_set1_pd(1.0), half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd();
    const __m256d lastX = _mm256_set1_pd(double(view.width - 1)), lastY = _mm256_set1_pd(double(view.height - 1));
    const __m256d top255 = _mm256_set1_pd(255.0);
    // A QImage holds fewer than 2^31 bytes, so the offsets fit 32 bits.
    const __m128i pitch = _mm_set1_epi32(int(view.stride)), bytes = _mm_set1_epi32(255);
    const qsizetype stride = view.stride;
    alignas(16) int offsets[4];
    for (; x + 4 <= to; x += 4) {
        const __m256d dx = _mm256_sub_pd(_mm256_add_pd(_mm256_set1_pd(double(x)), lanes), dstX);
        const __m256d sx = _mm256_add_pd(_mm256_add_pd(srcX, _mm256_mul_pd(m11, dx)), rowX);
        const __m256d sy = _mm256_add_pd(_mm256_add_pd(srcY, _mm256_mul_pd(m12, dx)), rowY);
        const __m256d fx0 = _mm256_floor_pd(sx), fy0 = _mm256_floor_pd(sy);
        const __m256d inside = _mm256_and_pd(
            _mm256_and_pd(_mm256_cmp_pd(fx0, zero, _CMP_GE_OQ), _mm256_cmp_pd(fx0, lastX, _CMP_LT_OQ)),
            _mm256_and_pd(_mm256_cmp_pd(fy0, zero, _CMP_GE_OQ), _mm256_cmp_pd(fy0, lastY, _CMP_LT_OQ)));
        if (_mm256_movemask_pd(inside) != 0xf) {
            for (int k = 0; k < 4; ++k) {
                const double d = double(x + k) - turn.dst.x();
                row[x + k] = greyAt(view, turn.src.x() + turn.m11 * d + turn.m21 * dy,
                                    turn.src.y() + turn.m12 * d + turn.m22 * dy);
            }
            continue;
        }
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets),
                        _mm_add_epi32(_mm_mullo_epi32(_mm256_cvtpd_epi32(fy0), pitch), _mm256_cvtpd_epi32(fx0)));
        // Per pixel its top pair in the low half of a 32-bit lane and the pair below in the high half.
        unsigned long long packed[2];
        for (int k = 0; k < 2; ++k) {
            const uchar* p = view.bits + offsets[2 * k];
            const uchar* q = view.bits + offsets[2 * k + 1];
            quint16 p0, p1, q0, q1;
            std::memcpy(&p0, p, 2);
            std::memcpy(&p1, p + stride, 2);
            std::memcpy(&q0, q, 2);
            std::memcpy(&q1, q + stride, 2);
            packed[k] = (unsigned long long)p0 | (unsigned long long)p1 << 16 | (unsigned long long)q0 << 32 |
                        (unsigned long long)q1 << 48;
        }
        const __m128i square = _mm_insert_epi64(_mm_cvtsi64_si128((long long)packed[0]), (long long)packed[1], 1);
        const __m256d a0 = _mm256_cvtepi32_pd(_mm_and_si128(square, bytes));
        const __m256d a1 = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(square, 8), bytes));
        const __m256d b0 = _mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(square, 16), bytes));
        const __m256d b1 = _mm256_cvtepi32_pd(_mm_srli_epi32(square, 24));
        const __m256d fx = _mm256_sub_pd(sx, fx0), fy = _mm256_sub_pd(sy, fy0);
        const __m256d gx = _mm256_sub_pd(one, fx), gy = _mm256_sub_pd(one, fy);
        __m256d v = _mm256_mul_pd(_mm256_mul_pd(gx, gy), a0);
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_mul_pd(fx, gy), a1));
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_mul_pd(gx, fy), b0));
        v = _mm256_add_pd(v, _mm256_mul_pd(_mm256_mul_pd(fx, fy), b1));
        // Half away from zero, as lround: v is never negative here.
        const __m256d whole = _mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        __m256d r = _mm256_add_pd(whole, _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(v, whole), half, _CMP_GE_OQ), one));
        r = _mm256_min_pd(_mm256_max_pd(r, zero), top255);
        const __m128i words = _mm_packus_epi32(_mm256_cvttpd_epi32(r), _mm_setzero_si128());
        const int four = _mm_cvtsi128_si32(_mm_packus_epi16(words, _mm_setzero_si128()));
        std::memcpy(row + x, &four, 4);
    }
    return x;
}
#endif

} // namespace

void setRotateVectorLanes(int lanes)
{
    s_vectorLanes.store(lanes, std::memory_order_relaxed);
}

void imageKernelRotateImageGray(const QVariantMap& band)
{
    const auto* src = pointerParam<QImage>(band, "src");
    auto* dst = pointerParam<QImage>(band, "dst");
    // A shared destination would have every band detach it; the caller detaches it first.
    if (!src || !dst || src->isNull() || dst->isNull() || src->depth() != 8 || dst->depth() != 8 || !dst->isDetached())
        return;
    Turn turn;
    if (!readTurn(band, dst->height(), &turn))
        return;
    const SourceView view(*src);
    uchar* bits = const_cast<uchar*>(static_cast<const QImage&>(*dst).constBits());
    const qsizetype pitch = dst->bytesPerLine();
    const int width = dst->width();
#if defined(DMX_TURN_AVX2)
    const bool vector = hasAvx2();
    const bool wide = vector && hasAvx512();
#endif
    // Tiles of the destination, so the source square a tile reads along its slant stays in the
    // first-level cache; every pixel is computed alone, so the order changes nothing.
    constexpr int TileRows = 32, TileColumns = 128;
    const auto tile = [&](int y0, int rows) {
        int from[TileRows], to[TileRows];
        for (int i = 0; i < rows; ++i) {
            uchar* row = bits + qsizetype(y0 + i) * pitch;
            touchingColumns(turn, view, width, y0 + i, &from[i], &to[i]);
            std::memset(row, 0, size_t(from[i]));
            std::memset(row + to[i], 0, size_t(width - to[i]));
        }
        for (int x0 = 0; x0 < width; x0 += TileColumns) {
            for (int i = 0; i < rows; ++i) {
                const int y = y0 + i;
                uchar* row = bits + qsizetype(y) * pitch;
                const int last = std::min(to[i], x0 + TileColumns);
                int x = std::max(from[i], x0);
                if (x >= last)
                    continue;
                const double dy = y - turn.dst.y();
#if defined(DMX_TURN_AVX2)
                if (wide)
                    x = turnGreyRowAvx512(turn, view, row, x, last, dy);
                if (vector)
                    x = turnGreyRowAvx2(turn, view, row, x, last, dy);
#endif
                for (; x < last; ++x) {
                    const double dx = x - turn.dst.x();
                    row[x] = greyAt(view, turn.src.x() + turn.m11 * dx + turn.m21 * dy,
                                    turn.src.y() + turn.m12 * dx + turn.m22 * dy);
                }
            }
        }
    };
    // With a counter from the caller every band takes the next tile of rows in turn, so a band
    // whose thread is held up leaves its rows to the others; without one, its own rows.
    if (auto* next = pointerParam<std::atomic<int>>(band, "rowTiles")) {
        const int height = dst->height();
        for (int y0 = next->fetch_add(TileRows); y0 < height; y0 = next->fetch_add(TileRows))
            tile(y0, std::min(TileRows, height - y0));
        return;
    }
    for (int y0 = turn.start; y0 < turn.end; y0 += TileRows)
        tile(y0, std::min(TileRows, turn.end - y0));
}

void imageKernelRotateImage(const QVariantMap& band)
{
    const auto* src = pointerParam<QImage>(band, "src");
    auto* dst = pointerParam<QImage>(band, "dst");
    if (!src || !dst || src->isNull() || dst->isNull() || src->depth() != 32 || dst->depth() != 32 ||
        !dst->isDetached())
        return;
    Turn turn;
    if (!readTurn(band, dst->height(), &turn))
        return;
    const bool srcPremultiplied = src->format() == QImage::Format_ARGB32_Premultiplied;
    const bool dstPremultiplied = dst->format() == QImage::Format_ARGB32_Premultiplied;
    const bool srcOpaque = src->format() == QImage::Format_RGB32;
    const SourceView view(*src);
    // Samples blend in premultiplied form; outside the source is opaque black.
    const auto pixelAt = [&](long long x, long long y) -> QRgb {
        if (!view.inside(x, y))
            return 0xff000000u;
        const QRgb p = reinterpret_cast<const QRgb*>(view.row(y))[x];
        if (srcOpaque)
            return p | 0xff000000u;
        return srcPremultiplied ? p : qPremultiply(p);
    };
    forEachTurnedPixel(turn, *dst, [&](uchar* row, int x, double sx, double sy) {
        const Neighbours n = neighboursOf(sx, sy);
        const QRgb p00 = pixelAt(n.x0, n.y0), p10 = pixelAt(n.x0 + 1, n.y0), p01 = pixelAt(n.x0, n.y0 + 1),
                   p11 = pixelAt(n.x0 + 1, n.y0 + 1);
        int s[4];
        for (int c = 0; c < 4; ++c) {
            const int shift = 8 * c;
            const double v = n.w00 * ((p00 >> shift) & 0xff) + n.w10 * ((p10 >> shift) & 0xff) +
                             n.w01 * ((p01 >> shift) & 0xff) + n.w11 * ((p11 >> shift) & 0xff);
            s[c] = int(std::clamp(std::lround(v), 0L, 255L));
        }
        QRgb* out = reinterpret_cast<QRgb*>(row) + x;
        const int sa = s[3];
        QRgb result;
        if (sa == 255) {
            result = qRgba(s[2], s[1], s[0], 255);
        } else {
            const QRgb d = dstPremultiplied ? *out : qPremultiply(*out);
            const int inv = 255 - sa;
            int r[4];
            for (int c = 0; c < 4; ++c)
                r[c] = std::min(255, s[c] + (int((d >> (8 * c)) & 0xff) * inv + 127) / 255);
            // Colour never exceeds alpha in premultiplied form.
            for (int c = 0; c < 3; ++c)
                r[c] = std::min(r[c], r[3]);
            result = qRgba(r[2], r[1], r[0], r[3]);
        }
        *out = dstPremultiplied ? result : qUnpremultiply(result);
    });
}
