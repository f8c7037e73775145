/*
 * Checks the gradient engine's functions on plain values, with no widgets: handles to stops and
 * back, merging a colour ramp with an opacity ramp, tinting by luminance, and HSB conversion. Stop
 * lists from the tests are wrapped into a QGradient by gradientOf, passed to the engine and read
 * back with stops(). Handles give their location in percent from 0 to 100 plus a midpoint, while
 * gradient stops run from 0 to 1 and have no midpoint. Colours are compared exactly, so the
 * rounding of halves is part of what is tested. The tests share no state.
 */
#include "common/pickers/CoGradientPolyEngine.h"

#include <QLinearGradient>
#include <QVariant>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace CoGradientPolyEngine;

// Lets addColumn, QFETCH and QVariant carry stop lists. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(QGradientStops)

namespace {

// Returning the base class cuts off the linear part, but the stops live in QGradient and survive.
QGradient gradientOf(const QGradientStops& stops)
{
    QLinearGradient g;
    g.setStops(stops);
    return g;
}

QColor grey(int v, int a = 255)
{
    return QColor(v, v, v, a);
}

// Text for failure messages, with alpha first in the colour: half-transparent red at 0.5 prints as
// (0.5 #80ff0000).
QString describe(const QGradientStops& stops)
{
    QStringList parts;
    for (const QGradientStop& s : stops)
        parts << QStringLiteral("(%1 %2)").arg(s.first).arg(s.second.name(QColor::HexArgb));
    return parts.join(' ');
}

} // namespace

class TestGradientStops : public QObject {
    Q_OBJECT
private slots:
    void fromHandles_data();
    void fromHandles();
    void handlesFromGradientKeepsStops();
    void merge_data();
    void merge();
    void setLum_data();
    void setLum();
    void setLumMatchesFloatFormula();
    void tint();
    void hsb_data();
    void hsb();
    void handlesTravelInVariants();
};

void TestGradientStops::fromHandles_data()
{
    QTest::addColumn<vSliderHandle>("handles");
    QTest::addColumn<QGradientStops>("stops");
    const QColor red(255, 0, 0), blue(0, 0, 255);
    QTest::newRow("midpoint 0 adds no stop") << vSliderHandle{{0.0f, 0, red}, {100.0f, 0, blue}}
                                             << QGradientStops{{0.0, red}, {1.0, blue}};
    // A midpoint of 25 lies at 50 + 25 = 75 % of the segment. The blue channel shows the rounding:
    // (10 + 255) / 2 = 132.5 becomes 133.
    QTest::newRow("midpoint 25 adds the rounded mean at 0.75")
        << vSliderHandle{{0.0f, 0, QColor(255, 0, 10)}, {100.0f, 25, QColor(0, 255, 255)}}
        << QGradientStops{{0.0, QColor(255, 0, 10)}, {0.75, QColor(128, 128, 133)}, {1.0, QColor(0, 255, 255)}};
    // A midpoint describes the segment to the left of its handle, and the first handle has none.
    // The second gives 20 + (50 - 25) % of 40 = 30, hence the stop at 0.3.
    QTest::newRow("the first handle's midpoint is not used")
        << vSliderHandle{{20.0f, -30, red}, {60.0f, -25, blue}}
        << QGradientStops{{0.2, red}, {0.3, QColor(128, 0, 128)}, {0.6, blue}};
    QTest::newRow("alpha is averaged too")
        << vSliderHandle{{0.0f, 0, QColor(255, 255, 255, 255)}, {50.0f, 10, QColor(255, 255, 255, 0)}}
        << QGradientStops{{0.0, QColor(255, 255, 255, 255)}, {0.3, QColor(255, 255, 255, 128)},
                          {0.5, QColor(255, 255, 255, 0)}};
    // 140 % would be position 1.4, and a QGradient accepts positions from 0 to 1.
    QTest::newRow("a stop outside the ramp is dropped") << vSliderHandle{{0.0f, 0, red}, {140.0f, 0, blue}}
                                                        << QGradientStops{{0.0, red}};
}

