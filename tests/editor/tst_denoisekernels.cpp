#include "KernelTestSupport.h"

#include "editor/kernels/MinMaxElement.h"
#include "editor/kernels/NlmParameters.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/kernels/BilateralGrid.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/WaveletDenoiseKernels.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace {

using Plane = std::vector<float>;

const int kBandCounts[] = {1, 3, 16};

// Dispatches requests over rows or columns of planes through the real band road.
class Dispatcher : public FilterWorker {
public:
    std::function<void()> body;
    QImage process(const QImage& image, const QVariantMap&, int, int) override
    {
        if (body)
            body();
        return image;
    }
};

struct Road {
    explicit Road(int threads)
        : controller(threads)
    {
        worker.setController(&controller);
    }
    void rows(FilterThreadWorkerReq& req, const QVariantMap& parameters)
    {
        worker.runKernelRows(&req, parameters, true, 0, 100);
    }
    void columns(FilterThreadWorkerReq& req, const QVariantMap& parameters)
    {
        worker.runKernelColumns(&req, parameters, false, 0, 100);
    }
    FilterWorkerController controller;
    Dispatcher worker;
};

FilterThreadWorkerReq planeRequest(const QString& name, int w, int h)
{
    FilterThreadWorkerReq req;
    req.name = name;
    req.srcWidth = req.dstWidth = w;
    req.srcHeight = req.dstHeight = h;
    return req;
}

// Runs one band of the request on a band worker of a filter run that has just been cancelled.
void runCancelled(FilterThreadWorkerReq& req, QVariantMap band)
{
    FilterWorkerController controller(1);
    FilterProcessor processor;
    controller.registerProcessor(&processor);
    Dispatcher worker;
    worker.body = [&] {
        controller.cancel(&processor);
        QVERIFY(controller.isCanceled());
        FilterThreadWorkerController thread(0, &controller);
        req.bands = {band};
        req.bandCount = req.activeBands = 1;
        thread.worker()->runWorker(&req, 0);
    };
    controller.processImage(&processor, &worker, solid(1, 1, 0xff000000u), ActionProperty("Test", {}), 1, 0, 100);
    controller.forgetProcessor(&processor);
}

quint32 lcg(quint32& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// Roughly normal noise of the given deviation: the sum of three uniform draws.
float noise(quint32& s, float deviation)
{
    float sum = 0;
    for (int i = 0; i < 3; ++i)
        sum += float(lcg(s) & 0xffff) / 65535.0f - 0.5f;
    return sum * 2.0f * deviation;
}

Plane generatedPlane(int w, int h, quint32 seed)
{
    Plane p(size_t(w) * h);
    for (float& v : p)
        v = float(lcg(seed) & 0xffff) / 65535.0f;
    return p;
}

double rms(const Plane& a, const Plane& b)
{
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += double(a[i] - b[i]) * double(a[i] - b[i]);
    return std::sqrt(sum / double(a.size()));
}

double rmsImage(const QImage& a, const QImage& b)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = int((px(a, x, y) >> shift) & 0xff) - int((px(b, x, y) >> shift) & 0xff);
                sum += d * d;
                ++n;
            }
    return std::sqrt(sum / n);
}

// Smooth shading with hard-edged blocks, opaque.
QImage cleanPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool block = (x / 12 + y / 12) % 2 == 0;
            const int r = block ? 200 : 50 + x;
            const int g = block ? 60 + y : 180;
            const int b = block ? 120 : 40;
            reinterpret_cast<quint32*>(img.scanLine(y))[x] =
                0xff000000u | (quint32(std::min(r, 255)) << 16) | (quint32(std::min(g, 255)) << 8) | quint32(b);
        }
    return img;
}

QImage noisy(const QImage& clean, float deviation, quint32 seed)
{
    QImage img = clean.copy();
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            quint32 out = 0xff000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const int v = int((row[x] >> shift) & 0xff) + int(std::lround(noise(seed, deviation)));
                out |= quint32(std::clamp(v, 0, 255)) << shift;
            }
            row[x] = out;
        }
    }
    return img;
}

// ---- wavelet ----

struct WaveletPlanes {
    Plane p, a, b;
};

QVariantMap step(const char* func, int level)
{
    return {{"func", QString::fromLatin1(func)}, {"level", level}};
}

// The denoise worker's order of requests for one plane.
void waveletDenoise(Road& road, int w, int h, Plane& plane, float thresholdSetting, float softnessSetting)
{
    Plane a(plane.size()), b(plane.size());
    FilterThreadWorkerReq req = planeRequest("DenoiseYCC", w, h);
    float* hpass = plane.data();
    for (int level = 0; level < 5; ++level) {
        float* lpass = level % 2 ? b.data() : a.data();
        QVariantMap m = step("transformY", level);
        m.insert("hpass", ptr(hpass));
        m.insert("lpass", ptr(lpass));
        road.rows(req, m);
        m.insert("func", "transformX");
        road.columns(req, m);
        double stdev[5] = {};
        int samples[5] = {};
        m.insert("func", "calcStdevs");
        m.insert("stdev", ptr(stdev));
        m.insert("samples", ptr(samples));
        m.insert("thold", 0.078125 * 0.8002 * std::exp(-2.6 * std::sqrt(level + 1.0)) / std::exp(-2.6));
        road.rows(req, m);
        for (int k = 0; k < 5; ++k)
            stdev[k] = std::sqrt(stdev[k] / (samples[k] + 1));
        m.insert("func", "calcThreshold");
        m.insert("dst", ptr(plane.data()));
        m.insert("nHpass", level == 0 ? 0 : 1);
        m.insert("threshold", thresholdSetting / 10.0f);
        m.insert("softness", 1.0f - (softnessSetting / 100.0f) * (softnessSetting / 100.0f));
        road.rows(req, m);
        hpass = lpass;
    }
    QVariantMap last = step("update", 4);
    last.insert("lpass", ptr(hpass));
    last.insert("dst", ptr(plane.data()));
    road.rows(req, last);
}

// ---- bilateral ----

BilateralGrid makeGrid(std::vector<BilateralCell>& cells, int sx, int sy, int sz)
{
    cells.assign(size_t(sx) * sy * sz, BilateralCell());
    return BilateralGrid{sx, sy, sz, cells.data()};
}

bool sameCells(const std::vector<BilateralCell>& a, const std::vector<BilateralCell>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(BilateralCell)) == 0;
}

