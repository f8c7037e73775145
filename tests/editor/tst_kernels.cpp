/*
 * Runs picture kernels by name on small pictures and compares the pixels with fixed values or with
 * slow, plain forms of the same filters written out here. Settings travel in a variant map, and
 * tables go in as raw pointers wrapped by ptr, so a table has to outlive the run that reads it.
 * The first argument of runKernel is the number of threads that share the rows, and the result
 * must not depend on it. Where the expected value comes from double precision or from other
 * rounding steps, a difference of one or two levels is allowed.
 */
#include "KernelTestSupport.h"

#include "common/pickers/Lut.h"
#include "editor/filter/FilterThreadWorkerController.h"
#include "editor/filter/Lut3D.h"
#include "editor/filter/SmoothScale.h"
#include "editor/kernels/BlurKernels.h"
#include "imageworker/LanczosSampling.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

// Lets the mode be a column of test data. The macro specialises a Qt template and therefore has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(KernelWorker::Mode)

namespace {

// A straight-line pair of tables, so kernels that work through gamma tables give plain averages
// that can be checked by hand. Byte 51 becomes 0.2, and 0.2 at 200000 steps per unit is index
// 40000, which gives 40000 * 255 / 200000 = 51 again. The second table has 200001 entries because
// index 200000, for 1.0, is included.
struct GammaTables {
    std::vector<float> to;
    std::vector<uchar> from;
    GammaTables() : to(256), from(200001)
    {
        for (int v = 0; v < 256; ++v)
            to[size_t(v)] = float(v) / 255.0f;
        for (int i = 0; i <= 200000; ++i)
            from[size_t(i)] = uchar(int(i * 255.0 / 200000.0 + 0.5));
    }
};

const GammaTables& gamma()
{
    // Built once and kept until the program ends, because test rows store raw pointers into these
    // vectors and are read after the function that made them has returned.
    static const GammaTables tables;
    return tables;
}

// Straightforward two-pass form of "GaussianBlur" with the edge pixels repeated.
QImage referenceGaussian(const QImage& src, float radius)
{
    // The kernel's own integer weights are used, so this reference checks the filtering and not
    // the weights; gaussianWeights and gaussianKeepsLevels look at those.
    const QVector<int> w = gaussianBlurWeights(radius);
    // There are 2e + 1 weights, so offset k from the centre has index k + e.
    const int e = (w.size() - 1) / 2;
    const int W = src.width(), H = src.height();
    // One pass along one axis. Its output is a finished 8-bit picture, rounded and limited, and
    // the second pass starts from that.
    auto filter = [&](const QImage& in, bool horizontal) {
        QImage out(in.size(), in.format());
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                int v[4] = {0, 0, 0, 0};
                for (int k = -e; k <= e; ++k) {
                    const int sx = horizontal ? qBound(0, x + k, W - 1) : x;
                    const int sy = horizontal ? y : qBound(0, y + k, H - 1);
                    const quint32 p = px(in, sx, sy);
                    for (int c = 0; c < 4; ++c)
                        v[c] += w[k + e] * int((p >> (8 * c)) & 0xff);
                }
                // The weights add up to 1024, so adding 512 and shifting by 10 divides with
                // rounding to nearest: a flat 128 gives (131072 + 512) >> 10 = 128.
                int ch[4];
                for (int c = 0; c < 4; ++c)
                    ch[c] = qMin((v[c] + 512) >> 10, 255);
                // Colours are cut to the alpha so that the pixel stays valid as premultiplied;
                // each channel is rounded by itself and could end up above it.
                const int a = ch[3];
                reinterpret_cast<quint32*>(out.scanLine(y))[x] = (quint32(a) << 24) | (quint32(qMin(ch[2], a)) << 16) |
                                                                 (quint32(qMin(ch[1], a)) << 8) | quint32(qMin(ch[0], a));
            }
        }
        return out;
    };
    // Rows come first, then columns. The order matters for an exact comparison, because the
    // picture between the passes is already rounded to whole levels.
    return filter(filter(src, true), false);
}

// The Gaussian blur of sigma = radius / 3 over 2 * ceil(radius) + 1 taps in double precision,
// edges repeated, for opaque grey pictures (one value per pixel, rounded at the end).
QVector<int> doubleGaussian(const QVector<double>& in, int w, int h, double radius)
{
    // A radius of 6 gives sigma 2 and 13 taps, from -6 to 6.
    const int e = int(std::ceil(radius));
    const double sigma = radius / 3.0;
    std::vector<double> g(size_t(2 * e + 1));
    double total = 0;
    for (int k = -e; k <= e; ++k)
        total += g[size_t(k + e)] = std::exp(-double(k * k) / (2 * sigma * sigma));
    // Dividing by the sum of the taps makes up for the cut-off tails, so a flat picture keeps its
    // level.
    for (double& v : g)
        v /= total;
    // The row results stay in double precision. With a single rounding at the very end this is
    // closer to the true filter than the kernels can be, which is why its user allows a small
    // difference.
    std::vector<double> mid(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int k = -e; k <= e; ++k)
                v += g[size_t(k + e)] * in[y * w + qBound(0, x + k, w - 1)];
            mid[size_t(y * w + x)] = v;
        }
    QVector<int> out(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double v = 0;
            for (int k = -e; k <= e; ++k)
                v += g[size_t(k + e)] * mid[size_t(qBound(0, y + k, h - 1) * w + x)];
            out[y * w + x] = int(std::lround(v));
        }
    return out;
}

QImage alpha8Row(const QVector<int>& values)
{
    QImage img(values.size(), 1, QImage::Format_Alpha8);
    for (int i = 0; i < values.size(); ++i)
        img.scanLine(0)[i] = uchar(values[i]);
    return img;
}

} // namespace

// Qt Test finds the private slots through the meta-object and uses a slot ending in _data as the
// source of rows for its partner. A new test therefore needs its declaration here as well as its
// body. The choice made by setGaussianIntegerPath belongs to no single worker and carries over
// from one test to the next.
class TestKernels : public QObject {
    Q_OBJECT

private slots:
    void triangleBlur_data();
    void triangleBlur();
    void blurSharpen_data();
    void blurSharpen();
    void blurAlpha8_data();
    void blurAlpha8();
    void blurAlpha8Plane_data();
    void blurAlpha8Plane();
    void tentMultiplyEqualsDivision_data();
    void tentMultiplyEqualsDivision();
    void blurPlane_data();
    void blurPlane();
    void gaussianWeights_data();
    void gaussianWeights();
    void gaussianWhite();
    void gaussianKeepsLevels_data();
    void gaussianKeepsLevels();
    void gaussianMatchesReference_data();
    void gaussianMatchesReference();
    void gaussianOneBandMatchesReference_data();
    void gaussianOneBandMatchesReference();
    void scaleCases();
    void scaleQtCases();
    void scaleQtDownMatchesAreaSums();
    void scaleQtUpMatchesQtSmoothScaling();
    void scaleSamplers_data();
    void scaleSamplers();
    void supersampleAndLanczos();
    void lutCases_data();
    void lutCases();
    void lutSharedRows_data();
    void lutSharedRows();
    void lutYAndLut3D();
    void blendCases_data();
    void blendCases();
    void blendPattern();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
    void unknownKernelLeavesDestination();
};

void TestKernels::triangleBlur_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVector<quint32>>("input");
    QTest::addColumn<double>("radius");
    QTest::addColumn<QVector<quint32>>("expected");

    // The weights 1, 2, 1 over 4 give 255 / 4 = 63.75, rounded to 64, and 510 / 4 = 127.5, rounded
    // up to 128.
    QTest::newRow("radius 1 spreads a white pixel 1/4 2/4 1/4")
        << "Blur" << QVector<quint32>{grey(0), grey(0), grey(255), grey(0), grey(0)} << 1.0
        << QVector<quint32>{grey(0), grey(64), grey(128), grey(64), grey(0)};
    // A fractional radius lowers each weight by the missing part: 1, 2, 1 become 0.5, 1.5, 0.5
    // with the sum 2.5. That gives 255 * 0.5 / 2.5 = 51 beside the white pixel and 153 on it.
    QTest::newRow("radius 0.5 gives 51 153 51")
        << "Blur" << QVector<quint32>{grey(0), grey(0), grey(255), grey(0), grey(0)} << 0.5
        << QVector<quint32>{grey(0), grey(51), grey(153), grey(51), grey(0)};
    // Holds at the borders only because the edge pixel is repeated; counting pixels outside as 0
    // would darken the ends.
    QTest::newRow("uniform row stays, also at the borders")
        << "Blur" << QVector<quint32>(7, 0xff336699u) << 2.7 << QVector<quint32>(7, 0xff336699u);
    QTest::newRow("radius 0 copies")
        << "Blur" << QVector<quint32>{0x80402010u, grey(7)} << 0.0 << QVector<quint32>{0x80402010u, grey(7)};
    QTest::newRow("colours never above alpha")
        << "Blur" << QVector<quint32>{0x00000000u, 0xffffffffu, 0x00000000u} << 1.0
        << QVector<quint32>{0x40404040u, 0x80808080u, 0x40404040u};
    // BlurGray filters the red byte and alpha and writes grey.
    QTest::newRow("gray edges")
        << "BlurGray" << QVector<quint32>{0xff001234u, 0xffff5678u, 0xff00abcdu} << 1.0
        << QVector<quint32>{grey(64), grey(128), grey(64)};
}