void TestGradientStops::fromHandles()
{
    QFETCH(vSliderHandle, handles);
    QFETCH(QGradientStops, stops);
    const QGradientStops got = gradientFromHandles(handles).stops();
    QCOMPARE(got.size(), stops.size());
    for (int i = 0; i < got.size(); ++i) {
        // Locations are floats divided by 100, so positions get a small tolerance. The size check
        // above returns on a mismatch, which keeps at(i) within both lists.
        QVERIFY2(qAbs(got.at(i).first - stops.at(i).first) < 1e-6, qPrintable(describe(got)));
        QCOMPARE(got.at(i).second, stops.at(i).second);
    }
}

// The way back multiplies positions by 100 and keeps the alpha. Midpoints come out as 0, since a
// gradient stop has nowhere to store one.
void TestGradientStops::handlesFromGradientKeepsStops()
{
    const vSliderHandle h = handlesFromGradient(gradientOf({{0.0, Qt::red}, {0.25, grey(9, 40)}, {1.0, Qt::blue}}));
    QCOMPARE(h.size(), 3);
    QCOMPARE(h.at(1).location, 25.0f);
    QCOMPARE(h.at(1).midpoint, 0);
    QCOMPARE(h.at(1).color, grey(9, 40));
    QCOMPARE(h.at(2).location, 100.0f);
}

void TestGradientStops::merge_data()
{
    QTest::addColumn<QGradientStops>("colors");
    QTest::addColumn<QGradientStops>("opacities");
    QTest::addColumn<QGradientStops>("merged");
    QTest::newRow("black to white with opacity 100 % to 0 %")
        << QGradientStops{{0.0, Qt::black}, {1.0, Qt::white}}
        << QGradientStops{{0.0, grey(255, 255)}, {1.0, grey(255, 0)}}
        << QGradientStops{{0.0, QColor(0, 0, 0, 255)}, {1.0, QColor(255, 255, 255, 0)}};
    // A single opacity stop applies its alpha along the whole ramp and still adds its position.
    // The colour there is interpolated: half of 51 is 25.5, rounded to 26.
    QTest::newRow("one opacity stop between two colours")
        << QGradientStops{{0.0, QColor(0, 0, 0)}, {1.0, QColor(200, 100, 51)}}
        << QGradientStops{{0.5, grey(255, 128)}}
        << QGradientStops{{0.0, QColor(0, 0, 0, 128)}, {0.5, QColor(100, 50, 26, 128)},
                          {1.0, QColor(200, 100, 51, 128)}};
    QTest::newRow("colour stops between opacity stops take interpolated alphas")
        << QGradientStops{{0.0, Qt::red}, {0.25, Qt::green}, {1.0, Qt::blue}}
        << QGradientStops{{0.0, grey(255, 0)}, {1.0, grey(255, 200)}}
        << QGradientStops{{0.0, QColor(255, 0, 0, 0)}, {0.25, QColor(0, 255, 0, 50)}, {1.0, QColor(0, 0, 255, 200)}};
    // The result has the positions of both ramps. Outside the colour stops the end colour is held,
    // while alpha is still interpolated: at 0.2 it is 10 + 0.2 x 200 = 50.
    QTest::newRow("opacity stops outside the colour stops extend the end colours")
        << QGradientStops{{0.2, Qt::red}, {0.8, Qt::blue}}
        << QGradientStops{{0.0, grey(255, 10)}, {1.0, grey(255, 210)}}
        << QGradientStops{{0.0, QColor(255, 0, 0, 10)}, {0.2, QColor(255, 0, 0, 50)}, {0.8, QColor(0, 0, 255, 170)},
                          {1.0, QColor(0, 0, 255, 210)}};
    // With one colour stop the opacity positions are not added, and alpha is taken over only from
    // an opacity stop at the very same position, as the next row shows.
    QTest::newRow("a single colour stop keeps its own alpha")
        << QGradientStops{{0.3, QColor(1, 2, 3, 77)}} << QGradientStops{{0.0, grey(255, 0)}, {1.0, grey(255, 255)}}
        << QGradientStops{{0.3, QColor(1, 2, 3, 77)}};
    QTest::newRow("a single colour stop under an opacity stop takes its alpha")
        << QGradientStops{{0.3, QColor(1, 2, 3, 77)}} << QGradientStops{{0.3, grey(255, 9)}}
        << QGradientStops{{0.3, QColor(1, 2, 3, 9)}};
}

