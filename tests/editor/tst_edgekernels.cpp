/*
 * Checks the kernels SobelEdge and SobelEdgeGray pixel by pixel, together with the map of
 * directions that the grey one fills. Pictures go through runKernel() with a chosen number of
 * threads and are compared with values worked out by hand, with a run on another number of
 * threads, or with referenceGrey(), which applies the formulas one pixel at a time. The grey
 * kernel writes its directions through a pointer in its parameters, so runGrey() supplies that
 * buffer and returns it with the picture.
 */
#include "KernelTestSupport.h"

#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A picture from rows of grey values (opaque unless given an alpha).
QImage greyPicture(const QVector<QVector<int>>& rows, int alpha = 255)
{
    // The first row sets the width, so there must be at least one row and none may be longer than
    // the first.
    QImage img(rows.first().size(), rows.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < rows.size(); ++y)
        for (int x = 0; x < rows[y].size(); ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = grey(rows[y][x], alpha);
    return img;
}

// The grey edge kernel with an angle map, through the real band road.
struct GreyRun {
    // The angles beside it are in degrees, one per pixel and row by row: (x, y) is entry y * width
    // + x.
    QImage image;
    std::vector<float> angles;
};

// params is a copy because the buffer's address is added to it. The buffer gets its full size
// before the address is taken, as a later resize could move it away from the kernel. It starts at
// -1, which is no valid direction, so a pixel the kernel skipped fails the 0 to 180 check in
// angles().
GreyRun runGrey(int threads, const QImage& src, QVariantMap params)
{
    GreyRun run;
    run.angles.assign(size_t(src.width()) * size_t(src.height()), -1.0f);
    params.insert("anglemap", ptr(run.angles.data()));
    run.image = runKernel(threads, "SobelEdgeGray", src, params);
    return run;
}

// The grey kernel written out from its formulas: the pixels and, in double precision, the
// directions.
GreyRun referenceGrey(const QImage& src, int amount, bool reverse)
{
    const int w = src.width(), h = src.height();
    // The level as the grey kernel counts it: red alone, weighted by alpha where the pixel is
    // translucent. Positions are clamped, so the border pixels repeat outwards and cause no edge
    // of their own.
    auto value = [&](int x, int y) {
        const quint32 p = px(src, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
        const int a = int(p >> 24), r = int((p >> 16) & 0xff);
        return a < 255 ? r * a / 255 : r;
    };
    // A factor of 0 means unscaled below, not "no edge". A negative factor makes the scaled value
    // negative, and that is cut to 0.
    const float f = float(amount) / 50.0f;
    GreyRun run;
    run.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    run.angles.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // gv is the row below minus the row above, gh the left column minus the right one,
            // each weighted 1, 2, 1. A picture that brightens to the right therefore has a
            // negative gh: a step from 0 to 255 gives 0 - 4 * 255 = -1020.
            const int gv = (value(x - 1, y + 1) + 2 * value(x, y + 1) + value(x + 1, y + 1)) -
                           (value(x - 1, y - 1) + 2 * value(x, y - 1) + value(x + 1, y - 1));
            const int gh = (value(x - 1, y - 1) + 2 * value(x - 1, y) + value(x - 1, y + 1)) -
                           (value(x + 1, y - 1) + 2 * value(x + 1, y) + value(x + 1, y + 1));
            const double magnitude = std::sqrt(double(gv) * gv + double(gh) * gh);
            const double scaled = f != 0.0f ? double(f) * magnitude : magnitude;
            // The limits are tested before the conversion, because a double beyond the range of
            // int has no defined result. The fraction is cut off: 12 / 50 * 1020 = 244.8 gives
            // 244.
            const int e = scaled <= 0 ? 0 : scaled >= 255 ? 255 : int(scaled);
            reinterpret_cast<quint32*>(run.image.scanLine(y))[x] = grey(reverse ? e : 255 - e);
            float angle = 0.0f;
            // gv = 0 comes first because the division below would fail on it: the direction is 90
            // if there is any horizontal change and 0 on flat ground. With gh = 0 alone, the
            // initial 0 stands.
            if (gv == 0) {
                angle = gh != 0 ? 90.0f : 0.0f;
            } else if (gh != 0) {
                // Like signs give an arctangent between 0 and 90, which is used as it is. Unlike
                // signs give one between -90 and 0, and adding 180 brings it into 90 to 180, so
                // opposite gradients share one direction.
                const double theta = std::atan(double(gh) / double(gv)) * 180.0 / M_PI;
                angle = float((gh > 0) == (gv > 0) ? theta : 180.0 + theta);
            }
            run.angles[size_t(y) * size_t(w) + size_t(x)] = angle;
        }
    }
    return run;
}

