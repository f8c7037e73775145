/*
 * Checks the gradient renderers: position() maps a pixel to a place on the ramp, and colorAt() and
 * alphaAt() map that place to a colour and an opacity. Geometry and direction are set first, then
 * prepare() is called, and only then are pixels read; in the band test several threads read one
 * prepared pair. The tables cover ramps with few, doubled or no stops, and shapes with turned,
 * scaled, shifted, reversed and empty geometry.
 */
#include "common/pickers/CoGradientPolyEngine.h"

#include <QLinearGradient>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

using namespace CoGradientPolyEngine;

namespace {

QGradient gradientOf(const QGradientStops& stops)
{
    QLinearGradient g;
    g.setStops(stops);
    return g;
}

// The ramps the colour and alpha rows name.
std::unique_ptr<FilterGradient> ramp(const QString& name)
{
    // Stays null for a name not listed, and ramps() uses the result without a check, so a name
    // used in the table needs a branch here.
    std::unique_ptr<FilterGradient> g;
    if (name == "default") {
        g = std::make_unique<FilterGradientMap>(QLinearGradient());
    } else if (name == "one stop") {
        g = std::make_unique<FilterGradientMap>(gradientOf({{0.4, QColor(10, 20, 30, 40)}}));
    } else if (name == "inner") {
        g = std::make_unique<FilterGradientMap>(gradientOf(
            {{0.2, QColor(255, 0, 0, 100)}, {0.5, QColor(0, 255, 0, 60)}, {0.8, QColor(0, 0, 255, 200)}}));
    } else if (name == "clear to white") {
        g = std::make_unique<FilterGradientMap>(gradientOf({{0.0, QColor(0, 0, 0, 0)}, {1.0, Qt::white}}));
    } else if (name == "empty") {
        g = std::make_unique<FilterGradientMap>(QLinearGradient());
        // A QGradient without stops reports black to white, so an empty ramp cannot be had through
        // the constructor and the list is cleared afterwards. stopCount is a separate field and
        // has to be changed along with the list.
        g->stops.clear();
        g->stopCount = 0;
    } else if (name == "doubled") {
        // Two stops at one position, as a stop list read from outside may hold.
        g = std::make_unique<FilterGradientMap>(QLinearGradient());
        // Written into the field directly because QGradient keeps one colour per position and
        // would replace the first 0.5 stop with the second.
        g->stops = {{0.0, QColor(0, 0, 0, 255)}, {0.5, QColor(255, 0, 0, 10)}, {0.5, QColor(0, 0, 255, 200)},
                    {1.0, QColor(255, 255, 255, 255)}};
        g->stopCount = g->stops.size();
    }
    return g;
}

std::unique_ptr<FilterGradient> shaped(const QString& shape, const QGradient& ramp)
{
    // Names are tried in turn and any other name gives FilterGradientMap, which is how "map" gets
    // its renderer.
    if (shape == "linear")
        return std::make_unique<FilterLinearGradient>(ramp);
    if (shape == "radial")
        return std::make_unique<FilterRadialGradient>(ramp);
    if (shape == "angle")
        return std::make_unique<FilterAngleGradient>(ramp);
    if (shape == "reflect")
        return std::make_unique<FilterReflectGradient>(ramp);
    return std::make_unique<FilterGradientMap>(ramp);
}

// A colour renderer and an opacity renderer of one shape over a w x h image, set up as the
// gradient fill filter sets them up.
struct Pair {
    // Both get the same geometry in fillPair(), which is why a position computed by the first can
    // be used with the second.
    std::unique_ptr<FilterGradient> colors;
    std::unique_ptr<FilterGradient> opacities;
};

Pair fillPair(const QString& shape, int w, int h, double angle, double smoothness)
{
    const QGradient colors =
        gradientOf({{0.0, QColor(200, 30, 10)}, {0.35, QColor(20, 220, 90)}, {1.0, QColor(40, 60, 250)}});
    const QGradient opacities =
        gradientOf({{0.0, QColor(255, 255, 255, 255)}, {0.6, QColor(255, 255, 255, 30)}, {1.0, QColor(255, 255, 255, 190)}});
    Pair p{shaped(shape, colors), shaped(shape, opacities)};
    for (FilterGradient* g : {p.colors.get(), p.opacities.get()}) {
        // The second corner is the last pixel, not the size: for a 97 x 61 image the rectangle
        // ends at (96, 60).
        g->setRect(QPointF(0, 0), QPointF(w - 1, h - 1));
        g->setAngle(angle);
        g->setScale(100);
        g->smoothness = smoothness;
        // The centre is a fraction of the rectangle: (0.4, 0.6) of 96 x 60 is the point (38.4,
        // 36).
        g->setCenter(QPointF(0.4, 0.6));
        // Comes last, once every setting is in place; after it the tests only read the pair.
        g->prepare();
    }
    return p;
}

// Renders rows from..to - 1 the way the fill kernel does: colour and alpha at the colour
// renderer's position.
void renderRows(const Pair& p, QImage* out, int from, int to)
{
    for (int y = from; y < to; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out->scanLine(y));
        for (int x = 0; x < out->width(); ++x) {
            const double t = p.colors->position(x, y);
            QColor c = p.colors->colorAt(t);
            c.setAlpha(p.opacities->alphaAt(t));
            row[x] = c.rgba();
        }
    }
}

