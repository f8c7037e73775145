/*
 * Tests tone mapping at two depths. withEngine lends a bare engine to a test body that calls one
 * building block, such as solvePoisson or percentileRange, while tonemap sends a picture and a
 * parameter map through a complete worker. The building blocks are compared with known numbers;
 * the operators are held to properties instead: order along a ramp, size, format, alpha, and equal
 * output on different band counts. Controller, worker and engine are built anew for every call, so
 * no test depends on what another left behind.
 */
#include "KernelTestSupport.h"

#include "editor/kernels/Array2D.h"
#include "editor/workers/FilterTonemapWorker.h"
#include "editor/workers/FilterTonemappingEngine.h"

#include <QtTest>

#include <cmath>
#include <vector>

// percentileRange_data puts std::vector<float> into a test column, and Qt Test can store a column
// type only when the meta-type system knows it.
Q_DECLARE_METATYPE(std::vector<float>)

// The range-compressing operators (gradient domain, bilateral base layer, perceptual capacity)
// with the Poisson solver and the percentile range they stand on.
namespace {

// The engine is constructed on a worker and the bands come from that worker's controller, so this
// class supplies a worker whose own process does no work.
class HostWorker : public FilterWorker {
public:
    QImage process(const QImage& image, const QVariantMap&, int, int) override { return image; }
};

template <class Body>
void withEngine(int threads, Body&& body)
{
    // Declaration order matters: engine points to host and host to controller, and destruction
    // runs in reverse, so neither pointer outlives its target. The body must not keep the engine
    // reference after it returns.
    FilterWorkerController controller(threads);
    HostWorker host;
    host.setController(&controller);
    FilterTonemappingEngine engine(&host);
    engine.setProgressRange(0, 100);
    body(engine);
}

QImage tonemap(const QImage& photo, const QVariantMap& parameters, int threads = 3)
{
    FilterWorkerController controller(threads);
    FilterTonemapWorker worker;
    worker.setController(&controller);
    return worker.process(photo, parameters, 0, 100);
}

// A left-to-right ramp of grey, dark to bright.
QImage ramp(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Integer levels from 10 to 245. At width 48 the step is exactly 5, so x = 1 gives 15
            // and x = 47 gives 245. The max keeps a picture one pixel wide from dividing by zero.
            const int v = 10 + x * 235 / std::max(1, w - 1);
            img.setPixel(x, y, qRgb(v, v, v));
        }
    return img;
}

int luma(quint32 p)
{
    // The weights 11, 16 and 5 add up to 32, so a grey of level v gives v back. For other colours
    // the division rounds down, which is one reason for the slack in the order test.
    return (qRed(p) * 11 + qGreen(p) * 16 + qBlue(p) * 5) / 32;
}

QVariantMap fattal(double beta = 0.9, int detail = 3)
{
    return {{"type", "fattal02"}, {"gamma", 0.4}, {"alpha", 0.5}, {"beta", beta}, {"saturation", 0.8},
            {"noise", 0.3}, {"detail", detail}};
}

QVariantMap durand()
{
    return {{"type", "durand"}, {"gamma", 0.35}, {"contrast", 5.0}, {"sigmas", 2.0}, {"sigmar", 0.2}};
}

QVariantMap ashikhmin(bool simple, int eq = 4)
{
    return {{"type", "ashikhmin"}, {"gamma", 0.45}, {"simple", simple}, {"lc", 0.3}, {"eq", eq}};
}

// The Laplacian with mirrored borders: the sample past an edge is the one before it.
Array2D<float> laplacian(const std::vector<double>& v, int w, int h)
{
    // With w = 9, x = -1 reads sample 1 and x = 9 reads sample 7. Both sides must be at least 2,
    // because with a side of 1 the reflected index falls outside the plane.
    auto at = [&](int x, int y) {
        x = x < 0 ? -x : (x >= w ? 2 * (w - 1) - x : x);
        y = y < 0 ? -y : (y >= h ? 2 * (h - 1) - y : y);
        return v[size_t(y) * size_t(w) + size_t(x)];
    };
    // The braces are needed: with parentheses this line would declare a function named f instead
    // of building an array.
    Array2D<float> f{quint64(w), quint64(h)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.data[size_t(y) * size_t(w) + size_t(x)] =
                float(at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) - 4 * at(x, y));
    return f;
}

} // namespace

// A slot ending in _data fills a table, and Qt Test runs the slot of the same name without that
// ending once per row. The two names must stay in step.
class TestTonemapCompression : public QObject {
    Q_OBJECT

private slots:
    void laplaceEigenvaluesOfTwoSamples();
    void poissonRebuildsAPlane_data();
    void poissonRebuildsAPlane();
    void poissonOfZeroAndThinPlanes();
    void percentileRange_data();
    void percentileRange();
    void operatorsKeepARampInOrder_data();
    void operatorsKeepARampInOrder();
    void operatorsOnAwkwardPictures_data();
    void operatorsOnAwkwardPictures();
    void fattalBetaOneKeepsGradients();
};

