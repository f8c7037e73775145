/*
 * Checks the Lightbeam filter twice: as a bare worker on flat photos, and through its editor page
 * and drag item. The worker tests build a parameter map with spotlight(), render it with run() and
 * compare single pixels or the geometry map. The page tests open an OpenPage, wait for settled(),
 * send mouse events in item coordinates, whose origin is the photo's middle, and then read the
 * item, the requests sent or the result image. Replaying through the macro table ties both halves
 * together, as it must give the same image as either. The theme loaded in initTestCase() has to be
 * in place for the mouse tests.
 */
#include "PropertyPageSupport.h"
#include "TestSupport.h"

#include "common/graphics/GraphicsView.h"
#include "common/graphics/HandlePixmap.h"
#include "common/shell/Resources.h"
#include "common/shell/Themes.h"
#include "common/pickers/CoColorButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/light/EditorLightSelectItem.h"
#include "editor/light/EditorPropertyLightbeam.h"
#include "editor/light/FilterLightbeamWorker.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QSet>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QRgb kGrey = qRgb(200, 200, 200);

// Both points are fractions of the photo's width and height, and the radius is a fraction of the
// width on these landscape photos: 0.2 on a 200-pixel photo is 40 pixels.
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
    // Changes replace whole entries and do not merge into them, so a changed "pointparameters" has
    // to bring centre, header and radius together. An invalid QVariant replaces the default too,
    // which is how a missing value is imitated.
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
    // Locals are destroyed in reverse order, so the controller goes before the worker. Clearing
    // the pointer leaves the worker without a stale controller in between.
    worker.setController(nullptr);
    return result;
}

// Each channel is compared on its own, alpha included, because blending in 8 bits can be off by a
// rounding step. With the default tolerance 200 against 198 passes and 200 against 197 fails.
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
    // Turns the offset back by the angle, so that u runs along the axis of length a and v across
    // it. In the long ellipse test the header (100, 300) lies (-6400, 0) from the centre (6500,
    // 300); at angle pi that gives u = 6400 and v near 0, and with a = 6400 the level is 1.
    const double u = d.x() * std::cos(angle) + d.y() * std::sin(angle);
    const double v = -d.x() * std::sin(angle) + d.y() * std::cos(angle);
    return u * u / (a * a) + v * v / (b * b);
}

// The page over a real editor, shown and active, once its first previews have come back.
struct OpenPage {
    PageEditor editor;
    std::unique_ptr<EditorPropertyLightbeam> page;

    explicit OpenPage(const QImage& photo, const ActionProperty& stored = ActionProperty())
        : editor(photo)
    {
        page = openShownPage<EditorPropertyLightbeam>(editor, "Lightbeam", stored);
    }
    // A missing page reads as not settled, because the null test stops the calls behind it. Tests
    // check this before they go on, as a late preview could change the image or add a request in
    // the middle of a check.
    bool settled() { return page && pageSettled(page.get()) && !page->isProcessing(); }
    EditorLightSelectItem* item() const { return page->lightItem(); }

    // A scene mouse event at a point in the item's (image) coordinates; whether it was taken.
    bool send(QEvent::Type type, const QPointF& itemPos, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QGraphicsSceneMouseEvent event(type);
        event.setScenePos(item()->mapToScene(itemPos));
        event.setButton(button);
        event.setButtons(buttons);
        // Qt creates events as accepted. Without this, a handler that left the event alone would
        // still look as if it had taken it.
        event.ignore();
        page->onSceneMouseEvent(&event);
        return event.isAccepted();
    }
    // Plays press, two moves and release as a real mouse would: a move names no button of its own
    // but carries the held one, and the release reports none held. The stop halfway means that
    // limits are applied more than once on the way. A failed QVERIFY leaves just this method; the
    // calling test goes on, already marked as failed.
    void drag(const QPointF& from, const QPointF& to, Qt::MouseButton button)
    {
        QVERIFY(send(QEvent::GraphicsSceneMousePress, from, button, button));
        QVERIFY(send(QEvent::GraphicsSceneMouseMove, (from + to) / 2, Qt::NoButton, button));
        QVERIFY(send(QEvent::GraphicsSceneMouseMove, to, Qt::NoButton, button));
        QVERIFY(send(QEvent::GraphicsSceneMouseRelease, to, button, Qt::NoButton));
    }
};

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

} // namespace

