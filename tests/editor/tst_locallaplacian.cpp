/*
 * Checks the Laplacian tone-map operator by comparing it with a second implementation written
 * directly from the formulas. The helpers rebuild each step in double on whole planes, and
 * referenceOperator chains them into a complete picture. The tests then run single engine steps on
 * small float planes, or the complete worker on generated pictures, and compare the two within
 * small tolerances. Runs with different band counts must agree as well, and further tests cover
 * stored parameters, the order of the kernels, cancellation and broken requests. Each helper run
 * builds its own controller, so those runs share no state.
 */
#include "KernelTestSupport.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/workers/FilterTonemapWorker.h"
#include "editor/workers/FilterTonemappingEngine.h"
#include "editor/workers/TonemapMath.h"

#include <QColor>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using LevelSize = FilterTonemappingEngine::LevelSize;

// The weights sum to 1, so a constant survives filtering away from the edges. The 2D weight of a
// tap is the product of two entries, for example 0.4 * 0.4 = 0.16 in the centre.
const double kW[5] = {0.05, 0.25, 0.4, 0.25, 0.05};

// A plane written the plain way, in double: every value is the weighted sum over the taps that
// lie inside, divided by their weight.
struct Plane {
    // Values lie row after row without padding, so v[y * w + x] is pixel (x, y) and v.size() is w
    // * h. Loops over v alone therefore visit the pixels in the same order as the engine's float
    // planes.
    int w = 0;
    int h = 0;
    std::vector<double> v;
    Plane() = default;
    Plane(int width, int height, double fill = 0)
        : w(width)
        , h(height)
        , v(size_t(width) * size_t(height), fill)
    {
    }
    // No bounds check: callers skip the taps that fall outside before they get here.
    double& at(int x, int y) { return v[size_t(y) * size_t(w) + size_t(x)]; }
    double at(int x, int y) const { return v[size_t(y) * size_t(w) + size_t(x)]; }
};

// Halves both sides, rounding up, so 7 x 5 becomes 4 x 3 and a side of 1 stays 1. Coarse pixel x
// is centred on fine pixel 2x.
Plane reduce(const Plane& s)
{
    Plane d((s.w + 1) / 2, (s.h + 1) / 2);
    for (int y = 0; y < d.h; ++y)
        for (int x = 0; x < d.w; ++x) {
            double sum = 0, weight = 0;
            for (int j = 0; j < 5; ++j)
                for (int i = 0; i < 5; ++i) {
                    // At x = 0 the taps reach from -2 to 2 and only the last three count, with
                    // weight 0.4 + 0.25 + 0.05 = 0.7. With an even width the last column loses
                    // just one tap and keeps 0.95.
                    const int sx = 2 * x + i - 2, sy = 2 * y + j - 2;
                    if (sx < 0 || sy < 0 || sx >= s.w || sy >= s.h)
                        continue;
                    sum += kW[i] * kW[j] * s.at(sx, sy);
                    weight += kW[i] * kW[j];
                }
            // The weight cannot be 0, because the centre tap 2x, 2y lies inside for every coarse
            // pixel.
            d.at(x, y) = sum / weight;
        }
    return d;
}

// The fine size has to be passed in, because the halving rounds up: a coarse width of 4 can come
// from 7 or 8.
Plane expand(const Plane& c, int w, int h)
{
    Plane f(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double sum = 0, weight = 0;
            for (int r = 0; r < c.h; ++r)
                for (int k = 0; k < c.w; ++k) {
                    // Reads the same 5 x 5 weights from the fine pixel's side. An even x meets up
                    // to three coarse columns with weights 0.05, 0.4 and 0.05, an odd x up to two
                    // with 0.25 each.
                    const int i = x - 2 * k + 2, j = y - 2 * r + 2;
                    if (i < 0 || i > 4 || j < 0 || j > 4)
                        continue;
                    sum += kW[i] * kW[j] * c.at(k, r);
                    weight += kW[i] * kW[j];
                }
            // Inside the plane the weights sum to 0.5 along each axis, so to 0.25 in all. Dividing
            // by the sum restores the brightness and covers the shortened edges with the same
            // rule.
            f.at(x, y) = sum / weight;
        }
    return f;
}

// Bends a value around the reference. Differences up to sigma count as detail and follow a power
// curve with exponent alpha; larger ones count as edges, and only the part beyond sigma is scaled
// by beta. Both branches give ref ± sigma at a = sigma, so the curve has no jump there. A value
// equal to ref has s = 0 and comes back unchanged.
double remap(double v, double ref, double alpha, double beta, double sigma)
{
    const double d = v - ref, a = std::abs(d), s = d > 0 ? 1 : (d < 0 ? -1 : 0);
    if (a > sigma)
        return ref + s * ((a - sigma) * beta + sigma);
    // D runs from 0 at a = 0.01 to 1 at a = 0.02 and is held to that range on both sides. Very
    // small differences therefore stay linear, which keeps an alpha below 1 from blowing them up.
    double D = std::min(100 * a - 1, 1.0);
    if (D <= 0)
        D = 0;
    // Smooth blend from 0 at D = 0 to 1 at D = 1. For a = 0.015, D is 0.5 and tau is 0.25 * 2.25 =
    // 0.5625, so a little more than half of the power curve is used.
    const double tau = D * D * (D - 2) * (D - 2);
    const double q = a / sigma;
    return ref + s * sigma * (tau * std::pow(q, alpha) + (1 - tau) * q);
}

// Defaults shared by the tests; a test changes only the fields it is about. An iteration of 0
// stands for 40 references.
struct Settings {
    double gamma = 0.5;
    double alpha = 1.0;
    double beta = 0.1;
    double sigma = 0.5;
    int iteration = 10;
    bool preserve = true;
};