void TestKernels::triangleBlur()
{
    QFETCH(QString, kernel);
    QFETCH(QVector<quint32>, input);
    QFETCH(double, radius);
    QFETCH(QVector<quint32>, expected);
    // The picture is one row high, so the column pass sees that row repeated above and below and
    // changes nothing. The expected values are thus those of the row pass alone.
    const QImage out = runKernel(2, kernel, row(input), {{"radius", radius}}, KernelWorker::RowsThenColumns);
    for (int x = 0; x < expected.size(); ++x)
        QCOMPARE(QString::number(px(out, x, 0), 16), QString::number(expected[x], 16));
}

void TestKernels::blurSharpen_data()
{
    QTest::addColumn<QVector<int>>("input");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QVector<int>>("expected");
    // At the first 200 the blur gives (0 + 400 + 200) / 4 = 150, and the full amount adds the
    // difference of 50 to make 250. On the dark side 0 - 50 is held at 0.
    QTest::newRow("overshoot on both sides") << QVector<int>{0, 0, 0, 200, 200, 200} << 100 << 0
                                             << QVector<int>{0, 0, 0, 250, 200, 200};
    // An amount of -100 replaces the source by its blur, which makes the threshold easy to see.
    // The blur of the first pixel is 36 / 4 = 9 and that of the second is 27, so both differ by 9
    // and stay as they are.
    QTest::newRow("difference 9 keeps the source") << QVector<int>{0, 36, 36} << -100 << 20
                                                   << QVector<int>{0, 36, 36};
    // The blur gives 10 and 30 for the first two pixels. A difference of 10 is enough at threshold
    // 20, so the limit lies between 9 and 10.
    QTest::newRow("difference 10 is sharpened") << QVector<int>{0, 40, 40} << -100 << 20
                                                << QVector<int>{10, 30, 40};
}

void TestKernels::blurSharpen()
{
    QFETCH(QVector<int>, input);
    QFETCH(int, amount);
    QFETCH(int, threshold);
    QFETCH(QVector<int>, expected);
    QVector<quint32> pixels;
    for (int v : input)
        pixels << grey(v);
    const QVariantMap params{{"radius", 1.0}, {"sharpen", true}, {"amount", amount}, {"threshold", threshold}};
    const QImage out = runKernel(3, "Blur", row(pixels), params, KernelWorker::RowsThenColumns);
    for (int x = 0; x < expected.size(); ++x)
        QCOMPARE(px(out, x, 0), grey(expected[x]));
}

void TestKernels::blurAlpha8_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("invertLut");
    QTest::addColumn<QVector<int>>("expected");
    QTest::newRow("radius 1") << 1.0 << false << QVector<int>{64, 128, 64};
    // The table is applied to the blurred level: 64 becomes 255 - 64 = 191 and 128 becomes 127.
    QTest::newRow("radius 1 through a table") << 1.0 << true << QVector<int>{191, 127, 191};
    QTest::newRow("radius 0 ignores the table") << 0.0 << true << QVector<int>{0, 255, 0};
}

void TestKernels::blurAlpha8()
{
    QFETCH(double, radius);
    QFETCH(bool, invertLut);
    QFETCH(QVector<int>, expected);
    // The parameters hold only the address of this array, so it must stay in scope until the run
    // below has ended.
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(255 - i);
    QVariantMap params{{"radius", radius}};
    if (invertLut)
        params.insert("lut", ptr(table));
    // Three pixels in a row padded to four bytes per line.
    QImage src = alpha8Row({0, 255, 0});
    QImage dst(src.size(), QImage::Format_Alpha8);
    dst.fill(0);
    FilterWorkerController controller(2);
    KernelWorker worker;
    worker.kernel = "BlurAlpha8";
    worker.mode = KernelWorker::RowsThenColumns;
    worker.destination = dst;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = "BlurAlpha8";
    QImage out = dst;
    req.setImages(src, out);
    worker.runKernelRowsThenColumns(&req, params, false, 0, 100);
    for (int x = 0; x < expected.size(); ++x)
        QCOMPARE(int(out.constScanLine(0)[x]), expected[x]);
}

void TestKernels::blurAlpha8Plane_data()
{
    // Thread counts of 1, 3 and 16 share the 23 rows of the plane in different ways, so windows of
    // the column pass reach across different band borders.
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("table");
    QTest::addColumn<int>("threads");
    // 12 is the widest whole radius of the 16-bit road, 13 the first past it.
    for (double radius : {4.0, 2.5, 1.0, 12.0, 13.0})
        for (bool table : {false, true})
            for (int threads : {1, 3, 16})
                QTest::addRow("radius %.1f%s, %d threads", radius, table ? ", table" : "", threads)
                        << radius << table << threads;
}

// A plane wide enough for the whole-row roads, against the triangle filter worked out plainly:
// rows, then columns of the row results, edges repeated, each level
// floor((S - T * c) / norm + 1/2) in single precision (S weighted r + 1 - |k|, T plain).
void TestKernels::blurAlpha8Plane()
{
    QFETCH(double, radius);
    QFETCH(bool, table);
    QFETCH(int, threads);
    // Rows of 4 x 32 + 16 + 7 and 2 x 64 + 23 bytes: every step width of the vector roads and a tail.
    const int w = 151, h = 23;
    QImage src(w, h, QImage::Format_Alpha8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            src.scanLine(y)[x] = uchar((x * 71 + y * 13 + (x * y) % 7 * 40) % 256);
    uchar lut[256];
    // Levels up to 127 become 0 and 128 becomes 1, rising to 255 at 255. Such a bent table shows
    // whether it is applied just once, after both passes; using it between the passes would give
    // other pixels.
    for (int i = 0; i < 256; ++i)
        lut[i] = uchar(std::max(0, 2 * i - 255));
    // The radius is rounded up to d taps each side, and c is the amount rounded up. A radius of
    // 2.5 gives d = 3 and c = 0.5, so the weights are 3.5 - |k| and their sum is 16 - 7 * 0.5 =
    // 12.5, the norm below.
    const int d = int(std::ceil(radius));
    const float c = float(d - radius);
    const float norm = float((d + 1) * (d + 1)) - float(2 * d + 1) * c;
    // Takes a function that returns the pixel at offset k, so that rows and columns share the same
    // arithmetic. Sums are integers and only the last step is in float, because the result has to
    // equal the kernel's level at exact halves too.
    const auto level = [&](const std::function<int(int)>& at) {
        int S = 0, T = 0;
        for (int k = -d; k <= d; ++k) {
            S += (d + 1 - std::abs(k)) * at(k);
            T += at(k);
        }
        return int(std::floor((float(S) - float(T) * c) / norm + 0.5f));
    };
    // Holds the rounded row results, limited to 255, which the column pass below reads in place of
    // the source.
    std::vector<int> rows(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rows[size_t(y) * w + x] =
                    std::min(255, level([&](int k) { return int(src.constScanLine(y)[std::clamp(x + k, 0, w - 1)]); }));
    QVariantMap params{{"radius", radius}};
    if (table)
        params.insert("lut", ptr(lut));
    QImage out(src.size(), QImage::Format_Alpha8);
    out.fill(0);
    FilterWorkerController controller(threads);
    KernelWorker worker;
    worker.kernel = "BlurAlpha8";
    worker.mode = KernelWorker::RowsThenColumns;
    worker.destination = out;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = "BlurAlpha8";
    req.setImages(src, out);
    worker.runKernelRowsThenColumns(&req, params, false, 0, 100);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = level([&](int k) { return rows[size_t(std::clamp(y + k, 0, h - 1)) * w + x]; });
            // The level is clamped before it is used as an index, since the table has just 256
            // entries.
            const int want = table ? lut[std::clamp(v, 0, 255)] : std::min(v, 255);
            QVERIFY2(int(out.constScanLine(y)[x]) == want, qPrintable(QString("(%1, %2)").arg(x).arg(y)));
        }
}

void TestKernels::tentMultiplyEqualsDivision_data()
{
    QTest::addColumn<int>("d");
    QTest::addColumn<bool>("vector");
    for (int d = 1; d <= 12; ++d)
        for (bool vector : {false, true})
            QTest::addRow("radius %d, %s", d, vector ? "AVX2" : "plain") << d << vector;
}

// Every sum a whole-radius triangle can reach, 0 to 255 (d + 1)^2: the multiply gives the level
// the single-precision division gives (c = 0).
void TestKernels::tentMultiplyEqualsDivision()
{
    // d is the radius and vector picks the form of the routine under test; both must give the same
    // levels.
    QFETCH(int, d);
    QFETCH(bool, vector);
    const int n = (d + 1) * (d + 1);
    // The norm as the kernel forms it at a whole radius (c = 0).
    const float norm = float(n) - float(2 * d + 1) * 0.f;
    // The largest sum belongs to a window full of 255: 255 * 169 = 43095 at radius 12, which fits
    // 16 bits. As the list holds each whole number up to that sum, no input a window can produce
    // is left out.
    std::vector<quint16> sums(size_t(255 * n + 1));
    for (size_t i = 0; i < sums.size(); ++i)
        sums[i] = quint16(i);
    std::vector<uchar> levels(sums.size(), 0);
    // A false result means that the requested form is not available. That is accepted for the
    // vector form alone; for the plain one the next line fails the test.
    if (!tentLevelsByMultiply(sums.data(), int(sums.size()), d, levels.data(), vector)) {
        QVERIFY(vector);
        QSKIP("no AVX2 on this processor: the vector form is not used");
    }
    for (size_t S = 0; S < sums.size(); ++S) {
        // At radius 1 the norm is 4, so a sum of 510 gives floor(127.5 + 0.5) = 128. Halves like
        // this one are where a multiply is most likely to land on the wrong side.
        const int want = int(std::floor(float(S) / norm + 0.5f));
        if (int(levels[S]) != want)
            QFAIL(qPrintable(QString("S %1: %2, division %3").arg(S).arg(levels[S]).arg(want)));
    }
    // Past the road's widest radius the multiply is not exact for every sum: it is not offered.
    uchar one = 0;
    const quint16 zero = 0;
    // Radius 13 is refused although its largest sum, 255 * 196 = 49980, would still fit 16 bits.
    // The limit comes from exactness, not from the size of the number.
    QVERIFY(!tentLevelsByMultiply(&zero, 1, 13, &one, vector));
}

void TestKernels::blurPlane_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<int>("threads");
    // Up to 15 taps each side both passes finish in the row pass; 16 takes the column pass.
    for (double radius : {4.0, 2.5, 1.0, 0.3, 0.2, 15.0, 15.5})
        for (int threads : {1, 3, 16})
            QTest::addRow("radius %.1f, %d threads", radius, threads) << radius << threads;
}