class TestSpotlight : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ActionProperty::registerMetaType();
        // The handles' grab areas are the theme's handle images.
        QVERIFY(registerResourceBundle(TestSupport::buildDir() + QStringLiteral("/bin/resources/resource.rsc")));
        // The bundle has to be registered before the theme is chosen, so that the theme's images
        // can be found. The check on handle 0 ends the run here if they are missing, since the
        // mouse tests would then fail for want of anything to grab.
        selectTheme(QStringLiteral("basic"));
        QVERIFY(!graphicsHandlePixmap(0).pixmap.isNull());
    }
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

    void pageDefaults();
    void pageDrags_data();
    void pageDrags();
    void pageHandlesKeepScreenSize_data();
    void pageHandlesKeepScreenSize();
    void pageRestoresStoredStep();
    void pageBadStoredStep();
    void pageControlsAskForPreview();
    void pageApplies();
    void pageDeactivateRemovesItem();
    void pageShowsGeometryBriefly();
    void paintKeepsScreenSize_data();
    void paintKeepsScreenSize();
};

void TestSpotlight::pixels_data()
{
    QTest::addColumn<QVariantMap>("changes");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRgb>("expected");
    // Outside: black at alpha 204 over 200 leaves 200 · 51/255.
    QTest::newRow("defaults darken outside to 20 percent") << QVariantMap() << QPoint(2, 2) << qRgb(40, 40, 40);
    QTest::newRow("defaults leave the core") << QVariantMap() << QPoint(100, 50) << kGrey;
    // The outside darkness has alpha 255 · (100 - ambient) / 100: 204 at the default 20, 0 at 100
    // and 255 at 0.
    QTest::newRow("ambient 100 darkens nothing") << QVariantMap{{"ambient", 100.0}} << QPoint(2, 2) << kGrey;
    QTest::newRow("ambient 0 is black outside") << QVariantMap{{"ambient", 0.0}} << QPoint(2, 2) << qRgb(0, 0, 0);
    // Diffuse 0 darkens the core as much as outside.
    QTest::newRow("diffuse 0 darkens the core") << QVariantMap{{"diffuse", 0.0}} << QPoint(100, 50)
                                                << qRgb(40, 40, 40);
    // Multiply by red at alpha 76: red stays, green and blue keep 179/255.
    QTest::newRow("red ambient tints the pool") << QVariantMap{{"ambientColor", 0xffff0000u}} << QPoint(100, 50)
                                                << qRgb(200, 140, 140);
    // Just the red, green and blue of the stored colour count: with alpha 0 the tint is as strong
    // as in the row above.
    QTest::newRow("ambient colour alpha is ignored") << QVariantMap{{"ambientColor", 0x00ff0000u}}
                                                     << QPoint(100, 50) << qRgb(200, 140, 140);
    // An invalid QVariant converts to 0, which is black, so the multiply at alpha 76 lowers all
    // three channels: 200 · 179/255 is about 140.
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
    // The header (0.5, 0.45) is (100, 45) in pixels, 5 away from the centre and so well inside the
    // radius of 40. The outline is then a circle with a = b = 40 instead of an ellipse reaching
    // for the header.
    const QVariantMap g = FilterLightbeamWorker::lightbeamGeometry(QSize(200, 100), spotlight());
    QCOMPARE(g.value("center").toPointF(), QPointF(100, 50));
    QCOMPARE(g.value("a").toDouble(), 40.0);
    QCOMPARE(g.value("b").toDouble(), 40.0);
    // The header moves onto the circle; the foci meet in the centre.
    QCOMPARE(g.value("header").toPointF(), QPointF(100, 10));
    QCOMPARE(g.value("f1").toPointF(), QPointF(100, 50));
    QCOMPARE(g.value("f2").toPointF(), QPointF(100, 50));
    // Pad 75 gives (0.69 + 0.08) · 40 = 30.8 pixels.
    QCOMPARE(g.value("padlength").toDouble(), (75 * 0.0092 + 0.08) * 40);

    // A pixel just inside the circle's edge is darkened less than one outside it.
    const QImage out = run(filledPhoto(QSize(200, 100), kGrey), spotlight());
    // The distance from the centre decides: (100, 75) is 25 away and partly dark, while (100, 92)
    // is 42 away, past the edge, and has the full outside value of 40. The last check pins the
    // direction of the fall-off, 10 pixels out being brighter than 30.
    QVERIFY(qRed(out.pixel(100, 75)) > 40);
    QVERIFY(qRed(out.pixel(100, 75)) < 200);
    QCOMPARE(qRed(out.pixel(100, 92)), 40);
    QVERIFY(qRed(out.pixel(100, 60)) > qRed(out.pixel(100, 80)));
}

