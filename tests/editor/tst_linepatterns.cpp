/*
 * Tests three line-drawing filters and the editor pages that drive them. The worker tests pass a
 * parameter map through run() and probe pixels at places worked out separately from the seed and
 * the spacing rules. The page tests open a page on a small photo, wait for a result, and compare
 * it with what a fresh worker draws from the parameters the page builds, so page and worker must
 * agree pixel for pixel. Results arrive asynchronously, so a page test waits for an image and for
 * the page to settle before it goes on. The fill setting under FillKey outlives a single page and
 * is therefore reset before each test.
 */
#include "KernelTestSupport.h"
#include "PropertyPageSupport.h"

#include "common/pickers/CoBrush.h"
#include "common/pickers/CoBrushButton.h"
#include "common/shell/CoConfigStore.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/LineCapComboBox.h"
#include "common/widgets/LinePatternComboBox.h"
#include "editor/filter/FilterWorkerSet.h"
#include "editor/lines/EditorPropertyConcentric.h"
#include "editor/lines/EditorPropertyLines.h"
#include "editor/lines/EditorPropertyRadialSpeedLines.h"
#include "editor/lines/FilterConcentricWorker.h"
#include "editor/lines/FilterLinesWorker.h"
#include "editor/lines/FilterRadialSpeedLinesWorker.h"
#include "editor/shell/macro/MacroFilterContainer.h"
#include "editor/pagebase/EditorPointSelectFrame.h"

#include <QButtonGroup>
#include <QtTest>

#include <cmath>
#include <limits>
#include <random>