// The image in `bands` row bands, each on its own thread, all reading the one prepared pair.
QImage renderInBands(const Pair& p, int w, int h, int bands)
{
    QImage out(w, h, QImage::Format_ARGB32);
    // A marker colour: a pixel left unwritten would keep it, which sameForAnyBandCount() checks at
    // two corners.
    out.fill(0x5a3c2a1e);
    std::vector<std::thread> threads;
    for (int b = 0; b < bands; ++b) {
        // Integer division gives each band an end equal to the next one's start, so rows are
        // neither skipped nor doubled. For 61 rows in 3 bands: 0 to 20, 20 to 40, 40 to 61, the
        // end excluded.
        const int from = h * b / bands, to = h * (b + 1) / bands;
        // The bounds are captured by value because they end with the loop pass; the pair and the
        // image are captured by reference and outlive the threads, which are joined before the
        // function returns.
        threads.emplace_back([&p, &out, from, to] { renderRows(p, &out, from, to); });
    }
    for (std::thread& t : threads)
        t.join();
    return out;
}

} // namespace

class TestGradientRenderers : public QObject {
    Q_OBJECT
private slots:
    void ramps_data();
    void ramps();
    void easingIsInOutQuad();
    void positions_data();
    void positions();
    void alphaAtPixelFollowsPosition();
    void mapSpansItsWidth();
    void sameForAnyBandCount_data();
    void sameForAnyBandCount();
    void neverNotANumber_data();
    void neverNotANumber();
    void verticalLineSpansTallAndWide_data();
    void verticalLineSpansTallAndWide();
};

