#include "raw/kernels/TranslineKernels.h"

#include "raw/FloatRowTable.h"
#include "raw/image/Imagefloat.h"
#include "imageworker/RowRuns.h"

#include <algorithm>
#include <cmath>
#include <vector>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

// Hot loops get a clone for wider vector units, chosen at run time.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__)
#define DMX_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DMX_VECTOR_CLONES
#endif

namespace {

using namespace RawKernelArgs;

// Pixels of a run with some channel above the threshold (not-a-number is not above).
DMX_VECTOR_CLONES int countAbove(const float* r, const float* g, const float* b, int n, float threshold)
{
    int count = 0;
    for (int j = 0; j < n; ++j)
        count += int(r[j] > threshold) | int(g[j] > threshold) | int(b[j] > threshold);
    return count;
}

constexpr float kSqrt3 = 1.7320508f;
constexpr float kHalfSqrt3 = 0.8660254f;

// Sets red, green and blue from lightness L, hue H and chroma C (step 6 of the blend).
inline void fromLhc(float L, float H, double C, float& r, float& g, float& b)
{
    r = float(C / 3.464101615 + (double(L) - double(H) / 6.0));
    g = float((double(L) - double(H) / 6.0) - C / 3.464101615);
    b = float(double(L) + double(H) / 3.0);
}

struct Transline {
    int W = 0, H = 0, sx1 = 0, sy1 = 0, skip = 1, maxx = 0, maxy = 0, tran = 0, fw = 0, start = 0, end = 0;
    float rm = 0, gm = 0, bm = 0;
    float hlmax[3] = {65535.f, 65535.f, 65535.f};
    bool doclip = false, fuji = false, d1x = false, odd = false;
    Imagefloat* image = nullptr;
};

bool translineArgs(const QVariantMap& p, Transline* t)
{
    t->W = integer(p, "imwidth");
    t->H = integer(p, "imheight");
    t->sx1 = integer(p, "sx1");
    t->sy1 = integer(p, "sy1");
    t->skip = integer(p, "skip");
    t->maxx = integer(p, "maxx");
    t->maxy = integer(p, "maxy");
    t->rm = real(p, "rm");
    t->gm = real(p, "gm");
    t->bm = real(p, "bm");
    t->doclip = flag(p, "doclip");
    t->tran = integer(p, "tran") & 3;
    t->fuji = flag(p, "fuji");
    t->fw = integer(p, "fw");
    t->d1x = flag(p, "d1x");
    t->odd = integer(p, "d1xHeightOdd") != 0;
    t->image = pointer<Imagefloat>(p, "image");
    if (const float* hl = pointer<const float>(p, "hlmax"))
        std::copy(hl, hl + 3, t->hlmax);
    t->start = integer(p, "startN");
    t->end = integer(p, "endN");
    if (t->d1x) {
        // Lines read what earlier lines wrote: the first band does them all, in order.
        if (t->start != 0)
            return false;
        t->end = t->H;
    }
    if (!t->image || t->image->isNull() || t->W <= 0 || t->H <= 0 || t->skip <= 0)
        return false;
    // The kernels trust their sizes elsewhere; an output too small for the plain placement
    // would be written past.
    if (!t->fuji && !t->d1x) {
        const bool turned = t->tran & 1;
        if (t->image->width < (turned ? t->H : t->W) || t->image->height < (turned ? t->W : t->H))
            return false;
    }
    return true;
}

// Steps 4 to 8 for one line held in the scratch lines.
void finishLine(const Transline& t, int ix, float* red, float* green, float* blue)
{
    RawKernels::blendClippedHighlights(red, green, blue, t.W, 65535.f, t.hlmax);
    const float* lines[3] = {red, green, blue};
    if (t.d1x) {
        RawKernels::placeLineDoubledRows(lines, ix, *t.image, t.tran, t.W, t.H, t.odd, t.doclip);
    } else if (t.fuji) {
        RawKernels::placeLineRotatedSensor(lines, ix, *t.image, t.tran, t.H, t.fw);
    } else {
        RawKernels::placeLinePlane(red, t.image->r, t.tran, ix, t.W, t.H);
        RawKernels::placeLinePlane(green, t.image->g, t.tran, ix, t.W, t.H);
        RawKernels::placeLinePlane(blue, t.image->b, t.tran, ix, t.W, t.H);
    }
}

inline float gained(float sum, float gain, bool clip)
{
    float v = sum * gain;
    if (clip) {
        if (v > 65535.f)
            v = 65535.f;
        if (!(v > 0.f))
            v = 0.f;
    }
    return v;
}

// The output lines of the band: clampColumn(jx) pulls a block back inside the source and
// blockSums(sy, jx, sums) adds up its red, green and blue. fastLine(sy, plane, out) may fill a
// leading run of one plane's line itself and returns how many pixels it filled.
// With `share`, the lines of the whole request are taken in runs as the band asks for them.
struct Share {
    std::atomic<int>* taken = nullptr;
    int first = 0, end = 0, bands = 1;
};

template <typename ClampColumn, typename BlockSums, typename FastLine>
void translineRows(const Transline& t, const Share& share, ClampColumn clampColumn, BlockSums blockSums,
                   FastLine fastLine)
{
    // Lines are worked a few at a time, one plane after the other, so each plane's source rows
    // are read as long runs. Upright lines are written where they land, past the caches (the
    // picture is read again only by the next stage), and the rare line with a highlight is
    // blended there.
    constexpr int kLines = 8;
    const bool inPlace = t.tran == 0 && !t.fuji && !t.d1x;
    const float threshold = 0.95f * 65535.f;
    std::vector<float> scratch;
    try {
        scratch.resize(inPlace ? 0 : size_t(t.W) * 3 * kLines);
    } catch (const std::bad_alloc&) {
        return;
    }
    const auto lineOf = [&](int ix, int l, int k) {
        if (inPlace)
            return (k == 0 ? t.image->r : k == 1 ? t.image->g : t.image->b)[ix];
        return scratch.data() + (size_t(l) * 3 + size_t(k)) * size_t(t.W);
    };
    const auto lines = [&](int from, int to) {
        for (int at = from; at < to; at += kLines) {
            const int n = std::min(kLines, to - at);
            int done[kLines];
            float peak[kLines];
            std::fill(peak, peak + kLines, 0.f);
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < n; ++l) {
                    const int sy = std::min(t.sy1 + t.skip * (at + l), t.maxy - t.skip);
                    done[l] = fastLine(sy, k, lineOf(at + l, l, k), inPlace, &peak[l]);
                }
            for (int l = 0; l < n; ++l) {
                const int ix = at + l;
                float* red = lineOf(ix, l, 0);
                float* green = lineOf(ix, l, 1);
                float* blue = lineOf(ix, l, 2);
                const int sy = std::min(t.sy1 + t.skip * ix, t.maxy - t.skip);
                int jx = t.sx1 + (done[l] > 0 ? (done[l] - 1) * t.skip : 0);
                for (int j = done[l]; j < t.W; ++j) {
                    if (j > 0)
                        jx += t.skip;
                    jx = clampColumn(jx);
                    float s[3] = {0.f, 0.f, 0.f};
                    blockSums(sy, jx, s);
                    red[j] = gained(s[0], t.rm, t.doclip);
                    green[j] = gained(s[1], t.gm, t.doclip);
                    blue[j] = gained(s[2], t.bm, t.doclip);
                    peak[l] = std::max({peak[l], red[j], green[j], blue[j]});
                }
                if (!inPlace)
                    finishLine(t, ix, red, green, blue);
                else if (!(peak[l] <= threshold))
                    RawKernels::blendClippedHighlights(red, green, blue, t.W, 65535.f, t.hlmax);
            }
        }
    };
    // Doubled rows read lines written before them and stay in the one band.
    if (!share.taken || t.d1x) {
        lines(t.start, t.end);
        return;
    }
    // A line costs little: runs of a few lines (a sixteenth of a band's share to begin with)
    // keep the bands finishing together, and a band held up by other work on a busy machine
    // holds up only the short run it has taken.
    constexpr int kShortestRun = 8, kRunsPerBand = 16;
    ThreadUtil::takeRuns(*share.taken, share.end - share.first, share.bands * kRunsPerBand, kShortestRun,
                         [&](int at, int n) { lines(share.first + at, share.first + at + n); });
}