namespace {

constexpr double Pi = 3.14159265358979323846;
// Configuration entry through which the pages share their fill. A page test can change it, so
// init() resets it, and fillIsSharedByTheLinePages reads it back.
const QString FillKey = QStringLiteral("Editor/Filter.LinesBrush");

QImage black(int w, int h)
{
    return filledPhoto(QSize(w, h), qRgb(0, 0, 0));
}

// Runs one worker synchronously with a controller that lives only for this call. The pointer is
// taken back before returning, because the worker outlives the controller; workersDraw even passes
// workers owned by a shared set, which would otherwise keep a dangling pointer.
QImage run(FilterWorker& worker, const QImage& source, const QVariantMap& parameters)
{
    FilterWorkerController controller(2);
    worker.setController(&controller);
    const QImage result = worker.process(source, parameters, 0, 100);
    worker.setController(nullptr);
    return result;
}

// Adds the centre as a fraction of the photo: 0.5, 0.5 on 400 x 300 is pixel 200, 150. The map is
// taken by value, so the caller's copy stays unchanged, and an existing "pointparameters" entry is
// replaced whole.
QVariantMap centred(QVariantMap parameters, double x = 0.5, double y = 0.5)
{
    parameters.insert("pointparameters", QVariantMap{{"centerpos", QPointF(x, y)}});
    return parameters;
}

// The first real the generator gives for a seed: two outputs, the first as the low half.
double firstUnit(quint32 seed)
{
    std::mt19937 engine;
    engine.seed(seed);
    // The two draws stand in separate statements because C++ leaves the order of operands in a sum
    // open; drawn in one expression, the low and high halves could swap and every expected ray
    // angle would be wrong.
    const double a = engine();
    const double b = engine();
    // Joins the halves into a 64-bit number, b times 2^32 plus a, and divides by 2^64. With a = 0
    // and b = 2^31 this gives 0.5.
    return (a + b * 4294967296.0) / 18446744073709551616.0;
}

// Reads red alone, which is enough for tests that draw a light fill on black. The threshold in the
// middle of the range puts a soft edge pixel on one side or the other, so probes belong well
// inside a line or a gap.
bool lit(QRgb p)
{
    return qRed(p) > 128;
}

// Rays met going once round a circle about the centre, starting at an angle (radians) between
// two of them. A ray counts when the red level climbs above 192 after being below 64, so the
// soft edges of a ray never count it twice.
int raysOnCircle(const QImage& image, QPointF centre, double radius, double start)
{
    // The start has to lie in a gap: begun on a ray, the walk would count that ray at the first
    // sample and again when it comes round to it. The caller also has to keep the whole circle
    // inside the image, since pixel() needs valid coordinates.
    int rays = 0;
    bool on = false;
    // Steps of 0.05 degrees. At radius 170 the circle is about 1068 pixels long, so there are
    // nearly seven samples to a pixel and no ray is stepped over.
    const int samples = 7200;
    for (int i = 0; i < samples; ++i) {
        const double a = start + 2 * Pi * i / samples;
        const int level = qRed(image.pixel((centre + QPointF(radius * std::cos(a), radius * std::sin(a))).toPoint()));
        if (!on && level > 192) {
            on = true;
            ++rays;
        } else if (on && level < 64) {
            on = false;
        }
    }
    return rays;
}

// Rounds to the nearest pixel; the point has to lie inside the image.
int alphaAt(const QImage& image, QPointF p)
{
    return qAlpha(image.pixel(p.toPoint()));
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. A new test has to be declared here as a private
// slot, or it is never run.
class TestLinePatterns : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test, so that the type is registered by the time a signal spy has
    // to record it as an argument.
    void initTestCase() { ActionProperty::registerMetaType(); }
    // Runs before every test function and again for every data row, so each starts from the same
    // screen size and the same stored fill. Without the second line, the blue fill stored by
    // fillIsSharedByTheLinePages would reach the page tests after it, which expect the default
    // brush.
    void init()
    {
        EditorPropertyWidget::setScreenSizeOverride(QSize(1920, 1080));
        CoConfigStore::setValue(FillKey, QString());
    }
    // Replaces the fixed size with an invalid one, so that the override does not outlast the test.
    void cleanup() { EditorPropertyWidget::setScreenSizeOverride(QSize()); }

    void workersDraw();
    void emptySourceComesBack();
    void badValuesStayInRange_data();
    void badValuesStayInRange();

    void uniformRaysFollowTheSeed();
    void rayCount_data();
    void rayCount();
    void seedReproducesAndChanges();
    void starsOnAThinPhotoEnd();
    void layerThreshold_data();
    void layerThreshold();

    void concentricRings_data();
    void concentricRings();
    void concentricOuterRadiusOneRing();

    void linesSpacing_data();
    void linesSpacing();
    void slantedEdgeCases_data();
    void slantedEdgeCases();
    void dashesLeaveGaps();
    void gridCrossingsPaintTwice();

    void radialPageDefaultsAndSeed();
    void radialPageRestoresStoredAction();
    void radialPageApplyReplays();
    void fillIsSharedByTheLinePages();
    void concentricPageRestoresStoredAction();
    void linesPageAngleVisibilityAndReset();
    void linesPageRestoresStoredAction();
};

// ---- workers ----

void TestLinePatterns::workersDraw()
{
    // These workers come from the set the macro code uses, unlike the local ones in the other
    // tests, so this also shows that the three names are registered there with real workers and
    // not placeholders.
    FilterWorkerSet* set = MACRO::MacroFilterContainer::instance()->workers();
    for (const char* name : {"RadialSpeedLines", "Concentric", "Lines"}) {
        FilterWorker* worker = set->worker(name);
        QVERIFY2(worker && !worker->isPlaceholder(), name);
        const QImage source = black(60, 40);
        // One parameter map serves the three workers; innerRadius and outerRadius are passed to
        // the line worker too, which has to cope with entries meant for the others.
        const QImage result = run(*worker, source, centred({{"type", ""}, {"density", 50}, {"thickness", 50},
                                                           {"innerRadius", 10}, {"outerRadius", 100}}));
        QCOMPARE(result.size(), source.size());
        QCOMPARE(result.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(result != source, name);
    }
}

void TestLinePatterns::emptySourceComesBack()
{
    FilterRadialSpeedLinesWorker radial;
    FilterConcentricWorker concentric;
    FilterLinesWorker lines;
    // The list type is spelled out because the three addresses have different pointer types, from
    // which a plain braced list could not deduce a common one.
    for (FilterWorker* worker : std::initializer_list<FilterWorker*>{&radial, &concentric, &lines}) {
        QVERIFY(run(*worker, QImage(), {}).isNull());
        // A QImage made with a zero side is a null image whose size reads 0 x 0, so that is the
        // size the result is compared with, not 0 x 5.
        const QImage empty(0, 5, QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(run(*worker, empty, {}).size(), empty.size());
    }
}

void TestLinePatterns::badValuesStayInRange_data()
{
    QTest::addColumn<QVariantMap>("parameters");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("nothing stored") << QVariantMap();
    // NaN fails every comparison, so a clamp written as plain less-than and greater-than tests
    // lets it through, and converting NaN or infinity to an integer is undefined. This row sends
    // both into sizes, angle, seed and centre.
    QTest::newRow("not numbers") << QVariantMap{{"density", nan}, {"thickness", inf}, {"innerRadius", -inf},
                                                {"outerRadius", nan}, {"angle", nan}, {"seed", nan},
                                                {"pointparameters", QVariantMap{{"centerpos", QPointF(nan, inf)}}}};
    // The pattern mixes a zero, a very long and a negative part. This row brings its own type, so
    // the type loop of the test leaves it at "stars".
    QTest::newRow("far out of range") << QVariantMap{{"density", 1e12}, {"thickness", -1e12}, {"innerRadius", 1e9},
                                                     {"outerRadius", -5}, {"angle", 1e15}, {"seed", -1e300},
                                                     {"type", "stars"}, {"pattern", "1:0:99999:-4"},
                                                     {"pointparameters", QVariantMap{{"centerpos", QPointF(1e9, -1e9)}}}};
    // Values of the wrong kind: a word for a number, a number for the cap name, and a string where
    // the centre map belongs.
    QTest::newRow("text") << QVariantMap{{"density", "many"}, {"brush", "type=gradient&junk"}, {"cap", 7},
                                         {"pointparameters", "middle"}};
}

// Passing means that the run returns and the size is kept; what is drawn is not looked at. The
// type names of the three filters are mixed on purpose, so each worker also meets names that
// belong to the others: 7 types times 3 workers makes 21 runs for a row.
void TestLinePatterns::badValuesStayInRange()
{
    QFETCH(QVariantMap, parameters);
    FilterRadialSpeedLinesWorker radial;
    FilterConcentricWorker concentric;
    FilterLinesWorker lines;
    const QImage source = black(50, 30);
    for (const char* type : {"", "uniform", "stars", "circleRotate", "squareRotate90", "horz", "slash"}) {
        QVariantMap p = parameters;
        // A type given by the row wins over the loop's; such a row simply repeats the same input.
        if (!p.contains("type"))
            p.insert("type", type);
        for (FilterWorker* worker : std::initializer_list<FilterWorker*>{&radial, &concentric, &lines})
            QCOMPARE(run(*worker, source, p).size(), source.size());
    }
}

void TestLinePatterns::uniformRaysFollowTheSeed()
{
    // Density 1: five rays 72 degrees apart, 4.5 degrees wide at thickness 30, from radius 75.
    const quint32 seed = 12345;
    // The seed turns the whole star by a fraction of one gap. A first real of 0.25 would put the
    // rays at 18, 90, 162, 234 and 306 degrees.
    const double rotation = firstUnit(seed) * 72;
    FilterRadialSpeedLinesWorker worker;
    const QImage result = run(worker, black(300, 300),
                              centred({{"seed", int(seed)}, {"type", "uniform"}, {"density", 1.0},
                                       {"thickness", 30.0}, {"innerRadius", 50.0}}));
    const QPointF c(150, 150);
    // For each ray, three probes: on its axis at radius 130, between the inner radius 75 and the
    // image edge at 150; at the same radius 36 degrees further on, in the middle of the gap; and
    // on the axis at radius 50, inside the inner radius. The inner radius is 50 % of half the
    // shorter side, so 0.5 * 150 = 75.
    for (int k = 0; k < 5; ++k) {
        const double on = (k * 72 + rotation) * Pi / 180;
        const double off = (k * 72 + rotation + 36) * Pi / 180;
        QVERIFY2(lit(result.pixel((c + 130 * QPointF(std::cos(on), std::sin(on))).toPoint())),
                 qPrintable(QString::number(k)));
        QVERIFY(!lit(result.pixel((c + 130 * QPointF(std::cos(off), std::sin(off))).toPoint())));
        // Inside the inner radius nothing is drawn.
        QVERIFY(!lit(result.pixel((c + 50 * QPointF(std::cos(on), std::sin(on))).toPoint())));
    }
}

void TestLinePatterns::rayCount_data()
{
    QTest::addColumn<int>("density");
    QTest::addColumn<int>("rays");
    // The counts are the density plus four, as 28 gives 32 and 100 gives 104. Density 29 is the
    // exception with 32 instead of 33, so a change to the order or rounding of the worker's
    // arithmetic shows up in that row.
    QTest::newRow("density 1: 5 rays") << 1 << 5;
    QTest::newRow("density 28: 32 rays") << 28 << 32;
    QTest::newRow("density 29 falls just short: 32 rays") << 29 << 32;
    QTest::newRow("density 30: 34 rays") << 30 << 34;
    QTest::newRow("density 100: 104 rays") << 100 << 104;
}

void TestLinePatterns::rayCount()
{
    QFETCH(int, density);
    QFETCH(int, rays);
    FilterRadialSpeedLinesWorker worker;
    const QImage result = run(worker, black(400, 400),
                              centred({{"seed", 7}, {"type", "uniform"}, {"density", double(density)},
                                       {"thickness", 50.0}, {"innerRadius", 10.0}}));
    const double spread = 2 * Pi / rays;
    // The first ray lies at the seed's fraction of one gap, so half a gap further on is dark, as
    // raysOnCircle needs. For 5 rays the gap is 72 degrees and the walk begins 36 degrees past the
    // first ray. Radius 170 stays inside the 400 x 400 image, whose edge is 200 from the centre.
    QCOMPARE(raysOnCircle(result, QPointF(200, 200), 170, firstUnit(7) * spread + spread / 2), rays);
}

void TestLinePatterns::seedReproducesAndChanges()
{
    // The same worker object serves all the runs, so the equal pictures also show that no
    // generator state is carried from one run into the next. The type "uniform" is left out here;
    // its use of the seed is checked by uniformRaysFollowTheSeed.
    FilterRadialSpeedLinesWorker worker;
    const QImage source = generatedPicture(120, 90, 3);
    for (const char* type : {"randomLow", "randomHigh", "randomHigh3x", "stars"}) {
        const QVariantMap a = centred({{"seed", 99}, {"type", type}, {"density", 40.0}, {"thickness", 60.0},
                                       {"innerRadius", 20.0}}, 0.3, 0.6);
        QVariantMap b = a;
        b.insert("seed", 100);
        const QImage first = run(worker, source, a);
        QCOMPARE(run(worker, source, a), first);
        QVERIFY2(run(worker, source, b) != first, type);
    }
}

void TestLinePatterns::starsOnAThinPhotoEnd()
{
    // From the corner of a photo one pixel wide almost every streak place lies outside it: the
    // search gives up after its cap instead of running on.
    FilterRadialSpeedLinesWorker worker;
    const QImage source = black(1, 4000);
    const QImage result = run(worker, source, centred({{"seed", 5}, {"type", "stars"}, {"density", 100.0},
                                                       {"thickness", 100.0}, {"innerRadius", 1.0}}, 0, 0));
    // The size is a formality: the point of the test is that run() comes back at all. An unlimited
    // search would hang here.
    QCOMPARE(result.size(), source.size());
}

void TestLinePatterns::layerThreshold_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("reduced");
    // The test fixes the height at 1000, so 3000 columns make exactly 3,000,000 pixels, which
    // still counts as full size; 3001 columns make 3,001,000 and go over the limit.
    QTest::newRow("3,000,000 pixels: full size") << 3000 << false;
    QTest::newRow("one column more: half-size layer") << 3001 << true;
}

void TestLinePatterns::layerThreshold()
{
    QFETCH(int, width);
    QFETCH(bool, reduced);
    // A transparent fill at half opacity halves the alpha under the rays at full size; on a
    // layer it cuts the photo out entirely.
    CoBrush clear;
    clear.setType(CoBrush::Transparent);
    // 128 of 255 takes away about half: 255 - 128 leaves the alpha 127 expected under a ray at
    // full size.
    clear.setOpacity(128);
    const quint32 seed = 77;
    const double rotation = firstUnit(seed) * 72;
    FilterRadialSpeedLinesWorker worker;
    const QImage source = filledPhoto(QSize(width, 1000), qRgb(200, 100, 50));
    const QImage result = run(worker, source,
                              centred({{"seed", int(seed)}, {"type", "uniform"}, {"density", 1.0},
                                       {"thickness", 100.0}, {"innerRadius", 10.0}, {"brush", clear.toString()}}));
    const QPointF c(width * 0.5, 500);
    const double on = rotation * Pi / 180;
    // 400 pixels from the centre stays inside the height, which gives only 500 each way, and lies
    // well beyond the inner radius of 10 % of 500, or 50.
    const QPointF inRay = c + 400 * QPointF(std::cos(on), std::sin(on));
    if (reduced)
        QCOMPARE(alphaAt(result, inRay), 0);
    else
        QVERIFY2(std::abs(alphaAt(result, inRay) - 127) <= 1, qPrintable(QString::number(alphaAt(result, inRay))));
    // Half a gap past the first ray, where the photo has to remain fully opaque in both cases.
    const double off = (rotation + 36) * Pi / 180;
    QCOMPARE(alphaAt(result, c + 400 * QPointF(std::cos(off), std::sin(off))), 255);
}

void TestLinePatterns::concentricRings_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QList<QPoint>>("on");
    QTest::addColumn<QList<QPoint>>("off");
    // 400 x 300, density 10: rings 40 pixels apart from the inner radius 75, strokes 10 wide.
    QTest::newRow("circle") << "circle" << QList<QPoint>{{275, 150}, {315, 150}, {200, 35}, {200, 265}}
                            << QList<QPoint>{{295, 150}, {200, 150}, {200, 55}};
    // Squares have their corners on the diagonals: their sides cross the axes at r / sqrt 2.
    QTest::newRow("square") << "square" << QList<QPoint>{{253, 150}, {147, 150}, {200, 97}, {281, 150}}
                            << QList<QPoint>{{267, 150}, {200, 150}};
    // The rosette at density 1 is the inner circle alone.
    QTest::newRow("rosette at density 1") << "circleRotate" << QList<QPoint>{{275, 150}, {125, 150}, {200, 75}}
                                          << QList<QPoint>{{315, 150}, {200, 150}, {350, 150}};
}

void TestLinePatterns::concentricRings()
{
    QFETCH(QString, type);
    QFETCH(QList<QPoint>, on);
    QFETCH(QList<QPoint>, off);
    FilterConcentricWorker worker;
    // At density 1 the stroke is 400 wide times the thickness: 2 % keeps it 8 pixels wide.
    const bool rosette = type == "circleRotate";
    // For the plain rings, density 10 divides the width 400 into steps of 40, and thickness 25 %
    // of a step gives the stroke of 10 that the probe points rely on.
    const QImage result = run(worker, black(400, 300),
                              centred({{"type", type}, {"density", rosette ? 1.0 : 10.0}, {"thickness", rosette ? 2.0 : 25.0},
                                       {"innerRadius", 50.0}, {"outerRadius", 100.0}}));
    for (const QPoint& p : on)
        QVERIFY2(lit(result.pixel(p)), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
    for (const QPoint& p : off)
        QVERIFY2(!lit(result.pixel(p)), qPrintable(QString("%1,%2").arg(p.x()).arg(p.y())));
}

void TestLinePatterns::concentricOuterRadiusOneRing()
{
    // Without an outer radius the rings end at the inner one, which is always drawn.
    FilterConcentricWorker worker;
    // Same settings as the "circle" row of concentricRings except that outerRadius is absent.
    // There the ring at x = 315 is lit; here it has to stay dark.
    const QImage result = run(worker, black(400, 300), centred({{"type", "circle"}, {"density", 10.0},
                                                                {"thickness", 25.0}, {"innerRadius", 50.0}}));
    QVERIFY(lit(result.pixel(275, 150)));
    QVERIFY(!lit(result.pixel(315, 150)));
    QVERIFY(!lit(result.pixel(355, 150)));
}

void TestLinePatterns::linesSpacing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("horizontal") << "horz" << 200 << 110;
    QTest::newRow("vertical") << "vert" << 110 << 200;
}

void TestLinePatterns::linesSpacing()
{
    QFETCH(QString, type);
    QFETCH(int, width);
    QFETCH(int, height);
    // Shorter side 110: k = 11, density 20 gives the spacing 110 / 5.2; thickness 20 a fifth of it.
    FilterLinesWorker worker;
    const QImage result = run(worker, black(width, height),
                              {{"type", type}, {"density", 20.0}, {"thickness", 20.0}, {"cap", "square"}});
    // 110 / 5.2 is about 21.15, so a line is about 4.2 pixels thick.
    const double spacing = 110 / 5.2;
    const int across = type == "horz" ? height : width;
    // Equal margins before the first and after the last line.
    const double offset = (across - std::trunc(across / spacing) * spacing) / 2;
    // Guards the test's own numbers: the first line, about 2.1 pixels to either side of its
    // middle, must not be cut off by the edge.
    QVERIFY(offset > 2);
    // Walks six lines, from 2.1 to 107.9, probing each line and the middle of the gap after it.
    // The gap after the last line would fall at 118, outside the photo, hence the bounds check
    // below.
    for (int i = 0; i * spacing + offset < across; ++i) {
        const int line = int(std::floor(i * spacing + offset));
        const int gap = int(std::floor(i * spacing + offset + spacing / 2));
        const QPoint onLine = type == "horz" ? QPoint(width / 2, line) : QPoint(line, height / 2);
        QVERIFY2(lit(result.pixel(onLine)), qPrintable(QString::number(i)));
        if (gap < across) {
            const QPoint inGap = type == "horz" ? QPoint(width / 2, gap) : QPoint(gap, height / 2);
            QVERIFY2(!lit(result.pixel(inGap)), qPrintable(QString::number(i)));
        }
    }
}

// Upright lines are where a slope computed from the angle breaks down, since the tangent of 90
// degrees has no finite value. Requiring the same image as "vert", not merely a similar one, pins
// these angles to the plain vertical drawing.
void TestLinePatterns::slantedEdgeCases_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("angle");
    QTest::addColumn<QString>("same");
    QTest::newRow("backslash at 90 is vertical") << "backslash" << 90 << "vert";
    QTest::newRow("backslash at -90 is vertical") << "backslash" << -90 << "vert";
    QTest::newRow("slash at 0 is vertical") << "slash" << 0 << "vert";
}

