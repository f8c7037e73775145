/*
 * Shifts hue, saturation and lightness per pixel, and separately turns images whose channels hold
 * HSV into RGB. The main kernel reads up to ten slots from the settings map, lets each active slot
 * that applies to a pixel add its share to running HSV totals and a saturation sum, and converts
 * the totals back once at the end. The commonest simple case, a master hue turn alone, runs eight
 * pixels at a time where AVX2 exists, and the per-pixel loop finishes the row. Both routes must
 * give the same bytes, so a change to the arithmetic of one has to be made in the other.
 */
#include "editor/kernels/HueSaturationKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// The vector code is built only for x86-64 with GCC-style target attributes; elsewhere the
// per-pixel loop does the whole row.
#define DMX_HUE_AVX2 1
#endif

namespace {

using KernelRows::rowBand;

constexpr int kSlots = 10;  // nine ranges and classes, then the master
constexpr int kMaster = 9;
constexpr int kMaxSaturation = 100; // the last index of the saturation gain table

// A slot starts inactive, so slots beyond the entries supplied take no part. The four hr values
// are the ends of a soft hue range, in the order hueRangeWeight takes them.
struct Slot {
    bool active = false;
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
    int hr[4] = {0, 0, 0, 0};
};

// Truncation toward zero that saturates instead of overflowing, for shifts far outside the
// sliders' ranges.
inline int truncated(double v)
{
    // Only NaN differs from itself. It has to be caught here, because converting it to int is
    // undefined.
    if (!(v == v))
        return 0;
    // The limit of 1e9 also leaves room for the later additions of a few hundred without
    // overflowing an int.
    return v >= 1e9 ? 1000000000 : (v <= -1e9 ? -1000000000 : int(v));
}

inline int byteOf(int v)
{
    return std::clamp(v, 0, 255);
}

inline bool inRange(const Slot& slot, int hue)
{
    // When the last end is below the first, the range crosses 0: with 315 and 45, hues 350 and 20
    // are inside and 180 is not.
    return slot.hr[3] >= slot.hr[0] ? (hue >= slot.hr[0] && hue <= slot.hr[3])
                                    : (hue >= slot.hr[0] || hue <= slot.hr[3]);
}

inline quint32 limitToAlpha(quint32 p)
{
    // In premultiplied pixels no channel may exceed alpha: at alpha 128 a channel of 200 becomes
    // 128, and at alpha 0 the whole pixel becomes 0.
    const quint32 a = p >> 24;
    return (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) | (std::min((p >> 8) & 0xff, a) << 8) |
           std::min(p & 0xff, a);
}

#if defined(DMX_HUE_AVX2)
// Allows AVX2 instructions in single functions while the rest of the file is built for the
// baseline processor. Such functions may run only after hasAvx2() has returned true.
#define DMX_AVX2 __attribute__((target("avx2")))

bool hasAvx2()
{
    // The processor is asked once; later calls reuse the answer.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The quotients ColorUtil::hsvToRgb divides out, for gathering: h / 60.0 and s / 255.0.
struct TurnTables {
    // There is no entry for 360, so a hue has to be folded into 0..359 before it is used as an
    // index.
    double sixtieths[360];
    double fractions[256];
    TurnTables()
    {
        for (int h = 0; h < 360; ++h)
            sixtieths[h] = h / 60.0;
        for (int s = 0; s < 256; ++s)
            fractions[s] = s / 255.0;
    }
};

const TurnTables& turnTables()
{
    static const TurnTables tables;
    return tables;
}

// The hue of four colours as ColorUtil::rgbToHsv finds it, in the same doubles.
DMX_AVX2 inline __m128i hue4(__m128i num, __m128i d, __m128i offset)
{
    // The divisor d must not be 0; the caller raises it to at least 1. Example: for (255, 0, 128)
    // red is largest, so num is -128, d is 255 and offset is 0, giving about -30.1 degrees, which
    // wraps to 329.
    __m256d x = _mm256_div_pd(_mm256_cvtepi32_pd(num), _mm256_cvtepi32_pd(d));
    x = _mm256_mul_pd(_mm256_add_pd(x, _mm256_cvtepi32_pd(offset)), _mm256_set1_pd(60.0));
    const __m256d full = _mm256_set1_pd(360.0);
    // ANDing the comparison mask with 360.0 yields either 360.0 or 0.0 in each lane, so the wrap
    // needs no branch.
    const __m256d below = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ), full);
    const __m256d above = _mm256_and_pd(_mm256_cmp_pd(x, full, _CMP_GE_OQ), full);
    return _mm256_cvttpd_epi32(_mm256_sub_pd(_mm256_add_pd(x, below), above));
}