void TestGradientRenderers::ramps_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("smoothness");
    QTest::addColumn<double>("t");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("alpha");
    const QColor white(255, 255, 255, 255);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("default ramp starts opaque black") << "default" << 1.0 << -0.5 << QColor(0, 0, 0) << 255;
    QTest::newRow("default ramp ends opaque white") << "default" << 1.0 << 1.0 << white << 255;
    QTest::newRow("empty ramp is white") << "empty" << 1.0 << 0.3 << white << 255;
    QTest::newRow("one stop before it") << "one stop" << 1.0 << 0.0 << QColor(10, 20, 30, 40) << 40;
    QTest::newRow("one stop after it") << "one stop" << 1.0 << 0.9 << QColor(10, 20, 30, 40) << 40;
    // At or outside the end stops colorAt() returns the stop as it is, with its alpha; between
    // them its result is opaque and the opacity comes from alphaAt(). Hence alpha 100 in both
    // here, while the inner stop at 0.5 gives an opaque colour and shows its alpha of 60 only in
    // the last column.
    QTest::newRow("at the first stop its colour unchanged") << "inner" << 1.0 << 0.2 << QColor(255, 0, 0, 100) << 100;
    QTest::newRow("past the last stop its colour unchanged") << "inner" << 1.0 << 2.0 << QColor(0, 0, 255, 200)
                                                             << 200;
    QTest::newRow("an inner stop gives its colour opaque") << "inner" << 1.0 << 0.5 << QColor(0, 255, 0) << 60;
    // Alpha is rounded: 0.25 x 255 = 63.75 gives 64.
    QTest::newRow("smoothness 0 is linear") << "clear to white" << 0.0 << 0.25 << QColor::fromRgbF(0.25, 0.25, 0.25)
                                            << 64;
    // The eased value of 0.25 is 2 x 0.25 x 0.25 = 0.125, taken in full for colour. Alpha goes a
    // third of the way from linear to eased: 0.25 - 0.125 / 3 = 0.2083, times 255 is 53.1, so 53.
    QTest::newRow("smoothness 1 eases colour fully, alpha a third")
        << "clear to white" << 1.0 << 0.25 << QColor::fromRgbF(0.125, 0.125, 0.125) << 53;
    // Above the middle the curve gives 1 - 2 x 0.25 x 0.25 = 0.875; alpha is 0.75 + 0.125 / 3 =
    // 0.7917, times 255 is 201.9, so 202.
    QTest::newRow("smoothness 1 past the middle") << "clear to white" << 1.0 << 0.75
                                                  << QColor::fromRgbF(0.875, 0.875, 0.875) << 202;
    QTest::newRow("smoothness 0.5 mixes the two") << "clear to white" << 0.5 << 0.25
                                                  << QColor::fromRgbF(0.1875, 0.1875, 0.1875) << 58;
    // A position equal to an inner stop belongs to the segment that ends there, so 0.5 still gives
    // the first stop's red and alpha 10; just past it the second one's blue and 200 begin.
    QTest::newRow("doubled stop ends the segment before it") << "doubled" << 0.0 << 0.5 << QColor(255, 0, 0) << 10;
    QTest::newRow("doubled stop: the ramp goes on from the second")
        << "doubled" << 0.0 << 0.5000001 << QColor(0, 0, 255) << 200;
    // Comparisons with NaN are false, so an ordinary search for a segment would find none; the
    // expected result is opaque white.
    QTest::newRow("not a number is white") << "inner" << 1.0 << nan << white << 255;
}

void TestGradientRenderers::ramps()
{
    QFETCH(QString, name);
    QFETCH(double, smoothness);
    QFETCH(double, t);
    QFETCH(QColor, color);
    QFETCH(int, alpha);
    std::unique_ptr<FilterGradient> g = ramp(name);
    g->setRect(QPointF(0, 0), QPointF(255, 0));
    g->smoothness = smoothness;
    g->prepare();
    const QColor c = g->colorAt(t);
    // QColor stores RGB channels in 16 bits, steps of about 0.000015, so the colour is compared
    // with a tolerance; alpha below is compared exactly.
    QVERIFY2(std::abs(c.redF() - color.redF()) < 1e-4 && std::abs(c.greenF() - color.greenF()) < 1e-4 &&
                 std::abs(c.blueF() - color.blueF()) < 1e-4,
             qPrintable(c.name(QColor::HexArgb)));
    QCOMPARE(c.alpha(), color.alpha());
    QCOMPARE(g->alphaAtPosition(t), alpha);
    QCOMPARE(g->alphaAt(t), alpha);
}

void TestGradientRenderers::easingIsInOutQuad()
{
    FilterLinearGradient g(QLinearGradient{});
    QCOMPARE(g.easing.type(), QEasingCurve::InOutQuad);
    QCOMPARE(g.easing.valueForProgress(0.25), 0.125);
    QCOMPARE(g.smoothness, 1.0);
    QCOMPARE(g.scale, 100.0);
    QCOMPARE(g.centerPos, QPointF(0.5, 0.5));
    QCOMPARE(g.stopCount, 2);
    // The blend follows the curve itself, to the last bit, across a segment.
    FilterGradientMap map{gradientOf({{0.0, QColor(0, 0, 0, 0)}, {1.0, QColor(255, 255, 255, 255)}})};
    map.setRect(QPointF(0, 0), QPointF(255, 0));
    map.prepare();
    // The ends are left out: at 0 colorAt() returns the transparent first stop as it is, not an
    // opaque blend. Dividing by 4096 is exact in binary, so u carries no rounding.
    for (int i = 1; i < 4096; ++i) {
        const double u = i / 4096.0;
        const QColor c = map.colorAt(u);
        QCOMPARE(c, QColor::fromRgbF(map.easing.valueForProgress(u), map.easing.valueForProgress(u),
                                     map.easing.valueForProgress(u), 1.0));
    }
    // Another curve is taken as it is.
    map.easing.setType(QEasingCurve::OutCubic);
    // The curve was changed after the first prepare(), so it is called again before the next read.
    // OutCubic gives 1 - 0.75 x 0.75 x 0.75 = 0.578 at 0.25.
    map.prepare();
    QCOMPARE(map.colorAt(0.25), QColor::fromRgbF(map.easing.valueForProgress(0.25), map.easing.valueForProgress(0.25),
                                                 map.easing.valueForProgress(0.25), 1.0));
}