// Single samples gained as gained() does, for whole pictures.
DMX_VECTOR_CLONES void singleBlocks(const float* __restrict a, int n, float gain, bool clip, float* __restrict out,
                                    float* peak)
{
    float most = *peak;
    for (int j = 0; j < n; ++j) {
        float v = (0.f + a[j]) * gain;
        if (clip) {
            v = v > 65535.f ? 65535.f : v;
            v = v > 0.f ? v : 0.f;
        }
        most = v > most ? v : most;
        out[j] = v;
    }
    *peak = most;
}

#if defined(__GNUC__) && defined(__x86_64__)
// Eight blocks at a time: the even and odd columns are split within each 128-bit half and put
// back in order once, after the same additions as the plain loop.
__attribute__((target("avx2"))) int pairBlocksAvx2(const float* a, const float* b, int n, float gain, bool clip,
                                                   float* out, bool stream, float* peak)
{
    const __m256 zero = _mm256_setzero_ps(), g = _mm256_set1_ps(gain), top = _mm256_set1_ps(65535.f);
    // Streamed lines go past the caches in 16-byte pieces.
    stream = stream && (reinterpret_cast<quintptr>(out) & 15) == 0;
    __m256 most = _mm256_set1_ps(*peak);
    // The source rows are asked for 4 KB ahead: the hardware's own prefetch stops at each
    // 4 KB page, and waiting there took a quarter of the time. The address may lie past the
    // rows (the next line's, or nothing); a prefetch never faults.
    constexpr quintptr kAhead = 4096;
    const auto ahead = [](const float* p) { return reinterpret_cast<const char*>(reinterpret_cast<quintptr>(p) + kAhead); };
    int j = 0;
    for (; j + 8 <= n; j += 8) {
        _mm_prefetch(ahead(a + 2 * j), _MM_HINT_T0);
        _mm_prefetch(ahead(b + 2 * j), _MM_HINT_T0);
        const __m256 a0 = _mm256_loadu_ps(a + 2 * j), a1 = _mm256_loadu_ps(a + 2 * j + 8);
        const __m256 b0 = _mm256_loadu_ps(b + 2 * j), b1 = _mm256_loadu_ps(b + 2 * j + 8);
        __m256 s = _mm256_add_ps(zero, _mm256_shuffle_ps(a0, a1, 0x88));
        s = _mm256_add_ps(s, _mm256_shuffle_ps(a0, a1, 0xdd));
        s = _mm256_add_ps(s, _mm256_shuffle_ps(b0, b1, 0x88));
        s = _mm256_add_ps(s, _mm256_shuffle_ps(b0, b1, 0xdd));
        __m256 v = _mm256_mul_ps(s, g);
        if (clip) {
            // min(top, v) keeps v when v is not a number; max(v, 0) then makes it 0.
            v = _mm256_min_ps(top, v);
            v = _mm256_max_ps(v, zero);
        }
        v = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), 0xd8));
        // Not-a-number never raises the peak, as it never passes the highlight test.
        most = _mm256_max_ps(v, most);
        if (stream) {
            _mm_stream_ps(out + j, _mm256_castps256_ps128(v));
            _mm_stream_ps(out + j + 4, _mm256_extractf128_ps(v, 1));
        } else {
            _mm256_storeu_ps(out + j, v);
        }
    }
    float lanes[8];
    _mm256_storeu_ps(lanes, most);
    for (float v : lanes)
        *peak = v > *peak ? v : *peak;
    if (stream)
        _mm_sfence();
    return j;
}
#endif