// floor(v + 0.5) limited to 0..255.
DMX_AVX2 inline __m128i nearest4(__m256d v)
{
    const __m256d n = _mm256_floor_pd(_mm256_add_pd(v, _mm256_set1_pd(0.5)));
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(n, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}

// The sector k and levels p, q, t of ColorUtil::hsvToRgb for four colours of hue 0..359.
DMX_AVX2 inline void hsvParts4(const TurnTables& tables, __m128i h, __m128i s, __m128i v, __m128i* k, __m128i* p,
                              __m128i* q, __m128i* t)
{
    // The gathers do no bounds check, so h must be 0..359 and s 0..255. Example: hue 90,
    // saturation 255 and value 200 give x 1.5, hence k 1, f 0.5, p 0, q 100 and t 100.
    const __m256d x = _mm256_i32gather_pd(tables.sixtieths, h, 8);
    *k = _mm256_cvttpd_epi32(x);
    const __m256d f = _mm256_sub_pd(x, _mm256_cvtepi32_pd(*k));
    const __m256d S = _mm256_i32gather_pd(tables.fractions, s, 8);
    const __m256d V = _mm256_cvtepi32_pd(v);
    const __m256d one = _mm256_set1_pd(1.0);
    *p = nearest4(_mm256_mul_pd(_mm256_sub_pd(one, S), V));
    *q = nearest4(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(f, S)), V));
    *t = nearest4(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(_mm256_sub_pd(one, f), S)), V));
}

DMX_AVX2 inline __m256i halves(__m128i low, __m128i high)
{
    // The intrinsic takes the high half first, the reverse of this function's parameters.
    return _mm256_set_m128i(high, low);
}

