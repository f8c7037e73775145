/*
 * Compresses the tonal range of a picture through its log luminance while treating detail
 * separately from large brightness steps. localLaplacian drives everything: a kernel fills the
 * gray plane, a Gaussian pyramid is built from it, and for each of a series of reference
 * brightnesses the plane is remapped, turned into a Laplacian pyramid and blended into one output
 * pyramid. Collapsing that pyramid gives the new luminance, which is stretched and recombined with
 * the source. Edge rows of the pyramid steps are computed here and interior rows by named kernels,
 * so both must follow the same weights.
 */
#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ProgressStepTables.h"
#include "editor/workers/TonemapMath.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

// The fast local Laplacian filter of Aubry, Paris, Hasinoff, Kautz and Durand on the log
// luminance. The pyramid planes are plain malloc'd float arrays; the holders below free them on
// every way out, a failed allocation included (the tone-map worker turns std::bad_alloc into the
// unchanged picture).

namespace {

using LevelSize = FilterTonemappingEngine::LevelSize;
using Combine = float (*)(float, float);

// The separable kernel (0.05, 0.25, 0.4, 0.25, 0.05), one row of products per source row.
const float kFilter[25] = {
    0.0025f, 0.0125f, 0.02f, 0.0125f, 0.0025f, //
    0.0125f, 0.0625f, 0.1f,  0.0625f, 0.0125f, //
    0.02f,   0.1f,    0.16f, 0.1f,    0.02f,   //
    0.0125f, 0.0625f, 0.1f,  0.0625f, 0.0125f, //
    0.0025f, 0.0125f, 0.02f, 0.0125f, 0.0025f,
};
// One axis of kFilter: entry j * 5 + i there equals kWeights[j] * kWeights[i], for example 0.4 *
// 0.25 = 0.1. The row functions use it to total the weight of the taps inside the plane, so the
// two tables must change together.
const double kWeights[5] = {0.05, 0.25, 0.4, 0.25, 0.05};

// Iteration counts above the page's largest would only cost time.
constexpr int kMaxReferences = 100;
// Used when the requested iteration count is 0 or negative.
constexpr int kDefaultReferences = 40;
// A reconstructed log luminance spread this small is the rounding of the pyramid sums: a single
// 8-bit step of one channel already spreads it about twice as far. Stretching it to the full
// output range would turn a flat picture into noise, or, at a spread of exactly 0 (an infinite
// exponent), into black or white by the sign of the last rounding; such a picture has nothing to
// compress and stays as it is.
constexpr float kFlatSpread = 1e-4f;

// NaN and infinities count as 0 before clamping, so a NaN sigma becomes the lower limit 0.01 and a
// NaN gamma becomes 0.
float within(float v, float low, float high)
{
    return std::isfinite(v) ? std::clamp(v, low, high) : std::clamp(0.0f, low, high);
}

// Both sides are widened before multiplying, so the product does not overflow int on large
// pictures.
size_t elements(LevelSize size)
{
    return size_t(size.width) * size_t(size.height);
}

// The caller owns the plane and must release it with std::free. At least one element is requested,
// because malloc may answer a size of zero with null, which would be taken for a failed
// allocation. Ask for a zeroed plane wherever the first write adds to the contents, as
// downsampleRow does.
float* allocatePlane(LevelSize size, bool zeroed)
{
    const size_t count = std::max<size_t>(elements(size), 1);
    // calloc checks its own product, but the malloc branch multiplies by hand and would wrap
    // around to a small block.
    if (count > SIZE_MAX / sizeof(float))
        throw std::bad_alloc();
    void* p = zeroed ? std::calloc(count, sizeof(float)) : std::malloc(count * sizeof(float));
    if (!p)
        throw std::bad_alloc();
    return static_cast<float*>(p);
}

void freePyramid(float** planes, int levels)
{
    // Lets a holder be reset early and then destroyed, since reset leaves a null array behind.
    // Null entries inside the array are harmless too, as std::free ignores them.
    if (!planes)
        return;
    for (int i = 0; i < levels; ++i)
        std::free(planes[i]);
    std::free(planes);
}

// An array of null plane pointers, so that a partly built pyramid frees what it has.
float** allocatePyramidArray(int levels)
{
    void* p = std::calloc(size_t(std::max(levels, 1)), sizeof(float*));
    if (!p)
        throw std::bad_alloc();
    return static_cast<float**>(p);
}

float** allocateZeroPyramid(int levels, const LevelSize* sizes)
{
    float** planes = allocatePyramidArray(levels);
    // No holder owns the array yet, so a failure at level i has to free levels 0 to i - 1 here
    // before the exception travels on.
    try {
        for (int i = 0; i < levels; ++i)
            planes[i] = allocatePlane(sizes[i], true);
    } catch (...) {
        freePyramid(planes, levels);
        throw;
    }
    return planes;
}

// Sole owner of a pyramid from the allocate and build functions. Copying is disabled because two
// holders would free the same planes. reset releases the memory before the scope ends; after it
// get returns null and indexing is no longer allowed.
class PyramidHolder {
public:
    PyramidHolder(float** planes, int levels)
        : m_planes(planes)
        , m_levels(levels)
    {
    }
    ~PyramidHolder() { reset(); }
    PyramidHolder(const PyramidHolder&) = delete;
    PyramidHolder& operator=(const PyramidHolder&) = delete;

