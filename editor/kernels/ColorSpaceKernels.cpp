/*
 * Converts rows between RGB and Lab, YCC and two YUV forms in both directions, and from RGB to
 * HSV. Float results go to a buffer passed by pointer in the band map, while packed results go to
 * the destination image with the source's alpha. A conversion and its inverse must agree on the
 * buffer's layout: interleaved triples for "labTable" and "yuv", three planes for "ycc", both with
 * the source width as stride. The vector routines do whole groups of pixels and return how many,
 * and a scalar loop finishes the row with the same values.
 */
#include "editor/kernels/ColorSpaceKernels.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define DMX_COLORSPACE_AVX2 1
#else
#define DMX_COLORSPACE_AVX2 0
#endif

namespace {

using KernelRows::rows;

// A missing key gives null, which the kernels test before use. The pointer carries no size, so its
// owner must have allocated three floats for each source pixel.
float* floatBuffer(const QVariantMap& band, const char* key)
{
    return static_cast<float*>(qvariant_cast<void*>(band.value(QLatin1String(key))));
}

// Destination rows lie packed, dstWidth pixels apart. The 64-bit offset keeps large pictures from
// overflowing an int.
quint32* destinationRow(const FilterThreadWorkerReq* req, int y)
{
    return reinterpret_cast<quint32*>(req->dstBits) + qsizetype(y) * req->dstWidth;
}

// The sRGB to Lab conversion of ColorUtil::rgbToLab with its per-channel products laid out in
// tables; the operations and their order are the same, so are the floats.
class LabTables {
public:
    LabTables()
    {
        // Rows are X, Y and Z, columns red, green and blue, for sRGB under the D65 white.
        static const double kWeights[3][3] = {
            {0.4124, 0.3576, 0.1805}, {0.2126, 0.7152, 0.0722}, {0.0193, 0.1192, 0.9505}};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            // Undoes the sRGB curve and scales to 0..100, so white comes out with Y = 100.
            const double linear = (c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92) * 100.0;
            // channel[col][i] = the column's X, Y and Z weights times the linear level.
            for (int col = 0; col < 3; ++col) {
                for (int row = 0; row < 3; ++row)
                    channel[col][i][row] = kWeights[row][col] * linear;
                // The fourth value only pads the entry to 32 bytes, so that the AVX2 code can
                // fetch X, Y and Z with one aligned load.
                channel[col][i][3] = 0.0;
            }
        }
        // Samples the Lab curve at every thousandth of the white, with its cube root part above
        // 0.008856 and its straight part below.
        for (int i = 0; i <= 1000; ++i) {
            const double t = i / 1000.0;
            pivot[i][0] = t > 0.008856 ? std::cbrt(t) : (903.3 * t + 16.0) / 116.0;
        }
        // Read with weight 0 at the table's end, so the interpolation needs no end test.
        pivot[1001][0] = pivot[1000][0];
        // Runs after all entries are known, since each one also stores its successor. One 16-byte
        // load then brings both ends of an interpolation step.
        for (int i = 0; i <= 1000; ++i)
            pivot[i][1] = pivot[i + 1][0];
    }

    // Indexed by colour channel, then level, then X, Y, Z. The alignment is required by the
    // aligned loads in labRowAvx2 and pivotPairs.
    alignas(32) double channel[3][256][4];
    alignas(16) double pivot[1002][2]; // entry and its successor

    // Linear interpolation at v (a thousandth of the white per step); below 0 or NaN reads
    // the first entry, from 1000 on the last.
    double f(double v) const
    {
        v = v > 0.0 ? (v < 1000.0 ? v : 1000.0) : 0.0;
        // For v = 500.25 this takes entry 500 plus a quarter of the step to entry 501. At v = 1000
        // the fraction is 0, and the extra entry 1001 is read without effect.
        const int k = int(v);
        return pivot[k][0] + (pivot[k][1] - pivot[k][0]) * (v - k);
    }

    void lab(int r, int g, int b, float* out) const
    {
        // The sums are rounded to float before going on in double. The vector path does the same,
        // and dropping the rounding in one of them would make the results differ.
        const float X = float(channel[0][r][0] + channel[1][g][0] + channel[2][b][0]);
        const float Y = float(channel[0][r][1] + channel[1][g][1] + channel[2][b][1]);
        const float Z = float(channel[0][r][2] + channel[1][g][2] + channel[2][b][2]);
        const double fx = f(X / 95.047 * 1000.0);
        const double fy = f(Y / 100.0 * 1000.0);
        const double fz = f(Z / 108.883 * 1000.0);
        // White has fy = 1 and gives L = 116 - 16 = 100. Black has fy = 16 / 116, where rounding
        // could leave a value just under 0, which the maximum removes.
        out[0] = float(std::max(0.0, 116.0 * fy - 16.0));
        out[1] = float(500.0 * (fx - fy));
        out[2] = float(200.0 * (fy - fz));
    }

    // Converts a whole row, writing three floats per pixel; defined further down, after the vector
    // code it uses.
    void row(const quint32* in, float* out, int width) const;
};

#if DMX_COLORSPACE_AVX2
// Four table entries as one vector: entry k of each of the four pivot pairs, k = 0 or 1.
__attribute__((target("avx2"))) inline void pivotPairs(const LabTables& t, __m128i k, __m256d* t0, __m256d* t1)
{
    // The indices go through memory because the entries are fetched one pair at a time.
    alignas(16) int index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), k);
    const __m256d a = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(t.pivot[index[0]])),
                                           _mm_load_pd(t.pivot[index[1]]), 1); // p0 p0' p1 p1'
    const __m256d b = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_load_pd(t.pivot[index[2]])),
                                           _mm_load_pd(t.pivot[index[3]]), 1); // p2 p2' p3 p3'
    *t0 = _mm256_permute4x64_pd(_mm256_unpacklo_pd(a, b), 0xD8);
    *t1 = _mm256_permute4x64_pd(_mm256_unpackhi_pd(a, b), 0xD8);
}

