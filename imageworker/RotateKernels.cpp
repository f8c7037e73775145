#include "imageworker/RotateKernels.h"

#include "imageworker/ImageSamplers.h"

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

// A source read through its first byte and pitch.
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
};

// The grey sample at the source point, taken in floats as the sampler takes it; outside is 0.
inline uchar greyAt(const QImage& src, double sx, double sy)
{
    return sampleBilinearGray(src, src.width(), src.height(), float(sx), float(sy), BorderMode::Fill, 0);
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

// Columns [x, to) of one grey row eight at a time where all eight squares lie inside the source:
// the sampler's inside road (the point in floats, weights in 256ths, the sum shifted down), so
// the same bytes. The neighbours are read with plain loads: where gathers are microcoded (as
// after the gather data sampling fix) a gather costs more than the loads it stands for.
// Returns where it stopped.
__attribute__((target("avx2"))) int turnGreyRowAvx2(const Turn& turn, const QImage& src, const SourceView& view,
                                                     uchar* row, int x, int to, double dy)
{
    const __m256d srcX = _mm256_set1_pd(turn.src.x()), srcY = _mm256_set1_pd(turn.src.y());
    const __m256d m11 = _mm256_set1_pd(turn.m11), m12 = _mm256_set1_pd(turn.m12);
    const __m256d rowX = _mm256_set1_pd(turn.m21 * dy), rowY = _mm256_set1_pd(turn.m22 * dy);
    const __m256d dstX = _mm256_set1_pd(turn.dst.x()), lanes = _mm256_setr_pd(0, 1, 2, 3);
    const __m256 scale = _mm256_set1_ps(256.0f);
    const __m256i minusOne = _mm256_set1_epi32(-1), full = _mm256_set1_epi32(256), bytes = _mm256_set1_epi32(255);
    const __m256i lastX = _mm256_set1_epi32(int(view.width - 1)), lastY = _mm256_set1_epi32(int(view.height - 1));
    // A QImage holds fewer than 2^31 bytes, so the offsets fit 32 bits.
    const __m256i pitch = _mm256_set1_epi32(int(view.stride));
    const qsizetype stride = view.stride;
    alignas(32) int offsets[8];
    alignas(32) quint32 squares[8];
    for (; x + 8 <= to; x += 8) {
        const __m256d dx0 = _mm256_sub_pd(_mm256_add_pd(_mm256_set1_pd(double(x)), lanes), dstX);
        const __m256d dx1 = _mm256_sub_pd(_mm256_add_pd(_mm256_set1_pd(double(x + 4)), lanes), dstX);
        const __m256d sx0 = _mm256_add_pd(_mm256_add_pd(srcX, _mm256_mul_pd(m11, dx0)), rowX);
        const __m256d sx1 = _mm256_add_pd(_mm256_add_pd(srcX, _mm256_mul_pd(m11, dx1)), rowX);
        const __m256d sy0 = _mm256_add_pd(_mm256_add_pd(srcY, _mm256_mul_pd(m12, dx0)), rowY);
        const __m256d sy1 = _mm256_add_pd(_mm256_add_pd(srcY, _mm256_mul_pd(m12, dx1)), rowY);
        const __m256 fx = _mm256_set_m128(_mm256_cvtpd_ps(sx1), _mm256_cvtpd_ps(sx0));
        const __m256 fy = _mm256_set_m128(_mm256_cvtpd_ps(sy1), _mm256_cvtpd_ps(sy0));
        const __m256 fx0 = _mm256_floor_ps(fx), fy0 = _mm256_floor_ps(fy);
        // Out of range and not-a-number convert to INT_MIN, which counts as outside.
        const __m256i i = _mm256_cvttps_epi32(fx0), j = _mm256_cvttps_epi32(fy0);
        const __m256i inside =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(i, minusOne), _mm256_cmpgt_epi32(lastX, i)),
                             _mm256_and_si256(_mm256_cmpgt_epi32(j, minusOne), _mm256_cmpgt_epi32(lastY, j)));
        if (_mm256_movemask_epi8(inside) != -1) {
            for (int k = 0; k < 8; ++k) {
                const double d = double(x + k) - turn.dst.x();
                row[x + k] = greyAt(src, turn.src.x() + turn.m11 * d + turn.m21 * dy,
                                    turn.src.y() + turn.m12 * d + turn.m22 * dy);
            }
            continue;
        }
        _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), _mm256_add_epi32(_mm256_mullo_epi32(j, pitch), i));
        // Per pixel its top pair in the low half of a 32-bit lane and the pair below in the high half.
        for (int k = 0; k < 8; ++k) {
            const uchar* p = view.bits + offsets[k];
            quint16 top, bottom;
            std::memcpy(&top, p, 2);
            std::memcpy(&bottom, p + stride, 2);
            squares[k] = quint32(top) | quint32(bottom) << 16;
        }
        const __m256i square = _mm256_load_si256(reinterpret_cast<const __m256i*>(squares));
        const __m256i wx = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(fx, fx0), scale));
        const __m256i wy = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_sub_ps(fy, fy0), scale));
        const __m256i w11 = _mm256_srli_epi32(_mm256_mullo_epi32(wx, wy), 8);
        const __m256i w10 = _mm256_sub_epi32(wx, w11), w01 = _mm256_sub_epi32(wy, w11);
        const __m256i w00 = _mm256_sub_epi32(_mm256_sub_epi32(_mm256_add_epi32(full, w11), wx), wy);
        __m256i v = _mm256_mullo_epi32(_mm256_and_si256(square, bytes), w00);
        v = _mm256_add_epi32(v, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(square, 8), bytes), w10));
        v = _mm256_add_epi32(v, _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(square, 16), bytes), w01));
        v = _mm256_add_epi32(v, _mm256_mullo_epi32(_mm256_srli_epi32(square, 24), w11));
        v = _mm256_srli_epi32(v, 8);
        const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(words, words));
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
                if (vector)
                    x = turnGreyRowAvx2(turn, *src, view, row, x, last, dy);
