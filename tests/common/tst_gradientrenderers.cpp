#include "common/pickers/CoGradientPolyEngine.h"

#include <QLinearGradient>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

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
        g->stops.clear();
        g->stopCount = 0;
    } else if (name == "doubled") {
        // Two stops at one position, as a stop list read from outside may hold.
        g = std::make_unique<FilterGradientMap>(QLinearGradient());
        g->stops = {{0.0, QColor(0, 0, 0, 255)}, {0.5, QColor(255, 0, 0, 10)}, {0.5, QColor(0, 0, 255, 200)},
                    {1.0, QColor(255, 255, 255, 255)}};
        g->stopCount = g->stops.size();
    }
    return g;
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
    QTest::newRow("at the first stop its colour unchanged") << "inner" << 1.0 << 0.2 << QColor(255, 0, 0, 100) << 100;
    QTest::newRow("past the last stop its colour unchanged") << "inner" << 1.0 << 2.0 << QColor(0, 0, 255, 200)
                                                             << 200;
    QTest::newRow("an inner stop gives its colour opaque") << "inner" << 1.0 << 0.5 << QColor(0, 255, 0) << 60;
    QTest::newRow("smoothness 0 is linear") << "clear to white" << 0.0 << 0.25 << QColor::fromRgbF(0.25, 0.25, 0.25)
                                            << 64;
    QTest::newRow("smoothness 1 eases colour fully, alpha a third")
        << "clear to white" << 1.0 << 0.25 << QColor::fromRgbF(0.125, 0.125, 0.125) << 53;
    QTest::newRow("smoothness 1 past the middle") << "clear to white" << 1.0 << 0.75
                                                  << QColor::fromRgbF(0.875, 0.875, 0.875) << 202;
    QTest::newRow("smoothness 0.5 mixes the two") << "clear to white" << 0.5 << 0.25
                                                  << QColor::fromRgbF(0.1875, 0.1875, 0.1875) << 58;
    QTest::newRow("doubled stop ends the segment before it") << "doubled" << 0.0 << 0.5 << QColor(255, 0, 0) << 10;
    QTest::newRow("doubled stop: the ramp goes on from the second")
        << "doubled" << 0.0 << 0.5000001 << QColor(0, 0, 255) << 200;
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
    QTest::newRow("linear past the end") << "linear" << wide << 0.0 << 100.0 << mid << false << QPoint(150, 25)
                                         << 1.5;
    QTest::newRow("linear reversed start") << "linear" << wide << 0.0 << 100.0 << mid << true << QPoint(0, 25)
                                           << 1.0;
    QTest::newRow("linear 90 degrees runs down a wide rectangle")
        << "linear" << wide << 90.0 << 100.0 << mid << false << QPoint(50, 50) << 1.0;
    QTest::newRow("linear 90 degrees top") << "linear" << wide << 90.0 << 100.0 << mid << false << QPoint(50, 0)
                                           << 0.0;
    QTest::newRow("linear 90 degrees on a tall rectangle runs up a short line")
        << "linear" << QPointF(40, 100) << 90.0 << 100.0 << mid << false << QPoint(20, 40) << 1.0;
    QTest::newRow("linear scale 50 halves the line") << "linear" << wide << 0.0 << 50.0 << mid << false
                                                     << QPoint(75, 25) << 1.0;
    QTest::newRow("linear scale 50 before the start") << "linear" << wide << 0.0 << 50.0 << mid << false
                                                      << QPoint(0, 25) << -0.5;
    QTest::newRow("linear centre moves the line") << "linear" << wide << 0.0 << 100.0 << QPointF(0.75, 0.5) << false
                                                  << QPoint(25, 25) << 0.0;
    QTest::newRow("radial centre") << "radial" << wide << 0.0 << 100.0 << mid << false << QPoint(50, 25) << 0.0;
    QTest::newRow("radial half the smaller side") << "radial" << wide << 0.0 << 100.0 << mid << false
                                                  << QPoint(75, 25) << 0.5;
    QTest::newRow("radial beyond the radius") << "radial" << wide << 0.0 << 100.0 << mid << false << QPoint(0, 0)
                                              << 1.0;
    QTest::newRow("radial scale 50") << "radial" << wide << 0.0 << 50.0 << mid << false << QPoint(60, 25) << 0.4;
    QTest::newRow("radial reversed centre") << "radial" << wide << 0.0 << 100.0 << mid << true << QPoint(50, 25)
                                            << 1.0;
    QTest::newRow("radial centre moved") << "radial" << wide << 0.0 << 100.0 << QPointF(0.25, 0.5) << false
                                         << QPoint(25, 25) << 0.0;
    QTest::newRow("angle straight up") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(50, 0) << 0.0;
    QTest::newRow("angle right") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(100, 50) << 0.25;
    QTest::newRow("angle below") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(50, 100) << 0.5;
    QTest::newRow("angle left") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(0, 50) << 0.75;
    QTest::newRow("angle centre") << "angle" << square << 0.0 << 100.0 << mid << false << QPoint(50, 50) << 0.0;
    QTest::newRow("angle turned 90") << "angle" << square << 90.0 << 100.0 << mid << false << QPoint(50, 100)
                                     << 0.25;
    QTest::newRow("angle turned 90 wraps") << "angle" << square << 90.0 << 100.0 << mid << false << QPoint(0, 50)
                                           << 0.5;
    QTest::newRow("angle scale 50 stretches about the middle")
        << "angle" << square << 0.0 << 50.0 << mid << false << QPoint(100, 50) << 0.0;
    QTest::newRow("angle reversed") << "angle" << square << 0.0 << 100.0 << mid << true << QPoint(100, 50) << 0.75;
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
        QCOMPARE(g.position(x, 17), x / 255.0);
        QCOMPARE(reversed.position(x, 0), 1.0 - x / 255.0);
    }
    // The default black-to-white ramp gives each grey level at its own column.
    g.smoothness = 0;
    QCOMPARE(g.colorAt(g.position(128, 0)).red(), 128);
}

QTEST_GUILESS_MAIN(TestGradientRenderers)
#include "tst_gradientrenderers.moc"