void TestLinePatterns::slantedEdgeCases()
{
    QFETCH(QString, type);
    QFETCH(int, angle);
    QFETCH(QString, same);
    FilterLinesWorker worker;
    const QImage source = black(90, 70);
    const QVariantMap base{{"density", 50.0}, {"thickness", 30.0}};
    QVariantMap slanted = base;
    slanted.insert("type", type);
    slanted.insert("angle", double(angle));
    // No angle is given here, because "vert" has to work without one.
    QVariantMap plain = base;
    plain.insert("type", same);
    QCOMPARE(run(worker, source, slanted), run(worker, source, plain));
}

void TestLinePatterns::dashesLeaveGaps()
{
    // Backslash at angle 0: horizontal lines, one through the middle row.
    FilterLinesWorker worker;
    const QVariantMap base{{"type", "backslash"}, {"angle", 0.0}, {"density", 10.0}, {"thickness", 100.0},
                           {"cap", "square"}};
    const QImage solid = run(worker, black(300, 100), base);
    QVariantMap dashed = base;
    dashed.insert("pattern", "4:2");
    const QImage broken = run(worker, black(300, 100), dashed);
    int solidLit = 0;
    int dashedLit = 0;
    for (int x = 0; x < 300; ++x) {
        // The bool adds 0 or 1, so the sum is the number of lit pixels in the middle row.
        solidLit += lit(solid.pixel(x, 50));
        dashedLit += lit(broken.pixel(x, 50));
    }
    QCOMPARE(solidLit, 300);
    // Four on and two off would light 4/6 of 300, or 200 pixels. The bounds are wide because the
    // cap ends and the place where the pattern starts move the count; the upper one still proves
    // that gaps remain.
    QVERIFY2(dashedLit > 150 && dashedLit < 280, qPrintable(QString::number(dashedLit)));
}