// The keys are the ones the worker reads its settings from, so a key spelled differently here
// would silently test the value of a missing key instead.
QVariantMap parametersOf(const Settings& s)
{
    return {{"type", "laplacian"}, {"gamma", s.gamma}, {"alpha", s.alpha}, {"beta", s.beta}, {"sigma", s.sigma},
            {"iteration", s.iteration}, {"preserve_color", s.preserve}};
}

// The whole operator from its definition, one pixel after the other.
QImage referenceOperator(const QImage& photo, const Settings& s)
{
    // The response table is taken from the engine, so an error in it would show on both sides of
    // the comparison. responseTable checks the table on its own.
    const float* g = FilterTonemappingEngine::laplacianResponse();
    double E[256];
    // The table holds logarithms; taking off log(0.25) multiplies every linear value by 4. Code
    // value 128, with a table entry of 0, becomes 4.
    for (int i = 0; i < 256; ++i)
        E[i] = double(std::exp(g[i] - std::log(0.25f)));
    const int w = photo.width(), h = photo.height();
    Plane lum(w, h);
    // hi starts at 0 and not at the lowest double, so the references reach up to at least 0 even
    // when every log luminance is negative.
    double lo = std::numeric_limits<double>::max(), hi = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 p = px(photo, x, y);
            // Green, blue and red weigh 40, 1 and 20, which sum to 61. For a grey pixel the
            // weights cancel and l is just log(E[v]), about 1.386 for 128.
            const double l = std::log(40 * E[qGreen(p)] + E[qBlue(p)] + 20 * E[qRed(p)]) - std::log(61.0);
            lum.at(x, y) = l;
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    const int n = s.iteration == 0 ? 40 : s.iteration;
    // The shorter side decides the depth: 14 gives ceil(3.81) = 4 levels with heights 14, 7, 4 and
    // 2. Sides of 2 and 1 both give a single level, where the loops over detail levels do nothing.
    const int levels = std::max(1, int(std::ceil(std::log2(double(std::min(w, h))))));
    std::vector<Plane> gauss{lum};
    for (int i = 1; i < levels; ++i)
        gauss.push_back(reduce(gauss.back()));
    std::vector<Plane> out;
    for (const Plane& p : gauss)
        out.emplace_back(p.w, p.h);
    // Spacing of n references from lo to hi, both ends included.
    const double step = (hi - lo) / (n - 1);
    for (int k = 0; k < n; ++k) {
        // One reference has an infinite step: 0 times it would be NaN.
        const double ref = k == 0 ? lo : lo + k * step;
        // Each reference bends the complete picture and gets a pyramid of its own. Only its detail
        // near the reference is used, so memory stays at one pyramid of results however many
        // references there are.
        Plane level(w, h);
        for (size_t i = 0; i < lum.v.size(); ++i)
            level.v[i] = remap(lum.v[i], ref, s.alpha, s.beta, s.sigma);
        for (int l = 0; l + 1 < levels; ++l) {
            const Plane coarse = reduce(level);
            const Plane up = expand(coarse, level.w, level.h);
            for (size_t i = 0; i < level.v.size(); ++i) {
                // The unbent Gaussian value picks the references, not the bent one. A value a
                // quarter of a step above a reference takes 0.75 of that one's detail and 0.25 of
                // the next one's, so neighbouring weights add up to 1.
                const double d = std::abs(gauss[size_t(l)].v[i] - ref);
                if (step > d)
                    out[size_t(l)].v[i] += (1 - d / step) * (level.v[i] - up.v[i]);
            }
            // The next round splits the reduced plane, so this has to come after the detail of the
            // current level has been taken.
            level = coarse;
        }
    }
    // The coarsest level has no detail to bend and is taken over from the plain Gaussian pyramid.
    out.back() = gauss.back();
    // Runs from coarse to fine because out[k] must already contain everything below it when it is
    // expanded into out[k - 1].
    for (int k = levels - 1; k > 0; --k) {
        const Plane up = expand(out[size_t(k)], out[size_t(k - 1)].w, out[size_t(k - 1)].h);
        for (size_t i = 0; i < up.v.size(); ++i)
            out[size_t(k - 1)].v[i] += up.v[i];
    }
    const Plane& result = out.front();
    const double mn = *std::min_element(result.v.begin(), result.v.end());
    const double mx = *std::max_element(result.v.begin(), result.v.end());
    const double r = mx - mn;
    // The point 5 % of the range below the top becomes 1. The exponent depends on the range, so
    // wide and narrow ranges end up with a similar contrast. A range of 0 would divide by zero
    // here, and the flat pictures are therefore tested without this function.
    const double lummax = std::exp(mx - 0.05 * r), exponent = std::log(100.0) / (0.99 * r);
    QImage dst(photo.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const quint32 p = px(photo, x, y);
            const double P = std::pow(std::exp(result.at(x, y)) / lummax, exponent);
            const double u = E[qRed(p)], v = E[qGreen(p)], b = E[qBlue(p)];
            // Compressed luminance over the old linear luminance. All three channels are
            // multiplied by the same ratio, which keeps their linear proportions until the clamp.
            const double ratio = P / ((40 * v + b + 20 * u) / 61.0);
            auto channel = [&](double linear) {
                const double t = std::clamp(ratio * linear, 0.0, 1.0);
                // Truncates and does not round, so 127.5 becomes 127. A tiny difference in
                // precision can thus move a channel by one step.
                return int(std::pow(t, s.gamma) * 255);
            };
            int cr = channel(u), cg = channel(v), cb = channel(b);
            if (s.preserve) {
                // The tone-mapped colour only supplies a luminance here; the source's own channels
                // are then shifted to it.
                const int target = ColorUtil::luminance(cr, cg, cb);
                cr = qRed(p), cg = qGreen(p), cb = qBlue(p);
                ColorUtil::setLum(cr, cg, cb, target);
            }
            const int a = qAlpha(p);
            // Premultiplied pixels may not have a channel above their alpha, so the channels are
            // cut to it.
            dst.setPixel(x, y, qRgba(std::min(cr, a), std::min(cg, a), std::min(cb, a), a));
        }
    return dst;
}