// f() on four values of one component: rounded to single precision first, as X, Y and Z are
// floats, then divided by the white and interpolated.
__attribute__((target("avx2"))) inline __m256d pivotOf(const LabTables& t, __m256d c, double white)
{
    const __m256d thousand = _mm256_set1_pd(1000.0);
    // The narrowing to float and back repeats the rounding that lab() applies to X, Y and Z.
    c = _mm256_cvtps_pd(_mm256_cvtpd_ps(c));
    __m256d v = _mm256_mul_pd(_mm256_div_pd(c, _mm256_set1_pd(white)), thousand);
    // Bounds v to 0..1000 before the conversion, so the indices stay within the table, as in f().
    v = _mm256_min_pd(_mm256_max_pd(v, _mm256_setzero_pd()), thousand);
    const __m128i k = _mm256_cvttpd_epi32(v);
    __m256d t0, t1;
    pivotPairs(t, k, &t0, &t1);
    return _mm256_add_pd(t0, _mm256_mul_pd(_mm256_sub_pd(t1, t0), _mm256_sub_pd(v, _mm256_cvtepi32_pd(k))));
}

// Four pixels per step: the same double operations in the same order as lab(), lane by lane.
__attribute__((target("avx2"))) int labRowAvx2(const LabTables& t, const quint32* in, float* out, int width)
{
    int x = 0;
    for (; x + 4 <= width; x += 4, out += 12) {
        __m256d xyz[4];
        for (int i = 0; i < 4; ++i) {
            const quint32 p = in[x + i];
            // The channels are added in lab()'s order, red and green first and then blue, because
            // double sums depend on it.
            xyz[i] = _mm256_add_pd(_mm256_add_pd(_mm256_load_pd(t.channel[0][(p >> 16) & 0xff]),
                                                 _mm256_load_pd(t.channel[1][(p >> 8) & 0xff])),
                                   _mm256_load_pd(t.channel[2][p & 0xff]));
        }
        // Pixels in lanes: X, Y and Z of the four pixels each in one vector.
        const __m256d xz01 = _mm256_unpacklo_pd(xyz[0], xyz[1]); // X0 X1 Z0 Z1
        const __m256d y01 = _mm256_unpackhi_pd(xyz[0], xyz[1]);  // Y0 Y1 .. ..
        const __m256d xz23 = _mm256_unpacklo_pd(xyz[2], xyz[3]);
        const __m256d y23 = _mm256_unpackhi_pd(xyz[2], xyz[3]);
        // 0x20 joins the lower halves of both vectors, giving X0 X1 X2 X3; the same on y01 and y23
        // gives Y, and 0x31 joins the upper halves into Z.
        const __m256d fx = pivotOf(t, _mm256_permute2f128_pd(xz01, xz23, 0x20), 95.047);
        const __m256d fy = pivotOf(t, _mm256_permute2f128_pd(y01, y23, 0x20), 100.0);
        const __m256d fz = pivotOf(t, _mm256_permute2f128_pd(xz01, xz23, 0x31), 108.883);
        const __m256d L = _mm256_max_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(116.0), fy), _mm256_set1_pd(16.0)),
                                        _mm256_setzero_pd());
        const __m256d A = _mm256_mul_pd(_mm256_set1_pd(500.0), _mm256_sub_pd(fx, fy));
        const __m256d B = _mm256_mul_pd(_mm256_set1_pd(200.0), _mm256_sub_pd(fy, fz));
        alignas(16) float l4[4], a4[4], b4[4];
        _mm_store_ps(l4, _mm256_cvtpd_ps(L));
        _mm_store_ps(a4, _mm256_cvtpd_ps(A));
        _mm_store_ps(b4, _mm256_cvtpd_ps(B));
        // Turns the three component vectors back into interleaved L, a, b triples.
        for (int i = 0; i < 4; ++i) {
            out[3 * i] = l4[i];
            out[3 * i + 1] = a4[i];
            out[3 * i + 2] = b4[i];
        }
    }
    return x;
}

// The whole hues that ColorUtil::rgbToHsv finds one below the exact quotient: its doubles
// round a few ratios down (as 62 and 123). Its result depends only on the ratio of the
// channel difference to the spread and on the sector, so one colour of spread 60 for each
// whole hue tells them all. Bit h of the table is set when hue h comes out as h - 1.
class HueRoundsDown {
public:
    HueRoundsDown()
    {
        for (int h = 0; h < 360; ++h) {
            int r = 0, g = 0, b = 0;
            // Builds a colour with largest channel 60 and smallest 0 whose exact hue is h. For h =
            // 90 it is (30, 60, 0): green is largest, and 120 - 30 = 90. For h = 200 it is (0, 40,
            // 60).
            if (h <= 60) {
                r = 60, g = h;
            } else if (h <= 180) {
                g = 60;
                (h < 120 ? r : b) = std::abs(h - 120);
            } else if (h < 300) {
                b = 60;
                (h > 240 ? r : g) = std::abs(h - 240);
            } else {
                r = 60, b = 360 - h;
            }
            int hue, s, v;
            ColorUtil::rgbToHsv(r, g, b, &hue, &s, &v);
            // Asks ColorUtil itself instead of listing the hues, so the table follows the scalar
            // conversion's rounding on the machine it runs on.
            if (hue != h)
                bits[h >> 5] |= 1u << (h & 31);
        }
    }