// Premultiplied pixels through "Blur" with both passes, against the triangle filter worked out
// plainly as in blurAlpha8Plane, each pass's pixel with its alpha limited to 255 and its colours
// to the alpha.
void TestKernels::blurPlane()
{
    QFETCH(double, radius);
    QFETCH(int, threads);
    // Wide enough for many levels whose sums fall close to a half (whole radii give exact
    // halves), with opaque and clear runs.
    const int w = 113, h = 67;
    QImage src(w, h, QImage::Format_ARGB32_Premultiplied);
    // A fixed start value gives the same picture in each run, so a failing pixel can be found
    // again. The unsigned product wraps at 32 bits by definition, and the upper half of the state
    // is used.
    quint32 state = 12345;
    const auto next = [&state]() { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows 0, 9, 18 and so on are opaque, and of the others 11, 22 and so on are clear.
            // The rest get a random alpha for each pixel.
            const int a = y % 9 == 0 ? 255 : y % 11 == 0 ? 0 : int(next() % 256);
            // Taking each colour modulo a + 1 keeps it at or below the alpha, as premultiplied
            // pixels require.
            reinterpret_cast<quint32*>(src.scanLine(y))[x] =
                    qRgba(int(next() % (a + 1)), int(next() % (a + 1)), int(next() % (a + 1)), a);
        }
    // Runs of rows whose sums at radius 0.2 (S 20, T 18 and S 228, T 198) divide to within a unit
    // in the last place of a half: the reciprocal alone would round them up.
    for (int y = 1; y < 8; ++y)
        for (int x = 0; x < w; ++x)
            if (y != 4)
                reinterpret_cast<quint32*>(src.scanLine(y))[x] =
                        qRgba(0, 0, y < 4 ? (x % 2 ? 2 : 8) : (x % 2 ? 30 : 84), 255);
    // At radius 0.2 d is 1, c is 0.8 and the norm is 4 - 3 * 0.8 = 1.6. A 2 between two 8s has S =
    // 4 + 16 = 20 and T = 18, and (20 - 14.4) / 1.6 is 3.5, one of the near halves that the rows
    // above are made for.
    const int d = int(std::ceil(radius));
    const float c = float(d - radius);
    const float norm = float((d + 1) * (d + 1)) - float(2 * d + 1) * c;
    // One pass over the whole plane. It reads from one vector and writes to another, so no pixel
    // is computed from an already filtered neighbour.
    const auto filter = [&](const std::vector<quint32>& in, bool horizontal) {
        std::vector<quint32> out(in.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int v[4];
                for (int ch = 0; ch < 4; ++ch) {
                    int S = 0, T = 0;
                    for (int k = -d; k <= d; ++k) {
                        const int sx = horizontal ? std::clamp(x + k, 0, w - 1) : x;
                        const int sy = horizontal ? y : std::clamp(y + k, 0, h - 1);
                        const int p = int((in[size_t(sy) * w + sx] >> (8 * ch)) & 0xff);
                        S += (d + 1 - std::abs(k)) * p;
                        T += p;
                    }
                    v[ch] = int(std::floor((float(S) - float(T) * c) / norm + 0.5f));
                }
                // Alpha is limited first because the three colours are then cut to the limited
                // value.
                const int a = std::min(v[3], 255);
                out[size_t(y) * w + x] = (quint32(a) << 24) | (quint32(std::min(v[2], a)) << 16) |
                                         (quint32(std::min(v[1], a)) << 8) | quint32(std::min(v[0], a));
            }
        return out;
    };
    std::vector<quint32> plain(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            plain[size_t(y) * w + x] = px(src, x, y);
    const std::vector<quint32> want = filter(filter(plain, true), false);
    QImage out(src.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(0);
    FilterWorkerController controller(threads);
    KernelWorker worker;
    worker.kernel = "Blur";
    worker.mode = KernelWorker::RowsThenColumns;
    worker.destination = out;
    worker.setController(&controller);
    FilterThreadWorkerReq req;
    req.name = "Blur";
    req.setImages(src, out);
    worker.runKernelRowsThenColumns(&req, {{"radius", radius}}, false, 0, 100);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            QVERIFY2(px(out, x, y) == want[size_t(y) * w + x], qPrintable(QString("(%1, %2)").arg(x).arg(y)));
}

void TestKernels::gaussianWeights_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QVector<int>>("weights");
    // The weights add up to 1024, as the shift by 10 needs. The middle tap makes up for rounding:
    // taken alone it would be about 408.6 and round to 409, which would bring the sum to 1025.
    QTest::newRow("radius 3") << 3.0 << QVector<int>{5, 55, 248, 408, 248, 55, 5};
    QTest::newRow("radius 1") << 1.0 << QVector<int>{11, 1002, 11};
    // At sigma 1/6 the outer taps round to 0. They stay in the list, which keeps its length of 2 *
    // ceil(radius) + 1.
    QTest::newRow("radius 0.5") << 0.5 << QVector<int>{0, 1024, 0};
}

void TestKernels::gaussianWeights()
{
    QFETCH(double, radius);
    QFETCH(QVector<int>, weights);
    QCOMPARE(gaussianBlurWeights(float(radius)), weights);
}

void TestKernels::gaussianWhite()
{
    // The weights add up to 1024, so white stays white after each pass.
    const QImage white = solid(9, 7, 0xffffffffu);
    // Stops after the row pass, so a wrong level there cannot be hidden by the column pass.
    const QImage rows = runKernel(3, "GaussianBlur", white, {{"radius", 3.0}}, KernelWorker::RowsOnly);
    QCOMPARE(px(rows, 4, 3), 0xffffffffu);
    const QImage both = runKernel(3, "GaussianBlur", white, {{"radius", 3.0}}, KernelWorker::RowsThenColumns);
    QCOMPARE(both, white);
}

void TestKernels::gaussianKeepsLevels_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<double>("sigma");
    // The test passes three times sigma as the radius. Sigma 50 means 301 taps sharing a sum of
    // 1024, so one integer weight is at most about 8 and rounding it matters far more than at
    // sigma 2.
    for (double sigma : {2.0, 10.0, 50.0}) {
        QTest::addRow("flat grey 128, sigma %g", sigma) << "flat" << sigma;
        QTest::addRow("step edge across the rows, sigma %g", sigma) << "step" << sigma;
        QTest::addRow("bright corner, sigma %g", sigma) << "corner" << sigma;
    }
}

void TestKernels::gaussianKeepsLevels()
{
    QFETCH(QString, shape);
    QFETCH(double, sigma);
    // The width is 40 more than six sigma, so the whole window fits inside the picture: 340 pixels
    // against 301 taps at sigma 50. The step looks the same in each row, so nine rows are enough
    // for it.
    const int w = int(sigma * 6) + 40, h = shape == "step" ? 9 : w;
    QVector<double> levels(w * h);
    QImage src(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = 128;
            if (shape == "step")
                v = x < w / 2 ? 20 : 235;
            else if (shape == "corner")
                v = x < w / 2 && y < h / 2 ? 255 : 0;
            levels[y * w + x] = v;
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = grey(v);
        }
    const QVector<int> expected = doubleGaussian(levels, w, h, sigma * 3);
    // Both forms of the kernel are held to the same expected picture.
    for (bool integer : {true, false}) {
        setGaussianIntegerPath(integer);
        const QImage out = runKernel(3, "GaussianBlur", src, {{"radius", sigma * 3}}, KernelWorker::RowsThenColumns);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const quint32 p = px(out, x, y);
                // Two levels are allowed because the kernel works with rounded weights and rounds
                // after each pass. The picture is opaque grey, so equal red and green and a full
                // alpha are required exactly.
                if (qAbs(qRed(p) - expected[y * w + x]) > 2 || qGreen(p) != qRed(p) || qAlpha(p) != 255)
                    QFAIL(qPrintable(QString("(%1, %2): %3, expected %4").arg(x).arg(y).arg(qRed(p)).arg(expected[y * w + x])));
                // A flat picture gets no tolerance at all, as any drift in its level would come
                // from weights with a wrong sum.
                if (shape == "flat")
                    QCOMPARE(p, grey(128));
            }
    }
    setGaussianIntegerPath(true);
}

