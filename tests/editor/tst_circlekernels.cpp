/*
 * Checks the "Circle" kernel, which bends a picture around a centre, and the bicubic samplers it
 * is measured against. Kernel tests build a source picture, run it through onAnyBands and compare
 * the result with a picture, an invariant, or a source point worked out here and read through
 * bicubicAt. The sampler tests at the end call sampleBicubic and sampleBicubicPoints directly and
 * check them against a reference formula, a framed copy of the picture, or each other. A null
 * image from onAnyBands is a failure, so it has to be ruled out before pixels are read.
 */
#include "KernelTestSupport.h"

#include "imageworker/ImageSamplers.h"

#include <QtTest>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The kernel's sample: the bicubic value with colours limited to its alpha.
quint32 bicubicAt(const QImage& src, double x, double y)
{
    // The width is passed where the sampler steps from row to row, which fits because 32-bit
    // QImage rows have no padding. The last two arguments choose border mode 0 with a transparent
    // fill.
    const quint32 p = sampleBicubic(reinterpret_cast<const quint32*>(src.constBits()), src.width(), src.height(),
                                    float(x), float(y), 0, 0);
    // Bicubic weights can be negative, so a colour may overshoot its alpha, which is invalid in a
    // premultiplied pixel. With alpha 0x80 and red 0x90, red comes back as 0x80.
    const quint32 a = p >> 24;
    return (a << 24) | (qMin((p >> 16) & 0xff, a) << 16) | (qMin((p >> 8) & 0xff, a) << 8) | qMin(p & 0xff, a);
}

// Takes the largest difference over the four 8-bit channels, alpha included. For 0xff102030 and
// 0xff112530 the differences are 0, 1, 5 and 0, so the result is 5.
int channelDistance(quint32 a, quint32 b)
{
    int worst = 0;
    for (int s = 0; s < 32; s += 8)
        worst = qMax(worst, qAbs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
    return worst;
}

// The coordinates are fractions of the picture's width and height, not pixels, and may lie outside
// 0 to 1. The map is meant to be nested under "pointparameters".
QVariantMap centred(double px, double py)
{
    return {{"centerpos", QPointF(px, py)}};
}

// The same picture on 1, 3 and 16 band threads, or a null image.
QImage onAnyBands(const QImage& src, const QVariantMap& params, const QImage& destination = QImage())
{
    // Without a destination argument the kernel gets a null QImage. Tests that look for unwritten
    // pixels pass a filled one instead.
    return runKernelOnAnyBands(QStringLiteral("Circle"), src, params, KernelWorker::Rows, destination);
}

// Worked source radii and twists for a pixel at distance d from the centre, R the reach.
enum Expectation { SquareOverReach, HalfSquareBack, PinchThird, TwistBy };

} // namespace

// Qt Test calls the private slots by itself, and fills the table for a test from the slot with the
// same name plus _data. Renaming one of a pair without the other breaks the link.
class TestCircleKernels : public QObject {
    Q_OBJECT

private slots:
    void bandsAgree_data();
    void bandsAgree();
    void reproduces_data();
    void reproduces();
    void sourcePoint_data();
    void sourcePoint();
    void bulgeToTheBit_data();
    void bulgeToTheBit();
    void mirrorUnrollsAroundTheCentre();
    void otherTypesBulge();
    void borderLeavesOutsidePointsUnwritten();
    void cornerAtTheReach();
    void extremeAmountsStayInside_data();
    void extremeAmountsStayInside();
    void smallerDestination();
    void bicubicInsideMatchesEdgeRoad();
    void bicubicFollowsKeysKernel();
    void bicubicRowOfPointsMatchesSinglePoints();
    void bicubicBorderModesFoldEveryTap_data();
    void bicubicBorderModesFoldEveryTap();
};

void TestCircleKernels::bandsAgree_data()
{
    // The rows mix types, signs of amount, an off-centre point and a border, so that band
    // splitting is tried on different paths through the kernel.
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("fisheye 100") << QVariantMap{{"type", "fisheye"}, {"amount", 100}};
    QTest::newRow("fisheye -70 off centre")
            << QVariantMap{{"type", "fisheye"}, {"amount", -70}, {"pointparameters", centred(0.3, 0.8)}};
    QTest::newRow("pinch 100") << QVariantMap{{"type", "pinch"}, {"amount", 100}};
    QTest::newRow("reverse fisheye -80") << QVariantMap{{"type", "reverseFisheye"}, {"amount", -80}};
    QTest::newRow("swirl 50 with border") << QVariantMap{{"type", "circleSwirl"}, {"amount", 50}, {"border", 1}};
    QTest::newRow("cylinder mirror") << QVariantMap{{"type", "cilinderMirror"}, {"amount", 30}};
}