// Distance in units in the last place between two non-negative floats.
int ulpsApart(float a, float b)
{
    // The bit patterns of non-negative floats, read as integers, rise with the value, so their
    // difference counts the representable steps between them. With both sign bits clear it cannot
    // overflow. memcpy reads the bits without breaking the aliasing rules.
    qint32 i = 0, j = 0;
    std::memcpy(&i, &a, sizeof i);
    std::memcpy(&j, &b, sizeof j);
    return std::abs(i - j);
}

} // namespace

// The checks share no fixture: each builds its own pictures, so a slot can be run alone or moved.
class TestEdgeKernels : public QObject {
    Q_OBJECT
private slots:
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
    void stepValues_data();
    void stepValues();
    void flatPictures_data();
    void flatPictures();
    void translucentNeighboursCountByAlpha();
    void channelsAreSeparate();
    void angles_data();
    void angles();
    void greyMatchesTheOperators_data();
    void greyMatchesTheOperators();
    void badRequestsWriteNothingOutside_data();
    void badRequestsWriteNothingOutside();
};

void TestEdgeKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("colour, default amount") << "SobelEdge" << QVariantMap{};
    QTest::newRow("colour, amount 13") << "SobelEdge" << QVariantMap{{"amount", 13}};
    QTest::newRow("colour, amount 100") << "SobelEdge" << QVariantMap{{"amount", 100}};
    QTest::newRow("grey, reversed") << "SobelEdgeGray" << QVariantMap{{"reverse", true}, {"amount", 30}};
    QTest::newRow("grey, black on white") << "SobelEdgeGray" << QVariantMap{{"amount", 70}};
}

void TestEdgeKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    // A pixel needs the rows above and below it, which at the rim of a band belong to another
    // band. A kernel that clamped to its band instead of the picture would differ from the
    // single-threaded run. 23 rows divide evenly by neither 3 nor 16.
    const QImage src = generatedPicture(37, 23, 7);
    if (kernel == QLatin1String("SobelEdgeGray")) {
        const GreyRun one = runGrey(1, src, params);
        // Without this, runs that all left a blank picture would count as equal.
        QVERIFY(one.image != solid(37, 23, 0));
        for (int threads : {3, 16}) {
            const GreyRun other = runGrey(threads, src, params);
            QCOMPARE(other.image, one.image);
            QVERIFY(other.angles == one.angles);
        }
        return;
    }
    const QImage one = runKernel(1, kernel, src, params);
    QVERIFY(one != solid(37, 23, 0));
    QCOMPARE(runKernel(3, kernel, src, params), one);
    QCOMPARE(runKernel(16, kernel, src, params), one);
}