void TestKernels::gaussianMatchesReference_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<bool>("integerPath");
    QTest::addColumn<QSize>("size");
    // Each size runs in the 16-bit and in the float form, and both have to equal the same integer
    // reference.
    for (bool integer : {true, false}) {
        const char* form = integer ? "16-bit" : "float";
        QTest::addRow("small radius, window sum, %s", form) << 3.0 << integer << QSize(53, 41);
        QTest::addRow("radius 1, %s", form) << 1.0 << integer << QSize(37, 300);
        QTest::addRow("radius 30, %s", form) << 30.0 << integer << QSize(53, 41);
        QTest::addRow("fractional radius, %s", form) << 7.4 << integer << QSize(150, 97);
        // Wide enough to be done in several strips of columns, some away from both edges.
        QTest::addRow("several strips, radius 6, %s", form) << 6.0 << integer << QSize(4300, 17);
        QTest::addRow("several strips, radius 30, %s", form) << 30.0 << integer << QSize(1000, 70);
    }
    // Flat integer weights: the incremental form is taken; it must give the same pixels.
    QTest::newRow("radius 150, wider than the picture") << 150.0 << true << QSize(53, 41);
}

void TestKernels::gaussianMatchesReference()
{
    QFETCH(double, radius);
    QFETCH(bool, integerPath);
    QFETCH(QSize, size);
    const QImage src = generatedPicture(size.width(), size.height(), 7);
    const QImage expected = referenceGaussian(src, float(radius));
    // Chooses the form for the runs that follow, until it is called again.
    setGaussianIntegerPath(integerPath);
    const QImage out = runKernel(4, "GaussianBlur", src, {{"radius", radius}}, KernelWorker::RowsThenColumns);
    const QImage sharpened = runKernel(3, "GaussianBlur", src, {{"radius", radius}, {"sharpen", true}, {"amount", 70}},
                                       KernelWorker::RowsThenColumns);
    // There is no plain reference for sharpening, so the other form, with another number of
    // threads, serves as the check.
    setGaussianIntegerPath(!integerPath);
    const QImage sharpenedOther = runKernel(
        5, "GaussianBlur", src, {{"radius", radius}, {"sharpen", true}, {"amount", 70}}, KernelWorker::RowsThenColumns);
    // Set back before the comparisons, because a failing QCOMPARE leaves the method at once and
    // later tests would then run in the float form.
    setGaussianIntegerPath(true);
    QCOMPARE(out, expected);
    QCOMPARE(sharpened, sharpenedOther);
}

void TestKernels::gaussianOneBandMatchesReference_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QSize>("size");
    // Rows of whole 16-byte runs, as a lone band writes them past the cache; odd widths too.
    QTest::newRow("radius 6, three strips") << 6.0 << QSize(600, 30);
    QTest::newRow("radius 3, one strip with a short tail") << 3.0 << QSize(132, 23);
    QTest::newRow("radius 2, odd width") << 2.0 << QSize(301, 19);
}

void TestKernels::gaussianOneBandMatchesReference()
{
    QFETCH(double, radius);
    QFETCH(QSize, size);
    const QImage src = generatedPicture(size.width(), size.height(), 11);
    const QImage expected = referenceGaussian(src, float(radius));
    // With one band the whole picture is a single run of rows. The second call repeats it with
    // three bands against the same reference.
    QCOMPARE(runKernel(1, "GaussianBlur", src, {{"radius", radius}}, KernelWorker::RowsThenColumns), expected);
    QCOMPARE(runKernel(3, "GaussianBlur", src, {{"radius", radius}}, KernelWorker::RowsThenColumns), expected);
}

