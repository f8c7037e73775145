/*
 * Computes an emboss effect in bands: box blurs over float cells, a colour image made from an
 * intensity map, and a pass that shifts an image's brightness by a light map. The three band
 * functions take raw pointers and ranges from a variant map, return early when a needed pointer is
 * null, and clamp their range before writing. Inside a band the widest instruction set allowed
 * runs first and returns how far it got; narrower code carries on from that index. The vector
 * paths repeat the scalar steps in the same order, so that the split does not show in the pixels.
 * One atomic lane limit, shared by the whole process, steers which paths run.
 */
#include "imageworker/EmbossKernels.h"

#include "common/graphics/HsvColor.h"
#include "imageworker/ImageSamplers.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#define DMX_EMBOSS_AVX2 1
#include <immintrin.h>

namespace {

// The widest vector step allowed, counted in 32-bit lanes: 16 or more permits AVX-512 and AVX2, 8
// to 15 only AVX2, and less than 8 neither. It is atomic because threads may read it while another
// sets it; relaxed order is enough, as no other data is published through it.
std::atomic<int> s_vectorLanes{16};

// True when the processor has AVX2 and the lane limit is at least 8.
bool hasAvx2()
{
    // The processor is asked once and the answer kept, while the lane limit is read on each call,
    // so a change to it takes effect at the next check.
    static const bool has = __builtin_cpu_supports("avx2");
    return has && s_vectorLanes.load(std::memory_order_relaxed) >= 8;
}

bool hasAvx512()
{
    // The set must cover the features named in DMX_EMBOSS_AVX512_TARGET, since code built with
    // that attribute may use instructions from each of them. If one is added there, it has to be
    // tested here too.
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512vbmi");
    return has && s_vectorLanes.load(std::memory_order_relaxed) >= 16;
}

// ColorUtil's hue and saturation of four pixels, in the same double operations.
struct HueSaturation {
    // Four 32-bit integers each: hue in 0..359 and saturation in 0..255.
    __m128i hue, saturation;
};

// Takes d = max - min, mx = max, the channel difference num and the sector offset off (0, 2 or 4).
// The caller must replace zeros in d and mx beforehand, because both are divisors. For r 200, g 0,
// b 100: d is 200, num is -100 and off is 0, so x is -0.5 * 60 = -30, which becomes hue 330; the
// saturation is 200 * 255 / 200 = 255.
__attribute__((target("avx2"))) inline HueSaturation hueSaturation4(__m128i d, __m128i mx, __m128i num, __m128i off)
{
    const __m256d dd = _mm256_cvtepi32_pd(d);
    // The product is at most 255 * 255 = 65025, so it is exact both as an integer and as a double;
    // only the division rounds.
    const __m256d s = _mm256_div_pd(_mm256_cvtepi32_pd(_mm_mullo_epi32(d, _mm_set1_epi32(255))),
                                    _mm256_cvtepi32_pd(mx));
    __m256d x = _mm256_add_pd(_mm256_div_pd(_mm256_cvtepi32_pd(num), dd), _mm256_cvtepi32_pd(off));
    x = _mm256_mul_pd(x, _mm256_set1_pd(60.0));
    // Negative angles come from red being the maximum with green below blue. Both masks are taken
    // from x before either correction, so one correction cannot trigger the other.
    const __m256d below = _mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_LT_OQ);
    const __m256d over = _mm256_cmp_pd(x, _mm256_set1_pd(360.0), _CMP_GE_OQ);
    x = _mm256_blendv_pd(x, _mm256_add_pd(x, _mm256_set1_pd(360.0)), below);
    x = _mm256_blendv_pd(x, _mm256_sub_pd(x, _mm256_set1_pd(360.0)), over);
    // Truncation keeps the hue below 360: 359.76 gives 359, where rounding would give 360 and a
    // sector of 6 in pqt4, which the sector masks do not cover.
    return {_mm256_cvttpd_epi32(x), _mm256_cvttpd_epi32(s)};
}

// ColorUtil's nearestByte.
__attribute__((target("avx2"))) inline __m128i nearestBytes(__m256d v)
{
    // Adding 0.5 and taking the floor sends halves upwards, 2.5 to 3, whereas the processor's
    // default rounding would send 2.5 to the even 2.
    const __m256d n = _mm256_floor_pd(_mm256_add_pd(v, _mm256_set1_pd(0.5)));
    return _mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(n, _mm256_setzero_pd()), _mm256_set1_pd(255.0)));
}

// Results for four colours: p, q and t are channel values in 0..255, and k is the sector of the
// hue circle, 0..5.
struct Pqt {
    __m128i p, q, t, k;
};

// ColorUtil's p, q, t and sector of four colours (hue 0..359).
__attribute__((target("avx2"))) inline Pqt pqt4(__m128i h, __m128i s, __m128i v)
{
    // Hue 330 with s 255 and v 200 gives x = 5.5, so k = 5, f = 0.5 and S = 1. Then p = 0, q = (1
    // - 0.5) * 200 = 100 and t = 100; sector 5 reads (v p q) = (200, 0, 100).
    const __m256d x = _mm256_div_pd(_mm256_cvtepi32_pd(h), _mm256_set1_pd(60.0));
    const __m128i k = _mm256_cvttpd_epi32(x);
    const __m256d f = _mm256_sub_pd(x, _mm256_cvtepi32_pd(k));
    const __m256d S = _mm256_div_pd(_mm256_cvtepi32_pd(s), _mm256_set1_pd(255.0));
    const __m256d V = _mm256_cvtepi32_pd(v);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m128i p = nearestBytes(_mm256_mul_pd(_mm256_sub_pd(one, S), V));
    const __m128i q = nearestBytes(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(f, S)), V));
    const __m128i t = nearestBytes(_mm256_mul_pd(_mm256_sub_pd(one, _mm256_mul_pd(_mm256_sub_pd(one, f), S)), V));
    return {p, q, t, k};
}