    // Twelve words cover 360 hues. Sixteen fill one AVX-512 register or two AVX2 registers, and
    // the alignment serves their aligned loads.
    alignas(64) quint32 bits[16] = {};
};

// Built on first use and only read afterwards, so threads can share it; C++ guarantees that a
// static local is initialised once.
const HueRoundsDown& hueRoundsDown()
{
    static const HueRoundsDown table;
    return table;
}

// Rgb2HSV in whole numbers, the same bytes as hsvPixel for every colour: the hue is
// floor(60 (num + k d) / d), k the sector's offset in spreads (0 red, 6 for reds below 0, 2
// green, 4 blue), less one where ColorUtil's doubles round a whole hue down; the saturation
// floor(255 d / max); the hue code round((h + 1) / 361 x 255). Float quotients of these whole
// numbers truncate to the exact floors, as a fraction is at least 1/255 from the next whole,
// and the code's fraction is never within 1/722 of a half, so a float product rounds it.
// Returns the pixels done.
__attribute__((target("avx2"))) int hsvRowAvx2(const quint32* in, quint32* out, int width)
{
    const __m256i byte = _mm256_set1_epi32(0xff);
    const __m256i roundsLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(hueRoundsDown().bits));
    const __m256i roundsHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(hueRoundsDown().bits + 8));
    const __m256 one = _mm256_set1_ps(1.0f);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i r = _mm256_and_si256(_mm256_srli_epi32(p, 16), byte);
        const __m256i g = _mm256_and_si256(_mm256_srli_epi32(p, 8), byte);
        const __m256i b = _mm256_and_si256(p, byte);
        const __m256i mx = _mm256_max_epi32(_mm256_max_epi32(r, g), b);
        // The spread d is 0 exactly for greys, which the grey mask further down relies on.
        const __m256i d = _mm256_sub_epi32(mx, _mm256_min_epi32(_mm256_min_epi32(r, g), b));
        // Red is tested first, then green, as in the scalar conversion.
        const __m256i isRed = _mm256_cmpeq_epi32(r, mx);
        const __m256i isGreen = _mm256_andnot_si256(isRed, _mm256_cmpeq_epi32(g, mx));
        // Starts with blue's difference, r - g, then overwrites the green lanes and the red lanes
        // with theirs.
        __m256i num = _mm256_sub_epi32(r, g);
        num = _mm256_blendv_epi8(num, _mm256_sub_epi32(b, r), isGreen);
        num = _mm256_blendv_epi8(num, _mm256_sub_epi32(g, b), isRed);
        // A red pixel with more blue than green has a negative difference; six spreads bring its
        // hue into 300..359 instead of below 0.
        const __m256i redOffset = _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), num), _mm256_set1_epi32(6));
        const __m256i offset = _mm256_blendv_epi8(
            _mm256_blendv_epi8(_mm256_set1_epi32(4), _mm256_set1_epi32(2), isGreen), redOffset, isRed);
        // Greys would divide by 0, so their spread counts as 1. Their hue is replaced later
        // anyway.
        const __m256 df = _mm256_max_ps(_mm256_cvtepi32_ps(d), one);
        // For (100, 200, 50) the spread is 150, the difference -50 and the offset 2, so n is 60 x
        // (-50 + 300) = 15000 and the hue 15000 / 150 = 100.
        const __m256 n = _mm256_mul_ps(
            _mm256_add_ps(_mm256_cvtepi32_ps(num), _mm256_mul_ps(_mm256_cvtepi32_ps(offset), df)), _mm256_set1_ps(60.0f));
        const __m256 hf = _mm256_round_ps(_mm256_div_ps(n, df), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        // True where the quotient is a whole number; only those hues can be rounded down by the
        // doubles. Both sides are whole numbers of at most 91800, which a float holds exactly, so
        // testing for equality is sound.
        const __m256i exact = _mm256_castps_si256(_mm256_cmp_ps(_mm256_mul_ps(hf, df), n, _CMP_EQ_OQ));
        const __m256i h = _mm256_cvttps_epi32(hf);
        // Bit h of the table: word h / 32 from one of its two halves.
        const __m256i word = _mm256_srli_epi32(h, 5);
        // The permute uses just the low three bits of the index, so word 9 picks entry 1 of either
        // half, and the comparison with 7 then chooses the upper half.
        const __m256i bits = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(roundsLow, word),
                                                _mm256_permutevar8x32_epi32(roundsHigh, word),
                                                _mm256_cmpgt_epi32(word, _mm256_set1_epi32(7)));
        // Shifts the hue's bit to the bottom and keeps it only for whole quotients, which leaves 1
        // to subtract or 0.
        const __m256i down = _mm256_and_si256(
            _mm256_and_si256(_mm256_srlv_epi32(bits, _mm256_and_si256(h, _mm256_set1_epi32(31))), _mm256_set1_epi32(1)),
            exact);
        // Grey has hue -1, so h + 1 is 0 there.
        const __m256i grey = _mm256_cmpeq_epi32(d, _mm256_setzero_si256());
        const __m256i h1 = _mm256_andnot_si256(grey, _mm256_sub_epi32(_mm256_add_epi32(h, _mm256_set1_epi32(1)), down));
        // Continuing with hue 100: 101 x 255 / 361 is about 71.3, and adding 0.5 and truncating
        // gives 71.
        const __m256i code = _mm256_cvttps_epi32(
            _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(h1), _mm256_set1_ps(255.0f / 361.0f)), _mm256_set1_ps(0.5f)));
        // For the same pixel 255 x 150 / 200 = 191.25 gives saturation 191. Black has a maximum of
        // 0, which the lower bound of 1 keeps out of the division.
        const __m256i s = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(d), _mm256_set1_ps(255.0f)),
                                                            _mm256_max_ps(_mm256_cvtepi32_ps(mx), one)));
        // Packs alpha from the source, then hue code, saturation and maximum from high byte to
        // low, as hsvPixel does.
        const __m256i result = _mm256_or_si256(
            _mm256_or_si256(_mm256_and_si256(p, _mm256_set1_epi32(int(0xff000000u))), _mm256_slli_epi32(code, 16)),
            _mm256_or_si256(_mm256_slli_epi32(s, 8), mx));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), result);
    }
    return x;
}