void TestTonemapCompression::laplaceEigenvaluesOfTwoSamples()
{
    // With mirrored ends, both neighbours of one sample are the other sample. The pair (1, -1)
    // therefore gives -1 - 1 - 2 = -4 at the first sample, which is the eigenvalue -4. A constant
    // pair gives 0.
    const std::vector<double> two = laplaceEigenvalues(2);
    QCOMPARE(int(two.size()), 2);
    QCOMPARE(two[0], 0.0);
    QVERIFY(std::abs(two[1] + 4.0) < 1e-12);
    QVERIFY(laplaceEigenvalues(0).empty());
}

void TestTonemapCompression::poissonRebuildsAPlane_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("2 x 2") << 2 << 2;
    QTest::newRow("odd and even sides") << 9 << 6;
    QTest::newRow("wide") << 31 << 5;
}

void TestTonemapCompression::poissonRebuildsAPlane()
{
    QFETCH(int, w);
    QFETCH(int, h);
    std::vector<double> v(size_t(w) * size_t(h));
    // The surface differs in x and y and has a mixed term, so a solver that swapped rows and
    // columns would not rebuild it.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v[size_t(y) * size_t(w) + size_t(x)] = std::sin(0.7 * x) + 0.3 * y * y / double(h) + 0.1 * x * y;
    const Array2D<float> F = laplacian(v, w, h);
    Array2D<float> U, B;
    withEngine(3, [&](FilterTonemappingEngine& engine) { engine.solvePoisson(F, U, B); });
    QCOMPARE(U.cols, quint64(w));
    QCOMPARE(U.rows, quint64(h));
    // U is V up to a constant, moved so that its largest value is 0.
    double vmax = -1e300, umax = -1e300;
    // A Laplacian is blind to an added constant, so U and v can be compared only after v is
    // shifted to a maximum of 0 as well.
    for (size_t i = 0; i < v.size(); ++i) {
        vmax = std::max(vmax, v[i]);
        umax = std::max(umax, double(U.data[i]));
    }
    // The maximum is checked first, since the comparison below relies on that shift. Both
    // tolerances leave room for F and U being single precision while v is double.
    QVERIFY(std::abs(umax) < 1e-4);
    for (size_t i = 0; i < v.size(); ++i)
        QVERIFY2(std::abs(double(U.data[i]) - (v[i] - vmax)) < 2e-3, qPrintable(QString::number(i)));
}

void TestTonemapCompression::poissonOfZeroAndThinPlanes()
{
    for (const QSize size : {QSize(7, 5), QSize(1, 6), QSize(6, 1)}) {
        Array2D<float> F{quint64(size.width()), quint64(size.height())};
        // The thin planes are filled with 3, not 0, so the zeros expected below cannot be an echo
        // of the input. A plane with a side of 1 must come back as exact zeros.
        std::fill_n(F.data, F.elements(), size.width() == 7 ? 0.0f : 3.0f);
        Array2D<float> U, B;
        withEngine(2, [&](FilterTonemappingEngine& engine) { engine.solvePoisson(F, U, B); });
        QCOMPARE(U.elements(), F.elements());
        for (quint64 i = 0; i < U.elements(); ++i)
            QCOMPARE(U.data[i], 0.0f);
    }
}

void TestTonemapCompression::percentileRange_data()
{
    QTest::addColumn<std::vector<float>>("values");
    QTest::addColumn<float>("pLow");
    QTest::addColumn<float>("pHigh");
    QTest::addColumn<float>("low");
    QTest::addColumn<float>("high");
    std::vector<float> hundred(100);
    for (int i = 0; i < 100; ++i)
        hundred[size_t(i)] = float(i);
    QTest::newRow("flat: both points are the value") << std::vector<float>(12, 2.5f) << 0.01f << 0.99f << 2.5f << 2.5f;
    // With a hundred evenly spaced values a fraction p lands on 100 * p: 0.01 gives 1 and 0.25
    // gives 25. By the same rule a fraction of 1 gives 100, one step past the largest value 99.
    QTest::newRow("0..99, one bin each") << hundred << 0.01f << 0.99f << 1.0f << 99.0f;
    QTest::newRow("0..99, the middle") << hundred << 0.25f << 0.5f << 25.0f << 50.0f;
    QTest::newRow("a point of 0 is the minimum") << hundred << 0.0f << 1.0f << 0.0f << 100.0f;
}

