/*
 * Takes a working-space picture to Lab through exposure, shadow, tone and colour steps, and also
 * multiplies a picture by a 3x3 matrix in place. kernelRgbProc copies each tile into a per-thread
 * buffer, changes it there and writes the Lab rows from it. Before the first tile it works out
 * which steps can be left out; a neutral development goes through row helpers that take eight
 * pixels at a time with AVX2, and their scalar forms must give the same results. The histogram,
 * which bands share, is merged once at the end under the request's mutex.
 */
#include "raw/kernels/RgbProcKernels.h"

#include "imageworker/AlignedWorkBuffer.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "raw/color/Color.h"
#include "raw/color/ICCStore.h"
#include "raw/image/Imagefloat.h"
#include "raw/image/LabImage.h"
#include "raw/kernels/KernelParameters.h"
#include "raw/kernels/SampleRange.h"
#include "raw/kernels/ToneCurveModes.h"
#include "raw/pipeline/Ciecam.h"
#include "raw/pipeline/FlatCurve.h"
#include "raw/pipeline/ProcessingParams.h"
#include "raw/pipeline/ToneCurve.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Where this stays undefined, the row helpers start their scalar loops at pixel 0 and do the whole
// row there.
#define DMX_HAVE_X86 1
#endif

namespace {

constexpr int kTile = 112;
constexpr int kSlot = kTile * kTile + 64; // a tile and a gap
using RawSample::clip;
using RawSample::inRange;
using RawSample::kMax;

// Steps 5 and 7 ask this of the values before the curve: one channel in range is enough for the
// whole pixel to change.
inline bool anyInRange(float r, float g, float b)
{
    return inRange(r) || inRange(g) || inRange(b);
}

inline bool hasTable(const LookupTable* t)
{
    return t && t->getSize() > 0;
}

// An int taken from a float without undefined conversion: not a number is 0.
inline int toIntClamped(float x, int lo, int hi)
{
    // The negated test is also true for not a number, which therefore takes lo; the histogram, the
    // one caller, passes lo = 0.
    if (!(x >= float(lo)))
        return lo;
    if (x >= float(hi))
        return hi;
    return int(x);
}

// The equaliser curve of one list: none when the equaliser is off, the list is empty or its
// kind is linear, or the curve would change nothing.
std::unique_ptr<FlatCurve> equaliserCurve(bool enabled, const std::vector<double>& list)
{
    // The first entry is the curve's kind. It is tested for being finite before the cast, because
    // converting not a number or infinity to int is undefined.
    if (!enabled || list.empty() || !std::isfinite(list.front()) || int(list.front()) <= 0)
        return nullptr;
    auto curve = std::make_unique<FlatCurve>(list, true, 1000);
    if (curve->isIdentity())
        return nullptr;
    return curve;
}

// Whether every lookup in t gives exactly 1 (so multiplying by it changes nothing): all
// entries 1, and held at the ends where a line through them would meet an infinite argument.
// Only the bits of 1.0f compare equal to 1.0f, so the entries are 1 when the first is and each
// equals the next bit for bit: one memcmp instead of a compare per entry, every call.
bool givesOne(const LookupTable* t, int neededClips)
{
    // Clip flags are asked for only from two entries up, as one entry has no line through it to
    // extend.
    if (!hasTable(t) || (t->getSize() >= 2 && (t->clipFlags & neededClips) != neededClips))
        return false;
    const float* v = t->values;
    // The two ranges overlap by design: for three entries, entries 0 and 1 are compared with
    // entries 1 and 2. For a single entry the length is 0 and the test of v[0] decides alone.
    return v[0] == 1.0f && std::memcmp(v, v + 1, (std::size_t(t->getSize()) - 1) * sizeof(float)) == 0;
}

// Whether t is the unclipped identity of 65536 entries, whose lookup identityTone computes.
// Entry 0 may be -0; every other entry i equals float(i) only in its own bits.
bool isIdentityTone(const LookupTable* t)
{
    if (!hasTable(t) || t->getSize() != 65536 || t->clipFlags != 0)
        return false;
    // Built on the first call that gets this far and then shared; the language guards the
    // initialisation of a static local when several bands arrive together.
    static const std::vector<float> identity = [] {
        std::vector<float> v(65536);
        for (int i = 0; i < 65536; ++i)
            v[std::size_t(i)] = float(i);
        return v;
    }();
    return t->values[0] == 0.0f && std::memcmp(t->values + 1, identity.data() + 1, 65535 * sizeof(float)) == 0;
}

// The lookup of the identity table without the table: value i + (1 x (x - i)) is x + 0 for x up
// to the last interval (the sum turns -0 into +0, as the table does), the line through the last
// two entries beyond it, and entry 0 for not a number.
inline float identityTone(float x)
{
    if (std::isnan(x))
        return 0.0f;
    // For example 70000 gives 65534 + 4466 = 70000, and -5 stays -5, since an unclipped table
    // extends its line at both ends.
    return x > 65534.0f ? 65534.0f + (x - 65534.0f) : x + 0.0f;
}

// Step 4's clamp below 0 on samples [from, n) of each plane; whether a pixel has a channel
// beyond white afterwards, which the film-like clip then takes.
bool clampBelowZeroScalar(float* r, float* g, float* b, int from, int n)
{
    bool over = false;
    for (int k = from; k < n; ++k) {
        // The order of the arguments matters: std::max returns its first one when the comparison
        // fails, so not a number stays as it is instead of becoming 0.
        r[k] = std::max(r[k], 0.0f);
        g[k] = std::max(g[k], 0.0f);
        b[k] = std::max(b[k], 0.0f);
        over = over || r[k] > kMax || g[k] > kMax || b[k] > kMax;
    }
    return over;
}

// Step 5 through the identity tone curve on pixels [from, n): a pixel with a channel in range
// takes the curve's values.
void identityToneScalar(float* r, float* g, float* b, int from, int n)
{
    for (int k = from; k < n; ++k) {
        if (anyInRange(r[k], g[k], b[k])) {
            r[k] = identityTone(r[k]);
            g[k] = identityTone(g[k]);
            b[k] = identityTone(b[k]);
        }
    }
}

#ifdef DMX_HAVE_X86
// The functions marked with the avx2 target may run only after this has returned true; elsewhere
// their instructions would stop the program. The processor is asked once and the answer kept.
bool haveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

// The same eight pixels a step: max(0, x) keeps not a number and -0 as std::max(x, 0) does.
__attribute__((target("avx2"))) bool clampBelowZeroAvx2(float* r, float* g, float* b, int n, int* done)
{
    const __m256 zero = _mm256_setzero_ps(), white = _mm256_set1_ps(kMax);
    __m256 over = zero;
    int k = 0;
    // Whole groups of eight only. A full tile row of 112 pixels takes 14 steps and leaves nothing;
    // a row of 20 stops at 16 and the scalar loop does the last four.
    for (; k + 8 <= n; k += 8) {
        // The sample has to be the second operand, which is the one this instruction returns for
        // not a number and for two zeros. Swapped, not a number would turn into 0 and the result
        // would differ from the scalar form.
        const __m256 R = _mm256_max_ps(zero, _mm256_loadu_ps(r + k));
        const __m256 G = _mm256_max_ps(zero, _mm256_loadu_ps(g + k));
        const __m256 B = _mm256_max_ps(zero, _mm256_loadu_ps(b + k));
        _mm256_storeu_ps(r + k, R);
        _mm256_storeu_ps(g + k, G);
        _mm256_storeu_ps(b + k, B);
        over = _mm256_or_ps(over, _mm256_or_ps(_mm256_cmp_ps(R, white, _CMP_GT_OQ),
                                               _mm256_or_ps(_mm256_cmp_ps(G, white, _CMP_GT_OQ),
                                                            _mm256_cmp_ps(B, white, _CMP_GT_OQ))));
    }
    *done = k;
    // Each lane's comparison left all its bits set or clear, so one sign bit per lane tells
    // whether a channel went beyond white anywhere in the groups done.
    return _mm256_movemask_ps(over) != 0;
}

// Computes both sides of identityTone for all eight lanes and picks by x > 65534. The last step
// clears the lanes where x does not equal itself, giving 0 for not a number.
__attribute__((target("avx2"))) inline __m256 identityToneAvx2(__m256 x)
{
    const __m256 last = _mm256_set1_ps(65534.0f);
    const __m256 beyond = _mm256_add_ps(last, _mm256_sub_ps(x, last));
    const __m256 inside = _mm256_add_ps(x, _mm256_setzero_ps());
    const __m256 t = _mm256_blendv_ps(inside, beyond, _mm256_cmp_ps(x, last, _CMP_GT_OQ));
    return _mm256_andnot_ps(_mm256_cmp_ps(x, x, _CMP_UNORD_Q), t);
}

// Ordered comparisons are false for not a number, so such a channel does not count as in range.
__attribute__((target("avx2"))) inline __m256 inRangeAvx2(__m256 x)
{
    return _mm256_and_ps(_mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_GE_OQ),
                         _mm256_cmp_ps(x, _mm256_set1_ps(kMax), _CMP_LE_OQ));
}