void TestGradientRenderers::positions_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("angle");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<double>("expected");
    const QPointF wide(100, 50), square(100, 100), mid(0.5, 0.5);
    QTest::newRow("linear start") << "linear" << wide << 0.0 << 100.0 << mid << false << QPoint(0, 25) << 0.0;
    QTest::newRow("linear middle") << "linear" << wide << 0.0 << 100.0 << mid << false << QPoint(50, 10) << 0.5;
    QTest::newRow("linear end") << "linear" << wide << 0.0 << 100.0 << mid << false << QPoint(100, 25) << 1.0;
    // Linear positions are not clamped: 150 / 100 stays 1.5, and colorAt() deals with values
    // beyond the ends.
    QTest::newRow("linear past the end") << "linear" << wide << 0.0 << 100.0 << mid << false << QPoint(150, 25)
                                         << 1.5;
    QTest::newRow("linear reversed start") << "linear" << wide << 0.0 << 100.0 << mid << true << QPoint(0, 25)
                                           << 1.0;
    // The line spans the side it runs along: at 90 degrees that is the height of 50, so y = 50 is
    // the end.
    QTest::newRow("linear 90 degrees runs down a wide rectangle")
        << "linear" << wide << 90.0 << 100.0 << mid << false << QPoint(50, 50) << 1.0;
    QTest::newRow("linear 90 degrees top") << "linear" << wide << 90.0 << 100.0 << mid << false << QPoint(50, 0)
                                           << 0.0;
    QTest::newRow("linear 90 degrees on a tall rectangle: top") << "linear" << QPointF(40, 100) << 90.0 << 100.0
                                                               << mid << false << QPoint(20, 0) << 0.0;
    QTest::newRow("linear 90 degrees on a tall rectangle: 40 % down")
        << "linear" << QPointF(40, 100) << 90.0 << 100.0 << mid << false << QPoint(20, 40) << 0.4;
    QTest::newRow("linear 90 degrees on a tall rectangle: bottom")
        << "linear" << QPointF(40, 100) << 90.0 << 100.0 << mid << false << QPoint(20, 100) << 1.0;
    // Twice as tall as wide: the line must not collapse to nothing at 90 degrees.
    QTest::newRow("linear 90 degrees, twice as tall: middle")
        << "linear" << QPointF(40, 80) << 90.0 << 100.0 << mid << false << QPoint(0, 40) << 0.5;
    QTest::newRow("linear 90 degrees, twice as tall: bottom")
        << "linear" << QPointF(40, 80) << 90.0 << 100.0 << mid << false << QPoint(39, 80) << 1.0;
    QTest::newRow("linear 270 degrees on a tall rectangle runs upwards")
        << "linear" << QPointF(40, 100) << 270.0 << 100.0 << mid << false << QPoint(20, 100) << 0.0;
    QTest::newRow("linear 0 degrees on a tall rectangle spans the width")
        << "linear" << QPointF(40, 100) << 0.0 << 100.0 << mid << false << QPoint(30, 70) << 0.75;
    QTest::newRow("linear on an empty rectangle is all start") << "linear" << QPointF(0, 0) << 30.0 << 100.0 << mid
                                                               << false << QPoint(3, 4) << 0.0;
    QTest::newRow("radial without a radius: beyond the centre") << "radial" << QPointF(0, 0) << 0.0 << 100.0 << mid
                                                                << false << QPoint(3, 4) << 1.0;
    QTest::newRow("radial without a radius: the centre") << "radial" << QPointF(0, 0) << 0.0 << 100.0 << mid
                                                         << false << QPoint(0, 0) << 0.0;
    // The pixel is straight below the centre (3000, 2000), half a turn. Rounding could carry a
    // cosine just past -1, where an arccosine is not a number.
    QTest::newRow("angle a hair off the axis stays a number")
        << "angle" << QPointF(6000, 4000) << 0.0 << 100.0 << mid << false << QPoint(3000, 3999) << 0.5;
    // Scaling works about the centre: at 50 the line runs from x = 25 to 75, so 75 gives 1 and, in
    // the next row, 0 gives -25 / 50 = -0.5.
    QTest::newRow("linear scale 50 halves the line") << "linear" << wide << 0.0 << 50.0 << mid << false
                                                     << QPoint(75, 25) << 1.0;
    QTest::newRow("linear scale 50 before the start") << "linear" << wide << 0.0 << 50.0 << mid << false
                                                      << QPoint(0, 25) << -0.5;
    QTest::newRow("linear centre moves the line") << "linear" << wide << 0.0 << 100.0 << QPointF(0.75, 0.5) << false
                                                  << QPoint(25, 25) << 0.0;
    QTest::newRow("radial centre") << "radial" << wide << 0.0 << 100.0 << mid << false << QPoint(50, 25) << 0.0;
    // The radius is 50 here, so a distance of 25 gives 0.5; at scale 50 it is 25, and a distance
    // of 10 gives 0.4.
    QTest::newRow("radial half the smaller side") << "radial" << wide << 0.0 << 100.0 << mid << false
                                                  << QPoint(75, 25) << 0.5;
    // Unlike the linear shape this one is clamped: the corner is 55.9 pixels away, 1.118 radii,
    // and gives 1.
    QTest::newRow("radial beyond the radius") << "radial" << wide << 0.0 << 100.0 << mid << false << QPoint(0, 0)
                                              << 1.0;
    QTest::newRow("radial scale 50") << "radial" << wide << 0.0 << 50.0 << mid << false << QPoint(60, 25) << 0.4;
    QTest::newRow("radial reversed centre") << "radial" << wide << 0.0 << 100.0 << mid << true << QPoint(50, 25)
                                            << 1.0;
    QTest::newRow("radial centre moved") << "radial" << wide << 0.0 << 100.0 << QPointF(0.25, 0.5) << false
                                         << QPoint(25, 25) << 0.0;
    // The angle shape counts one turn clockwise from straight up, and the centre, which has no
    // direction, gives 0.
    QTest::newRow("angle straight up") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(50, 0) << 0.0;
    QTest::newRow("angle right") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(100, 50) << 0.25;
    QTest::newRow("angle below") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(50, 100) << 0.5;
    QTest::newRow("angle left") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(0, 50) << 0.75;
    QTest::newRow("angle centre") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(50, 50) << 0.0;
    // Turning by 90 degrees takes a quarter off: below goes from 0.5 to 0.25.
    QTest::newRow("angle turned 90") << "angle" << square << 90.0 << 100.0 << mid << false << QPoint(50, 100)
                                     << 0.25;
    QTest::newRow("angle turned 90 wraps") << "angle" << square << 90.0 << 100.0 << mid << false << QPoint(0, 50)
                                           << 0.5;
    // Scale stretches the values about 0.5: (0.25 - 0.5) / 0.5 + 0.5 = 0.
    QTest::newRow("angle scale 50 stretches about the middle")
        << "angle" << square << 0.0 << 50.0 << mid << false << QPoint(100, 50) << 0.0;
    QTest::newRow("angle reversed") << "angle" << square << 0.0 << 100.0 << mid << true << QPoint(100, 50) << 0.75;
    // The reflected ramp rises to 1 in the middle and falls again, 1 - |2t - 1| for the linear
    // position t: 0.25 gives 0.5, while 1.5 would give -1 and is held at 0.
    QTest::newRow("reflect ends") << "reflect" << wide << 0.0 << 100.0 << mid << false << QPoint(100, 25) << 0.0;
    QTest::newRow("reflect middle") << "reflect" << wide << 0.0 << 100.0 << mid << false << QPoint(50, 25) << 1.0;
    QTest::newRow("reflect quarter") << "reflect" << wide << 0.0 << 100.0 << mid << false << QPoint(25, 25) << 0.5;
    QTest::newRow("reflect past the end folds to 0") << "reflect" << wide << 0.0 << 100.0 << mid << false
                                                     << QPoint(150, 25) << 0.0;
    QTest::newRow("reflect reversed middle") << "reflect" << wide << 0.0 << 100.0 << mid << true << QPoint(50, 25)
                                             << 0.0;
}

