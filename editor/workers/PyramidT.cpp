#include "editor/workers/PyramidT.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/workers/MantiukContrast.h"
#include "editor/workers/TonemapMath.h"
#include "editor/kernels/MantiukKernels.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

int count(const Array2D<XYGradient>& level)
{
    return int(level.elements());
}

float solverWeight(float, float g)
{
    return 1.0f / (0.038737f * std::pow(std::max(std::abs(g), 0.001f), 0.537756f));
}

double sumOf(const std::vector<double>& rows)
{
    double sum = 0;
    for (double v : rows)
        sum += v;
    return sum;
}

} // namespace

// The solver's planes, made once: each level's copy of the direction and each level's sum.
struct PyramidT::SolverPlanes {
    std::vector<Array2D<float>> planes;
    std::vector<Array2D<float>> sums;
    std::vector<float> enlarged;
    std::vector<double> dots;
    // Levels 0 .. chain - 1 have even sides: one sweep makes their sums, finest last.
    int chain = 0;
    std::vector<MantiukChainLevel> chainLevels;
};

PyramidT::PyramidT(quint64 w, quint64 h)
    : width(w)
    , height(h)
    , plan(0, 100)
{
    quint64 cols = w, rows = h, m = std::min(w, h);
    int count = 0;
    for (quint64 k = m; k >= 3; k >>= 1)
        ++count;
    levels.reserve(count);
    while (m >= 3) {
        levels.append(Array2D<XYGradient>(cols, rows));
        cols >>= 1;
        rows >>= 1;
        m >>= 1;
    }
}

PyramidT::PyramidT(const PyramidT& other)
    : FilterWorker()
    , width(other.width)
    , height(other.height)
    , levels(other.levels)
    , plan(other.plan)
{
    setController(other.controller());
}

PyramidT& PyramidT::operator=(const PyramidT& other)
{
    if (this != &other) {
        width = other.width;
        height = other.height;
        levels = other.levels;
        plan = other.plan;
        setController(other.controller());
    }
    return *this;
}

PyramidT::~PyramidT() = default;

QImage PyramidT::process(const QImage&, const QVariantMap&, int, int)
{
    return QImage();
}

void PyramidT::resetCache(const QVariant&)
{
}

void PyramidT::levelGradient(const float* plane, int level, int from, int to)
{
    Array2D<XYGradient>& target = levels[level];
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("MantiukGradient");
    runKernelN(&request, {{"src", pointerVariant(plane)}, {"gradient", pointerVariant(&target)}}, int(target.rows), from,
               to);
}

void PyramidT::computeGradients(const float* plane, int from, int to)
{
    const int n = levels.size();
    WeightedStepPlan local(from, to);
    for (int i = 0; i < n; ++i) {
        const double weight = std::ldexp(1.0, n - i);
        if (i > 0)
            local.addStep("down" + QByteArray::number(i), 3 * weight);
        local.addStep("grad" + QByteArray::number(i), 6 * weight);
    }
    local.update();
    if (n == 0)
        return;
    // q holds the level being read, s the next one, each written whole by the halving first.
    Array2D<float> q, s;
    auto range = local.beginStep("grad0");
    levelGradient(plane, 0, int(range.first), int(range.second));
    if (isCanceled() || n < 2)
        return;
    q.allocate(levels[1].cols, levels[1].rows);
    range = local.beginStep("down1");
    halve(plane, 1, q.data);
    range = local.beginStep("grad1");
    levelGradient(q.data, 1, int(range.first), int(range.second));
    for (int i = 2; i < n; ++i) {
        if (isCanceled())
            return;
        local.beginStep("down" + QByteArray::number(i));
        s.allocate(levels[i].cols, levels[i].rows);
        halve(q.data, i, s.data);
        if (isCanceled())
            return;
        range = local.beginStep("grad" + QByteArray::number(i));
        levelGradient(s.data, i, int(range.first), int(range.second));
        std::swap(q, s);
    }
}

void PyramidT::halve(const float* source, int level, float* target)
{
    const int sw = int(levels[level - 1].cols), sh = int(levels[level - 1].rows);
    // Levels this small cost less done here than handed to the bands and waited for.
    if (levels[level - 1].elements() < (1 << 16)) {
        mantiukDownsample(sw, sh, source, target);
        return;
    }
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("MantiukHalve");
    runKernelN(&request, {{"src", pointerVariant(source)}, {"dst", pointerVariant(target)}, {"width", sw}, {"height", sh}},
               int(levels[level].rows), 0, 0);
}