// The scalar loop's pixels eight at a time for a light map of the image's size; returns the
// first column left for the scalar loop.
__attribute__((target("avx2"))) int lightRowAvx2(const quint32* from, quint32* px, const uchar* light, const int* map,
                                                 int width)
{
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256i zero = _mm256_setzero_si256();
    int x = 0;
    // Runs only while eight whole pixels remain, so nothing past width is read or written; up to
    // seven pixels are left to the caller.
    for (; x + 8 <= width; x += 8) {
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + x));
        const __m256i a = _mm256_srli_epi32(c, 24);
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(c, 16), byte);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(c, 8), byte);
        const __m256i b = _mm256_and_si256(c, byte);
        const __m256i mx = _mm256_max_epi32(r, _mm256_max_epi32(g, b));
        const __m256i mn = _mm256_min_epi32(r, _mm256_min_epi32(g, b));
        const __m256i d = _mm256_sub_epi32(mx, mn);
        // Ties are settled red first, then green, then blue, so each pixel takes exactly one
        // difference and its matching offset. For r = g = 200 and b = 0, red wins: num = 200, off
        // = 0 and the hue is 60.
        const __m256i rMax = _mm256_cmpeq_epi32(r, mx);
        const __m256i gMax = _mm256_andnot_si256(rMax, _mm256_cmpeq_epi32(g, mx));
        const __m256i num = _mm256_blendv_epi8(
            _mm256_blendv_epi8(_mm256_sub_epi32(r, g), _mm256_sub_epi32(b, r), gMax), _mm256_sub_epi32(g, b), rMax);
        const __m256i off =
            _mm256_blendv_epi8(_mm256_blendv_epi8(_mm256_set1_epi32(4), _mm256_set1_epi32(2), gMax), zero, rMax);
        // A grey's division lanes are 0 / 0: their results are not used.
        const __m256i dSafe = _mm256_blendv_epi8(d, _mm256_set1_epi32(1), _mm256_cmpeq_epi32(d, zero));
        // Black has a maximum of 0; dividing by 1 instead gives saturation 0, because its d * 255
        // is 0 as well.
        const __m256i mxSafe = _mm256_max_epi32(mx, _mm256_set1_epi32(1));
        const HueSaturation lo = hueSaturation4(_mm256_castsi256_si128(dSafe), _mm256_castsi256_si128(mxSafe),
                                                _mm256_castsi256_si128(num), _mm256_castsi256_si128(off));
        const HueSaturation hi = hueSaturation4(_mm256_extracti128_si256(dSafe, 1), _mm256_extracti128_si256(mxSafe, 1),
                                                _mm256_extracti128_si256(num, 1), _mm256_extracti128_si256(off, 1));
        const __m256i h = _mm256_set_m128i(hi.hue, lo.hue);
        const __m256i s = _mm256_set_m128i(hi.saturation, lo.saturation);
        // Loads exactly eight bytes, one for each pixel of the step, so the end of a light row is
        // not overrun.
        const __m256i m = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(light + x)));
        // Uses the maximum channel, 0..255, as an index of 4-byte ints, so the table needs 256
        // entries.
        const __m256i mapped = _mm256_i32gather_epi32(map, mx, 4);
        // A light value of 128 leaves the mapped brightness as it is; higher values lighten and
        // lower ones darken. A mapped 200 with light 100 gives 172, and with light 228 gives 300,
        // held at 255.
        const __m256i nv = _mm256_min_epi32(
            _mm256_max_epi32(_mm256_sub_epi32(_mm256_add_epi32(mapped, m), _mm256_set1_epi32(128)), zero), byte);
        const Pqt plo = pqt4(_mm256_castsi256_si128(h), _mm256_castsi256_si128(s), _mm256_castsi256_si128(nv));
        const Pqt phi = pqt4(_mm256_extracti128_si256(h, 1), _mm256_extracti128_si256(s, 1),
                             _mm256_extracti128_si256(nv, 1));
        const __m256i p = _mm256_set_m128i(phi.p, plo.p);
        const __m256i q = _mm256_set_m128i(phi.q, plo.q);
        const __m256i t = _mm256_set_m128i(phi.t, plo.t);
        const __m256i k = _mm256_set_m128i(phi.k, plo.k);
        const __m256i k0 = _mm256_cmpeq_epi32(k, zero), k1 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(1));
        const __m256i k2 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(2)), k3 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(3));
        const __m256i k4 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(4)), k5 = _mm256_cmpeq_epi32(k, _mm256_set1_epi32(5));
        // Sectors 0..5: (v t p) (q v p) (p v t) (p q v) (t p v) (v p q).
        __m256i ro = p, go = p, bo = nv;
        // The starting values already fit red in sectors 2 and 3, green in 4 and 5, and blue in 3
        // and 4. The blends fill in the other sectors; their masks do not overlap within a
        // channel, so their order is free.
        ro = _mm256_blendv_epi8(ro, nv, _mm256_or_si256(k0, k5));
        ro = _mm256_blendv_epi8(ro, q, k1);
        ro = _mm256_blendv_epi8(ro, t, k4);
        go = _mm256_blendv_epi8(go, t, k0);
        go = _mm256_blendv_epi8(go, nv, _mm256_or_si256(k1, k2));
        go = _mm256_blendv_epi8(go, q, k3);
        bo = _mm256_blendv_epi8(bo, p, _mm256_or_si256(k0, k1));
        bo = _mm256_blendv_epi8(bo, t, k2);
        bo = _mm256_blendv_epi8(bo, q, k5);
        // Grey pixels take the new brightness in all three channels, which drops whatever the
        // substitute divisors produced in their lanes.
        const __m256i grey = _mm256_or_si256(_mm256_cmpeq_epi32(d, zero), _mm256_cmpeq_epi32(s, zero));
        // Premultiplied colours may not exceed their alpha, so each channel is capped: brightness
        // 200 at alpha 128 is stored as 128. At alpha 255 the cap changes nothing, which is why
        // the scalar loop can skip it there.
        ro = _mm256_min_epi32(_mm256_blendv_epi8(ro, nv, grey), a);
        go = _mm256_min_epi32(_mm256_blendv_epi8(go, nv, grey), a);
        bo = _mm256_min_epi32(_mm256_blendv_epi8(bo, nv, grey), a);
        const __m256i out = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi32(a, 24), _mm256_slli_epi32(ro, 16)),
                                            _mm256_or_si256(_mm256_slli_epi32(go, 8), bo));
        // The store comes after all eight source pixels were loaded, so from and px may be the
        // same row.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(px + x), out);
    }
    // The count done, a multiple of 8; 0 when width is below 8.
    return x;
}


