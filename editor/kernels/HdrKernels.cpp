/*
 * Works on raw byte buffers for HDR-style toning: copying colour bytes, averaging them into a
 * one-byte plane, blurring such a plane in place, mapping colours through a table indexed by pixel
 * and plane, and adjusting saturation against a saved copy. Buffer addresses and the band's range
 * come from the band map, and a missing buffer ends the kernel early. Rows are packed without
 * padding, so offsets are plain products of row, width and pixel size. Saturation runs through a
 * sixteen-pixel loop, an eight-pixel loop and a scalar loop in turn; the three must give equal
 * bytes, so a change to one formula belongs in all of them.
 */
#include "editor/kernels/HdrKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
// Set only where the compiler offers the target attribute and the CPU query used below; other
// builds run the scalar loop alone.
#define DMX_HDR_AVX2 1
#endif

namespace {

template <typename T>
T* pointerValue(const QVariantMap& band, const char* key)
{
    // A missing key yields a null pointer, which the kernels test for before they start.
    return static_cast<T*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

// One smoothing step in 8.8 fixed point; 32-bit unsigned on purpose, as the decay is 16-bit.
inline quint32 blurStep(quint32 t, quint32 a, quint32 f, uchar& p)
{
    // t is the running value times 256. With f = 65535 - a the sum is at most 65280 * 65535, just
    // under 2^32, so it cannot overflow. For a = 32768, t = 25600 (byte 100) and a pixel of 200, t
    // becomes 38399 and the pixel 149.
    t = (t * a + quint32(p) * 256u * f) >> 16;
    p = uchar(t >> 8);
    return t;
}

// One line's two sweeps; the second starts from the state the first left (no reseeding), and
// the cancel is polled after each. False when a cancel stopped it.
bool blurLine(uchar* data, qsizetype n, qsizetype stride, quint32 a, FilterThreadWorker* worker)
{
    if (n <= 0)
        return !worker->isCanceled();
    const quint32 f = 65535u - a;
    // The first byte seeds the state and is never written: the forward sweep starts at index 1 and
    // the backward sweep ends there.
    quint32 t = quint32(data[0]) * 256u;
    for (qsizetype i = 1; i < n; ++i)
        t = blurStep(t, a, f, data[i * stride]);
    if (worker->isCanceled())
        return false;
    for (qsizetype i = n - 1; i >= 1; --i)
        t = blurStep(t, a, f, data[i * stride]);
    return !worker->isCanceled();
}

// Whole division by 1..256 as a multiply: exact for numerators below 2^24, as
// n * (2^40 / d + 1) / 2^40 exceeds n / d by less than the gap to the next whole number.
struct Reciprocals {
    // Index 256 is needed because one divisor is v + 1, with v up to 255.
    quint64 m[257];
    Reciprocals()
    {
        m[0] = 0; // a zero divisor gives 0, as a grey or black pixel's saturation is 0
        for (int d = 1; d <= 256; ++d)
            m[d] = (quint64(1) << 40) / quint64(d) + 1;
    }
    // The largest numerator used here is 255 * 4096 = 1044480, well inside the exact range. For
    // example, 25500 / 200 gives 127.
    unsigned divide(unsigned n, unsigned d) const { return unsigned((quint64(n) * m[d]) >> 40); }
};

const Reciprocals& reciprocals()
{
    // Built on first use; the language makes other band threads wait until the table is complete.
    static const Reciprocals table;
    return table;
}

#if defined(DMX_HDR_AVX2)
bool hasAvx2()
{
    // The CPU is asked once and the answer kept for later runs.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Lets single functions use AVX2 while the rest of the file is built for the baseline CPU. Such a
// function may therefore be called only after hasAvx2() answered true.
#define DMX_AVX2 __attribute__((target("avx2")))

// floor(n / d) of whole 0 <= n < 2^21, 0 <= d <= 256 (0 for d = 0): a float quotient is within
// one of it, and the remainder says which way.
DMX_AVX2 inline __m256i divide8(__m256i n, __m256i d)
{
    // The reciprocal estimate and one Newton step: within 2^-22, so the quotient is within one.
    const __m256 df = _mm256_max_ps(_mm256_cvtepi32_ps(d), _mm256_set1_ps(1.0f));
    __m256 inv = _mm256_rcp_ps(df);
    inv = _mm256_mul_ps(inv, _mm256_sub_ps(_mm256_set1_ps(2.0f), _mm256_mul_ps(df, inv)));
    __m256i q = _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(n), inv));
    const __m256i r = _mm256_sub_epi32(n, _mm256_mullo_epi32(q, d));
    // A true comparison is -1 in its lane, so subtracting it adds one where the remainder is still
    // d or more, and adding it below takes one off where the remainder is negative. For 25500 /
    // 100 an estimate of 254 leaves 100, which is above 99, so q becomes 255.
    q = _mm256_sub_epi32(q, _mm256_cmpgt_epi32(r, _mm256_sub_epi32(d, _mm256_set1_epi32(1))));
    q = _mm256_add_epi32(q, _mm256_cmpgt_epi32(_mm256_setzero_si256(), r));
    // Lanes with a zero divisor are cleared to match Reciprocals; the maximum with 1 above only
    // kept the estimate finite.
    return _mm256_andnot_si256(_mm256_cmpeq_epi32(d, _mm256_setzero_si256()), q);
}

// x / 100 for 0 <= x < 43690.
DMX_AVX2 inline __m256i hundredth8(__m256i x)
{
    // 5243 / 2^19 is slightly more than 1 / 100. The largest sum that matters here is 25550, which
    // gives 255.
    return _mm256_srli_epi32(_mm256_mullo_epi32(x, _mm256_set1_epi32(5243)), 19);
}

DMX_AVX2 inline __m256i pick(__m256i mask, __m256i yes, __m256i no)
{
    // The blend looks at the top bit of each byte. Comparison masks fill whole lanes, so the same
    // function serves 16-bit and 32-bit lanes.
    return _mm256_blendv_epi8(no, yes, mask);
}

// floor(n / d) in 16-bit lanes for n / d below 2^24 (0 where n is 0): a correctly rounded float
// quotient stays below the next whole number, so truncating it is exact. n is the lanes of
// num times scale.
DMX_AVX2 inline __m256i quotient16(__m256i num, float scale, __m256i d)
{
    const __m256i zero = _mm256_setzero_si256();
    // Divisors of 0 become 1. In this file their numerators are 0 as well, so the quotient is
    // still 0.
    d = _mm256_max_epu16(d, _mm256_set1_epi16(1));
    const __m256 k = _mm256_set1_ps(scale);
    // The scale is applied in float because a product such as 255 * 4096 does not fit a 16-bit
    // lane, while a float holds it exactly.
    const __m256 lo = _mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_unpacklo_epi16(num, zero)), k),
                                    _mm256_cvtepi32_ps(_mm256_unpacklo_epi16(d, zero)));
    const __m256 hi = _mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_unpackhi_epi16(num, zero)), k),
                                    _mm256_cvtepi32_ps(_mm256_unpackhi_epi16(d, zero)));
    // Unpacking and packing both work within 128-bit halves, so the lanes return to the order they
    // came in.
    return _mm256_packus_epi32(_mm256_cvttps_epi32(lo), _mm256_cvttps_epi32(hi));
}