    void reset()
    {
        freePyramid(m_planes, m_levels);
        m_planes = nullptr;
    }
    float** get() const { return m_planes; }
    float* operator[](int level) const { return m_planes[level]; }

private:
    float** m_planes;
    int m_levels;
};

// The single-plane counterpart of PyramidHolder, for memory from allocatePlane.
class PlaneHolder {
public:
    explicit PlaneHolder(float* plane)
        : m_plane(plane)
    {
    }
    ~PlaneHolder() { std::free(m_plane); }
    PlaneHolder(const PlaneHolder&) = delete;
    PlaneHolder& operator=(const PlaneHolder&) = delete;
    float* get() const { return m_plane; }

private:
    float* m_plane;
};

// Adds to destination row y the reduction over the source taps that lie inside, divided by
// their weight. Used for the edge rows, which the kernel leaves out.
void downsampleRow(const float* src, float* dst, LevelSize s, LevelSize d, int y)
{
    float* out = dst + qsizetype(y) * d.width;
    // Vertical weight that falls inside the source, the same for the whole row. For y = 0 the taps
    // are rows -2 to 2 and only 0, 1 and 2 exist, giving 0.4 + 0.25 + 0.05 = 0.7 (given a source
    // at least three rows high). Dividing by it keeps a constant area constant at the border
    // instead of darkening it.
    double wy = 0;
    for (int j = 0; j < 5; ++j) {
        const int sy = 2 * y + j - 2;
        if (sy >= 0 && sy < s.height)
            wy += kWeights[j];
    }
    for (int x = 0; x < d.width; ++x) {
        double wx = 0;
        for (int i = 0; i < 5; ++i) {
            const int sx = 2 * x + i - 2;
            if (sx >= 0 && sx < s.width)
                wx += kWeights[i];
        }
        float sum = 0;
        for (int j = 0; j < 5; ++j) {
            const int sy = 2 * y + j - 2;
            if (sy < 0 || sy >= s.height)
                continue;
            const float* row = src + qsizetype(sy) * s.width;
            for (int i = 0; i < 5; ++i) {
                const int sx = 2 * x + i - 2;
                if (sx >= 0 && sx < s.width)
                    sum += kFilter[j * 5 + i] * row[sx];
            }
        }
        // Adds instead of assigning, so the destination must be zero beforehand and each row may
        // be processed only once.
        out[x] += sum / float(wx * wy);
    }
}

// combine(fine, expansion) over fine row y, from the coarse taps that lie inside.
void upsampleRow(const float* coarse, float* fine, Combine combine, LevelSize c, LevelSize f, int y)
{
    float* out = fine + qsizetype(y) * f.width;
    // Coarse k reaches fine 2k - 2 .. 2k + 2 with the weights of the kernel.
    const int r0 = std::max(0, (y - 1) / 2), r1 = std::min(c.height - 1, (y + 2) / 2);
    // Only every second fine position has a coarse sample, so the weights never reach 1, even
    // inside. Row 4 takes coarse rows 1, 2 and 3 with 0.05 + 0.4 + 0.05 = 0.5, row 5 takes rows 2
    // and 3 with 0.25 + 0.25 = 0.5, and row 0 takes 0.4 + 0.05 = 0.45. The division below evens
    // all of these out.
    double wy = 0;
    for (int r = r0; r <= r1; ++r)
        if (y - 2 * r + 2 >= 0 && y - 2 * r + 2 <= 4)
            wy += kWeights[y - 2 * r + 2];
    for (int x = 0; x < f.width; ++x) {
        const int c0 = std::max(0, (x - 1) / 2), c1 = std::min(c.width - 1, (x + 2) / 2);
        double wx = 0;
        float sum = 0;
        for (int k = c0; k <= c1; ++k) {
            const int i = x - 2 * k + 2;
            if (i < 0 || i > 4)
                continue;
            wx += kWeights[i];
            for (int r = r0; r <= r1; ++r) {
                const int j = y - 2 * r + 2;
                if (j >= 0 && j <= 4)
                    sum += kFilter[j * 5 + i] * coarse[qsizetype(r) * c.width + k];
            }
        }
        // The old fine value is the first argument, so pyramidSubtract leaves the detail the
        // coarse level cannot express and pyramidAdd puts it back.
        out[x] = combine(out[x], sum / float(wx * wy));
    }
}

// Any smooth rising curve through the knots will do between them; a monotone cubic keeps the
// linear values rising.
std::array<float, 256> responseTable()
{
    // Knots of the curve: 8-bit values and the natural logarithm of the linear value at each. The
    // last interval is 63 wide, not 64, which is why the widths are kept in h.
    const double xs[5] = {0, 64, 128, 192, 255};
    const double ys[5] = {-4.7952, -1.0610, 0.0, 0.8386, 2.4358};
    double h[4], d[4], m[5];
    for (int k = 0; k < 4; ++k) {
        h[k] = xs[k + 1] - xs[k];
        d[k] = (ys[k + 1] - ys[k]) / h[k];
    }
    // Inner slopes are a weighted harmonic mean of the neighbouring secants, which stays near the
    // smaller one and so prevents overshoot. At knot 64 the secants are about 0.0583 and 0.0166
    // and the slope becomes about 0.0258, where a plain average would give 0.0375. Secants of
    // opposite sign, or a zero one, give a flat knot.
    for (int k = 1; k < 4; ++k) {
        const double w1 = 2 * h[k] + h[k - 1], w2 = h[k] + 2 * h[k - 1];
        m[k] = d[k - 1] * d[k] > 0 ? (w1 + w2) / (w1 / d[k - 1] + w2 / d[k]) : 0.0;
    }
    // One-sided three-point estimate for the two outer knots. It is set to 0 if it points against
    // the adjacent secant and limited to three times that secant when the secants disagree in
    // sign, so the end pieces cannot turn back. For the right end the arguments are passed in
    // mirrored order.
    auto endSlope = [](double h0, double h1, double d0, double d1) {
        const double s = ((2 * h0 + h1) * d0 - h0 * d1) / (h0 + h1);
        if (s * d0 <= 0)
            return 0.0;
        if (d0 * d1 <= 0 && std::abs(s) > 3 * std::abs(d0))
            return 3 * d0;
        return s;
    };
    m[0] = endSlope(h[0], h[1], d[0], d[1]);
    m[4] = endSlope(h[3], h[2], d[3], d[2]);
    std::array<float, 256> g{};
    for (int i = 0; i < 256; ++i) {
        const int k = std::min(i / 64, 3);
        const double t = (i - xs[k]) / h[k];
        const double t2 = t * t, t3 = t2 * t;
        // Cubic Hermite form: t runs from 0 to 1 within the interval, and the slopes are
        // multiplied by h[k] because they are per input step, not per unit of t. At t = 0 it
        // yields exactly the knot, so entry 128 is 0.
        const double y = (2 * t3 - 3 * t2 + 1) * ys[k] + (t3 - 2 * t2 + t) * h[k] * m[k] +
                         (-2 * t3 + 3 * t2) * ys[k + 1] + (t3 - t2) * h[k] * m[k + 1];
        g[size_t(i)] = float(y);
    }
    return g;
}

} // namespace