void PyramidT::addLevelDivergence(int level, float* plane, const float* coarse)
{
    const Array2D<XYGradient>& source = levels[level];
    QVariantMap band{
        {"div", pointerVariant(plane)}, {"width", int(source.cols)}, {"gradient", pointerVariant(source.data)}};
    if (coarse)
        band.insert(QStringLiteral("coarse"), pointerVariant(coarse));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("MantiukDivergence");
    runKernelN(&request, band, int(source.rows), 0, 0);
}

void PyramidT::divergenceSum(float* out)
{
    const int n = levels.size();
    if (n == 0)
        return;
    if (n == 1) {
        std::fill_n(out, size_t(levels[0].elements()), 0.0f);
        addLevelDivergence(0, out);
        return;
    }
    const Array2D<XYGradient>& coarsest = levels[n - 1];
    Array2D<float> sum(coarsest.cols, coarsest.rows), finer;
    std::fill_n(sum.data, size_t(sum.elements()), 0.0f);
    addLevelDivergence(n - 1, sum.data);
    for (int k = n - 2; k >= 0; --k) {
        const int tw = int(levels[k].cols), th = int(levels[k].rows);
        // Level 0 goes straight into out; the coarser sum is repeated 2 x 2 by the bands. Each
        // finer plane is written whole (repeated or enlarged) before the divergence is added.
        if (k > 0)
            finer.allocate(levels[k].cols, levels[k].rows);
        float* target = k > 0 ? finer.data : out;
        if (tw % 2 == 0 && th % 2 == 0) {
            addLevelDivergence(k, target, sum.data);
        } else {
            mantiukUpsampleArea(tw, th, sum.data, target);
            addLevelDivergence(k, target);
        }
        if (k > 0)
            std::swap(sum, finer);
    }
}

void PyramidT::multiply(const PyramidT& other)
{
    const int n = std::min(levels.size(), other.levels.size());
    for (int i = 0; i < n; ++i) {
        Array2D<XYGradient>& level = levels[i];
        if (other.levels[i].cols != level.cols || other.levels[i].rows != level.rows)
            continue;
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MantiukMultiply");
        runKernelN(&request,
                   {{"dst", pointerVariant(level.data)}, {"src", pointerVariant(other.levels[i].data)},
                    {"width", int(level.cols)}, {"height", int(level.rows)}},
                   int(level.rows), 0, 0);
    }
}

void PyramidT::equalizeContrast(float factor)
{
    quint64 total = 0;
    for (const auto& level : levels)
        total += level.elements();
    if (total == 0)
        return;
    std::vector<float> magnitude(static_cast<size_t>(total));
    size_t k = 0;
    for (const auto& level : levels)
        for (quint64 i = 0; i < level.elements(); ++i, ++k) {
            const double gx = level.data[i].gx, gy = level.data[i].gy;
            magnitude[k] = float(std::sqrt(gx * gx + gy * gy));
        }
    std::vector<quint32> order(static_cast<size_t>(total));
    std::iota(order.begin(), order.end(), quint32(0));
    // Equal magnitudes keep their order, so a run gives the same ranks every time.
    std::stable_sort(order.begin(), order.end(),
                     [&](quint32 a, quint32 b) { return magnitude[a] < magnitude[b]; });
    std::vector<float> rank(static_cast<size_t>(total));
    const float step = 1.0f / float(total);
    for (size_t i = 0; i < order.size(); ++i)
        rank[order[i]] = float(i) * step;
    k = 0;
    for (auto& level : levels)
        for (quint64 i = 0; i < level.elements(); ++i, ++k) {
            // A zero gradient has no direction to scale: it stays zero instead of 0 x (rank / 0).
            const float scale = magnitude[k] > 0.0f ? factor * rank[k] / magnitude[k] : 0.0f;
            level.data[i].gx *= scale;
            level.data[i].gy *= scale;
        }
}

void PyramidT::mapGradients(MantiukGradientMap map, float arg)
{
    for (auto& level : levels) {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MantiukMapGradients");
        runKernelN(&request,
                   {{"data", pointerVariant(level.data)}, {"map", pointerVariant(reinterpret_cast<void*>(map))},
                    {"arg", double(arg)}},
                   count(level), 0, 0);
    }
}