void TestCircleKernels::bandsAgree()
{
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(37, 29, 5);
    // The destination starts as one opaque colour, so pixels that a border leaves alone have a
    // known, valid value in every run.
    const QImage out = onAnyBands(src, params, solid(37, 29, 0xff204060u));
    QVERIFY(!out.isNull());
    // Agreement between bands alone would also hold for a kernel that merely copies, so the
    // picture has to change too.
    QVERIFY(out != src);
    QVERIFY(channelsWithinAlpha(out));
}

void TestCircleKernels::reproduces_data()
{
    // These settings must give back the source exactly. For the fisheye, amount 0 makes the source
    // radius equal the pixel's own distance. circleSwirl has no such row, since it still twists at
    // amount 0.
    QTest::addColumn<QVariantMap>("params");
    QTest::newRow("fisheye 0") << QVariantMap{{"type", "fisheye"}, {"amount", 0}};
    QTest::newRow("fisheye 0 off centre")
            << QVariantMap{{"type", "fisheye"}, {"amount", 0}, {"pointparameters", centred(0.2, 0.7)}};
    QTest::newRow("pinch 0") << QVariantMap{{"type", "pinch"}, {"amount", 0}};
    // The pinch divisor is zero here: each pixel keeps its own colour.
    QTest::newRow("pinch -50 copies") << QVariantMap{{"type", "pinch"}, {"amount", -50}};
    QTest::newRow("reverse fisheye -50 off centre")
            << QVariantMap{{"type", "reverseFisheye"}, {"amount", -50}, {"pointparameters", centred(0.9, 0.1)}};
}

void TestCircleKernels::reproduces()
{
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(24, 18, 3);
    // Equality is exact here, with no tolerance: a sample taken at a whole pixel position has to
    // return that pixel unchanged. A null result fails as well.
    QCOMPARE(onAnyBands(src, params), src);
}

void TestCircleKernels::sourcePoint_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("withCentre");
    QTest::addColumn<QPointF>("centre");
    // The enum travels as an int, a type Qt Test can store in a column without a metatype
    // declaration for Expectation.
    QTest::addColumn<int>("expectation");
    QTest::addColumn<double>("twist");
    QTest::newRow("fisheye 100 samples at d squared over R")
            << "fisheye" << 100 << false << QPointF() << int(SquareOverReach) << 0.0;
    QTest::newRow("fisheye 100 off centre") << "fisheye" << 100 << true << QPointF(0.25, 0.75)
                                            << int(SquareOverReach) << 0.0;
    QTest::newRow("punch 100 is the bulge") << "punch" << 100 << false << QPointF() << int(SquareOverReach) << 0.0;
    QTest::newRow("fisheye -100 samples at d - d squared over 2R")
            << "fisheye" << -100 << false << QPointF() << int(HalfSquareBack) << 0.0;
    QTest::newRow("pinch 100 samples at a third of sqrt(dR)")
            << "pinch" << 100 << false << QPointF() << int(PinchThird) << 0.0;
    QTest::newRow("pinch 100 off centre") << "pinch" << 100 << true << QPointF(0.6, 0.3) << int(PinchThird) << 0.0;
    // The twist column is in radians per pixel of distance. Amount 0 already turns by d, 50
    // doubles that, and -50 gives the same size the other way.
    QTest::newRow("swirl 0 twists by d") << "circleSwirl" << 0 << false << QPointF() << int(TwistBy) << 1.0;
    QTest::newRow("swirl 50 twists by 2d") << "circleSwirl" << 50 << false << QPointF() << int(TwistBy) << 2.0;
    QTest::newRow("swirl -50 twists back by 2d") << "circleSwirl" << -50 << false << QPointF() << int(TwistBy)
                                                 << -2.0;
}