void TestSpotlight::longEllipseEndsAtHeader()
{
    // On 1000 x 600: centre (500, 300), header (100, 300), half-width 100.
    const QVariantMap params = spotlight({{"pointparameters", points({0.5, 0.5}, {0.1, 0.5}, 0.1)}});
    // The header is 400 pixels from the page's centre, far beyond the radius of 100, so a long
    // ellipse results. Its own centre is not the page's: the header is one end of the long axis,
    // and 100 + 6400 puts the middle at x = 6500.
    const QVariantMap g = FilterLightbeamWorker::lightbeamGeometry(QSize(1000, 600), params);
    QCOMPARE(g.value("header").toPointF(), QPointF(100, 300));
    QCOMPARE(g.value("a").toDouble(), 6400.0);
    QCOMPARE(g.value("center").toPointF(), QPointF(6500, 300));
    QVERIFY(std::abs(ellipseLevel(g, QPointF(100, 300)) - 1) < 1e-9);
    // Exactly 2r wide at the page's centre point.
    QVERIFY(std::abs(ellipseLevel(g, QPointF(500, 200)) - 1) < 1e-9);
    // The outline passes 100 pixels above and below the page's centre, but b is not 100, because
    // that point is far from the ellipse's middle. For (500, 200), 6000² / 6400² is about 0.879,
    // which leaves 0.121 for 100² / b², so b is about 287.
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
    // The mask goes in at the photo's size and must come back at the layer's, so
    // renderLightbeamShade() has to replace the picture it is given, not just paint into it. The
    // layer is still null at this point.
    QImage mask(source.size(), QImage::Format_Alpha8);
    const double s = worker.renderLightbeamShade(source, params, &layer, &mask, 0, 100);
    QCOMPARE(s, 7.8125);
    QCOMPARE(layer.size(), QSize(1026, 516));
    QCOMPARE(mask.size(), QSize(1026, 516));
    const QImage out = worker.process(source, params, 0, 100);
    worker.setController(nullptr);
    // The photo's corner is dark, the header's side of the pool lit.
    QVERIFY2(near(out.pixel(10, 10), qRgb(40, 40, 40)), qPrintable(rgbText(out.pixel(10, 10))));
    // This pixel lies 200 pixels from the page's centre towards the header at (400, 1000). The
    // wider tolerance of 4 leaves room for scaling the small shade back up.
    QVERIFY2(near(out.pixel(1800, 1000), kGrey, 4), qPrintable(rgbText(out.pixel(1800, 1000))));
}

void TestSpotlight::shininessWashStaysInPool()
{
    // A dark photo leaves room upwards: the wash adds light, and on a grey of 200 adding 76 would
    // run into the limit of 255.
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
    // True where the geometry collapses and no pool can be drawn; false where the result merely
    // has to exist and keep the photo's size.
    QTest::addColumn<bool>("uniform");
    // The invalid value is a marker: badParameters() answers it by dropping the whole map, not
    // just this entry.
    QTest::newRow("empty map") << QVariantMap{{"pointparameters", QVariant()}} << true;
    QTest::newRow("radius 0") << QVariantMap{{"pointparameters", points({0.5, 0.5}, {0.1, 0.1}, 0)}} << true;
    QTest::newRow("header on centre") << QVariantMap{{"pointparameters", points({0.5, 0.5}, {0.5, 0.5}, 0.2)}}
                                      << true;
    QTest::newRow("nan radius") << QVariantMap{{"pointparameters", points({0.5, 0.5}, {0.1, 0.1}, nan)}} << true;
    // Infinity and NaN are mixed with 1e300, which passes a test for finite numbers but overflows
    // once it is squared.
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
    // Comparing with the corner instead of a fixed colour lets one check serve both the empty map
    // and the rows that keep the default ambient of 20.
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
    // Guards the comparison above: if both ways returned the photo untouched, they would agree as
    // well.
    QVERIFY(replayed != photo);
}