// x / 100 for 0 <= x < 43690, 16-bit lanes.
DMX_AVX2 inline __m256i hundredth16(__m256i x)
{
    // The high half of the product is already a shift by 16; 3 more make the 19 that hundredth8
    // uses.
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(5243)), 3);
}

// Eight packed 3-byte pixels at p as one a 32-bit lane (bytes 0..2).
DMX_AVX2 inline __m256i savedPixels(const uchar* p)
{
    // The byte shuffle cannot cross 128-bit halves, so each half first gets its own four pixels.
    // Pixel 4 starts at byte 12, which is 32-bit word 3, hence that word appears twice. The load
    // reads 32 bytes although only 24 are used.
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                            5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    return _mm256_shuffle_epi8(
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), halves), spread);
}

// Byte `shift / 8` of the 32-bit lanes of a and b as 16-bit lanes (packus order).
DMX_AVX2 inline __m256i channel16(__m256i a, __m256i b, int shift)
{
    const __m256i bytes = _mm256_set1_epi32(255);
    // Packing interleaves the halves: pixels 0-3 of a, 0-3 of b, 4-7 of a, 4-7 of b. The lanes
    // stay in that order until the final unpack restores it.
    return _mm256_packus_epi32(_mm256_and_si256(_mm256_srli_epi32(a, shift), bytes),
                               _mm256_and_si256(_mm256_srli_epi32(b, shift), bytes));
}

