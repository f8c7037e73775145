/*
 * Packs 8-bit masks to one bit per pixel, unpacks them again, and paints a masked bucket fill onto
 * 32-bit images. Packing and unpacking share maskRows, which turns the band's startY and endY into
 * a row range inside both images. The fill counts its rows from y1 instead, looks up each mask
 * byte in a strength table built once per call, and hands solid colours to colourRow while
 * patterns and erasing stay in its own loop. An atomic switch and a processor check decide whether
 * colourRow may use the eight-pixel helpers.
 */
#include "editor/kernels/BucketKernels.h"

#include "common/pickers/CoBrush.h"
#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QImage>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
// The helpers carry their own target attribute, so they compile without AVX2 being enabled for the
// whole file; vectorRoad must agree before they are called.
#define DMX_BUCKET_AVX2 1
#else
#define DMX_BUCKET_AVX2 0
#endif

namespace {

// Guards no other data, so relaxed access is enough.
std::atomic<bool> s_vectorRoads{true};

#if DMX_BUCKET_AVX2
bool vectorRoad()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available && s_vectorRoads.load(std::memory_order_relaxed);
}

// Whole groups of eight pixels whose mask bytes are all at least keepFrom (no strength): their
// colours limited to alpha. Returns the pixels done, stopping at the first group that paints.
__attribute__((target("avx2"))) int keepGroupsAvx2(const quint32* in, quint32* out, const uchar* mask, int n,
                                                   uchar keepFrom)
{
    // AVX2 has no unsigned byte comparison, so "byte >= floor" is tested as max(byte, floor) ==
    // byte: with a floor of 253, 254 passes and 200 fails.
    const __m128i floor = _mm_set1_epi8(char(keepFrom));
    // Spreads each pixel's alpha, its byte 3 in memory, over all four bytes. The shuffle works
    // within 128-bit halves, which is why the indices repeat.
    const __m256i alphas = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7, 7,
                                            7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + x));
        // The load fills only the low eight bytes, so only the low eight result bits count.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, floor), bytes)) & 0xff) != 0xff)
            break;
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        // The minimum leaves alpha itself unchanged: 0x80FF4010 becomes 0x80804010.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_min_epu8(p, _mm256_shuffle_epi8(p, alphas)));
    }
    return x;
}

// Whole groups of eight pixels equal to in and mask bytes equal to byte: out each. Returns the
// pixels done.
__attribute__((target("avx2"))) int repeatGroupsAvx2(const quint32* in, quint32* out, const uchar* mask, int n,
                                                     quint32 pixel, uchar byte, quint32 result)
{
    const __m256i pixels = _mm256_set1_epi32(int(pixel)), results = _mm256_set1_epi32(int(result));
    const __m128i bytes = _mm_set1_epi8(char(byte));
    int x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + x));
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        // -1 means all 32 compared bytes match; one differing pixel or mask byte ends the run.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi8(b, bytes)) & 0xff) != 0xff
            || _mm256_movemask_epi8(_mm256_cmpeq_epi32(p, pixels)) != -1)
            break;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), results);
    }
    return x;
}
#else
bool vectorRoad()
{
    return false;
}
#endif

// One row of a colour fill over x = left..right, mask byte x - maskStart of maskLine (255 off
// it). A byte from keepFrom up paints nothing and leaves the pixel as blendPixel would at no
// strength; a flat fill repeats one colour and byte, so the last blend is reused (eight at a
// time on the vector road).
void colourRow(const quint32* in, quint32* out, int left, int right, const uchar* maskLine, qint64 maskStart,
               int maskWidth, const int* strengths, int keepFrom, quint32 fill, int mode, bool vector)
{
    // Zero is a possible pixel value, so a flag, not lastIn, tells whether there is a blend to
    // reuse.
    bool known = false;
    quint32 lastIn = 0, lastOut = 0;
    int lastByte = -1;
    // Columns whose mask byte lies in the mask image.
    const qint64 first = std::max<qint64>(left, maskLine ? maskStart : qint64(right) + 1);
    // Without a mask row, first is right + 1 and last is left - 1, so no column counts as inside
    // the mask and each one reads 255.
    const qint64 last = std::min<qint64>(right, maskLine ? maskStart + maskWidth - 1 : qint64(left) - 1);
    for (int x = left; x <= right;) {
        const bool inMask = x >= first && x <= last;
        const int m = inMask ? maskLine[x - maskStart] : 255;
        if (m >= keepFrom) {
#if DMX_BUCKET_AVX2
            if (vector && inMask) {
                const int done = keepGroupsAvx2(in + x, out + x, maskLine + (x - maskStart), int(last - x + 1),
                                                uchar(keepFrom));
                // Zero means fewer than eight columns are left or the group holds a painting byte;
                // the single-pixel step below then keeps the loop moving.
                if (done) {
                    x += done;
                    continue;
                }
            }
#else
            Q_UNUSED(vector);
#endif
            out[x] = KernelRows::clampToAlpha(in[x]);
        } else {
            const quint32 u = in[x];
            if (!known || u != lastIn || m != lastByte) {
                lastIn = u;
                lastByte = m;
                lastOut = KernelRows::clampToAlpha(ColorUtil::blendPixel(u, fill, mode, strengths[m]));
                known = true;
            }
            out[x] = lastOut;
#if DMX_BUCKET_AVX2
            if (vector && inMask) {
                // The pixel just written equals lastIn under lastByte, so following equal groups
                // can take lastOut. At the last mask column the count passed is 0 and nothing is
                // read.
                ++x;
                x += repeatGroupsAvx2(in + x, out + x, maskLine + (x - maskStart), int(last - x + 1), lastIn,
                                      uchar(lastByte), lastOut);
                continue;
            }
#endif
        }
        ++x;
    }
}