// GCC 12 takes the intrinsics' undefined start values for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#define DMX_EMBOSS_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,avx512vbmi")))

// a / b rounded as a division rounds it, from a multiply by 1 / b and one exact-remainder step:
// equal to the division for every integer a below 360 and b of 60 or 255 (checked for each).
DMX_EMBOSS_AVX512_TARGET inline __m512d quotientBy(__m512d a, double b, double reciprocal)
{
    const __m512d rb = _mm512_set1_pd(reciprocal);
    const __m512d q = _mm512_mul_pd(a, rb);
    // The fused step computes a - q * b with a single rounding, so the small remainder of the
    // first estimate survives. Adding r / b to q then corrects the last bit. With separate
    // multiply and subtract the remainder would be lost to rounding.
    const __m512d r = _mm512_fnmadd_pd(q, _mm512_set1_pd(b), a);
    return _mm512_fmadd_pd(r, rb, q);
}

// ColorUtil's nearestByte for the products of p, q and t, which lie in 0 .. 255: v + 0.5 is not
// negative, so its truncation is its floor, and no clamp acts.
DMX_EMBOSS_AVX512_TARGET inline __m256i nearestBytes8(__m512d v)
{
    return _mm512_cvttpd_epi32(_mm512_add_pd(v, _mm512_set1_pd(0.5)));
}

// ColorUtil's hue of eight pixels (x in double, the same steps), and p, q, t and the sector of
// eight colours; the constant divisions through quotientBy.
DMX_EMBOSS_AVX512_TARGET inline __m256i hue8(__m256i d, __m256i num, __m256i off)
{
    // num / d is a true division because d varies from pixel to pixel; the caller must have
    // replaced zeros in d.
    __m512d x = _mm512_add_pd(_mm512_div_pd(_mm512_cvtepi32_pd(num), _mm512_cvtepi32_pd(d)), _mm512_cvtepi32_pd(off));
    x = _mm512_mul_pd(x, _mm512_set1_pd(60.0));
    const __mmask8 below = _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_LT_OQ);
    const __mmask8 over = _mm512_cmp_pd_mask(x, _mm512_set1_pd(360.0), _CMP_GE_OQ);
    x = _mm512_mask_add_pd(x, below, x, _mm512_set1_pd(360.0));
    x = _mm512_mask_sub_pd(x, over, x, _mm512_set1_pd(360.0));
    return _mm512_cvttpd_epi32(x);
}

// Puts lo in lanes 0..7 and hi in lanes 8..15. The cast leaves the upper half undefined, and the
// insert overwrites all of it.
DMX_EMBOSS_AVX512_TARGET inline __m512i join(__m256i lo, __m256i hi)
{
    return _mm512_inserti64x4(_mm512_castsi256_si512(lo), hi, 1);
}

// The same four results as Pqt, for eight colours.
struct Pqt8 {
    __m256i p, q, t, k;
};

DMX_EMBOSS_AVX512_TARGET inline Pqt8 pqt8(__m256i h, __m256i s, __m256i v)
{
    // The exact quotient matters because it is truncated next: hue 60 must give 1.0 and so sector
    // 1, while a value a hair below would fall into sector 0. Hue 0..359 and saturation 0..255
    // stay within the range quotientBy holds for.
    const __m512d x = quotientBy(_mm512_cvtepi32_pd(h), 60.0, 1.0 / 60.0);
    const __m256i k = _mm512_cvttpd_epi32(x);
    const __m512d f = _mm512_sub_pd(x, _mm512_cvtepi32_pd(k));
    const __m512d S = quotientBy(_mm512_cvtepi32_pd(s), 255.0, 1.0 / 255.0);
    const __m512d V = _mm512_cvtepi32_pd(v);
    const __m512d one = _mm512_set1_pd(1.0);
    const __m256i p = nearestBytes8(_mm512_mul_pd(_mm512_sub_pd(one, S), V));
    const __m256i q = nearestBytes8(_mm512_mul_pd(_mm512_sub_pd(one, _mm512_mul_pd(f, S)), V));
    const __m256i t = nearestBytes8(_mm512_mul_pd(_mm512_sub_pd(one, _mm512_mul_pd(_mm512_sub_pd(one, f), S)), V));
    return {p, q, t, k};
}