void TestLinePatterns::gridCrossingsPaintTwice()
{
    // Half-opaque black on white: a crossing is darker than a line.
    FilterLinesWorker worker;
    const CoBrush half(QColor(0, 0, 0), QString(), 128);
    // One pass of opacity 128 takes white from 255 to about 127, and a second pass to about 63.
    // Painting both directions as a single shape would leave a crossing as light as a line.
    const QImage result = run(worker, filledPhoto(QSize(200, 110), qRgb(255, 255, 255)),
                              {{"type", "grid"}, {"density", 20.0}, {"thickness", 20.0}, {"cap", "square"},
                               {"brush", half.toString()}});
    const double spacing = 110 / 5.2;
    // The second line in each direction, away from the margins: the row is 2.1 + 21.15, cut to 23,
    // and the column 4.8 + 21.15, cut to 25. Moving half a spacing along the row gives column 35,
    // where only the horizontal line is painted.
    const int row = int((110 - std::trunc(110 / spacing) * spacing) / 2 + spacing);
    const int column = int((200 - std::trunc(200 / spacing) * spacing) / 2 + spacing);
    const int crossing = qRed(result.pixel(column, row));
    const int line = qRed(result.pixel(column + int(spacing / 2), row));
    QVERIFY2(crossing < line - 30 && line < 200, qPrintable(QString("%1 %2").arg(crossing).arg(line)));
}