// Pixels [k, last) sixteen at a time in 16-bit lanes while the saved copy's reads stay inside
// it; the scalar loop's results bit for bit. Returns where it stopped.
DMX_AVX2 int saturationAvx2Wide(uchar* image, const uchar* saved, int k, int last, int saturation, unsigned L,
                                unsigned D, const uchar* raised)
{
    const __m256i zero = _mm256_setzero_si256(), bytes = _mm256_set1_epi16(255);
    const __m256i vl = _mm256_set1_epi16(short(L)), vd = _mm256_set1_epi16(short(D)), half = _mm256_set1_epi16(50);
    const __m256i one = _mm256_set1_epi16(1);
    // The second load begins at byte 3 * (k + 8) and reads 32, ending at 3k + 56. Nineteen pixels
    // cover 3k + 57 bytes and eighteen only 3k + 54, so 19 is the smallest bound that fits. Up to
    // 18 pixels are left for the next loop.
    for (; k + 19 <= last; k += 16) {
        auto* px = reinterpret_cast<__m256i*>(image + qsizetype(k) * 4);
        const __m256i inA = _mm256_loadu_si256(px), inB = _mm256_loadu_si256(px + 1);
        const __m256i oA = savedPixels(saved + qsizetype(k) * 3), oB = savedPixels(saved + qsizetype(k + 8) * 3);
        const __m256i o0 = channel16(oA, oB, 0), o1 = channel16(oA, oB, 8), o2 = channel16(oA, oB, 16);
        const __m256i omax = _mm256_max_epu16(o0, _mm256_max_epu16(o1, o2));
        const __m256i omin = _mm256_min_epu16(o0, _mm256_min_epu16(o1, o2));
        // 255 * 255 = 65025 fits an unsigned 16-bit lane, and quotient16 widens with zeros, so the
        // top bit is not taken for a sign.
        const __m256i so = quotient16(_mm256_mullo_epi16(_mm256_sub_epi16(omax, omin), bytes), 1.0f, omax);
        const __m256i p0 = channel16(inA, inB, 0), p1 = channel16(inA, inB, 8), p2 = channel16(inA, inB, 16);
        const __m256i v = _mm256_max_epu16(p0, _mm256_max_epu16(p1, p2));
        const __m256i c = _mm256_sub_epi16(v, _mm256_min_epu16(p0, _mm256_min_epu16(p1, p2)));
        const __m256i sv = quotient16(_mm256_mullo_epi16(c, bytes), 1.0f, v);
        // Ties go to byte 0, then byte 1. The scalar loop tests in the same order; another order
        // would change the hue of tied pixels.
        const __m256i isP0 = _mm256_cmpeq_epi16(v, p0);
        const __m256i isP1 = _mm256_andnot_si256(isP0, _mm256_cmpeq_epi16(v, p1));
        const __m256i num = pick(isP0, _mm256_sub_epi16(p1, p2),
                                 pick(isP1, _mm256_sub_epi16(p2, p0), _mm256_sub_epi16(p0, p1)));
        const __m256i base = pick(isP0, zero, pick(isP1, _mm256_set1_epi16(8192), _mm256_set1_epi16(16384)));
        const __m256i mag = quotient16(_mm256_abs_epi16(num), 4096.0f, c);
        __m256i h = _mm256_add_epi16(base, _mm256_sign_epi16(mag, num));
        // The hue circle is 6 * 4096 = 24576 units, and a hue can go negative only when byte 0 is
        // the largest. Bytes 200, 50, 100 give 0 - 1365, which wraps to 23211 in sector 5.
        h = _mm256_add_epi16(h, _mm256_and_si256(_mm256_cmpgt_epi16(zero, h), _mm256_set1_epi16(24576)));
        __m256i sat;
        if (saturation > 0) {
            // The table offset v * 256 + sv uses all 16 bits, so it is widened with zeros below
            // before the gather. Each gather reads four bytes, of which the mask keeps the first.
            const __m256i index = _mm256_or_si256(_mm256_slli_epi16(v, 8), sv);
            const __m256i mask = _mm256_set1_epi32(255);
            const auto* table = reinterpret_cast<const int*>(raised);
            sat = _mm256_packus_epi32(
                _mm256_and_si256(_mm256_i32gather_epi32(table, _mm256_unpacklo_epi16(index, zero), 1), mask),
                _mm256_and_si256(_mm256_i32gather_epi32(table, _mm256_unpackhi_epi16(index, zero), 1), mask));
        } else {
            const __m256i first = hundredth16(
                _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(vl, sv), _mm256_mullo_epi16(so, vd)), half));
            const __m256i scaled =
                quotient16(_mm256_mullo_epi16(first, omax), 1.0f, _mm256_add_epi16(v, one));
            // Where v is not above omax, scaled can be large and these 16-bit products can wrap.
            // Those lanes are thrown away by the pick below. Where v is above omax, scaled is no
            // more than first and everything fits.
            const __m256i second = hundredth16(_mm256_add_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(scaled, vd), _mm256_mullo_epi16(vl, first)), half));
            sat = _mm256_min_epu16(pick(_mm256_cmpgt_epi16(v, omax), second, first), bytes);
        }
        const __m256i f = _mm256_and_si256(_mm256_srli_epi16(h, 4), bytes);
        const __m256i full = _mm256_set1_epi16(-1);
        // Taking the high half of the product is the scalar loop's shift by 16; the inner product
        // is at most 65025, so the subtraction stays at or above 0.
        const __m256i t =
            _mm256_mulhi_epu16(v, _mm256_sub_epi16(full, _mm256_mullo_epi16(_mm256_sub_epi16(bytes, f), sat)));
        const __m256i pp = _mm256_srli_epi16(_mm256_mullo_epi16(v, _mm256_sub_epi16(bytes, sat)), 8);
        const __m256i q = _mm256_mulhi_epu16(v, _mm256_sub_epi16(full, _mm256_mullo_epi16(f, sat)));
        const __m256i sector = _mm256_srli_epi16(h, 12);
        const __m256i s0 = _mm256_cmpeq_epi16(sector, zero), s1 = _mm256_cmpeq_epi16(sector, one);
        const __m256i s2 = _mm256_cmpeq_epi16(sector, _mm256_set1_epi16(2)),
                      s3 = _mm256_cmpeq_epi16(sector, _mm256_set1_epi16(3));
        const __m256i s4 = _mm256_cmpeq_epi16(sector, _mm256_set1_epi16(4));
        // Sectors 0..5: byte 0 is v q p p t v, byte 1 t v v q p p, byte 2 p p t v v q.
        __m256i b0 = pick(s1, q, pick(_mm256_or_si256(s2, s3), pp, pick(s4, t, v)));
        __m256i b1 = pick(s0, t, pick(_mm256_or_si256(s1, s2), v, pick(s3, q, pp)));
        __m256i b2 = pick(_mm256_or_si256(s0, s1), pp, pick(s2, t, pick(_mm256_or_si256(s3, s4), v, q)));
        // Zero saturation overrides the sectors: t and q would otherwise come from v * 65535 >>
        // 16, which is one below v for any v above 0.
        const __m256i grey = _mm256_cmpeq_epi16(sat, zero);
        b0 = pick(grey, v, b0);
        b1 = pick(grey, v, b1);
        b2 = pick(grey, v, b2);
        // Bytes 0 and 1 in one word, byte 2 in the next: the packus order undone by unpacking.
        const __m256i low = _mm256_or_si256(b0, _mm256_slli_epi16(b1, 8));
        const __m256i alpha = _mm256_set1_epi32(int(0xff000000u));
        // Pairing each low word with its byte 2 rebuilds 32-bit pixels in memory order; the top
        // byte is taken from the pixels as loaded.
        _mm256_storeu_si256(px, _mm256_or_si256(_mm256_and_si256(inA, alpha), _mm256_unpacklo_epi16(low, b2)));
        _mm256_storeu_si256(px + 1,
                            _mm256_or_si256(_mm256_and_si256(inB, alpha), _mm256_unpackhi_epi16(low, b2)));
    }
    return k;
}

