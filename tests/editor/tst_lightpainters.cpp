/*
 * Tests the light painters, the stop and curve helpers under them and the renderer that drives
 * them, by looking at what they draw. Two kinds of harness feed the tests: a small black canvas
 * whose pixels are read back, and a paint engine that records the lines and pens QPainter sends
 * it. Several fast routines are compared pixel by pixel with plain Qt painting of the same shape,
 * so Qt acts as the reference. The tests build their own canvases, generators and temporary
 * folders; the process-wide worker thread count is the one setting a test changes, and that test
 * sets it to 0 before it checks anything.
 */
#include "editor/render/LightChromaticPainters.h"
#include "editor/render/LightElementRenderer.h"
#include "editor/render/LightGlowPainters.h"
#include "editor/render/LightObjectState.h"
#include "editor/render/LightRasterHelpers.h"
#include "editor/render/LightRayPainters.h"
#include "editor/render/LightShapePainters.h"
#include "common/pickers/CoGradientPolyEngine.h"
#include "common/pickers/GrdWriter.h"
#include "imageworker/ThreadUtil.h"

#include <QEasingCurve>
#include <QPainter>
#include <QtConcurrent>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <cmath>
#include <functional>

namespace {

using Painter = void (*)(QPainter*, const QVariantMap&, const QSize&, const QPointF&);

// A 64 x 64 canvas prepared as the renderer prepares one, painted by one painter.
QImage paintOn(Painter paint, const QVariantMap& attributes)
{
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    // Screen over opaque black gives back the source colour times its alpha, so a pixel read later
    // is the light itself. A transparent ground would mix coverage into the result.
    canvas.fill(0xff000000u);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    paint(&painter, attributes, QSize(64, 64), QPointF(32, 32));
    // The painter is ended while the canvas is still a local, so no painter is attached to the
    // image that the caller receives.
    painter.end();
    return canvas;
}

// An unknown name gives a null pointer, because QHash::value returns a default value for a missing
// key. badValuesStayBounded uses that to skip the direct call; other callers must pass a name from
// the table, since they call the result at once.
Painter painterOf(const QString& name)
{
    static const QHash<QString, Painter> painters{{"glowball", paintGlowball}, {"glowring", paintGlowring},
                                                  {"disc", paintDisc},         {"fadering", paintFadering},
                                                  {"ring", paintRing},         {"singlepoly", paintSinglepoly},
                                                  {"iris", paintIris}};
    return painters.value(name);
}

// The same for a painter that draws from the render's generator, seeded 7 first.
using RandomPainter = void (*)(QPainter*, const QVariantMap&, const QSize&, const QPointF&, LightRandom&);
// A generator handed in is used by reference with whatever state it holds, so two calls can start
// from different states. Without one, a local generator seeded 7 makes the picture repeatable.
// Unlike paintOn, the pen and brush are left at QPainter's defaults and the composition mode is
// the caller's choice.
QImage paintRandomOn(RandomPainter paint, const QVariantMap& attributes, QPainter::CompositionMode mode,
                     LightRandom* random = nullptr)
{
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0xff000000u);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(mode);
    LightRandom own;
    own.seed(7);
    paint(&painter, attributes, QSize(64, 64), QPointF(32, 32), random ? *random : own);
    painter.end();
    return canvas;
}

// The lines a painter draws, kept by a paint engine that takes every feature, so QPainter
// hands each line over as it is.
QVector<QLineF> drawnLines(const std::function<void(QPainter*)>& draw, QVector<QPen>* pens = nullptr)
{
    // Stores what QPainter passes down and draws nothing. The base class points `state` at the
    // painter's current state, so drawLines can read the pen there and updateState has nothing to
    // do.
    struct Counter : QPaintEngine {
        Counter() : QPaintEngine(QPaintEngine::AllFeatures) {}
        QVector<QLineF> lines;
        QVector<QPen> pens;
        // QPainter becomes active only when the engine's begin reports success; with false no draw
        // call would arrive and the counts would be 0.
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawLines(const QLineF* l, int count) override
        {
            for (int i = 0; i < count; ++i) {
                lines.append(l[i]);
                // One pen is stored for each line, even when several lines arrive in one call, so
                // pens.at(i) belongs to lines.at(i).
                pens.append(state->pen());
            }
        }
        // The integer overload keeps the line but no pen. Tests that pair pens with lines
        // therefore rely on painters drawing QLineF lines.
        void drawLines(const QLine* l, int count) override
        {
            for (int i = 0; i < count; ++i)
                lines.append(QLineF(l[i]));
        }
        Type type() const override { return User; }
    };
    struct Device : QPaintDevice {
        // Mutable because paintEngine() is const yet has to return a pointer that QPainter can
        // change.
        mutable Counter engine;
        QPaintEngine* paintEngine() const override { return &engine; }
        // QPainter asks the device for its measures when it begins. Depth is 32, resolution 96 and
        // the pixel ratio 1, given both plainly and in Qt's scaled integer form; the remaining
        // metrics, width and height among them, answer 64 to match the 64 x 64 size the tests pass
        // to painters.
        int metric(PaintDeviceMetric m) const override
        {
            if (m == PdmDepth)
                return 32;
            if (m == PdmDpiX || m == PdmDpiY || m == PdmPhysicalDpiX || m == PdmPhysicalDpiY)
                return 96;
            return m == PdmDevicePixelRatio ? 1 : (m == PdmDevicePixelRatioScaled ? int(devicePixelRatioFScale()) : 64);
        }
    } device;
    QPainter painter(&device);
    draw(&painter);
    // Ending the painter first means that all drawing has reached the engine before its lists are
    // copied out.
    painter.end();
    if (pens)
        *pens = device.engine.pens;
    return device.engine.lines;
}

// The largest stop alpha of a line's gradient pen.
int penAlpha(const QPen& pen)
{
    // The result stays 0 for a pen without a gradient, so a solid pen counts as unlit here however
    // opaque its colour is.
    int most = 0;
    if (const QGradient* g = pen.brush().gradient())
        for (const QGradientStop& s : g->stops())
            most = std::max(most, s.second.alpha());
    return most;
}

// Counts lines, not draw calls: a painter that sends ten lines in one drawLines call counts as
// ten.
int strokes(const std::function<void(QPainter*)>& draw)
{
    return drawnLines(draw).size();
}

// The whole ARGB value is compared, so a pixel erased to transparent fails just as a coloured one
// does.
bool allBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0xff000000u)
                return false;
    return true;
}

// A braced list can't stand as an operand of <<, so the data rows need this function to turn one
// into a QGradientStops.
QGradientStops stops(std::initializer_list<QGradientStop> list)
{
    return QGradientStops(list);
}

// A ".grd" holding one opaque gradient from the first colour to the second.
bool writeGradientFile(const QString& path, const QColor& from, const QColor& to)
{
    using namespace CoGradientPolyEngine;
    GradientItem item;
    item.name = QStringLiteral("ramp");
    // Colour stops sit at the two ends, positions 0 and 100. Opacity is a separate list whose
    // value is the alpha of the stop's colour; both ends are 255, so the ramp is opaque along its
    // length.
    item.colorStops = {SliderHandle{0, 0, from}, SliderHandle{100, 0, to}};
    item.opacityStops = {SliderHandle{0, 0, QColor(255, 255, 255, 255)}, SliderHandle{100, 0, QColor(255, 255, 255, 255)}};
    // The file holds a one-item list, so index 0 is its single valid gradient index. The result of
    // the save is handed back for callers to check, since a missing file would otherwise look like
    // a painter that draws nothing.
    return GrdWriter(path).save({{QStringLiteral("save"), QVariant::fromValue(QList<GradientItem>{item})}});
}

} // namespace