void TestKernels::scaleCases()
{
    // red = x mod 256, green = y
    QImage src(400, 200, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = 0xff000000u | (quint32(x & 0xff) << 16) | (quint32(y) << 8);
    // Filling 100 x 100 from 400 x 200 scales by the height, 2:1, and uses the middle 200 columns.
    // The first pixel is therefore column 100, and the last is column 100 + 198 = 298 in row 198.
    // Red holds only the low byte, 298 & 0xff = 42.
    QImage fill = runKernel(3, "Scale", src, {{"scaleMode", "fill"}, {"interpolation", "fast"}}, KernelWorker::Rows,
                            QImage(), QSize(100, 100));
    QCOMPARE(px(fill, 0, 0), 0xff000000u | (100u << 16));
    QCOMPARE(px(fill, 99, 99), 0xff000000u | (quint32(298 & 0xff) << 16) | (198u << 8));

    // Reduction 4:1 samples (1.5, 1.5): the mean of red 10 and 20.
    QImage grad(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            reinterpret_cast<quint32*>(grad.scanLine(y))[x] = 0xff000000u | (quint32(x * 10) << 16);
    QImage reduced = runKernel(1, "Scale", grad, {}, KernelWorker::Rows, QImage(), QSize(2, 2));
    QCOMPARE(px(reduced, 0, 0), 0xff000000u | (15u << 16));
    // Enlarging maps (0, 0) onto (0, 0).
    QImage enlarged = runKernel(1, "Scale", grad, {}, KernelWorker::Rows, QImage(), QSize(32, 32));
    QCOMPARE(px(enlarged, 0, 0), 0xff000000u);
    // Four destination pixels cover one source pixel here, so pixel 4 falls exactly on column 1
    // with its red of 10.
    QCOMPARE(px(enlarged, 4, 0), 0xff000000u | (10u << 16));
    // Any other sampler name is bilinear.
    QImage other = runKernel(2, "Scale", grad, {{"interpolation", "whatever"}}, KernelWorker::Rows, QImage(),
                             QSize(5, 3));
    QImage bilinear = runKernel(2, "Scale", grad, {}, KernelWorker::Rows, QImage(), QSize(5, 3));
    QCOMPARE(other, bilinear);
    // Lanczos and bicubic on tiny pictures read only inside them; a flat one stays flat.
    for (const char* sampler : {"lanczos", "bicubic"})
        for (QSize size : {QSize(5, 5), QSize(1, 1)})
            QCOMPARE(runKernel(1, "Scale", solid(2, 2, 0xff336699u), {{"interpolation", sampler}}, KernelWorker::Rows,
                               QImage(), size),
                     solid(size.width(), size.height(), 0xff336699u));
}

void TestKernels::scaleSamplers_data()
{
    QTest::addColumn<QString>("sampler");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::newRow("bicubic enlarges") << "bicubic" << QSize(9, 7) << QSize(20, 15);
    QTest::newRow("bicubic reduces") << "bicubic" << QSize(31, 23) << QSize(12, 9);
    QTest::newRow("bicubic from 2 x 2") << "bicubic" << QSize(2, 2) << QSize(5, 5);
    QTest::newRow("lanczos enlarges") << "lanczos" << QSize(9, 7) << QSize(20, 15);
    QTest::newRow("lanczos reduces") << "lanczos" << QSize(61, 43) << QSize(17, 13);
    QTest::newRow("lanczos wide band") << "lanczos" << QSize(300, 12) << QSize(97, 5);
    // The word "translucent" in this name is more than a label: the test looks for it and then
    // gives the source pixels a varying alpha.
    QTest::newRow("lanczos translucent, edges included") << "lanczos" << QSize(40, 30) << QSize(23, 17);
}

// Opaque pixels against the samplers' formulas in double precision: Keys' cubic (a = -0.75) over
// 4 x 4 taps with the edges repeated, and the order-2 Lanczos L(t) = sinc(t) sinc(t / 2) over the
// 3 x 3 taps around the sample (checked where the window lies inside the picture).
void TestKernels::scaleSamplers()
{
    QFETCH(QString, sampler);
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QImage src(from, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < from.height(); ++y)
        for (int x = 0; x < from.width(); ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] =
                0xff000000u | (quint32((x * 37 + y * 11) % 256) << 16) | (quint32((x * x + 3 * y) % 256) << 8) |
                quint32(((x / 3 + y / 2) % 2) * 200 + 20);
    const bool translucent = QByteArray(QTest::currentDataTag()).contains("translucent");
    if (translucent) {
        for (int y = 0; y < from.height(); ++y)
            for (int x = 0; x < from.width(); ++x) {
                // Alpha runs from 90 to 255. The colours are scaled by it below, so the source
                // stays validly premultiplied.
                const quint32 a = quint32(90 + (x * 13 + y * 7) % 166);
                const QColor c = QColor::fromRgba(px(src, x, y));
                reinterpret_cast<quint32*>(src.scanLine(y))[x] =
                    (a << 24) | (quint32(c.red()) * a / 255 << 16) | (quint32(c.green()) * a / 255 << 8) |
                    quint32(c.blue()) * a / 255;
            }
    }
    const QImage out =
        runKernel(3, "Scale", src, {{"interpolation", sampler}}, KernelWorker::Rows, QImage(), to);
    // Source pixels per destination pixel. When reducing, the sample is moved by (ratio - 1) / 2
    // to the middle of the pixels it stands for, so 4:1 samples at 1.5, 5.5 and so on. When
    // enlarging there is no shift.
    const double rx = double(from.width()) / to.width(), ry = double(from.height()) / to.height();
    const double ox = rx > 1 ? (rx - 1) / 2 : 0, oy = ry > 1 ? (ry - 1) / 2 : 0;
    if (sampler == "lanczos") {
        // Every pixel is one sample of the shared sampler, colours held to the alpha.
        const auto* bits = reinterpret_cast<const quint32*>(src.constBits());
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x) {
                // The position is worked out in double and narrowed to float for the sampler.
                // Since the comparison is exact, this rounding has to match the kernel's.
                const quint32 p =
                    sampleLanczosArgb(bits, from.width(), from.height(), float(x * rx + ox), float(y * ry + oy));
                const quint32 a = p >> 24;
                const quint32 expected = (a << 24) | (std::min((p >> 16) & 0xff, a) << 16) |
                                         (std::min((p >> 8) & 0xff, a) << 8) | std::min(p & 0xff, a);
                if (px(out, x, y) != expected)
                    QFAIL(qPrintable(QString("(%1, %2): %3, the sampler gives %4")
                                         .arg(x).arg(y).arg(px(out, x, y), 8, 16).arg(expected, 8, 16)));
            }
        // The formula check below expects an alpha of 255 and does not cut colours to it, so
        // translucent pixels stop here.
        if (translucent)
            return;
    }
    // The two pieces meet at 0 where t is 1, and the second reaches 0 at t = 2. The four weights
    // around any position add up to 1, so the bicubic result needs no division by their sum.
    auto keys = [](double t) {
        t = std::fabs(t);
        const double a = -0.75;
        if (t < 1)
            return (a + 2) * t * t * t - (a + 3) * t * t + 1;
        if (t < 2)
            return a * t * t * t - 5 * a * t * t + 8 * a * t - 4 * a;
        return 0.0;
    };
    auto lanczos = [](double t) {
        // Returns the limit directly, as the formula below would divide 0 by 0.
        if (t == 0)
            return 1.0;
        if (std::fabs(t) >= 2)
            return 0.0;
        const double u = M_PI * t;
        return std::sin(u) / u * std::sin(u / 2) / (u / 2);
    };
    // Counts the pixels that were really compared, because Lanczos windows touching the border are
    // skipped.
    int checked = 0;
    for (int y = 0; y < to.height(); ++y)
        for (int x = 0; x < to.width(); ++x) {
            // Goes through float like the kernel's position and is then widened, so that the
            // weights belong to the same sample point.
            const double sx = float(x * rx + ox), sy = float(y * ry + oy);
            const int bx = int(std::floor(sx)), by = int(std::floor(sy));
            std::vector<int> cols, rows;
            std::vector<double> wx, wy;
            if (sampler == "bicubic") {
                for (int k = -1; k <= 2; ++k) {
                    // Only the index is held inside the picture. The weight below still uses the
                    // distance to the unclamped position, which amounts to repeating the edge
                    // pixel.
                    cols.push_back(qBound(0, bx + k, from.width() - 1));
                    rows.push_back(qBound(0, by + k, from.height() - 1));
                    wx.push_back(keys(sx - (bx + k)));
                    wy.push_back(keys(sy - (by + k)));
                }
            } else {
                if (sx < 1 || sy < 1 || bx + 2 >= from.width() || by + 2 >= from.height())
                    continue;
                for (int k = -1; k <= 1; ++k) {
                    cols.push_back(bx + k);
                    rows.push_back(by + k);
                    wx.push_back(lanczos(sx - (bx + k)));
                    wy.push_back(lanczos(sy - (by + k)));
                }
            }
            double sumX = 0, sumY = 0;
            for (double w : wx)
                sumX += w;
            for (double w : wy)
                sumY += w;
            const quint32 got = px(out, x, y);
            for (int c = 0; c < 3; ++c) {
                double v = 0;
                for (size_t j = 0; j < rows.size(); ++j)
                    for (size_t i = 0; i < cols.size(); ++i)
                        v += wx[i] * wy[j] * int((px(src, cols[i], rows[j]) >> (8 * c)) & 0xff);
                // Three Lanczos taps do not add up to exactly 1, so the sum is divided out;
                // otherwise flat areas would change their level.
                if (sampler == "lanczos")
                    v /= sumX * sumY;
                // The cubic has negative weights and can overshoot next to a hard edge, so the
                // value is limited before rounding.
                const int expected = int(std::lround(qBound(0.0, v, 255.0)));
                const int value = int((got >> (8 * c)) & 0xff);
                if (qAbs(value - expected) > 2)
                    QFAIL(qPrintable(QString("(%1, %2) channel %3: %4, expected %5").arg(x).arg(y).arg(c).arg(value).arg(expected)));
            }
            QCOMPARE(int(got >> 24), 255);
            ++checked;
        }
    // At least a third of the pixels must have been compared, so the test cannot pass by skipping
    // nearly all of them.
    QVERIFY(checked >= to.width() * to.height() / 3);
}

namespace {

// One channel of the both-axes-down smooth scale from its tables, in 64-bit sums: each source
// row's horizontal window (14-bit weights, shifted by 5) weighed by the vertical window.
int areaChannel(const ScaleInfo* info, int x, int y, int shift)
{
    const int sow = info->sourceWidth;
    // The weights of a window add up to 0x4000 = 16384: first for the pixel it starts in, whole
    // for each full pixel, and what is left for the last. With first 5000 and whole 6000 the
    // weights are 5000, 6000 and 5384. When room is used up, the pointer stays on the last pixel,
    // so nothing beyond the row is read.
    auto window = [](const uint* p, int first, int whole, int stride, int room, int shift) {
        qint64 sum = qint64((*p >> shift) & 0xff) * first;
        int j = 0x4000 - first;
        for (; j > whole; j -= whole) {
            if (room > 0) {
                p += stride;
                --room;
            }
            sum += qint64((*p >> shift) & 0xff) * whole;
        }
        if (j > 0) {
            if (room > 0)
                p += stride;
            sum += qint64((*p >> shift) & 0xff) * j;
        }
        return sum;
    };
    // One table entry packs two weights: the upper 16 bits belong to a whole source pixel, the
    // lower 16 to the first, partly covered one.
    const int cx = info->xapoints[x] >> 16, firstX = info->xapoints[x] & 0xffff;
    const int cy = info->yapoints[y] >> 16, firstY = info->yapoints[y] & 0xffff;
    const uint* p = info->ypoints[y] + info->xpoints[x];
    const int room = info->sourceWidth - 1 - info->xpoints[x];
    // The rows left below the start row, found from the distance of the row pointer to the first
    // row. Like room it keeps the window from running past the picture.
    int left = info->sourceHeight - 1 - int((info->ypoints[y] - info->sourceFirstRow) / sow);
    qint64 total = (window(p, firstX, cx, 1, room, shift) >> 5) * firstY;
    int j = 0x4000 - firstY;
    for (; j > cy; j -= cy) {
        if (left > 0) {
            p += sow;
            --left;
        }
        total += (window(p, firstX, cx, 1, room, shift) >> 5) * cy;
    }
    if (j > 0) {
        if (left > 0)
            p += sow;
        total += (window(p, firstX, cx, 1, room, shift) >> 5) * j;
    }
    // The two 14-bit weights scale the sum by 28 bits, of which 5 are gone already, so 23 remain.
    // White gives 255 * 16384 >> 5 = 130560, times 16384 and shifted by 23 is 255 again. Both
    // shifts round down.
    return int(total >> 23);
}

} // namespace

// Shrinking both ways gives every pixel of the area sums above, colours limited to alpha, at
// widths that leave remainders and ratios whose windows reach the last row and column.
void TestKernels::scaleQtDownMatchesAreaSums()
{
    const QImage src = generatedPicture(211, 97, 31);
    // 105 x 48 is only just past 2:1, so its windows drift slowly against the source pixels, while
    // 3 x 2 averages windows of about 70 columns.
    for (const QSize to : {QSize(61, 29), QSize(17, 13), QSize(105, 48), QSize(3, 2)}) {
        // The table holds pointers into the pixels of src, so src must stay unchanged and alive
        // until the table is freed.
        ScaleInfo* info = calcScaleInfo(src, src.width(), src.height(), to.width(), to.height(), true);
        QVERIFY(info);
        // Makes sure that the table is for a reduction on both axes, the one case areaChannel
        // describes; the enlarging test expects 3 instead.
        QCOMPARE(info->xup_yup, 0);
        const QImage out = runKernel(3, "ScaleQt", src, {{"scaleInfo", ptr(info)}}, KernelWorker::Rows, QImage(), to);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x) {
                const int a = std::min(areaChannel(info, x, y, 24), 255);
                const quint32 expected = (quint32(a) << 24) | (quint32(std::min(areaChannel(info, x, y, 16), a)) << 16)
                                         | (quint32(std::min(areaChannel(info, x, y, 8), a)) << 8)
                                         | quint32(std::min(areaChannel(info, x, y, 0), a));
                if (px(out, x, y) != expected)
                    QFAIL(qPrintable(QString("%1x%2 at (%3, %4): %5, expected %6").arg(to.width()).arg(to.height())
                                         .arg(x).arg(y).arg(px(out, x, y), 8, 16).arg(expected, 8, 16)));
            }
        freeScaleInfo(info);
    }
}

