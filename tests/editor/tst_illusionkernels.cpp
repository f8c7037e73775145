/*
 * Runs the Illusion, Jitter and Kaleidoscope kernels by name on small pictures and compares the
 * pixels with rules worked out here. Two ways of looking recur: generated pictures show whether a
 * kernel copies, changes or repeats its result, and a picture whose pixels encode their own
 * position shows where each output pixel was fetched from. Jitter is random, so it is judged by
 * counts and limits, while the other two are compared with calculated values. The tests share only
 * the helper functions and need no order.
 */
#include "KernelTestSupport.h"

#include "imageworker/ImageSamplers.h"

#include <QtTest>

#include <climits>
#include <cmath>

namespace {

// Every pixel names its own column and row, so a copied pixel tells where it came from.
quint32 place(int x, int y)
{
    // Twelve bits each for column and row: red holds the low byte of x, blue the low byte of y,
    // and green the two upper parts. (700, 300) becomes 0xffbc122c. Coordinates must stay below
    // 4096, and full alpha keeps the value valid as a premultiplied pixel.
    return 0xff000000u | quint32(x & 0xff) << 16 | quint32((x >> 8) | (y >> 8) << 4) << 8 | quint32(y & 0xff);
}

QPoint placeOf(quint32 p)
{
    // Undoes place(): for 0xffbc122c the middle byte 0x12 gives 0xbc + 0x200 = 700 and 0x2c +
    // 0x100 = 300.
    const int mid = int((p >> 8) & 0xff);
    return {int((p >> 16) & 0xff) | (mid & 0xf) << 8, int(p & 0xff) | (mid >> 4) << 8};
}

QImage placePicture(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<quint32*>(img.scanLine(y))[x] = place(x, y);
    return img;
}

// Alpha counts like the colours, and the largest of the four differences is returned, not their
// sum.
int channelDistance(quint32 a, quint32 b)
{
    int worst = 0;
    for (int s = 0; s < 32; s += 8)
        worst = qMax(worst, qAbs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return worst;
}

// The fold as described: the wedge of 60 degrees after turning by "turn", mirrored on odd wedges.
QPointF foldAround(QPointF p, QPointF c, double turn)
{
    // The result is the folded vector measured from c, without c added back; a point lying on c is
    // returned as it came. An angle of 100 degrees after the turn falls in wedge 1, leaves 40, and
    // is mirrored to 20.
    const double wedge = M_PI / 3;
    const QPointF v = p - c;
    const double rho = std::hypot(v.x(), v.y());
    if (rho == 0)
        return p;
    double r = std::atan2(v.y(), v.x()) - turn;
    while (r < 0)
        r += 2 * M_PI;
    // A border belongs to the wedge below it: exactly 60 degrees gives k = 0. Exactly 0 gives k =
    // -1 and phi = 60 degrees, and the test for -1 below keeps that from being mirrored to 0.
    const int k = int(std::ceil(r / wedge)) - 1;
    double phi = r - k * wedge;
    if (k % 2 != 0 && k != -1)
        phi = wedge - phi;
    return {rho * std::cos(phi), rho * std::sin(phi)};
}

} // namespace

class TestIllusionKernels : public QObject {
    Q_OBJECT

private slots:
    void illusionBandsAgree_data();
    void illusionBandsAgree();
    void illusionKeepsTheCentre();
    void illusionWithoutSectorsCopies();
    void illusionBlendsTowardTheSectorMiddle();
    void jitterOffsets_data();
    void jitterOffsets();
    void jitterWithoutRadiusCopies_data();
    void jitterWithoutRadiusCopies();
    void jitterClampsAtTheEdges();
    void jitterDrawsPerBandThread();
    void kaleidoscopeBandsAgree_data();
    void kaleidoscopeBandsAgree();
    void kaleidoscopeSamplesTheWedge_data();
    void kaleidoscopeSamplesTheWedge();
    void kaleidoscopeExtremeValues();
};

void TestIllusionKernels::illusionBandsAgree_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1 sector") << 1 << QSize(23, 17);
    QTest::newRow("4 sectors") << 4 << QSize(24, 16);
    QTest::newRow("12 sectors") << 12 << QSize(31, 29);
    QTest::newRow("-3 sectors") << -3 << QSize(20, 20);
    QTest::newRow("wide strip") << 7 << QSize(120, 3);
    // The largest int shows that the sector count can be taken to its limit without upsetting the
    // angle arithmetic.
    QTest::newRow("largest count") << INT_MAX << QSize(15, 11);
}