void TestCircleKernels::sourcePoint()
{
    QFETCH(QString, type);
    QFETCH(int, amount);
    QFETCH(bool, withCentre);
    QFETCH(QPointF, centre);
    QFETCH(int, expectation);
    QFETCH(double, twist);
    const int w = 26, h = 20;
    const QImage src = generatedPicture(w, h, 11);
    QVariantMap params{{"type", type}, {"amount", amount}};
    int cx = w / 2, cy = h / 2;
    // By default the reach is the distance from the centre to pixel (0, 0): here hypot(13, 10),
    // about 16.4.
    double reach = std::hypot(cx, cy);
    if (withCentre) {
        params.insert("pointparameters", centred(centre.x(), centre.y()));
        // The centre is cut down to a whole pixel and the reach runs to the farther side on each
        // axis. For (0.25, 0.75) on 26 by 20, the centre is (6, 15) and the reach hypot(20, 15) =
        // 25.
        cx = int(w * centre.x());
        cy = int(h * centre.y());
        reach = std::hypot(qMax(cx, w - cx), qMax(cy, h - cy));
    }
    const QImage out = onAnyBands(src, params);
    QVERIFY(!out.isNull());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double dx = x - cx, dy = y - cy, d = std::hypot(dx, dy);
            // Pixels at or beyond the reach follow another rule, which cornerAtTheReach covers.
            // With the default centre this leaves out just pixel (0, 0).
            if (d >= reach)
                continue;
            double sx = 0, sy = 0;
            if (expectation == TwistBy) {
                // The angle seen from the pixel towards the centre, turned by twist times d.
                const double t = std::atan2(-dy, -dx) + twist * d;
                // The angle points from the pixel to the centre, so the offset is subtracted. With
                // no twist, cos(t) * d equals -dx and the point falls back on the pixel itself.
                sx = cx - std::cos(t) * d;
                sy = cy - std::sin(t) * d;
            } else {
                // With R = 25 and d = 5, the radius is 25 / 25 = 1 for SquareOverReach, 5 - 25 /
                // 50 = 4.5 for HalfSquareBack and sqrt(125) / 3, about 3.73, for PinchThird.
                double r = d * d / reach;
                if (expectation == HalfSquareBack)
                    r = d - d * d / (2 * reach);
                else if (expectation == PinchThird)
                    r = std::sqrt(d * reach) / 3;
                // At the centre d is 0 and dx / d would be 0 / 0, so the centre samples itself.
                sx = d > 0 ? cx + dx / d * r : cx;
                sy = d > 0 ? cy + dy / d * r : cy;
            }
            const quint32 expected = bicubicAt(src, sx, sy);
            // One step per channel is allowed, because these formulas are simplified and may round
            // differently from the kernel's own steps. bulgeToTheBit asks for exact values.
            if (channelDistance(px(out, x, y), expected) > 1)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4 sampled at %5,%6")
                                         .arg(x)
                                         .arg(y)
                                         .arg(px(out, x, y), 8, 16)
                                         .arg(expected, 8, 16)
                                         .arg(sx)
                                         .arg(sy)));
        }
    }
}

void TestCircleKernels::bulgeToTheBit_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("amount");
    QTest::addColumn<bool>("border");
    // The point (-1, -1) stands for no centre at all: the parameter is left out and the middle of
    // the picture is used.
    QTest::addColumn<QPointF>("centre");
    // Widths that end in a part of a group of columns; centres off the picture push points out.
    QTest::newRow("fisheye 50, 37 wide") << 37 << 50 << false << QPointF(-1, -1);
    QTest::newRow("fisheye -60 divides, 30 wide") << 30 << -60 << false << QPointF(-1, -1);
    QTest::newRow("fisheye 100, 13 wide") << 13 << 100 << false << QPointF(-1, -1);
    QTest::newRow("fisheye 80 far centre with border") << 35 << 80 << true << QPointF(1.7, -0.4);
    QTest::newRow("fisheye -100 far centre without border") << 34 << -100 << false << QPointF(-0.8, 1.3);
    QTest::newRow("fisheye 0 at a corner with border") << 19 << 0 << true << QPointF(0, 0);
}