void TestEdgeKernels::stepValues_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    // edge is the scaled magnitude itself, before it is taken from 255 for the dark-on-white form.
    QTest::addColumn<int>("edge");
    // Next to a step from 0 to 255, Gh = -1020: 13 / 50 of it already passes 255.
    QTest::newRow("amount 13 clamps at 255") << "SobelEdge" << QVariantMap{{"amount", 13}} << 255;
    // 12 / 50 * 1020 = 244.8, cut to 244. In the next row 1020 / 50 = 20.4 gives 20.
    QTest::newRow("amount 12 gives 244") << "SobelEdge" << QVariantMap{{"amount", 12}} << 244;
    QTest::newRow("amount 1 gives 20") << "SobelEdge" << QVariantMap{{"amount", 1}} << 20;
    QTest::newRow("amount 0 acts as 50") << "SobelEdge" << QVariantMap{} << 255;
    QTest::newRow("negative amount gives no edge") << "SobelEdge" << QVariantMap{{"amount", -20}} << 0;
    QTest::newRow("grey, amount 12") << "SobelEdgeGray" << QVariantMap{{"amount", 12}} << 244;
    QTest::newRow("grey reversed, amount 12") << "SobelEdgeGray" << QVariantMap{{"amount", 12}, {"reverse", true}}
                                              << 244;
}

void TestEdgeKernels::stepValues()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    QFETCH(int, edge);
    // All rows are alike, so Gv is 0 and Gh alone counts. Columns 2 and 3 have 0 on one side and
    // 255 on the other. Columns 0 and 5 repeat outwards and stay flat.
    const QVector<int> line{0, 0, 0, 255, 255, 255};
    const QImage src = greyPicture({line, line, line, line});
    const QImage out = runKernel(3, kernel, src, params);
    const bool reverse = params.value("reverse").toBool();
    const int shown = reverse ? edge : 255 - edge;
    const int flat = reverse ? 0 : 255;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool nextToStep = x == 2 || x == 3;
            QCOMPARE(px(out, x, y), grey(nextToStep ? shown : flat));
        }
    }
}

void TestEdgeKernels::flatPictures_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<quint32>("expected");
    QTest::newRow("colour: white") << "SobelEdge" << false << 0xffffffffu;
    QTest::newRow("grey: white") << "SobelEdgeGray" << false << 0xffffffffu;
    QTest::newRow("grey reversed: black") << "SobelEdgeGray" << true << 0xff000000u;
}

void TestEdgeKernels::flatPictures()
{
    QFETCH(QString, kernel);
    QFETCH(bool, reverse);
    QFETCH(quint32, expected);
    // The borders must be flat too: reading 0 outside the picture would draw a frame around it.
    // The source is translucent, yet the expected pixels are opaque.
    const QImage out = runKernel(3, kernel, solid(9, 7, 0x80406080u), {{"reverse", reverse}, {"amount", 100}});
    QCOMPARE(out, solid(9, 7, expected));
}

// A neighbour of alpha 128 and red 200 counts as 200 * 128 / 255 = 100.
void TestEdgeKernels::translucentNeighboursCountByAlpha()
{
    QImage src(3, 1, QImage::Format_ARGB32_Premultiplied);
    auto* p = reinterpret_cast<quint32*>(src.scanLine(0));
    p[0] = 0x80c8c8c8u;
    p[1] = 0xff000000u;
    p[2] = 0xff000000u;
    // One row: every window row is it, so Gh = 4 * 100; amount 10 takes a fifth: 80.
    QCOMPARE(px(runKernel(1, "SobelEdgeGray", src, {{"amount", 10}}), 1, 0), grey(255 - 80));
    // The colour kernel must weigh its neighbours by alpha in the same way as the grey one.
    QCOMPARE(px(runKernel(1, "SobelEdge", src, {{"amount", 10}}), 1, 0), grey(255 - 80));
}