// A worker that only lends its controller to an engine.
class HostWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

// Runs the body on an engine whose controller and host live exactly as long as the call. The
// declaration order matters, since each object is given a pointer to an earlier one and
// destruction goes in reverse. A QVERIFY in the body returns from the body only; the caller goes
// on with its next round although the test is marked as failed.
template <class Body>
void withEngine(int threads, Body&& body)
{
    FilterWorkerController controller(threads);
    HostWorker host;
    host.setController(&controller);
    FilterTonemappingEngine engine(&host);
    body(engine);
}

// One tone-map call on a fresh worker, so that no cached picture answers it.
QImage tonemap(const QImage& photo, const QVariantMap& parameters, int threads = 3)
{
    // Declared before the worker, so that it outlives the worker that holds a pointer to it.
    FilterWorkerController controller(threads);
    FilterTonemapWorker worker;
    worker.setController(&controller);
    return worker.process(photo, parameters, 0, 100);
}

// Repeatable values from -2 up to but not including 2. The top 24 bits of the state are used, as
// many as a float holds exactly, and the unsigned multiplication wraps by definition. The same
// size and seed give the same plane in every run.
std::vector<float> randomPlane(LevelSize size, quint32 seed)
{
    std::vector<float> plane(size_t(size.width) * size_t(size.height));
    for (float& v : plane) {
        seed = seed * 1664525u + 1013904223u;
        v = float(seed >> 8) / float(1 << 24) * 4.0f - 2.0f;
    }
    return plane;
}

Plane planeOf(const std::vector<float>& values, LevelSize size)
{
    Plane p(size.width, size.height);
    for (size_t i = 0; i < values.size(); ++i)
        p.v[i] = values[i];
    return p;
}

// Both planes need the same size, because the loop runs over a and indexes b with it.
double largestDifference(const std::vector<float>& a, const Plane& b)
{
    double worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(double(a[i]) - b.v[i]));
    return worst;
}

// The products of the kW weights as a 5 x 5 table, row by row, such as 0.25 * 0.4 = 0.1. A change
// to kW has to be repeated here.
const float kTable[25] = {0.0025f, 0.0125f, 0.02f, 0.0125f, 0.0025f, 0.0125f, 0.0625f, 0.1f,   0.0625f,
                          0.0125f, 0.02f,   0.1f,   0.16f, 0.1f,    0.02f,   0.0125f, 0.0625f, 0.1f,
                          0.0625f, 0.0125f, 0.0025f, 0.0125f, 0.02f, 0.0125f, 0.0025f};

// "LaplacianUpsample" alone, one dispatch with that "pass", onto a copy of fine.
std::vector<float> upsampledByKernel(const std::vector<float>& coarse, std::vector<float> fine, LevelSize c,
                                     LevelSize f, int pass, int count)
{
    // fine is a parameter by value, so the kernel writes into this function's copy and the caller
    // can still compare with the original. count is the number of items to run and has to fit the
    // rows of the chosen pass.
    runItemKernel(3, QStringLiteral("LaplacianUpsample"),
                  {{"src", ptr(coarse.data())},
                   {"dst", ptr(fine.data())},
                   {"filter", ptr(kTable)},
                   {"algebra", ptr(reinterpret_cast<void*>(pyramidAdd))},
                   {"width", f.width},
                   {"height", f.height},
                   {"swidth", c.width},
                   {"sheight", c.height},
                   {"pass", pass}},
                  count);
    return fine;
}

// Holds copies of the fields, so the list does not depend on how long a request object lives.
struct Request {
    QString name;
    int from;
    int to;
};

// Asks its own run to stop, then runs the tone-map worker inside it.
class CancelingWorker : public FilterWorker {
public:
    FilterProcessor* processor = nullptr;
    FilterTonemapWorker* inner = nullptr;
    QImage result;

    QImage process(const QImage& image, const QVariantMap& parameters, int from, int to) override
    {
        // Cancelling before the inner worker starts makes the outcome independent of timing: the
        // inner run finds itself canceled from its first step.
        controller()->cancel(processor);
        inner->setController(controller());
        result = inner->process(image, parameters, from, to);
        return result;
    }
};

} // namespace

// QtTest calls the private slots in the order of their declaration, and a slot ending in _data
// fills the table for the slot of the same name without the ending. Each test builds the
// controllers and workers it needs, so any one of them can be run alone.
class TestLocalLaplacian : public QObject {
    Q_OBJECT

private slots:
    void responseTable();
    void downsample_data();
    void downsample();
    void upsample_data();
    void upsample();
    void upsamplePassOtherThanZeroIsOne_data();
    void upsamplePassOtherThanZeroIsOne();
    void subtractingTheExpandedConstantLeavesZero();
    void laplacianPyramidCollapsesToItsPicture();
    void remapCurve_data();
    void remapCurve();
    void interpolationWeights();
    void compressionMapsTheRange();
    void operatorMatchesDefinition_data();
    void operatorMatchesDefinition();
    void sameOnAnyBandCount();
    void alphaAndGrey();
    void preserveColorKeepsHue();
    void flatPictureStaysAsItIs_data();
    void flatPictureStaysAsItIs();
    void storedValuesStaySafe_data();
    void storedValuesStaySafe();
    void stepsRunInOrder();
    void canceledRunGivesTheSource();
    void brokenResultRequestWritesNothing();
};

void TestLocalLaplacian::responseTable()
{
    const float* g = FilterTonemappingEngine::laplacianResponse();
    const struct {
        int index;
        float value;
    } knots[] = {{0, -4.7952f}, {64, -1.0610f}, {128, 0.0f}, {192, 0.8386f}, {255, 2.4358f}};
    for (const auto& knot : knots)
        QVERIFY2(std::abs(g[knot.index] - knot.value) < 1e-5f, qPrintable(QString::number(knot.index)));
    // Strictly rising, so that a brighter code value can never get a smaller linear value.
    for (int i = 1; i < 256; ++i)
        QVERIFY2(g[i] > g[i - 1], qPrintable(QString::number(i)));
}