// Qt Test runs the private slots in turn. A slot ending in _data fills a table, and the slot of
// the same name without that ending runs once for each row, reading its columns with QFETCH by the
// same names and types. A failed check returns from the slot at once, so the lines after it may
// rely on it.
class TestLightPainters : public QObject {
    Q_OBJECT
private slots:
    void normalizedStops_data()
    {
        QTest::addColumn<QGradientStops>("input");
        QTest::addColumn<QGradientStops>("expected");
        const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);
        QColor half;
        // Built from fractions so that QColor does the rounding to 8 bits, as the mixed colour is
        // later compared through rgba().
        half.setRgbF(0.5, 0, 0.5);
        // The cut at 0 lies (0 + 0.5) / (0.5 + 0.5) = 0.5 of the way from red to blue, so an even
        // mix becomes the new first stop.
        QTest::newRow("-0.5 red, 0.5 blue") << stops({{-0.5, red}, {0.5, blue}}) << stops({{0, half}, {0.5, blue}});
        QTest::newRow("all below 0: the last colour")
                << stops({{-1, red}, {-0.5, green}}) << stops({{0, green}, {1, green}});
        // The stops are given out of order on purpose. Sorted, red at 1.5 comes before blue at 2,
        // and the stop nearest the range gives its colour to both ends.
        QTest::newRow("all above 1: the first colour") << stops({{2, blue}, {1.5, red}}) << stops({{0, red}, {1, red}});
        // At 1 the ramp has gone (1 - 0.5) / (1.5 - 0.5) = 0.5 of the way, so the new last stop is
        // the same even mix.
        QTest::newRow("cut at 1") << stops({{0.5, red}, {1.5, blue}}) << stops({{0.5, red}, {1, half}});
        QTest::newRow("inside kept, sorted") << stops({{1, blue}, {0, red}}) << stops({{0, red}, {1, blue}});
        QTest::newRow("below 0 before one at 0 is dropped")
                << stops({{-1, green}, {0, red}, {1, blue}}) << stops({{0, red}, {1, blue}});
        QTest::newRow("empty") << QGradientStops() << QGradientStops();
    }
    void normalizedStops()
    {
        QFETCH(QGradientStops, input);
        QFETCH(QGradientStops, expected);
        const QGradientStops got = normalizeGradientStops(input);
        // The sizes are compared first because at(i) below indexes both lists by the length of
        // one.
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got.at(i).first, expected.at(i).first);
            // Colours are compared as 8-bit values, since two QColors can differ in finer channel
            // bits and still paint the same.
            QCOMPARE(got.at(i).second.rgba(), expected.at(i).second.rgba());
        }
    }

    void smoothingIsMonotone()
    {
        // Two stops come back as 301, at steps of 1/300 and with both ends exact. With black and
        // white as ends, any dip in a channel would show as a fall between neighbours.
        const QGradientStops smooth = smoothGradientStops(stops({{0, Qt::black}, {1, Qt::white}}));
        QCOMPARE(smooth.size(), 301);
        QCOMPARE(smooth.first().second.rgba(), QColor(Qt::black).rgba());
        QCOMPARE(smooth.last().second.rgba(), QColor(Qt::white).rgba());
        for (int k = 1; k <= 300; ++k) {
            QCOMPARE(smooth.at(k).first, k / 300.0);
            const QColor a = smooth.at(k - 1).second, b = smooth.at(k).second;
            QVERIFY(b.redF() >= a.redF() && b.greenF() >= a.greenF() && b.blueF() >= a.blueF());
        }
        // One stop comes back as it was.
        QCOMPARE(smoothGradientStops(stops({{0.3, Qt::red}})).size(), 1);
        // The interpolant meets its knots and stays between neighbouring values.
        const MonotoneCubic cubic({0, 1, 2, 3}, {0, 1, 1, 0});
        QCOMPARE(cubic.value(1), 1.0);
        // Outside the knots the value holds at the nearest end instead of following the cubic on:
        // -5 gives the first value and 7 the last.
        QCOMPARE(cubic.value(-5), 0.0);
        QCOMPARE(cubic.value(7), 0.0);
        for (double x = 0; x <= 3; x += 0.05)
            QVERIFY(cubic.value(x) >= 0 && cubic.value(x) <= 1);
    }

    void discStops()
    {
        // With a curve of 0 the alpha falls in a straight line and is cut to a whole number, not
        // rounded: stop 50 is 0.5 * 255 = 127.5 and must be 127.
        const QGradientStops soft = softDiscStops(QColor(255, 255, 255, 255), 0);
        QCOMPARE(soft.size(), 101);
        for (int i = 0; i <= 100; ++i)
            QCOMPARE(soft.at(i).second.alpha(), int((1 - i / 100.0) * 255));
        // The default curve falls faster just outside the centre than the linear one.
        const QGradientStops core = softDiscStops(Qt::white, 0.5);
        QVERIFY(core.at(20).second.alpha() < soft.at(20).second.alpha());
        // The alpha of 7 in the given colour must not come through: with a ramp of 0 all stops are
        // fully opaque.
        for (const QGradientStop& s : rampedDiscStops(QColor(10, 20, 30, 7), 0, 0.5))
            QCOMPARE(s.second.alpha(), 255);
        // Through the painter: a ramped disc of ramp 0 is full inside its circle.
        QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(0xff000000u);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        drawRampedDisc(&painter, QPointF(32, 32), 20, Qt::white, 0, 1, 0.5);
        painter.end();
        // These probes lie 0, 8 and 16 pixels from the centre, inside the radius of 20. The one at
        // x 60 below is 28 pixels out and must be untouched.
        for (int x : {32, 40, 48})
            QCOMPARE(canvas.pixel(x, 32), 0xffffffffu);
        QCOMPARE(canvas.pixel(60, 32), 0xff000000u);
    }

    // The canvas is 64 wide about (32, 32), so R is 32 and a probe's x gives its distance: 56 is
    // about three quarters of R out. Each row fixes one point of a painter's profile, with a
    // tolerance for antialiasing and gradient rounding.
    void glowPainters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("attributes");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QRgb>("expected"); // compared channel by channel within tolerance
        QTest::addColumn<int>("tolerance");
        const QVariantMap wide{{"ringtaper", 100}, {"ring", 20}};
        // The map is taken by value, so a row adds its own key to a copy and `wide` stays the same
        // for the next one.
        auto with = [](QVariantMap map, const char* key, const QVariant& value) {
            map.insert(key, value);
            return map;
        };
        QTest::newRow("glowring ringcolor 0.04 draws nothing")
                << "glowring" << with(wide, "ringcolor", 0.04) << QPoint(56, 32) << qRgb(0, 0, 0) << 0;
        QTest::newRow("glowring ringtaper 0 draws nothing")
                << "glowring" << QVariantMap{{"ringtaper", 0}} << QPoint(32, 32) << qRgb(0, 0, 0) << 0;
        // Red at the band's peak (51) with the yellow band's green in it; no blue.
        QTest::newRow("glowring 1 red and yellow") << "glowring" << with(wide, "ringcolor", 1) << QPoint(56, 32)
                                                   << qRgb(90, 45, 0) << 45;
        QTest::newRow("glowring 2 adds white") << "glowring" << with(wide, "ringcolor", 2) << QPoint(56, 32)
                                               << qRgb(190, 150, 90) << 65;
        QTest::newRow("disc opaque at the centre") << "disc" << QVariantMap() << QPoint(32, 32) << qRgb(255, 255, 255) << 8;
        QTest::newRow("disc still lit at 0.48 R") << "disc" << QVariantMap() << QPoint(47, 32) << qRgb(12, 12, 12) << 12;
        // The disc ends at 0.51 * 32 = 16.3 pixels and this pixel begins 17 pixels out, so it has
        // to be exactly black.
        QTest::newRow("disc ends at 0.51 R") << "disc" << QVariantMap() << QPoint(49, 32) << qRgb(0, 0, 0) << 0;
        // The core's easing falls steeply off the exact centre: the centre pixel is a bright grey.
        QTest::newRow("glowball's last disc is white")
                << "glowball" << QVariantMap{{"innercolor", "0,0,0"}, {"outercolor", "0,0,0"}} << QPoint(32, 32)
                << qRgb(215, 215, 215) << 40;
        // Inner and outer colours are black, which adds nothing under Screen. What remains is the
        // white core, and 21 pixels out it must have faded.
        QTest::newRow("glowball black beyond its white core")
                << "glowball" << QVariantMap{{"innercolor", "0,0,0"}, {"outercolor", "0,0,0"}} << QPoint(53, 32)
                << qRgb(0, 0, 0) << 2;
        // 0.86 * 32 is 27.5 pixels. This probe is about 18 out, well inside the dark part; the
        // next one, about 30 out, falls in the band.
        QTest::newRow("fadering dark inside 0.86 R") << "fadering" << QVariantMap() << QPoint(50, 32) << qRgb(0, 0, 0) << 2;
        QTest::newRow("fadering orange near the rim") << "fadering" << QVariantMap() << QPoint(62, 32)
                                                      << qRgb(220, 120, 10) << 60;
    }
    void glowPainters()
    {
        QFETCH(QString, type);
        QFETCH(QVariantMap, attributes);
        QFETCH(QPoint, probe);
        QFETCH(QRgb, expected);
        QFETCH(int, tolerance);
        const QImage canvas = paintOn(painterOf(type), attributes);
        const QRgb got = canvas.pixel(probe);
        QVERIFY2(std::abs(qRed(got) - qRed(expected)) <= tolerance && std::abs(qGreen(got) - qGreen(expected)) <= tolerance &&
                         std::abs(qBlue(got) - qBlue(expected)) <= tolerance,
                 qPrintable(QString::number(got, 16)));
        // For the rows that expect nothing at all, a black probe isn't proof enough, so the whole
        // canvas is checked.
        if (tolerance == 0 && expected == qRgb(0, 0, 0) && type == "glowring")
            QVERIFY(allBlack(canvas));
        // With both colours black, light from the glowball can only be the neutral core, so a tint
        // would mean that a coloured disc still contributes.
        if (type == "glowball")
            QVERIFY(qRed(got) == qGreen(got) && qGreen(got) == qBlue(got));
    }

    void ringBandsAndGaps()
    {
        // The default ring: spectrum colours on the band, nothing at the centre.
        const QImage ring = paintOn(paintRing, {});
        // The probe is 24 pixels right of the centre, on the band of a default ring. The later
        // cuts are judged at the same pixel.
        QVERIFY(qGray(ring.pixel(56, 32)) > 40);
        // Transparent gradient ends under Screen leave at most a level of rounding.
        QVERIFY(qGray(ring.pixel(32, 32)) <= 2);
        // Without "reverse" the band starts with magenta at its inner edge (entry 99).
        QCOMPARE(ringSpectrumColor(99), QColor(189, 0, 183));
        QCOMPARE(ringSpectrumColor(0), QColor(163, 0, 206));
        const QImage inner = paintOn(paintRing, {{"inside", 0.01}});
        const QRgb edge = inner.pixel(32 + 17, 32);
        // Just the order of the channels is tested, since a faded magenta still has red and blue
        // above green however dim it is.
        QVERIFY2(qRed(edge) > qGreen(edge) && qBlue(edge) > qGreen(edge), qPrintable(QString::number(edge, 16)));
        // Arc 1 erases the disc of radius T (34 here) to transparent; the corners stay black.
        const QImage gone = paintOn(paintRing, {{"arc", 1}});
        QCOMPARE(qAlpha(gone.pixel(32, 32)), 0);
        QCOMPARE(qAlpha(gone.pixel(56, 32)), 0);
        // The corner is about 31.5 * 1.414 = 44.5 pixels from the centre, outside the erased
        // radius of 34, so the cut must not reach it.
        QCOMPARE(gone.pixel(0, 0), 0xff000000u);
        // Arc 0.5 removes the left half only.
        const QImage half = paintOn(paintRing, {{"arc", 0.5}});
        QCOMPARE(qAlpha(half.pixel(8, 32)), 0);
        // The kept half is compared with the uncut ring, so the cut may not change even one level
        // on the side it leaves.
        QCOMPARE(half.pixel(56, 32), ring.pixel(56, 32));
        // Padding ramps the gap in from its ends: straight up (its start) is kept, the left erased.
        const QImage soft = paintOn(paintRing, {{"arc", 0.5}, {"padding", 1}});
        // At the start of the gap the ramp has erased nothing yet, so alpha is still 255; halfway
        // round, at the left, the cut is all but complete.
        QCOMPARE(qAlpha(soft.pixel(32, 8)), 255);
        QVERIFY(qAlpha(soft.pixel(8, 32)) <= 10);
    }

    void glowThroughTheRenderer()
    {
        // A glow of 96 pixels: brightest at the light point, black in the corners.
        const QImage picture = renderLightElement({{"type", "glow"}, {"size", 0.1}}, QSize(960, 960));
        QVERIFY(!picture.isNull());
        // The probes come from the size of the returned picture, as the renderer decides how large
        // the canvas is.
        const QPoint c(picture.width() / 2, picture.height() / 2);
        const int centre = qGray(picture.pixel(c));
        QVERIFY(centre > 200);
        QVERIFY(qGray(picture.pixel(c.x() + 20, c.y())) < centre);
        QCOMPARE(picture.pixel(0, 0), 0xff000000u);
        QCOMPARE(picture.pixel(picture.width() - 1, picture.height() - 1), 0xff000000u);
    }

    void rays_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("attributes");
        QTest::addColumn<int>("lines");
        QTest::newRow("spikeball count 0") << "spikeball" << QVariantMap{{"count", 0}} << 0;
        QTest::newRow("spikeball count 1: 4 spikes") << "spikeball" << QVariantMap() << 4;
        QTest::newRow("spikeball count 2: 8 spikes") << "spikeball" << QVariantMap{{"count", 2}} << 8;
        // A huge count must stop at the cap: 4 spikes for each of MaxSpikePasses passes. Without a
        // limit this row would not finish in useful time.
        QTest::newRow("spikeball count 1e9 capped") << "spikeball" << QVariantMap{{"count", 1e9}} << 4 * MaxSpikePasses;
        QTest::newRow("starfilter 6 arms") << "starfilter" << QVariantMap{{"count", 6}} << 6;
        // The number of lines is arms times lines in each arm: 6 * 3 = 18.
        QTest::newRow("starfilter 6 arms of 3") << "starfilter" << QVariantMap{{"count", 6}, {"width", 3}} << 18;
        QTest::newRow("starfilter count 0") << "starfilter" << QVariantMap{{"count", 0}} << 0;
        QTest::newRow("stripe: eight times one streak") << "stripe" << QVariantMap() << 8;
    }
    void rays()
    {
        QFETCH(QString, type);
        QFETCH(QVariantMap, attributes);
        QFETCH(int, lines);
        // The generator is not seeded, since the number of spikes and their passing through the
        // centre must hold for any random state.
        LightRandom random;
        const QVector<QLineF> drawn = drawnLines([&](QPainter* painter) {
            if (type == "spikeball")
                paintSpikeball(painter, attributes, QSize(64, 64), QPointF(32, 32), random);
            else if (type == "starfilter")
                paintStarfilter(painter, attributes, QSize(64, 64), QPointF(32, 32));
            else
                paintStripe(painter, attributes, QSize(64, 64), QPointF(32, 32));
        });
        // Lines are counted as they reach the engine, so a spike drawn with zero alpha still
        // counts.
        QCOMPARE(drawn.size(), lines);
        // Spikes cross the centre; star lines end at it.
        for (const QLineF& line : drawn) {
            if (type == "spikeball")
                QVERIFY(QLineF(line.center(), QPointF(32, 32)).length() < 1e-6);
            else if (type == "starfilter")
                QVERIFY(QLineF(line.p2(), QPointF(32, 32)).length() < 1e-6);
        }
    }

    void starArmsAreBundles()
    {
        // Width 3: each arm is three lines 1.153125 degrees apart; count 6 puts arms 60 apart.
        const QVector<QLineF> drawn = drawnLines([](QPainter* painter) {
            paintStarfilter(painter, {{"count", 6}, {"width", 3}}, QSize(64, 64), QPointF(32, 32));
        });
        QCOMPARE(drawn.size(), 18);
        // Measured from the centre end to the tip, since the lines are stored tip first.
        // QLineF::angle counts counter-clockwise from the right, within 0 to 360.
        const auto angle = [](const QLineF& l) { return QLineF(l.p2(), l.p1()).angle(); };
        for (int i = 0; i < 6; ++i) {
            for (int j = 1; j < 3; ++j) {
                double step = angle(drawn.at(3 * i + j - 1)) - angle(drawn.at(3 * i + j));
                // Handles the wrap past 0 degrees: from 0.5 to 359.346875 the plain difference is
                // -358.846875, and adding 360 gives the true step of 1.153125.
                step = std::fmod(step + 360, 360);
                QVERIFY2(std::abs(step - 1.153125) < 1e-6, qPrintable(QString::number(step)));
            }
            if (i) {
                // Compares the first line of this arm with the first line of the arm before, so
                // the width of the bundles doesn't enter the 60 degrees. It relies on the painter
                // sending an arm's three lines one after another.
                const double arm = std::fmod(angle(drawn.at(3 * i - 3)) - angle(drawn.at(3 * i)) + 360, 360);
                QVERIFY(std::abs(arm - 60) < 1e-6);
            }
        }
        // On the canvas only the quarter next to the centre shows.
        const QImage one = paintOn(paintStarfilter, {{"brightness", 5}});
        QVERIFY(qGray(one.pixel(32, 34)) > 100);
        // This pixel is 18 below the centre, on the arm that is bright 2 pixels below it, so the
        // darkness here is the fade along the arm and not a gap between arms.
        QCOMPARE(qGray(one.pixel(32, 50)), 0);
    }

    void stripeWithoutSoftnessIsTheStreak()
    {
        const QImage streak = paintOn(paintStripe, {{"softness", 0}});
        QVERIFY(qGray(streak.pixel(32, 32)) > 0);
        // With no softness the light stays on the streak's own row; rows 4 and more pixels away
        // must be black. That lets the check below credit any light at y 24 to the glow.
        for (int y : {20, 28, 36, 44})
            QCOMPARE(qGray(streak.pixel(32, y)), 0);
        // A softness of 375 makes the glow half as high as it is wide.
        QVERIFY(qGray(paintOn(paintStripe, {{"softness", 375}}).pixel(32, 24)) > 0);
    }

    // The expected counts fit 20 + 60 * density with the fraction dropped: 0.51 gives 50.6 and so
    // 50 rays, and 2 gives 140. The last row must stop at MaxFanRays.
    void fanRayCounts_data()
    {
        QTest::addColumn<double>("density");
        QTest::addColumn<int>("rays");
        QTest::newRow("density 0") << 0.0 << 20;
        QTest::newRow("density 0.5") << 0.5 << 50;
        QTest::newRow("density 0.51") << 0.51 << 50;
        QTest::newRow("density 2 past the 80 draws") << 2.0 << 140;
        QTest::newRow("density 1e9 capped") << 1e9 << MaxFanRays;
    }
    void fanRayCounts()
    {
        QFETCH(double, density);
        // The recording engine makes the count exact even for rays that overlap or are too faint
        // to see on a canvas.
        QFETCH(int, rays);
        // Each ray is one gradient stroke.
        LightRandom random;
        QCOMPARE(strokes([&](QPainter* painter) {
                     paintRandomfan(painter, {{"density", density}, {"random", 3}}, QSize(64, 64), QPointF(32, 32), random);
                 }),
                 rays);
    }

    void sparkles()
    {
        LightRandom random;
        // The count is taken without a canvas because sparks may overlap, and pixels could not
        // tell 160 strokes from fewer.
        QCOMPARE(strokes([&](QPainter* painter) {
                     paintSparkle(painter, {{"count", 2}, {"random", 11}}, QSize(64, 64), QPointF(32, 32), random);
                 }),
                 160);
        // "random" fixes the picture whatever the generator held.
        LightRandom a, b;
        a.seed(1);
        b.seed(99);
        QCOMPARE(paintRandomOn(paintSparkle, {{"random", 5}}, QPainter::CompositionMode_Screen, &a),
                 paintRandomOn(paintSparkle, {{"random", 5}}, QPainter::CompositionMode_Screen, &b));
    }

    void seededOnTwoThreads()
    {
        // One seed, two threads at once: the same pixels.
        const QVariantMap fan{{"type", "randomfan"}, {"size", 0.1}, {"random", 42}, {"count", 3}};
        // The map is captured by value, so each task holds its own copy. With no generator passed,
        // nothing in the test links the two renders, and any difference would come from state
        // shared inside the painters.
        QFuture<QImage> first = QtConcurrent::run([fan]() { return renderLightElement(fan, QSize(960, 960)); });
        QFuture<QImage> second = QtConcurrent::run([fan]() { return renderLightElement(fan, QSize(960, 960)); });
        // result() waits for its task to end, so no further synchronisation is needed.
        QCOMPARE(first.result(), second.result());
        // A neighbouring seed must give another picture; otherwise the equality above would also
        // hold for a painter that ignores its seed.
        QVERIFY(first.result() != renderLightElement({{"type", "randomfan"}, {"size", 0.1}, {"random", 43}, {"count", 3}},
                                                     QSize(960, 960)));
        // Without "random" the spikes follow the generator the scene seeded.
        LightRandom a, b;
        // Equal seeds in separate generators: if the renderer used a source of its own instead of
        // the one passed in, nothing would tie the two pictures together.
        a.seed(5);
        b.seed(5);
        const QVariantMap spikes{{"type", "spikeball"}, {"size", 0.1}};
        QCOMPARE(renderLightElement(spikes, QSize(960, 960), &a), renderLightElement(spikes, QSize(960, 960), &b));
    }

    void chromaticFans()
    {
        LightRandom random;
        // The lambda shares one generator between calls, so each fan continues from where the last
        // one stopped. The checks below therefore hold for counts and geometry, not for particular
        // random values.
        const auto fan = [&](const QVariantMap& attributes, QVector<QPen>* pens) {
            return drawnLines(
                    [&](QPainter* painter) { paintChromafan(painter, attributes, QSize(64, 64), QPointF(32, 32), random); },
                    pens);
        };
        // Defaults: 56 rays over 90 degrees, each with its mirrored twin below the centre.
        const QVector<QLineF> both = fan({}, nullptr);
        QCOMPARE(both.size(), 112);
        int up = 0;
        // y grows downwards, so an end point with y below 32 belongs to an upward ray. Half of the
        // 112 lines must point up and half must be mirrored.
        for (const QLineF& l : both)
            up += l.p2().y() < 32;
        QCOMPARE(up, 56);
        // Arc 0.5: only the upward rays, spread over 180 degrees.
        const QVector<QLineF> arc = fan({{"arc", 0.5}, {"noise", 0}}, nullptr);
        QCOMPARE(arc.size(), 56);
        double least = 360, most = -360;
        for (const QLineF& l : arc) {
            // The small allowance is for horizontal rays, whose sine can round to a hair below the
            // centre line.
            QVERIFY(l.p2().y() <= 32 + 1e-9);
            const double a = QLineF(QPointF(32, 32), l.p2()).angle();
            least = std::min(least, a), most = std::max(most, a);
        }
        QVERIFY2(most - least > 170 && most - least <= 180, qPrintable(QString::number(most - least)));
        // Three cycles: three segments a ray at 3/4, 2/4 and 1/4 of its alpha.
        QVector<QPen> pens;
        // An arc is given, so there are no mirrored twins and the total is three segments for each
        // of 56 rays. The first three pens must belong to the first ray, brightest segment first.
        QCOMPARE(fan({{"cycles", 3}, {"arc", 0.25}}, &pens).size(), 3 * 56);
        // Whole-number division sets the expected alphas: 765 / 4 is 191, then 510 / 4 is 127 and
        // 255 / 4 is 63.
        QCOMPARE(penAlpha(pens.at(0)), 255 * 3 / 4);
        QCOMPARE(penAlpha(pens.at(1)), 255 * 2 / 4);
        QCOMPARE(penAlpha(pens.at(2)), 255 * 1 / 4);
        // Counts stay bounded.
        QCOMPARE(fan({{"density", 1e9}, {"cycles", 1e9}, {"arc", 1}}, nullptr).size(), MaxChromaRays * MaxChromaCycles);
    }

    void chromaticHoop()
    {
        LightRandom random;
        QVector<QPen> pens;
        const QVector<QLineF> dashes = drawnLines(
                [&](QPainter* painter) {
                    // Noise is 0 so that the dashes lie exactly on the circle; with noise the
                    // radius check could not use a tolerance of 1e-6.
                    paintChromahoop(painter, {{"noise", 0}}, QSize(64, 64), QPointF(32, 32), random);
                },
                &pens);
        QCOMPARE(dashes.size(), 60);
        for (int i = 0; i < dashes.size(); ++i) {
            // On the circle of radius W/5 about the centre (softness 1.01 moves it up a little).
            const QPointF p = dashes.at(i).p1();
            // The radius is 64 / 5 = 12.8, and the centre is raised by 0.01 * 0.5 * 12.8 = 0.064.
            // That is the same 0.064 used in the angle below.
            const double r = QLineF(QPointF(32, 32 - 0.01 * 0.5 * 64 / 5), p).length();
            QVERIFY2(std::abs(r - 64 / 5.0) < 1e-6, qPrintable(QString::number(r)));
            // None within 30 degrees of straight up.
            const double fromUp = std::abs(QLineF(QPointF(32, 32 - 0.064), p).angle() - 90);
            // Straight up is 90 degrees, so fromUp is the distance from it. The limit is 29.9
            // instead of 30 so that a dash lying right on the edge of the gap is not judged by
            // rounding.
            if (fromUp < 29.9)
                QCOMPARE(penAlpha(pens.at(i)), 0);
        }
    }

    // The counts fit 8 * (1 + 60 * complexity): 8 at 0 and 8 * 61 = 488 at 1. Values over 1 give
    // no more than that, and NaN must give 8 * 31 = 248, as 0.5 would.
    void rayMasks_data()
    {
        QTest::addColumn<double>("complexity");
        QTest::addColumn<int>("angles");
        QTest::newRow("complexity 0") << 0.0 << 8;
        QTest::newRow("complexity 1") << 1.0 << 488;
        QTest::newRow("complexity 1e9 capped") << 1e9 << 488;
        QTest::newRow("complexity NaN reads the default") << std::nan("") << 8 * 31;
    }
    void rayMasks()
    {
        QFETCH(double, complexity);
        QFETCH(int, angles);
        LightRandom random;
        const QVector<double> list = lightRayMaskAngles(complexity, random);
        QCOMPARE(list.size(), angles);
        QVERIFY(std::is_sorted(list.begin(), list.end()));
        // The mask's callers divide these angles by 360 to place gradient stops, and a stop
        // position has to lie within 0 to 1.
        QVERIFY(*std::min_element(list.begin(), list.end()) >= 0 && *std::max_element(list.begin(), list.end()) <= 360);
    }

    // The ray mask's shaping against the curve worked out at every pixel: layers placed about
    // the centre, beside it and far out, radii from a few pixels up.
    void rayMaskShapeFollowsTheCurve()
    {
        // `origin` is the layer's top left corner in canvas coordinates, while `middle` and
        // `radius` describe the disc in those same coordinates. A layer may therefore miss the
        // centre altogether, as the one at (100, -20) does.
        struct Case {
            QPoint origin;
            QSize size;
            QPointF middle;
            double radius;
        };
        const Case cases[] = {
            {{0, 0}, {64, 64}, {32, 32}, 32},     {{10, 3}, {70, 41}, {40.5, 30.25}, 60},
            {{0, 0}, {33, 17}, {16.5, 8.5}, 3},   {{100, -20}, {40, 40}, {30, 30}, 50},
            {{-7, 12}, {90, 25}, {38, 50}, 77.3}, {{0, 0}, {48, 48}, {24, 24}, 0.5},
        };
        const QEasingCurve out(QEasingCurve::OutQuint);
        for (const Case& c : cases) {
            QImage layer(c.size, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < layer.height(); ++y)
                for (int x = 0; x < layer.width(); ++x) {
                    // A fixed pattern spreads alpha over 0 to 255, so the same pixels are tested
                    // on each run without a random source.
                    const int a = (x * 37 + y * 91 + x * y) % 256;
                    // Mostly black with alpha, a few with colour (they come out black).
                    reinterpret_cast<QRgb*>(layer.scanLine(y))[x] = (x + y) % 13 ? qRgba(0, 0, 0, a) : qRgba(a / 2, 0, a, a);
                }
            // The two images share their pixels until the first non-const scanLine call on `want`
            // detaches it, so `layer` keeps the input for the routine under test.
            QImage want = layer;
            for (int y = 0; y < want.height(); ++y)
                for (int x = 0; x < want.width(); ++x) {
                    QRgb& p = reinterpret_cast<QRgb*>(want.scanLine(y))[x];
                    const int alpha = qAlpha(p);
                    if (alpha == 0)
                        continue;
                    // Distance is taken from the middle of the pixel, hence the 0.5, after moving
                    // the layer position into canvas coordinates, and is then measured in radii.
                    const double d = std::hypot(x + c.origin.x() + 0.5 - c.middle.x(),
                                                y + c.origin.y() + 0.5 - c.middle.y()) / c.radius;
                    // Alpha is 0 up to 0.02 radii and whole from 0.52 on, where the progress
                    // reaches 1 and QEasingCurve clamps it. At d 0.27 the progress is 0.5, the
                    // curve gives 1 - 0.5^5 = 0.96875, and an alpha of 200 becomes 193.75, cut to
                    // 193.
                    const int shaped = d <= 0.02 ? 0 : int(out.valueForProgress((d - 0.02) * 2) * alpha);
                    p = qRgba(0, 0, 0, std::clamp(shaped, 0, 255));
                }
            shapeLightRayMask(&layer, c.origin, c.middle, c.radius);
            QCOMPARE(layer, want);
        }
    }

    // The ray mask's layer against Qt filling the same disc with the conical brush: layers about
    // the centre, beside it, far out and on the rim, masks of several complexities, and a
    // table with a hard edge at the wrap.
    void rayMaskFillIsQtsConicalFill()
    {
        // Coordinates work as in the case table of the shaping test. `complexity` also picks the
        // stop table: a negative value stands for the hand-made hard edge instead of generated
        // angles.
        struct Case {
            QPoint origin;
            QSize size;
            QPointF middle;
            double radius;
            double complexity;
        };
        const Case cases[] = {
            {{0, 0}, {64, 64}, {32, 32}, 32, 0},        {{10, 3}, {70, 41}, {40.5, 30}, 60, 1},
            {{0, 0}, {33, 17}, {16.5, 8.5}, 3, 0.5},    {{55, -20}, {40, 40}, {30, 30}, 50, 1},
            {{-7, 12}, {90, 25}, {38, 50}, 77.3, 0.3}, {{0, 0}, {48, 48}, {24, 24}, 0.5, 1},
            {{0, 200}, {401, 37}, {200.5, 200.5}, 200.5, 1}, {{0, 0}, {301, 301}, {150.5, 150.5}, 150, -1},
            {{-300, -250}, {1401, 300}, {400.5, 400.5}, 700, 1},
        };
        for (const Case& c : cases) {
            QGradientStops stops;
            if (c.complexity < 0) {
                // Opaque almost to the end and then down to 0 within the last thousandth of a
                // turn. Crossing angle 0 jumps straight back to 255, which shows up any blending
                // or off-by-one at the wrap.
                stops = {{0, QColor(0, 0, 0, 255)}, {0.999, QColor(0, 0, 0, 255)}, {1, QColor(0, 0, 0, 0)}};
            } else {
                LightRandom random;
                // Seeding from the radius gives each case the same mask on each run; a radius of
                // 32 seeds 320.
                random.seed(quint32(c.radius * 10));
                // This gradient is never painted. setColorAt keeps its stops in order and replaces
                // one at an equal position, so stops() returns a list in the form that Qt itself
                // would use.
                QConicalGradient g(QPointF(0, 0), 0);
                // The angles are all drawn before the loop body first runs, so the alphas come
                // from the generator's state after the angles.
                for (double a : lightRayMaskAngles(c.complexity, random))
                    g.setColorAt(a / 360, QColor(0, 0, 0, random.next() % 256));
                stops = g.stops();
            }
            QImage want(c.size, QImage::Format_ARGB32_Premultiplied);
            // Qt paints onto this image, so it has to start transparent. The layer below is
            // deliberately not filled: a new QImage holds arbitrary bytes, so fillLightRayMask
            // must write each pixel, those outside the disc included.
            want.fill(0);
            {
                QConicalGradient brush(c.middle, 0);
                brush.setStops(stops);
                QPainter p(&want);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(Qt::NoPen);
                p.setBrush(brush);
                // Moves canvas coordinates into the layer, so that brush and ellipse can both be
                // given in canvas coordinates.
                p.translate(-c.origin.x(), -c.origin.y());
                p.drawEllipse(c.middle, c.radius, c.radius);
            }
            // The vector road where the machine has one, and the plain road.
            for (bool vector : {true, false}) {
                QImage layer(c.size, QImage::Format_ARGB32_Premultiplied);
                fillLightRayMask(&layer, c.origin, c.middle, c.radius, lightGradientAlphas(stops), vector);
                int worst = 0, lit = 0;
                for (int y = 0; y < want.height(); ++y)
                    for (int x = 0; x < want.width(); ++x) {
                        const QRgb a = want.pixel(x, y), b = layer.pixel(x, y);
                        lit += qAlpha(a) > 0;
                        // The layer's colour channels count as errors when they aren't 0, since
                        // the mask is black with alpha alone.
                        worst = std::max({worst, std::abs(qAlpha(a) - qAlpha(b)), std::abs(qRed(b)),
                                          std::abs(qGreen(b)), std::abs(qBlue(b))});
                    }
                // Proves that the disc really reaches the layer; two empty images would match
                // without testing anything.
                QVERIFY(lit > 0);
                QCOMPARE(worst, 0);
            }
        }
    }

    // The ring's gap cut against Qt cutting with the conical brush: lit pictures, hard and soft
    // gaps, whole and strip-clipped painters; a transformed painter is left to Qt.
    void conicalCutIsQtsCut()
    {
        QImage ground(203, 161, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < ground.height(); ++y)
            for (int x = 0; x < ground.width(); ++x) {
                // Alpha runs from 128 to 255 and each colour is at most alpha, as premultiplied
                // pixels require. The differing periods in x and y make a shifted or skipped pixel
                // show.
                const int a = 128 + (x * 7 + y * 13) % 128;
                reinterpret_cast<QRgb*>(ground.scanLine(y))[x] = qRgba(a * (x % 5) / 4, a * (y % 3) / 2, a / 3, a);
            }
        // Opaque stops are what gets erased. This gap runs from 0.3 to 0.7 of a turn,
        // counter-clockwise from the right, which is 108 to 252 degrees and so the left side; its
        // edges are 0.0001 of a turn wide.
        QGradientStops hard{{0.3, QColor(0, 0, 0, 0)}, {0.3001, QColor(0, 0, 0, 255)}, {0.7, QColor(0, 0, 0, 255)},
                            {0.7001, QColor(0, 0, 0, 0)}};
        QGradientStops soft;
        // Alpha climbs in steps of 5 from 0 at 0.2 to 250 at 0.2 + 50 * 0.006 = 0.5, then falls to
        // 0 at 0.8. No part is fully erased, so the partial blending is what gets compared.
        for (int i = 0; i <= 50; ++i)
            soft.append({0.2 + i * 0.006, QColor(0, 0, 0, i * 5)});
        soft.append({0.8, QColor(0, 0, 0, 0)});
        struct Case {
            QPointF centre;
            double radius;
            QGradientStops stops;
            // `area` limits the cut itself, while `clip` is a clip that the painter already has,
            // as when it paints one strip. An empty clip means an unclipped painter.
            QRect area, clip;
        };
        const Case cases[] = {
            {{101.5, 80.5}, 70.3, hard, {20, 5, 90, 150}, {}},
            {{101.5, 80}, 90, soft, {0, 0, 110, 161}, {}},
            {{101, 80.5}, 60.75, soft, {30, 10, 80, 140}, {0, 40, 203, 37}},
            {{100.5, 150.5}, 120, hard, {0, 0, 203, 161}, {0, 120, 203, 41}},
        };
        for (const Case& c : cases) {
            QImage want = ground.copy(), ours = ground.copy();
            {
                QConicalGradient brush(c.centre, 0);
                brush.setStops(c.stops);
                QPainter p(&want);
                p.setRenderHint(QPainter::Antialiasing);
                if (!c.clip.isEmpty())
                    p.setClipRect(c.clip);
                // The reference has to confine the brush to the area and to any earlier clip
                // together; replacing an earlier clip would let it cut outside the strip.
                p.setClipRect(c.area, c.clip.isEmpty() ? Qt::ReplaceClip : Qt::IntersectClip);
                // DestinationOut scales the picture by one minus the brush's alpha: 255 erases to
                // transparent, 0 keeps the pixel. The brush's colour has no effect.
                p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
                p.setPen(Qt::NoPen);
                p.setBrush(brush);
                p.drawEllipse(c.centre, c.radius, c.radius);
            }
            {
                QPainter p(&ours);
                p.setRenderHint(QPainter::Antialiasing);
                if (!c.clip.isEmpty())
                    p.setClipRect(c.clip);
                // True means that the routine has done the cut itself. A false here would leave
                // the picture uncut, so it has to fail the test in its own right.
                QVERIFY(cutLightConicalDisc(&p, c.centre, c.radius, c.stops, c.area));
            }
            // Guards against a cut that falls wholly outside the area or clip, which would make
            // the comparison below empty.
            QVERIFY(want != ground);
            QCOMPARE(ours, want);
        }
        QImage canvas = ground.copy();
        QPainter p(&canvas);
        p.scale(1, 0.5);
        QVERIFY(!cutLightConicalDisc(&p, QPointF(101.5, 80.5), 50, hard, canvas.rect()));
        p.resetTransform();
        // Even without a transform, a centre at a quarter pixel is refused; the accepted cases
        // above all have whole or half coordinates.
        QVERIFY(!cutLightConicalDisc(&p, QPointF(101.25, 80.5), 50, hard, canvas.rect()));
        p.end();
        // A refusal has to leave the picture exactly as it was, because the caller then cuts with
        // Qt and a partial cut would be applied twice.
        QCOMPARE(canvas, ground);
    }

    // The shaping curve against Qt's: a fine sweep, the ends and values outside them.
    void outQuintIsQtsCurve()
    {
        const QEasingCurve out(QEasingCurve::OutQuint);
        // Sweeps from -0.001 to 1.001 in steps of one millionth, a little past both ends to cover
        // the clamping.
        for (int i = -1000; i <= 1001000; ++i) {
            const double t = i / 1e6;
            // Compared with != because QCOMPARE on doubles allows a small relative error, and a
            // last-bit difference could change an alpha after it is cut to a whole number.
            if (lightOutQuint(t) != out.valueForProgress(t))
                QFAIL(qPrintable(QString::number(t, 'g', 17)));
        }
        for (double t : {-1e9, 0.1 + 0.2, 1 - 1e-16, 1.0 / 3, 2.0, 1e300})
            QCOMPARE(lightOutQuint(t), out.valueForProgress(t));
    }

    void shimmerAndSunray()
    {
        for (const char* type : {"shimmer", "sunray"}) {
            // The same "random", the same rays; the centre stays lit and the corners black.
            LightRandom a, b;
            // One generator is left as constructed and the other seeded, so equal pictures show
            // that "random" decides the rays.
            b.seed(77);
            const QVariantMap element{{"type", type}, {"size", 0.1}, {"random", 12}};
            const QImage first = renderLightElement(element, QSize(960, 960), &a);
            QCOMPARE(renderLightElement(element, QSize(960, 960), &b), first);
            const QPoint c(first.width() / 2, first.height() / 2);
            QVERIFY(qGray(first.pixel(c)) > 60);
            QCOMPARE(first.pixel(0, 0), 0xff000000u);
            // Arc 1 with padding 0 covers the whole disc with black.
            QVariantMap covered = element;
            // The padding is set to 0 as well because it would ramp the cover in from its ends and
            // leave some rays showing.
            covered.insert("arc", 1);
            covered.insert("padding", 0);
            // The size is read again from this picture, since the renderer chooses the canvas from
            // the changed attributes.
            const QImage black = renderLightElement(covered, QSize(960, 960));
            QVERIFY(qGray(black.pixel(black.width() / 2, black.height() / 2)) <= 2);
        }
    }

    void shapes_data()
    {
        // Canvas 64 x 64 about (32, 32): polygons of circumradius 16.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("attributes");
        QTest::addColumn<QPoint>("lit");
        QTest::addColumn<QPoint>("black");
        // A plain pentagon reaches its top vertex at y 16; its bottom edge is at y 44.9.
        QTest::newRow("singlepoly softness 0 keeps the corner") << "singlepoly" << QVariantMap{} << QPoint(32, 17) << QPoint(32, 45);
        QTest::newRow("singlepoly softness 50 cuts the corner")
            << "singlepoly" << QVariantMap{{"softness", 50}} << QPoint(32, 40) << QPoint(32, 17);
        // With a circumradius of 16, no point of the square can lie below y 48, where the dark
        // probe's pixel begins.
        QTest::newRow("singlepoly sides 4") << "singlepoly" << QVariantMap{{"sides", 4}} << QPoint(42, 32) << QPoint(32, 48);
        // The default iris: a triangle pointing up, its bottom side at y 40.
        QTest::newRow("iris defaults point up") << "iris" << QVariantMap{} << QPoint(32, 24) << QPoint(32, 43);
        // Sides 6 and roundness 100 bulge the flat top (y 18.1) by half of the full 4 pixels.
        QTest::newRow("iris hexagon bulges by half")
            << "iris" << QVariantMap{{"sides", 6}, {"roundness", 100}, {"softness", 0}} << QPoint(32, 17) << QPoint(32, 14);
        // Without the bulge the top side stays at 32 - 16 * cos(30) = 18.1, so the row at 19 is
        // inside and the row at 16 is out. With the half bulge above it moves up 2 pixels to about
        // 16.1, which lights row 17 but not row 14.
        QTest::newRow("iris hexagon without roundness is flat")
            << "iris" << QVariantMap{{"sides", 6}, {"softness", 0}} << QPoint(32, 19) << QPoint(32, 16);
        // Roundness -100 on three sides uses -0.5: the bottom side dents to y 36.5, not 33.1.
        QTest::newRow("iris triangle dents by a quarter")
            << "iris" << QVariantMap{{"roundness", -100}, {"softness", 0}} << QPoint(32, 35) << QPoint(32, 38);
        // A square of circumradius 16 with level sides reaches 11.3 pixels from the centre.
        // Stretched by 1.5 it reaches 17 sideways, so x 47 is lit, while downwards it still ends
        // near y 43, so y 46 is dark.
        QTest::newRow("iris lengthx stretches")
            << "iris" << QVariantMap{{"sides", 4}, {"softness", 0}, {"lengthx", 1.5}} << QPoint(47, 32) << QPoint(32, 46);
    }
    void shapes()
    {
        QFETCH(QString, type);
        QFETCH(QVariantMap, attributes);
        QFETCH(QPoint, lit);
        QFETCH(QPoint, black);
        const QImage canvas = paintOn(painterOf(type), attributes);
        QVERIFY2(qGray(canvas.pixel(lit)) > 200, qPrintable(QString::number(qGray(canvas.pixel(lit)))));
        QVERIFY2(qGray(canvas.pixel(black)) < 20, qPrintable(QString::number(qGray(canvas.pixel(black)))));
    }

    void irisEdgesAreSoft()
    {
        // Softness 0.25 fades the last quarter towards each side; softness 0 is solid to the side.
        const QImage soft = paintOn(paintIris, {});
        // The bottom side is 8 pixels below the centre, so the last quarter covers y 38 to 40. Row
        // 39 lies in the fade, while row 34 is still at full white.
        const int edge = qGray(soft.pixel(32, 39));
        QVERIFY2(edge > 10 && edge < 200, qPrintable(QString::number(edge)));
        QCOMPARE(qGray(soft.pixel(32, 34)), 255);
        const QImage hard = paintOn(paintIris, {{"softness", 0}});
        QVERIFY(qGray(hard.pixel(32, 39)) > 240);
        QCOMPARE(hard.pixel(32, 32), qRgb(255, 255, 255));
        const QImage red = paintOn(paintIris, {{"softness", 0}, {"color", QColor(255, 0, 0)}});
        // On black under Screen a full red must come back unchanged, with no white from the
        // default colour.
        QCOMPARE(red.pixel(32, 32), qRgb(255, 0, 0));
    }

    // The side count is the index into a table of factors. Counts outside the table give 1, as do
    // the rows named for entries of 0 or above 1. The 0.5 for six sides is what halves the
    // hexagon's bulge in the shapes test.
    void irisFactors_data()
    {
        QTest::addColumn<int>("sides");
        QTest::addColumn<double>("factor");
        QTest::newRow("0") << 0 << 1.0;
        QTest::newRow("2 above 1 uses 1") << 2 << 1.0;
        QTest::newRow("4") << 4 << 0.85;
        QTest::newRow("6") << 6 << 0.5;
        QTest::newRow("8") << 8 << 0.4;
        QTest::newRow("9 at 0 uses 1") << 9 << 1.0;
        QTest::newRow("19") << 19 << 1.0;
        QTest::newRow("20 past the table") << 20 << 1.0;
        QTest::newRow("-1 before the table") << -1 << 1.0;
    }
    void irisFactors()
    {
        QFETCH(int, sides);
        QFETCH(double, factor);
        QCOMPARE(irisRoundnessFactor(sides), factor);
    }

    void shapesWithoutSidesDrawNothing()
    {
        // The text "nan" converts to a NaN double, so the painters must refuse it as they do 0 and
        // a negative number, before any point is worked out from a division by the sides.
        for (Painter paint : {paintSinglepoly, paintIris})
            for (const QVariant& sides : {QVariant(0), QVariant(-3), QVariant("nan")})
                QVERIFY(allBlack(paintOn(paint, {{"sides", sides}})));
    }

    // Each row names a dark and a bright point along the ramp, and a third point that must match
    // the dark one. For the linear rows that point lies on the same row or column of equal colour.
    void gradients_data()
    {
        QTest::addColumn<QVariantList>("list");
        QTest::addColumn<QPoint>("dark");
        QTest::addColumn<QPoint>("bright");
        QTest::addColumn<QPoint>("across");
        const auto entry = [](const char* type, double angle) {
            return QVariantMap{{"index", 0}, {"type", type}, {"angle", angle}};
        };
        // Black to white from the left edge to the right; rows are alike.
        QTest::newRow("linear 0 runs left to right") << QVariantList{entry("linear", 0)} << QPoint(1, 32) << QPoint(62, 32)
                                                    << QPoint(1, 5);
        QTest::newRow("linear 90 runs top to bottom") << QVariantList{entry("linear", 90)} << QPoint(32, 1)
                                                     << QPoint(32, 62) << QPoint(5, 1);
        QTest::newRow("radial is dark at the centre") << QVariantList{entry("radial", 0)} << QPoint(32, 32)
                                                     << QPoint(0, 0) << QPoint(32, 32);
    }
    void gradients()
    {
        QFETCH(QVariantList, list);
        QFETCH(QPoint, dark);
        QFETCH(QPoint, bright);
        QFETCH(QPoint, across);
        // The folder is deleted when this object goes out of scope, so it has to outlive the
        // painting that reads the file.
        QTemporaryDir dir;
        QVERIFY(writeGradientFile(dir.filePath("ramp.grd"), Qt::black, Qt::white));
        const QImage canvas = paintOn(paintGradient, {{"rootPath", dir.path()}, {"gradient", "ramp.grd"}, {"list", list}});
        QVERIFY2(qGray(canvas.pixel(dark)) < 20, qPrintable(QString::number(qGray(canvas.pixel(dark)))));
        QVERIFY2(qGray(canvas.pixel(bright)) > 200, qPrintable(QString::number(qGray(canvas.pixel(bright)))));
        QVERIFY(qAbs(qGray(canvas.pixel(across)) - qGray(canvas.pixel(dark))) <= 2);
    }

    void gradientEntriesApplyInOrder()
    {
        QTemporaryDir dir;
        // Both ends are the same red, so any gradient type drawn from this file gives one flat
        // colour and the result depends on the entries alone.
        QVERIFY(writeGradientFile(dir.filePath("two.grd"), QColor(255, 0, 0), QColor(255, 0, 0)));
        // A red fill, then a mask entry from the same file with a "blend" override ignored.
        const QVariantList list{QVariantMap{{"index", 0}, {"type", "radial"}},
                                QVariantMap{{"index", 5}, {"type", "linear"}},
                                QVariantMap{{"index", 0}, {"type", "linear"}, {"blend", "multiply"}}};
        const QImage canvas = paintOn(paintGradient, {{"rootPath", dir.path()}, {"gradient", "two.grd"}, {"list", list}});
        QCOMPARE(canvas.pixel(10, 10), qRgb(255, 0, 0));
        // Entry 1 is past the file's single gradient and draws nothing; an unknown type neither.
        const QImage none = paintOn(paintGradient, {{"rootPath", dir.path()},
                                                    {"gradient", "two.grd"},
                                                    {"list", QVariantList{QVariantMap{{"index", 1}, {"type", "radial"}},
                                                                          QVariantMap{{"index", 0}, {"type", "wavy"}}}}});
        // Both entries are skipped one by one, so a bad entry neither draws nor stops the painter
        // with an error.
        QVERIFY(allBlack(none));
    }

    void gradientMaskKeepsWhereOpaque()
    {
        QTemporaryDir dir;
        using namespace CoGradientPolyEngine;
        GradientItem fill, mask;
        fill.colorStops = {SliderHandle{0, 0, Qt::white}, SliderHandle{100, 0, Qt::white}};
        fill.opacityStops = {SliderHandle{0, 0, QColor(255, 255, 255, 255)}, SliderHandle{100, 0, QColor(255, 255, 255, 255)}};
        mask.colorStops = fill.colorStops;
        // Alpha rises from 0 to 255 across the ramp. Used as a mask by a linear entry, it must
        // hide the left of the fill and keep the right.
        mask.opacityStops = {SliderHandle{0, 0, QColor(255, 255, 255, 0)}, SliderHandle{100, 0, QColor(255, 255, 255, 255)}};
        QVERIFY(GrdWriter(dir.filePath("m.grd")).save({{"save", QVariant::fromValue(QList<GradientItem>{fill, mask})}}));
        // The fill is drawn on a transparent canvas so the mask's alpha shows.
        QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        paintGradient(&painter,
                      {{"rootPath", dir.path()},
                       {"gradient", "m.grd"},
                       {"list", QVariantList{QVariantMap{{"index", 0}, {"type", "radial"}},
                                             QVariantMap{{"index", 1}, {"type", "linear"}, {"mask", true}}}}},
                      QSize(64, 64), QPointF(32, 32));
        painter.end();
        // At x 1 the mask's alpha is about 1.5 / 64 * 255 = 6 and at x 62 about 249, so the limits
        // of 20 and 235 leave room for rounding in the colour table.
        QVERIFY(qAlpha(canvas.pixel(1, 32)) < 20);
        QVERIFY(qAlpha(canvas.pixel(62, 32)) > 235);
    }

    void gradientFilesAreChecked_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "none.grd";
        // This file exists and holds a white gradient one level above the root, so if the name
        // were followed the canvas would light up.
        QTest::newRow("climbing out of the folder") << "../outside.grd";
        // An endless device: a reader that didn't check the file type would go on reading without
        // reaching an end.
        QTest::newRow("absolute") << "/dev/zero";
        // Opening a pipe that has no writer blocks, so a painter that opens it before looking at
        // its type would hang here.
        QTest::newRow("a pipe") << "pipe.grd";
        QTest::newRow("not a gradient file") << "junk.grd";
        QTest::newRow("larger than the cap") << "huge.grd";
    }
    void gradientFilesAreChecked()
    {
        QFETCH(QString, name);
        QTemporaryDir outer;
        QVERIFY(QDir(outer.path()).mkdir("presets"));
        // The root is a folder inside the temporary one, which leaves a place outside the root
        // that the test still owns and cleans up.
        const QString root = outer.filePath("presets");
        QVERIFY(writeGradientFile(outer.filePath("outside.grd"), Qt::white, Qt::white));
        QVERIFY(::mkfifo(QFile::encodeName(root + "/pipe.grd").constData(), 0600) == 0);
        QFile junk(root + "/junk.grd");
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(200, '\x7f'));
        // Closing writes the buffered bytes to disk before the painter opens the file.
        junk.close();
        // A real gradient file padded past the cap.
        QVERIFY(writeGradientFile(root + "/huge.grd", Qt::white, Qt::white));
        QFile huge(root + "/huge.grd");
        // Growing the file keeps the valid gradient at its start and adds bytes after it. The
        // content could still be read, so the size limit is what has to reject it.
        QVERIFY(huge.resize(MaxGradientFileSize + 1));
        const QVariantList list{QVariantMap{{"index", 0}, {"type", "radial"}}};
        QVERIFY(allBlack(paintOn(paintGradient, {{"rootPath", root}, {"gradient", name}, {"list", list}})));
    }

    void shapesThroughTheRenderer()
    {
        // singlepoly's canvas is 320 x 320 at a 960 photo and is returned as painted.
        const QImage poly = renderLightElement({{"type", "singlepoly"}}, QSize(960, 960));
        QCOMPARE(poly.size(), QSize(320, 320));
        QVERIFY(qGray(poly.pixel(160, 160)) == 255);
        QCOMPARE(poly.pixel(2, 2), 0xff000000u);
        const QImage iris = renderLightElement({{"type", "iris"}, {"size", 0.2}}, QSize(960, 960));
        QVERIFY(qGray(iris.pixel(iris.width() / 2, iris.height() / 2)) > 200);
        // A gradient element fills its 2048-based canvas, untrimmed.
        QTemporaryDir dir;
        QVERIFY(writeGradientFile(dir.filePath("g.grd"), Qt::black, Qt::white));
        const QImage gradient = renderLightElement({{"type", "gradient"},
                                                    {"size", 0.1},
                                                    {"rootPath", dir.path()},
                                                    {"gradient", "g.grd"},
                                                    {"list", QVariantList{QVariantMap{{"index", 0}, {"type", "linear"}}}}},
                                                   QSize(400, 200));
        // The long side is 2048 * 0.1 = 204.8, cut to 204, and the height follows the photo's 400
        // x 200 shape: 102.
        QCOMPARE(gradient.size(), QSize(204, 102));
        QVERIFY(qGray(gradient.pixel(1, 50)) < qGray(gradient.pixel(202, 50)));
    }

    // Each painter alone on black, on a canvas three times its base: every pixel it draws lies
    // inside the canvas the renderer gives the element (a smaller one cuts the shape with
    // straight hard edges).
    void elementsFitTheirCanvas_data()
    {
        QTest::addColumn<QVariantMap>("element");
        for (const char* type : {"glowball", "glowring", "disc", "fadering", "ring", "spikeball", "starfilter", "stripe",
                                 "randomfan", "sparkle", "chromafan", "chromahoop", "shimmer", "sunray", "singlepoly",
                                 "iris"})
            QTest::newRow(type) << QVariantMap{{"type", type}};
        // These rows push the values that widen a shape, singly or in pairs, as the defaults above
        // don't show whether the canvas grows along with them.
        const QVector<QPair<const char*, QVariantMap>> rows{
                {"ring with a gap", {{"type", "ring"}, {"arc", 0.5}}},
                {"thick ring fading far out", {{"type", "ring"}, {"thickness", 1}, {"outside", 1}}},
                {"ring with outside given", {{"type", "ring"}, {"thickness", 2}, {"outside", 0.5}}},
                {"wide disc", {{"type", "disc"}, {"outside", 1}}},
                {"disc ramps", {{"type", "disc"}, {"insideramp", 0.5}, {"middleramp", 0.5}, {"outside", 0.2}}},
                {"long stripe", {{"type", "stripe"}, {"length", 2}}},
                {"tall soft stripe", {{"type", "stripe"}, {"softness", 1000}}},
                {"wide glowring", {{"type", "glowring"}, {"ringtaper", 150}, {"ringcolor", 3}}},
                {"glowball scales", {{"type", "glowball"}, {"rampscale", 2}, {"glowscale", 3}}},
                {"sparkle backwards", {{"type", "sparkle"}, {"length", -2}}},
                {"chromafan inward offset", {{"type", "chromafan"}, {"offset", -2}}},
                {"soft chromahoop", {{"type", "chromahoop"}, {"softness", 2.5}, {"apogee", 0.5}}},
                {"stretched round iris", {{"type", "iris"}, {"lengthx", 3}, {"roundness", 100}, {"sides", 4}}},
        };
        for (const auto& row : rows)
            QTest::newRow(row.first) << row.second;
    }
    void elementsFitTheirCanvas()
    {
        QFETCH(QVariantMap, element);
        const QString type = element.value("type").toString();
        static const QHash<QString, RandomPainter> randomPainters{
                {"spikeball", paintSpikeball}, {"randomfan", paintRandomfan}, {"sparkle", paintSparkle},
                {"chromafan", paintChromafan}, {"chromahoop", paintChromahoop}, {"shimmer", paintShimmer},
                {"sunray", paintSunray}};
        static const QHash<QString, Painter> more{{"starfilter", paintStarfilter}, {"stripe", paintStripe}};
        // The base is what the painter takes its measures from; the image around it is 360 x 360,
        // so light that goes past the element's canvas lands on real pixels and can be found.
        const QSize base(120, 120);
        QImage big(base * 3, QImage::Format_ARGB32_Premultiplied);
        big.fill(0xff000000u);
        {
            // The braces end the painter before the pixels are read.
            QPainter painter(&big);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            painter.setPen(Qt::NoPen);
            painter.setCompositionMode(QPainter::CompositionMode_Screen);
            QVariantMap attributes = element;
            attributes.insert("imageScale", 1.0);
            attributes.insert("imageSize", QSize(960, 960));
            const QPointF centre(big.width() / 2.0, big.height() / 2.0);
            LightRandom random;
            random.seed(3);
            // The painters come in two signatures, so the type is looked up first among those that
            // take a generator, then in the two tables of those that don't.
            if (randomPainters.contains(type))
                randomPainters.value(type)(&painter, attributes, base, centre, random);
            else if (more.contains(type))
                more.value(type)(&painter, attributes, base, centre);
            else
                painterOf(type)(&painter, attributes, base, centre);
        }
        const QSize canvas = lightElementCanvasSize(element, base);
        // The element's canvas is centred on the large image, as the painting is. A canvas of 120
        // covers pixels 120 to 239 each way.
        const QRect allowed(QPoint((big.width() - canvas.width()) / 2, (big.height() - canvas.height()) / 2), canvas);
        int drawn = 0;
        for (int y = 0; y < big.height(); ++y) {
            for (int x = 0; x < big.width(); ++x) {
                const QRgb p = big.pixel(x, y);
                // Even one level in one channel counts as drawn, so a faint tail that would be cut
                // off at the canvas edge is caught.
                if (qMax(qRed(p), qMax(qGreen(p), qBlue(p))) == 0)
                    continue;
                ++drawn;
                QVERIFY2(allowed.contains(x, y), qPrintable(QString("drawn at (%1, %2) outside the %3 x %4 canvas")
                                                                   .arg(x - allowed.left()).arg(y - allowed.top())
                                                                   .arg(canvas.width()).arg(canvas.height())));
            }
        }
        // A painter that drew nothing would pass the loop, so some light is required.
        QVERIFY(drawn > 0);
    }

    // The shipped painted preset's rainbow through the renderer: its outer fade is whole, so the
    // brightest level on the picture's border stays far below the band's.
    void ringPictureHasNoHardEdge()
    {
        const QImage picture =
                renderLightElement({{"type", "ring"}, {"size", 0.3}, {"arc", 0.5}}, QSize(960, 960))
                        .convertToFormat(QImage::Format_RGB32);
        int inside = 0, border = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb p = picture.pixel(x, y);
                // The strongest channel is taken and not the grey value, because a pure blue edge
                // has a low grey level and would slip under the limit.
                const int v = qMax(qRed(p), qMax(qGreen(p), qBlue(p)));
                inside = qMax(inside, v);
                if (x == 0 || y == 0 || x == picture.width() - 1 || y == picture.height() - 1)
                    border = qMax(border, v);
            }
        }
        // The band itself must be bright, or a low border level would say nothing about the fade.
        QVERIFY(inside > 200);
        QVERIFY2(border <= 8, qPrintable(QString("border level %1").arg(border)));
    }

    // Large canvases are painted in row strips on several threads; every type, drawn so, gives
    // the pixels of one painter over the whole canvas and leaves the generator where it does.
    void stripsPaintAsOnePainter_data()
    {
        QTest::addColumn<QVariantMap>("element");
        // The size of 0.4 makes these canvases tall enough for the height check in the test. The
        // rows after them add stretching, rotation, gaps and files, where a strip's clip or offset
        // could go wrong.
        for (const char* type : {"glow", "glowball", "glowring", "disc", "fadering", "ring", "starfilter", "stripe",
                                 "iris", "spikeball", "randomfan", "sparkle", "chromafan", "chromahoop",
                                 "shimmer", "sunray"})
            QTest::newRow(type) << QVariantMap{{"type", type}, {"scaletype", "scale"}, {"size", 0.4}};
        QTest::newRow("large singlepoly") << QVariantMap{{"type", "singlepoly"}, {"size", 1}, {"sides", 7}};
        QTest::newRow("stretched sparkle") << QVariantMap{{"type", "sparkle"}, {"size", 0.4}, {"scaley", 1.4}};
        QTest::newRow("glowring bands") << QVariantMap{{"type", "glowring"}, {"size", 0.6}, {"ringcolor", 3}, {"ringtaper", 60}};
        QTest::newRow("ring with a soft gap") << QVariantMap{{"type", "ring"}, {"size", 0.5}, {"arc", 0.5}, {"padding", 0.5}};
        QTest::newRow("anamorphic spikes") << QVariantMap{{"type", "spikeball"}, {"size", 0.5}, {"anamorphic", true}};
        QTest::newRow("anamorphic shimmer") << QVariantMap{{"type", "shimmer"}, {"size", 0.5}, {"anamorphic", true}, {"random", 4}};
        QTest::newRow("complex sunray") << QVariantMap{{"type", "sunray"}, {"size", 0.5}, {"complexity", 1}, {"arc", 0.3}};
        QTest::newRow("rotated and stretched fan") << QVariantMap{{"type", "chromafan"}, {"size", 0.4}, {"rotate", 30},
                                                                  {"scalex", 1.5}, {"scaley", 0.7}};
        QTest::newRow("ies") << QVariantMap{{"type", "ies"}, {"size", 0.4}, {"file", "lamp.ies"}, {"zoom", 50},
                                            {"distance", 50}, {"brightness", 50}};
        QTest::newRow("ies nearer") << QVariantMap{{"type", "ies"}, {"size", 0.4}, {"file", "lamp.ies"}, {"distance", -60},
                                                   {"anamorphic", true}, {"offset", 0.3}};
        QTest::newRow("gradient") << QVariantMap{{"type", "gradient"}, {"gradient", "ramp.grd"},
                                                 {"list", QVariantList{QVariantMap{{"index", 0}, {"type", "conical"}, {"angle", 20}},
                                                                       QVariantMap{{"index", 0}, {"type", "radial"}, {"mask", true}}}}};
    }
    void stripsPaintAsOnePainter()
    {
        QFETCH(QVariantMap, element);
        QTemporaryDir dir;
        QVERIFY(writeGradientFile(dir.filePath("ramp.grd"), Qt::black, Qt::white));
        QFile ies(dir.filePath("lamp.ies"));
        QVERIFY(ies.open(QIODevice::WriteOnly));
        // A small LM-63 photometric file: 5 vertical and 3 horizontal angles, then one row of 5
        // candela values for each horizontal angle. The numbers fall unevenly so that the light
        // differs by direction.
        ies.write("IESNA:LM-63-2002\nTILT=NONE\n1 1000 1 5 3 1 2 0 0 0\n1 1 0\n0 22.5 45 67.5 90\n0 45 90\n"
                  "1000 800 500 200 50\n1000 700 400 150 40\n1000 600 300 100 30\n");
        ies.close();
        element.insert("rootPath", dir.path());
        const QSize photo(1200, 960);
        // Each render starts from a fresh generator seeded 11 and hands back its final state, so
        // the two runs differ in nothing but the thread count.
        const auto render = [&](int threads, quint32* after) {
            ThreadUtil::setImageWorkerThreadCount(threads);
            LightRandom random;
            random.seed(11);
            const QImage picture = renderLightElement(element, photo, &random);
            *after = random.state();
            return picture;
        };
        quint32 alone = 0, banded = 0;
        const QImage one = render(1, &alone);
        const QImage many = render(6, &banded);
        // Set to 0 before the first check, because a failing check returns at once and would leave
        // 6 threads in force for the tests that follow.
        ThreadUtil::setImageWorkerThreadCount(0);
        // Makes sure the element is large enough to be worth testing; a short canvas might be
        // painted whole in both runs and the pictures would match trivially.
        QVERIFY(lightElementCanvasSize(element, lightElementBaseSize(element, photo)).height() >= 256);
        QCOMPARE(many.size(), one.size());
        int differ = 0, lit = 0;
        for (int y = 0; y < one.height(); ++y) {
            for (int x = 0; x < one.width(); ++x) {
                differ += one.pixel(x, y) != many.pixel(x, y);
                // The alpha byte is masked off, since an opaque black pixel is not light.
                lit += (one.pixel(x, y) & 0xffffffu) != 0;
            }
        }
        QVERIFY(lit > 0);
        QCOMPARE(differ, 0);
        // Strips may repeat the drawing several times, yet the generator has to end where a single
        // pass leaves it, or elements rendered after this one would change with the thread count.
        QCOMPARE(banded, alone);
    }

    void badValuesStayBounded_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        for (const char* type : {"glowball", "glowring", "disc", "fadering", "ring", "spikeball", "starfilter", "stripe",
                                 "randomfan", "sparkle", "chromafan", "chromahoop", "shimmer", "sunray", "singlepoly",
                                 "iris"}) {
            // NaN and infinity are passed as text, which a QVariant converts to the matching
            // double, so they reach the code the way a value from a preset file could.
            QTest::newRow(qPrintable(QString("%1 NaN").arg(type))) << type << QVariant("nan");
            QTest::newRow(qPrintable(QString("%1 1e9").arg(type))) << type << QVariant(1e9);
            QTest::newRow(qPrintable(QString("%1 -1e9").arg(type))) << type << QVariant(-1e9);
            QTest::newRow(qPrintable(QString("%1 inf").arg(type))) << type << QVariant("inf");
        }
    }
    void badValuesStayBounded()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QVariantMap attributes;
        // Each key gets the bad value whether or not the type reads it, so one row tests a type's
        // attributes all at once, in their worst combination.
        for (const char* key : {"ramp", "rampscale", "glowscale", "curve", "ringtaper", "ring", "ringcolor",
                                "centeroffset", "insideramp", "middleramp", "outside", "thickness", "inside", "arc",
                                "padding", "count", "density", "width", "length", "softness", "spread", "brightness",
                                "cycles", "chroma", "noise", "offset", "apogee", "complexity", "detail", "sides", "roundness",
                                "angle", "lengthx", "lengthy"})
            attributes.insert(key, value);
        // painterOf knows just the painters without a generator; the other types give null and are
        // tested through the renderer alone.
        if (painterOf(type)) {
            const QImage canvas = paintOn(painterOf(type), attributes);
            QCOMPARE(canvas.size(), QSize(64, 64));
        }
        // Through the renderer as well, with the canvas enlargements these values ask for.
        attributes.insert("type", type);
        // The size is set to an ordinary value, so any huge canvas could only come from the
        // enlargements that the bad attributes ask for.
        attributes.insert("size", 0.1);
        const QImage picture = renderLightElement(attributes, QSize(200, 200));
        // A null picture has a width and height of 0 and passes too: refusing an element is
        // acceptable, an unbounded canvas is not.
        QVERIFY(picture.width() <= 16384 && picture.height() <= 16384);
    }
};

// Defines main and runs the class. The .moc file included after it holds the meta-object code for
// a Q_OBJECT class defined in a .cpp file, and the test would not link without it.
QTEST_MAIN(TestLightPainters)
#include "tst_lightpainters.moc"