const float* FilterTonemappingEngine::laplacianResponse()
{
    // Built on the first call, with initialisation guarded by the language against concurrent
    // callers. The returned pointer stays valid until the program ends and covers 256 entries.
    static const std::array<float, 256> table = responseTable();
    return table.data();
}

// Reduces level index - 1 into level index. The destination must be cleared first, because the
// edge rows are added to it. Rows 0 and d.height - 1 are done here with the border weights,
// leaving d.height - 2 rows for the kernel.
void FilterTonemappingEngine::pyramidDownsample(const float* source, float* destination, const LevelSize* sizes,
                                                int index, int progressFrom, int progressTo)
{
    const LevelSize s = sizes[index - 1], d = sizes[index];
    downsampleRow(source, destination, s, d, 0);
    if (d.height > 1)
        downsampleRow(source, destination, s, d, d.height - 1);
    // With one or two rows everything is already done, and the kernel would get a count of zero or
    // less.
    if (d.height < 3)
        return;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("LaplacianDownsample");
    runKernelN(&request,
               {{"src", pointerVariant(source)}, {"dst", pointerVariant(destination)}, {"filter", pointerVariant(kFilter)},
                {"width", d.width}, {"height", d.height}, {"swidth", s.width}, {"sheight", s.height}},
               d.height - 2, progressFrom, progressTo);
}