// Returns how many pixels it did, for the scalar loop to go on from. The mask is joined over the
// three channels before blending, so a pixel's channels are replaced together or not at all.
__attribute__((target("avx2"))) int identityToneAvx2(float* r, float* g, float* b, int n)
{
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m256 R = _mm256_loadu_ps(r + k), G = _mm256_loadu_ps(g + k), B = _mm256_loadu_ps(b + k);
        const __m256 any = _mm256_or_ps(inRangeAvx2(R), _mm256_or_ps(inRangeAvx2(G), inRangeAvx2(B)));
        _mm256_storeu_ps(r + k, _mm256_blendv_ps(R, identityToneAvx2(R), any));
        _mm256_storeu_ps(g + k, _mm256_blendv_ps(G, identityToneAvx2(G), any));
        _mm256_storeu_ps(b + k, _mm256_blendv_ps(B, identityToneAvx2(B), any));
    }
    return k;
}
#endif

bool clampBelowZero(float* r, float* g, float* b, int n)
{
    int from = 0;
    bool over = false;
#ifdef DMX_HAVE_X86
    if (haveAvx2())
        over = clampBelowZeroAvx2(r, g, b, n, &from);
#endif
    // The scalar call has to stand first: with the operands swapped, a true result from the vector
    // part would skip it and leave the last pixels of the row unclamped.
    return clampBelowZeroScalar(r, g, b, from, n) || over;
}