// ---- pages ----

void TestLinePatterns::radialPageDefaultsAndSeed()
{
    const QImage photo = generatedPicture(80, 60, 2);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyRadialSpeedLines>(editor, "RadialSpeedLines");
    QVERIFY(page);
    // The first result is computed in the background. Waiting for an image comes first, then
    // pageSettled, so that no pending work changes the page under the checks that follow.
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->typeGroup()->buttons().size(), 5);
    QCOMPARE(page->typeGroup()->checkedId(), 2);
    QCOMPARE(page->typeGroup()->button(4)->text(), QStringLiteral("E"));
    for (CoSliderBox* box : {page->densityBox(), page->thicknessBox(), page->innerRadiusBox()}) {
        QCOMPARE(box->minimum(), 1.0);
        QCOMPARE(box->maximum(), 100.0);
    }
    QCOMPARE(page->densityBox()->value(), 50.0);
    QCOMPARE(page->thicknessBox()->value(), 30.0);
    QCOMPARE(page->innerRadiusBox()->value(), 50.0);
    QVERIFY(page->fillButton()->isTransparentEnabled());

    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.name(), QStringLiteral("RadialSpeedLines"));
    QCOMPARE(built.value("type").toString(), QStringLiteral("randomHigh"));
    QCOMPARE(built.value("seed").toInt(), page->seed());
    QCOMPARE(CoBrush(built.value("brush").toString()), CoBrush(QString()));
    QCOMPARE(built.value("pointparameters").toMap().value("centerpos").toPointF(), QPointF(0.5, 0.5));
    FilterRadialSpeedLinesWorker worker;
    // A fresh worker fed only with the built parameters has to give the page's picture exactly,
    // which proves that the action carries everything needed to redraw it, the seed included.
    QCOMPARE(page->resultImage(), run(worker, photo, built.parameters()));

    // Slider moves keep the seed; a type click, even on the checked button, and refresh take a new one.
    QSignalSpy sent(page->processor(), &FilterProcessor::processRequested);
    const int seed = page->seed();
    page->thicknessBox()->setValue(80);
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() >= 1, 10000);
    QVERIFY(pageSettled(page.get()));
    // One slider move may cause more than one request, so the last one is read, after the page has
    // settled.
    QCOMPARE(sentAt(sent, sent.count() - 1).value("seed").toInt(), seed);
    QCOMPARE(sentAt(sent, sent.count() - 1).value("thickness").toDouble(), 80.0);
    // Lets a little time pass, so that a seed that depends on the clock cannot come out equal to
    // the one before.
    QTest::qWait(2);
    page->typeGroup()->button(2)->click();
    QVERIFY(page->seed() != seed);
    // The macro evaluates the whole expression anew at each try, count included, so it looks at
    // the newest request each time and not at the one that was last when the wait began.
    QTRY_VERIFY_WITH_TIMEOUT(sentAt(sent, sent.count() - 1).value("seed").toInt() == page->seed(), 10000);
    QVERIFY(pageSettled(page.get()));
    const int clicked = page->seed();
    QTest::qWait(2);
    page->refreshButton()->click();
    QVERIFY(page->seed() != clicked);
    QTRY_VERIFY_WITH_TIMEOUT(sentAt(sent, sent.count() - 1).value("seed").toInt() == page->seed(), 10000);
    QVERIFY(pageSettled(page.get()));

    // Reset puts the sliders back, keeping type and seed.
    page->typeGroup()->button(0)->click();
    QVERIFY(pageSettled(page.get()));
    // Read after the type click, which itself takes a new seed; read any earlier, it would not
    // match the seed that reset has to keep.
    const int kept = page->seed();
    page->resetButton()->click();
    QCOMPARE(page->thicknessBox()->value(), 30.0);
    QCOMPARE(page->typeGroup()->checkedId(), 0);
    QCOMPARE(page->seed(), kept);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
    QVERIFY(page->resultImage().isNull());
}