void TestSpotlight::pageDefaults()
{
    const QImage photo = filledPhoto(QSize(1000, 600), kGrey);
    OpenPage open(photo);
    QVERIFY(open.page);
    QVERIFY(open.settled());
    EditorPropertyLightbeam* page = open.page.get();
    QCOMPARE(page->featherBox()->value(), 75.0);
    QCOMPARE(page->diffuseBox()->value(), 100.0);
    // The diffuse box is hidden but keeps its value, and that value is still sent with the step,
    // as the check on "diffuse" below shows.
    QVERIFY(page->diffuseBox()->isHidden());
    QCOMPARE(page->ambientBox()->value(), 20.0);
    QCOMPARE(page->specularBox()->value(), 0.0);
    QCOMPARE(page->shininessBox()->value(), 0.0);
    QCOMPARE(page->ambientColorButton()->color(), QColor(Qt::white));
    QCOMPARE(page->specularColorButton()->color(), QColor(Qt::white));
    QVERIFY(!page->ambientColorButton()->isAlphaEnabled());
    QVERIFY(page->compareButton() && !page->splitToggle());
    QVERIFY(open.item()->scene());
    QVERIFY(open.item()->handlesVisible());

    // The geometry laid out on 1000 x 600.
    QCOMPARE(open.item()->centre(), QPointF(0, 0));
    // Item coordinates start in the photo's middle, so the header fraction (0.3, 0.3) becomes (300
    // - 500, 180 - 300).
    QCOMPARE(open.item()->header(), QPointF(-200, -120));
    const ActionProperty sent = page->buildActionProperty(false);
    QCOMPARE(sent.name(), QStringLiteral("Lightbeam"));
    QCOMPARE(sent.text(), QStringLiteral("filter/spotlight"));
    QCOMPARE(int(sent.value("pad").userType()), int(QMetaType::Double));
    QCOMPARE(sent.value("diffuse").toDouble(), 100.0);
    QCOMPARE(sent.value("ambientColor").toUInt(), 0xffffffffu);
    QCOMPARE(sent.value("specularColor").toUInt(), 0xffffffffu);
    const QVariantMap points = sent.value("pointparameters").toMap();
    QCOMPARE(points.value("centerpos").toPointF(), QPointF(0.5, 0.5));
    QCOMPARE(points.value("headerpos").toPointF(), QPointF(0.3, 0.3));
    // The default half-width is two thirds of the distance from centre to header: hypot(200, 120)
    // is 233.24, two thirds of it 155.49, and over the width of 1000 that is about 0.1555.
    QVERIFY(std::abs(points.value("radius").toDouble() - 0.15547) < 1e-4);

    // The preview is what the stored step replays to.
    QCOMPARE(page->resultImage(), replayThroughMacroTable(sent, photo));
    QVERIFY(page->resultImage() != photo);
}