// GCC 12 takes the intrinsics' undefined start values for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
// The same on sixteen pixels per step, with masks for the sectors and the whole table in one
// register.
__attribute__((target("avx512f"))) int hsvRowAvx512(const quint32* in, quint32* out, int width)
{
    const __m512i byte = _mm512_set1_epi32(0xff);
    const __m512i rounds = _mm512_load_si512(hueRoundsDown().bits);
    const __m512i wholeOne = _mm512_set1_epi32(1);
    const __m512 one = _mm512_set1_ps(1.0f);
    int x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m512i p = _mm512_loadu_si512(in + x);
        const __m512i r = _mm512_and_si512(_mm512_srli_epi32(p, 16), byte);
        const __m512i g = _mm512_and_si512(_mm512_srli_epi32(p, 8), byte);
        const __m512i b = _mm512_and_si512(p, byte);
        const __m512i mx = _mm512_max_epi32(_mm512_max_epi32(r, g), b);
        const __m512i d = _mm512_sub_epi32(mx, _mm512_min_epi32(_mm512_min_epi32(r, g), b));
        const __mmask16 isRed = _mm512_cmpeq_epi32_mask(r, mx);
        // The compare is limited to lanes that are not red, so a tie between red and green counts
        // as red.
        const __mmask16 isGreen = _mm512_mask_cmpeq_epi32_mask(__mmask16(~isRed), g, mx);
        __m512i num = _mm512_sub_epi32(r, g);
        num = _mm512_mask_sub_epi32(num, isGreen, b, r);
        num = _mm512_mask_sub_epi32(num, isRed, g, b);
        const __mmask16 redBelow = _mm512_mask_cmplt_epi32_mask(isRed, num, _mm512_setzero_si512());
        __m512 offset = _mm512_mask_blend_ps(isGreen, _mm512_set1_ps(4.0f), _mm512_set1_ps(2.0f));
        offset = _mm512_mask_blend_ps(isRed, offset, _mm512_setzero_ps());
        offset = _mm512_mask_blend_ps(redBelow, offset, _mm512_set1_ps(6.0f));
        const __m512 df = _mm512_max_ps(_mm512_cvtepi32_ps(d), one);
        // The fused multiply-add cannot change the result here, because the product and the sum
        // are whole numbers that a float holds exactly.
        const __m512 n = _mm512_mul_ps(_mm512_fmadd_ps(offset, df, _mm512_cvtepi32_ps(num)), _mm512_set1_ps(60.0f));
        const __m512 hf = _mm512_roundscale_ps(_mm512_div_ps(n, df), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        const __mmask16 exact = _mm512_cmpeq_ps_mask(_mm512_mul_ps(hf, df), n);
        const __m512i h = _mm512_cvttps_epi32(hf);
        // One permute over sixteen words reaches the whole table, so no choice between halves is
        // needed.
        const __m512i bits = _mm512_srlv_epi32(_mm512_permutexvar_epi32(_mm512_srli_epi32(h, 5), rounds),
                                               _mm512_and_si512(h, _mm512_set1_epi32(31)));
        // Tests the lowest bit, only in lanes with a whole quotient.
        const __mmask16 down = _mm512_mask_test_epi32_mask(exact, bits, wholeOne);
        __m512i h1 = _mm512_add_epi32(h, wholeOne);
        h1 = _mm512_mask_sub_epi32(h1, down, h1, wholeOne);
        // Grey (no spread) has hue -1, so h + 1 is 0 there.
        h1 = _mm512_maskz_mov_epi32(_mm512_test_epi32_mask(d, d), h1);
        const __m512i code = _mm512_cvttps_epi32(
            _mm512_fmadd_ps(_mm512_cvtepi32_ps(h1), _mm512_set1_ps(255.0f / 361.0f), _mm512_set1_ps(0.5f)));
        const __m512i s = _mm512_cvttps_epi32(_mm512_div_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(d), _mm512_set1_ps(255.0f)),
                                                            _mm512_max_ps(_mm512_cvtepi32_ps(mx), one)));
        // code << 16 | s << 8 | max, then the source's alpha beside them.
        const __m512i low = _mm512_ternarylogic_epi32(_mm512_slli_epi32(code, 16), _mm512_slli_epi32(s, 8), mx, 0xFE);
        const __m512i result = _mm512_ternarylogic_epi32(p, _mm512_set1_epi32(int(0xff000000u)), low, 0xEA);
        _mm512_storeu_si512(out + x, result);
    }
    return x;
}
#pragma GCC diagnostic pop

// Asks for the foundation subset alone, which is the target hsvRowAvx512 is compiled for.
bool hasAvx512()
{
    static const bool available = __builtin_cpu_supports("avx512f");
    return available;
}

bool hasAvx2()
{
    static const bool available = __builtin_cpu_supports("avx2");
    return available;
}
#endif