void TestIllusionKernels::illusionBandsAgree()
{
    QFETCH(int, amount);
    QFETCH(QSize, size);
    const QImage src = generatedPicture(size.width(), size.height(), 31);
    const QImage out = runKernelOnAnyBands(QStringLiteral("Illusion"), src, {{"amount", amount}});
    QVERIFY(!out.isNull());
    // Agreement between bands would also hold for a kernel that merely copies, so a change is
    // demanded as well.
    QVERIFY(out != src);
    QVERIFY(channelsWithinAlpha(out));
    // The alpha of every pixel is its own.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(px(out, x, y) >> 24, px(src, x, y) >> 24);
}

void TestIllusionKernels::illusionKeepsTheCentre()
{
    const QImage src = generatedPicture(26, 18, 37);
    for (int amount = 0; amount <= 12; ++amount) {
        const QImage out = runKernel(3, QStringLiteral("Illusion"), src, {{"amount", amount}});
        // The blend weight is the distance from the centre, which is 0 at (13, 9) of a 26 x 18
        // picture, so no sector count may alter that pixel.
        QCOMPARE(px(out, 13, 9), px(src, 13, 9));
    }
}

void TestIllusionKernels::illusionWithoutSectorsCopies()
{
    const QImage src = generatedPicture(25, 19, 41);
    QCOMPARE(runKernelOnAnyBands(QStringLiteral("Illusion"), src, {{"amount", 0}}), src);
    // A missing amount behaves like 0.
    QCOMPARE(runKernelOnAnyBands(QStringLiteral("Illusion"), src, {}), src);
}

void TestIllusionKernels::illusionBlendsTowardTheSectorMiddle()
{
    // 30 x 20 and four sectors: pixel (2, 3) lies in the sector whose middle points at -135
    // degrees; a quarter diagonal (9.01) away the displaced pixel is (8, 9), and its weight is
    // the pixel's distance from the centre over half the diagonal, 0.8190.
    QImage src = solid(30, 20, grey(0));
    // One grey pixel on black is the only source of light, so any other pixel that is not black
    // must have been displaced onto it.
    reinterpret_cast<quint32*>(src.scanLine(9))[8] = grey(200);
    const QImage out = runKernelOnAnyBands(QStringLiteral("Illusion"), src, {{"amount", 4}});
    QVERIFY(!out.isNull());
    // The shift is 6.37 along both axes, so (2, 3) lands at (8.37, 9.37) and is cut to (8, 9). The
    // blend 0.8190 * 200 = 163.8 is cut to 163.
    QCOMPARE(px(out, 2, 3), grey(163));
    // Its neighbour across the diagonal is displaced to (9, 8), which is black.
    QCOMPARE(px(out, 3, 2), grey(0));
    // The grey pixel itself, much nearer the centre, keeps most of its own value.
    QVERIFY(px(out, 8, 9) != grey(200) && (px(out, 8, 9) & 0xff) > 100);
}

void TestIllusionKernels::jitterOffsets_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<int>("radius");
    QTest::newRow("radius 5 ignores radiusAmount") << QSize(200, 150)
                                                   << QVariantMap{{"radius", 5}, {"radiusAmount", 100}} << 5;
    // The figures of these rows agree with the shorter side times radiusAmount / 100, divided by
    // 30 and cut: 720 / 30 = 24, and 200 * 0.5 / 30 = 3.3 gives 3. A radius of 0 lets radiusAmount
    // decide.
    QTest::newRow("radiusAmount 100 on 720 x 1000 gives 24")
            << QSize(720, 1000) << QVariantMap{{"radius", 0}, {"radiusAmount", 100}} << 24;
    QTest::newRow("radiusAmount 50 on 300 x 200 gives 3") << QSize(300, 200) << QVariantMap{{"radiusAmount", 50}}
                                                          << 3;
}