// Pixels [k, last) eight at a time while the saved copy's 32-byte reads stay inside it; the
// scalar loop's results bit for bit.
// Returns where it stopped.
DMX_AVX2 int saturationAvx2(uchar* image, const uchar* saved, int k, int last, int saturation, unsigned L,
                            unsigned D, const uchar* raised)
{
    const __m256i bytes = _mm256_set1_epi32(255), zero = _mm256_setzero_si256();
    // Eight packed 3-byte pixels spread to one a lane.
    const __m256i halves = _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6);
    const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4,
                                            5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m256i vl = _mm256_set1_epi32(int(L)), vd = _mm256_set1_epi32(int(D)), half = _mm256_set1_epi32(50);
    // One load reads 32 bytes from 3k, and eleven pixels cover 33 where ten cover only 30. At most
    // 10 pixels of a run then reach the scalar loop.
    for (; k + 11 <= last; k += 8) {
        auto* px = reinterpret_cast<__m256i*>(image + qsizetype(k) * 4);
        const __m256i in = _mm256_loadu_si256(px);
        const __m256i o = _mm256_shuffle_epi8(
            _mm256_permutevar8x32_epi32(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(saved + qsizetype(k) * 3)), halves),
            spread);
        const __m256i o0 = _mm256_and_si256(o, bytes), o1 = _mm256_and_si256(_mm256_srli_epi32(o, 8), bytes),
                      o2 = _mm256_and_si256(_mm256_srli_epi32(o, 16), bytes);
        const __m256i omax = _mm256_max_epi32(o0, _mm256_max_epi32(o1, o2));
        const __m256i omin = _mm256_min_epi32(o0, _mm256_min_epi32(o1, o2));
        const __m256i so = divide8(_mm256_mullo_epi32(_mm256_sub_epi32(omax, omin), bytes), omax);
        const __m256i p0 = _mm256_and_si256(in, bytes), p1 = _mm256_and_si256(_mm256_srli_epi32(in, 8), bytes),
                      p2 = _mm256_and_si256(_mm256_srli_epi32(in, 16), bytes);
        const __m256i v = _mm256_max_epi32(p0, _mm256_max_epi32(p1, p2));
        const __m256i c = _mm256_sub_epi32(v, _mm256_min_epi32(p0, _mm256_min_epi32(p1, p2)));
        const __m256i sv = divide8(_mm256_mullo_epi32(c, bytes), v);
        const __m256i isP0 = _mm256_cmpeq_epi32(v, p0);
        const __m256i isP1 = _mm256_andnot_si256(isP0, _mm256_cmpeq_epi32(v, p1));
        const __m256i num = pick(isP0, _mm256_sub_epi32(p1, p2),
                                 pick(isP1, _mm256_sub_epi32(p2, p0), _mm256_sub_epi32(p0, p1)));
        const __m256i base = pick(isP0, zero, pick(isP1, _mm256_set1_epi32(8192), _mm256_set1_epi32(16384)));
        // The shifted value is at most 255 * 4096 = 1044480, within the 2^21 that divide8 accepts.
        // Grey pixels have c = 0 and get 0.
        const __m256i mag = divide8(_mm256_slli_epi32(_mm256_abs_epi32(num), 12), c);
        __m256i h = _mm256_add_epi32(base, _mm256_sign_epi32(mag, num));
        h = _mm256_add_epi32(h, _mm256_and_si256(_mm256_cmpgt_epi32(zero, h), _mm256_set1_epi32(24576)));
        __m256i sat;
        if (saturation > 0) {
            sat = _mm256_and_si256(
                _mm256_i32gather_epi32(reinterpret_cast<const int*>(raised),
                                       _mm256_add_epi32(_mm256_slli_epi32(v, 8), sv), 1),
                bytes);
        } else {
            const __m256i first = hundredth8(_mm256_add_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(vl, sv), _mm256_mullo_epi32(so, vd)), half));
            const __m256i scaled =
                divide8(_mm256_mullo_epi32(first, omax), _mm256_add_epi32(v, _mm256_set1_epi32(1)));
            // As in the wide loop, lanes with v not above omax may leave the range of hundredth8
            // here, and the pick below drops them.
            const __m256i second = hundredth8(_mm256_add_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(scaled, vd), _mm256_mullo_epi32(vl, first)), half));
            sat = _mm256_min_epi32(pick(_mm256_cmpgt_epi32(v, omax), second, first), bytes);
        }
        const __m256i f = _mm256_and_si256(_mm256_srli_epi32(h, 4), bytes);
        const __m256i full = _mm256_set1_epi32(65535);
        const __m256i t = _mm256_srli_epi32(
            _mm256_mullo_epi32(v, _mm256_sub_epi32(full, _mm256_mullo_epi32(_mm256_sub_epi32(bytes, f), sat))), 16);
        const __m256i pp = _mm256_srli_epi32(_mm256_mullo_epi32(v, _mm256_sub_epi32(bytes, sat)), 8);
        const __m256i q =
            _mm256_srli_epi32(_mm256_mullo_epi32(v, _mm256_sub_epi32(full, _mm256_mullo_epi32(f, sat))), 16);
        const __m256i sector = _mm256_srli_epi32(h, 12);
        const __m256i s0 = _mm256_cmpeq_epi32(sector, zero), s1 = _mm256_cmpeq_epi32(sector, _mm256_set1_epi32(1));
        const __m256i s2 = _mm256_cmpeq_epi32(sector, _mm256_set1_epi32(2)),
                      s3 = _mm256_cmpeq_epi32(sector, _mm256_set1_epi32(3));
        const __m256i s4 = _mm256_cmpeq_epi32(sector, _mm256_set1_epi32(4));
        // Sectors 0..5: byte 0 is v q p p t v, byte 1 t v v q p p, byte 2 p p t v v q.
        __m256i b0 = pick(s1, q, pick(_mm256_or_si256(s2, s3), pp, pick(s4, t, v)));
        __m256i b1 = pick(s0, t, pick(_mm256_or_si256(s1, s2), v, pick(s3, q, pp)));
        __m256i b2 = pick(_mm256_or_si256(s0, s1), pp, pick(s2, t, pick(_mm256_or_si256(s3, s4), v, q)));
        const __m256i grey = _mm256_cmpeq_epi32(sat, zero);
        b0 = pick(grey, v, b0);
        b1 = pick(grey, v, b1);
        b2 = pick(grey, v, b2);
        const __m256i out = _mm256_or_si256(
            _mm256_andnot_si256(_mm256_set1_epi32(0xffffff), in),
            _mm256_or_si256(b0, _mm256_or_si256(_mm256_slli_epi32(b1, 8), _mm256_slli_epi32(b2, 16))));
        _mm256_storeu_si256(px, out);
    }
    return k;
}
#endif

} // namespace