// The bilateral worker's four stages for every colour channel; the grid after stage 2 of the
// last channel is kept in splatted.
QImage bilateral(Road& road, const QImage& source, double s, double r, std::vector<BilateralCell>* splatted = nullptr)
{
    QImage dst(source.size(), source.format());
    dst.fill(0);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Bilateral");
    req.setImages(source, dst);
    const int w = source.width(), h = source.height();
    std::vector<double> plane(size_t(w) * h);
    for (int pos = 0; pos < 3; ++pos) {
        QVariantMap m{{"type", 1}, {"pos", pos}, {"src", ptr(&plane)}, {"space_sigma", s}, {"range_sigma", r}};
        road.rows(req, m);
        double lo = 0, hi = 0, range = 0;
        minMaxElement(plane, &lo, &hi, &range);
        const int sx = int((w - 1) / s) + 6, sy = int((h - 1) / s) + 6, sz = int(range / r) + 6;
        std::vector<BilateralCell> cells, copy;
        BilateralGrid data = makeGrid(cells, sx, sy, sz);
        BilateralGrid buffer = makeGrid(copy, sx, sy, sz);
        m.insert("type", 2);
        m.insert("data", ptr(&data));
        m.insert("base_min", lo);
        road.columns(req, m);
        if (splatted)
            *splatted = cells;
        FilterThreadWorkerReq gridReq;
        gridReq.name = req.name;
        gridReq.dstWidth = sx - 2;
        for (int dim = 0; dim < 6; ++dim) {
            copy = cells;
            QVariantMap b{{"type", 3},      {"data", ptr(&data)},   {"buffer", ptr(&buffer)},
                          {"dim", dim},     {"small_height", sy},   {"small_depth", sz}};
            road.columns(gridReq, b);
        }
        m.insert("type", 4);
        road.columns(req, m);
    }
    return dst;
}

// ---- non-local means ----

const std::vector<float>& nlmTable()
{
    static const std::vector<float> table = [] {
        std::vector<float> t(30000);
        for (int i = 0; i < 30000; ++i)
            t[size_t(i)] = float(std::exp(-i / 1000.0));
        return t;
    }();
    return table;
}

struct NlmRun {
    Plane dst, count;
};

NlmRun nlm(Road& road, int w, int h, const Plane& src, int ch, int amount)
{
    NlmRun run;
    run.dst.assign(size_t(w) * h * ch, 0.0f);
    run.count.assign(size_t(w) * h, 0.0f);
    FilterThreadWorkerReq req = planeRequest("NLM", w, h);
    road.rows(req, {{"src", ptr(src.data())},
                    {"dst", ptr(run.dst.data())},
                    {"ch", ch},
                    {"amount", amount},
                    {"buf_lut", ptr(nlmTable().data())},
                    {"buf_count", ptr(run.count.data())}});
    return run;
}

// The weighing written out pixel by pixel: each pixel's reduced patch against every patch of its
// search window, the weighted mean patch over the weight sum added into the cells it covers.
NlmRun nlmDirect(int w, int h, const Plane& src, int ch, int amount)
{
    NlmRun run;
    run.dst.assign(size_t(w) * h * ch, 0.0f);
    run.count.assign(size_t(w) * h, 0.0f);
    const float sigma = float(amount);
    const NlmParameters np = nlmParameters(sigma, ch);
    const int P = np.patchRadius, S = np.searchRadius, pw = 2 * P + 1, n = ch * pw * pw;
    const float hh = np.factor * sigma, norm = hh * hh * float(n);
    const std::vector<float>& lut = nlmTable();
    const size_t plane = size_t(w) * h;
    auto at = [&](int c, int x, int y) { return src[c * plane + size_t(y) * w + x]; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int p = std::min({P, x, y, w - 1 - x, h - 1 - y});
            std::vector<float> acc(size_t(n), 0.0f);
            auto addPatch = [&](int i, int j, float weight) {
                for (int c = 0; c < ch; ++c)
                    for (int dy = -p; dy <= p; ++dy)
                        for (int dx = -p; dx <= p; ++dx)
                            acc[size_t(c * pw * pw + (P + dy) * pw + P + dx)] += weight * at(c, i + dx, j + dy);
            };
            float wmax = 0, total = 0;
            for (int j = std::max(y - S, p); j <= std::min(y + S, h - 1 - p); ++j)
                for (int i = std::max(x - S, p); i <= std::min(x + S, w - 1 - p); ++i) {
                    if (i == x && j == y)
                        continue;
                    float d = 0;
                    for (int c = 0; c < ch; ++c)
                        for (int dy = -p; dy <= p; ++dy)
                            for (int dx = -p; dx <= p; ++dx) {
                                const float diff = at(c, x + dx, y + dy) - at(c, i + dx, j + dy);
                                d += diff * diff;
                            }
                    const float dp = std::max(d - 2.0f * float(n) * sigma * sigma, 0.0f) / norm;
                    if (!(dp < 29.0f))
                        continue;
                    const float z = dp * 1000.0f;
                    const int q = int(z);
                    const float weight = lut[size_t(q)] + (lut[size_t(q) + 1] - lut[size_t(q)]) * (z - float(q));
                    wmax = std::max(wmax, weight);
                    total += weight;
                    addPatch(i, j, weight);
                }
            addPatch(x, y, wmax);
            total += wmax;
            if (!(total > 1e-8f))
                continue;
            for (int dy = -p; dy <= p; ++dy)
                for (int dx = -p; dx <= p; ++dx) {
                    const size_t cell = size_t(y + dy) * w + x + dx;
                    run.count[cell] += 1;
                    for (int c = 0; c < ch; ++c)
                        run.dst[c * plane + cell] += acc[size_t(c * pw * pw + (P + dy) * pw + P + dx)] / total;
                }
        }
    return run;
}

// The caller's division: the accumulation over the count, or the input where nothing arrived.
Plane divided(const NlmRun& run, const Plane& src, int w, int h, int ch)
{
    Plane out(src.size());
    const size_t n = size_t(w) * h;
    for (int c = 0; c < ch; ++c)
        for (size_t i = 0; i < n; ++i)
            out[c * n + i] = run.count[i] > 0 ? run.dst[c * n + i] / run.count[i] : src[c * n + i];
    return out;
}

Plane planesOf(const QImage& img)
{
    const size_t n = size_t(img.width()) * img.height();
    Plane p(n * 3);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const quint32 v = px(img, x, y);
            const size_t i = size_t(y) * img.width() + x;
            p[i] = float((v >> 16) & 0xff);
            p[n + i] = float((v >> 8) & 0xff);
            p[2 * n + i] = float(v & 0xff);
        }
    return p;
}

} // namespace