void TestIllusionKernels::jitterOffsets()
{
    QFETCH(QSize, size);
    QFETCH(QVariantMap, params);
    QFETCH(int, radius);
    const int w = size.width(), h = size.height();
    const QImage out = runKernel(3, QStringLiteral("Jitter"), placePicture(w, h), params);
    // One slot for each offset from -radius to radius, indexed by dx + radius.
    QVector<int> counts(2 * radius + 1, 0);
    int inner = 0, diagonal = 0, maxOffset = 0;
    double sum = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QPoint from = placeOf(px(out, x, y));
            QVERIFY(from.x() >= 0 && from.x() < w && from.y() >= 0 && from.y() < h);
            const int dx = from.x() - x, dy = from.y() - y;
            QVERIFY2(qAbs(dx) <= radius && qAbs(dy) <= radius, qPrintable(QStringLiteral("offset %1,%2 at %3,%4")
                                                                               .arg(dx)
                                                                               .arg(dy)
                                                                               .arg(x)
                                                                               .arg(y)));
            // Near the edges offsets are clamped to the picture, which would pile up counts at
            // some values, so the statistics use inner pixels only. The range check above covers
            // all pixels.
            if (x < radius || y < radius || x >= w - radius || y >= h - radius)
                continue;
            ++inner;
            ++counts[dx + radius];
            sum += dx + dy;
            maxOffset = qMax(maxOffset, qMax(qAbs(dx), qAbs(dy)));
            diagonal += dx == dy;
        }
    }
    // Truncation toward zero gives offset 0 twice the share of any other inner offset.
    const double share = double(inner) / (2 * radius);
    // With radius 5 on 200 x 150 there are 26600 inner pixels. The share is 2660, so offset 0 is
    // expected 5320 times, give or take 15 percent.
    QVERIFY(qAbs(counts[radius] - 2 * share) < 0.15 * 2 * share);
    // The loop stops before the radius itself: after truncation that offset needs a draw at the
    // very end of the range, so it has no full share. The check of maxOffset allows for this with
    // radius - 1.
    for (int d = 1; d < radius; ++d) {
        QVERIFY(qAbs(counts[radius + d] - share) < 0.15 * share);
        QVERIFY(qAbs(counts[radius - d] - share) < 0.15 * share);
    }
    QCOMPARE(maxOffset >= radius - 1, true);
    QVERIFY(qAbs(sum / inner) < 0.05 * radius);
    // The two offsets are separate draws.
    QVERIFY(diagonal < inner / radius);
}

void TestIllusionKernels::jitterWithoutRadiusCopies_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("no radius") << QVariantMap();
    QTest::newRow("radiusAmount 0") << QVariantMap{{"radiusAmount", 0}};
    // The picture used is 29 x 25, and 25 / 30 is below 1, so even the full amount gives radius 0
    // and a plain copy.
    QTest::newRow("radiusAmount too small for the picture") << QVariantMap{{"radiusAmount", 100}};
}

void TestIllusionKernels::jitterWithoutRadiusCopies()
{
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(29, 25, 43);
    QCOMPARE(runKernel(3, QStringLiteral("Jitter"), src, params), src);
}

void TestIllusionKernels::jitterClampsAtTheEdges()
{
    const int w = 64, h = 48, radius = 8;
    const QImage out = runKernel(3, QStringLiteral("Jitter"), placePicture(w, h), {{"radius", radius}});
    int onFirst = 0, onLast = 0;
    for (int y = 0; y < h; ++y) {
        onFirst += placeOf(px(out, 0, y)).x() == 0;
        onLast += placeOf(px(out, w - 1, y)).x() == w - 1;
    }
    // About half of the edge pixels point past the edge and land on it.
    QVERIFY(onFirst > h / 3 && onLast > h / 3);
    // Even a radius far beyond the picture only reaches its corners.
    const QImage far = runKernel(3, QStringLiteral("Jitter"), placePicture(w, h), {{"radius", INT_MAX}});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QPoint from = placeOf(px(far, x, y));
            QVERIFY(from.x() == 0 || from.x() == w - 1);
            QVERIFY(from.y() == 0 || from.y() == h - 1);
        }
}

void TestIllusionKernels::jitterDrawsPerBandThread()
{
    // Fresh band threads start their own sequences afresh: a second run on new threads scatters
    // exactly as the first did, which one state shared by every thread would not.
    const QImage src = generatedPicture(90, 60, 47);
    // With three threads each band begins its own sequence, so the scatter is compared only
    // between runs with the same thread count.
    for (int threads : {1, 3}) {
        const QImage first = runKernel(threads, QStringLiteral("Jitter"), src, {{"radius", 6}});
        QVERIFY(first != src);
        QCOMPARE(runKernel(threads, QStringLiteral("Jitter"), src, {{"radius", 6}}), first);
    }
}