void TestGradientRenderers::positions()
{
    QFETCH(QString, shape);
    QFETCH(QPointF, end);
    QFETCH(double, angle);
    QFETCH(double, scale);
    QFETCH(QPointF, centre);
    QFETCH(bool, reverse);
    QFETCH(QPoint, pixel);
    QFETCH(double, expected);
    const QLinearGradient ramp;
    std::unique_ptr<FilterGradient> g;
    if (shape == "linear")
        g = std::make_unique<FilterLinearGradient>(ramp);
    else if (shape == "radial")
        g = std::make_unique<FilterRadialGradient>(ramp);
    else if (shape == "angle")
        g = std::make_unique<FilterAngleGradient>(ramp);
    else
        g = std::make_unique<FilterReflectGradient>(ramp);
    g->setRect(QPointF(0, 0), end);
    g->setAngle(angle);
    g->setScale(scale);
    g->reverse = reverse;
    g->setCenter(centre);
    g->prepare();
    const double t = g->position(pixel.x(), pixel.y());
    QVERIFY2(std::abs(t - expected) < 1e-9, qPrintable(QString::number(t, 'g', 17)));
}

// A radial opacity ramp from clear to opaque: alpha follows the pixel's distance.
void TestGradientRenderers::alphaAtPixelFollowsPosition()
{
    FilterRadialGradient g(gradientOf({{0.0, QColor(0, 0, 0, 0)}, {1.0, QColor(0, 0, 0, 255)}}));
    g.setRect(QPointF(0, 0), QPointF(100, 50));
    g.setAngle(0);
    g.setScale(100);
    // With smoothness 0 alpha is 255 times the position: at (75, 25) that is 25 / 50, or 127.5,
    // rounded to 128. The corner, 55.9 pixels away, is clamped to 255.
    g.smoothness = 0;
    g.prepare();
    QCOMPARE(g.alphaAt(50, 25), 0);
    QCOMPARE(g.alphaAt(75, 25), 128);
    QCOMPARE(g.alphaAt(100, 25), 255);
    QCOMPARE(g.alphaAt(0, 0), 255);
}