void TestLocalLaplacian::downsample_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    // Onto a destination of 1 from a plane of 0.75: the kernel's first column, and its last.
    QTest::addColumn<float>("firstColumn");
    QTest::addColumn<float>("lastColumn");
    // The old value 1 is added before the division: (1 + 0.75 * 0.7) / 0.7 is about 2.179, and (1
    // + 0.75 * 0.95) / 0.95 about 1.803. Which one holds for the last column depends on the width
    // alone, so 6 x 9 expects the even one there.
    const float odd = (1.0f + 0.75f * 0.7f) / 0.7f, even = (1.0f + 0.75f * 0.95f) / 0.95f;
    QTest::newRow("odd sizes: 7 x 5") << 7 << 5 << odd << odd;
    QTest::newRow("even sizes: 8 x 6") << 8 << 6 << odd << even;
    QTest::newRow("smallest: 3 x 3") << 3 << 3 << odd << odd;
    QTest::newRow("mixed: 6 x 9") << 6 << 9 << odd << even;
    QTest::newRow("wider: 33 x 20") << 33 << 20 << odd << odd;
}

// The reduction equals its definition on every band count, edges included, and keeps a
// constant plane constant (the edge divisors are the weights of the taps inside).
void TestLocalLaplacian::downsample()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(float, firstColumn);
    QFETCH(float, lastColumn);
    const LevelSize sizes[2] = {{width, height}, {(width + 1) / 2, (height + 1) / 2}};
    const std::vector<float> source = randomPlane(sizes[0], quint32(width * 31 + height));
    const Plane expected = reduce(planeOf(source, sizes[0]));
    // 16 bands are more than the 3 coarse rows of the 7 x 5 case, so the split into bands is also
    // tried with more bands than rows.
    for (int threads : {1, 3, 16}) {
        withEngine(threads, [&](FilterTonemappingEngine& engine) {
            std::vector<float> out(size_t(sizes[1].width) * size_t(sizes[1].height), 0.0f);
            // The level index names the destination: 1 reads sizes[0] and writes sizes[1].
            // pyramidUpsample follows the same rule, with 0 for the fine plane. The output starts
            // at 0 because the reduction adds to it.
            engine.pyramidDownsample(source.data(), out.data(), sizes, 1, 0, 100);
            QVERIFY(largestDifference(out, expected) < 1e-5);
            const std::vector<float> flat(source.size(), 0.75f);
            std::vector<float> reduced(out.size(), 0.0f);
            engine.pyramidDownsample(flat.data(), reduced.data(), sizes, 1, 0, 100);
            for (float v : reduced)
                QVERIFY(std::abs(v - 0.75f) < 1e-6f);
            // The destination is added to, not overwritten; in the kernel's rows the first and
            // last columns divide the old value with the taps' sum: (1 + 0.75 d) / d.
            std::vector<float> added(out.size(), 1.0f);
            engine.pyramidDownsample(flat.data(), added.data(), sizes, 1, 0, 100);
            const int w = sizes[1].width, h = sizes[1].height;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    // The first and last rows are expected to divide only the taps' sum, so there
                    // every column gives 1 + 0.75 = 1.75. The 3 x 3 case shrinks to 2 x 2 and has
                    // no other rows.
                    const bool kernelRow = y > 0 && y < h - 1;
                    float expect = 1.75f;
                    if (kernelRow && x == 0)
                        expect = firstColumn;
                    else if (kernelRow && x == w - 1)
                        expect = lastColumn;
                    const float v = added[size_t(y) * size_t(w) + size_t(x)];
                    QVERIFY2(std::abs(v - expect) < 1e-5f,
                             qPrintable(QString("(%1, %2): %3, expected %4").arg(x).arg(y).arg(v).arg(expect)));
                }
            }
        });
    }
}

void TestLocalLaplacian::upsample_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("add");
    QTest::newRow("odd fine sizes, adding") << 7 << 5 << true;
    QTest::newRow("even fine sizes, subtracting") << 8 << 6 << false;
    // 4 x 3 shrinks to 2 x 2, so there is no even row between the first and the last fine row.
    QTest::newRow("two coarse rows and columns") << 4 << 3 << true;
    QTest::newRow("mixed parity") << 9 << 12 << false;
    QTest::newRow("wider") << 40 << 17 << true;
}

void TestLocalLaplacian::upsample()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, add);
    const LevelSize sizes[2] = {{width, height}, {(width + 1) / 2, (height + 1) / 2}};
    const std::vector<float> coarse = randomPlane(sizes[1], 7);
    const std::vector<float> fine = randomPlane(sizes[0], 11);
    const Plane expanded = expand(planeOf(coarse, sizes[1]), width, height);
    Plane expected = planeOf(fine, sizes[0]);
    for (size_t i = 0; i < expected.v.size(); ++i)
        expected.v[i] = add ? double(fine[i]) + expanded.v[i] : double(fine[i]) - expanded.v[i];
    for (int threads : {1, 3, 16}) {
        withEngine(threads, [&](FilterTonemappingEngine& engine) {
            std::vector<float> out = fine;
            engine.pyramidUpsample(coarse.data(), out.data(), add ? pyramidAdd : pyramidSubtract, sizes, 0, 0, 100);
            QVERIFY(largestDifference(out, expected) < 1e-5);
            // A constant has to come out as the same constant everywhere, edges included, which
            // shows that each fine pixel is divided by the weight it really collected.
            const std::vector<float> flat(coarse.size(), -0.5f);
            std::vector<float> zero(fine.size(), 0.0f);
            engine.pyramidUpsample(flat.data(), zero.data(), pyramidAdd, sizes, 0, 0, 100);
            for (float v : zero)
                QVERIFY(std::abs(v + 0.5f) < 1e-6f);
        });
    }
}