void identityToneRow(float* r, float* g, float* b, int n)
{
    int from = 0;
#ifdef DMX_HAVE_X86
    if (haveAvx2())
        from = identityToneAvx2(r, g, b, n);
#endif
    identityToneScalar(r, g, b, from, n);
}

inline float pow4(float x)
{
    const float x2 = x * x;
    return x2 * x2;
}

// The band's parameters, read once at the start. The pointers are borrowed from the caller. The
// working picture, lab, the three tone tables and params are required; the histogram, its weights,
// the custom curves with their states and the RGB curves may be null, which turns their step off
// or is passed on.
struct RgbProcInput {
    int width = 0;
    int height = 0;
    const Imagefloat* working = nullptr;
    LabImage* lab = nullptr;
    const LookupTable* hltonecurve = nullptr;
    const LookupTable* shtonecurve = nullptr;
    const LookupTable* tonecurve = nullptr;
    const ProcessingParams* params = nullptr;
    LookupTableCounts* histogram = nullptr;
    // Three weights, for red, green and blue in that order, used only for the histogram's level.
    const float* lumimulf = nullptr;
    int histCompression = 0;
    const ToneCurve* custom1 = nullptr;
    const ToneCurve* custom2 = nullptr;
    const PerceptualToneCurveState* ptc1 = nullptr;
    const PerceptualToneCurveState* ptc2 = nullptr;
    const LookupTable* curves[3] = {nullptr, nullptr, nullptr};
    float expScale = 1.0f;
    float comp = 0.0f;
    float hlrange = 65536.0f;
    int sat = 0;
};

// Gives the factor for one channel, not the new value. Below white it comes from the table; from
// white up it follows a logarithm when comp is positive and is the plain exposure scale otherwise.
// With hlrange 65536, expScale 1 and comp 1, v = 131072 gives Y = 2 and a factor of ln(3) x 65536
// / 131072, about 0.55.
inline float highlightFactor(const RgbProcInput& in, float v)
{
    if (v < kMax)
        return (*in.hltonecurve)(v);
    if (in.comp > 0.0f) {
        float val = float(double(in.hlrange - 65536.0f) + double(v));
        // val is a divisor in the result below, so an exact 0 is moved slightly off it.
        if (val == 0.0f)
            val = 0.000001f;
        float Y = val * in.expScale / in.hlrange * in.comp;
        // log1p is minus infinity at -1 and not a number below it, so Y is held just above.
        if (Y <= -1.0f)
            Y = -0.999999f;
        return std::log1p(Y) * (in.hlrange / (val * in.comp));
    }
    return in.expScale;
}