void TestGradientRenderers::mapSpansItsWidth()
{
    FilterGradientMap g{QLinearGradient()};
    g.setRect(QPointF(0, 0), QPointF(255, 0));
    g.prepare();
    FilterGradientMap reversed{QLinearGradient()};
    reversed.setRect(QPointF(0, 0), QPointF(255, 0));
    reversed.reverse = true;
    reversed.prepare();
    for (int x = 0; x < 256; ++x) {
        // QCOMPARE on doubles is relative, so where 0 is expected, at column 0 and in the reversed
        // map at column 255, the position has to be exactly 0. The row, 17 here, has no influence.
        QCOMPARE(g.position(x, 17), x / 255.0);
        QCOMPARE(reversed.position(x, 0), 1.0 - x / 255.0);
    }
    // The default black-to-white ramp gives each grey level at its own column.
    g.smoothness = 0;
    QCOMPARE(g.colorAt(g.position(128, 0)).red(), 128);
}

void TestGradientRenderers::sameForAnyBandCount_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<double>("angle");
    QTest::newRow("linear at 30 degrees") << "linear" << 30.0;
    QTest::newRow("radial") << "radial" << 0.0;
    QTest::newRow("angle turned 45") << "angle" << 45.0;
    QTest::newRow("reflected at 120 degrees") << "reflect" << 120.0;
    QTest::newRow("map") << "map" << 0.0;
}