void TestLocalLaplacian::upsamplePassOtherThanZeroIsOne_data()
{
    QTest::addColumn<int>("pass");
    QTest::newRow("pass 2") << 2;
    QTest::newRow("pass -1") << -1;
}

// Any pass but 0 writes the even interior rows, exactly as pass 1 does.
void TestLocalLaplacian::upsamplePassOtherThanZeroIsOne()
{
    QFETCH(int, pass);
    const LevelSize f{9, 9}, c{5, 5};
    const std::vector<float> coarse = randomPlane(c, 3);
    const std::vector<float> fine = randomPlane(f, 4);
    // Of 9 fine rows, the even ones inside are 2, 4 and 6, which are the c.height - 2 = 3 items
    // asked for.
    const std::vector<float> one = upsampledByKernel(coarse, fine, c, f, 1, c.height - 2);
    for (int y = 0; y < f.height; ++y) {
        const bool written = y % 2 == 0 && y > 0 && y < f.height - 1;
        for (int x = 0; x < f.width; ++x) {
            const size_t i = size_t(y * f.width + x);
            // Checks both directions: the rows of this pass must change in every pixel, and all
            // other rows must keep their old values.
            QVERIFY2(written == (one[i] != fine[i]), qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        }
    }
    QVERIFY(upsampledByKernel(coarse, fine, c, f, pass, c.height - 2) == one);
}

// A constant reduced and expanded again is the constant, so its Laplacian level is 0.
void TestLocalLaplacian::subtractingTheExpandedConstantLeavesZero()
{
    for (const LevelSize fine : {LevelSize{7, 5}, LevelSize{8, 6}, LevelSize{12, 9}}) {
        const LevelSize sizes[2] = {fine, {(fine.width + 1) / 2, (fine.height + 1) / 2}};
        withEngine(3, [&](FilterTonemappingEngine& engine) {
            std::vector<float> level(size_t(fine.width) * size_t(fine.height), 0.625f);
            std::vector<float> coarse(size_t(sizes[1].width) * size_t(sizes[1].height), 0.0f);
            engine.pyramidDownsample(level.data(), coarse.data(), sizes, 1, 0, 100);
            for (float v : coarse)
                QVERIFY(std::abs(v - 0.625f) < 1e-6f);
            engine.pyramidUpsample(coarse.data(), level.data(), pyramidSubtract, sizes, 0, 0, 100);
            for (float v : level)
                QVERIFY(std::abs(v) < 1e-6f);
        });
    }
}

// Decomposing and collapsing again gives back the picture: what a level loses by the
// reduction is exactly what its Laplacian level keeps.
void TestLocalLaplacian::laplacianPyramidCollapsesToItsPicture()
{
    LevelSize sizes[FilterTonemappingEngine::kMaxLaplacianLevels];
    sizes[0] = {37, 22};
    const int levels = 5;
    // The same rounding up as in the reduction: 37 x 22, 19 x 11, 10 x 6, 5 x 3 and 3 x 2.
    for (int i = 1; i < levels; ++i)
        sizes[i] = {(sizes[i - 1].width + 1) >> 1, (sizes[i - 1].height + 1) >> 1};
    QCOMPARE(sizes[levels - 1].height, 2);
    const std::vector<float> picture = randomPlane(sizes[0], 5);
    withEngine(3, [&](FilterTonemappingEngine& engine) {
        std::vector<std::vector<float>> planes;
        std::vector<float*> pointers;
        for (int i = 0; i < levels; ++i)
            planes.emplace_back(size_t(sizes[i].width) * size_t(sizes[i].height), 0.0f);
        planes[0] = picture;
        // Collected only after the picture has been copied in, when no plane changes its storage
        // any more.
        for (auto& p : planes)
            pointers.push_back(p.data());
        // Works in place: the picture in planes[0] is replaced by its finest detail, and the last
        // plane holds the coarse rest. The other planes have to be 0 beforehand, since the
        // reduction adds.
        engine.buildLaplacianPyramid(pointers.data(), levels, sizes, 0, 100);
        double detail = 0;
        for (size_t i = 0; i < picture.size(); ++i)
            detail = std::max(detail, std::abs(double(planes[0][i])));
        QVERIFY(detail > 0.1);
        for (int k = levels - 1; k > 0; --k)
            engine.pyramidUpsample(pointers[size_t(k)], pointers[size_t(k - 1)], pyramidAdd, sizes, k - 1, 0, 100);
        QVERIFY(largestDifference(planes[0], planeOf(picture, sizes[0])) < 1e-5);
    });
}

void TestLocalLaplacian::remapCurve_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<float>("expected");
    // ref 0.25, sigma 0.5, alpha 2, beta 0.5.
    QTest::newRow("below 0.01 stays linear") << 0.255f << 0.255f;
    // Here a = 0.015, tau = 0.5625 and q = 0.03, so the offset is 0.5 * (0.5625 * 0.0009 + 0.4375
    // * 0.03) = 0.006815625.
    QTest::newRow("between 0.01 and 0.02 blends") << 0.265f << 0.25f + 0.006815625f;
    // a = 0.3 gives q = 0.6, and 0.5 * 0.6 * 0.6 = 0.18.
    QTest::newRow("detail follows the power curve") << 0.55f << 0.25f + 0.18f;
    QTest::newRow("below the reference, mirrored") << -0.05f << 0.25f - 0.18f;
    QTest::newRow("exactly sigma") << 0.75f << 0.75f;
    // a = 0.9 lies 0.4 beyond sigma; half of that is kept, so the offset is 0.5 + 0.2 = 0.7.
    QTest::newRow("edge scaled by beta") << 1.15f << 0.25f + 0.7f;
    QTest::newRow("edge below") << -0.65f << 0.25f - 0.7f;
    QTest::newRow("the reference itself") << 0.25f << 0.25f;
}