// Every bulge pixel is the sample at the point the double-precision steps give, as a float,
// or left alone or transparent where the point lies off the picture.
void TestCircleKernels::bulgeToTheBit()
{
    QFETCH(int, w);
    QFETCH(int, amount);
    QFETCH(bool, border);
    QFETCH(QPointF, centre);
    const int h = 17;
    // The destination is filled with this colour, so a pixel that the kernel leaves alone still
    // shows it.
    const quint32 marker = 0xff123456u;
    const QImage src = generatedPicture(w, h, 23);
    QVariantMap params{{"type", "fisheye"}, {"amount", amount}, {"border", border ? 1 : 0}};
    int cx = w / 2, cy = h / 2;
    // This takes the square root of an integer sum rather than std::hypot, which can differ in the
    // last bit. That would be enough to fail an exact comparison.
    double reach = std::sqrt(double(cx * cx + cy * cy));
    if (centre.x() >= -0.5) {
        params.insert("pointparameters", centred(centre.x(), centre.y()));
        cx = int(w * centre.x());
        cy = int(h * centre.y());
        const int mx = qMax(cx, w - cx), my = qMax(cy, h - cy);
        reach = std::sqrt(double(mx * mx + my * my));
    }
    const QImage out = onAnyBands(src, params, solid(w, h, marker));
    QVERIFY(!out.isNull());
    // The amount is divided as a float and widened only afterwards. Dividing in double would give
    // slightly different values for amounts such as -60, and the expected samples could shift.
    const float k = float(amount) / 100.0f;
    const double u = k < 0 ? 1.0 - double(k) : 1.0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The offsets run from the pixel to the centre, the opposite of sourcePoint, which is
            // why they are subtracted from the centre below.
            const double dx = double(cx - x), dy = double(cy - y), d = std::sqrt(dy * dy + dx * dx);
            double sx = 0, sy = 0;
            quint32 expected = 0;
            // At or past the reach a border keeps the old pixel. Without one, neither branch below
            // sets sx and sy, so the point stays at the origin.
            if (d >= reach && border) {
                expected = marker;
            } else if (d < reach && d > 0) {
                const double m = d * d / reach;
                // Blends between d and m by k. With reach 20 and d = 10, m is 5, so k = 0.5 gives
                // 10 - 5 * 0.5 = 7.5. The order of operations matters, as a rearranged formula may
                // round differently.
                double r = k == 1.0f ? m : d < m ? (m - d) * double(k) + d : d - (d - m) * double(k);
                // Negative amounts push the radius out and then scale it back. Continuing with
                // reach 20 and d = 10, k = -0.6 gives 13, and 13 / 1.6 = 8.125.
                if (u != 1.0)
                    r /= u;
                const double along = r / d;
                sx = cx - dx * along;
                sy = cy - dy * along;
            } else if (d < reach) {
                sx = cx;
                sy = cy;
            }
            if (expected != marker) {
                // The border test uses the exact picture rectangle, so a point even slightly past
                // the last pixel centre keeps the marker, although some of its taps would still be
                // inside.
                if (border && (sx < 0 || sx > w - 1 || sy < 0 || sy > h - 1))
                    expected = marker;
                else if (sx > -3 && sx < w + 2 && sy > -3 && sy < h + 2)
                    expected = bicubicAt(src, float(sx), float(sy));
            }
            if (px(out, x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                         .arg(x).arg(y).arg(px(out, x, y), 8, 16).arg(expected, 8, 16)));
        }
}

void TestCircleKernels::mirrorUnrollsAroundTheCentre()
{
    // These sizes give a reach of hypot(20, 15) = 25, so the expected rows are simple: at x = 10,
    // ten pixels left of the centre, the source row is 30 * 10 / 25 = 12.
    const int w = 40, h = 30, cx = 20, cy = 15;
    const double reach = std::hypot(cx, cy);
    const QImage src = generatedPicture(w, h, 7);
    const QImage out = onAnyBands(src, {{"type", "cilinderMirror"}});
    QVERIFY(!out.isNull());
    for (int x = 1; x < cx; ++x) {
        // Straight left of the centre: column 0, as far down as the pixel is from the centre.
        QVERIFY(channelDistance(px(out, x, cy), bicubicAt(src, 0, h * (cx - x) / reach)) <= 1);
        // Straight right: the middle column.
        const int right = cx + x;
        // The angle to the right is half a turn away from the one to the left, so the column is
        // half the width: the quotient comes out a hair above 20.
        QVERIFY(channelDistance(px(out, right, cy), bicubicAt(src, w * M_PI / 6.2831852, h * x / reach)) <= 1);
    }
}