void TestLinePatterns::radialPageRestoresStoredAction()
{
    const QImage photo = generatedPicture(90, 70, 4);
    const CoBrush red(QColor(255, 0, 0), QString(), 200);
    const QVariantMap stored{{"seed", 4242}, {"type", "stars"}, {"density", 70.0}, {"thickness", 90.0},
                             {"innerRadius", 20.0}, {"brush", red.toString()},
                             {"pointparameters", QVariantMap{{"centerpos", QPointF(0.25, 0.75)}}}};
    // Opens the same stored action in two separate editors, so that nothing left over in a page
    // can be the reason why the pictures agree.
    for (int open = 0; open < 2; ++open) {
        PageEditor editor(photo);
        auto page = openShownPage<EditorPropertyRadialSpeedLines>(editor, "RadialSpeedLines",
                                                                 ActionProperty("RadialSpeedLines", stored));
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        QCOMPARE(page->seed(), 4242);
        QCOMPARE(page->typeGroup()->checkedId(), 4);
        QCOMPARE(page->densityBox()->value(), 70.0);
        QCOMPARE(page->thicknessBox()->value(), 90.0);
        QCOMPARE(page->innerRadiusBox()->value(), 20.0);
        // The expected brush also goes through its text form, as the stored one did, so anything
        // the text rounds is rounded on both sides.
        QCOMPARE(page->fillButton()->brush(), CoBrush(red.toString()));
        const QPointF c = page->buildActionProperty(false).value("pointparameters").toMap().value("centerpos").toPointF();
        // The centre may shift slightly on its way through the page: 0.02 is a little more than
        // one pixel of this photo, as 1/70 is about 0.014. For the same reason the picture below
        // is compared with the page's own parameters and not with the stored map.
        QVERIFY2(std::abs(c.x() - 0.25) < 0.02 && std::abs(c.y() - 0.75) < 0.02,
                 qPrintable(QString("%1 %2").arg(c.x()).arg(c.y())));
        // The same seed draws the same picture each time the step is opened.
        FilterRadialSpeedLinesWorker worker;
        QCOMPARE(page->resultImage(), run(worker, photo, page->buildActionProperty(false).parameters()));
        page->deactivate();
    }
    // A name not in the list selects the last type; values out of range are kept in it.
    PageEditor editor(photo);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // "Uniform" differs from a known name only in its capital letter, so names are matched by
    // case. Expected from the rest: density 1e9 becomes 100, the text thickness becomes the
    // minimum 1, the seed stops at the largest int, and the centre (NaN, 5) becomes (0, 1).
    const QVariantMap odd{{"type", "Uniform"}, {"density", 1e9}, {"thickness", "junk"}, {"seed", 1e20},
                          {"pointparameters", QVariantMap{{"centerpos", QPointF(nan, 5)}}}};
    auto page = openShownPage<EditorPropertyRadialSpeedLines>(editor, "RadialSpeedLines",
                                                             ActionProperty("RadialSpeedLines", odd));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->typeGroup()->checkedId(), 4);
    QCOMPARE(page->densityBox()->value(), 100.0);
    QCOMPARE(page->thicknessBox()->value(), 1.0);
    QCOMPARE(page->seed(), 2147483647);
    QCOMPARE(page->buildActionProperty(false).value("pointparameters").toMap().value("centerpos").toPointF(),
             QPointF(0, 1));
    page->deactivate();
}