// The master hue turned alone (|turn| <= 360, full opacity), eight pixels a step: the bytes of
// the per-pixel road. Returns the pixels done.
DMX_AVX2 int hueTurnRowAvx2(const quint32* in, quint32* out, int width, int turn)
{
    const TurnTables& tables = turnTables();
    const __m256i byte = _mm256_set1_epi32(0xff), zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi32(360), shift = _mm256_set1_epi32(turn);
    int x = 0;
    // Only whole groups of eight are handled, so up to seven pixels remain for the caller.
    for (; x + 8 <= width; x += 8) {
        const __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(px, 16), byte);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(px, 8), byte);
        const __m256i b = _mm256_and_si256(px, byte);
        const __m256i a = _mm256_srli_epi32(px, 24);
        const __m256i mx = _mm256_max_epi32(_mm256_max_epi32(r, g), b);
        const __m256i d = _mm256_sub_epi32(mx, _mm256_min_epi32(_mm256_min_epi32(r, g), b));
        // Red is tested first, then green, as in the per-pixel conversion.
        const __m256i isRed = _mm256_cmpeq_epi32(r, mx);
        const __m256i isGreen = _mm256_andnot_si256(isRed, _mm256_cmpeq_epi32(g, mx));
        // The blue case is the starting value, green overrides it and red overrides both; the
        // offsets 4, 2 and 0 below follow the same choice.
        __m256i num = _mm256_blendv_epi8(_mm256_sub_epi32(r, g), _mm256_sub_epi32(b, r), isGreen);
        num = _mm256_blendv_epi8(num, _mm256_sub_epi32(g, b), isRed);
        const __m256i offset =
            _mm256_andnot_si256(isRed, _mm256_blendv_epi8(_mm256_set1_epi32(4), _mm256_set1_epi32(2), isGreen));
        // A grey has d 0; dividing by 1 instead avoids 0 / 0.
        const __m256i dd = _mm256_max_epi32(d, one);
        __m256i h = halves(hue4(_mm256_castsi256_si128(num), _mm256_castsi256_si128(dd),
                                _mm256_castsi256_si128(offset)),
                           hue4(_mm256_extracti128_si256(num, 1), _mm256_extracti128_si256(dd, 1),
                                _mm256_extracti128_si256(offset, 1)));
        // A grey's hue counts as 0; the turned hue wraps once each way, and 360 reads as 0.
        h = _mm256_andnot_si256(_mm256_cmpeq_epi32(d, zero), h);
        // With h in 0..359 and |turn| at most 360, the sum lies in -360..719, so a single wrap
        // each way is enough to bring it back into the range of the lookup table.
        h = _mm256_add_epi32(h, shift);
        h = _mm256_add_epi32(h, _mm256_and_si256(_mm256_cmpgt_epi32(zero, h), full));
        h = _mm256_sub_epi32(h, _mm256_and_si256(_mm256_cmpgt_epi32(h, full), full));
        h = _mm256_andnot_si256(_mm256_cmpeq_epi32(h, full), h);
        // d * 255 / mx: a float quotient of whole numbers this small truncates exactly.
        const __m256i s = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_mullo_epi32(d, byte)),
                                                            _mm256_cvtepi32_ps(_mm256_max_epi32(mx, one))));
        __m128i k[2], p[2], q[2], t[2];
        hsvParts4(tables, _mm256_castsi256_si128(h), _mm256_castsi256_si128(s), _mm256_castsi256_si128(mx), &k[0],
                  &p[0], &q[0], &t[0]);
        hsvParts4(tables, _mm256_extracti128_si256(h, 1), _mm256_extracti128_si256(s, 1),
                  _mm256_extracti128_si256(mx, 1), &k[1], &p[1], &q[1], &t[1]);
        // The halves were computed four lanes at a time because doubles are twice as wide as the
        // pixel lanes; here they are joined in pixel order again.
        const __m256i K = halves(k[0], k[1]), P = halves(p[0], p[1]), Q = halves(q[0], q[1]),
                      T = halves(t[0], t[1]);
        const __m256i k0 = _mm256_cmpeq_epi32(K, zero), k1 = _mm256_cmpeq_epi32(K, one);
        const __m256i k2 = _mm256_cmpeq_epi32(K, _mm256_set1_epi32(2)), k3 = _mm256_cmpeq_epi32(K, _mm256_set1_epi32(3));
        const __m256i k4 = _mm256_cmpeq_epi32(K, _mm256_set1_epi32(4));
        // Sectors 0..5: red is v q p p t v, green t v v q p p, blue p p t v v q.
        __m256i R = _mm256_blendv_epi8(
            _mm256_blendv_epi8(_mm256_blendv_epi8(mx, T, k4), P, _mm256_or_si256(k2, k3)), Q, k1);
        __m256i G = _mm256_blendv_epi8(
            _mm256_blendv_epi8(_mm256_blendv_epi8(P, Q, k3), mx, _mm256_or_si256(k1, k2)), T, k0);
        __m256i B = _mm256_blendv_epi8(
            _mm256_blendv_epi8(_mm256_blendv_epi8(Q, mx, _mm256_or_si256(k3, k4)), T, k2), P, _mm256_or_si256(k0, k1));
        // No saturation: the value in every channel.
        const __m256i flat = _mm256_cmpeq_epi32(s, zero);
        // The minimum with alpha does for each channel what limitToAlpha does in the per-pixel
        // loop.
        R = _mm256_min_epi32(_mm256_blendv_epi8(R, mx, flat), a);
        G = _mm256_min_epi32(_mm256_blendv_epi8(G, mx, flat), a);
        B = _mm256_min_epi32(_mm256_blendv_epi8(B, mx, flat), a);
        const __m256i o = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(R, 16)),
                                          _mm256_or_si256(_mm256_slli_epi32(G, 8), B));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), o);
    }
    return x;
}
#endif

} // namespace