void PyramidT::apply(const PyramidT& weights, const float* v, float* out, SolverPlanes& work, int halved)
{
    // Levels this small cost less done here than handed to the bands and waited for.
    constexpr quint64 kInlineElements = 1 << 16;
    const int n = levels.size();
    // The halvings of v, as computeGradients makes them, but kept as planes.
    for (int i = halved + 1; i < n; ++i) {
        const int sw = int(levels[i - 1].cols), sh = int(levels[i - 1].rows);
        const float* src = i == 1 ? v : work.planes[size_t(i - 1)].data;
        float* dst = work.planes[size_t(i)].data;
        if (levels[i - 1].elements() < kInlineElements) {
            mantiukHalveRows(sw, sh, src, dst, 0, sh / 2);
            continue;
        }
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MantiukHalve");
        runKernelN(&request,
                   {{"src", pointerVariant(src)}, {"dst", pointerVariant(dst)}, {"width", sw}, {"height", sh}},
                   int(levels[i].rows), 0, 0);
    }
    const int chained = work.chain >= 2 && levels[0].elements() >= kInlineElements ? work.chain : 0;
    // Coarsest first: each level's divergence on top of the coarser sum enlarged to its size.
    for (int k = n - 1; k >= chained; --k) {
        const int tw = int(levels[k].cols), th = int(levels[k].rows);
        const bool small = levels[k].elements() < kInlineElements;
        const float* coarse = nullptr;
        bool repeat = false;
        if (k < n - 1) {
            repeat = tw % 2 == 0 && th % 2 == 0;
            coarse = work.sums[size_t(k + 1)].data;
            if (!repeat && small) {
                mantiukEnlargeAreaRows(tw, th, coarse, work.enlarged.data(), 0, th);
                coarse = work.enlarged.data();
            } else if (!repeat) {
                FilterThreadWorkerReq request;
                request.name = QStringLiteral("MantiukEnlarge");
                runKernelN(&request,
                           {{"src", pointerVariant(coarse)}, {"dst", pointerVariant(work.enlarged.data())},
                            {"width", tw}, {"height", th}},
                           th, 0, 0);
                coarse = work.enlarged.data();
            }
        }
        const float* plane = k == 0 ? v : work.planes[size_t(k)].data;
        float* target = k == 0 ? out : work.sums[size_t(k)].data;
        double* dots = k == 0 ? work.dots.data() : nullptr;
        if (small) {
            mantiukWeightedDivergenceRows(plane, weights.levels[k].data, coarse, repeat, target, dots, tw, th, 0, th,
                                          nullptr);
            continue;
        }
        QVariantMap band{{"plane", pointerVariant(plane)},
                         {"weights", pointerVariant(weights.levels[k].data)},
                         {"out", pointerVariant(target)},
                         {"width", tw},
                         {"height", th},
                         {"repeat", repeat}};
        if (coarse)
            band.insert(QStringLiteral("coarse"), pointerVariant(coarse));
        if (dots)
            band.insert(QStringLiteral("dots"), pointerVariant(dots));
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MantiukWeightedDivergence");
        runKernelN(&request, band, th, 0, 0);
    }
    if (chained == 0)
        return;
    work.chainLevels.assign(size_t(chained), MantiukChainLevel());
    for (int k = 0; k < chained; ++k) {
        MantiukChainLevel& level = work.chainLevels[size_t(k)];
        level.plane = k == 0 ? v : work.planes[size_t(k)].data;
        level.weights = weights.levels[k].data;
        level.coarse = work.sums[size_t(k + 1)].data;
        level.out = k == 0 ? out : work.sums[size_t(k)].data;
        level.width = int(levels[k].cols);
        level.height = int(levels[k].rows);
    }
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("MantiukWeightedDivergence");
    runKernelN(&request,
               {{"chain", pointerVariant(work.chainLevels.data())}, {"levels", chained},
                {"dots", pointerVariant(work.dots.data())}},
               int(levels[chained - 1].rows), 0, 0);
}

void PyramidT::transformToLuminance(float* plane, int limit, float tolerance)
{
    if (levels.isEmpty())
        return;
    // Each band makes its rows' weights and multiplies its gradients by them in one sweep.
    PyramidT weights{width, height};
    weights.setController(controller());
    for (int i = 0; i < levels.size() && i < weights.levels.size(); ++i) {
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MantiukMapGradients");
        runKernelN(&request,
                   {{"data", pointerVariant(levels[i].data)}, {"weights", pointerVariant(weights.levels[i].data)},
                    {"map", pointerVariant(reinterpret_cast<void*>(&solverWeight))}, {"arg", 0.0}},
                   count(levels[i]), 0, 0);
    }
    Array2D<float> b(width, height);
    divergenceSum(b.data);
    conjugateGradient(weights, b.data, plane, limit, tolerance);
}