void TestSpotlight::pageDrags_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<int>("button");
    QTest::addColumn<QPointF>("centre");
    QTest::addColumn<QPointF>("header");
    QTest::addColumn<double>("halfWidth");
    const double w = 2.0 / 3.0 * std::hypot(200.0, 120.0);
    // The side follows the pointer's distance from the centre, here about 215.4, although the
    // pointer is no longer square to the axis when the drag ends.
    const double side = std::hypot(80.0, 200.0);
    QTest::newRow("left click on the photo places the header, the width stays")
            << QPointF(300, 200) << QPointF(300, 200) << int(Qt::LeftButton) << QPointF(0, 0) << QPointF(300, 200)
            << w;
    // The limits are 1.5 · 500 = 750 across and 1.5 · 300 = 450 down, applied to each coordinate
    // on its own.
    QTest::newRow("header drag stops at 1.5 times the photo")
            << QPointF(-200, -120) << QPointF(-2000, 2000) << int(Qt::LeftButton) << QPointF(0, 0)
            << QPointF(-750, 450) << w;
    QTest::newRow("centre drag stays in the photo")
            << QPointF(0, 0) << QPointF(-900, 40) << int(Qt::LeftButton) << QPointF(-500, 40) << QPointF(-200, -120)
            << w;
    // The pointer travels 1000, but the centre can take just 500 of it. The header takes the same
    // 500, from -200 to 300, so the shape survives at the edge.
    QTest::newRow("right drag moves all, the centre stops at the edge")
            << QPointF(100, 100) << QPointF(1100, 100) << int(Qt::RightButton) << QPointF(500, 0)
            << QPointF(300, -120) << w;
    QTest::newRow("move handle drags all") << QPointF(-100, -60) << QPointF(-50, -10) << int(Qt::LeftButton)
                                           << QPointF(50, 50) << QPointF(-150, -70) << w;
    // The start is a side point: (-80, 133.33) is square to the axis, as 80 · 200 - 133.33 · 120
    // is 0, and it lies 155.49 from the centre.
    QTest::newRow("side drag changes only the width")
            << QPointF(-80, 400.0 / 3) << QPointF(-80, 200) << int(Qt::LeftButton) << QPointF(0, 0)
            << QPointF(-200, -120) << side;
}

void TestSpotlight::pageDrags()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(int, button);
    QFETCH(QPointF, centre);
    QFETCH(QPointF, header);
    QFETCH(double, halfWidth);
    OpenPage open(filledPhoto(QSize(1000, 600), kGrey));
    QVERIFY(open.settled());
    // Attached after settling, so that the signals and requests of opening the page are not
    // counted.
    QSignalSpy changes(open.item(), &EditorLightSelectItem::changed);
    QSignalSpy requests(open.page->processor(), &FilterProcessor::processRequested);
    open.drag(from, to, Qt::MouseButton(button));
    QVERIFY(!changes.isEmpty());
    EditorLightSelectItem* item = open.item();
    QVERIFY2(distance(item->centre(), centre) < 1e-6, qPrintable(QString("%1 %2").arg(item->centre().x()).arg(item->centre().y())));
    QVERIFY2(distance(item->header(), header) < 1e-6, qPrintable(QString("%1 %2").arg(item->header().x()).arg(item->header().y())));
    QVERIFY(std::abs(distance(item->left(), item->centre()) - halfWidth) < 1e-6);
    QVERIFY(std::abs(distance(item->right(), item->centre()) - halfWidth) < 1e-6);
    // The sides stand across the axis.
    QVERIFY(std::abs(dot(item->left() - item->centre(), item->header() - item->centre())) < 1e-6);
    QCOMPARE(item->dragMode(), 0);
    // The last preview renders the final geometry.
    QVERIFY(QTest::qWaitFor(
            [&]() {
                return !requests.isEmpty() &&
                       sentAt(requests, requests.count() - 1).value("pointparameters").toMap() ==
                               item->pointParameters();
            },
            10000));
    QVERIFY(std::abs(item->pointParameters().value("radius").toDouble() - halfWidth / 1000) < 1e-9);
}

void TestSpotlight::pageHandlesKeepScreenSize_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("zoom 0.25") << 0.25;
    QTest::newRow("zoom 1") << 1.0;
    QTest::newRow("zoom 4") << 4.0;
}