void TestCircleKernels::otherTypesBulge()
{
    const QImage src = generatedPicture(21, 17, 9);
    const QImage bulge = onAnyBands(src, {{"type", "fisheye"}, {"amount", 60}});
    QVERIFY(!bulge.isNull());
    // Makes sure that the reference really is distorted, or the comparisons below would also pass
    // if every type simply copied the source.
    QVERIFY(bulge != src);
    // Type names are matched with their case: "Fisheye" is not the listed "fisheye", yet it has to
    // end in the same bulge, as does a call with no type at all.
    for (const char* type : {"punch", "bulge", "", "Fisheye"})
        QCOMPARE(onAnyBands(src, {{"type", type}, {"amount", 60}}), bulge);
    QCOMPARE(onAnyBands(src, {{"amount", 60}}), bulge);
}

void TestCircleKernels::borderLeavesOutsidePointsUnwritten()
{
    // The picture is wide and flat so that a swirl throws points out of it. The swirl keeps the
    // distance to the centre, so a pixel 30 columns away can be turned to a point 30 rows above or
    // below, where there are only 12 rows.
    const int w = 64, h = 12;
    const quint32 marker = 0xff123456u;
    const QImage src = solid(w, h, 0xff80c040u);
    const QVariantMap swirl{{"type", "circleSwirl"}, {"amount", 100}};
    QVariantMap bordered = swirl;
    bordered.insert("border", 1);
    const QImage open = onAnyBands(src, swirl, solid(w, h, marker));
    const QImage kept = onAnyBands(src, bordered, solid(w, h, marker));
    QVERIFY(!open.isNull() && !kept.isNull());
    int unwritten = 0, transparent = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const quint32 o = px(open, x, y), k = px(kept, x, y);
            // Without a border every pixel has to be written, even if just with transparency, so
            // the marker must not survive.
            QVERIFY(o != marker);
            if (o == 0)
                ++transparent;
            // A border may only decide whether a pixel is written. Where it is written, the colour
            // must equal the one from the run without a border.
            if (k == marker)
                ++unwritten;
            else
                QCOMPARE(k, o);
            // A point far outside reads only the transparent fill, and the border keeps the pixel.
            if (o == 0)
                QCOMPARE(k, marker);
        }
    }
    // Without this check the test would prove nothing if no point left the picture.
    QVERIFY(transparent > 0);
    // There may be more unwritten pixels than transparent ones: a point just outside still blends
    // in some picture pixels in the open run, but the border leaves it alone.
    QVERIFY(unwritten >= transparent);
}

void TestCircleKernels::cornerAtTheReach()
{
    // Without a centre the reach is the distance to pixel (0, 0), which samples the origin.
    const quint32 marker = 0xff0000ffu;
    const QImage src = generatedPicture(20, 14, 13);
    const QImage open = onAnyBands(src, {{"type", "pinch"}, {"amount", 100}}, solid(20, 14, marker));
    const QImage kept = onAnyBands(src, {{"type", "pinch"}, {"amount", 100}, {"border", 1}}, solid(20, 14, marker));
    QVERIFY(!open.isNull() && !kept.isNull());
    // A pixel at the reach reads the source's origin, and this pixel is the origin, so the two
    // must be equal.
    QCOMPARE(px(open, 0, 0), px(src, 0, 0));
    QCOMPARE(px(kept, 0, 0), marker);
    // The neighbour lies at hypot(9, 7), about 11.4, inside the reach of hypot(10, 7), about 12.2,
    // so the border does not hold it back.
    QVERIFY(px(kept, 1, 0) != marker);
}

void TestCircleKernels::extremeAmountsStayInside_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("amount");
    for (const char* type : {"fisheye", "pinch", "circleSwirl", "cilinderMirror"}) {
        QTest::addRow("%s largest", type) << type << INT_MAX;
        QTest::addRow("%s smallest", type) << type << INT_MIN;
        // For the pinch this is one step from -50, where its divisor is zero, so it tries the
        // formula close to that point.
        QTest::addRow("%s -49", type) << type << -49;
    }
}

void TestCircleKernels::extremeAmountsStayInside()
{
    QFETCH(QString, type);
    QFETCH(int, amount);
    const QImage src = generatedPicture(19, 23, 17);
    // The empty map means the default centre. The other centre, multiplied by the picture size, is
    // far beyond the range of int, so a plain conversion of it would be undefined.
    for (const QVariantMap& centre : {QVariantMap(), centred(1e12, -1e12)}) {
        QVariantMap params{{"type", type}, {"amount", amount}};
        if (!centre.isEmpty())
            params.insert("pointparameters", centre);
        const QImage out = onAnyBands(src, params);
        QVERIFY(!out.isNull());
        // No colours are worked out for these settings. The test asks just for agreement between
        // the band runs and valid premultiplied pixels.
        QVERIFY(channelsWithinAlpha(out));
    }
}