class TestDenoiseKernels : public QObject {
    Q_OBJECT
private slots:
    void atrousLineValues_data();
    void atrousLineValues();
    void waveletSmoothingKeepsConstant_data();
    void waveletSmoothingKeepsConstant();
    void waveletStepsBandedEqualWhole_data();
    void waveletStepsBandedEqualWhole();
    void waveletStdevsByClass();
    void waveletThreshold_data();
    void waveletThreshold();
    void waveletUpdateAddsLowPass();
    void waveletBadValues_data();
    void waveletBadValues();
    void waveletCancelStopsAfterLine_data();
    void waveletCancelStopsAfterLine();
    void waveletChainLowersError();

    void minMaxElementValues();
    void bilateralFlatChannel();
    void bilateralBandedEqualWhole();
    void bilateralBlurKeepsBorders();
    void bilateralEmptyCellsGiveZero();
    void bilateralBadValues_data();
    void bilateralBadValues();
    void bilateralCancelStopsAfterLine_data();
    void bilateralCancelStopsAfterLine();
    void bilateralChainLowersError();

    void nlmParameterTable_data();
    void nlmParameterTable();
    void nlmConstantImage_data();
    void nlmConstantImage();
    void nlmCoverageCounts();
    void nlmZeroSigmaAddsNothing();
    void nlmBandedEqualWhole();
    void nlmMatchesDirectWeighing_data();
    void nlmMatchesDirectWeighing();
    void nlmBadValues_data();
    void nlmBadValues();
    void nlmChainLowersError();
};

void TestDenoiseKernels::atrousLineValues_data()
{
    QTest::addColumn<QVector<float>>("line");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<QVector<float>>("expected");
    QTest::newRow("spacing 1: 1 2 3 gives 6 8 10") << QVector<float>{1, 2, 3} << 1 << 1 << QVector<float>{6, 8, 10};
    QTest::newRow("spacing 2 mirrors about both ends")
        << QVector<float>{1, 2, 3, 4, 5} << 1 << 2 << QVector<float>{8, 10, 12, 14, 16};
    QTest::newRow("every other sample with stride 2")
        << QVector<float>{1, 9, 2, 9, 3, 9} << 2 << 1 << QVector<float>{6, 8, 10};
    // -5 mirrors to 5, then about the last sample to 1; 5 to 1; 6 to 0; 7 to 1; 8 to 2.
    QTest::newRow("spacing 5 on four samples mirrors until inside")
        << QVector<float>{1, 2, 3, 4} << 1 << 5 << QVector<float>{6, 8, 12, 14};
    QTest::newRow("spacing 16 on two samples") << QVector<float>{1, 3} << 1 << 16 << QVector<float>{4, 12};
    QTest::newRow("one sample is its own neighbour") << QVector<float>{5} << 1 << 8 << QVector<float>{20};
}

void TestDenoiseKernels::atrousLineValues()
{
    QFETCH(QVector<float>, line);
    QFETCH(int, stride);
    QFETCH(int, spacing);
    QFETCH(QVector<float>, expected);
    // Exactly sized buffers: a read past either end is caught by the address sanitizer.
    std::vector<float> in(line.begin(), line.end());
    std::vector<float> out(size_t(expected.size()));
    atrousLine(in.data(), expected.size(), stride, spacing, out.data());
    QCOMPARE(QVector<float>(out.begin(), out.end()), expected);
}

void TestDenoiseKernels::waveletSmoothingKeepsConstant_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("level");
    QTest::newRow("level 0 on 9 x 6") << 9 << 6 << 0;
    QTest::newRow("level 4 on 40 x 35") << 40 << 35 << 4;
    QTest::newRow("level 3 on 7 x 5, shorter than the spacing") << 7 << 5 << 3;
    QTest::newRow("level 4 on one row") << 20 << 1 << 4;
}

void TestDenoiseKernels::waveletSmoothingKeepsConstant()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, level);
    for (int threads : kBandCounts) {
        Road road(threads);
        Plane hpass(size_t(w) * h, 0.375f), lpass(size_t(w) * h, -1.0f);
        FilterThreadWorkerReq req = planeRequest("DenoiseYCC", w, h);
        QVariantMap m = step("transformY", level);
        m.insert("hpass", ptr(hpass.data()));
        m.insert("lpass", ptr(lpass.data()));
        road.rows(req, m);
        m.insert("func", "transformX");
        road.columns(req, m);
        for (float v : lpass)
            QCOMPARE(v, 0.375f);
    }
}

void TestDenoiseKernels::waveletStepsBandedEqualWhole_data()
{
    QTest::addColumn<QString>("func");
    QTest::addColumn<bool>("columns");
    QTest::newRow("transformY") << "transformY" << false;
    QTest::newRow("transformX") << "transformX" << true;
    QTest::newRow("calcStdevs") << "calcStdevs" << false;
    QTest::newRow("calcThreshold") << "calcThreshold" << false;
    QTest::newRow("update") << "update" << false;
}

void TestDenoiseKernels::waveletStepsBandedEqualWhole()
{
    QFETCH(QString, func);
    QFETCH(bool, columns);
    const int w = 37, h = 29;
    struct Result {
        Plane hpass, lpass, dst;
        double stdev[5] = {};
        int samples[5] = {};
    };
    std::vector<Result> results;
    for (int threads : kBandCounts) {
        Road road(threads);
        Result r;
        r.hpass = generatedPlane(w, h, 3);
        r.lpass = generatedPlane(w, h, 4);
        r.dst = generatedPlane(w, h, 5);
        const double levels[5] = {0.05, 0.1, 0.2, 0.15, 0.3};
        if (func != "calcStdevs")
            std::copy(levels, levels + 5, r.stdev);
        FilterThreadWorkerReq req = planeRequest("DenoiseYCC", w, h);
        QVariantMap m = step(func.toLatin1().constData(), 2);
        m.insert("hpass", ptr(r.hpass.data()));
        m.insert("lpass", ptr(r.lpass.data()));
        m.insert("dst", ptr(r.dst.data()));
        m.insert("stdev", ptr(r.stdev));
        m.insert("samples", ptr(r.samples));
        m.insert("thold", 0.3f);
        m.insert("nHpass", 1);
        m.insert("threshold", 1.5f);
        m.insert("softness", 0.25f);
        if (columns)
            road.columns(req, m);
        else
            road.rows(req, m);
        results.push_back(std::move(r));
    }
    const Result& one = results.front();
    QVERIFY(one.hpass != generatedPlane(w, h, 3) || one.lpass != generatedPlane(w, h, 4) ||
            one.dst != generatedPlane(w, h, 5) || one.samples[0] + one.samples[4] > 0);
    for (size_t i = 1; i < results.size(); ++i) {
        const Result& r = results[i];
        QVERIFY2(r.hpass == one.hpass, qPrintable(QString("hpass at %1 bands").arg(kBandCounts[i])));
        QVERIFY2(r.lpass == one.lpass, qPrintable(QString("lpass at %1 bands").arg(kBandCounts[i])));
        QVERIFY2(r.dst == one.dst, qPrintable(QString("dst at %1 bands").arg(kBandCounts[i])));
        for (int k = 0; k < 5; ++k) {
            QCOMPARE(r.samples[k], one.samples[k]);
            // The band sums arrive in any order, so only rounding may differ.
            QVERIFY(std::abs(r.stdev[k] - one.stdev[k]) <= 1e-12 * std::max(1.0, std::abs(one.stdev[k])));
        }
    }
}