// The 2 x 2 blocks of two source rows, added in the order of the general loop and gained as
// gained() does, so both roads give the same bits.
DMX_VECTOR_CLONES void pairBlocks(const float* __restrict a, const float* __restrict b, int n, float gain, bool clip,
                                  float* __restrict out, bool stream, float* peak)
{
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        const int done = pairBlocksAvx2(a, b, n, gain, clip, out, stream, peak);
        a += 2 * done;
        b += 2 * done;
        out += done;
        n -= done;
    }
#else
    Q_UNUSED(stream);
#endif
    float most = *peak;
    for (int j = 0; j < n; ++j) {
        float s = 0.f + a[2 * j];
        s += a[2 * j + 1];
        s += b[2 * j];
        s += b[2 * j + 1];
        float v = s * gain;
        if (clip) {
            v = v > 65535.f ? 65535.f : v;
            v = v > 0.f ? v : 0.f;
        }
        most = v > most ? v : most;
        out[j] = v;
    }
    *peak = most;
}

} // namespace

namespace RawKernels {

void translineOneColor(const QVariantMap& band, QMutex*)
{
    translineOneColorTake(band, nullptr, 0, 0, 1);
}

void translineOneColorTake(const QVariantMap& band, std::atomic<int>* taken, int first, int end, int bands)
{
    Transline t;
    const float* planes[3] = {pointer<const float>(band, "red"), pointer<const float>(band, "green"),
                              pointer<const float>(band, "blue")};
    if (!translineArgs(band, &t) || !planes[0] || !planes[1] || !planes[2])
        return;
    const size_t width = size_t(integer(band, "width"));
    const int skip = t.skip, right = t.maxx - t.skip;
    // Whole pictures and halved ones (the quick road) run the blocks that need no clamping at once.
    const int unclamped = (skip == 1 || skip == 2) && t.sx1 >= 0 && right >= t.sx1
            ? std::min(t.W, (right - t.sx1) / skip + 1)
            : 0;
    const float gains[3] = {t.rm, t.gm, t.bm};
    translineRows(
            t, Share{taken, first, end, bands}, [right](int jx) { return std::min(jx, right); },
            [&](int sy, int jx, float* s) {
                for (int r = sy; r < sy + skip; ++r) {
                    const size_t row = size_t(r) * width;
                    for (int k = 0; k < 3; ++k) {
                        const float* p = planes[k] + row;
                        for (int col = jx; col < jx + skip; ++col)
                            s[k] += p[col];
                    }
                }
            },
            [&](int sy, int k, float* out, bool stream, float* peak) {
                if (unclamped <= 0 || sy < 0)
                    return 0;
                const float* a = planes[k] + size_t(sy) * width + size_t(t.sx1);
                if (skip == 1)
                    singleBlocks(a, unclamped, gains[k], t.doclip, out, peak);
                else
                    pairBlocks(a, a + width, unclamped, gains[k], t.doclip, out, stream, peak);
                return unclamped;
            });
}

void translineThreeColor(const QVariantMap& band, QMutex*)
{
    Transline t;
    const FloatRowTable* raw = pointer<const FloatRowTable>(band, "rawData");
    if (!translineArgs(band, &t) || !raw || raw->isNull())
        return;
    const int skip = t.skip, right = t.maxx - t.skip;
    translineRows(t, Share{}, [right](int jx) { return jx > right ? right - 1 : jx; },
                  [&](int sy, int jx, float* s) {
                      for (int r = sy; r < sy + skip; ++r) {
                          const float* row = raw->row(r);
                          for (int col = jx; col < jx + skip; ++col) {
                              s[0] += row[3 * col];
                              s[1] += row[3 * col + 1];
                              s[2] += row[3 * col + 2];
                          }
                      }
                  },
                  [](int, int, float*, bool, float*) { return 0; });
}

void blendClippedHighlights(float* red, float* green, float* blue, int width, float maxval, const float* hlmax)
{
    const float minpt = std::min({hlmax[0], hlmax[1], hlmax[2]});
    const float maxave = (hlmax[0] + hlmax[1] + hlmax[2]) / 3.f;
    float clip[3];
    for (int c = 0; c < 3; ++c)
        clip[c] = hlmax[c] < maxave ? hlmax[c] : maxave;
    const float fixpt = 0.5f * minpt;
    const float desatpt = 0.5f * maxave + 0.5f * maxval;
    const float threshold = 0.95f * maxval;
    // Most runs hold no highlight at all and are passed over whole.
    constexpr int kRun = 64;
    for (int j = 0; j < width; ++j) {
        if (j % kRun == 0) {
            const int n = std::min(kRun, width - j);
            if (countAbove(red + j, green + j, blue + j, n, threshold) == 0) {
                j += n - 1;
                continue;
            }
        }
        float v[3] = {red[j], green[j], blue[j]};
        if (!(v[0] > threshold || v[1] > threshold || v[2] > threshold))
            continue;
        const float lratio = std::min(v[0], clip[0]) + std::min(v[1], clip[1]) + std::min(v[2], clip[2]);
        float cam1[3];
        for (int c = 0; c < 3; ++c)
            cam1[c] = std::min(v[c], maxval);
        float lab0[3] = {v[0] + v[1] + v[2], kSqrt3 * v[0] - kSqrt3 * v[1], -v[0] - v[1] + 2.f * v[2]};
        const float lab1[3] = {cam1[0] + cam1[1] + cam1[2], kSqrt3 * cam1[0] - kSqrt3 * cam1[1],
                               -cam1[0] - cam1[1] + 2.f * cam1[2]};
        const float s0 = lab0[1] * lab0[1] + lab0[2] * lab0[2];
        const float s1 = lab1[1] * lab1[1] + lab1[2] * lab1[2];
        // A grey pixel has no chroma: 0 / 0 here, and the not-a-number below takes maxave.
        const float chratio = std::sqrt(s1 / s0);
        lab0[1] *= chratio;
        lab0[2] *= chratio;
        const float est[3] = {(lab0[0] + kHalfSqrt3 * lab0[1] - 0.5f * lab0[2]) / 3.f,
                              (lab0[0] - kHalfSqrt3 * lab0[1] - 0.5f * lab0[2]) / 3.f,
                              (lab0[0] + lab0[2]) / 3.f};
        for (int c = 0; c < 3; ++c) {
            if (v[c] > fixpt) {
                float f = (std::min(clip[c], v[c]) - fixpt) / (clip[c] - fixpt);
                f *= f;
                float n = (1.f - f) * v[c] + f * est[c];
                n = n < maxave ? n : maxave;
                v[c] = std::isnan(n) ? maxave : n;
            }
        }
        float r = v[0], g = v[1], b = v[2];
        const float S = g + r + b;
        // A pixel summing to nothing keeps no lightness to restore.
        const float k = S != 0.f && std::isfinite(lratio / S) ? lratio / S : 0.f;
        const float L = S / 3.f;
        const float Hh = (2.f * b - r - g) * k;
        const double C = double((r - g) * k) * 1.732050808;
        fromLhc(L, Hh, C, r, g, b);
        const float L2 = (r + g + b) / 3.f;
        if (L2 > desatpt) {
            float k2 = (maxave - L2) / (maxave - desatpt);
            k2 = k2 > 0.f ? k2 : 0.f;
            const float H2 = (2.f * b - r - g) * k2;
            const double C2 = double((r - g) * k2) * 1.732050808;
            fromLhc(L2, H2, C2, r, g, b);
        }
        red[j] = r;
        green[j] = g;
        blue[j] = b;
    }
}

void placeLinePlane(const float* line, const PlanarRows& plane, int tran, int i, int width, int height)
{
    switch (tran & 3) {
    case 0: std::copy(line, line + width, plane[i]); break;
    case 1:
        for (int j = 0; j < width; ++j)
            plane(j, height - 1 - i) = line[j];
        break;
    case 2: {
        float* row = plane[height - 1 - i];
        for (int j = 0; j < width; ++j)
            row[width - 1 - j] = line[j];
        break;
    }
    default:
        for (int j = 0; j < width; ++j)
            plane(width - 1 - j, i) = line[j];
        break;
    }
}

void placeLineRotatedSensor(const float* const* lines, int i, Imagefloat& image, int tran, int height, int fw)
{
    const int OW = image.width, OH = image.height;
    const int start = std::abs(fw - i);
    const int end = std::min(2 * height - fw - i, fw + i) + 1;
    const PlanarRows* planes[3] = {&image.r, &image.g, &image.b};
    for (int j = start; j < end; ++j) {
        const int y = i + j - fw, x = fw - i + j;
        int row, col;
        switch (tran & 3) {
        case 0:
            if (x < 0 || x >= OW || y < 0 || y >= OH)
                continue;
            row = y, col = x;
            break;
        case 1:
            if (x < 0 || x >= OH || y < 0 || y >= OW)
                continue;
            row = x, col = OW - 1 - y;
            break;
        case 2:
            if (x < 0 || x >= OW || y < 0 || y >= OH)
                continue;
            row = OH - 1 - y, col = OW - 1 - x;
            break;
        default:
            if (x < 0 || x >= OH || y < 0 || y >= OW)
                continue;
            row = OH - 1 - x, col = y;
            break;
        }
        for (int c = 0; c < 3; ++c)
            (*planes[c])(row, col) = lines[c][j];
    }
}

void placeLineDoubledRows(const float* const* lines, int i, Imagefloat& image, int tran, int width, int height,
                          bool odd, bool clip)
{
    tran &= 3;
    const bool turned = tran & 1;
    // Lines along the doubled axis that the picture holds; with fewer than three lines the
    // interpolations reach outside, and those reads and writes are dropped.
    const int extent = std::min(2 * height + (odd ? 1 : 0), turned ? image.width : image.height);
    const int across = std::min(width, turned ? image.height : image.width);
    const PlanarRows* planes[3] = {&image.r, &image.g, &image.b};
    const auto half = [](float a, float b) { return (a + b) * 0.5f; };
    const auto cubic = [clip](float a, float b, float c, float d) {
        float v = std::max(0.f, (b + c) * 0.5625f - (a + d) * 0.0625f);
        return clip ? std::min(v, 65535.f) : v;
    };
    for (int c = 0; c < 3; ++c) {
        const PlanarRows& P = *planes[c];
        const float* line = lines[c];
        for (int j = 0; j < across; ++j) {
            const float v = line[j];
            const auto at = [&](int k) -> float* {
                if (k < 0 || k >= extent)
                    return nullptr;
                switch (tran) {
                case 0: return &P(k, j);
                case 1: return &P(j, k);
                case 2: return &P(k, width - 1 - j);
                default: return &P(width - 1 - j, k);
                }
            };
            const auto L = [&](int k) {
                const float* p = at(k);
                return p ? *p : v;
            };
            const auto set = [&](int k, float value) {
                if (float* p = at(k))
                    *p = value;
            };
            switch (tran) {
            case 0:
                set(2 * i, v);
                if (i == 1 || i == 2)
                    set(2 * i - 1, half(L(2 * i - 2), v));
                else if (i >= 3 && i < height)
                    set(2 * i - 3, cubic(L(2 * i - 6), L(2 * i - 4), L(2 * i - 2), v));
                if (i == height - 1) {
                    set(2 * i - 1, cubic(L(2 * i - 4), L(2 * i - 2), L(2 * i), v));
                    set(2 * i + 1, half(L(2 * i - 1), v));
                    if (odd)
                        set(2 * i + 2, half(L(2 * i - 2), v));
                }
                break;
            case 1: {
                if (i == 0)
                    set(2 * height - 1, v);
                set(2 * (height - 1 - i), v);
                const int k = 2 * (height - i);
                if (i == 1 || i == 2) {
                    set(k - 1, half(L(k), v));
                    if (odd && i == 2)
                        set(2 * height, half(L(2 * height - 2), v));
                } else if (i == height - 1) {
                    set(1, half(v, L(2)));
                    set(3, half(v, L(4)));
                } else if (i > 2 && i < height - 1) {
                    set(k + 1, cubic(L(k + 4), L(k + 2), L(k), v));
                }
                break;
            }
            case 2: {
                set(2 * (height - 1 - i), v);
                const int k = 2 * (height - i);
                if (i == 0) {
                    set(2 * height - 1, v);
                } else if (i == 1 || i == 2) {
                    set(k - 1, half(v, L(k)));
                    if (odd && i == 2)
                        set(2 * height, half(v, L(2 * height - 2)));
                } else if (i == height - 1 || i == height - 2) {
                    set(k - 1, half(v, L(k)));
                    set(k + 1, half(v, L(k + 2)));
                } else if (i > 2 && i < height - 1) {
                    set(k + 1, cubic(L(k + 4), L(k + 2), L(k), v));
                }
                break;
            }
            default:
                if (i == 0) {
                    set(0, v);
                } else if (i == 1 || i == 2) {
                    set(2 * i, v);
                    set(2 * i - 1, half(L(2 * i - 2), v));
                } else if (i < height) {
                    set(2 * i - 3, cubic(L(2 * i - 6), L(2 * i - 4), L(2 * i - 2), v));
                    set(2 * i, v);
                }
                if (i == height - 1) {
                    set(2 * i - 1, cubic(L(2 * i - 4), L(2 * i - 2), L(2 * i), v));
                    set(2 * i + 1, half(v, L(2 * i - 1)));
                    if (odd)
                        set(2 * i + 2, half(L(2 * i - 2), v));
                }
                break;
            }
        }
    }
}

} // namespace RawKernels