void TestCircleKernels::smallerDestination()
{
    const QImage src = generatedPicture(30, 20, 19);
    const QImage whole = onAnyBands(src, {{"type", "fisheye"}, {"amount", 40}});
    // The destination is smaller than the source. The geometry must still come from the source
    // size, so the result is the top left part of the full picture and not a scaled one.
    const QImage part = runKernel(3, QStringLiteral("Circle"), src, {{"type", "fisheye"}, {"amount", 40}},
                                  KernelWorker::Rows, QImage(), QSize(12, 9));
    QCOMPARE(part.size(), QSize(12, 9));
    QCOMPARE(part, whole.copy(0, 0, 12, 9));
}

void TestCircleKernels::bicubicInsideMatchesEdgeRoad()
{
    // Points near the edge of a small picture read the transparent fill; the same points in a
    // copy with a transparent margin have every tap inside.
    const QImage small = generatedPicture(9, 7, 23);
    // The margin is three pixels on each side and just large enough: the last x is 9.625, whose
    // farthest tap is column 11, or 14 in the frame, which is its last column.
    QImage framed(15, 13, QImage::Format_ARGB32_Premultiplied);
    framed.fill(0);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            reinterpret_cast<quint32*>(framed.scanLine(y + 3))[x + 3] = px(small, x, y);
    const auto* a = reinterpret_cast<const quint32*>(small.constBits());
    const auto* b = reinterpret_cast<const quint32*>(framed.constBits());
    // Start values and steps are exact binary fractions, so adding 3 keeps the fraction unchanged
    // and both calls use the same weights. That is what allows an exact comparison.
    for (float y = -1.75f; y < 8; y += 0.375f)
        for (float x = -1.75f; x < 10; x += 0.4375f)
            QCOMPARE(sampleBicubic(a, 9, 7, x, y, 0, 0), sampleBicubic(b, 15, 13, x + 3, y + 3, 0, 0));
}

void TestCircleKernels::bicubicFollowsKeysKernel()
{
    const QImage src = generatedPicture(12, 10, 29);
    const auto* pixels = reinterpret_cast<const quint32*>(src.constBits());
    auto keys = [](double t) {
        t = std::fabs(t);
        // The weight is 1 at distance 0 and 0 at 1 and 2, so whole positions return the pixel
        // itself. Halfway between pixels the four weights are -0.09375, 0.59375, 0.59375 and
        // -0.09375, which add up to 1.
        return t < 1 ? 1.25 * t * t * t - 2.25 * t * t + 1 : t < 2 ? -0.75 * t * t * t + 3.75 * t * t - 6 * t + 3 : 0.0;
    };
    // The ranges keep all sixteen taps inside the picture, as px reads the source with no border
    // handling: the last rows near y = 7.9 reach row 9, the last of ten.
    for (double y = 1; y < 8; y += 0.3)
        for (double x = 1; x < 10; x += 0.7) {
            const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
            quint32 expected = 0;
            for (int s = 0; s < 32; s += 8) {
                double v = 0;
                for (int j = -1; j <= 2; ++j)
                    for (int i = -1; i <= 2; ++i)
                        v += keys(x - (x0 + i)) * keys(y - (y0 + j)) * ((px(src, x0 + i, y0 + j) >> s) & 0xff);
                // The sum is limited before it is rounded, since negative weights can take it
                // below 0 or above 255. Colours are not limited to alpha here, as that step
                // belongs to bicubicAt.
                expected |= quint32(qBound(0, int(std::floor(qBound(0.0, v, 255.0) + 0.5)), 255)) << s;
            }
            QVERIFY(channelDistance(sampleBicubic(pixels, 12, 10, float(x), float(y), 0, 0), expected) <= 1);
        }
    // At a pixel centre the sample is that pixel.
    QCOMPARE(sampleBicubic(pixels, 12, 10, 5, 4, 0, 0), px(src, 5, 4));
}