void TestIllusionKernels::kaleidoscopeBandsAgree_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("plain") << QVariantMap{{"pointparameters", QVariantMap{{"centerpos", QPointF(0.5, 0.5)}}}};
    QTest::newRow("zoom 40 angle 30")
            << QVariantMap{{"amount", 40}, {"angle", 30}, {"pointparameters", QVariantMap{{"centerpos", QPointF(0.3, 0.6)}}}};
    QTest::newRow("angle -180, no centre") << QVariantMap{{"angle", -180}};
}

void TestIllusionKernels::kaleidoscopeBandsAgree()
{
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(41, 33, 53);
    const QImage out = runKernelOnAnyBands(QStringLiteral("Kaleidoscope"), src, params);
    QVERIFY(!out.isNull());
    QVERIFY(out != src);
}

void TestIllusionKernels::kaleidoscopeSamplesTheWedge_data()
{
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<int>("amount");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QPoint>("offset");
    QTest::newRow("centre of 400 x 200 samples from 100, 0") << QPointF(0.5, 0.5) << 0 << 0 << QPoint(100, 0);
    // The offsets agree with the centre in pixels less 100 on both axes: (0.75, 0.25) of 400 x 200
    // is (300, 50), which gives (200, -50).
    QTest::newRow("centre 0.75, 0.25 samples from 200, -50") << QPointF(0.75, 0.25) << 0 << 0 << QPoint(200, -50);
    QTest::newRow("zoom 50 turned 45 degrees") << QPointF(0.5, 0.5) << 50 << 45 << QPoint(100, 0);
}

void TestIllusionKernels::kaleidoscopeSamplesTheWedge()
{
    QFETCH(QPointF, centre);
    QFETCH(int, amount);
    QFETCH(int, angle);
    QFETCH(QPoint, offset);
    const int w = 400, h = 200;
    const QImage src = generatedPicture(w, h, 59);
    const QImage out = runKernel(3, QStringLiteral("Kaleidoscope"), src,
                                 {{"amount", amount}, {"angle", angle}, {"pointparameters", QVariantMap{{"centerpos", centre}}}});
    // The extra 0.01 degree takes points on the horizontal axis off the wedge border when angle is
    // 0: they fold from 359.99 degrees and not from exactly 0.
    const double scale = 1 + amount / 100.0, turn = (angle + 0.01) * M_PI / 180;
    const QPointF mid(w / 2.0, h / 2.0);
    int differing = 0;
    for (int y = 0; y < h; y += 3) {
        for (int x = 0; x < w; x += 5) {
            // The order of the three folds matters. The first takes a vector already measured from
            // the middle and so folds around the origin, the later two subtract mid. The scale
            // follows the first two folds, so zoom 50 multiplies by 1.5 twice.
            QPointF p = foldAround(QPointF(x, y) - mid, QPointF(0, 0), turn) * scale;
            p = foldAround(p, mid, turn) * scale;
            p = foldAround(p, mid, turn);
            // The cast reads the picture as one run of w * h pixels, which holds because rows of
            // 32-bit pixels carry no padding.
            const quint32 expected = sampleBilinear(reinterpret_cast<const quint32*>(src.constBits()), w, h,
                                                    float(offset.x() + p.x()), float(offset.y() + p.y()), 3, 0);
            const int distance = channelDistance(px(out, x, y), expected);
            QVERIFY2(distance <= 2, qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            differing += distance > 0;
        }
    }
    // Of the 67 * 80 = 5360 pixels looked at, fewer than 40 may be off at all, and then by at most
    // 2. That leaves room for rounding but not for a shifted sample.
    QVERIFY(differing < 40);
}

void TestIllusionKernels::kaleidoscopeExtremeValues()
{
    const QImage src = generatedPicture(23, 19, 61);
    for (int value : {INT_MAX, INT_MIN}) {
        // INT_MIN turns the zoom factor negative, and the centre lies far beyond the range of int,
        // so sample positions must be limited before they become indexes. No particular picture is
        // expected, just a valid one that does not depend on the bands.
        const QVariantMap params{{"amount", value},
                                 {"angle", value},
                                 {"pointparameters", QVariantMap{{"centerpos", QPointF(1e15, -1e15)}}}};
        const QImage out = runKernelOnAnyBands(QStringLiteral("Kaleidoscope"), src, params);
        QVERIFY(!out.isNull());
        QVERIFY(channelsWithinAlpha(out));
    }
}

QTEST_GUILESS_MAIN(TestIllusionKernels)
#include "tst_illusionkernels.moc"