void TestLocalLaplacian::remapCurve()
{
    QFETCH(float, value);
    QFETCH(float, expected);
    withEngine(2, [&](FilterTonemappingEngine& engine) {
        const float src[2] = {value, value};
        // The start value of -9 shows that the remap overwrites its destination, unlike the
        // reduction and the interpolation, which add to it.
        float dst[2] = {-9, -9};
        engine.laplacianRemap(src, dst, 1, 2, 0.25f, 2.0f, 0.5f, 0.5f, 0, 100);
        QVERIFY2(std::abs(dst[0] - expected) < 2e-6f, qPrintable(QString::number(double(dst[0]), 'g', 9)));
        QCOMPARE(dst[1], dst[0]);
    });
}

void TestLocalLaplacian::interpolationWeights()
{
    withEngine(3, [&](FilterTonemappingEngine& engine) {
        const LevelSize size{4, 2};
        // Gaussian values at 0, a quarter, a half and a whole step (0.4) from the reference 1.
        const float gaussian[8] = {1.0f, 1.1f, 0.8f, 1.4f, 0.6f, 1.3f, 2.0f, 1.0f};
        const float laplacian[8] = {2, 2, 2, 2, 2, 2, 2, 2};
        float out[8] = {1, 1, 1, 1, 1, 1, 1, 1};
        engine.laplacianInterpolate(gaussian, laplacian, out, 1.0f, 0.4f, size, 0, 100);
        // Each value is 1 + weight * 2, and the old 1 shows that the detail is added. 1.1 is a
        // quarter step away, so 1 + 0.75 * 2 = 2.5; at a full step or more, as for 1.4 and 2.0,
        // only the 1 is left.
        const float expected[8] = {3.0f, 2.5f, 2.0f, 1.0f, 1.0f, 1.5f, 1.0f, 3.0f};
        for (int i = 0; i < 8; ++i)
            QVERIFY2(std::abs(out[i] - expected[i]) < 1e-5f, qPrintable(QString::number(i)));
        // One reference: an infinite step gives every pixel its detail in full.
        float single[8] = {};
        engine.laplacianInterpolate(gaussian, laplacian, single, 1.0f, std::numeric_limits<float>::infinity(), size,
                                    0, 100);
        for (float v : single)
            QCOMPARE(v, 2.0f);
    });
}

// The value 5 % of the range below the top maps to 1, the top to about 1.26, the bottom to
// about 0.012.
void TestLocalLaplacian::compressionMapsTheRange()
{
    withEngine(2, [&](FilterTonemappingEngine& engine) {
        const float lo = -2.0f, hi = 2.0f, r = hi - lo;
        float plane[3] = {hi - 0.05f * r, hi, lo};
        const double lummax = std::exp(hi - 0.05f * r);
        // With r = 4 the exponent is about 1.163. The top lies 0.2 above the white point and gives
        // exp(0.233), about 1.26; the bottom lies 3.8 below it and gives exp(-4.42), about 0.012.
        const double exponent = std::log(100.0) / double(0.99f * r);
        engine.laplacianPostprocess(plane, 3, 1, lummax, exponent, 0, 100);
        QVERIFY(std::abs(plane[0] - 1.0f) < 1e-5f);
        QVERIFY(std::abs(plane[1] - 1.2620f) < 1e-3f);
        QVERIFY(std::abs(plane[2] - 0.0123f) < 1e-3f);
    });
}

void TestLocalLaplacian::operatorMatchesDefinition_data()
{
    QTest::addColumn<QImage>("photo");
    QTest::addColumn<double>("gamma");
    QTest::addColumn<double>("alpha");
    QTest::addColumn<double>("beta");
    QTest::addColumn<double>("sigma");
    QTest::addColumn<int>("iteration");
    QTest::addColumn<bool>("preserve");
    const QImage photo = generatedPicture(21, 14, 3);
    QTest::newRow("surrealistic defaults") << photo << 0.5 << 1.0 << 0.1 << 0.5 << 10 << true;
    QTest::newRow("without colour preservation") << photo << 0.5 << 1.0 << 0.1 << 0.5 << 10 << false;
    // An alpha below 1 lifts small differences, and a beta of 1 leaves differences beyond sigma as
    // they are.
    QTest::newRow("detail boosted, edges kept") << photo << 0.8 << 0.4 << 1.0 << 0.2 << 6 << false;
    QTest::newRow("iteration 0 is 40 references") << generatedPicture(9, 8, 4) << 0.5 << 1.5 << 0.0 << 0.3 << 0 << true;
    QTest::newRow("iteration 1: one reference") << photo << 0.6 << 1.0 << 0.5 << 0.5 << 1 << false;
    QTest::newRow("shorter side 2: one level") << generatedPicture(2, 7, 5) << 0.5 << 1.0 << 0.1 << 0.5 << 5 << false;
    QTest::newRow("one pixel high") << generatedPicture(9, 1, 6) << 0.5 << 1.0 << 0.1 << 0.5 << 5 << true;
    QTest::newRow("odd and even sides") << generatedPicture(16, 17, 7) << 0.4 << 2.0 << 0.3 << 1.0 << 8 << true;
}

// The worker's result equals the operator written plainly in double precision, within one
// step of each channel.
void TestLocalLaplacian::operatorMatchesDefinition()
{
    QFETCH(QImage, photo);
    QFETCH(double, gamma);
    QFETCH(double, alpha);
    QFETCH(double, beta);
    QFETCH(double, sigma);
    QFETCH(int, iteration);
    QFETCH(bool, preserve);
    Settings s;
    s.gamma = gamma, s.alpha = alpha, s.beta = beta, s.sigma = sigma, s.iteration = iteration, s.preserve = preserve;
    const QImage out = tonemap(photo, parametersOf(s));
    const QImage expected = referenceOperator(photo, s);
    QCOMPARE(out.size(), photo.size());
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    // A worker that just handed back its source would be caught here, before the comparison with
    // its tolerance.
    QVERIFY(out != photo);
    QVERIFY2(largestChannelDifference(out, expected) <= 1,
             qPrintable(QString::number(largestChannelDifference(out, expected))));
}