void kernelHDRCopy(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int srcBytes = band.value(QStringLiteral("srcbytes")).toInt();
    const int dstBytes = band.value(QStringLiteral("dstbytes")).toInt();
    const auto* src = pointerValue<const uchar>(band, "src");
    auto* dst = pointerValue<uchar>(band, "dst");
    if (!src || !dst || srcBytes < 3 || dstBytes < 3)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        // Widening r first makes the whole product 64-bit on 64-bit builds, so large images do not
        // overflow an int.
        const uchar* p = src + qsizetype(r) * width * srcBytes;
        uchar* q = dst + qsizetype(r) * width * dstBytes;
        for (int x = 0; x < width; ++x, p += srcBytes, q += dstBytes) {
            // Only three bytes move, so a fourth byte in the destination keeps its value, and the
            // two pixel sizes may differ.
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

void kernelHDRSaturation(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    // Here startN and endN count pixels, not rows as in the copy, mean and lookup kernels. The
    // image has four bytes a pixel and the saved copy three.
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    auto* image = pointerValue<uchar>(band, "image");
    const auto* saved = pointerValue<const uchar>(band, "srcimage");
    if (!image || !saved)
        return;
    // Beyond -100..100 the new saturation leaves 0..255 and the bytes below would wrap.
    const int saturation = std::clamp(band.value(QStringLiteral("saturation")).toInt(), -100, 100);
    // For a raise, L is the strength. Otherwise L weighs the current saturation and D the saved
    // copy's: 0 gives L = 100 and leaves saturation as it is, while -100 gives L = 0 and starts
    // from the saved one.
    const unsigned L = unsigned(saturation > 0 ? saturation : saturation + 100);
    const unsigned D = 100 - L;
    const Reciprocals& r = reciprocals();
    // A raised saturation depends on V and S alone: one table of the formula per band.
    std::vector<uchar> raised;
    if (saturation > 0) {
        raised.resize(256 * 256 + 3); // the vector road reads four bytes at each entry
        for (int v = 0; v < 256; ++v)
            for (int sv = 0; sv < 256; ++sv) {
                // Moves the saturation towards 255 by at most half the distance, less for bright
                // pixels and not at all at v = 255. For v = 51, sv = 155 and L = 50, the step is
                // 0.8 * 50 * 0.5 = 20, giving 175.
                const double sn = std::floor((1.0 - v / 255.0) * ((255.0 - sv) * 0.5) * L / 100.0 + sv + 0.5);
                raised[size_t(v * 256 + sv)] = uchar(std::clamp(int(sn), 0, 255));
            }
    }
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    // Progress moves at most one value within a run of this many pixels, so stepping a run at
    // once reports the same values as stepping each pixel.
    const int span = std::max(end - start, 1), levels = std::max(req->progressTo - req->progressFrom, 1);
    // A span of 5000 over 100 levels gives runs of 50. A span shorter than its levels would give
    // 0, which is raised to 1 so that the loop advances.
    const int run = std::clamp(span / levels, 1, 4096);
    for (int k0 = start; k0 < end; k0 += run) {
        const int k1 = std::min(end, k0 + run);
        uchar* p = image + qsizetype(k0) * 4;
        const uchar* o = saved + qsizetype(k0) * 3;
        int k = k0;
#if defined(DMX_HDR_AVX2)
        if (hasAvx2()) {
            // The run's end is passed as the limit, so the vector loops stop early near it and the
            // scalar loop finishes every run. Each loop takes over at the k the one before
            // returned.
            k = saturationAvx2Wide(image, saved, k0, k1, saturation, L, D, raised.data());
            k = saturationAvx2(image, saved, k, k1, saturation, L, D, raised.data());
            p += qsizetype(k - k0) * 4;
            o += qsizetype(k - k0) * 3;
        }
#endif
        for (; k < k1; ++k, p += 4, o += 3) {
            const unsigned omax = std::max({o[0], o[1], o[2]});
            const unsigned omin = std::min({o[0], o[1], o[2]});
            const unsigned so = r.divide((omax - omin) * 255u, omax);
            const int p0 = p[0], p1 = p[1], p2 = p[2];
            const int v = std::max({p0, p1, p2});
            const int c = v - std::min({p0, p1, p2});
            const unsigned s = r.divide(unsigned(c) * 255u, unsigned(v));
            // Hue without branches: neighbours pick their largest channel at random in a photo.
            const int num = v == p0 ? p1 - p2 : v == p1 ? p2 - p0 : p0 - p1;
            const int base = v == p0 ? 0 : v == p1 ? 8192 : 16384;
            const int mag = int(r.divide(unsigned(std::abs(num)) * 4096u, unsigned(c)));
            int h = base + (num < 0 ? -mag : mag);
            h += h < 0 ? 24576 : 0;
            h = c != 0 ? h : 0;
            unsigned sat;
            if (saturation > 0) {
                sat = raised[size_t(v * 256) + s];
            } else {
                // floor(N / 100 + 0.5) of a whole N is (N + 50) / 100.
                const unsigned first = (L * s + so * D + 50) / 100;
                // Adding 1 to v keeps the divisor between 1 and 256, the range of the reciprocal
                // table.
                const unsigned scaled = r.divide(first * omax, unsigned(v + 1));
                const unsigned second = (scaled * D + L * first + 50) / 100;
                // Pixels now brighter than their saved copy get a second, damped mix. With L = D =
                // 50, s = 200, so = 100, omax = 99 and v = 199, first is 150, scaled 74 and second
                // 112, so 112 is used.
                sat = std::min(unsigned(v) > omax ? second : first, 255u);
            }
            if (sat == 0) {
                // An unsaturated colour is its value in every channel.
                p[0] = p[1] = p[2] = uchar(v);
                continue;
            }
            const int si = int(sat);
            // The low 12 bits of h are the position within a sector; f keeps their top 8.
            const int f = (h >> 4) & 255;
            // V, t, p and q, placed by the hue's sector.
            const int value[4] = {v, (v * (65535 - (255 - f) * si)) >> 16, (v * (255 - si)) >> 8,
                                  (v * (65535 - f * si)) >> 16};
            // Entries index value[]. For v = 200, sat = 128 and h = 2048, the sector is 0, f is
            // 128 and the bytes become 200, 150, 99. A wrapped hue stays below 24576, so h >> 12
            // never passes 5.
            static constexpr uchar place[6][3] = {{0, 1, 2}, {3, 0, 2}, {2, 0, 1}, {2, 3, 0}, {1, 2, 0}, {0, 2, 3}};
            const uchar* order = place[h >> 12];
            p[0] = uchar(value[order[0]]);
            p[1] = uchar(value[order[1]]);
            p[2] = uchar(value[order[2]]);
        }
        worker->stepProgress(k1 - k0);
    }
}

void kernelHDRMean(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int bytes = band.value(QStringLiteral("srcbytes")).toInt();
    const auto* src = pointerValue<const uchar>(band, "src");
    auto* dst = pointerValue<uchar>(band, "dst");
    if (!src || !dst || bytes < 3)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        const uchar* p = src + qsizetype(r) * width * bytes;
        uchar* m = dst + qsizetype(r) * width;
        for (int x = 0; x < width; ++x, p += bytes)
            m[x] = uchar(std::floor((double(p[0]) + double(p[1]) + double(p[2])) / 3.0 + 0.5));
        // A cancel leaves the rows done so far in the destination and the rest untouched.
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}

void kernelHDRBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* data = pointerValue<uchar>(band, "data");
    const quint32 a = band.value(QStringLiteral("a")).toUInt();
    const int width = std::max(0, int(req->srcWidth));
    const int height = std::max(0, int(req->srcHeight));
    // A decay of 65536 or more would make 65535 - a wrap round, and blurStep's bound would no
    // longer hold.
    if (!data || a >= 65536u)
        return;
    // Pass 1 blurs rows and other values blur columns. Lines of one pass share no bytes, so bands
    // can split them, but both passes rewrite the same plane and must not overlap in time.
    const bool rows = band.value(QStringLiteral("pass")).toInt() == 1;
    const int start = std::max(0, band.value(rows ? QStringLiteral("startY") : QStringLiteral("startX")).toInt());
    const int end = std::min(rows ? height : width,
                             band.value(rows ? QStringLiteral("endY") : QStringLiteral("endX")).toInt());
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int i = start; i < end; ++i) {
        // A row steps by 1 byte; a column starts at byte i and steps by the width.
        const bool going = rows ? blurLine(data + qsizetype(i) * width, width, 1, a, worker)
                                : blurLine(data + i, height, width, a, worker);
        if (!going)
            return;
        worker->stepProgress(1);
    }
}

void kernelHDRLookup(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    // Any size other than 3 is treated as 4, and the fourth byte is left alone.
    const int bytes = band.value(QStringLiteral("srcbytes")).toInt() == 3 ? 3 : 4;
    auto* image = pointerValue<uchar>(band, "image");
    const auto* mean = pointerValue<const uchar>(band, "blurimage");
    const auto* table = pointerValue<const uchar>(band, "table");
    if (!image || !mean || !table)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        uchar* p = image + qsizetype(r) * width * bytes;
        const uchar* m = mean + qsizetype(r) * width;
        for (int x = 0; x < width; ++x, p += bytes) {
            // The table is 256 rows of 256 bytes, with the colour byte choosing the row and the
            // blurred mean the column. A byte of 10 with a mean of 3 reads entry 2563.
            const uchar* row = table + m[x];
            p[0] = row[int(p[0]) << 8];
            p[1] = row[int(p[1]) << 8];
            p[2] = row[int(p[2]) << 8];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}