void TestDenoiseKernels::waveletStdevsByClass()
{
    // Low-pass values at each class edge and inside; details 0.01 except one above the clip.
    const Plane lpass{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 0.5f};
    const int w = int(lpass.size());
    Plane hpass(lpass);
    for (float& v : hpass)
        v += 0.01f;
    hpass[9] = lpass[9] + 0.05f;
    for (int threads : kBandCounts) {
        Road road(threads);
        Plane h = hpass;
        double stdev[5] = {};
        int samples[5] = {};
        FilterThreadWorkerReq req = planeRequest("DenoiseYCC", w, 1);
        road.rows(req, {{"func", "calcStdevs"},
                        {"hpass", ptr(h.data())},
                        {"lpass", ptr(lpass.data())},
                        {"stdev", ptr(stdev)},
                        {"samples", ptr(samples)},
                        {"thold", 0.02f}});
        // The float 0.2f lies above the double 0.2, so it falls in class 1 (and 0.4f in 2, ...).
        QCOMPARE(samples[0], 1);
        QCOMPARE(samples[1], 2);
        QCOMPARE(samples[2], 2);
        QCOMPARE(samples[3], 2);
        QCOMPARE(samples[4], 2);
        for (int i = 0; i < w; ++i)
            QCOMPARE(h[size_t(i)], hpass[size_t(i)] - lpass[size_t(i)]);
        double expected[5] = {};
        const int cls[] = {0, 1, 1, 2, 2, 3, 3, 4, 4};
        for (int i = 0; i < 9; ++i)
            expected[cls[i]] += double(h[size_t(i)] * h[size_t(i)]);
        for (int k = 0; k < 5; ++k)
            QCOMPARE(stdev[k], expected[k]);
    }
}

void TestDenoiseKernels::waveletThreshold_data()
{
    QTest::addColumn<float>("detail");
    QTest::addColumn<float>("threshold");
    QTest::addColumn<float>("softness");
    QTest::addColumn<float>("expected");
    // The class noise level is 0.1 throughout, so t = 0.1 x threshold.
    QTest::newRow("above t shrinks by t") << 0.3f << 1.0f << 0.0f << 0.2f;
    QTest::newRow("below -t shrinks by t") << -0.3f << 1.0f << 0.0f << -0.2f;
    QTest::newRow("inside t vanishes") << 0.05f << 1.0f << 0.0f << 0.0f;
    QTest::newRow("exactly t becomes softness x d") << 0.1f << 1.0f << 0.5f << 0.05f;
    QTest::newRow("softness 0.5 shrinks by half of t") << 0.3f << 1.0f << 0.5f << 0.25f;
    QTest::newRow("softness 0.5 keeps half inside t") << 0.04f << 1.0f << 0.5f << 0.02f;
    QTest::newRow("softness 1 leaves the detail") << 0.3f << 2.0f << 1.0f << 0.3f;
    QTest::newRow("threshold 0 passes the detail whole") << -0.07f << 0.0f << 0.0f << -0.07f;
}

void TestDenoiseKernels::waveletThreshold()
{
    QFETCH(float, detail);
    QFETCH(float, threshold);
    QFETCH(float, softness);
    QFETCH(float, expected);
    const int w = 6, h = 4;
    for (int threads : kBandCounts) {
        Road road(threads);
        Plane lpass(size_t(w) * h), hpass(size_t(w) * h, detail), dst(size_t(w) * h, 1.0f);
        for (size_t i = 0; i < lpass.size(); ++i)
            lpass[i] = float(i % 5) * 0.2f + 0.1f; // every class
        double stdev[5] = {0.1, 0.1, 0.1, 0.1, 0.1};
        FilterThreadWorkerReq req = planeRequest("DenoiseYCC", w, h);
        QVariantMap m{{"func", "calcThreshold"}, {"hpass", ptr(hpass.data())}, {"lpass", ptr(lpass.data())},
                      {"dst", ptr(dst.data())},  {"stdev", ptr(stdev)},        {"threshold", threshold},
                      {"softness", softness},    {"nHpass", 0}};
        road.rows(req, m);
        for (size_t i = 0; i < hpass.size(); ++i) {
            QVERIFY2(std::abs(hpass[i] - expected) < 1e-6f, qPrintable(QString::number(hpass[i])));
            QCOMPARE(dst[i], 1.0f); // nHpass 0 leaves the plane
        }
        m.insert("nHpass", 1);
        std::fill(hpass.begin(), hpass.end(), detail);
        road.rows(req, m);
        for (size_t i = 0; i < dst.size(); ++i)
            QCOMPARE(dst[i], 1.0f + hpass[i]);
    }
}

void TestDenoiseKernels::waveletUpdateAddsLowPass()
{
    const int w = 5, h = 3;
    const Plane lpass = generatedPlane(w, h, 9);
    Plane dst(size_t(w) * h, 0.0f);
    Road road(3);
    FilterThreadWorkerReq req = planeRequest("DenoiseYCC", w, h);
    road.rows(req, {{"func", "update"}, {"lpass", ptr(lpass.data())}, {"dst", ptr(dst.data())}});
    QVERIFY(dst == lpass);
    road.rows(req, {{"func", "update"}, {"lpass", ptr(lpass.data())}, {"dst", ptr(dst.data())}});
    for (size_t i = 0; i < dst.size(); ++i)
        QCOMPARE(dst[i], lpass[i] + lpass[i]);
}

void TestDenoiseKernels::waveletBadValues_data()
{
    QTest::addColumn<QString>("func");
    QTest::addColumn<QString>("missing");
    QTest::newRow("unknown step") << "transform" << "";
    QTest::newRow("empty step") << "" << "";
    QTest::newRow("transformY without hpass") << "transformY" << "hpass";
    QTest::newRow("transformX without lpass") << "transformX" << "lpass";
    QTest::newRow("calcStdevs without samples") << "calcStdevs" << "samples";
    QTest::newRow("calcThreshold without stdev") << "calcThreshold" << "stdev";
    QTest::newRow("calcThreshold without dst") << "calcThreshold" << "dst";
    QTest::newRow("update without lpass") << "update" << "lpass";
}