void TestTonemapCompression::percentileRange()
{
    QFETCH(std::vector<float>, values);
    QFETCH(float, pLow);
    QFETCH(float, pHigh);
    QFETCH(float, low);
    QFETCH(float, high);
    // No row expects a negative point, so an output that was never written fails the checks.
    float lo = -1, hi = -1;
    withEngine(1, [&](FilterTonemappingEngine& engine) {
        engine.percentileRange(values.data(), int(values.size()), 1, pLow, &lo, pHigh, &hi, 0, 100);
    });
    // The tolerance is 0.001 for points up to 1 and grows with the value above that, for example
    // 0.099 at 99.
    QVERIFY2(std::abs(lo - low) < 1e-3f * std::max(1.0f, low), qPrintable(QString::number(lo)));
    QVERIFY2(std::abs(hi - high) < 1e-3f * std::max(1.0f, high), qPrintable(QString::number(hi)));
}

void TestTonemapCompression::operatorsKeepARampInOrder_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    QTest::newRow("fattal02") << fattal();
    QTest::newRow("fattal02, every level attenuated") << fattal(0.9, -1);
    QTest::newRow("durand") << durand();
    QTest::newRow("ashikhmin, simple") << ashikhmin(true);
    // The local mode adapts over neighbourhoods of the colour table, not of the photo, so it
    // keeps no order along a ramp; it is run on the awkward pictures below.
}

void TestTonemapCompression::operatorsKeepARampInOrder()
{
    QFETCH(QVariantMap, parameters);
    const QImage photo = ramp(48, 20);
    const QImage out = tonemap(photo, parameters);
    QCOMPARE(out.size(), photo.size());
    // Without this check a run that merely returned the photo would pass the order checks below,
    // because the ramp itself is in order.
    QVERIFY(out != photo);
    // Brighter stays brighter (within a rounding step) along every row, and the ends differ.
    for (int y = 0; y < out.height(); ++y) {
        // A pixel may be up to 2 levels darker than its left neighbour: 100 followed by 98 passes,
        // 100 followed by 97 fails.
        for (int x = 1; x < out.width(); ++x)
            QVERIFY2(luma(px(out, x, y)) + 2 >= luma(px(out, x - 1, y)),
                     qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        QVERIFY(luma(px(out, out.width() - 1, y)) > luma(px(out, 0, y)) + 20);
        QCOMPARE(qAlpha(px(out, 0, y)), 255);
    }
    // The same picture on one and on many band threads.
    QCOMPARE(tonemap(photo, parameters, 1), tonemap(photo, parameters, 8));
}

void TestTonemapCompression::operatorsOnAwkwardPictures_data()
{
    QTest::addColumn<QImage>("photo");
    // These pictures strain the arithmetic: sides of 1 leave no neighbour, a flat picture has a
    // brightness range of zero, and black has no finite logarithm.
    QTest::newRow("one pixel") << solid(1, 1, 0xff808080u);
    QTest::newRow("one row") << generatedPicture(9, 1, 2);
    QTest::newRow("two by five") << generatedPicture(2, 5, 3);
    QTest::newRow("flat grey") << solid(12, 10, 0xff707070u);
    QTest::newRow("black") << solid(10, 8, 0xff000000u);
    QTest::newRow("transparent holes") << generatedPicture(17, 13, 4);
}

void TestTonemapCompression::operatorsOnAwkwardPictures()
{
    QFETCH(QImage, photo);
    for (const QVariantMap& parameters :
         {fattal(), fattal(1.0, 7), durand(), ashikhmin(true), ashikhmin(false), ashikhmin(false, 3)}) {
        const QImage out = tonemap(photo, parameters);
        QCOMPARE(out.size(), photo.size());
        QCOMPARE(out.format(), photo.format());
        // Premultiplied pixels stay valid: no channel above its alpha.
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x) {
                const quint32 p = px(out, x, y);
                QVERIFY(qRed(p) <= qAlpha(p) && qGreen(p) <= qAlpha(p) && qBlue(p) <= qAlpha(p));
                QCOMPARE(qAlpha(p), qAlpha(px(photo, x, y)));
            }
    }
}

void TestTonemapCompression::fattalBetaOneKeepsGradients()
{
    // With beta 1 no gradient is attenuated: the rebuilt luminance is the photo's own, so a ramp
    // keeps its shape whatever alpha and noise are.
    const QImage photo = ramp(40, 16);
    // The two maps differ in alpha and noise only, so exact equality shows that neither value
    // reaches the output when beta is 1.
    QVariantMap a = fattal(1.0), b = fattal(1.0);
    a["alpha"] = 0.1;
    b["alpha"] = 1.9;
    b["noise"] = 0.9;
    QCOMPARE(tonemap(photo, a), tonemap(photo, b));
}

// This form creates a QCoreApplication, which is enough because QImage needs no window system. The
// moc file is included after it because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestTonemapCompression)
#include "tst_tonemapcompression.moc"