// lightRowAvx2's pixels sixteen at a time. The saturation d * 255 / mx is a float division: its
// quotient is a whole number exactly or at least 1 / 255 below the next one, so its truncation is
// the integer division's. The brightness table is read with byte permutes instead of a gather.
DMX_EMBOSS_AVX512_TARGET int lightRowAvx512(const quint32* from, quint32* px, const uchar* light, const int* map,
                                            int width)
{
    // The 256 int entries are narrowed to bytes so the table fits four registers. Only the low
    // byte of an entry survives, so the table must hold values in 0..255 for this path to agree
    // with the gather and the scalar loop.
    alignas(64) uchar bytes[256];
    for (int i = 0; i < 256; i += 16)
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes + i),
                        _mm512_cvtepi32_epi8(_mm512_loadu_si512(map + i)));
    const __m512i t0 = _mm512_load_si512(bytes), t1 = _mm512_load_si512(bytes + 64);
    const __m512i t2 = _mm512_load_si512(bytes + 128), t3 = _mm512_load_si512(bytes + 192);
    const __m512i byte = _mm512_set1_epi32(0xff);
    const __m512i zero = _mm512_setzero_si512();
    int x = 0;
    // Whole groups of sixteen only; up to fifteen pixels stay for the caller. The table is
    // narrowed again on every call, even for a short row.
    for (; x + 16 <= width; x += 16) {
        const __m512i c = _mm512_loadu_si512(from + x);
        const __m512i a = _mm512_srli_epi32(c, 24);
        const __m512i r = _mm512_and_si512(_mm512_srli_epi32(c, 16), byte);
        const __m512i g = _mm512_and_si512(_mm512_srli_epi32(c, 8), byte);
        const __m512i b = _mm512_and_si512(c, byte);
        const __m512i mx = _mm512_max_epi32(r, _mm512_max_epi32(g, b));
        const __m512i mn = _mm512_min_epi32(r, _mm512_min_epi32(g, b));
        const __m512i d = _mm512_sub_epi32(mx, mn);
        const __mmask16 rMax = _mm512_cmpeq_epi32_mask(r, mx);
        // The complement of a 16-bit mask is promoted to int, so it is cast back before it is
        // combined.
        const __mmask16 gMax = _mm512_cmpeq_epi32_mask(g, mx) & __mmask16(~rMax);
        // Starts with the case of a blue maximum, then overwrites the lanes where green and then
        // red is the maximum.
        __m512i num = _mm512_sub_epi32(r, g);
        num = _mm512_mask_sub_epi32(num, gMax, b, r);
        num = _mm512_mask_sub_epi32(num, rMax, g, b);
        __m512i off = _mm512_set1_epi32(4);
        off = _mm512_mask_mov_epi32(off, gMax, _mm512_set1_epi32(2));
        off = _mm512_mask_mov_epi32(off, rMax, zero);
        const __mmask16 flat = _mm512_cmpeq_epi32_mask(d, zero);
        // A grey's division lanes are 0 / 0: their results are not used.
        const __m512i dSafe = _mm512_mask_mov_epi32(d, flat, _mm512_set1_epi32(1));
        const __m512i mxSafe = _mm512_max_epi32(mx, _mm512_set1_epi32(1));
        // The product is at most 65025, which a float holds exactly. For example d 150 and mx 200
        // give 38250 / 200 = 191.25, cut to 191.
        const __m512i s = _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(_mm512_mullo_epi32(d, _mm512_set1_epi32(255))),
                                                            _mm512_cvtepi32_ps(mxSafe)));
        const __m512i h = join(hue8(_mm512_castsi512_si256(dSafe), _mm512_castsi512_si256(num),
                                    _mm512_castsi512_si256(off)),
                               hue8(_mm512_extracti64x4_epi64(dSafe, 1), _mm512_extracti64x4_epi64(num, 1),
                                    _mm512_extracti64x4_epi64(off, 1)));
        // map[mx]: bit 7 of each index picks the upper half of the table.
        const __m512i index = _mm512_zextsi128_si512(_mm512_cvtepi32_epi8(mx));
        // The permute looks at the low seven bits of an index: bit 6 picks the first or second
        // table and the other six the byte in it. A maximum of 200 is 128 + 64 + 8, so bit 7
        // selects the upper pair, bit 6 selects t3, and byte 8 there is entry 200.
        const __m512i low = _mm512_permutex2var_epi8(t0, index, t1);
        const __m512i high = _mm512_permutex2var_epi8(t2, index, t3);
        const __m512i picked = _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
        // Only the lowest sixteen bytes belong to pixels; the rest of the index register was zero
        // and its lookups are dropped here.
        const __m512i mapped = _mm512_cvtepu8_epi32(_mm512_castsi512_si128(picked));
        const __m512i m = _mm512_cvtepu8_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(light + x)));
        const __m512i nv = _mm512_min_epi32(
            _mm512_max_epi32(_mm512_sub_epi32(_mm512_add_epi32(mapped, m), _mm512_set1_epi32(128)), zero), byte);
        const Pqt8 plo = pqt8(_mm512_castsi512_si256(h), _mm512_castsi512_si256(s), _mm512_castsi512_si256(nv));
        const Pqt8 phi = pqt8(_mm512_extracti64x4_epi64(h, 1), _mm512_extracti64x4_epi64(s, 1),
                              _mm512_extracti64x4_epi64(nv, 1));
        const __m512i p = join(plo.p, phi.p), q = join(plo.q, phi.q), t = join(plo.t, phi.t);
        const __m512i k = join(plo.k, phi.k);
        const __mmask16 k0 = _mm512_cmpeq_epi32_mask(k, zero), k1 = _mm512_cmpeq_epi32_mask(k, _mm512_set1_epi32(1));
        const __mmask16 k2 = _mm512_cmpeq_epi32_mask(k, _mm512_set1_epi32(2));
        const __mmask16 k3 = _mm512_cmpeq_epi32_mask(k, _mm512_set1_epi32(3));
        const __mmask16 k4 = _mm512_cmpeq_epi32_mask(k, _mm512_set1_epi32(4));
        const __mmask16 k5 = _mm512_cmpeq_epi32_mask(k, _mm512_set1_epi32(5));
        // Sectors 0..5: (v t p) (q v p) (p v t) (p q v) (t p v) (v p q).
        __m512i ro = p, go = p, bo = nv;
        // Same assignment as in lightRowAvx2: the start values cover two sectors of each channel,
        // and the masks for the others do not overlap.
        ro = _mm512_mask_mov_epi32(ro, k0 | k5, nv);
        ro = _mm512_mask_mov_epi32(ro, k1, q);
        ro = _mm512_mask_mov_epi32(ro, k4, t);
        go = _mm512_mask_mov_epi32(go, k0, t);
        go = _mm512_mask_mov_epi32(go, k1 | k2, nv);
        go = _mm512_mask_mov_epi32(go, k3, q);
        bo = _mm512_mask_mov_epi32(bo, k0 | k1, p);
        bo = _mm512_mask_mov_epi32(bo, k2, t);
        bo = _mm512_mask_mov_epi32(bo, k5, q);
        const __mmask16 grey = flat | _mm512_cmpeq_epi32_mask(s, zero);
        ro = _mm512_min_epi32(_mm512_mask_mov_epi32(ro, grey, nv), a);
        go = _mm512_min_epi32(_mm512_mask_mov_epi32(go, grey, nv), a);
        bo = _mm512_min_epi32(_mm512_mask_mov_epi32(bo, grey, nv), a);
        const __m512i out = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi32(a, 24), _mm512_slli_epi32(ro, 16)),
                                            _mm512_or_si512(_mm512_slli_epi32(go, 8), bo));
        // Written after the whole group was loaded, so shading a row in place works.
        _mm512_storeu_si512(px + x, out);
    }
    return x;
}