void TestLocalLaplacian::sameOnAnyBandCount()
{
    const QImage photo = generatedPicture(37, 29, 8);
    const QVariantMap parameters = parametersOf(Settings());
    const QImage one = tonemap(photo, parameters, 1);
    // Compared bit for bit, with no tolerance: the split into bands may not change the order in
    // which the floats of a pixel are summed.
    QCOMPARE(tonemap(photo, parameters, 3), one);
    QCOMPARE(tonemap(photo, parameters, 16), one);
}

void TestLocalLaplacian::alphaAndGrey()
{
    QImage photo(12, 10, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // Column 3 is fully transparent and row 4 half transparent, crossing at a pixel with
            // alpha 0. The grey is multiplied by the alpha before it is stored, as the format
            // requires.
            const int v = (x * 23 + y * 11) % 256, a = x == 3 ? 0 : (y == 4 ? 128 : 255);
            photo.setPixel(x, y, grey(v * a / 255, a));
        }
    Settings s;
    s.preserve = false;
    const QImage out = tonemap(photo, parametersOf(s));
    QVERIFY(channelsWithinAlpha(out));
    bool changed = false;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const quint32 p = px(out, x, y), q = px(photo, x, y);
            QCOMPARE(qAlpha(p), qAlpha(q));
            // Equal channels get the same ratio, gamma and cut to alpha, so grey has to stay
            // exactly grey.
            QCOMPARE(qRed(p), qGreen(p));
            QCOMPARE(qGreen(p), qBlue(p));
            changed = changed || p != q;
        }
    QVERIFY(changed);
}

void TestLocalLaplacian::preserveColorKeepsHue()
{
    QImage photo(16, 12, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            photo.setPixel(x, y, QColor::fromHsv((x * 22) % 360, 200, 60 + y * 15).rgb());
    const QImage kept = tonemap(photo, parametersOf(Settings()));
    Settings plain;
    plain.preserve = false;
    const QImage free = tonemap(photo, parametersOf(plain));
    int compared = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            const QColor out = QColor::fromRgb(px(kept, x, y));
            // Near white, near black or with little saturation, a single step in a channel turns
            // the hue by many degrees, so such pixels say nothing about it.
            if (out.value() > 250 || out.value() < 40 || out.hsvSaturation() < 60)
                continue;
            const int source = QColor::fromRgb(px(photo, x, y)).hsvHue();
            const int d = std::abs(out.hsvHue() - source);
            // Hue is a circle: 359 and 1 differ by 358 as numbers but by 2 degrees in fact.
            QVERIFY2(std::min(d, 360 - d) <= 4, qPrintable(QString("%1,%2").arg(x).arg(y)));
            // Only the luminance follows the tone-mapped result.
            const quint32 f = px(free, x, y);
            QVERIFY(std::abs(ColorUtil::luminance(out.red(), out.green(), out.blue()) -
                             ColorUtil::luminance(qRed(f), qGreen(f), qBlue(f))) <= 2);
            ++compared;
        }
    // Makes sure the skipping above has not left the test with hardly anything to compare.
    QVERIFY(compared > 40);
}

void TestLocalLaplacian::flatPictureStaysAsItIs_data()
{
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<bool>("preserve");
    QTest::newRow("middle grey") << grey(128) << false;
    QTest::newRow("dark grey, whose luminance lies below 0") << grey(20) << false;
    QTest::newRow("bright grey") << grey(230) << true;
    QTest::newRow("a colour") << 0xff3a7acfu << true;
    QTest::newRow("black") << grey(0) << false;
}

// A flat picture has no range to compress: it stays as it is, instead of the rounding of the
// pyramid sums being stretched into noise or the infinite exponent turning it black or white.
void TestLocalLaplacian::flatPictureStaysAsItIs()
{
    QFETCH(quint32, colour);
    QFETCH(bool, preserve);
    Settings s;
    s.preserve = preserve;
    // The sizes give pyramids of 4, 6 and 1 levels, so the flat case is covered with and without a
    // reduction.
    for (const QSize& size : {QSize(19, 13), QSize(64, 48), QSize(2, 9)}) {
        const QImage photo = solid(size.width(), size.height(), colour);
        QCOMPARE(tonemap(photo, parametersOf(s)), photo);
    }
}

void TestLocalLaplacian::storedValuesStaySafe_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::addColumn<QVariantMap>("sameAs");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QVariantMap base = parametersOf(Settings());
    // Works on a copy of the defaults, and insert replaces an existing key, so a row lists only
    // what differs.
    auto with = [&](std::initializer_list<std::pair<QString, QVariant>> changes) {
        QVariantMap p = base;
        for (const auto& c : changes)
            p.insert(c.first, c.second);
        return p;
    };
    QTest::newRow("NaN everywhere reads as 0")
        << with({{"gamma", nan}, {"alpha", nan}, {"beta", nan}, {"sigma", nan}, {"iteration", nan}})
        << with({{"gamma", 0.0}, {"alpha", 0.0}, {"beta", 0.0}, {"sigma", 0.01}, {"iteration", 40}});
    QTest::newRow("negative gamma is gamma 0") << with({{"gamma", -3.0}}) << with({{"gamma", 0.0}});
    QTest::newRow("negative alpha is alpha 0") << with({{"alpha", -2.0}}) << with({{"alpha", 0.0}});
    QTest::newRow("sigma 0 is the smallest sigma") << with({{"sigma", 0.0}}) << with({{"sigma", 0.01}});
    QTest::newRow("huge beta is beta 1") << with({{"beta", 1e30}}) << with({{"beta", 1.0}});
    // Values that are not finite read as 0 and are not cut to the upper limit, unlike the merely
    // huge beta above.
    QTest::newRow("infinite alpha is alpha 0") << with({{"alpha", inf}}) << with({{"alpha", 0.0}});
    QTest::newRow("huge iteration is 100") << with({{"iteration", 1e12}}) << with({{"iteration", 100}});
    // The negative count becomes 0, and 0 means 40 references, hence the 40 on the right. The same
    // goes for the text in the next row.
    QTest::newRow("negative iteration is 0") << with({{"iteration", -5}}) << with({{"iteration", 40}});
    QTest::newRow("text iteration is 0") << with({{"iteration", "many"}}) << with({{"iteration", 40}});
    QTest::newRow("missing keys read as 0")
        << QVariantMap{{"type", "laplacian"}}
        << QVariantMap{{"type", "laplacian"}, {"gamma", 0.0}, {"alpha", 0.0}, {"beta", 0.0}, {"sigma", 0.01},
                       {"iteration", 40}, {"preserve_color", false}};
}