// Both images of the mask kernels are 8-bit, addressed by their bytes per line.
bool maskRows(const FilterThreadWorkerReq* req, const QVariantMap& band, int* start, int* end)
{
    *start = std::max(0, band.value(QStringLiteral("startY")).toInt());
    *end = std::min(band.value(QStringLiteral("endY")).toInt(), std::min(req->srcHeight, req->dstHeight));
    // On false the kernels return before they start progress or write a pixel.
    return *start < *end && req->srcBits && req->dstBits && req->srcBytesPerLine > 0 && req->dstBytesPerLine > 0;
}

} // namespace

// Takes effect with the next kernelBucketUpdate call, which reads the switch once for all its
// rows. It changes nothing where vectorRoad is fixed to false.
void setBucketVectorRoads(bool enabled)
{
    s_vectorRoads.store(enabled, std::memory_order_relaxed);
}

// The result is truncated: m = 128 under o = 255 gives 49.8, so 49, and m = 0 under o = 128 gives
// 50.
int bucketStrength(int m, int o)
{
    // blendPixel takes a percentage: 0 outside the fill, 100 inside it under a full brush.
    return int(std::trunc(double(255 - m) * double(o) * 100.0 / (255.0 * 255.0)));
}

void kernelBucketCompress(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!maskRows(req, band, &start, &end))
        return;
    // The destination's width counts packed bytes, the source's width pixels; both are also held
    // within their line lengths.
    const int bytes = std::min(req->dstWidth, req->dstBytesPerLine);
    const int pixels = std::min(req->srcWidth, req->srcBytesPerLine);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const uchar* in = req->srcBits + qsizetype(y) * req->srcBytesPerLine;
        uchar* out = req->dstBits + qsizetype(y) * req->dstBytesPerLine;
        int i = 0;
        // Eight bytes at once: the top bit of each non-zero byte, gathered first pixel highest.
        for (; i < bytes && 8 * i + 8 <= pixels; ++i) {
            quint64 v;
            std::memcpy(&v, in + 8 * i, sizeof v);
            // Adding 0x7f to the low seven bits carries into the top bit unless they are all zero,
            // and cannot spill into the next byte. The OR with v catches 0x80, whose low bits are
            // zero.
            const quint64 set = (((v & 0x7f7f7f7f7f7f7f7full) + 0x7f7f7f7f7f7f7f7full) | v) & 0x8080808080808080ull;
            // The product moves the flag of byte k to bit 63 - k without collisions: pixel 0 alone
            // gives 0x80, pixel 7 alone 0x01. The order rests on a little-endian load, where the
            // first pixel is the lowest byte.
            out[i] = uchar(((set >> 7) * 0x8040201008040201ull) >> 56);
        }
        // Handles the last, partly filled byte and clears those beyond the pixels: for 20 pixels,
        // byte 2 holds pixels 16 to 19 in its upper half and zeros below.
        for (; i < bytes; ++i) {
            uchar v = 0;
            for (int j = 0; j < 8 && 8 * i + j < pixels; ++j)
                if (in[8 * i + j])
                    v |= uchar(0x80 >> j);
            out[i] = v;
        }
        worker->stepProgress(1);
    }
}

// Reverses kernelBucketCompress with the top bit as the leftmost pixel: 0xA0 gives 255, 0, 255 and
// five zeros. Grey levels do not survive the round trip, and pixels past the last source byte are
// left as they were.
void kernelBucketRestore(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!maskRows(req, band, &start, &end))
        return;
    const int bytes = std::min(req->srcWidth, req->srcBytesPerLine);
    const int pixels = std::min(req->dstWidth, req->dstBytesPerLine);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const uchar* in = req->srcBits + qsizetype(y) * req->srcBytesPerLine;
        uchar* out = req->dstBits + qsizetype(y) * req->dstBytesPerLine;
        for (int i = 0; i < bytes; ++i)
            for (int j = 0; j < 8 && 8 * i + j < pixels; ++j)
                out[8 * i + j] = (in[i] & (0x80 >> j)) ? 255 : 0;
        worker->stepProgress(1);
    }
}