// The six-sector rule on the 0..65535 scale; k outside 1..5 is the red sector.
inline void sectorsToRgb(float h6, float s, float V, float& r, float& g, float& b)
{
    // The limits keep the conversion to int defined. A hue of exactly 6 falls to the default case
    // with f = 0, the same red as hue 0. For h6 = 1.5, s = 0.5 and V = 40000, k is 1, p is 20000
    // and q is 30000, which gives (30000, 40000, 20000).
    const int k = std::isfinite(h6) && std::fabs(h6) < 1e6f ? int(h6) : 0;
    const float f = h6 - float(k);
    const float p = V * (1.0f - s), q = V * (1.0f - s * f), t = V * (1.0f - s * (1.0f - f));
    switch (k) {
    case 1: r = q; g = V; b = p; break;
    case 2: r = p; g = V; b = t; break;
    case 3: r = p; g = q; b = V; break;
    case 4: r = t; g = p; b = V; break;
    case 5: r = V; g = p; b = q; break;
    default: r = V; g = t; b = p; break;
    }
}

} // namespace

// The matrix holds nine doubles row by row: the first three are the weights of red, green and blue
// in the new red. Each band writes only rows in its own range, so no lock is taken.
void kernelColorspaceConvolveMatrix(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    auto* image = kernelPointer<Imagefloat>(band, "image");
    const auto* m = kernelPointer<const double>(band, "mat");
    if (!image || !m)
        return;
    const int width = std::min(band->value(QStringLiteral("width")).toInt(), image->width);
    const int start = std::max(0, band->value(QStringLiteral("startN")).toInt());
    const int end = std::min(band->value(QStringLiteral("endN")).toInt(), image->height);
    for (int y = start; y < end; ++y) {
        float* r = image->r[y];
        float* g = image->g[y];
        float* b = image->b[y];
        for (int x = 0; x < width; ++x) {
            // All three samples are read before the first is written; otherwise the new red would
            // enter the sums for green and blue.
            const double R = r[x], G = g[x], B = b[x];
            r[x] = float(m[0] * R + m[1] * G + m[2] * B);
            g[x] = float(m[3] * R + m[4] * G + m[5] * B);
            b[x] = float(m[6] * R + m[7] * G + m[8] * B);
        }
    }
}