void LabTables::row(const quint32* in, float* out, int width) const
{
    int x = 0;
#if DMX_COLORSPACE_AVX2
    // x becomes the number of pixels already written. Without AVX2 it stays 0 and the loop below
    // converts the whole row.
    if (hasAvx2())
        x = labRowAvx2(*this, in, out, width);
#endif
    for (out += 3 * x; x < width; ++x, out += 3) {
        const quint32 p = in[x];
        lab((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, out);
    }
}

// The tables are built on the first call and shared read-only after that.
const LabTables& labTables()
{
    static const LabTables tables;
    return tables;
}

} // namespace

// Row entry point for callers without a request or band; out needs room for three floats per
// pixel.
void rgbRowToLab(const quint32* in, float* out, int width)
{
    labTables().row(in, out, width);
}

namespace {

// The scalar reference that the vector rows must match byte for byte, and the finisher of their
// leftover columns.
quint32 hsvPixel(quint32 p)
{
    int h, s, v;
    ColorUtil::rgbToHsv((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &h, &s, &v);
    // Hue -1 (grey) .. 359 spread over the byte; halves away from zero.
    const quint32 code = quint32(std::round(float(h + 1) / 361.0f * 255.0f));
    return (p & 0xff000000u) | (code << 16) | (quint32(s) << 8) | quint32(v);
}

} // namespace

// Tells whether a road is both built in and supported by this processor. Builds without the vector
// code offer Plain alone.
bool hsvRoadAvailable(HsvRoad road)
{
#if DMX_COLORSPACE_AVX2
    return road == HsvRoad::Plain || (road == HsvRoad::Avx2 && hasAvx2()) || (road == HsvRoad::Avx512 && hasAvx512());
#else
    return road == HsvRoad::Plain;
#endif
}

HsvRoad widestHsvRoad()
{
    // Tried from widest to narrowest, so the first hit is the widest one available.
    for (HsvRoad road : {HsvRoad::Avx512, HsvRoad::Avx2})
        if (hsvRoadAvailable(road))
            return road;
    return HsvRoad::Plain;
}

void rgbRowToHsv(const quint32* in, quint32* out, int width, HsvRoad road)
{
    // A road that this processor lacks leaves x at 0 and the scalar loop does the row. The bytes
    // are the same on each road, so the choice affects speed only.
    int x = 0;
#if DMX_COLORSPACE_AVX2
    if (road == HsvRoad::Avx512 && hasAvx512())
        x = hsvRowAvx512(in, out, width);
    else if (road == HsvRoad::Avx2 && hasAvx2())
        x = hsvRowAvx2(in, out, width);
#else
    Q_UNUSED(road);
#endif
    for (; x < width; ++x)
        out[x] = hsvPixel(in[x]);
}

// Fills "labTable" with three floats per source pixel. The destination image is not written.
void kernelRgb2LAB(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* lab = floatBuffer(band, "labTable");
    int start, end;
    if (!lab || !rows(req, band, false, &start, &end))
        return;
    const LabTables& tables = labTables();
    const int width = req->srcWidth;
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32*) {
        // Each row has its own place in the table, so bands with different rows do not write over
        // each other.
        tables.row(in, lab + qsizetype(y) * width * 3, width);
    });
}

void kernelLAB2Rgb(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* lab = floatBuffer(band, "labTable");
    int start, end;
    if (!lab || !rows(req, band, true, &start, &end))
        return;
    const int width = std::min(req->srcWidth, req->dstWidth);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32*) {
        // The stride is the source width even when a narrower destination shortens the loop; using
        // width here would shift the rows against each other.
        const float* l = lab + qsizetype(y) * req->srcWidth * 3;
        quint32* out = destinationRow(req, y);
        for (int x = 0; x < width; ++x, l += 3) {
            int r, g, b;
            ColorUtil::labToRgb(l[0], l[1], l[2], &r, &g, &b);
            out[x] = (in[x] & 0xff000000u) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
        }
    });
}

// Writes three planes one after another, Y, Cb and Cr, each with one float per source pixel.
// kernelYCC2Rgb finds them by the same plane size.
void kernelRgb2YCC(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* ycc = floatBuffer(band, "ycc");
    int start, end;
    if (!ycc || !rows(req, band, false, &start, &end))
        return;
    const int width = req->srcWidth;
    const qsizetype plane = qsizetype(width) * req->srcHeight;
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32*) {
        float* Y = ycc + qsizetype(y) * width;
        // The planes are a whole picture apart, so row y of Cb starts exactly one plane after row
        // y of Y.
        float* Cb = Y + plane;
        float* Cr = Cb + plane;
        for (int x = 0; x < width; ++x) {
            const quint32 p = in[x];
            // Channels are scaled to 0..1 and rounded to float before the weighting, which the
            // exact output values depend on.
            const double r = float(((p >> 16) & 0xff) / 255.0);
            const double g = float(((p >> 8) & 0xff) / 255.0);
            const double b = float((p & 0xff) / 255.0);
            Y[x] = float(0.299 * r + 0.587 * g + 0.114 * b);
            // The 0.5 centres the colour planes: for a grey of level v, 0.5 v - 0.5 v + 0.5 leaves
            // 0.5. kernelYCC2Rgb subtracts it again.
            Cb[x] = float(0.5 * b - (0.1687 * r + 0.3313 * g) + 0.5);
            Cr[x] = float(0.5 * r - 0.4187 * g - 0.0813 * b + 0.5);
        }
    });
}