void TestSpotlight::pageHandlesKeepScreenSize()
{
    QFETCH(double, zoom);
    OpenPage open(filledPhoto(QSize(1000, 600), kGrey));
    QVERIFY(open.settled());
    GraphicsView* view = open.page->graphicsView();
    // Widened first so that neither 0.25 nor 4 is cut off. The check after setZoom() makes sure
    // the view really has the zoom by which the offsets below are divided.
    view->setZoomRange(0.01, 100);
    view->setZoom(zoom);
    QCOMPARE(view->zoom(), zoom);
    // Three screen pixels off the header is still the header; far off it is a new header.
    const QPointF near = QPointF(-200, -120) + QPointF(3, 3) / zoom;
    // Three screen pixels are 12 image pixels at zoom 0.25 and 0.75 at zoom 4. The press may only
    // grab the header: it stays at exactly (-200, -120) and does not jump to the pointer.
    QVERIFY(open.send(QEvent::GraphicsSceneMousePress, near, Qt::LeftButton, Qt::LeftButton));
    QCOMPARE(open.item()->dragMode(), int(EditorLightSelectItem::DragHeader));
    QCOMPARE(open.item()->header(), QPointF(-200, -120));
    open.send(QEvent::GraphicsSceneMouseRelease, near, Qt::LeftButton, Qt::NoButton);
    const QPointF far = QPointF(-200, -120) + QPointF(60, 60) / zoom;
    // Sixty screen pixels miss the handle. At zoom 1 the press lands on (-140, -60), and the
    // header is there at once, before any move.
    open.send(QEvent::GraphicsSceneMousePress, far, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(open.item()->header(), far);
    open.send(QEvent::GraphicsSceneMouseRelease, far, Qt::LeftButton, Qt::NoButton);
}

void TestSpotlight::pageRestoresStoredStep()
{
    // Each value differs from its default, so one that was not restored would show. The side
    // points are not square to the axis and must still be taken as they stand.
    const QVariantMap stored{{"pad", 30.0},
                             {"diffuse", 40.0},
                             {"specular", 60.0},
                             {"shininess", 10.0},
                             {"ambient", 55.0},
                             {"ambientColor", 0xff102030u},
                             {"specularColor", 0xffa0b0c0u},
                             {"pointparameters", QVariantMap{{"centerpos", QPointF(0.25, 0.75)},
                                                             {"headerpos", QPointF(0.1, 0.2)},
                                                             {"leftpos", QPointF(0.2, 0.7)},
                                                             {"rightpos", QPointF(0.3, 0.8)},
                                                             {"radius", 0.5}}}};
    OpenPage open(filledPhoto(QSize(1000, 600), kGrey), ActionProperty("Lightbeam", stored));
    QVERIFY(open.settled());
    EditorPropertyLightbeam* page = open.page.get();
    QCOMPARE(page->featherBox()->value(), 30.0);
    QCOMPARE(page->diffuseBox()->value(), 40.0);
    QCOMPARE(page->ambientColorButton()->color(), QColor(0x10, 0x20, 0x30));
    EditorLightSelectItem* item = open.item();
    QCOMPARE(item->centre(), QPointF(-250, 150));
    QCOMPARE(item->header(), QPointF(-400, -180));
    QCOMPARE(item->left(), QPointF(-300, 120));
    QCOMPARE(item->right(), QPointF(-200, 180));
    const ActionProperty sent = page->buildActionProperty(false);
    for (const char* key : {"pad", "diffuse", "specular", "shininess", "ambient", "ambientColor", "specularColor"})
        QCOMPARE(sent.value(key).toDouble(), stored.value(key).toDouble());
    // "radius" follows the left point, not the stored number.
    QVERIFY(std::abs(sent.value("pointparameters").toMap().value("radius").toDouble() - std::hypot(50.0, 30.0) / 1000) <
            1e-9);
}

void TestSpotlight::pageBadStoredStep()
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // One step combines NaN, values beyond either limit, a wrong type and absent entries. NaN ends
    // up as 0, 1e300 as the upper limit 100, -5 as the lower limit 0 and the text as black.
    const QVariantMap stored{{"pad", nan},
                             {"diffuse", 1e300},
                             {"ambient", -5.0},
                             {"ambientColor", QStringLiteral("not a colour")},
                             {"pointparameters", QVariantMap{{"headerpos", QPointF(nan, 1e300)}}}};
    OpenPage open(filledPhoto(QSize(200, 100), kGrey), ActionProperty("Lightbeam", stored));
    QVERIFY(open.settled());
    EditorPropertyLightbeam* page = open.page.get();
    QCOMPARE(page->featherBox()->value(), 0.0);
    QCOMPARE(page->diffuseBox()->value(), 100.0);
    QCOMPARE(page->ambientBox()->value(), 0.0);
    QCOMPARE(page->ambientColorButton()->color(), QColor(Qt::black));
    // Missing points read as the photo's top-left corner.
    QCOMPARE(open.item()->centre(), QPointF(-100, -50));
    QVERIFY(std::isfinite(open.item()->header().x()) && std::isfinite(open.item()->header().y()));
    QCOMPARE(page->resultImage().size(), QSize(200, 100));
}