#endif
                for (; x < last; ++x) {
                    const double dx = x - turn.dst.x();
                    row[x] = greyAt(*src, turn.src.x() + turn.m11 * dx + turn.m21 * dy,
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
    // The sampler reads packed premultiplied rows. rotateImage() converts once before the bands,
    // so there this shares the source; other callers are converted here, in every band.
    const QImage packed = src->format() == QImage::Format_ARGB32_Premultiplied &&
                                  src->bytesPerLine() == qsizetype(src->width()) * 4
                              ? *src
                              : src->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (packed.isNull() || packed.bytesPerLine() != qsizetype(packed.width()) * 4)
        return;
    const auto* pixels = reinterpret_cast<const quint32*>(packed.constBits());
    const int width = packed.width(), height = packed.height();
    const bool dstPremultiplied = dst->format() == QImage::Format_ARGB32_Premultiplied;
    forEachTurnedPixel(turn, *dst, [&](uchar* row, int x, double sx, double sy) {
        // Outside the source is opaque black.
        const quint32 s = sampleBilinear(pixels, width, height, float(sx), float(sy), BorderMode::Fill, 0xff000000u);
        QRgb* out = reinterpret_cast<QRgb*>(row) + x;
        const int sa = int(s >> 24);
        QRgb result;
        if (sa == 255) {
            result = s;
        } else {
            const QRgb d = dstPremultiplied ? *out : qPremultiply(*out);
            const int k = 255 - sa;
            int c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = int((s >> (8 * i)) & 0xff) + int((d >> (8 * i)) & 0xff) * k / 255;
            // Colour never exceeds alpha in premultiplied form.
            for (int i = 0; i < 3; ++i)
                c[i] = std::min(c[i], c[3]);
            result = qRgba(c[2], c[1], c[0], c[3]);
        }
        *out = dstPremultiplied ? result : qUnpremultiply(result);
    });
}