namespace {

// The YUV rows are branch-free over plain arrays so they vectorise; the wider clone is picked
// at run time. Each gives the same values as ColorUtil's per-pixel forms.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define DMX_YUV_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DMX_YUV_CLONES
#endif

// Writes interleaved Y, U, V on the 0..255 scale, with U and V signed and near 0 for greys.
// __restrict promises the compiler that the two buffers do not overlap, which callers must ensure.
DMX_YUV_CLONES void yuv601Row(const quint32* __restrict in, float* __restrict out, int width)
{
    for (int x = 0; x < width; ++x) {
        const quint32 p = in[x];
        const double r = double((p >> 16) & 0xff), g = double((p >> 8) & 0xff), b = double(p & 0xff);
        out[3 * x] = float(0.299 * r + 0.587 * g + 0.114 * b);
        out[3 * x + 1] = float(0.436 * b - 0.14713 * r - 0.28886 * g);
        out[3 * x + 2] = float(0.615 * r - 0.51499 * g - 0.10001 * b);
    }
}

inline int byteBound(int v)
{
    return std::min(std::max(v, 0), 255);
}

// Integer conversion to limited-range YUV, stored as Y, Cb and Cr in the red, green and blue
// bytes. It is also the reference for yuvRowAvx2 and handles the columns that one leaves.
DMX_YUV_CLONES void yuvRowPlain(const quint32* in, quint32* out, int width, bool lumaOnly)
{
    const quint32 chromaMask = lumaOnly ? 0u : ~0u;
    for (int x = 0; x < width; ++x) {
        const quint32 p = in[x];
        const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
        // White gives 220 x 255 + 128 = 56228, shifted to 219, plus 16 = 235; black gives 16. The
        // 128 rounds to nearest before the shift.
        const quint32 Y = quint32(byteBound(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16));
        // The weights of each chroma sum to 0, so a grey pixel ends at exactly 128.
        const quint32 cb = quint32(byteBound(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128));
        const quint32 cr = quint32(byteBound(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128));
        // Luma only: Y in all three, chosen by masks rather than a branch.
        const quint32 u = (cb & chromaMask) | (Y & ~chromaMask);
        const quint32 v = (cr & chromaMask) | (Y & ~chromaMask);
        out[x] = (p & 0xff000000u) | (Y << 16) | (u << 8) | v;
    }
}

// Inverse of yuvRowPlain. The colours are capped at alpha, so the pixels stay valid as
// premultiplied ones.
DMX_YUV_CLONES void yuvToRgbRowPlain(const quint32* in, quint32* out, int width)
{
    for (int x = 0; x < width; ++x) {
        const quint32 p = in[x];
        const int y = int((p >> 16) & 0xff), cb = int((p >> 8) & 0xff), cr = int(p & 0xff);
        const int a = int(p >> 24);
        // The constant gathers the offsets and the rounding: -298 x 16 - 409 x 128 + 128 = -56992.
        // White, with y = 235 and cr = 128, gives 65390 >> 8 = 255. Green's and blue's constants
        // are built the same way.
        const int r = std::min(byteBound((298 * y + 409 * cr - 56992) >> 8), a);
        const int g = std::min(byteBound((298 * y - 100 * cb - 208 * cr + 34784) >> 8), a);
        const int b = std::min(byteBound((298 * y + 516 * cb - 70688) >> 8), a);
        out[x] = (p & 0xff000000u) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
    }
}

#if DMX_COLORSPACE_AVX2
// Pictures at least this many pixels are written past the cache (streaming stores): the
// destination would not stay cached anyway, and skipping its read halves the write traffic.
constexpr qsizetype kStreamingPixels = qsizetype(1) << 21;

// Pairs of 16-bit words (low, high) for _mm256_madd_epi16 over pixels split into 0x00ff00ff parts.
__attribute__((target("avx2"))) inline __m256i pairs(int low, int high)
{
    // The casts to 16 bits keep a negative factor's sign bits out of the other half. madd then
    // yields low x low + high x high in each pixel's 32-bit lane.
    return _mm256_set1_epi32(int((quint32(quint16(high)) << 16) | quint16(low)));
}

__attribute__((target("avx2"))) inline __m256i clampByte(__m256i v)
{
    return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}

// ((lo . br + hi . ga + half) >> 8) + offset, clamped to a byte.
__attribute__((target("avx2"))) inline __m256i yuvLevel(__m256i br, __m256i ga, __m256i lo, __m256i hi, __m256i half,
                                                       int offset)
{
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(_mm256_madd_epi16(br, lo), _mm256_madd_epi16(ga, hi)), half);
    // The shift must be arithmetic, since chroma sums can be negative and have to round down like
    // the plain row's >>.
    return clampByte(_mm256_add_epi32(_mm256_srai_epi32(sum, 8), _mm256_set1_epi32(offset)));
}

// (sum + offset) >> 8 clamped to a byte and to alpha.
__attribute__((target("avx2"))) inline __m256i rgbLevel(__m256i sum, int offset, __m256i alpha)
{
    // Clamps to a byte first and then to alpha, as the plain inverse does.
    return _mm256_min_epi32(clampByte(_mm256_srai_epi32(_mm256_add_epi32(sum, _mm256_set1_epi32(offset)), 8)), alpha);
}

__attribute__((target("avx2"))) inline void put(quint32* out, __m256i v, bool streaming)
{
    if (streaming)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(out), v);
    else
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
}

