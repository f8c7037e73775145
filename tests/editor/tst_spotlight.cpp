#include "PropertyPageSupport.h"

#include "editor/filter/FilterWorkerController.h"
#include "editor/light/FilterLightbeamWorker.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QRgb kGrey = qRgb(200, 200, 200);

QVariantMap points(QPointF center, QPointF header, double radius)
{
    return {{"centerpos", center}, {"headerpos", header}, {"radius", radius}};
}

// The page's values after initialisation, with a circle of 40 pixels around the middle of a
// 200 x 100 photo: the header lies inside the radius.
QVariantMap spotlight(QVariantMap changes = {})
{
    QVariantMap map{{"pad", 75.0},
                    {"diffuse", 100.0},
                    {"specular", 0.0},
                    {"shininess", 0.0},
                    {"ambient", 20.0},
                    {"ambientColor", 0xffffffffu},
                    {"specularColor", 0xffffffffu},
                    {"pointparameters", points({0.5, 0.5}, {0.5, 0.45}, 0.2)}};
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        map[it.key()] = it.value();
    return map;
}

QImage run(const QImage& source, const QVariantMap& parameters)
{
    FilterLightbeamWorker worker;
    FilterWorkerController controller(3);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return result;
}

bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance && std::abs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QString rgbText(QRgb c)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// Where a point lies against the ellipse of a geometry map: 1 on it, below 1 inside.
double ellipseLevel(const QVariantMap& g, QPointF p)
{
    const QPointF c = g.value("center").toPointF();
    const double angle = g.value("angle").toDouble(), a = g.value("a").toDouble(), b = g.value("b").toDouble();
    const QPointF d = p - c;
    const double u = d.x() * std::cos(angle) + d.y() * std::sin(angle);
    const double v = -d.x() * std::sin(angle) + d.y() * std::cos(angle);
    return u * u / (a * a) + v * v / (b * b);
}

} // namespace

class TestSpotlight : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ActionProperty::registerMetaType(); }
    void init() { EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080)); }
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void pixels_data();
    void pixels();
    void circleWhenHeaderInsideRadius();
    void longEllipseEndsAtHeader();
    void largeEllipseUsesWorkingPicture();
    void shininessWashStaysInPool();
    void specularHighlight();
    void badParameters_data();
    void badParameters();
    void replaysThroughMacroTable();
};

void TestSpotlight::pixels_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("expected");
    // Outside: black at alpha 204 over 200 leaves 200 · 51/255.
    QTest::newRow("defaults darken outside to 20 percent") << QVariantMap() << QPoint(2, 2) << qRgb(40, 40, 40);
    QTest::newRow("defaults leave the core") << QVariantMap() << QPoint(100, 50) << kGrey;
    QTest::newRow("ambient 100 darkens nothing") << QVariantMap{{"ambient", 100.0}} << QPoint(2, 2) << kGrey;
    QTest::newRow("ambient 0 is black outside") << QVariantMap{{"ambient", 0.0}} << QPoint(2, 2) << qRgb(0, 0, 0);
    // Diffuse 0 darkens the core as much as outside.
    QTest::newRow("diffuse 0 darkens the core") << QVariantMap{{"diffuse", 0.0}} << QPoint(100, 50)
                                                << qRgb(40, 40, 40);
    // Multiply by red at alpha 76: red stays, green and blue keep 179/255.
    QTest::newRow("red ambient tints the pool") << QVariantMap{{"ambientColor", 0xffff0000u}} << QPoint(100, 50)
                                                << qRgb(200, 140, 140);
    QTest::newRow("ambient colour alpha is ignored") << QVariantMap{{"ambientColor", 0x00ff0000u}}
                                                     << QPoint(100, 50) << qRgb(200, 140, 140);
    QTest::newRow("a missing colour is black") << QVariantMap{{"ambientColor", QVariant()}} << QPoint(100, 50)
                                               << qRgb(140, 140, 140);
}