void TestSpotlight::pageControlsAskForPreview()
{
    OpenPage open(filledPhoto(QSize(200, 100), kGrey));
    QVERIFY(open.settled());
    EditorPropertyLightbeam* page = open.page.get();
    QSignalSpy requests(page->processor(), &FilterProcessor::processRequested);
    // Ambient 100 also takes the outside darkness away, which leaves the tint as the sole change
    // to the corner pixel checked at the end.
    page->ambientBox()->setValue(100);
    QVERIFY(open.settled());
    QVERIFY(!requests.isEmpty());
    QCOMPARE(sentAt(requests, requests.count() - 1).value("ambient").toDouble(), 100.0);
    requests.clear();
    page->ambientColorButton()->setColor(QColor(255, 0, 0));
    // Emitting the signal here exercises the page's connection to it, whether or not setColor()
    // sends one itself.
    emit page->ambientColorButton()->colorChanged(QColor(255, 0, 0));
    QVERIFY(open.settled());
    QVERIFY(!requests.isEmpty());
    QCOMPARE(sentAt(requests, requests.count() - 1).value("ambientColor").toUInt(), 0xffff0000u);
    // Tinted and not darkened: the corner keeps red and loses green.
    QVERIFY2(near(page->resultImage().pixel(2, 2), qRgb(200, 140, 140)), qPrintable(rgbText(page->resultImage().pixel(2, 2))));
}

void TestSpotlight::pageApplies()
{
    const QImage photo = filledPhoto(QSize(200, 100), kGrey);
    OpenPage open(photo);
    QVERIFY(open.settled());
    // Built before the click, so the expected image rests on the settings as they are now,
    // whatever applying does to the page.
    const ActionProperty sent = open.page->buildActionProperty(true);
    const QImage expected = replayThroughMacroTable(sent, photo);
    QTest::mouseClick(open.page->applyButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor(
            [&]() {
                // Converted first because QImage compares unequal when formats differ, even if the
                // colours match. The new image may arrive some time after the click, so the
                // comparison is repeated for up to 10 seconds.
                return open.editor.area->currentImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
                       expected;
            },
            10000));
}

void TestSpotlight::pageDeactivateRemovesItem()
{
    OpenPage open(filledPhoto(QSize(200, 100), kGrey));
    QVERIFY(open.settled());
    // Moves the centre off (0, 0), so that the reset checked after deactivate() has something to
    // undo.
    open.drag(QPointF(0, 0), QPointF(30, 20), Qt::LeftButton);
    QVERIFY(open.settled());
    open.page->deactivate();
    QVERIFY(!open.item()->scene());
    QCOMPARE(open.item()->centre(), QPointF(0, 0));
    QVERIFY(open.page->resultImage().isNull());
    // Opened again, the default geometry is laid out anew.
    open.page->activate();
    QVERIFY(open.settled());
    QVERIFY(open.item()->scene());
    QCOMPARE(open.item()->header(), QPointF(-40, -20));
}