void TestGradientStops::merge()
{
    QFETCH(QGradientStops, colors);
    QFETCH(QGradientStops, opacities);
    QFETCH(QGradientStops, merged);
    const QGradientStops got = mergeGradients(gradientOf(colors), gradientOf(opacities)).stops();
    QVERIFY2(got == merged, qPrintable(describe(got)));
}

void TestGradientStops::setLum_data()
{
    QTest::addColumn<QColor>("in");
    QTest::addColumn<int>("luminance");
    QTest::addColumn<QColor>("out");
    // Red has luminance 0.3 x 255 = 76.5, so each channel is raised by 51.5 to 306.5, 51.5, 51.5.
    // As 306.5 is too high, the channels are pulled towards 128 by 127 / 178.5, which gives 255,
    // 73.6, 73.6.
    QTest::newRow("red to 128") << QColor(255, 0, 0) << 128 << QColor(255, 74, 74);
    QTest::newRow("red to 0 is black") << QColor(255, 0, 0) << 0 << QColor(0, 0, 0);
    QTest::newRow("red to 255 is white") << QColor(255, 0, 0) << 255 << QColor(255, 255, 255);
    QTest::newRow("grey moves as grey") << QColor(100, 100, 100) << 30 << QColor(30, 30, 30);
    QTest::newRow("blue to 128 clips above") << QColor(0, 0, 255) << 128 << QColor(112, 112, 255);
}

void TestGradientStops::setLum()
{
    QFETCH(QColor, in);
    QFETCH(int, luminance);
    QFETCH(QColor, out);
    int r = in.red(), g = in.green(), b = in.blue();
    // setLum changes the three channels in place, so they are passed as local copies.
    CoGradientPolyEngine::setLum(r, g, b, luminance);
    QCOMPARE(QColor(r, g, b), out);
    // The result has the luminance asked for, to the nearest level.
    QVERIFY(qAbs(qRound(0.3 * r + 0.59 * g + 0.11 * b) - luminance) <= 1);
}

// The float formula step by step (channels over 255, the shift, the two clips, rounding to the
// nearest level held to 0..255) on a grid of colours, every level and two outside the range.
void TestGradientStops::setLumMatchesFloatFormula()
{
    const auto expected = [](int red, int green, int blue, int luminance) {
        float c[3] = {red / 255.0f, green / 255.0f, blue / 255.0f};
        // The weights add up to 1, so adding d to each channel moves the luminance by exactly d,
        // apart from float rounding.
        const float d = luminance / 255.0f - (0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2]);
        for (float& v : c)
            v += d;
        // Luminance, minimum and maximum are taken once, after the shift and before either clip.
        // The second clip therefore works on channels the first may have changed, but with the old
        // limits.
        const float l = 0.3f * c[0] + 0.59f * c[1] + 0.11f * c[2];
        const float n = std::min({c[0], c[1], c[2]});
        const float x = std::max({c[0], c[1], c[2]});
        // The second condition avoids dividing by zero. A grey shifted below 0 has l equal to n,
        // skips the clip and is brought to 0 by the final limit.
        if (n < 0.0f && l - n > 0.0f)
            for (float& v : c)
                v = l + (v - l) * l / (l - n);
        if (x > 1.0f && x - l > 0.0f)
            for (float& v : c)
                v = l + (v - l) * (1.0f - l) / (x - l);
        int out[3];
        for (int i = 0; i < 3; ++i) {
            const float r = std::floor(c[i] * 255.0f + 0.5f);
            out[i] = r <= 0.0f ? 0 : (r >= 255.0f ? 255 : int(r));
        }
        return QColor(out[0], out[1], out[2]);
    };
    QVector<int> levels{-20, 300};
    for (int i = 0; i < 256; ++i)
        levels << i;
    // The steps are chosen so that each channel ends on 255: 15 x 17, 3 + 21 x 12 and 7 + 31 x 8.
    for (int red = 0; red < 256; red += 15)
        for (int green = 3; green < 256; green += 21)
            for (int blue = 7; blue < 256; blue += 31)
                for (int luminance : levels) {
                    // Fresh copies for each level, because setLum overwrites them.
                    int r = red, g = green, b = blue;
                    CoGradientPolyEngine::setLum(r, g, b, luminance);
                    if (QColor(r, g, b) != expected(red, green, blue, luminance))
                        QFAIL(qPrintable(QStringLiteral("%1 %2 %3 to %4").arg(red).arg(green).arg(blue).arg(luminance)));
                }
}