// Eight pixels at a time in the same integer arithmetic as the plain row; returns the pixels done.
__attribute__((target("avx2"))) int yuvRowAvx2(const quint32* in, quint32* out, int width, bool lumaOnly,
                                              bool streaming)
{
    int x = 0;
    if (streaming) {
        // Streaming stores need 32-byte aligned destinations.
        while (x < width && (reinterpret_cast<quintptr>(out + x) & 31))
            ++x;
        yuvRowPlain(in, out, x, lumaOnly);
    }
    const __m256i lowMask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
    // Each pair holds the factors for the low and high word of a lane: blue 25 and red 66, then
    // green 129 and alpha 0. The zero keeps alpha out of the sum.
    const __m256i yLow = pairs(25, 66), yHigh = pairs(129, 0);
    const __m256i uLow = pairs(112, -38), uHigh = pairs(-74, 0);
    const __m256i vLow = pairs(-18, 112), vHigh = pairs(-94, 0);
    const __m256i half = _mm256_set1_epi32(128);
    // With luma only, the mask selects Y for both chroma bytes, like the plain row's masks.
    const __m256i chromaMask = _mm256_set1_epi32(lumaOnly ? 0 : -1);
    for (; x + 8 <= width; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i br = _mm256_and_si256(p, lowMask);                         // b, r words
        const __m256i ga = _mm256_and_si256(_mm256_srli_epi32(p, 8), lowMask);   // g, a words
        const __m256i Y = yuvLevel(br, ga, yLow, yHigh, half, 16);
        const __m256i u = _mm256_blendv_epi8(Y, yuvLevel(br, ga, uLow, uHigh, half, 128), chromaMask);
        const __m256i v = _mm256_blendv_epi8(Y, yuvLevel(br, ga, vLow, vHigh, half, 128), chromaMask);
        const __m256i o = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(p, alphaMask), _mm256_slli_epi32(Y, 16)),
                                          _mm256_or_si256(_mm256_slli_epi32(u, 8), v));
        put(out + x, o, streaming);
    }
    return x;
}

__attribute__((target("avx2"))) int yuvToRgbRowAvx2(const quint32* in, quint32* out, int width, bool streaming)
{
    int x = 0;
    if (streaming) {
        // Same alignment lead-in as in yuvRowAvx2, converted by the plain inverse.
        while (x < width && (reinterpret_cast<quintptr>(out + x) & 31))
            ++x;
        yuvToRgbRowPlain(in, out, x);
    }
    const __m256i lowMask = _mm256_set1_epi32(0x00ff00ff);
    const __m256i alphaMask = _mm256_set1_epi32(int(0xff000000u));
    // Here the low word holds cr and the high word y, hence 409 before 298. Red needs no cb, so
    // one madd is enough.
    const __m256i rLow = pairs(409, 298);
    const __m256i gLow = pairs(-208, 298), gHigh = pairs(-100, 0);
    const __m256i bLow = pairs(0, 298), bHigh = pairs(516, 0);
    for (; x + 8 <= width; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + x));
        const __m256i vy = _mm256_and_si256(p, lowMask);                         // cr, y words
        const __m256i ua = _mm256_and_si256(_mm256_srli_epi32(p, 8), lowMask);   // cb, a words
        const __m256i a = _mm256_srli_epi32(p, 24);
        // The offsets are those of yuvToRgbRowPlain and have to change together with them.
        const __m256i r = rgbLevel(_mm256_madd_epi16(vy, rLow), -56992, a);
        const __m256i g = rgbLevel(_mm256_add_epi32(_mm256_madd_epi16(vy, gLow), _mm256_madd_epi16(ua, gHigh)), 34784, a);
        const __m256i b = rgbLevel(_mm256_add_epi32(_mm256_madd_epi16(vy, bLow), _mm256_madd_epi16(ua, bHigh)), -70688, a);
        const __m256i o = _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(p, alphaMask), _mm256_slli_epi32(r, 16)),
                                          _mm256_or_si256(_mm256_slli_epi32(g, 8), b));
        put(out + x, o, streaming);
    }
    return x;
}
#endif

bool streamingRows(const FilterThreadWorkerReq* req)
{
#if DMX_COLORSPACE_AVX2
    // Decided by the whole destination, not the band, so all bands of a picture take the same
    // path. The 64-bit product cannot overflow as an int one could.
    return qsizetype(req->dstWidth) * req->dstHeight >= kStreamingPixels;
#else
    Q_UNUSED(req);
    return false;
#endif
}

void yuvRow(const quint32* in, quint32* out, int width, bool lumaOnly, bool streaming)
{
    int x = 0;
#if DMX_COLORSPACE_AVX2
    if (hasAvx2())
        x = yuvRowAvx2(in, out, width, lumaOnly, streaming);
#else
    Q_UNUSED(streaming);
#endif
    // Finishes the columns the vector row left over, or does the whole row when AVX2 is absent.
    yuvRowPlain(in + x, out + x, width - x, lumaOnly);
}

void yuvToRgbRow(const quint32* in, quint32* out, int width, bool streaming)
{
    int x = 0;
#if DMX_COLORSPACE_AVX2
    if (hasAvx2())
        x = yuvToRgbRowAvx2(in, out, width, streaming);
#else
    Q_UNUSED(streaming);
#endif
    // With x still 0 this converts the whole row, otherwise just the last few pixels.
    yuvToRgbRowPlain(in + x, out + x, width - x);
}

// Streaming stores are weakly ordered: fence them before the band reports done.
void fenceStreaming(bool streaming)
{
#if DMX_COLORSPACE_AVX2
    if (streaming)
        _mm_sfence();
#else
    Q_UNUSED(streaming);
#endif
}

} // namespace

// Fills the "yuv" buffer with interleaved float triples, in the layout kernelYUV6012Rgb reads
// back. The destination image is not written.
void kernelRgb2YUV601(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    float* yuv = floatBuffer(band, "yuv");
    int start, end;
    if (!yuv || !rows(req, band, false, &start, &end))
        return;
    const int width = req->srcWidth;
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32*) {
        yuv601Row(in, yuv + qsizetype(y) * width * 3, width);
    });
}