void TestEdgeKernels::channelsAreSeparate()
{
    // Red steps, green is flat, blue steps the other way half as high.
    QImage src(4, 3, QImage::Format_ARGB32_Premultiplied);
    // The left colour is red 0, green 80, blue 100, the right one red 200, green 80, blue 10.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            reinterpret_cast<quint32*>(src.scanLine(y))[x] = x < 2 ? 0xff005064u : 0xffc8500au;
    const QImage out = runKernel(3, "SobelEdge", src, {{"amount", 5}});
    // Red 0 -> 200: |Gh| = 800, a tenth is 80; blue 100 -> 10: 360 -> 36; green none.
    QCOMPARE(px(out, 1, 1), 0xffafffdbu);
    // Column 0 has itself on the left and column 1 on the right, both of the same colour, so the
    // step does not reach it.
    QCOMPARE(px(out, 0, 1), 0xffffffffu);
    // The grey kernel sees only red.
    QCOMPARE(px(runKernel(3, "SobelEdgeGray", src, {{"amount", 5}}), 2, 0), grey(255 - 80));
}

void TestEdgeKernels::angles_data()
{
    // The angle is the one at the centre pixel. A single 90 at the lower left gives Gv = 90 and Gh
    // = 90, hence 45; at the lower right Gh becomes -90 and the angle 135.
    QTest::addColumn<QVector<QVector<int>>>("rows");
    QTest::addColumn<float>("angle");
    QTest::newRow("vertical change: 0") << QVector<QVector<int>>{{0, 0, 0}, {0, 0, 0}, {90, 90, 90}} << 0.0f;
    QTest::newRow("horizontal change: 90") << QVector<QVector<int>>{{0, 0, 90}, {0, 0, 90}, {0, 0, 90}} << 90.0f;
    QTest::newRow("Gh = Gv: 45") << QVector<QVector<int>>{{0, 0, 0}, {0, 0, 0}, {90, 0, 0}} << 45.0f;
    QTest::newRow("Gh = -Gv: 135") << QVector<QVector<int>>{{0, 0, 0}, {0, 0, 0}, {0, 0, 90}} << 135.0f;
    QTest::newRow("flat: 0") << QVector<QVector<int>>{{7, 7, 7}, {7, 7, 7}, {7, 7, 7}} << 0.0f;
    // Gv = 90, Gh = 2 * 90 + 90 = 270: atan(3).
    QTest::newRow("steep, same signs") << QVector<QVector<int>>{{0, 0, 0}, {90, 0, 0}, {90, 0, 0}} << 71.565051f;
    // Gv = 90 and Gh = -270: atan(-3) is about -71.565 degrees, and adding 180 gives 108.435.
    QTest::newRow("steep, other signs") << QVector<QVector<int>>{{0, 0, 0}, {0, 0, 90}, {0, 0, 90}} << 108.434949f;
}

void TestEdgeKernels::angles()
{
    QFETCH(QVector<QVector<int>>, rows);
    QFETCH(float, angle);
    // No amount is passed, as the direction depends on the ratio of Gh to Gv and not on the scale.
    const GreyRun run = runGrey(3, greyPicture(rows), {});
    // Entry 4 is the centre of the 3 x 3 map. The loop after it also covers the border pixels,
    // whose windows are clamped.
    QVERIFY2(qAbs(run.angles[4] - angle) < 1e-4f, qPrintable(QString::number(run.angles[4])));
    for (float a : run.angles)
        QVERIFY(a >= 0.0f && a <= 180.0f);
}

void TestEdgeKernels::greyMatchesTheOperators_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("reverse");
    // Widths below, at and past a block of sixteen columns, and a block with a tail.
    QTest::newRow("1 column") << 1 << 50 << true;
    QTest::newRow("15 columns") << 15 << 50 << true;
    QTest::newRow("16 columns") << 16 << 13 << false;
    QTest::newRow("17 columns, amount 0") << 17 << 0 << true;
    QTest::newRow("40 columns, amount 7") << 40 << 7 << false;
    QTest::newRow("53 columns, amount 100") << 53 << 100 << true;
    // The picture is all black here, since a negative factor cuts every edge to 0, but the
    // directions still follow the gradient and are compared as usual.
    QTest::newRow("33 columns, negative amount") << 33 << -20 << true;
}