namespace {

// The four-neighbour interpolation of an enlargement both ways, one channel (shift 0 blue ..
// 24 alpha): 8-bit weights across and down, one rounding down at the end.
int upChannel(const ScaleInfo* info, int x, int y, int shift)
{
    // Points at the upper left of the four neighbours.
    const uint* p = info->ypoints[y] + info->xpoints[x];
    const int xap = info->xapoints[x], yap = info->yapoints[y];
    const qptrdiff sow = info->sourceWidth;
    auto c = [shift](uint v) { return int((v >> shift) & 0xff); };
    // The right neighbour is read only when it has a weight, and the lower row likewise below. In
    // the last column or row that neighbour would lie outside the picture. For 0 and 200 with a
    // weight of 64 this gives 12800, and 12800 * 256 >> 16 = 50.
    const int top = c(p[0]) * (256 - xap) + (xap ? c(p[1]) * xap : 0);
    const int bottom = yap ? c(p[sow]) * (256 - xap) + (xap ? c(p[sow + 1]) * xap : 0) : 0;
    return (top * (256 - yap) + bottom * yap) >> 16;
}

} // namespace

// Enlarging both ways gives every pixel of that interpolation (a pixel with both weights 0 is
// copied), colours limited to alpha, on several threads, with ratios that leave remainders, a
// last row and column of weight 0 and partly transparent pixels; and stays within a level of
// Qt's own smooth scaling, which rounds down after each axis.
void TestKernels::scaleQtUpMatchesQtSmoothScaling()
{
    const QImage src = generatedPicture(37, 23, 17);
    // Collects the largest difference over all sizes and channels, so the check after the loops
    // reports a single number.
    int worstFromQt = 0;
    for (const QSize to : {QSize(38, 24), QSize(111, 70), QSize(593, 401), QSize(40, 300)}) {
        ScaleInfo* info = calcScaleInfo(src, src.width(), src.height(), to.width(), to.height(), true);
        QVERIFY(info);
        QCOMPARE(info->xup_yup, 3);
        const QImage out = runKernel(3, "ScaleQt", src, {{"scaleInfo", ptr(info)}}, KernelWorker::Rows, QImage(), to);
        const QImage qt = src.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        for (int y = 0; y < to.height(); ++y)
            for (int x = 0; x < to.width(); ++x) {
                // Starts as a plain copy of the source pixel, which remains the expected value
                // when both weights are 0.
                quint32 expected = reinterpret_cast<const quint32*>(info->ypoints[y])[info->xpoints[x]];
                if (info->xapoints[x] || info->yapoints[y]) {
                    const int a = std::min(upChannel(info, x, y, 24), 255);
                    expected = (quint32(a) << 24) | (quint32(std::min(upChannel(info, x, y, 16), a)) << 16) |
                               (quint32(std::min(upChannel(info, x, y, 8), a)) << 8) |
                               quint32(std::min(upChannel(info, x, y, 0), a));
                }
                if (px(out, x, y) != expected)
                    QFAIL(qPrintable(QString("%1x%2 at (%3, %4): %5, expected %6").arg(to.width()).arg(to.height())
                                         .arg(x).arg(y).arg(px(out, x, y), 8, 16).arg(expected, 8, 16)));
                for (int shift = 0; shift < 32; shift += 8)
                    worstFromQt = std::max(worstFromQt, std::abs(int((px(out, x, y) >> shift) & 0xff) -
                                                                 int((px(qt, x, y) >> shift) & 0xff)));
            }
        freeScaleInfo(info);
    }
    QVERIFY2(worstFromQt <= 1, qPrintable(QString("%1 levels from Qt").arg(worstFromQt)));
}