// Expands level index + 1 and combines it into level index in place. The coarse level must be at
// least two rows high: with a single row, row 0 and row 2 * (c.height - 1) would be the same and
// be combined twice. The level count chosen in localLaplacian ensures this.
void FilterTonemappingEngine::pyramidUpsample(const float* coarse, float* fine, float (*combine)(float, float),
                                              const LevelSize* sizes, int index, int progressFrom, int progressTo)
{
    const LevelSize c = sizes[index + 1], f = sizes[index];
    upsampleRow(coarse, fine, combine, c, f, 0);
    upsampleRow(coarse, fine, combine, c, f, 2 * (c.height - 1));
    // An even fine height has one more row after the last one that coincides with a coarse row.
    // For 5 coarse rows, a fine height of 9 ends at row 8, done above, while a height of 10 also
    // needs row 9.
    if (f.height == 2 * c.height)
        upsampleRow(coarse, fine, combine, c, f, f.height - 1);
    WeightedStepPlan passes(progressFrom, progressTo);
    passes.build({{"pass0", 10}, {"pass1", 10}});
    const QVariantMap common{{"src", pointerVariant(coarse)},
                             {"dst", pointerVariant(fine)},
                             {"filter", pointerVariant(kFilter)},
                             {"algebra", QVariant::fromValue(reinterpret_cast<void*>(combine))},
                             {"width", f.width},
                             {"height", f.height},
                             {"swidth", c.width},
                             {"sheight", c.height}};
    // The interior rows number 2 * c.height - 3, split into as many as there are odd and even
    // ones. With 5 coarse rows these are rows 1 to 7: four odd and three even. An empty pass still
    // begins its step, so its share of the progress range is passed.
    for (int pass = 0; pass < 2; ++pass) {
        const int count = pass == 0 ? c.height - 1 : c.height - 2;
        const auto range = passes.beginStep("pass", pass);
        if (count <= 0)
            continue;
        QVariantMap parameters = common;
        parameters.insert(QStringLiteral("pass"), pass);
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("LaplacianUpsample");
        runKernelN(&request, parameters, count, int(range.first), int(range.second));
    }
}