// Every pixel as the operators give it, and every direction within 3 ulp of the double
// formula (the single-precision arctangent is within 2 ulp of std::atan).
void TestEdgeKernels::greyMatchesTheOperators()
{
    QFETCH(int, width);
    QFETCH(int, amount);
    QFETCH(bool, reverse);
    const QImage src = generatedPicture(width, 11, quint32(width * 31 + 5));
    const GreyRun run = runGrey(3, src, {{"amount", amount}, {"reverse", reverse}});
    const GreyRun expected = referenceGrey(src, amount, reverse);
    // The pixels get no tolerance: a rounding difference that carries a value across a whole
    // number shows up as a different level.
    QCOMPARE(run.image, expected.image);
    for (size_t i = 0; i < expected.angles.size(); ++i) {
        // The reference sets 0 and 90 by cases, and 45 and 135 come from |Gh| = |Gv|. For these
        // four the tolerance of 3 ulp is withdrawn below.
        const float a = run.angles[i], e = expected.angles[i];
        QVERIFY2(ulpsApart(a, e) <= 3, qPrintable(QStringLiteral("pixel %1: %2, expected %3")
                                                           .arg(i)
                                                           .arg(double(a), 0, 'g', 9)
                                                           .arg(double(e), 0, 'g', 9)));
        // The exact directions stay exact.
        if (e == 0.0f || e == 45.0f || e == 90.0f || e == 135.0f)
            QCOMPARE(a, e);
    }
}

void TestEdgeKernels::badRequestsWriteNothingOutside_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("destination");
    QTest::addColumn<bool>("written");
    // Both kernels get the same five requests, and the kernel's name in each row title keeps the
    // rows apart.
    for (const char* kernel : {"SobelEdge", "SobelEdgeGray"}) {
        QTest::addRow("%s on one pixel", kernel) << kernel << QSize(1, 1) << QSize(1, 1) << true;
        QTest::addRow("%s on one column", kernel) << kernel << QSize(1, 6) << QSize(1, 6) << true;
        QTest::addRow("%s into a larger destination", kernel) << kernel << QSize(5, 4) << QSize(9, 7) << true;
        QTest::addRow("%s into a smaller destination", kernel) << kernel << QSize(9, 7) << QSize(4, 3) << true;
        QTest::addRow("%s from an empty source", kernel) << kernel << QSize(0, 0) << QSize(4, 3) << false;
    }
}

// Neighbours are clamped into the source whatever the destination's size; the sanitizers
// watch the reads and writes.
void TestEdgeKernels::badRequestsWriteNothingOutside()
{
    QFETCH(QString, kernel);
    QFETCH(QSize, source);
    QFETCH(QSize, destination);
    QFETCH(bool, written);
    const QImage src = source.isEmpty() ? QImage() : generatedPicture(source.width(), source.height(), 2);
    // The start colour has alpha 0x11, while the kernels write opaque pixels. A pixel they leave
    // out keeps 0x11 and is found by the loop at the end.
    const QImage start = solid(destination.width(), destination.height(), 0x11223344u);
    const QImage out = runKernel(3, kernel, src, {{"amount", 40}}, KernelWorker::Rows, start);
    QCOMPARE(out.size(), destination);
    // An empty source has no pixel to clamp to, so the destination must come back exactly as it
    // went in.
    if (!written) {
        QCOMPARE(out, start);
        return;
    }
    for (int y = 0; y < destination.height(); ++y)
        for (int x = 0; x < destination.width(); ++x)
            QCOMPARE(px(out, x, y) >> 24, 0xffu);
    // The parts of a larger destination that lie outside the source must not depend on the number
    // of threads either.
    QCOMPARE(runKernel(16, kernel, src, {{"amount", 40}}, KernelWorker::Rows, start), out);
}

// The kernels work on QImage memory and need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestEdgeKernels)
#include "tst_edgekernels.moc"