void PyramidT::conjugateGradient(const PyramidT& weights, const float* b, float* x, int limit, float tolerance)
{
    const int n = levels.isEmpty() ? 0 : count(levels[0]);
    if (n <= 0 || weights.levels.size() != levels.size())
        return;
    const int rows = int(levels[0].rows), cols = int(levels[0].cols);
    SolverPlanes work;
    work.planes.resize(size_t(levels.size()));
    work.sums.resize(size_t(levels.size()));
    size_t largestOdd = 0;
    for (int i = 1; i < levels.size(); ++i) {
        // Each is written whole (halved or summed into) before it is read.
        work.planes[size_t(i)].allocate(levels[i].cols, levels[i].rows);
        work.sums[size_t(i)].allocate(levels[i].cols, levels[i].rows);
        if (levels[i - 1].cols % 2 != 0 || levels[i - 1].rows % 2 != 0)
            largestOdd = std::max(largestOdd, size_t(levels[i - 1].elements()));
    }
    work.enlarged.assign(largestOdd, 0.0f);
    work.dots.assign(size_t(rows), 0.0);
    // Every sum is taken row by row and the rows added in order, so the band count never changes it.
    std::vector<double> rowSums(size_t(rows), 0.0);

    // Untouched until the bands write them.
    const quint64 w = quint64(cols), h = quint64(rows);
    Array2D<float> rPlane{w, h}, pPlane{w, h}, apPlane{w, h}, bestPlane{w, h};
    float* const r = rPlane.data;
    float* const p = pPlane.data;
    float* const ap = apPlane.data;
    float* const best = bestPlane.data;
    // r = b - ap and p = r, and the best plane so far is the start.
    const auto start = [&](bool keepStart) {
        QVariantMap band{{"b", pointerVariant(b)}, {"ap", pointerVariant(ap)}, {"r", pointerVariant(r)},
                         {"p", pointerVariant(p)}};
        if (keepStart) {
            band.insert(QStringLiteral("x"), pointerVariant(x));
            band.insert(QStringLiteral("best"), pointerVariant(best));
        }
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("MantiukResidual");
        runKernelN(&request, band, n, 0, 0);
    };
    // With both sides even the step that makes the next direction also makes its first halving.
    // As many as stay 2 x 2 means: each level's sides even.
    int depth = 0;
    while (depth + 1 < levels.size() && levels[depth].cols % 2 == 0 && levels[depth].rows % 2 == 0)
        ++depth;
    work.chain = depth;
    const bool fused = depth > 0;
    std::vector<float*> deeper;
    for (int k = 2; k <= depth; ++k)
        deeper.push_back(work.planes[size_t(k)].data);
    int halved = 0;
    const float bb = sumOfSquares(b, n);
    apply(weights, x, ap, work);
    start(true);
    float rr = sumOfSquares(r, n);
    float saved = rr;
    int backwards = 0;
    const float tol2 = tolerance * tolerance;
    for (int iteration = 0; iteration < limit; ++iteration) {
        // The caller throws a canceled run away; its kernels would only return at once.
        if (isCanceled())
            return;
        const float old = rr;
        apply(weights, p, ap, work, halved);
        halved = 0;
        const double dot = sumOf(work.dots);
        // No direction left to follow (a flat picture has no target gradients): x is the answer
        // already, where 0 / 0 would fill it with NaN.
        if (!(dot != 0.0) || !std::isfinite(dot))
            break;
        const float alpha = old / float(dot);
        {
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("MantiukResidual");
            runKernelN(&request,
                       {{"r", pointerVariant(r)}, {"ap", pointerVariant(ap)},
                        {"dots", pointerVariant(rowSums.data())}, {"alpha", double(alpha)}, {"width", cols}},
                       rows, 0, 0);
        }
        rr = float(sumOf(rowSums));
        if (rr > old) {
            if (backwards == 0 && old < saved) {
                saved = old;
                std::copy_n(x, n, best);
            }
            ++backwards;
        } else {
            backwards = 0;
        }
        const bool restart = backwards > 3;
        const float beta = restart ? 0.0f : rr / old;
        {
            const bool last = restart || rr / bb < tol2;
            QVariantMap band{{"x", pointerVariant(x)}, {"p", pointerVariant(p)}, {"r", pointerVariant(r)},
                             {"alpha", double(alpha)}, {"beta", double(beta)}, {"restart", last}};
            if (fused && !last) {
                band.insert(QStringLiteral("half"), pointerVariant(work.planes[1].data));
                band.insert(QStringLiteral("depth"), depth);
                band.insert(QStringLiteral("halves"), pointerVariant(deeper.data()));
                band.insert(QStringLiteral("width"), cols);
                band.insert(QStringLiteral("height"), rows);
            }
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("MantiukAdvance");
            runKernelN(&request, band, fused && !last ? rows >> depth : n, 0, 0);
            halved = fused && !last ? depth : 0;
        }
        if (rr / bb < tol2)
            break;
        if (restart) {
            backwards = 0;
            std::copy_n(best, n, x);
            apply(weights, x, ap, work);
            start(false);
            rr = sumOfSquares(r, n);
            saved = rr;
        }
    }
    if (rr > saved)
        std::copy_n(best, n, x);
}