// Returns a pyramid the caller owns and must release through freePyramid or a PyramidHolder. Level
// 0 is a copy of the plane, so it needs no clearing; the other levels start at zero because the
// downsampling adds to them.
float** FilterTonemappingEngine::buildGaussianPyramid(const float* plane, int levels, const LevelSize* sizes,
                                                      int progressFrom, int progressTo)
{
    float** pyramid = allocatePyramidArray(levels);
    try {
        WeightedStepPlan steps(progressFrom, progressTo);
        steps.addDoublingSteps("level", levels - 1, -2);
        steps.update();
        pyramid[0] = allocatePlane(sizes[0], false);
        std::memcpy(pyramid[0], plane, elements(sizes[0]) * sizeof(float));
        for (int i = 1; i < levels; ++i) {
            pyramid[i] = allocatePlane(sizes[i], true);
            const auto range = steps.beginStep("level", i - 1);
            pyramidDownsample(pyramid[i - 1], pyramid[i], sizes, i, int(range.first), int(range.second));
        }
    } catch (...) {
        freePyramid(pyramid, levels);
        throw;
    }
    return pyramid;
}

// Works in place: level 0 holds the plane on entry, and on return each level but the last holds
// its detail, while the last keeps the low-pass remainder. Level i has to be reduced into level i
// + 1 before the expansion is subtracted from it, since afterwards its smooth content is gone.
void FilterTonemappingEngine::buildLaplacianPyramid(float** pyramid, int levels, const LevelSize* sizes,
                                                    int progressFrom, int progressTo)
{
    WeightedStepPlan steps(progressFrom, progressTo);
    steps.addDoublingSteps("level", levels - 1, -2);
    steps.update();
    for (int i = 0; i + 1 < levels; ++i) {
        const auto range = steps.beginStep("level", i);
        WeightedStepPlan halves(int(range.first), int(range.second));
        halves.build({{"down", 10}, {"up", 10}});
        // The planes are reused for every reference and still hold the previous round's values, to
        // which the downsampling would add.
        std::memset(pyramid[i + 1], 0, elements(sizes[i + 1]) * sizeof(float));
        const auto down = halves.beginStep("down");
        pyramidDownsample(pyramid[i], pyramid[i + 1], sizes, i + 1, int(down.first), int(down.second));
        const auto up = halves.beginStep("up");
        pyramidUpsample(pyramid[i + 1], pyramid[i], pyramidSubtract, sizes, i, int(up.first), int(up.second));
    }
}

void FilterTonemappingEngine::laplacianRemap(const float* source, float* destination, int width, int height,
                                             float ref, float alpha, float beta, float sigma, int progressFrom,
                                             int progressTo)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("LaplacianRemapLuminance");
    runKernelN(&request,
               {{"src", pointerVariant(source)}, {"dst", pointerVariant(destination)}, {"width", width},
                {"ref", ref}, {"alpha", alpha}, {"beta", beta}, {"sigma", sigma}},
               height, progressFrom, progressTo);
}

// Called once per reference and level, always with the same output plane for a level, so the
// result builds up over the whole reference loop. The Gaussian level is read for the brightness,
// the Laplacian level for the detail obtained at this reference.
void FilterTonemappingEngine::laplacianInterpolate(const float* gaussian, const float* laplacian, float* output,
                                                   float ref, float refStep, LevelSize size, int progressFrom,
                                                   int progressTo)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("LaplacianInterpolate");
    runKernelN(&request,
               {{"src_gaussian", pointerVariant(gaussian)}, {"src_laplacian", pointerVariant(laplacian)},
                {"dst", pointerVariant(output)}, {"width", size.width}, {"height", size.height}, {"ref", ref},
                {"ref_step", refStep}},
               size.height, progressFrom, progressTo);
}

// Changes the plane in place; the caller derives lummax and exponent from the plane's own range.
void FilterTonemappingEngine::laplacianPostprocess(float* plane, int width, int height, double lummax,
                                                   double exponent, int progressFrom, int progressTo)
{
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("LaplacianPostprocess");
    runKernelN(&request,
               {{"dst", pointerVariant(plane)}, {"width", width}, {"height", height}, {"lummax", lummax},
                {"exponent", exponent}},
               height, progressFrom, progressTo);
}

