#include "editor/light/LightChromaticPainters.h"
#include "editor/light/LightElementRenderer.h"
#include "editor/light/LightGlowPainters.h"
#include "editor/light/LightObjectState.h"
#include "editor/light/LightRasterHelpers.h"
#include "editor/light/LightRayPainters.h"

#include <QPainter>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

using Painter = void (*)(QPainter*, const QVariantMap&, const QSize&, const QPointF&);

// A 64 x 64 canvas prepared as the renderer prepares one, painted by one painter.
QImage paintOn(Painter paint, const QVariantMap& attributes)
{
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(0xff000000u);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    paint(&painter, attributes, QSize(64, 64), QPointF(32, 32));
    painter.end();
    return canvas;
}

Painter painterOf(const QString& name)
{
    static const QHash<QString, Painter> painters{{"glowball", paintGlowball}, {"glowring", paintGlowring},
                                                  {"disc", paintDisc},         {"fadering", paintFadering},
                                                  {"ring", paintRing}};
    return painters.value(name);
}

// The same for a painter that draws from the render's generator, seeded 7 first.
using RandomPainter = void (*)(QPainter*, const QVariantMap&, const QSize&, const QPointF&, LightRandom&);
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
    struct Counter : QPaintEngine {
        Counter() : QPaintEngine(QPaintEngine::AllFeatures) {}
        QVector<QLineF> lines;
        QVector<QPen> pens;
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawLines(const QLineF* l, int count) override
        {
            for (int i = 0; i < count; ++i) {
                lines.append(l[i]);
                pens.append(state->pen());
            }
        }
        void drawLines(const QLine* l, int count) override
        {
            for (int i = 0; i < count; ++i)
                lines.append(QLineF(l[i]));
        }
        Type type() const override { return User; }
    };
    struct Device : QPaintDevice {
        mutable Counter engine;
        QPaintEngine* paintEngine() const override { return &engine; }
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
    painter.end();
    if (pens)
        *pens = device.engine.pens;
    return device.engine.lines;
}

// The largest stop alpha of a line's gradient pen.
int penAlpha(const QPen& pen)
{
    int most = 0;
    if (const QGradient* g = pen.brush().gradient())
        for (const QGradientStop& s : g->stops())
            most = std::max(most, s.second.alpha());
    return most;
}

int strokes(const std::function<void(QPainter*)>& draw)
{
    return drawnLines(draw).size();
}

bool allBlack(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0xff000000u)
                return false;
    return true;
}

QGradientStops stops(std::initializer_list<QGradientStop> list)
{
    return QGradientStops(list);
}

} // namespace