// The box pass over lines side by side (float cells, lines adjacent, positions stride bytes
// apart), sixteen lines a step with their sums held in one register: each line's sum takes the
// same cells in the same order as alone. Returns how many lines it did (a multiple of 16).
DMX_EMBOSS_AVX512_TARGET int boxLinesAvx512(const uchar* src, uchar* dst, qint64 stride, int first, int lines,
                                            int width, int maxKernel, int left, int right, float divisor)
{
    // Every cell is divided by the same number, also near the ends where the window holds fewer
    // cells, so cells beyond a line count as zero.
    const __m512 d = _mm512_set1_ps(divisor);
    int c = 0;
    // Four groups a step: their sums do not wait on each other.
    for (; c + 64 <= lines; c += 64) {
        const uchar* in = src + qint64(first + c) * qint64(sizeof(float));
        uchar* out = dst + qint64(first + c) * qint64(sizeof(float));
        __m512 s0 = _mm512_setzero_ps(), s1 = _mm512_setzero_ps(), s2 = _mm512_setzero_ps(), s3 = _mm512_setzero_ps();
// Loads position i of group k: positions are stride bytes apart, and a group is sixteen floats, or
// 64 bytes, wide.
#define DMX_EMBOSS_AT(i, k) _mm512_loadu_ps(in + stride * qint64(i) + 64 * (k))
        // The first window holds positions 0 to maxKernel - 1. The caller limits maxKernel to
        // width, so this cannot read past the line.
        for (int i = 0; i < maxKernel; ++i) {
            s0 = _mm512_add_ps(s0, DMX_EMBOSS_AT(i, 0));
            s1 = _mm512_add_ps(s1, DMX_EMBOSS_AT(i, 1));
            s2 = _mm512_add_ps(s2, DMX_EMBOSS_AT(i, 2));
            s3 = _mm512_add_ps(s3, DMX_EMBOSS_AT(i, 3));
        }
        for (int x = 0; x < width; ++x) {
            uchar* o = out + stride * x;
            _mm512_storeu_ps(o, _mm512_div_ps(s0, d));
            _mm512_storeu_ps(o + 64, _mm512_div_ps(s1, d));
            _mm512_storeu_ps(o + 128, _mm512_div_ps(s2, d));
            _mm512_storeu_ps(o + 192, _mm512_div_ps(s3, d));
            // After position x is written, the window moves on: position x - left leaves, then x +
            // right enters. With left 1, right 2 and maxKernel 2 the windows are 0..1, 0..2, 1..3.
            // Float sums depend on their order, so removal must come before addition here as in
            // the other paths, or the results drift apart in the last bits.
            if (x >= left) {
                s0 = _mm512_sub_ps(s0, DMX_EMBOSS_AT(x - left, 0));
                s1 = _mm512_sub_ps(s1, DMX_EMBOSS_AT(x - left, 1));
                s2 = _mm512_sub_ps(s2, DMX_EMBOSS_AT(x - left, 2));
                s3 = _mm512_sub_ps(s3, DMX_EMBOSS_AT(x - left, 3));
            }
            // The sum is formed in 64 bits so that a very large right cannot overflow int and pass
            // the test.
            if (qint64(x) + right < width) {
                s0 = _mm512_add_ps(s0, DMX_EMBOSS_AT(x + right, 0));
                s1 = _mm512_add_ps(s1, DMX_EMBOSS_AT(x + right, 1));
                s2 = _mm512_add_ps(s2, DMX_EMBOSS_AT(x + right, 2));
                s3 = _mm512_add_ps(s3, DMX_EMBOSS_AT(x + right, 3));
            }
        }
    }
#undef DMX_EMBOSS_AT
    // Takes the remaining groups of sixteen lines one at a time; up to fifteen lines are left for
    // the caller's own loop.
    for (; c + 16 <= lines; c += 16) {
        const uchar* in = src + qint64(first + c) * qint64(sizeof(float));
        uchar* out = dst + qint64(first + c) * qint64(sizeof(float));
        __m512 sum = _mm512_setzero_ps();
        for (int i = 0; i < maxKernel; ++i)
            sum = _mm512_add_ps(sum, _mm512_loadu_ps(in + stride * i));
        for (int x = 0; x < width; ++x) {
            _mm512_storeu_ps(out + stride * x, _mm512_div_ps(sum, d));
            if (x >= left)
                sum = _mm512_sub_ps(sum, _mm512_loadu_ps(in + stride * (x - left)));
            if (qint64(x) + right < width)
                sum = _mm512_add_ps(sum, _mm512_loadu_ps(in + stride * (x + right)));
        }
    }
    return c;
}

// Sixteen rows of sixteen floats turned into sixteen columns, in place.
DMX_EMBOSS_AVX512_TARGET inline void transpose16(__m512* r)
{
    // All sixteen rows go through t and u before r is written, which is what allows the result to
    // replace the input.
    __m512 t[16], u[16];
    for (int i = 0; i < 8; ++i) {
        // Interleaves neighbouring rows within each 128-bit lane: rows a and b give a0 b0 a1 b1 in
        // the low half and a2 b2 a3 b3 in the high half.
        t[2 * i] = _mm512_unpacklo_ps(r[2 * i], r[2 * i + 1]);
        t[2 * i + 1] = _mm512_unpackhi_ps(r[2 * i], r[2 * i + 1]);
    }
    for (int i = 0; i < 4; ++i) {
        // Joins two such pairs, so that lane L of u[4 * i + j] holds column 4 * L + j of rows 4 *
        // i to 4 * i + 3. For i = 0 and j = 0, lane 0 is column 0 of rows 0..3.
        u[4 * i] = _mm512_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(1, 0, 1, 0));
        u[4 * i + 1] = _mm512_shuffle_ps(t[4 * i], t[4 * i + 2], _MM_SHUFFLE(3, 2, 3, 2));
        u[4 * i + 2] = _mm512_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(1, 0, 1, 0));
        u[4 * i + 3] = _mm512_shuffle_ps(t[4 * i + 1], t[4 * i + 3], _MM_SHUFFLE(3, 2, 3, 2));
    }
    for (int j = 0; j < 4; ++j) {
        // Moves whole 128-bit lanes: 0x88 takes lanes 0 and 2 of each input, 0xdd lanes 1 and 3.
        // So v0 holds columns j and j + 8 of rows 0..7 and v2 the same columns of rows 8..15;
        // picking lanes again puts each column together in row order.
        const __m512 v0 = _mm512_shuffle_f32x4(u[j], u[4 + j], 0x88), v1 = _mm512_shuffle_f32x4(u[j], u[4 + j], 0xdd);
        const __m512 v2 = _mm512_shuffle_f32x4(u[8 + j], u[12 + j], 0x88);
        const __m512 v3 = _mm512_shuffle_f32x4(u[8 + j], u[12 + j], 0xdd);
        r[j] = _mm512_shuffle_f32x4(v0, v2, 0x88);
        r[j + 8] = _mm512_shuffle_f32x4(v0, v2, 0xdd);
        r[j + 4] = _mm512_shuffle_f32x4(v1, v3, 0x88);
        r[j + 12] = _mm512_shuffle_f32x4(v1, v3, 0xdd);
    }
}