void TestLinePatterns::radialPageApplyReplays()
{
    const QImage photo = generatedPicture(64, 48, 5);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyRadialSpeedLines>(editor, "RadialSpeedLines");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    // Applying also runs in the background; the new step has to be in the history before it can be
    // read at index 1.
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("RadialSpeedLines"));
    QVERIFY(recorded.contains("seed"));
    // The image may follow the history entry later, so the test waits for it to change before
    // comparing. The replay then has to give the same pixels, which for this filter only works
    // because the seed was recorded.
    QTRY_VERIFY_WITH_TIMEOUT(editor.area->currentImage() != photo, 10000);
    QCOMPARE(replayThroughMacroTable(recorded, photo), editor.area->currentImage());
}

void TestLinePatterns::fillIsSharedByTheLinePages()
{
    const QImage photo = generatedPicture(50, 40, 6);
    const CoBrush blue(QColor(0, 0, 255), QString(), 180);
    {
        PageEditor editor(photo);
        auto page = openShownPage<EditorPropertyRadialSpeedLines>(editor, "RadialSpeedLines");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        page->fillButton()->setBrush(blue);
        page->deactivate();
    }
    QCOMPARE(CoBrush(CoConfigStore::stringValue(FillKey)), CoBrush(blue.toString()));
    for (const char* action : {"Concentric", "Lines"}) {
        PageEditor editor(photo);
        // The two pages have different classes, so the loop creates them by action name and holds
        // them by their base type. The steps are then done by hand: the property is set first, the
        // widgets are shown, and activate() comes last.
        std::unique_ptr<EditorPropertyWidget> page(EditorPropertyFactory::create(action, editor.area, editor.area));
        page->setDefinedProperty(ActionProperty());
        editor.host.show();
        page->show();
        page->activate();
        // Found in the widget tree by its type, as the page is held here only through the base
        // class.
        auto* fill = page->findChild<CoBrushButton*>();
        QVERIFY(fill);
        QCOMPARE(fill->brush(), CoBrush(blue.toString()));
        QVERIFY(QTest::qWaitFor([&] { return !page->previewResultImage().isNull(); }, 10000));
        QVERIFY(pageSettled(page.get()));
        QCOMPARE(CoBrush(page->buildActionProperty(false).value("brush").toString()), CoBrush(blue.toString()));
        page->deactivate();
    }
}

void TestLinePatterns::concentricPageRestoresStoredAction()
{
    const QImage photo = generatedPicture(80, 60, 7);
    {
        PageEditor editor(photo);
        auto page = openShownPage<EditorPropertyConcentric>(editor, "Concentric");
        QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
        QVERIFY(pageSettled(page.get()));
        QCOMPARE(page->typeGroup()->checkedId(), 0);
        QCOMPARE(page->densityBox()->value(), 50.0);
        QCOMPARE(page->thicknessBox()->value(), 5.0);
        QCOMPARE(page->innerRadiusBox()->value(), 30.0);
        QCOMPARE(page->outerRadiusBox()->value(), 100.0);
        QCOMPARE(page->patternBox()->currentIndex(), 0);
        const ActionProperty built = page->buildActionProperty(false);
        QCOMPARE(built.value("type").toString(), QStringLiteral("circle"));
        QCOMPARE(built.value("pattern").toString(), QString());
        FilterConcentricWorker worker;
        QCOMPARE(page->resultImage(), run(worker, photo, built.parameters()));
        page->thicknessBox()->setValue(60);
        page->resetButton()->click();
        QCOMPARE(page->thicknessBox()->value(), 5.0);
        QVERIFY(pageSettled(page.get()));
        page->deactivate();
    }
    const QVariantMap stored{{"type", "squareRotate90"}, {"density", 20.0}, {"thickness", 40.0},
                             {"innerRadius", 10.0}, {"outerRadius", 60.0}, {"pattern", "2:2:1:2"},
                             {"pointparameters", QVariantMap{{"centerpos", QPointF(0.5, 0.5)}}}};
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyConcentric>(editor, "Concentric", ActionProperty("Concentric", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->typeGroup()->checkedId(), 3);
    QCOMPARE(page->outerRadiusBox()->value(), 60.0);
    QCOMPARE(page->patternBox()->currentData().toString(), QStringLiteral("2:2:1:2"));
    FilterConcentricWorker worker;
    QCOMPARE(page->resultImage(), run(worker, photo, page->buildActionProperty(false).parameters()));
    page->deactivate();

    // A pattern the box does not offer leaves it on its current item.
    QVariantMap odd = stored;
    odd.insert("pattern", "9:9");
    odd.insert("type", "hexagon");
    page->setDefinedProperty(ActionProperty("Concentric", odd));
    page->activate();
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->patternBox()->currentData().toString(), QStringLiteral("2:2:1:2"));
    QCOMPARE(page->typeGroup()->checkedId(), 4);
    page->deactivate();
}