class TestLightPainters : public QObject {
    Q_OBJECT
private slots:
    void normalizedStops_data()
    {
        QTest::addColumn<QGradientStops>("input");
        QTest::addColumn<QGradientStops>("expected");
        const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0);
        QColor half;
        half.setRgbF(0.5, 0, 0.5);
        QTest::newRow("-0.5 red, 0.5 blue") << stops({{-0.5, red}, {0.5, blue}}) << stops({{0, half}, {0.5, blue}});
        QTest::newRow("all below 0: the last colour")
                << stops({{-1, red}, {-0.5, green}}) << stops({{0, green}, {1, green}});
        QTest::newRow("all above 1: the first colour") << stops({{2, blue}, {1.5, red}}) << stops({{0, red}, {1, red}});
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
        QCOMPARE(got.size(), expected.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got.at(i).first, expected.at(i).first);
            QCOMPARE(got.at(i).second.rgba(), expected.at(i).second.rgba());
        }
    }

    void smoothingIsMonotone()
    {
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
        QCOMPARE(cubic.value(-5), 0.0);
        QCOMPARE(cubic.value(7), 0.0);
        for (double x = 0; x <= 3; x += 0.05)
            QVERIFY(cubic.value(x) >= 0 && cubic.value(x) <= 1);
    }

    void discStops()
    {
        const QGradientStops soft = softDiscStops(QColor(255, 255, 255, 255), 0);
        QCOMPARE(soft.size(), 101);
        for (int i = 0; i <= 100; ++i)
            QCOMPARE(soft.at(i).second.alpha(), int((1 - i / 100.0) * 255));
        // The default curve falls faster just outside the centre than the linear one.
        const QGradientStops core = softDiscStops(Qt::white, 0.5);
        QVERIFY(core.at(20).second.alpha() < soft.at(20).second.alpha());
        for (const QGradientStop& s : rampedDiscStops(QColor(10, 20, 30, 7), 0, 0.5))
            QCOMPARE(s.second.alpha(), 255);
        // Through the painter: a ramped disc of ramp 0 is full inside its circle.
        QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(0xff000000u);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        drawRampedDisc(&painter, QPointF(32, 32), 20, Qt::white, 0, 1, 0.5);
        painter.end();
        for (int x : {32, 40, 48})
            QCOMPARE(canvas.pixel(x, 32), 0xffffffffu);
        QCOMPARE(canvas.pixel(60, 32), 0xff000000u);
    }

    void glowPainters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariantMap>("attributes");
        QTest::addColumn<QPoint>("probe");
        QTest::addColumn<QRgb>("expected"); // compared channel by channel within tolerance
        QTest::addColumn<int>("tolerance");
        const QVariantMap wide{{"ringtaper", 100}, {"ring", 20}};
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
        QTest::newRow("disc ends at 0.51 R") << "disc" << QVariantMap() << QPoint(49, 32) << qRgb(0, 0, 0) << 0;
        // The core's easing falls steeply off the exact centre: the centre pixel is a bright grey.
        QTest::newRow("glowball's last disc is white")
                << "glowball" << QVariantMap{{"innercolor", "0,0,0"}, {"outercolor", "0,0,0"}} << QPoint(32, 32)
                << qRgb(215, 215, 215) << 40;
        QTest::newRow("glowball black beyond its white core")
                << "glowball" << QVariantMap{{"innercolor", "0,0,0"}, {"outercolor", "0,0,0"}} << QPoint(53, 32)
                << qRgb(0, 0, 0) << 2;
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
        if (tolerance == 0 && expected == qRgb(0, 0, 0) && type == "glowring")
            QVERIFY(allBlack(canvas));
        if (type == "glowball")
            QVERIFY(qRed(got) == qGreen(got) && qGreen(got) == qBlue(got));
    }

    void ringBandsAndGaps()
    {
        // The default ring: spectrum colours on the band, nothing at the centre.
        const QImage ring = paintOn(paintRing, {});
        QVERIFY(qGray(ring.pixel(56, 32)) > 40);
        // Transparent gradient ends under Screen leave at most a level of rounding.
        QVERIFY(qGray(ring.pixel(32, 32)) <= 2);
        // Without "reverse" the band starts with magenta at its inner edge (entry 99).
        QCOMPARE(ringSpectrumColor(99), QColor(189, 0, 183));
        QCOMPARE(ringSpectrumColor(0), QColor(163, 0, 206));
        const QImage inner = paintOn(paintRing, {{"inside", 0.01}});
        const QRgb edge = inner.pixel(32 + 17, 32);
        QVERIFY2(qRed(edge) > qGreen(edge) && qBlue(edge) > qGreen(edge), qPrintable(QString::number(edge, 16)));
        // Arc 1 erases the disc of radius T (34 here) to transparent; the corners stay black.
        const QImage gone = paintOn(paintRing, {{"arc", 1}});
        QCOMPARE(qAlpha(gone.pixel(32, 32)), 0);
        QCOMPARE(qAlpha(gone.pixel(56, 32)), 0);
        QCOMPARE(gone.pixel(0, 0), 0xff000000u);
        // Arc 0.5 removes the left half only.
        const QImage half = paintOn(paintRing, {{"arc", 0.5}});
        QCOMPARE(qAlpha(half.pixel(8, 32)), 0);
        QCOMPARE(half.pixel(56, 32), ring.pixel(56, 32));
        // Padding ramps the gap in from its ends: straight up (its start) is kept, the left erased.
        const QImage soft = paintOn(paintRing, {{"arc", 0.5}, {"padding", 1}});
        QCOMPARE(qAlpha(soft.pixel(32, 8)), 255);
        QVERIFY(qAlpha(soft.pixel(8, 32)) <= 10);
    }

    void glowThroughTheRenderer()
    {
        // A glow of 96 pixels: brightest at the light point, black in the corners.
        const QImage picture = renderLightElement({{"type", "glow"}, {"size", 0.1}}, QSize(960, 960));
        QVERIFY(!picture.isNull());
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
        QTest::newRow("spikeball count 1e9 capped") << "spikeball" << QVariantMap{{"count", 1e9}} << 4 * MaxSpikePasses;
        QTest::newRow("starfilter 6 arms") << "starfilter" << QVariantMap{{"count", 6}} << 6;
        QTest::newRow("starfilter 6 arms of 3") << "starfilter" << QVariantMap{{"count", 6}, {"width", 3}} << 18;
        QTest::newRow("starfilter count 0") << "starfilter" << QVariantMap{{"count", 0}} << 0;
        QTest::newRow("stripe: eight times one streak") << "stripe" << QVariantMap() << 8;
    }
    void rays()
    {
        QFETCH(QString, type);
        QFETCH(QVariantMap, attributes);
        QFETCH(int, lines);
        LightRandom random;
        const QVector<QLineF> drawn = drawnLines([&](QPainter* painter) {
            if (type == "spikeball")
                paintSpikeball(painter, attributes, QSize(64, 64), QPointF(32, 32), random);
            else if (type == "starfilter")
                paintStarfilter(painter, attributes, QSize(64, 64), QPointF(32, 32));
            else
                paintStripe(painter, attributes, QSize(64, 64), QPointF(32, 32));
        });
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
        const auto angle = [](const QLineF& l) { return QLineF(l.p2(), l.p1()).angle(); };
        for (int i = 0; i < 6; ++i) {
            for (int j = 1; j < 3; ++j) {
                double step = angle(drawn.at(3 * i + j - 1)) - angle(drawn.at(3 * i + j));
                step = std::fmod(step + 360, 360);
                QVERIFY2(std::abs(step - 1.153125) < 1e-6, qPrintable(QString::number(step)));
            }
            if (i) {
                const double arm = std::fmod(angle(drawn.at(3 * i - 3)) - angle(drawn.at(3 * i)) + 360, 360);
                QVERIFY(std::abs(arm - 60) < 1e-6);
            }
        }
        // On the canvas only the quarter next to the centre shows.
        const QImage one = paintOn(paintStarfilter, {{"brightness", 5}});
        QVERIFY(qGray(one.pixel(32, 34)) > 100);
        QCOMPARE(qGray(one.pixel(32, 50)), 0);
    }

    void stripeWithoutSoftnessIsTheStreak()
    {
        const QImage streak = paintOn(paintStripe, {{"softness", 0}});
        QVERIFY(qGray(streak.pixel(32, 32)) > 0);
        for (int y : {20, 28, 36, 44})
            QCOMPARE(qGray(streak.pixel(32, y)), 0);
        // A softness of 375 makes the glow half as high as it is wide.
        QVERIFY(qGray(paintOn(paintStripe, {{"softness", 375}}).pixel(32, 24)) > 0);
    }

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
        QFuture<QImage> first = QtConcurrent::run([fan]() { return renderLightElement(fan, QSize(960, 960)); });
        QFuture<QImage> second = QtConcurrent::run([fan]() { return renderLightElement(fan, QSize(960, 960)); });
        QCOMPARE(first.result(), second.result());
        QVERIFY(first.result() != renderLightElement({{"type", "randomfan"}, {"size", 0.1}, {"random", 43}, {"count", 3}},
                                                     QSize(960, 960)));
        // Without "random" the spikes follow the generator the scene seeded.
        LightRandom a, b;
        a.seed(5);
        b.seed(5);
        const QVariantMap spikes{{"type", "spikeball"}, {"size", 0.1}};
        QCOMPARE(renderLightElement(spikes, QSize(960, 960), &a), renderLightElement(spikes, QSize(960, 960), &b));
    }

    void chromaticFans()
    {
        LightRandom random;
        const auto fan = [&](const QVariantMap& attributes, QVector<QPen>* pens) {
            return drawnLines(
                    [&](QPainter* painter) { paintChromafan(painter, attributes, QSize(64, 64), QPointF(32, 32), random); },
                    pens);
        };
        // Defaults: 56 rays over 90 degrees, each with its mirrored twin below the centre.
        const QVector<QLineF> both = fan({}, nullptr);
        QCOMPARE(both.size(), 112);
        int up = 0;
        for (const QLineF& l : both)
            up += l.p2().y() < 32;
        QCOMPARE(up, 56);
        // Arc 0.5: only the upward rays, spread over 180 degrees.
        const QVector<QLineF> arc = fan({{"arc", 0.5}, {"noise", 0}}, nullptr);
        QCOMPARE(arc.size(), 56);
        double least = 360, most = -360;
        for (const QLineF& l : arc) {
            QVERIFY(l.p2().y() <= 32 + 1e-9);
            const double a = QLineF(QPointF(32, 32), l.p2()).angle();
            least = std::min(least, a), most = std::max(most, a);
        }
        QVERIFY2(most - least > 170 && most - least <= 180, qPrintable(QString::number(most - least)));
        // Three cycles: three pieces a ray at 3/4, 2/4 and 1/4 of its alpha.
        QVector<QPen> pens;
        QCOMPARE(fan({{"cycles", 3}, {"arc", 0.25}}, &pens).size(), 3 * 56);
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
                    paintChromahoop(painter, {{"noise", 0}}, QSize(64, 64), QPointF(32, 32), random);
                },
                &pens);
        QCOMPARE(dashes.size(), 60);
        for (int i = 0; i < dashes.size(); ++i) {
            // On the circle of radius W/5 about the centre (softness 1.01 moves it up a little).
            const QPointF p = dashes.at(i).p1();
            const double r = QLineF(QPointF(32, 32 - 0.01 * 0.5 * 64 / 5), p).length();
            QVERIFY2(std::abs(r - 64 / 5.0) < 1e-6, qPrintable(QString::number(r)));
            // None within 30 degrees of straight up.
            const double fromUp = std::abs(QLineF(QPointF(32, 32 - 0.064), p).angle() - 90);
            if (fromUp < 29.9)
                QCOMPARE(penAlpha(pens.at(i)), 0);
        }
    }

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
        QVERIFY(*std::min_element(list.begin(), list.end()) >= 0 && *std::max_element(list.begin(), list.end()) <= 360);
    }

    void shimmerAndSunray()
    {
        for (const char* type : {"shimmer", "sunray"}) {
            // The same "random", the same rays; the centre stays lit and the corners black.
            LightRandom a, b;
            b.seed(77);
            const QVariantMap element{{"type", type}, {"size", 0.1}, {"random", 12}};
            const QImage first = renderLightElement(element, QSize(960, 960), &a);
            QCOMPARE(renderLightElement(element, QSize(960, 960), &b), first);
            const QPoint c(first.width() / 2, first.height() / 2);
            QVERIFY(qGray(first.pixel(c)) > 60);
            QCOMPARE(first.pixel(0, 0), 0xff000000u);
            // Arc 1 with padding 0 covers the whole disc with black.
            QVariantMap covered = element;
            covered.insert("arc", 1);
            covered.insert("padding", 0);
            const QImage black = renderLightElement(covered, QSize(960, 960));
            QVERIFY(qGray(black.pixel(black.width() / 2, black.height() / 2)) <= 2);
        }
    }

    void badValuesStayBounded_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        for (const char* type : {"glowball", "glowring", "disc", "fadering", "ring", "spikeball", "starfilter", "stripe",
                                 "randomfan", "sparkle", "chromafan", "chromahoop", "shimmer", "sunray"}) {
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
        for (const char* key : {"ramp", "rampscale", "glowscale", "curve", "ringtaper", "ring", "ringcolor",
                                "centeroffset", "insideramp", "middleramp", "outside", "thickness", "inside", "arc",
                                "padding", "count", "density", "width", "length", "softness", "spread", "brightness",
                                "cycles", "chroma", "noise", "offset", "apogee", "complexity", "detail"})
            attributes.insert(key, value);
        if (painterOf(type)) {
            const QImage canvas = paintOn(painterOf(type), attributes);
            QCOMPARE(canvas.size(), QSize(64, 64));
        }
        // Through the renderer as well, with the canvas enlargements these values ask for.
        attributes.insert("type", type);
        attributes.insert("size", 0.1);
        const QImage picture = renderLightElement(attributes, QSize(200, 200));
        QVERIFY(picture.width() <= 16384 && picture.height() <= 16384);
    }
};

QTEST_MAIN(TestLightPainters)
#include "tst_lightpainters.moc"