float hueRangeWeight(int hue, int r0, int r1, int r2, int r3)
{
    // Wide integers: range ends far outside the circle must not overflow.
    const qint64 hr0 = r0;
    // Everything below hr0 moves up one turn, so the range reads as rising numbers. For 315, 345,
    // 15, 45 the ends become 315, 345, 375, 405; hue 30 becomes 390 and weighs 1 - 15 / 30 = 0.5.
    const qint64 h = hue < hr0 ? hue + 360LL : hue;
    const qint64 hr1 = r1 < hr0 ? r1 + 360LL : r1;
    const qint64 hr2 = r2 < hr0 ? r2 + 360LL : r2;
    const qint64 hr3 = r3 < hr0 ? r3 + 360LL : r3;
    if (hr1 <= h && h <= hr2)
        return 1.0f;
    // A ramp of zero width is only reached at its end, where the weight is full.
    if (hr0 <= h && h <= hr1)
        return hr1 == hr0 ? 1.0f : float(h - hr0) / float(hr1 - hr0);
    if (hr2 <= h && h <= hr3)
        return hr3 == hr2 ? 1.0f : 1.0f - float(h - hr2) / float(hr3 - hr2);
    return 0.0f;
}

void kernelHueSaturation(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    // Ten slots exist and the gain table ends at 100: more entries are ignored and larger
    // positive saturations count as 100.
    const int entries = std::clamp(band.value(QStringLiteral("channel")).toInt(), 0, kSlots);
    // Every opacity from 100 up mixes nothing back; bounded so the blend's weight stays an int.
    const int opacity = std::min(band.value(QStringLiteral("opacity")).toInt(), 100);
    Slot table[kSlots];
    for (int e = 0; e < entries; ++e) {
        // Entry 0 is the master and goes to the last slot, so it is applied after the others;
        // entry 3 goes to slot 2 and reads keys such as "hue3" and "hr0_3".
        Slot& slot = table[e == 0 ? kMaster : e - 1];
        const QString n = QString::number(e);
        slot.hue = band.value(QStringLiteral("hue") + n).toInt();
        slot.saturation = std::min(band.value(QStringLiteral("saturation") + n).toInt(), kMaxSaturation);
        slot.lightness = band.value(QStringLiteral("lightness") + n).toInt();
        for (int i = 0; i < 4; ++i)
            slot.hr[i] = band.value(QStringLiteral("hr%1_").arg(i) + n).toInt();
        slot.active = slot.hue != 0 || slot.saturation != 0 || slot.lightness != 0;
    }
    const float* gain = ColorUtil::saturationGainTable();
    const int width = KernelRows::rowWidth(req);
    // Only the hue ranges and classes weigh a pixel by its HSL hue.
    bool weighed = false;
    for (int k = 0; k < kMaster; ++k)
        weighed = weighed || table[k].active;
    const Slot& master = table[kMaster];
    // The vector route wraps the hue once and neither blends nor changes saturation or lightness,
    // so it is taken only when nothing else is asked for.
    [[maybe_unused]] const bool turnOnly = !weighed && master.hue != 0 && master.saturation == 0 && master.lightness == 0 &&
                          std::abs(master.hue) <= 360 && opacity == 100;
    KernelRows::forEachSharedRow(req, start, end, std::min(req->srcHeight, req->dstHeight), worker,
                                 [&](int, const quint32* in, quint32* out) {
        int x = 0;
#if defined(DMX_HUE_AVX2)
        if (turnOnly && hasAvx2())
            x = hueTurnRowAvx2(in, out, width, master.hue);
#endif
        for (; x < width; ++x) {
            const quint32 p = in[x];
            const int A = int(p >> 24);
            int R = (p >> 16) & 0xff, G = (p >> 8) & 0xff, B = p & 0xff;
            int h, s, v, hl = 0, unused1, unused2;
            ColorUtil::rgbToHsv(R, G, B, &h, &s, &v);
            if (weighed)
                ColorUtil::rgbToHsl(R, G, B, &hl, &unused1, &unused2);
            // H, S and V collect the changes, while h, s, v and the channels keep the source
            // values, so later slots still measure against the original pixel. A grey starts from
            // hue 0.
            int H = h < 0 ? 0 : h, S = s, V = v;
            float sum = 0.0f;
            bool touched = false;
            for (int k = 0; k < kSlots; ++k) {
                const Slot& slot = table[k];
                if (!slot.active)
                    continue;
                bool applies;
                // Slots 0 to 5 select by hue, 6 by all channels being light, 7 by anything except
                // pure black and white, and 8 by all channels being dark. The pixel (200, 50, 50)
                // therefore falls in 7 but in neither 6 nor 8.
                if (k < 6)
                    applies = inRange(slot, hl);
                else if (k == 6)
                    applies = R >= 128 && G >= 128 && B >= 128;
                else if (k == 7)
                    applies = !(R == 0 && G == 0 && B == 0) && !(R == 255 && G == 255 && B == 255);
                else if (k == 8)
                    applies = R <= 127 && G <= 127 && B <= 127;
                else
                    applies = true;
                if (!applies)
                    continue;
                // Slots 6 to 8 are weighed by their own hr values as well, so a pixel of the class
                // whose hue lies outside that range gets weight 0.
                const float w = k == kMaster ? 1.0f : hueRangeWeight(hl, slot.hr[0], slot.hr[1], slot.hr[2], slot.hr[3]);
                if (slot.hue != 0)
                    H = truncated(float(slot.hue) * w + float(H));
                // Saturation shares add up and are applied once after the loop: -30 and -20 at
                // full weight make a sum of -0.5, which halves the saturation.
                if (slot.saturation < 0)
                    sum = sum + float(slot.saturation) * w / 100.0f;
                else if (slot.saturation > 0)
                    sum = float(double(sum) + (double(gain[slot.saturation]) - 1.0) * w);
                if (slot.lightness != 0) {
                    const double f = float(slot.lightness) / 100.0f;
                    if (k == kMaster && slot.lightness > 0) {
                        V = truncated((255 - v) * f + V);
                        // V is the divisor below, so 0 must be kept out. With v 155, s 100 and
                        // lightness 50, V becomes 205, q about 0.804 and S 37.
                        if (V > 0) {
                            const double q = float(V / 255.0);
                            S = truncated(S - s * f / q);
                        }
                    } else if (k == kMaster) {
                        V = truncated(v * f + V);
                    } else if (slot.lightness > 0) {
                        S = truncated(S - s * double(w) * f);
                    } else {
                        // Pulls the channels towards the smallest one.
                        const int m = std::min({R, G, B});
                        const int r2 = byteOf(truncated(R + (R - m) * double(w) * f));
                        const int g2 = byteOf(truncated(G + (G - m) * double(w) * f));
                        const int b2 = byteOf(truncated(B + (B - m) * double(w) * f));
                        int h2, s2, v2;
                        ColorUtil::rgbToHsv(r2, g2, b2, &h2, &s2, &v2);
                        // Only the difference from the source is added, so the shares of other
                        // slots survive. For (200, 100, 100) at full weight and lightness -50, red
                        // falls to 150 and V drops by 50.
                        S += s2 - s;
                        V += v2 - v;
                    }
                }
                touched = true;
            }
            if (touched) {
                // For example, hue 350 turned by 40 gives 390, which becomes 30.
                if (H < 0)
                    H += 360;
                if (H > 360)
                    H -= 360;
                ColorUtil::hsvToRgb(H, byteOf(S), byteOf(V), &R, &G, &B);
                if (sum != 0.0f) {
                    int sl, ll;
                    ColorUtil::rgbToHsl(R, G, B, &unused1, &sl, &ll);
                    // The summed hue H is passed on, not the one measured again from the rounded
                    // channels. A sum of -1 makes the saturation 0, and a product above 255 is
                    // limited.
                    ColorUtil::hslToRgb(H, byteOf(truncated((sum + 1.0f) * float(sl))), ll, &R, &G, &B);
                }
            }
            const quint32 result = (quint32(A) << 24) | (quint32(R) << 16) | (quint32(G) << 8) | quint32(B);
            // The limit to alpha applies to untouched pixels too; at full opacity the blend is
            // skipped.
            out[x] = limitToAlpha(opacity == 100 ? result : ColorUtil::blendPixel(p, result, 0, opacity));
        }
    });
}

// Reads hue from the red byte, saturation from the green and value from the blue, and keeps alpha.
void kernelHSV2Rgb(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end))
        return;
    const int width = KernelRows::rowWidth(req);
    KernelRows::forEachRow(req, start, end, worker, [&](int, const quint32* in, quint32* out) {
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            // Byte 0 is grey, 1 hue 0, 255 hue 360 (read as 0).
            const int hue = int(float((p >> 16) & 0xff) / 255.0f * 361.0f) - 1;
            int r, g, b;
            ColorUtil::hsvToRgb(hue, (p >> 8) & 0xff, p & 0xff, &r, &g, &b);
            out[x] = limitToAlpha((p & 0xff000000u) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b));
        }
    });
}