// Runs in one of three ways: erasing, which wins over the brush type, solid colour for brush type
// 0, or a tiled pattern for the other types.
void kernelBucketUpdate(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int startN = band.value(QStringLiteral("startN")).toInt();
    const int endN = band.value(QStringLiteral("endN")).toInt();
    if (startN >= endN || !req->srcBits || !req->dstBits)
        return;
    CoBrush brush;
    brush.fromString(band.value(QStringLiteral("brush")).toString());
    const int opacity = brush.opacity();
    const bool transparent = band.value(QStringLiteral("transparent")).toBool();
    const bool colour = brush.type() == 0;
    const int mode = band.value(QStringLiteral("blend")).toInt();
    const quint32 fill = brush.color().rgb();
    const QImage* pattern = KernelRows::pointer<QImage>(band, "pattern");
    // Only the pattern fill needs the image, read as 32-bit pixels; this check is what lets the
    // loop below use patternLine without testing it.
    if (!transparent && !colour && (!pattern || pattern->isNull() || pattern->depth() != 32))
        return;
    const QImage mask = band.value(QStringLiteral("mask")).value<QImage>();
    // An unusable mask reads as 255 everywhere, so the fill paints nothing.
    const bool maskUsable = !mask.isNull() && mask.depth() == 8;
    const int x1 = band.value(QStringLiteral("x1")).toInt(), x2 = band.value(QStringLiteral("x2")).toInt();
    const int y1 = band.value(QStringLiteral("y1")).toInt();
    const int xOffset = band.value(QStringLiteral("xOffset")).toInt();
    const int yOffset = band.value(QStringLiteral("yOffset")).toInt();
    // Only pixels inside both images are touched, whatever rectangle arrives.
    const int width = std::min(req->srcWidth, req->dstWidth), height = std::min(req->srcHeight, req->dstHeight);
    const int left = std::max(x1, 0), right = std::min(x2, width - 1);
    // At least 1, because the row remainder below is also taken for patterns that are null images.
    const int pw = pattern ? std::max(1, pattern->width()) : 1, ph = pattern ? std::max(1, pattern->height()) : 1;
    // Rows are found by width, not by bytes per line, so both images must have no padding between
    // rows.
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    auto* dst = reinterpret_cast<quint32*>(req->dstBits);
    // The strength depends on the mask byte alone.
    int strengths[256];
    for (int m = 0; m < 256; ++m)
        strengths[m] = bucketStrength(m, opacity);
    // The strength falls as the byte grows: bytes from keepFrom up paint nothing.
    int keepFrom = 256;
    // Under opacity 255 the bytes 253 to 255 truncate to strength 0 and 252 gives 1, so keepFrom
    // is 253. Opacity 0 brings it down to 0 and no pixel is painted. Byte 255 has strength 0 at
    // any opacity, so keepFrom stays at or below 255 and fits a uchar.
    while (keepFrom > 0 && strengths[keepFrom - 1] <= 0)
        --keepFrom;
    const bool vector = vectorRoad();
    worker->initProgress(startN, endN, req->progressFrom, req->progressTo);
    for (int n = startN; n < endN; ++n) {
        const qint64 y = qint64(y1) + n;
        // Rows outside the image are skipped but still counted as progress, so the steps add up to
        // endN - startN.
        if (y >= 0 && y < height) {
            const quint32* in = src + qsizetype(y) * req->srcWidth;
            quint32* out = dst + qsizetype(y) * req->dstWidth;
            const qint64 my = y - y1 + yOffset;
            const uchar* maskLine = maskUsable && my >= 0 && my < mask.height() ? mask.constScanLine(int(my)) : nullptr;
            // Tiles start at the image's origin, not at x1 and y1, so neighbouring fills line up.
            const quint32* patternLine =
                pattern && !pattern->isNull() ? reinterpret_cast<const quint32*>(pattern->constScanLine(int(y % ph)))
                                              : nullptr;
            // Mask column 0 lies at image column x1 - xOffset: with x1 = 10 and xOffset = 4 that
            // is column 6, and column 10 reads byte 4, as mx does below.
            if (colour && !transparent) {
                colourRow(in, out, left, right, maskLine, qint64(x1) - xOffset, mask.width(), strengths, keepFrom,
                          fill, mode, vector);
                worker->stepProgress(1);
                continue;
            }
            for (int x = left; x <= right; ++x) {
                const quint32 u = in[x];
                // Mask bytes outside the mask image leave the pixel outside the fill.
                const qint64 mx = qint64(x) - x1 + xOffset;
                const int m = maskLine && mx >= 0 && mx < mask.width() ? maskLine[mx] : 255;
                quint32 result;
                if (transparent) {
                    // The mask byte caps the alpha: 0 erases the pixel, 255 keeps its alpha, and
                    // 100 over an alpha of 200 leaves 100.
                    const int a = std::min(m, KernelRows::alpha(u));
                    result = KernelRows::argbLimited(a, KernelRows::red(u), KernelRows::green(u), KernelRows::blue(u));
                } else {
                    // Outside the fill the pixel is copied as it stands, without the limit to
                    // alpha that colourRow applies.
                    result = m == 255 ? u
                                      : KernelRows::clampToAlpha(ColorUtil::blendPixel(
                                            u, patternLine[x % pw], mode, strengths[m]));
                }
                out[x] = result;
            }
        }
        worker->stepProgress(1);
    }
}