// The steps run in their numbered order on one tile at a time, and each takes what the one before
// it left in the buffer. Only step 10 writes to the Lab picture.
void kernelRgbProc(ImageThreadWorkerReq* request, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    RgbProcInput in;
    in.width = band->value(QStringLiteral("width")).toInt();
    in.height = band->value(QStringLiteral("height")).toInt();
    in.working = kernelPointer<const Imagefloat>(band, "working");
    in.lab = kernelPointer<LabImage>(band, "lab");
    in.hltonecurve = kernelPointer<const LookupTable>(band, "hltonecurve");
    in.shtonecurve = kernelPointer<const LookupTable>(band, "shtonecurve");
    in.tonecurve = kernelPointer<const LookupTable>(band, "tonecurve");
    in.params = kernelPointer<const ProcessingParams>(band, "params");
    in.histogram = kernelPointer<LookupTableCounts>(band, "histToneCurveThr");
    in.lumimulf = kernelPointer<const float>(band, "lumimulf");
    // Shifting a 32-bit int by 32 or more, or by a negative count, is undefined, hence the limits.
    in.histCompression = std::max(0, std::min(31, band->value(QStringLiteral("histToneCurveCompression")).toInt()));
    in.custom1 = kernelPointer<const ToneCurve>(band, "customToneCurve1");
    in.custom2 = kernelPointer<const ToneCurve>(band, "customToneCurve2");
    in.ptc1 = kernelPointer<const PerceptualToneCurveState>(band, "ptc1ApplyState");
    in.ptc2 = kernelPointer<const PerceptualToneCurveState>(band, "ptc2ApplyState");
    in.curves[0] = kernelPointer<const LookupTable>(band, "rCurve");
    in.curves[1] = kernelPointer<const LookupTable>(band, "gCurve");
    in.curves[2] = kernelPointer<const LookupTable>(band, "bCurve");
    in.expScale = float(band->value(QStringLiteral("exp_scale")).toReal());
    in.comp = float(band->value(QStringLiteral("comp")).toReal());
    in.hlrange = float(band->value(QStringLiteral("hlrange")).toReal());
    in.sat = band->value(QStringLiteral("sat")).toInt();
    if (!in.working || !in.lab || !hasTable(in.hltonecurve) || !hasTable(in.shtonecurve) || !hasTable(in.tonecurve)
        || !in.params)
        return;
    // The smallest of the stated size and the two pictures' sizes, so no tile reads or writes past
    // either of them.
    const int width = std::min({in.width, in.working->width, in.lab->width});
    const int height = std::min({in.height, in.working->height, in.lab->height});
    const int startN = std::max(0, band->value(QStringLiteral("startN")).toInt());
    const int endN = std::min(band->value(QStringLiteral("endN")).toInt(), height);
    // Rounds up to a tile boundary: a tile row belongs to the band whose range holds its first
    // row. With startN 100 and endN 300 the band takes the tiles at 112 and 224; a next band
    // starting at 300 begins at 336, so no tile row is done twice.
    const int firstTileRow = (startN + kTile - 1) / kTile * kTile;
    if (width <= 0 || firstTileRow >= endN)
        return;

    const ProcessingParams& params = *in.params;
    const bool zudPhotoFix = params.icm.workingProfile == QLatin1String("ZudPhoto");
    const Matrix3x3& wprof = ICCStore::getInstance()->workingSpaceMatrix(params.icm.workingProfile);
    const Matrix3x3& wip = ICCStore::getInstance()->workingSpaceInverseMatrix(params.icm.workingProfile);
    Matrix3x3f toxyz;
    for (int j = 0; j < 3; ++j) {
        // The same scaled matrix serves the luminance mode of step 7 and the conversion in step
        // 10, so a change here moves both.
        toxyz[0][j] = float(wprof[0][j] / 0.9642);
        toxyz[1][j] = float(wprof[1][j]);
        toxyz[2][j] = float(wprof[2][j] / 0.8249);
    }
    const float ym = std::max({toxyz[1][0], toxyz[1][1], toxyz[1][2]});
    // Weights that make an equal change in any channel count equally in luminance. A Y row of 0.3,
    // 0.6, 0.1 gives 2, 1 and 6, and each product with its own coefficient is 0.6.
    const float equal[3] = {ym / toxyz[1][0], ym / toxyz[1][1], ym / toxyz[1][2]};
    const bool eq = params.hsvequalizer.enabled;
    const std::unique_ptr<FlatCurve> hueCurve = equaliserCurve(eq, params.hsvequalizer.hcurve);
    const std::unique_ptr<FlatCurve> satCurve = equaliserCurve(eq, params.hsvequalizer.scurve);
    const std::unique_ptr<FlatCurve> valCurve = equaliserCurve(eq, params.hsvequalizer.vcurve);
    const bool satOrHsv = in.sat != 0 || hueCurve || satCurve || valCurve;
    const bool rgbCurves = params.rgbCurves.enabled
            && (hasTable(in.curves[0]) || hasTable(in.curves[1]) || hasTable(in.curves[2]));
    const bool histogram = in.histogram && in.histogram->getSize() > 0 && in.lumimulf;
    // Each band counts into bins of its own, so the pixel loop needs no lock.
    std::vector<quint32> counts(histogram ? in.histogram->getSize() : 0, 0);
    const int histUpper = histogram ? in.histogram->getUpperBound() : 0;
    const LookupTable& srgb = Color::srgbGammaTable();
    const LookupTable& labF = Color::labFTable();
    const LookupTable& labL = Color::labLTable();
    const float satK = float(in.sat) / 100.0f;

    // A neutral development multiplies by 1 in steps 2 and 3 and looks values up in an identity
    // table in step 5: the same results without the lookups.
    const bool unitTone = givesOne(in.hltonecurve, LookupTable::ClipBelow)
            && givesOne(in.shtonecurve, LookupTable::ClipBelow | LookupTable::ClipAbove) && in.expScale == 1.0f
            && !(in.comp > 0.0f) && !histogram;
    // The conditions on exp_scale and comp cover samples from white up, where highlightFactor does
    // not use its table; that is also why this table need only be clipped below, while the shadow
    // table is looked up with any luminance. A histogram rules the short way out because only the
    // full loop counts.
    const bool identityCurve = unitTone && isIdentityTone(in.tonecurve);
    const bool secondPass = rgbCurves || satOrHsv || zudPhotoFix;

    // One block per thread, kept between runs: a fresh 150 KB block each run was mapped, faulted
    // in and unmapped again while small pictures took one tile. Cleared as a fresh one was.
    thread_local AlignedWorkBuffer buffer(16);
    // Allocates on a thread's first run; later runs find the size already right. If that fails the
    // band returns without writing any Lab row.
    if (buffer.size() != std::size_t(kSlot) * 3 * sizeof(float) && !buffer.resize(std::size_t(kSlot) * 3, sizeof(float)))
        return;
    std::memset(buffer.data(), 0, buffer.size());
    float* rt = static_cast<float*>(buffer.data());
    float* gt = rt + kSlot;
    float* bt = gt + kSlot;

    for (int i = firstTileRow; i < endN; i += kTile) {
        // Bounded by the picture's height and not by endN: a tile row that starts in this band is
        // finished here, since the next band begins at the following tile boundary.
        const int iEnd = std::min(i + kTile, height);
        const int tH = iEnd - i;
        for (int jStart = 0; jStart < width; jStart += kTile) {
            const int tW = std::min(jStart + kTile, width) - jStart;
            // 1. copy
            for (int ti = 0; ti < tH; ++ti) {
                // Rows lie kTile samples apart in the buffer even when the tile is narrower, so
                // row 2, column 5 is always at 2 x 112 + 5 = 229.
                std::memcpy(rt + ti * kTile, in.working->r[i + ti] + jStart, std::size_t(tW) * sizeof(float));
                std::memcpy(gt + ti * kTile, in.working->g[i + ti] + jStart, std::size_t(tW) * sizeof(float));
                std::memcpy(bt + ti * kTile, in.working->b[i + ti] + jStart, std::size_t(tW) * sizeof(float));
            }
            // identityCurve stands in the conditions of this loop and of the next full one, so
            // exactly one of the two handles the tile.
            for (int ti = 0; identityCurve && ti < tH; ++ti) {
                float* r = rt + ti * kTile;
                float* g = gt + ti * kTile;
                float* b = bt + ti * kTile;
                // 4. out-of-gamut clamp
                if (params.toneCurve.clampOutOfGamut && clampBelowZero(r, g, b, tW)) {
                    // Reached only when the clamp reported a channel beyond white in this row;
                    // most neutral rows can thus skip the test per pixel.
                    for (int tj = 0; tj < tW; ++tj) {
                        if (r[tj] > kMax || g[tj] > kMax || b[tj] > kMax)
                            ToneCurveModes::filmLikeClip(r[tj], g[tj], b[tj]);
                    }
                }
                // 5. main tone curve
                identityToneRow(r, g, b, tW);
            }
            for (int ti = 0; !identityCurve && ti < tH; ++ti) {
                for (int tj = 0; tj < tW; ++tj) {
                    const int o = ti * kTile + tj;
                    float r = rt[o], g = gt[o], b = bt[o];
                    // 2. highlights and exposure
                    const float fr = highlightFactor(in, r), fg = highlightFactor(in, g), fb = highlightFactor(in, b);
                    // One mean factor for all three channels keeps their ratios, and so the
                    // colour: factors 1.0, 0.9 and 0.8 multiply each channel by 0.9.
                    const float tone = float((double(fg) + double(fr) + double(fb)) / 3.0);
                    r *= tone;
                    g *= tone;
                    b *= tone;
                    // 3. shadows
                    const float shade = (*in.shtonecurve)(0.299f * r + 0.587f * g + 0.114f * b);
                    // The shadow factor depends on the luminance after step 2 and is again common
                    // to the three channels.
                    r *= shade;
                    g *= shade;
                    b *= shade;
                    // 4. out-of-gamut clamp
                    if (params.toneCurve.clampOutOfGamut) {
                        r = std::max(r, 0.0f);
                        g = std::max(g, 0.0f);
                        b = std::max(b, 0.0f);
                        if (r > kMax || g > kMax || b > kMax)
                            ToneCurveModes::filmLikeClip(r, g, b);
                    }
                    // 5. main tone curve
                    const LookupTable& tc = *in.tonecurve;
                    float nr, ng, nb;
                    if (histogram) {
                        nr = tc(clip(r));
                        ng = tc(clip(g));
                        nb = tc(clip(b));
                        const float sum = in.lumimulf[0] * srgb(r) + in.lumimulf[1] * srgb(g) + in.lumimulf[2] * srgb(b);
                        // The level is taken from r, g and b before the tone curve. A sum of
                        // 30000.7 with a compression of 3 lands in bin 30000 >> 3 = 3750;
                        // histUpper keeps the index inside counts.
                        const int level = std::min(toIntClamped(sum, 0, 65535) >> in.histCompression, histUpper);
                        ++counts[std::size_t(level)];
                    } else {
                        nr = tc(r);
                        ng = tc(g);
                        nb = tc(b);
                    }
                    // With the clamp off, (-5, 70000, 80000) has no channel in range and keeps its
                    // values, while (100, 70000, 80000) takes the curve in all three.
                    if (anyInRange(r, g, b)) {
                        r = nr;
                        g = ng;
                        b = nb;
                    }
                    rt[o] = r;
                    gt[o] = g;
                    bt[o] = b;
                }
            }
            // 6. custom tone curves
            if (in.custom1 && !in.custom1->isEmpty())
                ToneCurveModes::apply(*in.custom1, params.toneCurve.curveMode, rt, gt, bt, 0, tH, 0, tW, kTile, in.ptc1);
            // Both curves work on the same buffer, so the second gets the tile as the first left
            // it, and swapping them can change the picture.
            if (in.custom2 && !in.custom2->isEmpty())
                ToneCurveModes::apply(*in.custom2, params.toneCurve.curveMode2, rt, gt, bt, 0, tH, 0, tW, kTile,
                                      in.ptc2);
            for (int ti = 0; secondPass && ti < tH; ++ti) {
                for (int tj = 0; tj < tW; ++tj) {
                    const int o = ti * kTile + tj;
                    float r = rt[o], g = gt[o], b = bt[o];
                    // 7. RGB curves
                    if (rgbCurves && !params.rgbCurves.lumaMode) {
                        float* ch[3] = {&r, &g, &b};
                        for (int c = 0; c < 3; ++c) {
                            // Here each channel is judged alone, unlike in step 5: one outside the
                            // range keeps its value while the others take their curves.
                            if (hasTable(in.curves[c]) && inRange(*ch[c]))
                                *ch[c] = (*in.curves[c])(*ch[c]);
                        }
                    } else if (rgbCurves) {
                        // The curves change the luminance only: a* and b* come from before them.
                        const float X = toxyz[0][0] * r + toxyz[0][1] * g + toxyz[0][2] * b;
                        const float Y = toxyz[1][0] * r + toxyz[1][1] * g + toxyz[1][2] * b;
                        const float Z = toxyz[2][0] * r + toxyz[2][1] * g + toxyz[2][2] * b;
                        // The table serves up to white and the cube root from there on. At white
                        // the root form gives 327.68, the scale that a*, b* and L carry here.
                        auto F = [&labF](float t) { return t < kMax ? labF(t) : 327.68f * std::cbrt(t / kMax); };
                        const float fy = F(Y);
                        const float aStar = 500.0f * (F(X) - fy);
                        const float bStar = 200.0f * (fy - F(Z));
                        float cr = r, cg = g, cb = b;
                        float* ch[3] = {&cr, &cg, &cb};
                        for (int c = 0; c < 3; ++c) {
                            // Adds the curve's change times the channel's weight: 1000 with a
                            // curve value of 1100 and a weight of 2 becomes 1200. The results go
                            // to copies, because r, g and b are still needed for the range test
                            // below.
                            if (hasTable(in.curves[c]))
                                *ch[c] = *ch[c] + ((*in.curves[c])(*ch[c]) - *ch[c]) * equal[c];
                        }
                        const float Yn = toxyz[1][0] * cr + toxyz[1][1] * cg + toxyz[1][2] * cb;
                        // White gives 327.68 x (116 - 16) = 32768, and eight times white gives
                        // 327.68 x 216, about 70779, so L is not cut off at white.
                        const float L = Yn <= kMax ? labL(Yn) : 327.68f * (116.0f * std::cbrt(Yn / kMax) - 16.0f);
                        float x, y, z, nr, ng, nb;
                        Color::labToXyz(L, aStar, bStar, x, y, z);
                        Color::transformByMatrix(x, y, z, nr, ng, nb, wip);
                        if (anyInRange(r, g, b)) {
                            r = nr;
                            g = ng;
                            b = nb;
                        }
                    }
                    // 8. saturation and the HSV equaliser
                    if (satOrHsv) {
                        const float mx = std::max({r, g, b});
                        const float mn = std::min({r, g, b});
                        float v = mx / kMax, s = 0.0f, h = 0.0f;
                        const float d = mx - mn;
                        // Greys keep h = 0 and s = 0, which avoids dividing by a spread close to
                        // zero.
                        if (!(d < 0.00001f)) {
                            // A negative channel makes s larger than 1: a maximum of 1000 and a
                            // minimum of -200 give 1.2. That is why the formulas below use min(s,
                            // 1). For (30000, 40000, 20000) s is 0.5 and h is 1.5 / 6 = 0.25.
                            s = d / mx;
                            if (r == mx)
                                h = (g - b) / d + (b > g ? 6.0f : 0.0f);
                            else if (g == mx)
                                h = (b - r) / d + 2.0f;
                            else
                                h = (r - g) / d + 4.0f;
                            h /= 6.0f;
                        }
                        // A positive setting moves s towards 1 - (1 - s)^4, so weak colours gain
                        // more than strong ones in proportion: s = 0.5 with sat 50 becomes 0.5 +
                        // 0.5 x (0.9375 - 0.5) = 0.71875. A negative one scales s down, to 0 at
                        // -100.
                        if (in.sat > 0)
                            s = std::max(0.0f, s + satK * ((1.0f - pow4(1.0f - std::min(s, 1.0f))) - s));
                        else
                            s *= 1.0f + satK;
                        if (hueCurve) {
                            // A curve value of 0.5 means no shift. At h = 0.9 a value of 0.6 adds
                            // 0.2, and 1.1 wraps round to 0.1.
                            h = float((hueCurve->getValue(h) - 0.5) * 2.0) + h;
                            if (h > 1.0f)
                                h -= 1.0f;
                            else if (h < 0.0f)
                                h += 1.0f;
                        }
                        if (satCurve) {
                            // Looked up with the hue as already shifted, so the hue curve has to
                            // come first. With s = 0.5, p = 0.5 gives 0.25 + 0.5 x 0.75 = 0.625
                            // and p = -0.5 gives 0.25.
                            const float p = float((satCurve->getValue(h) - 0.5) * 2.0);
                            if (p > 0.00001f) {
                                const float u = 1.0f - std::min(s, 1.0f);
                                s = std::max(0.0f, (1.0f - p) * s + p * (1.0f - u * u));
                            } else if (p < -0.00001f) {
                                s *= 1.0f + p;
                            }
                        }
                        if (valCurve) {
                            if (v < 0.0f)
                                v = 0.0f;
                            // The weight 1 - (1 - s)^4 is 0 for greys, so the value curve leaves
                            // them alone; at s = 0.5 it is 0.9375, and a curve value of 0.7 gives
                            // p = 0.1875.
                            const float p = float(valCurve->getValue(h) - 0.5) * (1.0f - pow4(1.0f - std::min(s, 1.0f)));
                            if (p > 0.00001f) {
                                // Above white u is 0 and the target 1, so a positive p draws v
                                // down towards white: 1.4 with p = 0.5 becomes 1.2.
                                const float u = 1.0f - std::min(v, 1.0f);
                                v = std::max(0.0f, (1.0f - p) * v + p * (1.0f - u * u));
                            } else if (p < -0.00001f) {
                                v *= 1.0f + p;
                            }
                        }
                        // Undoes the split above: h = 0.25, s = 0.5 and a maximum of 40000 return
                        // (30000, 40000, 20000).
                        sectorsToRgb(h * 6.0f, s, v * kMax, r, g, b);
                    }
                    // 9. ZudPhoto blues
                    if (zudPhotoFix && (r == 0.0f || g == 0.0f) && std::min({r, g, b}) >= 0.0f) {
                        float h, s, v;
                        Color::rgbToHsv(r, g, b, h, s, v);
                        // One per cent less saturation lifts the channel that was exactly 0: by
                        // the usual HSV formulas (0, 0, 60000) becomes about (600, 600, 60000).
                        Color::hsvToRgb(h, s * 0.99f, v, r, g, b);
                    }
                    rt[o] = r;
                    gt[o] = g;
                    bt[o] = b;
                }
            }
            // 10. Lab
            for (int ti = 0; ti < tH; ++ti) {
                // Passing tW keeps samples beyond a narrow tile's edge out of the Lab picture.
                // Bands own different tile rows, so these writes need no lock.
                Color::rgbToLabArray(rt + ti * kTile, gt + ti * kTile, bt + ti * kTile, in.lab->L[i + ti] + jStart,
                                     in.lab->a[i + ti] + jStart, in.lab->b[i + ti] + jStart, toxyz, tW);
            }
        }
    }
    if (histogram) {
        QMutexLocker locker(&request->mutex);
        // Bins are added, not assigned, so every band's counts end up in the total whatever order
        // they finish in; a table whose size no longer matches is left as it is.
        if (in.histogram->getSize() == counts.size()) {
            quint32* bins = in.histogram->data();
            for (std::size_t k = 0; k < counts.size(); ++k)
                bins[k] += counts[k];
        }
    }
}