void TestDenoiseKernels::waveletBadValues()
{
    QFETCH(QString, func);
    QFETCH(QString, missing);
    const int w = 8, h = 6;
    const Plane h0 = generatedPlane(w, h, 1), l0 = generatedPlane(w, h, 2), d0 = generatedPlane(w, h, 3);
    Plane hpass = h0, lpass = l0, dst = d0;
    double stdev[5] = {0.1, 0.1, 0.1, 0.1, 0.1};
    int samples[5] = {};
    QVariantMap m{{"func", func},          {"hpass", ptr(hpass.data())}, {"lpass", ptr(lpass.data())},
                  {"dst", ptr(dst.data())}, {"stdev", ptr(stdev)},        {"samples", ptr(samples)},
                  {"thold", 1.0f},          {"threshold", 1.0f},          {"nHpass", 1}};
    m.remove(missing);
    Road road(3);
    FilterThreadWorkerReq req = planeRequest("DenoiseYCC", w, h);
    road.rows(req, m);
    road.columns(req, m);
    QVERIFY(hpass == h0);
    QVERIFY(lpass == l0);
    QVERIFY(dst == d0);
    QCOMPARE(samples[0] + samples[1] + samples[2] + samples[3] + samples[4], 0);
}

void TestDenoiseKernels::waveletCancelStopsAfterLine_data()
{
    QTest::addColumn<QString>("func");
    QTest::addColumn<bool>("columns");
    QTest::newRow("transformY stops after its first row") << "transformY" << false;
    QTest::newRow("transformX stops after its first column") << "transformX" << true;
    QTest::newRow("update stops after its first row") << "update" << false;
}

void TestDenoiseKernels::waveletCancelStopsAfterLine()
{
    QFETCH(QString, func);
    QFETCH(bool, columns);
    const int w = 6, h = 5;
    Plane hpass(size_t(w) * h, 0.5f), lpass(size_t(w) * h, 0.25f), dst(size_t(w) * h, 0.0f);
    FilterThreadWorkerReq req = planeRequest("DenoiseYCC", w, h);
    QVariantMap band{{"func", func},
                     {"level", 0},
                     {"hpass", ptr(hpass.data())},
                     {"lpass", ptr(lpass.data())},
                     {"dst", ptr(dst.data())}};
    band.insert(columns ? "startX" : "startY", 0);
    band.insert(columns ? "endX" : "endY", columns ? w : h);
    if (func == "transformX") {
        for (int y = 0; y < h; ++y)
            lpass[size_t(y) * w] = float(y);
    }
    runCancelled(req, band);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            if (func == "transformY") {
                QCOMPARE(lpass[i], y == 0 ? 0.5f : 0.25f);
            } else if (func == "update") {
                QCOMPARE(dst[i], y == 0 ? 0.25f : 0.0f);
            } else if (x > 0) {
                QCOMPARE(lpass[i], 0.25f);
            }
        }
    if (func == "transformX") {
        // Column 0 held 0 1 2 3 4: smoothed by [1 2 1] / 4 with mirrored ends.
        const float expected[] = {0.5f, 1.0f, 2.0f, 3.0f, 3.5f};
        for (int y = 0; y < h; ++y)
            QCOMPARE(lpass[size_t(y) * w], expected[y]);
    }
}

void TestDenoiseKernels::waveletChainLowersError()
{
    const int w = 48, h = 40;
    Plane clean(size_t(w) * h), dirty(clean.size());
    quint32 seed = 77;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * w + x;
            clean[i] = 0.15f + 0.6f * float(x) / float(w) + (y > h / 2 ? 0.15f : 0.0f);
            dirty[i] = clean[i] + noise(seed, 0.04f);
        }
    std::vector<Plane> results;
    for (int threads : kBandCounts) {
        Road road(threads);
        Plane plane = dirty;
        waveletDenoise(road, w, h, plane, 20.0f, 100.0f);
        results.push_back(plane);
    }
    const double before = rms(dirty, clean), after = rms(results.front(), clean);
    QVERIFY2(after < 0.7 * before, qPrintable(QString("rms %1 -> %2").arg(before).arg(after)));
    QVERIFY(results[1] == results[0]);
    QVERIFY(results[2] == results[0]);

    // With threshold 0 every detail comes back whole: the plane is rebuilt as it was.
    Road road(3);
    Plane plane = dirty;
    waveletDenoise(road, w, h, plane, 0.0f, 100.0f);
    QVERIFY(rms(plane, dirty) < 1e-5);
}