// Tinting gives the tint colour the luminance of each stop, so black and white stay as they are
// and grey 128 becomes the 255, 74, 74 of the setLum rows. The ramp's own alpha of 30 is replaced
// by 255. In handles the colour changes, but location and midpoint stay.
void TestGradientStops::tint()
{
    const QGradient ramp = gradientOf({{0.0, Qt::black}, {0.5, grey(128, 30)}, {1.0, Qt::white}});
    const QGradientStops t = tintGradient(ramp, QColor(255, 0, 0)).stops();
    QCOMPARE(t.size(), 3);
    QCOMPARE(t.at(0).second, QColor(0, 0, 0, 255));
    QCOMPARE(t.at(1).second, QColor(255, 74, 74, 255));
    QCOMPARE(t.at(2).second, QColor(255, 255, 255, 255));
    vSliderHandle h{{10.0f, 5, grey(128)}};
    tintHandles(h, QColor(255, 0, 0));
    QCOMPARE(h.at(0).color, QColor(255, 74, 74));
    QCOMPARE(h.at(0).location, 10.0f);
    QCOMPARE(h.at(0).midpoint, 5);
    const QGradientStops m =
        tintAndMerge(ramp, gradientOf({{0.0, grey(255, 255)}, {1.0, grey(255, 0)}}), QColor(255, 0, 0)).stops();
    // Alpha comes from the opacity ramp: halfway between 255 and 0 is 127.5, rounded to 128.
    QCOMPARE(m.at(1).second, QColor(255, 74, 74, 128));
}

// Hue is in degrees and wraps at 360, while saturation and brightness run from 0 to 255. Hue 30 is
// halfway from red to yellow, so green is 127.5, rounded to 128. A negative hue does not wrap but
// gives grey at the brightness.
void TestGradientStops::hsb_data()
{
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("brightness");
    QTest::addColumn<QColor>("rgb");
    QTest::newRow("no saturation is grey") << 200 << 0 << 90 << QColor(90, 90, 90);
    QTest::newRow("negative hue is grey") << -1 << 255 << 90 << QColor(90, 90, 90);
    QTest::newRow("red") << 0 << 255 << 255 << QColor(255, 0, 0);
    QTest::newRow("green") << 120 << 255 << 255 << QColor(0, 255, 0);
    QTest::newRow("hue 390 is hue 30") << 390 << 255 << 255 << QColor(255, 128, 0);
    QTest::newRow("magenta half bright") << 300 << 255 << 128 << QColor(128, 0, 128);
}

void TestGradientStops::hsb()
{
    QFETCH(int, hue);
    QFETCH(int, saturation);
    QFETCH(int, brightness);
    QFETCH(QColor, rgb);
    QCOMPARE(hsbToRgb(hue, saturation, brightness), rgb);
}

void TestGradientStops::handlesTravelInVariants()
{
    // Has to run before the lookups by name below, which find a type only under a registered name.
    // The names include the namespace.
    registerMetaTypes();
    QCOMPARE(QMetaType::type("CoGradientPolyEngine::vSliderHandle"), qMetaTypeId<vSliderHandle>());
    QCOMPARE(QMetaType::type("QList<CoGradientPolyEngine::GradientItem>"), qMetaTypeId<QList<GradientItem>>());
    const vSliderHandle h{{12.5f, -3, QColor(1, 2, 3)}};
    const vSliderHandle back = QVariant::fromValue(h).value<vSliderHandle>();
    QCOMPARE(back.size(), 1);
    QCOMPARE(back.at(0).location, 12.5f);
    QCOMPARE(back.at(0).midpoint, -3);
}

// Colours, gradients and variants need no window system, so a core application is enough.
QTEST_GUILESS_MAIN(TestGradientStops)
#include "tst_gradientstops.moc"