void TestCircleKernels::bicubicRowOfPointsMatchesSinglePoints()
{
    // The row road (wider registers where the processor has them) gives the single-point values,
    // inside, at the edges and outside.
    const QImage src = generatedPicture(17, 13, 31);
    const auto* pixels = reinterpret_cast<const quint32*>(src.constBits());
    QVector<float> xs, ys;
    // All points go into one long list, so neighbouring entries can lie on different sides of an
    // edge and one group of points may need both inside and outside handling.
    for (float y = -2.5f; y < 15; y += 0.61f)
        for (float x = -2.5f; x < 19; x += 0.37f) {
            xs << x;
            ys << y;
        }
    // The fill is opaque green, not transparent, so a fill that the row version drops or mixes
    // wrongly in mode 0 would show.
    for (int mode : {0, 1, 3}) {
        QVector<quint32> row(xs.size());
        sampleBicubicPoints(pixels, 17, 13, xs.constData(), ys.constData(), xs.size(), mode, 0xff00ff00u, row.data());
        for (int i = 0; i < xs.size(); ++i)
            QCOMPARE(row[i], sampleBicubic(pixels, 17, 13, xs[i], ys[i], mode, 0xff00ff00u));
    }
}

void TestCircleKernels::bicubicBorderModesFoldEveryTap_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("clamp") << 1 << 9 << 7;
    QTest::newRow("wrap") << 2 << 9 << 7;
    QTest::newRow("mirror with the edge") << 3 << 9 << 7;
    // With a single column every index has to fold to 0, the smallest size the modulo steps can
    // meet.
    QTest::newRow("mirror with the edge, one column") << 3 << 1 << 5;
    QTest::newRow("mirror without the edge") << 4 << 9 << 7;
    QTest::newRow("mirror without the edge, two rows") << 4 << 6 << 2;
}

void TestCircleKernels::bicubicBorderModesFoldEveryTap()
{
    // Points whose taps reach outside: the same sample as inside a picture whose margin holds
    // the folded pixels, each index folded on its own (steps in eighths, so the shifted points
    // keep their fractions exactly). Negative indices reflect about pixel 0; past the far edge
    // mirroring repeats the edge pixel.
    QFETCH(int, mode);
    QFETCH(int, w);
    QFETCH(int, h);
    const auto fold = [mode](int i, int n) {
        if (i >= 0 && i < n)
            return i;
        if (mode == 1)
            return std::clamp(i, 0, n - 1);
        // In C++ the remainder of a negative number is not positive, hence the second step. For n
        // = 9, index -1 gives (-1 + 9) % 9 = 8, and index 9 gives 0.
        if (mode == 2)
            return ((i % n) + n) % n;
        if (mode == 3)
            return i < 0 ? (-i) % n : n - (i % n) - 1;
        // Here the direction flips with every further picture length, unlike mode 3. For n = 2,
        // indices 2, 3 and 4 give 1, 0 and 0, where mode 3 gives 1, 0 and 1.
        const int a = std::abs(i);
        return (a / n) % 2 == 0 ? a % n : n - (a % n) - 1;
    };
    const QImage src = generatedPicture(w, h, 37);
    // Taps reach at most three pixels outside for the points below, so in the framed picture they
    // are all inside and its own border handling never takes part.
    const int margin = 8;
    QImage framed(w + 2 * margin, h + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x)
            reinterpret_cast<quint32*>(framed.scanLine(y))[x] = px(src, fold(x - margin, w), fold(y - margin, h));
    const auto* a = reinterpret_cast<const quint32*>(src.constBits());
    const auto* b = reinterpret_cast<const quint32*>(framed.constBits());
    QVector<float> xs, ys;
    for (float y = -2.0f; y < h + 1; y += 0.375f)
        for (float x = -2.0f; x < w + 1; x += 0.625f) {
            QCOMPARE(sampleBicubic(a, w, h, x, y, mode, 0), sampleBicubic(b, framed.width(), framed.height(),
                                                                          x + margin, y + margin, mode, 0));
            xs << x;
            ys << y;
        }
    QVector<quint32> row(xs.size());
    sampleBicubicPoints(a, w, h, xs.constData(), ys.constData(), xs.size(), mode, 0, row.data());
    // The row version is compared with the framed picture too, so its folding is checked against
    // the fold above and not just against the single-point sampler.
    for (int i = 0; i < xs.size(); ++i)
        QCOMPARE(row[i], sampleBicubic(b, framed.width(), framed.height(), xs[i] + margin, ys[i] + margin, mode, 0));
}

// Runs without a GUI application, so no display is needed; QImage works without one. The moc file
// is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCircleKernels)
#include "tst_circlekernels.moc"