void TestDenoiseKernels::minMaxElementValues()
{
    double lo = -7, hi = -7, range = -7;
    minMaxElement({0.5, -1.25, 3.0, -1.25, 2.0}, &lo, &hi, &range);
    QCOMPARE(lo, -1.25);
    QCOMPARE(hi, 3.0);
    QCOMPARE(range, 4.25);
    minMaxElement({}, &lo, &hi, &range);
    QCOMPARE(lo, -1.25); // an empty vector leaves the outputs

    // The one-pass road returns the very elements of the ordered scans: the first of equal zeros
    // (their sign) and, with a NaN anywhere, what the scans make of it; short tails included.
    const double nan = std::nan("");
    auto bits = [](double v) {
        quint64 b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const std::vector<std::vector<double>> cases = {
        {0.25},
        {0.5, 0.25, 0.75, 0.125, 0.875, 0.0625, 1.0},
        {-0.0, 0.0, 0.0, -0.0, 0.0},
        {0.0, -0.0, -0.0, 0.0, -0.0, 0.0, 0.0, -0.0, 0.0},
        {nan, 0.5, 0.25, 0.75, 0.125},
        {0.5, 0.25, nan, 0.75, 0.125, 1.0, 0.0, 0.5},
        {0.5, 0.25, 0.75, 0.125, 0.5, 0.25, 0.75, 0.125, nan},
        {-HUGE_VAL, 3.0, HUGE_VAL, -2.0, 1.0, 0.0},
    };
    for (const std::vector<double>& c : cases) {
        minMaxElement(c, &lo, &hi, &range);
        const double wantLo = *std::min_element(c.begin(), c.end());
        const double wantHi = *std::max_element(c.begin(), c.end());
        QCOMPARE(bits(lo), bits(wantLo));
        QCOMPARE(bits(hi), bits(wantHi));
        QCOMPARE(bits(range), bits(wantHi - wantLo));
    }
}

void TestDenoiseKernels::bilateralFlatChannel()
{
    const QImage flat = solid(21, 13, 0xff8040c0u);
    for (int threads : kBandCounts) {
        Road road(threads);
        const QImage out = bilateral(road, flat, 4.0, 0.1);
        for (int y = 0; y < flat.height(); ++y)
            for (int x = 0; x < flat.width(); ++x) {
                const quint32 v = px(out, x, y);
                QCOMPARE(v >> 24, 0xffu);
                // Only the truncation of the mean may take one level off.
                for (int shift = 0; shift < 24; shift += 8) {
                    const int want = int((0xff8040c0u >> shift) & 0xff), got = int((v >> shift) & 0xff);
                    QVERIFY2(got == want || got == want - 1, qPrintable(QString("%1 at %2,%3").arg(got).arg(x).arg(y)));
                }
            }
    }
}

void TestDenoiseKernels::bilateralBandedEqualWhole()
{
    // A space sigma of 2.5 rounds neighbouring image columns to one grid column across band borders.
    const QImage source = generatedPicture(53, 17, 5);
    std::vector<BilateralCell> wholeGrid;
    Road one(1);
    const QImage whole = bilateral(one, source, 2.5, 0.15, &wholeGrid);
    for (int threads : {3, 16}) {
        Road road(threads);
        std::vector<BilateralCell> grid;
        const QImage banded = bilateral(road, source, 2.5, 0.15, &grid);
        QVERIFY2(sameCells(grid, wholeGrid), qPrintable(QString("grid at %1 bands").arg(threads)));
        QCOMPARE(banded, whole);
    }
    double weights = 0;
    for (const BilateralCell& c : wholeGrid)
        weights += c.weight;
    QCOMPARE(weights, double(53 * 17)); // every pixel arrived once
}

void TestDenoiseKernels::bilateralBlurKeepsBorders()
{
    const int sx = 6, sy = 5, sz = 7;
    std::vector<BilateralCell> cells, copy;
    BilateralGrid data = makeGrid(cells, sx, sy, sz);
    BilateralGrid buffer = makeGrid(copy, sx, sy, sz);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = {double(i % 11), double(i % 7) + 1};
    const std::vector<BilateralCell> before = cells;
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Bilateral");
    req.dstWidth = sx - 2;
    for (int threads : kBandCounts) {
        cells = before;
        Road road(threads);
        for (int dim = 0; dim < 6; ++dim) {
            copy = cells;
            road.columns(req, {{"type", 3}, {"data", ptr(&data)}, {"buffer", ptr(&buffer)}, {"dim", dim},
                               {"small_height", sy}, {"small_depth", sz}});
        }
        for (int x = 0; x < sx; ++x)
            for (int y = 0; y < sy; ++y)
                for (int z = 0; z < sz; ++z) {
                    const bool border = x == 0 || y == 0 || z == 0 || x == sx - 1 || y == sy - 1 || z == sz - 1;
                    const size_t i = size_t((x * sy + y) * sz + z);
                    if (border) {
                        QCOMPARE(cells[i].sum, before[i].sum);
                        QCOMPARE(cells[i].weight, before[i].weight);
                    }
                }
    }
    // One pass along x spreads an impulse 1/4 2/4 1/4.
    std::fill(cells.begin(), cells.end(), BilateralCell());
    cells[size_t((2 * sy + 2) * sz + 3)] = {4, 8};
    copy = cells;
    Road road(3);
    road.columns(req, {{"type", 3}, {"data", ptr(&data)}, {"buffer", ptr(&buffer)}, {"dim", 1},
                       {"small_height", sy}, {"small_depth", sz}});
    QCOMPARE(cells[size_t((1 * sy + 2) * sz + 3)].sum, 1.0);
    QCOMPARE(cells[size_t((2 * sy + 2) * sz + 3)].sum, 2.0);
    QCOMPARE(cells[size_t((3 * sy + 2) * sz + 3)].weight, 2.0);
    QCOMPARE(cells[size_t((2 * sy + 3) * sz + 3)].sum, 0.0);
}

void TestDenoiseKernels::bilateralEmptyCellsGiveZero()
{
    const QImage source = solid(9, 7, 0xff90a0b0u);
    QImage dst = solid(9, 7, 0x11223344u);
    std::vector<double> plane(size_t(9) * 7, 0.5);
    std::vector<BilateralCell> cells;
    BilateralGrid data = makeGrid(cells, 8, 8, 8);
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Bilateral");
    req.setImages(source, dst);
    Road road(3);
    road.columns(req, {{"type", 4}, {"pos", 1}, {"src", ptr(&plane)}, {"data", ptr(&data)},
                       {"space_sigma", 2.0}, {"range_sigma", 0.1}});
    // Green becomes 0, alpha comes from the source, red and blue stay.
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            QCOMPARE(px(dst, x, y), 0xff220044u);
}

void TestDenoiseKernels::bilateralBadValues_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariantMap>("change");
    QTest::newRow("type 0") << 0 << QVariantMap();
    QTest::newRow("type 5") << 5 << QVariantMap();
    QTest::newRow("type -1") << -1 << QVariantMap();
    QTest::newRow("splat with space sigma 0") << 2 << QVariantMap{{"space_sigma", 0.0}};
    QTest::newRow("splat with negative range sigma") << 2 << QVariantMap{{"range_sigma", -0.1}};
    QTest::newRow("splat without grid") << 2 << QVariantMap{{"data", ptr(nullptr)}};
    QTest::newRow("splat without plane") << 2 << QVariantMap{{"src", ptr(nullptr)}};
    QTest::newRow("slice with range sigma 0") << 4 << QVariantMap{{"range_sigma", 0.0}};
    QTest::newRow("slice with channel 7") << 4 << QVariantMap{{"pos", 7}};
    QTest::newRow("extract with channel -1") << 1 << QVariantMap{{"pos", -1}};
    QTest::newRow("extract into a short plane") << 1 << QVariantMap{{"short", true}};
    QTest::newRow("blur without buffer") << 3 << QVariantMap{{"buffer", ptr(nullptr)}};
    QTest::newRow("blur of axis 3") << 3 << QVariantMap{{"dim", 6}};
}