void TestKernels::scaleQtCases()
{
    // No table: the destination is left untouched.
    QImage sentinel = solid(2, 2, 0x12345678u);
    // The parameters hold no scaleInfo, and the kernel has to return without writing.
    QImage untouched = runKernel(2, "ScaleQt", solid(4, 4, 0xffffffffu), {}, KernelWorker::Rows, sentinel);
    QCOMPARE(untouched, sentinel);

    // 4x4 -> 2x2 averages each 2x2 block; the 14-bit area weights truncate (100 -> 99, 1 -> 0).
    QImage src(4, 4, QImage::Format_ARGB32_Premultiplied);
    const int values[4][4] = {{0, 100, 40, 40}, {100, 200, 40, 40}, {255, 255, 0, 0}, {255, 255, 0, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = grey(values[y][x]);
    ScaleInfo* info = calcScaleInfo(src, 4, 4, 2, 2, true);
    QVERIFY(info);
    QImage down = runKernel(2, "ScaleQt", src, {{"scaleInfo", ptr(info)}}, KernelWorker::Rows, QImage(), QSize(2, 2));
    freeScaleInfo(info);
    QCOMPARE(px(down, 0, 0), grey(99));
    QCOMPARE(px(down, 1, 0), grey(40));
    QCOMPARE(px(down, 0, 1), grey(255));
    QCOMPARE(px(down, 1, 1), grey(0));

    // 2x1 -> 4x1 interpolates with 8-bit weights between the pixel centres.
    QImage two = row({grey(0), grey(200)});
    // The outer pixels lie beyond the source centres and take the edge level. The inner two sit a
    // quarter and three quarters of the way from 0 to 200, giving 50 and 150.
    info = calcScaleInfo(two, 2, 1, 4, 1, true);
    QImage up = runKernel(1, "ScaleQt", two, {{"scaleInfo", ptr(info)}}, KernelWorker::Rows, QImage(), QSize(4, 1));
    freeScaleInfo(info);
    QCOMPARE(px(up, 0, 0), grey(0));
    QCOMPARE(px(up, 1, 0), grey(50));
    QCOMPARE(px(up, 2, 0), grey(150));
    QCOMPARE(px(up, 3, 0), grey(200));
    // A target width of 0 gives no table, so a caller has to expect a null result.
    QVERIFY(!calcScaleInfo(src, 4, 4, 0, 3, true));
}

void TestKernels::supersampleAndLanczos()
{
    const GammaTables& g = gamma();
    const QVariantMap tables{{"togamma", ptr(g.to.data())}, {"fromgamma", ptr(g.from.data())}};
    QImage src(4, 4, QImage::Format_ARGB32_Premultiplied);
    // With the straight tables each 2 x 2 block becomes its rounded mean. The first is (0 + 100 +
    // 100 + 200) / 4 = 100, where ScaleQt gives 99 for the same block, and the last is 1016 / 4 =
    // 254.
    const int values[4][4] = {{0, 100, 8, 8}, {100, 200, 8, 8}, {30, 30, 255, 255}, {30, 30, 255, 251}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = grey(values[y][x]);
    QImage down = runKernel(2, "ScaleDownSupersample", src, tables, KernelWorker::Rows, QImage(), QSize(2, 2));
    QCOMPARE(px(down, 0, 0), grey(100));
    QCOMPARE(px(down, 1, 0), grey(8));
    QCOMPARE(px(down, 0, 1), grey(30));
    QCOMPARE(px(down, 1, 1), grey(254));

    // Ratio 1 is no identity: a bright pixel bleeds into its neighbours; flat areas stay flat.
    QImage dot = solid(7, 7, grey(0));
    reinterpret_cast<quint32*>(dot.scanLine(3))[3] = grey(255);
    QImage spread = runKernel(2, "ScaleUpLanczos", dot, tables, KernelWorker::Rows, QImage(), QSize(7, 7));
    QVERIFY(qRed(px(spread, 3, 3)) < 255);
    QVERIFY(qRed(px(spread, 4, 3)) > 0);
    QCOMPARE(runKernel(2, "ScaleUpLanczos", solid(3, 3, grey(128)), tables, KernelWorker::Rows, QImage(),
                       QSize(8, 8)),
             solid(8, 8, grey(128)));
    // The last destination pixel reads the last source pixel.
    QImage ramp = row({grey(0), grey(0), grey(0), grey(255)});
    QImage big = runKernel(1, "ScaleUpLanczos", ramp, tables, KernelWorker::Rows, QImage(), QSize(8, 1));
    // Only a lower limit is checked, since the exact level depends on how the filter weighs the
    // dark pixels to the left.
    QVERIFY(qRed(px(big, 7, 0)) > 200);
    // Missing tables: nothing is written.
    QImage sentinel = solid(2, 2, 0x01020304u);
    QCOMPARE(runKernel(1, "ScaleUpLanczos", src, {}, KernelWorker::Rows, sentinel), sentinel);
}

void TestKernels::lutCases_data()
{
    QTest::addColumn<quint32>("input");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<quint32>("expected");
    // The input is red 200, green 100, blue 50. The grey is 0.299 * 200 + 0.587 * 100 + 0.114 * 50
    // = 124.2, while qGray would give 126.
    QTest::newRow("grayscale without tables") << 0xffc86432u << "gray" << grey(124);
    QTest::newRow("inverted channels") << 0xffc86432u << "invert" << 0xff379bcdu;
    QTest::newRow("identity rgb table copies") << 0xffc86432u << "identity" << 0xffc86432u;
    // The lightness table would turn 90 into 165, so an unchanged pixel shows that greys pass by
    // the HSL step.
    QTest::newRow("grey pixel skips the HSL tables") << grey(90) << "hsl-lightness" << grey(90);
    // Lightness is the mean of the largest and smallest channel, (200 + 50) / 2 = 125, unlike the
    // weighted 124 above.
    QTest::newRow("saturation table to 0 leaves the lightness") << 0xffc86432u << "hsl-desaturate" << grey(125);
    QTest::newRow("transparent pixel stays 0") << 0x00000000u << "invert" << 0x00000000u;
    // Inverting 0x40 gives 0xbf, which is above the alpha of 0x80 and is cut back to it.
    QTest::newRow("colours limited to alpha") << 0x80404040u << "invert" << 0x80808080u;
}

void TestKernels::lutCases()
{
    QFETCH(quint32, input);
    QFETCH(QString, setup);
    QFETCH(quint32, expected);
    Lut invert;
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            invert.table(c)[i] = uchar(255 - i);
    // Left as constructed: the row "identity" expects such a table to give each value back.
    Lut identity;
    Lut hslLight;
    for (int i = 0; i < 256; ++i)
        hslLight.table(2)[i] = uchar(255 - i);
    Lut hslDesat;
    for (int i = 0; i < 256; ++i)
        hslDesat.table(1)[i] = 0;
    QVariantMap params;
    if (setup == "gray")
        params.insert("grayscale", true);
    else if (setup == "invert")
        params.insert("lutRgb", ptr(&invert));
    else if (setup == "identity")
        params.insert("lutRgb", ptr(&identity));
    else if (setup == "hsl-lightness")
        params = {{"lutRgb", ptr(&identity)}, {"lutHsl", ptr(&hslLight)}};
    else if (setup == "hsl-desaturate")
        params = {{"lutHsl", ptr(&hslDesat)}};
    const QImage out = runKernel(2, "Lut", row({input, input}), params);
    QCOMPARE(QString::number(px(out, 1, 0), 16), QString::number(expected, 16));
}

void TestKernels::lutSharedRows_data()
{
    QTest::addColumn<int>("threads");
    QTest::newRow("one band") << 1;
    QTest::newRow("three bands") << 3;
    // 53 rows make four runs of at most 16, so with 16 bands some find no rows left and have to
    // end without writing.
    QTest::newRow("more bands than 16-row runs") << 16;
}

void TestKernels::lutSharedRows()
{
    // Bands taking rows from a shared counter map every row once, as bands on their own rows do;
    // channels stay within alpha on the partly transparent pixels.
    QFETCH(int, threads);
    Lut curve;
    // Each channel gets a different curve, so swapped channels or tables cannot cancel out.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            curve.table(c)[i] = uchar((i * (c + 3) + 40 * c + 17) & 0xff);
    const QImage src = generatedPicture(37, 53, 9);
    // A destination with a known colour, so a row that no band took would keep it and fail the
    // comparison.
    const QImage sentinel = solid(37, 53, 0x01020304u);
    // The bands share this counter through its address. It has to start at 0 and belongs to a
    // single run; the second run gets none and divides the rows up in advance.
    std::atomic<int> next{0};
    const QImage shared = runKernel(threads, "Lut", src, {{"lutRgb", ptr(&curve)}, {"sharedRows", ptr(&next)}},
                                    KernelWorker::Rows, sentinel);
    const QImage own = runKernel(threads, "Lut", src, {{"lutRgb", ptr(&curve)}}, KernelWorker::Rows, sentinel);
    QCOMPARE(shared, own);
    for (int y = 0; y < src.height(); ++y) {
        for (int x = 0; x < src.width(); ++x) {
            const quint32 p = px(src, x, y);
            const int a = int(p >> 24);
            const quint32 want = (quint32(a) << 24) | (quint32(std::min<int>(curve.red[(p >> 16) & 0xff], a)) << 16)
                | (quint32(std::min<int>(curve.green[(p >> 8) & 0xff], a)) << 8)
                | quint32(std::min<int>(curve.blue[p & 0xff], a));
            QCOMPARE(QString::number(px(shared, x, y), 16), QString::number(want, 16));
        }
    }
}

void TestKernels::lutYAndLut3D()
{
    QImage sentinel = solid(3, 2, 0x0a0b0c0du);
    const QImage src = generatedPicture(3, 2);
    QCOMPARE(runKernel(1, "LutY", src, {}, KernelWorker::Rows, sentinel), sentinel);
    Lut identity;
    const QImage y = runKernel(1, "LutY", solid(2, 2, 0xffc86432u), {{"lutYuv", ptr(&identity)}});
    // The trip to luma and chroma and back rounds, so an identity table may still move a channel
    // by up to two levels.
    QVERIFY(qAbs(qRed(px(y, 0, 0)) - 200) <= 2 && qAbs(qGreen(px(y, 0, 0)) - 100) <= 2 &&
            qAbs(qBlue(px(y, 0, 0)) - 50) <= 2);

    Lut3D lut;
    // No points are set before the first run, so this also checks that a freshly sized table
    // leaves colours alone.
    QVERIFY(lut.resize(17));
    const QImage same = runKernel(2, "Lut3D", solid(2, 2, 0xffc86432u), {{"lut", ptr(&lut)}});
    QCOMPARE(px(same, 1, 1), 0xffc86432u);
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b)
                lut.setPoint(r, g, b, 1.0f, 0.0f, 0.0f);
    QCOMPARE(px(runKernel(1, "Lut3D", solid(1, 1, 0xff336699u), {{"lut", ptr(&lut)}}), 0, 0), 0xffff0000u);
    // The table asks for full red, but the pixel's alpha is 0x80, so red is cut to 0x80. Alpha
    // itself does not go through the table.
    QCOMPARE(px(runKernel(1, "Lut3D", solid(1, 1, 0x80203040u), {{"lut", ptr(&lut)}}), 0, 0), 0x80800000u);
    QCOMPARE(runKernel(1, "Lut3D", src, {}, KernelWorker::Rows, sentinel), sentinel);
}

void TestKernels::blendCases_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<quint32>("source");
    QTest::addColumn<quint32>("destination");
    QTest::addColumn<quint32>("expected");
    // Without a pattern the source is blended with itself: 200 * 200 >> 8 = 156, 100 * 100 >> 8 =
    // 39 and 50 * 50 >> 8 = 9.
    QTest::newRow("self multiply maps v to v*v>>8")
        << "Blend" << QVariantMap{{"blendMode", "multiply"}, {"alpha", 100}} << 0xffc86432u << 0u << 0xff9c2709u;
    QTest::newRow("alpha absent changes nothing")
        << "Blend" << QVariantMap{{"blendMode", "multiply"}} << 0xffc86432u << 0u << 0xffc86432u;
    QTest::newRow("unknown mode is normal")
        << "BlendColor" << QVariantMap{{"blend", "nonsense"}, {"alpha", 100}, {"color", 0xff102030u}} << 0xffc86432u
        << 0u << 0xff102030u;
    // Multiplying 200 by 128 and shifting by 8 gives 100, and half strength lands midway between
    // it and the source, at 150. Blue goes from 50 towards 25 and ends at 37.5, rounded up to 38.
    QTest::newRow("colour multiply at half strength")
        << "BlendColor" << QVariantMap{{"blend", "multiply"}, {"alpha", 50}, {"color", 0xff808080u}} << 0xffc86432u
        << 0u << 0xff964b26u;
    QTest::newRow("result cut to the base alpha")
        << "BlendColor" << QVariantMap{{"blend", "normal"}, {"alpha", 100}, {"color", 0xffffffffu}} << 0x64646464u
        << 0u << 0x64646464u;
    QTest::newRow("bloom layer over the source, full")
        << "BlendBloom" << QVariantMap{{"blendMode", "normal"}, {"alpha", 100}} << 0xffc86432u << 0xff0a141eu
        << 0xff0a141eu;
    // The destination already holds the layer, and each channel becomes the mean of both: (200 +
    // 10) / 2 = 105, then 60 and 40.
    QTest::newRow("bloom layer at half")
        << "BlendBloom" << QVariantMap{{"blendMode", "normal"}, {"alpha", 50}} << 0xffc86432u << 0xff0a141eu
        << 0xff693c28u;
    QTest::newRow("image without layer blends with itself")
        << "BlendImage" << QVariantMap{{"blend", "multiply"}, {"alpha", 100}} << 0xffc86432u << 0u << 0xff9c2709u;
    // Static because the rows keep only its address, which is read after this function has
    // returned. It has two entries, one for each pixel of the test row.
    static const quint32 layer[2] = {0xff0a141eu, 0xff0a141eu};
    QTest::newRow("reversed normal keeps an opaque source")
        << "BlendImage" << QVariantMap{{"blend", "normal"}, {"alpha", 100}, {"reverseorder", true}, {"image", ptr(layer)}}
        << 0xffc86432u << 0u << 0xffc86432u;
    QTest::newRow("layer over the source")
        << "BlendImage" << QVariantMap{{"blend", "normal"}, {"alpha", 100}, {"image", ptr(layer)}} << 0xffc86432u << 0u
        << 0xff0a141eu;
    QTest::newRow("screen with white is white")
        << "BlendColor" << QVariantMap{{"blend", "screen"}, {"alpha", 100}, {"color", 0xffffffffu}} << 0xff102030u
        << 0u << 0xffffffffu;
}

void TestKernels::blendCases()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(quint32, source);
    QFETCH(quint32, destination);
    QFETCH(quint32, expected);
    // The destination is filled in beforehand, since BlendBloom takes its layer from there.
    const QImage out =
        runKernel(2, kernel, row({source, source}), params, KernelWorker::Rows, row({destination, destination}));
    QCOMPARE(QString::number(px(out, 1, 0), 16), QString::number(expected, 16));
}