void TestGradientRenderers::sameForAnyBandCount()
{
    QFETCH(QString, shape);
    QFETCH(double, angle);
    // Neither 3 nor 16 divides 61, so the bands differ in height.
    const int w = 97, h = 61;
    const Pair p = fillPair(shape, w, h, angle, 0.7);
    const QImage whole = renderInBands(p, w, h, 1);
    // Every pixel was written, and the ramp really varies across the image.
    QVERIFY(whole.pixel(0, 0) != 0x5a3c2a1eu && whole.pixel(w - 1, h - 1) != 0x5a3c2a1eu);
    // Either direction is enough, because a shape may vary along only one: the map changes with x
    // alone.
    QVERIFY(whole.pixel(0, h / 2) != whole.pixel(w - 1, h / 2) || whole.pixel(w / 2, 0) != whole.pixel(w / 2, h - 1));
    for (int bands : {3, 16})
        QVERIFY2(renderInBands(p, w, h, bands) == whole, qPrintable(QString::number(bands)));
}

void TestGradientRenderers::neverNotANumber_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("angle");
    for (const char* shape : {"linear", "radial", "angle", "reflect", "map"}) {
        // A size of 1 makes that side of the rectangle 0 long, as it ends at size - 1; 1 x 1
        // leaves no extent at all.
        for (const QSize size : {QSize(1, 1), QSize(1, 9), QSize(9, 1), QSize(64, 48), QSize(30, 61)}) {
            for (double angle : {0.0, 45.0, 90.0, 180.0, 270.0, 333.0}) {
                QTest::addRow("%s %dx%d at %g", shape, size.width(), size.height(), angle)
                    << QString(shape) << size << angle;
            }
        }
    }
}

// Every pixel of every shape gets a position, including 1-pixel images and the rows and
// columns through the centre, where the angle shape's cosine sits at +-1.
void TestGradientRenderers::neverNotANumber()
{
    QFETCH(QString, shape);
    QFETCH(QSize, size);
    QFETCH(double, angle);
    const QGradient ramp = gradientOf({{0.0, Qt::black}, {1.0, Qt::white}});
    std::unique_ptr<FilterGradient> g = shaped(shape, ramp);
    g->setRect(QPointF(0, 0), QPointF(size.width() - 1, size.height() - 1));
    g->setAngle(angle);
    g->setScale(100);
    g->prepare();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double t = g->position(x, y);
            QVERIFY2(!std::isnan(t), qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        }
    }
}

void TestGradientRenderers::verticalLineSpansTallAndWide_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("landscape 60 x 40") << QSize(60, 40);
    QTest::newRow("portrait 40 x 60") << QSize(40, 60);
    // |sin 90| * |h - w| = w: the line used to have no length and render white.
    QTest::newRow("portrait twice as tall 40 x 80") << QSize(40, 80);
    QTest::newRow("portrait three times as tall 20 x 60") << QSize(20, 60);
}

// At 90 degrees the default black-to-white ramp runs from black on the top row to white on the
// bottom row, one grey per row, on wide and on tall images alike.
void TestGradientRenderers::verticalLineSpansTallAndWide()
{
    QFETCH(QSize, size);
    FilterLinearGradient g{QLinearGradient()};
    g.setRect(QPointF(0, 0), QPointF(size.width() - 1, size.height() - 1));
    g.setAngle(90);
    g.setScale(100);
    g.smoothness = 0;
    g.prepare();
    QVERIFY(g.length > 0);
    // The line reaches from the first row to the last, so its length is one less than the height:
    // 39 for 60 x 40.
    QVERIFY(std::abs(g.length - (size.height() - 1)) < 1e-9);
    const int last = size.height() - 1;
    for (int x : {0, size.width() / 2, size.width() - 1}) {
        QCOMPARE(g.colorAt(g.position(x, 0)), QColor(Qt::black));
        QCOMPARE(g.colorAt(g.position(x, last)), QColor(Qt::white));
        // last / 2 is a whole number: for 40 rows 39 / 2 = 19, and 255 x 19 / 39 = 124.2 gives
        // grey 124.
        QCOMPARE(g.colorAt(g.position(x, last / 2)).red(), qRound(255.0 * (last / 2) / last));
    }
}

// Images, colours and gradients need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestGradientRenderers)
#include "tst_gradientrenderers.moc"