void TestDenoiseKernels::bilateralBadValues()
{
    QFETCH(int, type);
    QFETCH(QVariantMap, change);
    const QImage source = generatedPicture(11, 9, 2);
    QImage dst = solid(11, 9, 0x12345678u);
    std::vector<double> plane(size_t(11) * 9, 0.25);
    std::vector<double> shortPlane(10, 0.25);
    std::vector<BilateralCell> cells, copy;
    BilateralGrid data = makeGrid(cells, 9, 8, 8);
    BilateralGrid buffer = makeGrid(copy, 9, 8, 8);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = copy[i] = {double(i % 5), double(i % 3)};
    const std::vector<BilateralCell> before = cells;
    QVariantMap m{{"type", type},         {"pos", 1},           {"src", ptr(&plane)},     {"data", ptr(&data)},
                  {"buffer", ptr(&buffer)}, {"space_sigma", 2.0}, {"range_sigma", 0.1},    {"base_min", 0.0},
                  {"dim", 0},             {"small_height", 8},  {"small_depth", 8}};
    for (auto it = change.cbegin(); it != change.cend(); ++it)
        m.insert(it.key(), it.value());
    if (m.value("short").toBool())
        m.insert("src", ptr(&shortPlane));
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Bilateral");
    req.setImages(source, dst);
    Road road(3);
    road.rows(req, m);
    road.columns(req, m);
    QCOMPARE(dst, solid(11, 9, 0x12345678u));
    QVERIFY(sameCells(cells, before));
    QVERIFY(std::all_of(plane.begin(), plane.end(), [](double v) { return v == 0.25; }));
    QVERIFY(std::all_of(shortPlane.begin(), shortPlane.end(), [](double v) { return v == 0.25; }));
}

void TestDenoiseKernels::bilateralCancelStopsAfterLine_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("extract stops after its first row") << 1;
    QTest::newRow("splat stops after its first column") << 2;
    QTest::newRow("slice stops after its first column") << 4;
}

void TestDenoiseKernels::bilateralCancelStopsAfterLine()
{
    QFETCH(int, type);
    const int w = 8, h = 6;
    const QImage source = solid(w, h, 0xff336699u);
    QImage dst = solid(w, h, 0u);
    std::vector<double> plane(size_t(w) * h, 0.4);
    std::vector<BilateralCell> cells;
    // Space sigma 1: every image column has a grid column of its own.
    BilateralGrid data = makeGrid(cells, w + 5, h + 5, 8);
    if (type == 4)
        std::fill(cells.begin(), cells.end(), BilateralCell{0.5, 1.0});
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("Bilateral");
    req.setImages(source, dst);
    QVariantMap band{{"type", type},         {"pos", 0},           {"src", ptr(&plane)}, {"data", ptr(&data)},
                     {"space_sigma", 1.0},   {"range_sigma", 0.1}, {"startY", 0},        {"endY", h},
                     {"startX", 0},          {"endX", w}};
    runCancelled(req, band);
    if (type == 1) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(plane[size_t(y) * w + x], y == 0 ? 0x99 / 255.0 : 0.4);
    } else if (type == 2) {
        double weights = 0;
        for (int y = 0; y < h + 5; ++y)
            for (int z = 0; z < 8; ++z)
                weights += cells[size_t((2 * (h + 5) + y) * 8 + z)].weight;
        QCOMPARE(weights, double(h)); // image column 0 is grid column 2
        double all = 0;
        for (const BilateralCell& c : cells)
            all += c.weight;
        QCOMPARE(all, double(h));
    } else {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                QCOMPARE(px(dst, x, y), x == 0 ? 0xff00007fu : 0u);
    }
}

void TestDenoiseKernels::bilateralChainLowersError()
{
    const QImage clean = cleanPicture(48, 40);
    const QImage dirty = noisy(clean, 14.0f, 5);
    Road road(3);
    const QImage out = bilateral(road, dirty, 3.0, 0.12);
    const double before = rmsImage(dirty, clean), after = rmsImage(out, clean);
    QVERIFY2(after < 0.8 * before, qPrintable(QString("rms %1 -> %2").arg(before).arg(after)));
}

void TestDenoiseKernels::nlmParameterTable_data()
{
    QTest::addColumn<float>("sigma");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("patch");
    QTest::addColumn<int>("search");
    QTest::addColumn<float>("factor");
    QTest::newRow("grey 15") << 15.0f << 1 << 1 << 10 << 0.4f;
    QTest::newRow("grey 15.5") << 15.5f << 1 << 2 << 10 << 0.4f;
    QTest::newRow("grey 45") << 45.0f << 1 << 3 << 17 << 0.35f;
    QTest::newRow("grey 75") << 75.0f << 1 << 4 << 17 << 0.35f;
    QTest::newRow("grey 90") << 90.0f << 1 << 5 << 17 << 0.3f;
    QTest::newRow("grey 0") << 0.0f << 1 << 5 << 17 << 0.3f;
    QTest::newRow("grey negative becomes 0.001") << -4.0f << 1 << 1 << 10 << 0.4f;
    QTest::newRow("colour 25") << 25.0f << 3 << 1 << 10 << 0.55f;
    QTest::newRow("colour 55") << 55.0f << 3 << 2 << 17 << 0.4f;
    QTest::newRow("colour 56") << 56.0f << 3 << 3 << 17 << 0.35f;
    QTest::newRow("colour 0") << 0.0f << 2 << 3 << 17 << 0.35f;
    QTest::newRow("colour negative becomes 0.001") << -1.0f << 2 << 1 << 10 << 0.55f;
}

void TestDenoiseKernels::nlmParameterTable()
{
    QFETCH(float, sigma);
    QFETCH(int, channels);
    QFETCH(int, patch);
    QFETCH(int, search);
    QFETCH(float, factor);
    const NlmParameters p = nlmParameters(sigma, channels);
    QCOMPARE(p.patchRadius, patch);
    QCOMPARE(p.searchRadius, search);
    QCOMPARE(p.factor, factor);
}

void TestDenoiseKernels::nlmConstantImage_data()
{
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("amount");
    QTest::newRow("one plane, sigma 10") << 1 << 10;
    QTest::newRow("two planes, sigma 30") << 2 << 30;
    QTest::newRow("three planes, sigma 20") << 3 << 20;
}

void TestDenoiseKernels::nlmConstantImage()
{
    QFETCH(int, ch);
    QFETCH(int, amount);
    const int w = 14, h = 11;
    Plane src(size_t(w) * h * ch);
    for (int c = 0; c < ch; ++c)
        std::fill(src.begin() + c * w * h, src.begin() + (c + 1) * w * h, 40.0f + 50.0f * c);
    for (int threads : kBandCounts) {
        Road road(threads);
        const NlmRun run = nlm(road, w, h, src, ch, amount);
        const Plane out = divided(run, src, w, h, ch);
        for (size_t i = 0; i < out.size(); ++i)
            QVERIFY2(std::abs(out[i] - src[i]) < 1e-3f, qPrintable(QString("%1 at %2").arg(out[i]).arg(i)));
        QVERIFY(std::all_of(run.count.begin(), run.count.end(), [](float c) { return c > 0; }));
    }
}