// The box pass along rows of contiguous cells, sixteen rows a step: the rows are turned into
// columns, passed with one sum a row in the lanes of one register (the same cells in the same
// order as alone) and turned back. Returns how many rows it did (a multiple of 16).
DMX_EMBOSS_AVX512_TARGET int boxRowsAvx512(const float* src, float* dst, qint64 line, int rows, int width,
                                           int maxKernel, int left, int right, float divisor)
{
    // Without one full 16 x 16 block there is nothing to transpose; 0 leaves all rows to the
    // caller.
    if (width < 16 || rows < 16)
        return 0;
    const int blocks = width / 16;
    // Scratch space for sixteen rows at a time: the first half holds the turned input and the
    // second half the turned results. Cell x of row k lies at x * 16 + k in either half.
    std::vector<float> buffer(size_t(width) * 32);
    float* cols = buffer.data();
    float* res = cols + size_t(width) * 16;
    const __m512 d = _mm512_set1_ps(divisor);
    int n = 0;
    // The scratch buffer is reused for each group of sixteen rows, and its cells are all rewritten
    // before they are read.
    for (; n + 16 <= rows; n += 16) {
        const float* in = src + qint64(n) * line;
        float* out = dst + qint64(n) * line;
        __m512 r[16];
        for (int b = 0; b < blocks; ++b) {
            for (int k = 0; k < 16; ++k)
                r[k] = _mm512_loadu_ps(in + k * line + b * 16);
            transpose16(r);
            // Column j of block b is column b * 16 + j of the rows, so it goes to that slot of the
            // scratch buffer.
            for (int j = 0; j < 16; ++j)
                _mm512_storeu_ps(cols + (b * 16 + j) * 16, r[j]);
        }
        // Columns past the last full block are copied one cell at a time into the same layout; for
        // width 35 these are columns 32 to 34.
        for (int x = blocks * 16; x < width; ++x)
            for (int k = 0; k < 16; ++k)
                cols[x * 16 + k] = in[k * line + x];
        // One running sum for each row, a row to a lane; the window moves as in boxLinesAvx512.
        __m512 sum = _mm512_setzero_ps();
        for (int i = 0; i < maxKernel; ++i)
            sum = _mm512_add_ps(sum, _mm512_loadu_ps(cols + i * 16));
        for (int x = 0; x < width; ++x) {
            _mm512_storeu_ps(res + x * 16, _mm512_div_ps(sum, d));
            if (x >= left)
                sum = _mm512_sub_ps(sum, _mm512_loadu_ps(cols + (x - left) * 16));
            if (qint64(x) + right < width)
                sum = _mm512_add_ps(sum, _mm512_loadu_ps(cols + (x + right) * 16));
        }
        // Transposing is its own inverse, so the same routine turns the results back into rows.
        for (int b = 0; b < blocks; ++b) {
            for (int j = 0; j < 16; ++j)
                r[j] = _mm512_loadu_ps(res + (b * 16 + j) * 16);
            transpose16(r);
            for (int k = 0; k < 16; ++k)
                _mm512_storeu_ps(out + k * line + b * 16, r[k]);
        }
        for (int x = blocks * 16; x < width; ++x)
            for (int k = 0; k < 16; ++k)
                out[k * line + x] = res[x * 16 + k];
    }
    return n;
}

// Divides in place and returns how many cells were done, a multiple of 16; the caller handles the
// last ones.
DMX_EMBOSS_AVX512_TARGET int divideCellsAvx512(float* cells, int count, float divisor)
{
    const __m512 d = _mm512_set1_ps(divisor);
    int i = 0;
    for (; i + 16 <= count; i += 16)
        _mm512_storeu_ps(cells + i, _mm512_div_ps(_mm512_loadu_ps(cells + i), d));
    return i;
}
#pragma GCC diagnostic pop

} // namespace
#endif

namespace {

void divideCells(float* cells, int count, float divisor)
{
    // Carries the index over from the vector step, so no cell is divided twice.
    int i = 0;
#if defined(DMX_EMBOSS_AVX2)
    if (hasAvx512())
        i = divideCellsAvx512(cells, count, divisor);
#endif
    for (; i < count; ++i)
        cells[i] /= divisor;
}

} // namespace

// Caps the vector width for the whole process, for instance 8 for AVX2 at most or 0 for plain
// loops. A large value cannot switch on what the processor lacks. The light pass checks the limit
// on each row, so a change can take effect in the middle of a band. On other processors the call
// does nothing.
void setEmbossVectorLanes(int lanes)
{
#if defined(DMX_EMBOSS_AVX2)
    s_vectorLanes.store(lanes, std::memory_order_relaxed);
#else
    Q_UNUSED(lanes);
#endif
}