void TestLinePatterns::linesPageAngleVisibilityAndReset()
{
    const QImage photo = generatedPicture(70, 50, 8);
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLines>(editor, "Lines");
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->typeGroup()->buttons().size(), 6);
    QCOMPARE(page->typeGroup()->checkedId(), 3);
    QCOMPARE(page->densityBox()->value(), 50.0);
    QCOMPARE(page->thicknessBox()->value(), 5.0);
    QCOMPARE(page->angleBox()->value(), 30.0);
    QCOMPARE(page->angleBox()->minimum(), -90.0);
    QCOMPARE(page->angleBox()->maximum(), 90.0);
    QCOMPARE(page->capBox()->currentData().toString(), QStringLiteral("square"));
    QVERIFY(page->angleBox()->isVisibleTo(page.get()));
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(built.value("type").toString(), QStringLiteral("backslash"));
    QCOMPARE(built.value("cap").toString(), QStringLiteral("square"));
    FilterLinesWorker worker;
    QCOMPARE(page->resultImage(), run(worker, photo, built.parameters()));

    QSignalSpy sent(page->processor(), &FilterProcessor::processRequested);
    for (int type = 0; type < 6; ++type) {
        page->typeGroup()->button(type)->click();
        // isVisibleTo asks whether the box would show if the page did, so the answer does not
        // depend on the window being on screen. The angle box belongs to types 3 to 5; 0 to 2 hide
        // it.
        QCOMPARE(page->angleBox()->isVisibleTo(page.get()), type > 2);
    }
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() >= 1, 10000);
    QVERIFY(pageSettled(page.get()));
    // Hidden or not, the angle goes into the action.
    page->typeGroup()->button(0)->click();
    QCOMPARE(page->buildActionProperty(false).value("angle").toDouble(), 30.0);
    // The angle is changed while its box is hidden, to show that reset reaches it anyway. Reset
    // covers the sliders only: the cap stays "round", and type 0 stays selected, which is why the
    // angle box is still hidden afterwards.
    page->angleBox()->setValue(-60);
    page->thicknessBox()->setValue(70);
    page->capBox()->setCurrentIndex(page->capBox()->findData("round"));
    page->resetButton()->click();
    QCOMPARE(page->angleBox()->value(), 30.0);
    QCOMPARE(page->thicknessBox()->value(), 5.0);
    QCOMPARE(page->capBox()->currentData().toString(), QStringLiteral("round"));
    QVERIFY(!page->angleBox()->isVisibleTo(page.get()));
    QVERIFY(pageSettled(page.get()));
    // The changes above can send several requests; the last one has to carry the thickness after
    // the reset, not the 70 set just before.
    QTRY_COMPARE_WITH_TIMEOUT(sentAt(sent, sent.count() - 1).value("thickness").toDouble(), 5.0, 10000);
    QVERIFY(pageSettled(page.get()));
    page->deactivate();
}

void TestLinePatterns::linesPageRestoresStoredAction()
{
    const QImage photo = generatedPicture(70, 50, 9);
    // The stored type hides the angle box, yet its -45 has to be restored, so that it is still
    // there when a slanted type is chosen. No brush is stored, so the page falls back on the
    // shared fill, which init() has reset.
    const QVariantMap stored{{"type", "grid"}, {"density", 80.0}, {"thickness", 12.0}, {"angle", -45.0},
                             {"pattern", "4:2"}, {"cap", "round"}};
    PageEditor editor(photo);
    auto page = openShownPage<EditorPropertyLines>(editor, "Lines", ActionProperty("Lines", stored));
    QTRY_VERIFY_WITH_TIMEOUT(!page->resultImage().isNull(), 10000);
    QVERIFY(pageSettled(page.get()));
    QCOMPARE(page->typeGroup()->checkedId(), 2);
    QCOMPARE(page->densityBox()->value(), 80.0);
    QCOMPARE(page->thicknessBox()->value(), 12.0);
    QCOMPARE(page->angleBox()->value(), -45.0);
    QVERIFY(!page->angleBox()->isVisibleTo(page.get()));
    QCOMPARE(page->patternBox()->currentData().toString(), QStringLiteral("4:2"));
    QCOMPARE(page->capBox()->currentData().toString(), QStringLiteral("round"));
    const ActionProperty built = page->buildActionProperty(false);
    QCOMPARE(CoBrush(built.value("brush").toString()), CoBrush(QString()));
    FilterLinesWorker worker;
    QCOMPARE(page->resultImage(), run(worker, photo, built.parameters()));
    page->applyButton()->click();
    HistoryManager* history = editor.area->historyManager();
    QTRY_COMPARE_WITH_TIMEOUT(history->count(), 2, 10000);
    const ActionProperty recorded = history->actionList(false).at(1);
    QCOMPARE(recorded.name(), QStringLiteral("Lines"));
    QTRY_VERIFY_WITH_TIMEOUT(editor.area->currentImage() != photo, 10000);
    QCOMPARE(replayThroughMacroTable(recorded, photo), editor.area->currentImage());
}

// Supplies main() with an application object, which the widgets need. The generated moc source is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLinePatterns)
#include "tst_linepatterns.moc"