void TestDenoiseKernels::nlmCoverageCounts()
{
    // Three planes at sigma 20 use patch radius 1: a corner covers itself and its diagonal
    // neighbour's patch covers it; an edge pixel gets three patches, an inner pixel nine.
    const int w = 9, h = 8;
    const Plane src(size_t(w) * h * 3, 100.0f);
    Road road(16);
    const NlmRun run = nlm(road, w, h, src, 3, 20);
    QCOMPARE(run.count[0], 2.0f);
    QCOMPARE(run.count[size_t(w)], 3.0f);     // (0, 1)
    QCOMPARE(run.count[size_t(2 * w + 2)], 9.0f); // (2, 2)
    QCOMPARE(run.count[size_t(h - 1) * w + w - 1], 2.0f);
    QCOMPARE(run.dst[0], 200.0f); // two contributions of 100
}

void TestDenoiseKernels::nlmZeroSigmaAddsNothing()
{
    const int w = 10, h = 7;
    const Plane src = generatedPlane(w, h * 3, 8);
    Plane constant(src.size(), 5.0f);
    for (const Plane* input : std::initializer_list<const Plane*>{&src, &constant}) {
        Road road(3);
        const NlmRun run = nlm(road, w, h, *input, 3, 0);
        QVERIFY(std::all_of(run.count.begin(), run.count.end(), [](float c) { return c == 0; }));
        QVERIFY(std::all_of(run.dst.begin(), run.dst.end(), [](float c) { return c == 0; }));
    }
}

void TestDenoiseKernels::nlmBandedEqualWhole()
{
    const int w = 23, h = 37;
    Plane src(size_t(w) * h * 3);
    quint32 seed = 3;
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = std::clamp(float((i / 3) % 200) + noise(seed, 25.0f), 0.0f, 255.0f);
    for (int amount : {20, 40}) {
        Road one(1);
        const NlmRun whole = nlm(one, w, h, src, 3, amount);
        for (int threads : {3, 16}) {
            Road road(threads);
            const NlmRun banded = nlm(road, w, h, src, 3, amount);
            QVERIFY2(banded.count == whole.count, qPrintable(QString("counts at %1 bands").arg(threads)));
            QVERIFY2(banded.dst == whole.dst, qPrintable(QString("sums at %1 bands").arg(threads)));
        }
    }
}

void TestDenoiseKernels::nlmMatchesDirectWeighing_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("ch");
    QTest::addColumn<int>("amount");
    // Widths past one tile of 64 columns, with whole vectors and a tail; heights over tile rows.
    QTest::newRow("three planes, sigma 20, two tiles wide") << 75 << 21 << 3 << 20;
    QTest::newRow("three planes, sigma 40, patch radius 2") << 70 << 19 << 3 << 40;
    QTest::newRow("one plane, sigma 60, patch radius 4") << 45 << 26 << 1 << 60;
    QTest::newRow("two planes, sigma 10, narrower than a vector") << 7 << 12 << 2 << 10;
    QTest::newRow("three planes, sigma 20, one row") << 30 << 1 << 3 << 20;
}

void TestDenoiseKernels::nlmMatchesDirectWeighing()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, ch);
    QFETCH(int, amount);
    // Structure with noise, so weights spread over the whole table and some fall past the cut-off.
    Plane src(size_t(w) * h * ch);
    quint32 seed = 17;
    for (int c = 0; c < ch; ++c)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float base = (x / 9 + y / 7) % 2 ? 190.0f - 30.0f * c : 60.0f + 2.0f * x;
                src[c * size_t(w) * h + size_t(y) * w + x] = std::clamp(base + noise(seed, float(amount)), 0.0f, 255.0f);
            }
    const NlmRun direct = nlmDirect(w, h, src, ch, amount);
    const Plane expected = divided(direct, src, w, h, ch);
    NlmRun first;
    for (int threads : kBandCounts) {
        Road road(threads);
        const NlmRun run = nlm(road, w, h, src, ch, amount);
        QVERIFY2(run.count == direct.count, qPrintable(QString("counts at %1 bands").arg(threads)));
        const Plane out = divided(run, src, w, h, ch);
        for (size_t i = 0; i < out.size(); ++i)
            QVERIFY2(std::abs(out[i] - expected[i]) < 2e-3f,
                     qPrintable(QString("%1 instead of %2 at %3").arg(out[i]).arg(expected[i]).arg(i)));
        if (threads == kBandCounts[0])
            first = run;
        else
            QVERIFY2(run.dst == first.dst, qPrintable(QString("sums at %1 bands").arg(threads)));
    }
}

void TestDenoiseKernels::nlmBadValues_data()
{
    QTest::addColumn<int>("ch");
    QTest::addColumn<QString>("missing");
    QTest::newRow("ch 0") << 0 << "";
    QTest::newRow("ch 4") << 4 << "";
    QTest::newRow("ch -1") << -1 << "";
    QTest::newRow("no src") << 3 << "src";
    QTest::newRow("no dst") << 3 << "dst";
    QTest::newRow("no weight table") << 3 << "buf_lut";
    QTest::newRow("no counts") << 3 << "buf_count";
}

void TestDenoiseKernels::nlmBadValues()
{
    QFETCH(int, ch);
    QFETCH(QString, missing);
    const int w = 8, h = 6;
    const Plane src = generatedPlane(w, h * 3, 4);
    Plane dst(src.size(), 7.0f), count(size_t(w) * h, 3.0f);
    QVariantMap m{{"src", ptr(src.data())}, {"dst", ptr(dst.data())}, {"ch", ch}, {"amount", 20},
                  {"buf_lut", ptr(nlmTable().data())}, {"buf_count", ptr(count.data())}};
    m.remove(missing);
    Road road(3);
    FilterThreadWorkerReq req = planeRequest("NLM", w, h);
    road.rows(req, m);
    QVERIFY(std::all_of(dst.begin(), dst.end(), [](float v) { return v == 7.0f; }));
    QVERIFY(std::all_of(count.begin(), count.end(), [](float v) { return v == 3.0f; }));
}

void TestDenoiseKernels::nlmChainLowersError()
{
    const int w = 40, h = 32;
    const QImage clean = cleanPicture(w, h);
    const QImage dirty = noisy(clean, 20.0f, 11);
    const Plane cleanPlanes = planesOf(clean), src = planesOf(dirty);
    Road road(3);
    const Plane out = divided(nlm(road, w, h, src, 3, 20), src, w, h, 3);
    const double before = rms(src, cleanPlanes), after = rms(out, cleanPlanes);
    QVERIFY2(after < 0.7 * before, qPrintable(QString("rms %1 -> %2").arg(before).arg(after)));
}

QTEST_GUILESS_MAIN(TestDenoiseKernels)
#include "tst_denoisekernels.moc"