void TestKernels::blendPattern()
{
    // A 1 x 1 pattern blends every pixel with the same colour.
    QImage one = solid(1, 1, 0xff204060u);
    const QImage flat = runKernel(3, "Blend", generatedPicture(9, 5), {{"pattern", ptr(&one)}, {"alpha", 100}});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 9; ++x) {
            const quint32 s = px(generatedPicture(9, 5), x, y);
            const quint32 a = s >> 24;
            // The expected colour is the pattern's, with the alpha of the source pixel; it is
            // compared only for opaque pixels.
            const quint32 e = (a << 24) | (qMin(0x20u, a) << 16) | (qMin(0x40u, a) << 8) | qMin(0x60u, a);
            if (a == 255)
                QCOMPARE(px(flat, x, y), e);
        }
    // The tiling follows the absolute row, whatever the bands.
    QImage pattern = generatedPicture(3, 2, 9);
    // Added to opaque black, the pattern shows up as itself, scaled by its own alpha.
    const QImage src = solid(7, 11, 0xff000000u);
    const QImage out = runKernel(4, "Blend", src, {{"pattern", ptr(&pattern)}, {"alpha", 100}, {"blendMode", "add"}});
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 7; ++x) {
            const quint32 p = px(pattern, x % 3, y % 2);
            const int pa = qAlpha(p);
            // The alpha first becomes a whole percentage, rounded down, and then scales the
            // colour, rounded down again. An alpha of 128 gives 50 percent, so a red of 101
            // becomes 50.
            const int percent = pa == 255 ? 100 : pa * 100 / 255;
            const int expected = percent >= 100 ? qRed(p) : qRed(p) * percent / 100;
            QCOMPARE(qRed(px(out, x, y)), expected);
        }
}

void TestKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<KernelWorker::Mode>("mode");
    QTest::addColumn<QSize>("size");
    // These objects are static because the rows carry raw pointers to them into the test, which
    // runs after this function has ended.
    static Lut curve;
    static Lut hsl;
    static Lut3D cube;
    static QImage pattern = generatedPicture(5, 3, 3);
    // Has the size of the test's source, 61 x 47, because the kernel receives just the pixel
    // address and no dimensions.
    static QImage layer = generatedPicture(61, 47, 11);
    for (int i = 0; i < 256; ++i) {
        curve.table(0)[i] = uchar(255 - i);
        curve.table(1)[i] = uchar(i / 2);
        hsl.table(0)[i] = uchar((i + 40) % 256);
        hsl.table(1)[i] = uchar(255 - i);
    }
    cube.resize(9);
    // Moves the centre of the cube off its default, so the table is not a mere copy.
    cube.setPoint(4, 4, 4, 0.2f, 0.9f, 0.1f);
    const GammaTables& g = gamma();
    const QVariant to = ptr(g.to.data());
    const QVariant from = ptr(g.from.data());
    const auto R = KernelWorker::Rows;
    const auto RC = KernelWorker::RowsThenColumns;
    // An invalid size stands for a destination as large as the source.
    const QSize same;
    QTest::newRow("Blur") << "Blur" << QVariantMap{{"radius", 2.5}} << RC << same;
    QTest::newRow("Blur sharpen") << "Blur" << QVariantMap{{"radius", 1.5}, {"sharpen", true}, {"amount", 80}, {"threshold", 4}} << RC << same;
    QTest::newRow("BlurGray") << "BlurGray" << QVariantMap{{"radius", 3.0}, {"sharpen", true}, {"amount", 50}} << RC << same;
    QTest::newRow("GaussianBlur") << "GaussianBlur" << QVariantMap{{"radius", 3.0}} << RC << same;
    QTest::newRow("GaussianBlur large") << "GaussianBlur" << QVariantMap{{"radius", 150.0}, {"sharpen", true}, {"amount", 60}} << RC << same;
    QTest::newRow("Scale bilinear") << "Scale" << QVariantMap{} << R << QSize(23, 19);
    QTest::newRow("Scale fast") << "Scale" << QVariantMap{{"interpolation", "fast"}} << R << QSize(90, 70);
    QTest::newRow("Scale bicubic") << "Scale" << QVariantMap{{"interpolation", "bicubic"}} << R << QSize(90, 30);
    QTest::newRow("Scale lanczos fill") << "Scale" << QVariantMap{{"interpolation", "lanczos"}, {"scaleMode", "fill"}} << R << QSize(20, 40);
    // The table is missing on purpose: it depends on the source picture, so the test builds and
    // inserts it.
    QTest::newRow("ScaleQt") << "ScaleQt" << QVariantMap{} << R << QSize(17, 29);
    QTest::newRow("ScaleDownSupersample") << "ScaleDownSupersample" << QVariantMap{{"togamma", to}, {"fromgamma", from}} << R << QSize(19, 13);
    QTest::newRow("ScaleUpLanczos") << "ScaleUpLanczos" << QVariantMap{{"togamma", to}, {"fromgamma", from}} << R << QSize(100, 80);
    QTest::newRow("Lut") << "Lut" << QVariantMap{{"lutRgb", ptr(&curve)}, {"lutHsl", ptr(&hsl)}, {"grayscale", false}} << R << same;
    QTest::newRow("Lut gray") << "Lut" << QVariantMap{{"lutRgb", ptr(&curve)}, {"grayscale", true}} << R << same;
    QTest::newRow("LutY") << "LutY" << QVariantMap{{"lutYuv", ptr(&curve)}} << R << same;
    QTest::newRow("Lut3D") << "Lut3D" << QVariantMap{{"lut", ptr(&cube)}} << R << same;
    QTest::newRow("Blend pattern") << "Blend" << QVariantMap{{"pattern", ptr(&pattern)}, {"blendMode", "overlay"}, {"alpha", 70}} << R << same;
    QTest::newRow("Blend table") << "Blend" << QVariantMap{{"blendMode", "softlight"}, {"alpha", 90}} << R << same;
    QTest::newRow("BlendBloom") << "BlendBloom" << QVariantMap{{"blendMode", "screen"}, {"alpha", 60}} << R << same;
    QTest::newRow("BlendColor hue") << "BlendColor" << QVariantMap{{"blend", "hue"}, {"alpha", 80}, {"color", 0xff2080c0u}} << R << same;
    QTest::newRow("BlendImage luminosity") << "BlendImage" << QVariantMap{{"blend", "luminosity"}, {"alpha", 75}, {"image", ptr(layer.constBits())}} << R << same;
    QTest::newRow("BlendImage reversed") << "BlendImage" << QVariantMap{{"blend", "colordodge"}, {"alpha", 40}, {"reverseorder", true}, {"image", ptr(layer.constBits())}} << R << same;
}

void TestKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(KernelWorker::Mode, mode);
    QFETCH(QSize, size);
    const QImage src = generatedPicture(61, 47, 5);
    const QImage dst = generatedPicture(size.isValid() ? size.width() : 61, size.isValid() ? size.height() : 47, 13);
    ScaleInfo* info = nullptr;
    if (kernel == "ScaleQt") {
        info = calcScaleInfo(src, src.width(), src.height(), size.width(), size.height(), true);
        params.insert("scaleInfo", ptr(info));
    }
    QImage results[3];
    // One band gives the reference; 3 and 16 do not divide 47 rows evenly, so band borders fall on
    // different rows.
    const int threads[3] = {1, 3, 16};
    for (int i = 0; i < 3; ++i)
        results[i] = runKernel(threads[i], kernel, src, params, mode, dst);
    // Freed right after the last run and before the checks, as a failing check returns at once.
    freeScaleInfo(info);
    QVERIFY(results[0] != dst || kernel == "Lut3D");
    QCOMPARE(results[1], results[0]);
    QCOMPARE(results[2], results[0]);
}

void TestKernels::unknownKernelLeavesDestination()
{
    const QImage dst = generatedPicture(9, 9, 2);
    QCOMPARE(runKernel(3, "NoSuchKernel", generatedPicture(9, 9), {}, KernelWorker::Rows, dst), dst);
    // A registered name is known to the registry and an unknown one is not; after a request on
    // a registered name every band has ended, so the next request on the same controller runs.
    FilterWorkerController controller(3);
    FilterThreadWorkerController band(0, &controller);
    QVERIFY(band.worker()->contains("Swirl"));
    QVERIFY(!band.worker()->contains("NoSuchKernel"));
    KernelWorker worker;
    worker.setController(&controller);
    worker.destination = dst;
    worker.kernel = "Swirl";
    worker.process(generatedPicture(9, 9), {}, 0, 100);
    worker.kernel = "Lut";
    // This local picture hides the helper function of the same name, which is why the next line
    // calls it as ::grey.
    const QImage grey = worker.process(solid(9, 9, 0xffc86432u), {{"grayscale", true}}, 0, 100);
    QCOMPARE(px(grey, 8, 8), ::grey(124));
}

// The pictures here are plain memory, so no GUI application object is needed and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestKernels)
#include "tst_kernels.moc"