// Replaces each pixel's HSV value v by brightMap[v] + light - 128, keeping hue, saturation and
// alpha. Rows of a light map of equal size go through the vector paths first; otherwise the light
// is sampled for each pixel in the scalar loop.
void imageKernelEmbossLightApply(const QVariantMap& band)
{
    const auto* light = static_cast<const QImage*>(band.value(QStringLiteral("src")).value<void*>());
    auto* dst = static_cast<QImage*>(band.value(QStringLiteral("dst")).value<void*>());
    // A bare pointer without a length; it is indexed with values from 0 to 255 and so must point
    // to 256 ints.
    const auto* map = static_cast<const int*>(band.value(QStringLiteral("brightMap")).value<void*>());
    if (!light || !dst || !map || light->isNull() || dst->isNull() || light->depth() != 8 || dst->depth() != 32)
        return;
    // Pixels are read from "from" when it is given (an image of dst's size and depth), else
    // from dst itself.
    const auto* from = static_cast<const QImage*>(band.value(QStringLiteral("from")).value<void*>());
    // An unsuitable source is ignored rather than treated as an error, and dst is shaded in place.
    if (from && (from->size() != dst->size() || from->depth() != 32))
        from = nullptr;
    const bool sameSize = light->size() == dst->size();
    // A light map wider than the image has no integer ratio; it is read one to one then.
    const int k = sameSize || light->width() == 0 ? 1 : std::max(1, dst->width() / light->width());
    // A missing key reads as 0, so a band without width or endN changes nothing. The clamps keep
    // rows and columns inside dst.
    const int width = std::min(band.value(QStringLiteral("width")).toInt(), dst->width());
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(dst->height(), band.value(QStringLiteral("endN")).toInt());
    for (int y = start; y < end; ++y) {
        auto* px = reinterpret_cast<quint32*>(dst->scanLine(y));
        // When no separate source is given, in and px are the same row, and each pixel must be
        // read before it is overwritten.
        const auto* in = from ? reinterpret_cast<const quint32*>(from->constScanLine(y)) : px;
        const uchar* row = sameSize ? light->constScanLine(y) : nullptr;
        int x = 0;
#if defined(DMX_EMBOSS_AVX2)
        if (row && hasAvx512()) {
            x = lightRowAvx512(in, px, row, map, width);
            // Read from another image, the last sixteen pixels can be shaded again as one step.
            if (x < width && width >= 16 && in != px) {
                // For width 20 the first step did pixels 0 to 15, and this one does 4 to 19.
                // Pixels 4 to 15 are worked out again from the untouched source and come out the
                // same. In place they would be shaded twice, hence the test that in differs from
                // px.
                lightRowAvx512(in + width - 16, px + width - 16, row + width - 16, map, 16);
                x = width;
            }
        }
        // Also follows the AVX-512 step: of fifteen pixels left over it takes eight, and the
        // scalar loop the last seven.
        if (row && hasAvx2())
            x += lightRowAvx2(in + x, px + x, row + x, map, width - x);
#endif
        for (; x < width; ++x) {
            const quint32 c = in[x];
            const int a = int(c >> 24);
            int h, s, v;
            ColorUtil::rgbToHsv(int((c >> 16) & 0xff), int((c >> 8) & 0xff), int(c & 0xff), &h, &s, &v);
            // With a smaller light map, pixel coordinates are divided by k: for a width of 800 and
            // a light map of 400, k is 2 and column 101 samples the light at 50.5.
            const int m = row ? row[x]
                              : sampleBilinearGray(*light, light->width(), light->height(), float(x) / k,
                                                   float(y) / k, BorderMode::Fill, 0);
            const int nv = std::clamp(map[v] + m - 128, 0, 255);
            int r, g, b;
            ColorUtil::hsvToRgb(h, s, nv, &r, &g, &b);
            if (a != 255) {
                r = std::min(r, a), g = std::min(g, a), b = std::min(b, a);
            }
            px[x] = (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    }
}

// Runs a moving average along lines of float cells. stride is the distance in bytes between cells
// of a line and lineStride that between lines, so swapping the two turns a pass over rows into one
// over columns. src and dst must be separate buffers, because cells behind the current position
// are read again when they leave the window.
void imageKernelEmbossBoxblur(const QVariantMap& band)
{
    const auto* src = static_cast<const uchar*>(band.value(QStringLiteral("src")).value<void*>());
    auto* dst = static_cast<uchar*>(band.value(QStringLiteral("dst")).value<void*>());
    // The divisor of the average; 0 is turned away before any division.
    const unsigned int box = band.value(QStringLiteral("dx")).toUInt();
    if (!src || !dst || box == 0)
        return;
    const int width = band.value(QStringLiteral("width")).toInt();
    const int left = band.value(QStringLiteral("dxLeft")).toInt();
    const int right = band.value(QStringLiteral("dxRight")).toInt();
    const qint64 stride = band.value(QStringLiteral("stride")).toInt();
    const qint64 lineStride = band.value(QStringLiteral("strideLine")).toInt();
    // A kernel longer than the line is cut to it, so the first sum stays within the line's cells.
    const int maxKernel = std::min(band.value(QStringLiteral("maxKernelSize")).toInt(), width);
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(band.value(QStringLiteral("height")).toInt(), band.value(QStringLiteral("endN")).toInt());
    // Copying the bytes reads a float at an address of whatever alignment, which the strides do
    // not guarantee.
    auto cell = [](const uchar* p) {
        float v;
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    const float divisor = float(box);
    // Chosen when neighbouring lines are adjacent floats, as for the columns of a row-major
    // buffer. Walking down one column at a time would touch a new row for each cell; here a whole
    // stretch of each row is used at once.
    if (lineStride == qint64(sizeof(float)) && stride > lineStride && end > start) {
        int first = start;
#if defined(DMX_EMBOSS_AVX2)
        // The vector pass does a multiple of 16 lines, and first then points to the next one; with
        // 40 lines, 32 are done and 8 are left for the loops below.
        if (hasAvx512())
            first += boxLinesAvx512(src, dst, stride, start, end - start, width, maxKernel, left, right, divisor);
        if (first == end)
            return;
#endif
        // Lines side by side (the columns of a row-major buffer): all the band's lines step
        // down together, each with its own sum in the same order as alone.
        const int lines = end - first;
        std::vector<float> sums(size_t(lines), 0.0f), in(size_t(lines), 0.0f), out(size_t(lines), 0.0f);
        // Fetches position i of all remaining lines in one copy, as these cells lie side by side.
        const auto load = [&](std::vector<float>& v, qint64 i) {
            std::memcpy(v.data(), src + first * lineStride + stride * i, size_t(lines) * sizeof(float));
        };
        for (int i = 0; i < maxKernel; ++i) {
            load(in, i);
            for (int k = 0; k < lines; ++k)
                sums[size_t(k)] += in[size_t(k)];
        }
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < lines; ++k)
                out[size_t(k)] = sums[size_t(k)] / divisor;
            std::memcpy(dst + first * lineStride + stride * x, out.data(), size_t(lines) * sizeof(float));
            // The same order as in the vector pass: write, remove x - left, then add x + right.
            if (x >= left) {
                load(in, x - left);
                for (int k = 0; k < lines; ++k)
                    sums[size_t(k)] -= in[size_t(k)];
            }
            if (qint64(x) + right < width) {
                load(in, x + right);
                for (int k = 0; k < lines; ++k)
                    sums[size_t(k)] += in[size_t(k)];
            }
        }
        return;
    }
    int n = start;
    // The float pointers below step by whole cells, so a line distance that is not a multiple of 4
    // bytes must go to the byte-wise loop at the end.
    if (stride == qint64(sizeof(float)) && lineStride % qint64(sizeof(float)) == 0) {
        // Rows of contiguous cells, eight at a time: eight running sums side by side keep the
        // adder busy where one row's sum would wait on itself; each in the same order as alone.
        constexpr int kRows = 8;
        const qint64 line = lineStride / qint64(sizeof(float));
#if defined(DMX_EMBOSS_AVX2)
        // Rows done here are skipped by the loop of eight that follows, and what that leaves,
        // fewer than eight rows, goes to the single-row loop.
        if (hasAvx512() && end > n)
            n += boxRowsAvx512(reinterpret_cast<const float*>(src + n * lineStride),
                               reinterpret_cast<float*>(dst + n * lineStride), line, end - n, width, maxKernel, left,
                               right, divisor);
#endif
        for (; n + kRows <= end; n += kRows) {
            const auto* in = reinterpret_cast<const float*>(src + n * lineStride);
            auto* out = reinterpret_cast<float*>(dst + n * lineStride);
            float sum[kRows] = {};
            for (int i = 0; i < maxKernel; ++i)
                for (int k = 0; k < kRows; ++k)
                    sum[k] += in[k * line + i];
            // The sums first, divided afterwards many cells a step (the same quotients).
            for (int x = 0; x < width; ++x) {
                // Stores the undivided sum; this is possible because the window is updated from
                // sum and in, and out is not read until the row is complete.
                for (int k = 0; k < kRows; ++k)
                    out[k * line + x] = sum[k];
                if (x >= left)
                    for (int k = 0; k < kRows; ++k)
                        sum[k] -= in[k * line + x - left];
                if (qint64(x) + right < width)
                    for (int k = 0; k < kRows; ++k)
                        sum[k] += in[k * line + x + right];
            }
            // Turns the stored sums of each row into averages.
            for (int k = 0; k < kRows; ++k)
                divideCells(out + k * line, width, divisor);
        }
    }
    // Handles leftover rows as well as strides that fit neither layout above, one line and one
    // cell at a time.
    for (; n < end; ++n) {
        const qint64 base = n * lineStride;
        float sum = 0;
        for (int i = 0; i < maxKernel; ++i)
            sum += cell(src + base + stride * i);
        for (int x = 0; x < width; ++x) {
            const float out = sum / divisor;
            std::memcpy(dst + base + stride * x, &out, sizeof out);
            if (x >= left)
                sum -= cell(src + base + stride * (x - left));
            if (qint64(x) + right < width)
                sum += cell(src + base + stride * (x + right));
        }
    }
}

// Turns an intensity map into an opaque image: dark to light runs from the shadow colour to the
// highlight, or as plain grey with lightOnly. The alpha of both colours is ignored.
void imageKernelEmbossBlend(const QVariantMap& band)
{
    const auto* src = static_cast<const uchar*>(band.value(QStringLiteral("src")).value<void*>());
    auto* dst = static_cast<QImage*>(band.value(QStringLiteral("dst")).value<void*>());
    if (!src || !dst || dst->isNull() || dst->depth() != 32)
        return;
    const int width = std::min(band.value(QStringLiteral("width")).toInt(), dst->width());
    const quint32 shadow = band.value(QStringLiteral("shadow")).toUInt();
    const quint32 highlight = band.value(QStringLiteral("highlight")).toUInt();
    const bool lightOnly = band.value(QStringLiteral("lightOnly")).toBool();
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = std::min(dst->height(), band.value(QStringLiteral("endN")).toInt());
    const int sr = int((shadow >> 16) & 0xff), sg = int((shadow >> 8) & 0xff), sb = int(shadow & 0xff);
    const int hr = int((highlight >> 16) & 0xff), hg = int((highlight >> 8) & 0xff), hb = int(highlight & 0xff);
    // The source rows keep the full width given by the caller, even when dst is narrower and fewer
    // pixels are written; stepping by the clamped width would skew the rows.
    const int stride = band.value(QStringLiteral("width")).toInt();
    // Byte 0 of 4-byte cells, or with "cellSize" 1 one byte a pixel.
    const qint64 cellSize = band.value(QStringLiteral("cellSize"), 4).toInt() == 1 ? 1 : 4;
    // A pixel depends on its intensity alone: the 256 colours are worked out once.
    quint32 colours[256];
    // Filled before the rows are visited, so the divisions are done 256 times in each band instead
    // of once for each pixel.
    for (int q = 0; q < 256; ++q) {
        if (lightOnly) {
            colours[q] = 0xff000000u | (quint32(q) << 16) | (quint32(q) << 8) | quint32(q);
            continue;
        }
        // The normal-mode blend of two opaque colours at the intensity's percentage.
        const int t = (q * 100 * 2 + 255) / (255 * 2);
        // t is the intensity as a rounded percentage: 128 gives (25600 + 255) / 510 = 50, and 255
        // gives 100. Shadow 200 and highlight 100 at 50 give 200 - 100 * 50 / 100 = 150. At 0 and
        // 100 the two colours come out exactly.
        const int r = sr + (hr - sr) * t / 100;
        const int g = sg + (hg - sg) * t / 100;
        const int b = sb + (hb - sb) * t / 100;
        colours[q] = 0xff000000u | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
    }
    for (int y = start; y < end; ++y) {
        auto* px = reinterpret_cast<quint32*>(dst->scanLine(y));
        // The offset is formed in 64 bits, because row times width times cell size can exceed an
        // int for a large map.
        const uchar* cells = src + qint64(y) * stride * cellSize;
        if (cellSize == 1) {
            for (int x = 0; x < width; ++x)
                px[x] = colours[cells[x]];
            continue;
        }
        // For 4-byte cells only the first byte of each is used as the intensity.
        for (int x = 0; x < width; ++x)
            px[x] = colours[cells[qint64(x) * 4]];
    }
}