void TestLocalLaplacian::storedValuesStaySafe()
{
    QFETCH(QVariantMap, parameters);
    QFETCH(QVariantMap, sameAs);
    const QImage photo = generatedPicture(18, 11, 9);
    const QImage out = tonemap(photo, parameters);
    QCOMPARE(out.size(), photo.size());
    QVERIFY(channelsWithinAlpha(out));
    // Both sides run through the worker, so exact equality shows that the odd values end up as the
    // very settings in sameAs.
    QCOMPARE(out, tonemap(photo, sameAs));
}

// The operator's kernels run in the order of its steps, each inside the range the plan gives it.
void TestLocalLaplacian::stepsRunInOrder()
{
    FilterWorkerController controller(3);
    QList<Request> requests;
    // A direct connection runs the lambda inside the emit, so each request is read at that moment
    // and the list keeps the order of emission.
    QObject::connect(
        &controller, &FilterWorkerController::threadWorkerRequested, &controller,
        [&](FilterThreadWorkerReq* req) { requests.append({req->name, req->progressFrom, req->progressTo}); },
        Qt::DirectConnection);
    FilterTonemapWorker worker;
    worker.setController(&controller);
    Settings s;
    s.iteration = 2;
    worker.process(generatedPicture(16, 12, 10), parametersOf(s), 0, 100);
    QVERIFY(!requests.isEmpty());
    QCOMPARE(requests.first().name, QStringLiteral("LaplacianLogLuminance"));
    QCOMPARE(requests.first().from, 0);
    QCOMPARE(requests.last().name, QStringLiteral("LaplacianResult"));
    QVERIFY(requests.last().from >= 99);
    QStringList seen;
    for (int i = 0; i < requests.size(); ++i) {
        QVERIFY(requests.at(i).from <= requests.at(i).to);
        QVERIFY(requests.at(i).to <= 100);
        // Progress may stand still between two requests but never go back.
        if (i > 0)
            QVERIFY2(requests.at(i).from >= requests.at(i - 1).from, qPrintable(requests.at(i).name));
        // Only the first appearance of a name counts, because reduction and expansion come back
        // for every level and reference. The 16 x 12 picture has 4 levels, so both kernels are
        // certain to run.
        if (!seen.contains(requests.at(i).name))
            seen << requests.at(i).name;
    }
    QCOMPARE(seen, (QStringList{"LaplacianLogLuminance", "LaplacianDownsample", "LaplacianRemapLuminance",
                                "LaplacianUpsample", "LaplacianInterpolate", "TonemapMinmax", "LaplacianPostprocess",
                                "LaplacianResult"}));
    int remaps = 0;
    for (const Request& r : requests)
        remaps += r.name == QLatin1String("LaplacianRemapLuminance");
    // One remap for each reference, and iteration is 2.
    QCOMPARE(remaps, 2);
}

void TestLocalLaplacian::canceledRunGivesTheSource()
{
    FilterWorkerController controller(2);
    FilterProcessor processor;
    // The spy has to exist before the run starts, or an early signal would be missed.
    QSignalSpy finished(&processor, &FilterProcessor::processFinished);
    controller.registerProcessor(&processor);
    FilterTonemapWorker worker;
    CancelingWorker canceling;
    canceling.processor = &processor;
    canceling.inner = &worker;
    const QImage photo = generatedPicture(20, 16, 12);
    controller.processImage(&processor, &canceling, photo, ActionProperty("Tonemap", parametersOf(Settings())), 1, 0,
                            100);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), 20000);
    controller.forgetProcessor(&processor);
    QCOMPARE(canceling.result, photo);
    // Nothing was cached for the canceled run.
    worker.setController(&controller);
    // The same worker gets the same picture and parameters again. Had the canceled run been
    // cached, it would answer with the source, whereas a fresh worker delivers the tone-mapped
    // picture.
    QCOMPARE(worker.process(photo, parametersOf(Settings()), 0, 100), tonemap(photo, parametersOf(Settings())));
}

void TestLocalLaplacian::brokenResultRequestWritesNothing()
{
    float linear[256], lum[7 * 5];
    // The buffers behind the pointers are filled with usable values, so it is the broken request
    // that has to keep the kernel from writing, not a lack of data.
    std::fill(std::begin(linear), std::end(linear), 1.0f);
    std::fill(std::begin(lum), std::end(lum), 1.0f);
    const QVariantMap params{{"gamma", 0.5}, {"buf", ptr(linear)}, {"lumsrc", ptr(lum)}, {"preserve_color", true}};
    for (bool withSource : {true, false}) {
        const QImage out = runOnBrokenRequest("LaplacianResult", params, withSource);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QCOMPARE(px(out, x, y), kUntouched);
    }
}

// Supplies main() with an application object and runs the slots. The moc file has to be included
// below, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLocalLaplacian)

#include "tst_locallaplacian.moc"