// Converts to packed integer YUV inside the destination image; "yonly" repeats the luma in all
// three colour bytes instead.
void kernelRgb2YUV(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    const bool lumaOnly = band.value(QStringLiteral("yonly")).toBool();
    const int width = std::min(req->srcWidth, req->dstWidth);
    const bool streaming = streamingRows(req);
    KernelRows::forEachSharedRow(req, start, end, std::min(req->srcHeight, req->dstHeight), worker,
                                 [&](int y, const quint32* in, quint32*) {
                                     yuvRow(in, destinationRow(req, y), width, lumaOnly, streaming);
                                 });
    // Comes after the last row, since the fence covers only stores issued before it.
    fenceStreaming(streaming);
}

// Converts to packed HSV, or with "vonly" to a grey picture.
void kernelRgb2HSV(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    const bool valueOnly = band.value(QStringLiteral("vonly")).toBool();
    const int width = std::min(req->srcWidth, req->dstWidth);
    // Chosen once per call, so the rows do not repeat the processor tests in widestHsvRoad.
    const HsvRoad road = widestHsvRoad();
    KernelRows::forEachSharedRow(req, start, end, std::min(req->srcHeight, req->dstHeight), worker,
                                 [&](int y, const quint32* in, quint32*) {
        quint32* out = destinationRow(req, y);
        if (valueOnly) {
            for (int x = 0; x < width; ++x) {
                const quint32 p = in[x];
                // This is ColorUtil's luminance, not the maximum channel that the full conversion
                // stores as value.
                const quint32 v = quint32(ColorUtil::luminance((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff));
                out[x] = (p & 0xff000000u) | (v << 16) | (v << 8) | v;
            }
            // Leaves the lambda, so it ends this row only and the next rows still run.
            return;
        }
        rgbRowToHsv(in, out, width, road);
    });
}

namespace {

// Rounds half away from zero into 0..255; NaN from a damaged buffer reads as 0.
inline int roundedLevel(double v)
{
    // The upper bound is tested before the conversion too, so an infinite or huge value gives 255
    // and never reaches the int cast. 254.4 gives 254.
    if (!(v > 0.0))
        return 0;
    return v >= 254.5 ? 255 : int(v + 0.5);
}

// Joins new colours to the source's alpha and caps them at it: alpha 100 turns a red of 180 into
// 100. The colours must not be negative.
inline quint32 withSourceAlpha(quint32 source, int r, int g, int b)
{
    const int a = int(source >> 24);
    return (source & 0xff000000u) | (quint32(std::min(r, a)) << 16) | (quint32(std::min(g, a)) << 8) |
           quint32(std::min(b, a));
}

} // namespace

void kernelYCC2Rgb(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* ycc = floatBuffer(band, "ycc");
    int start, end;
    if (!ycc || !rows(req, band, true, &start, &end))
        return;
    const int width = std::min(req->srcWidth, req->dstWidth);
    // Must equal the plane size in kernelRgb2YCC, hence the source's size and not the
    // destination's.
    const qsizetype plane = qsizetype(req->srcWidth) * req->srcHeight;
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32*) {
        const float* Y = ycc + qsizetype(y) * req->srcWidth;
        const float* Cb = Y + plane;
        const float* Cr = Cb + plane;
        quint32* out = destinationRow(req, y);
        for (int x = 0; x < width; ++x) {
            // Removes the 0.5 that centred the colour planes, so a grey has both at 0 and all
            // three channels equal Y.
            const double l = Y[x], cb = double(Cb[x]) - 0.5, cr = double(Cr[x]) - 0.5;
            // The sum is rounded to float before scaling to 0..255. Leaving that out could tip a
            // value lying near a half to the other level.
            const int r = roundedLevel(double(float(l + 1.402 * cr)) * 255.0);
            const int g = roundedLevel(double(float(l - 0.34414 * cb - 0.71414 * cr)) * 255.0);
            const int b = roundedLevel(double(float(l + 1.772 * cb)) * 255.0);
            out[x] = withSourceAlpha(in[x], r, g, b);
        }
    });
}

// Reads Y, Cb and Cr from the source image's colour bytes, as kernelRgb2YUV stored them without
// "yonly".
void kernelYUV2Rgb(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rows(req, band, true, &start, &end))
        return;
    const int width = std::min(req->srcWidth, req->dstWidth);
    const bool streaming = streamingRows(req);
    KernelRows::forEachSharedRow(req, start, end, std::min(req->srcHeight, req->dstHeight), worker,
                                 [&](int y, const quint32* in, quint32*) {
                                     yuvToRgbRow(in, destinationRow(req, y), width, streaming);
                                 });
    // Needed for the same reason as in kernelRgb2YUV: the rows may have been written with
    // streaming stores.
    fenceStreaming(streaming);
}

void kernelYUV6012Rgb(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const float* yuv = floatBuffer(band, "yuv");
    int start, end;
    if (!yuv || !rows(req, band, true, &start, &end))
        return;
    const int width = std::min(req->srcWidth, req->dstWidth);
    KernelRows::forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32*) {
        // Rows start source-width triples apart, while the loop may stop earlier at a narrower
        // destination.
        const float* t = yuv + qsizetype(y) * req->srcWidth * 3;
        quint32* out = destinationRow(req, y);
        for (int x = 0; x < width; ++x, t += 3) {
            int r, g, b;
            ColorUtil::yuvFloatToRgb(t[0], t[1], t[2], &r, &g, &b);
            // The buffer holds no alpha, so it is taken from the source image, which must still be
            // the picture the buffer was made from.
            out[x] = withSourceAlpha(in[x], r, g, b);
        }
    });
}