// A canceled run returns early and leaves the destination allocated but not filled, so the caller
// must not use it then. Failed allocations leave as std::bad_alloc, with the holders freeing the
// planes.
void FilterTonemappingEngine::localLaplacian(const QImage& image, QImage& destination, float gamma, float alpha,
                                             float beta, float sigma, int iteration, bool preserveColor)
{
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull()) {
        destination = QImage();
        return;
    }
    if (destination.size() != source.size() || destination.format() != QImage::Format_ARGB32_Premultiplied) {
        destination = QImage(source.size(), QImage::Format_ARGB32_Premultiplied);
        if (destination.isNull())
            throw std::bad_alloc();
    }
    // Stored actions bring these back: kept inside the page's ranges, where a negative power of
    // 0 or a zero sigma would put infinities and NaN into the pyramids.
    gamma = within(gamma, 0.0f, 1.0f);
    alpha = within(alpha, 0.0f, 2.0f);
    beta = within(beta, 0.0f, 1.0f);
    sigma = within(sigma, 0.01f, 1.0f);
    // Negative counts become 0 and so select the default: -3 and 0 give 40 references, 7 stays 7,
    // and 250 gives 100.
    const int kept = std::clamp(iteration, 0, kMaxReferences);
    const int references = kept == 0 ? kDefaultReferences : kept;

    const int w = source.width(), h = source.height();
    // A picture one pixel high or wide gets the one level a two-pixel side has: its output is
    // the compressed log luminance.
    const int levels =
        std::clamp(int(std::ceil(std::log(double(std::min(w, h))) / std::log(2.0))), 1, kMaxLaplacianLevels);
    // Halving rounds up, so a finer side is either 2c or 2c - 1 for a coarse side c, the two cases
    // pyramidUpsample handles. A shorter side of 100 gives 100, 50, 25, 13, 7, 4, 2 when
    // kMaxLaplacianLevels permits seven levels; the coarsest side does not drop below 2 unless the
    // picture itself does.
    LevelSize sizes[kMaxLaplacianLevels];
    sizes[0] = {w, h};
    for (int i = 1; i < levels; ++i)
        sizes[i] = {(sizes[i - 1].width + 1) >> 1, (sizes[i - 1].height + 1) >> 1};

    gray.allocate(quint64(w), quint64(h));
    float linear[256];
    const float* response = laplacianResponse();
    // Subtracting ln 0.25 multiplies each linear value by 4: entry 128, with response 0, becomes
    // 4, and entry 0 becomes about 0.033. Both the first and the last kernel read this table, so
    // it must live until the end of the function.
    const float shift = std::log(0.25f);
    for (int i = 0; i < 256; ++i)
        linear[i] = std::exp(response[i] - shift);

    plan.clearSteps();
    plan.build(ProgressSteps::tonemapOperator("laplacian"));

    double maxval = 0, minval = DBL_MAX;
    {
        const auto range = stepRange("loglum");
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("LaplacianLogLuminance");
        QImage none;
        request.setImages(source, none);
        runKernelRows(&request,
                      {{"dst", pointerVariant(gray.data)}, {"expbuf", pointerVariant(linear)},
                       {"maxval", pointerVariant(&maxval)}, {"minval", pointerVariant(&minval)}},
                      true, range.first, range.second);
    }
    // A canceled run is thrown away by the worker; the planes would only hold partial data.
    if (isCanceled())
        return;

    // Starts at zero because the reference loop accumulates into it.
    PyramidHolder output(allocateZeroPyramid(levels, sizes), levels);
    const auto gaussianRange = stepRange("gaussian");
    PyramidHolder gaussian(buildGaussianPyramid(gray.data, levels, sizes, gaussianRange.first, gaussianRange.second),
                           levels);
    PyramidHolder work(allocateZeroPyramid(levels, sizes), levels);

    // The references include both ends of the range, so there is one step fewer than references. A
    // log range of 3.9 with 40 references gives steps of 0.1.
    const float refStep = float(maxval - minval) / float(references - 1);
    float ref = float(minval);
    {
        const auto range = stepRange("laplacian");
        WeightedStepPlan steps(range.first, range.second);
        steps.addNumberedSteps("op", references, 10);
        steps.update();
        for (int k = 0; k < references; ++k) {
            if (isCanceled())
                return;
            const auto opRange = steps.beginStep("op", k);
            WeightedStepPlan op(int(opRange.first), int(opRange.second));
            op.append({{"remap", 63}, {"pyramid", 40}});
            op.addDoublingSteps("interpolate", levels, 12.0 / std::pow(2.0, levels));
            op.update();
            const auto remap = op.beginStep("remap");
            // Every round starts again from the untouched gray plane, because
            // buildLaplacianPyramid has replaced work[0] with differences.
            laplacianRemap(gray.data, work[0], w, h, ref, alpha, beta, sigma, int(remap.first), int(remap.second));
            const auto pyramid = op.beginStep("pyramid");
            buildLaplacianPyramid(work.get(), levels, sizes, int(pyramid.first), int(pyramid.second));
            // The coarsest level is left out: it holds no detail, and its output is copied from
            // the Gaussian pyramid after the loop.
            for (int l = 0; l + 1 < levels; ++l) {
                const auto step = op.beginStep("interpolate", l);
                laplacianInterpolate(gaussian[l], work[l], output[l], ref, refStep, sizes[l], int(step.first),
                                     int(step.second));
            }
            ref += refStep;
        }
    }
    // The coarsest output level is the input's low-pass residual.
    std::memcpy(output[levels - 1], gaussian[levels - 1], elements(sizes[levels - 1]) * sizeof(float));
    // Both pyramids have served their purpose once the residual is copied; releasing them now
    // lowers the memory peak before the luminance plane is allocated.
    gaussian.reset();
    work.reset();
    if (isCanceled())
        return;

    {
        const auto range = stepRange("reconstruct");
        WeightedStepPlan steps(range.first, range.second);
        steps.addDoublingSteps("level", levels - 1, 2);
        steps.update();
        // Runs from coarse to fine, because output[k] must be complete before it is expanded into
        // output[k - 1]. With 4 levels k takes 3, 2, 1. The expansion is the one subtracted
        // earlier, so unaltered detail would restore the input up to rounding.
        for (int j = 0; j + 1 < levels; ++j) {
            const int k = levels - 1 - j;
            const auto step = steps.beginStep("level", j);
            pyramidUpsample(output[k], output[k - 1], pyramidAdd, sizes, k - 1, int(step.first), int(step.second));
        }
    }
    // A separate copy of the finest level lets the whole output pyramid go before the last two
    // steps.
    PlaneHolder luminance(allocatePlane(sizes[0], false));
    std::memcpy(luminance.get(), output[0], elements(sizes[0]) * sizeof(float));
    float lowest = 0, highest = 0;
    {
        const auto range = stepRange("minmax");
        minMax(output[0], w, h, lowest, highest, range.first, range.second);
    }
    output.reset();
    if (isCanceled())
        return;

    {
        const auto range = stepRange("postprocess");
        const float spread = highest - lowest;
        // The reference white lies 5 percent of the spread below the maximum, in log units, so
        // single highlights do not set the scale.
        const double lummax = std::exp(highest - 0.05f * spread);
        // Written as a negated comparison so that a NaN spread also ends here. The second test
        // catches a maximum so large that the exponential overflows.
        if (!(spread > kFlatSpread) || !std::isfinite(lummax)) {
            destination = source.copy();
            return;
        }
        // Scales 99 percent of the log spread to ln 100, a contrast of 100 to 1. A spread of 9.21
        // gives about 0.505 and compresses, while a spread of 2.30 gives about 2.02 and expands.
        const double exponent = std::log(100.0) / double(0.99f * spread);
        laplacianPostprocess(luminance.get(), w, h, lummax, exponent, range.first, range.second);
    }
    if (isCanceled())
        return;

    const auto range = stepRange("result");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("LaplacianResult");
    request.setImages(source, destination);
    runKernelRows(&request,
                  {{"gamma", gamma}, {"buf", pointerVariant(linear)}, {"lumsrc", pointerVariant(luminance.get())},
                   {"preserve_color", preserveColor}},
                  true, range.first, range.second);
}