void TestSpotlight::pixels()
{
    QFETCH(QVariantMap, changes);
    QFETCH(QPoint, at);
    QFETCH(QRgb, expected);
    const QImage out = run(filledPhoto(QSize(200, 100), kGrey), spotlight(changes));
    QCOMPARE(out.size(), QSize(200, 100));
    QCOMPARE(out.format(), QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(near(out.pixel(at), expected), qPrintable(rgbText(out.pixel(at))));
}

void TestSpotlight::circleWhenHeaderInsideRadius()
{
    const QVariantMap g = FilterLightbeamWorker::lightbeamGeometry(QSize(200, 100), spotlight());
    QCOMPARE(g.value("center").toPointF(), QPointF(100, 50));
    QCOMPARE(g.value("a").toDouble(), 40.0);
    QCOMPARE(g.value("b").toDouble(), 40.0);
    // The header moves onto the circle; the foci meet in the centre.
    QCOMPARE(g.value("header").toPointF(), QPointF(100, 10));
    QCOMPARE(g.value("f1").toPointF(), QPointF(100, 50));
    QCOMPARE(g.value("f2").toPointF(), QPointF(100, 50));
    QCOMPARE(g.value("padlength").toDouble(), (75 * 0.0092 + 0.08) * 40);

    // A pixel just inside the circle's edge is darkened less than one outside it.
    const QImage out = run(filledPhoto(QSize(200, 100), kGrey), spotlight());
    QVERIFY(qRed(out.pixel(100, 75)) > 40);
    QVERIFY(qRed(out.pixel(100, 75)) < 200);
    QCOMPARE(qRed(out.pixel(100, 92)), 40);
    QVERIFY(qRed(out.pixel(100, 60)) > qRed(out.pixel(100, 80)));
}

void TestSpotlight::longEllipseEndsAtHeader()
{
    // On 1000 x 600: centre (500, 300), header (100, 300), half-width 100.
    const QVariantMap params = spotlight({{"pointparameters", points({0.5, 0.5}, {0.1, 0.5}, 0.1)}});
    const QVariantMap g = FilterLightbeamWorker::lightbeamGeometry(QSize(1000, 600), params);
    QCOMPARE(g.value("header").toPointF(), QPointF(100, 300));
    QCOMPARE(g.value("a").toDouble(), 6400.0);
    QCOMPARE(g.value("center").toPointF(), QPointF(6500, 300));
    QVERIFY(std::abs(ellipseLevel(g, QPointF(100, 300)) - 1) < 1e-9);
    // Exactly 2r wide at the page's centre point.
    QVERIFY(std::abs(ellipseLevel(g, QPointF(500, 200)) - 1) < 1e-9);
    QVERIFY(std::abs(ellipseLevel(g, QPointF(500, 400)) - 1) < 1e-9);
    QVERIFY(std::abs(g.value("angle").toDouble() - M_PI) < 1e-12);
}

void TestSpotlight::largeEllipseUsesWorkingPicture()
{
    const QImage source = filledPhoto(QSize(4000, 2000), kGrey);
    const QVariantMap params = spotlight({{"pointparameters", points({0.5, 0.5}, {0.1, 0.5}, 0.2)}});
    FilterLightbeamWorker worker;
    FilterWorkerController controller(3);
    worker.setController(&controller);
    QImage layer;
    QImage mask(source.size(), QImage::Format_Alpha8);
    const double s = worker.renderLightbeamShade(source, params, &layer, &mask, 0, 100);
    QCOMPARE(s, 7.8125);
    QCOMPARE(layer.size(), QSize(1026, 516));
    QCOMPARE(mask.size(), QSize(1026, 516));
    const QImage out = worker.process(source, params, 0, 100);
    worker.setController(nullptr);
    // The photo's corner is dark, the header's side of the pool lit.
    QVERIFY2(near(out.pixel(10, 10), qRgb(40, 40, 40)), qPrintable(rgbText(out.pixel(10, 10))));
    QVERIFY2(near(out.pixel(1800, 1000), kGrey, 4), qPrintable(rgbText(out.pixel(1800, 1000))));
}

void TestSpotlight::shininessWashStaysInPool()
{
    const QImage dark = filledPhoto(QSize(200, 100), qRgb(20, 20, 20));
    const QImage plain = run(dark, spotlight());
    const QImage washed = run(dark, spotlight({{"shininess", 100.0}, {"specularColor", 0xff00ff00u}}));
    QCOMPARE(washed.pixel(2, 2), plain.pixel(2, 2));
    // Green at alpha 76 added in the core.
    QVERIFY2(near(washed.pixel(100, 50), qRgb(20, 96, 20), 3), qPrintable(rgbText(washed.pixel(100, 50))));
    QVERIFY(qGreen(washed.pixel(100, 80)) < qGreen(washed.pixel(100, 50)));
}

void TestSpotlight::specularHighlight()
{
    const QImage dark = filledPhoto(QSize(200, 100), qRgb(20, 20, 20));
    const QImage plain = run(dark, spotlight());
    const QImage lit = run(dark, spotlight({{"specular", 100.0}}));
    QCOMPARE(lit.pixel(2, 2), plain.pixel(2, 2));
    QVERIFY(qRed(lit.pixel(100, 50)) > qRed(plain.pixel(100, 50)) + 50);
}

void TestSpotlight::badParameters_data()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<bool>("uniform");
    QTest::newRow("empty map") << QVariantMap{{"pointparameters", QVariant()}} << true;
    QTest::newRow("radius 0") << QVariantMap{{"pointparameters", points({0.5, 0.5}, {0.1, 0.1}, 0)}} << true;
    QTest::newRow("header on centre") << QVariantMap{{"pointparameters", points({0.5, 0.5}, {0.5, 0.5}, 0.2)}}
                                      << true;
    QTest::newRow("nan radius") << QVariantMap{{"pointparameters", points({0.5, 0.5}, {0.1, 0.1}, nan)}} << true;
    QTest::newRow("infinite points") << QVariantMap{{"pointparameters", points({inf, -inf}, {nan, 1e300}, 1e300)}}
                                     << false;
    QTest::newRow("values far out of range")
            << QVariantMap{{"pad", 1e12}, {"ambient", -1e12}, {"diffuse", nan}, {"specular", inf},
                           {"shininess", -inf}}
            << false;
}

void TestSpotlight::badParameters()
{
    QFETCH(QVariantMap, changes);
    QFETCH(bool, uniform);
    QVariantMap params = spotlight(changes);
    if (changes.contains("pointparameters") && !changes.value("pointparameters").isValid())
        params = QVariantMap();
    const QImage out = run(filledPhoto(QSize(60, 40), kGrey), params);
    QCOMPARE(out.size(), QSize(60, 40));
    if (uniform) {
        // No pool: the whole photo gets the outside darkness.
        const QRgb corner = out.pixel(0, 0);
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                QCOMPARE(out.pixel(x, y), corner);
    }
}

void TestSpotlight::replaysThroughMacroTable()
{
    const QImage photo = filledPhoto(QSize(200, 100), kGrey);
    FilterWorker* worker = MACRO::MacroFilterContainer::instance()->workers()->worker("Lightbeam");
    QVERIFY(worker);
    QVERIFY(!worker->isPlaceholder());
    const QImage replayed = replayThroughMacroTable("Lightbeam", photo, spotlight());
    QCOMPARE(replayed, run(photo, spotlight()));
    QVERIFY(replayed != photo);
}

QTEST_MAIN(TestSpotlight)
#include "tst_spotlight.moc"