void TestSpotlight::pageShowsGeometryBriefly()
{
    OpenPage open(filledPhoto(QSize(200, 100), kGrey));
    QVERIFY(open.settled());
    EditorLightSelectItem* item = open.item();
    QVERIFY(item->showTimer()->isActive());
    QCOMPARE(item->showTimer()->interval(), 2000);
    QVERIFY(item->handlesVisible());
    // The two seconds are over: drawn only while the pointer is over the view.
    item->showTimer()->stop();
    // Stopping the timer by hand saves the wait. It sends no timeout signal, so the visibility has
    // to follow from whether the timer is active.
    QVERIFY(!item->handlesVisible());
    open.page->onViewEnterEvent(nullptr);
    QVERIFY(item->handlesVisible());
    // Leaving during a drag keeps the geometry drawn.
    QVERIFY(open.send(QEvent::GraphicsSceneMousePress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton));
    open.page->onViewLeaveEvent(nullptr);
    QVERIFY(item->handlesVisible());
    open.send(QEvent::GraphicsSceneMouseRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton);
    open.page->onViewLeaveEvent(nullptr);
    QVERIFY(!item->handlesVisible());
    // Nothing is taken while the item is hidden.
    item->setVisible(false);
    // A null event comes first: the item has to refuse it without reading from it.
    QVERIFY(!item->handleMouseEvent(nullptr));
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButtons(Qt::LeftButton);
    QVERIFY(!item->handleMouseEvent(&press));
    QVERIFY(open.settled());
}

void TestSpotlight::paintKeepsScreenSize_data()
{
    QTest::addColumn<double>("zoom");
    QTest::newRow("zoom 2") << 2.0;
    QTest::newRow("zoom 4") << 4.0;
}

// The item drawn as the view would at that zoom: a horizontal axis from the centre (0, 0) to the
// header (-80, 0) of a 200 x 100 photo.
void TestSpotlight::paintKeepsScreenSize()
{
    QFETCH(double, zoom);
    // No radius is stored; the side points alone give the width. In item coordinates they are (0,
    // -10) and (0, 10), so the axis between centre and header lies flat on one pixel row.
    const QVariantMap points{{"centerpos", QPointF(0.5, 0.5)},
                             {"headerpos", QPointF(0.1, 0.5)},
                             {"leftpos", QPointF(0.5, 0.4)},
                             {"rightpos", QPointF(0.5, 0.6)}};
    OpenPage open(filledPhoto(QSize(200, 100), kGrey), ActionProperty("Lightbeam", {{"pointparameters", points}}));
    QVERIFY(open.settled());
    GraphicsView* view = open.page->graphicsView();
    view->setZoomRange(0.01, 100);
    view->setZoom(zoom);
    EditorLightSelectItem* item = open.item();
    QCOMPARE(item->header(), QPointF(-80, 0));
    QImage canvas(QSize(200, 100) * zoom, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    // Puts the item's origin in the middle of a canvas as large as the zoomed photo, so that item
    // point (x, y) lands at ((100 + x) · zoom, (50 + y) · zoom).
    painter.translate(100 * zoom, 50 * zoom);
    painter.scale(zoom, zoom);
    item->paint(&painter, nullptr, nullptr);
    painter.end();
    // The axis is one device pixel thick, dashed black and white.
    const int column = int((100 - 60) * zoom);
    const int middle = int(50 * zoom);
    // At zoom 2 the column is 80 and the middle row 100. Item x = -60 lies halfway between the
    // move handle at -40 and the header at -80, so the seven rows should meet the axis alone.
    int covered = 0;
    for (int y = middle - 3; y <= middle + 3; ++y)
        covered += qAlpha(canvas.pixel(column, y)) != 0;
    QCOMPARE(covered, 1);
    QSet<QRgb> dashes;
    for (int x = column - 8; x < column + 8; ++x)
        dashes.insert(canvas.pixel(x, middle));
    QVERIFY(dashes.contains(qRgb(0, 0, 0)) && dashes.contains(qRgb(255, 255, 255)));
    // The big handle at the centre keeps its pixel size: right of the centre only it is drawn.
    const HandlePixmap big = graphicsHandlePixmap(4);
    const int cx = int(100 * zoom);
    // Holds how many pixels the drawing extends to the right of the centre. For a handle 40 pixels
    // wide it should be about 20 at zoom 2 and at zoom 4 alike; a handle that grew with the view
    // would double.
    int reach = 0;
    for (int y = middle - 3; y <= middle + 3; ++y)
        for (int x = cx; x < cx + 60; ++x)
            if (qAlpha(canvas.pixel(x, y)) != 0)
                reach = std::max(reach, x - cx + 1);
    QVERIFY2(std::abs(reach - big.size.width() / 2) <= 2, qPrintable(QString::number(reach)));
}

QTEST_MAIN(TestSpotlight)
#include "tst_spotlight.moc"
