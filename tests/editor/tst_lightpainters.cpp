#include "editor/light/LightElementRenderer.h"
#include "editor/light/LightGlowPainters.h"
#include "editor/light/LightRasterHelpers.h"

#include <QPainter>
#include <QtTest>

#include <cmath>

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

    void badValuesStayBounded_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        for (const char* type : {"glowball", "glowring", "disc", "fadering", "ring"}) {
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
                                "padding"})
            attributes.insert(key, value);
        const QImage canvas = paintOn(painterOf(type), attributes);
        QCOMPARE(canvas.size(), QSize(64, 64));
        // Through the renderer as well, with the canvas enlargements these values ask for.
        attributes.insert("type", type);
        attributes.insert("size", 0.1);
        const QImage picture = renderLightElement(attributes, QSize(200, 200));
        QVERIFY(picture.width() <= 16384 && picture.height() <= 16384);
    }
};

QTEST_MAIN(TestLightPainters)
#include "tst_lightpainters.moc"
