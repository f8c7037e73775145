/*
 * Checks the pixel arithmetic of the HueSaturation and HSV2Rgb kernels with exact values, without
 * a page or widgets. Most parameter sets start from pageParameters() and change single keys
 * through with(); a short row of pixels or a generated picture then goes through the kernel.
 * Results are compared with literal pixels, with a second run whose parameters must mean the same,
 * or with ColorUtil's conversions done pixel by pixel. Pixels are premultiplied throughout, so an
 * output channel may not exceed its alpha even where the input does.
 */
#include "KernelTestSupport.h"

#include "editor/filter/ColorUtil.h"
#include "editor/kernels/HueSaturationKernels.h"

#include <QtTest>

#include <climits>

namespace {

// Packs the bytes as given and does not premultiply, so a test can build pixels whose channels
// exceed their alpha on purpose.
quint32 argb(int a, int r, int g, int b)
{
    return (quint32(a) << 24) | (quint32(r) << 16) | (quint32(g) << 8) | quint32(b);
}

// The page's parameters: seven entries with their default ranges, amount 100.
QVariantMap pageParameters()
{
    // Neighbouring ranges share their slopes: the reds fall from 15 to 45 while the next range
    // rises over the same hues. At hue 30 both weigh 0.5, so the weights add up to 1 around the
    // circle.
    static const int ranges[6][4] = {{315, 345, 15, 45},   {15, 45, 75, 105},    {75, 105, 135, 165},
                                     {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345}};
    QVariantMap p{{"channel", 7}, {"opacity", 100}};
    for (int e = 0; e < 7; ++e) {
        p.insert(QStringLiteral("hue%1").arg(e), 0);
        p.insert(QStringLiteral("saturation%1").arg(e), 0);
        p.insert(QStringLiteral("lightness%1").arg(e), 0);
        // Entry 0 is the master and has no range, so entry e takes row e - 1 of the table.
        if (e > 0)
            for (int i = 0; i < 4; ++i)
                p.insert(QStringLiteral("hr%1_%2").arg(i).arg(e), ranges[e - 1][i]);
    }
    return p;
}

// Works on its own copy of the map, so the caller's base set stays unchanged and can serve many
// rows. A key that is already present is replaced.
QVariantMap with(QVariantMap p, const QVariantMap& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        p.insert(it.key(), it.value());
    return p;
}

// Reads the first row only, which is enough for one-line pictures and for a quick difference check
// on larger ones.
QVector<quint32> pixelsOf(const QImage& img)
{
    QVector<quint32> v;
    for (int x = 0; x < img.width(); ++x)
        v << px(img, x, 0);
    return v;
}

} // namespace

class TestHueSaturationKernels : public QObject {
    Q_OBJECT

private slots:
    void rangeWeight_data();
    void rangeWeight();
    void pixels_data();
    void pixels();
    void saturationGains();
    void hsvDecoding_data();
    void hsvDecoding();
    void limits_data();
    void limits();
    void extremeValuesStayValid();
    void hueTurnIsThePlainConversion_data();
    void hueTurnIsThePlainConversion();
    void sameResultForAnyBandCount_data();
    void sameResultForAnyBandCount();
};

void TestHueSaturationKernels::rangeWeight_data()
{
    QTest::addColumn<int>("hue");
    QTest::addColumn<QVector<int>>("range");
    QTest::addColumn<float>("expected");
    // The four ends are start of the rise, start and end of the full part, and end of the fall.
    // The reds wrap: they rise from 315 to 345, stay full through 0 up to 15 and fall until 45.
    const QVector<int> reds{315, 345, 15, 45};
    const QVector<int> greens{75, 105, 135, 165};
    QTest::newRow("reds: 0 inside the full part") << 0 << reds << 1.0f;
    QTest::newRow("reds: 345 shared end weighs 1") << 345 << reds << 1.0f;
    QTest::newRow("reds: 15 shared end weighs 1") << 15 << reds << 1.0f;
    // On the rise the weight is the distance from the outer end over the width: (330 - 315) / 30 =
    // 0.5.
    QTest::newRow("reds: 330 half way up") << 330 << reds << 0.5f;
    QTest::newRow("reds: 30 half way down") << 30 << reds << 0.5f;
    QTest::newRow("reds: 45 outer end") << 45 << reds << 0.0f;
    QTest::newRow("reds: 180 outside") << 180 << reds << 0.0f;
    // Grey has no hue and is reported as -1. Read as 359 it falls into the reds' full part, so a
    // reds setting does reach grey pixels.
    QTest::newRow("reds: grey -1 reads as 359") << -1 << reds << 1.0f;
    QTest::newRow("greens: 90 half way") << 90 << greens << 0.5f;
    // On the fall the weight is 1 - (160 - 135) / 30, about 0.167.
    QTest::newRow("greens: 160 a sixth") << 160 << greens << 1.0f - 25.0f / 30.0f;
    QTest::newRow("greens: 200 outside") << 200 << greens << 0.0f;
    // With equal ends the slope has no width to divide by, so the shared end must take the full
    // weight.
    QTest::newRow("zero-width rise at its end") << 10 << QVector<int>{10, 10, 20, 30} << 1.0f;
    QTest::newRow("zero-width fall at its end") << 20 << QVector<int>{0, 10, 20, 20} << 1.0f;
    QTest::newRow("all ends equal") << 0 << QVector<int>{0, 0, 0, 0} << 1.0f;
}

void TestHueSaturationKernels::rangeWeight()
{
    QFETCH(int, hue);
    QFETCH(QVector<int>, range);
    QFETCH(float, expected);
    // QCOMPARE on floats allows a relative error, which is nothing at 0: hues outside a range must
    // weigh exactly 0.
    QCOMPARE(hueRangeWeight(hue, range[0], range[1], range[2], range[3]), expected);
}

void TestHueSaturationKernels::pixels_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QVector<quint32>>("input");
    QTest::addColumn<QVector<quint32>>("expected");
    const QVariantMap page = pageParameters();
    const quint32 red = argb(255, 255, 0, 0);
    // Green at hue 120 and blue at 240 both miss the reds. Only the limit acts: green 255 becomes
    // 128 under alpha 128, and opacity 40 does not mix the old 255 back in.
    QTest::newRow("outside every active range: source limited to alpha")
        << with(page, {{"hue1", 90}, {"opacity", 40}}) << QVector<quint32>{0x8000ff00u, argb(255, 0, 0, 200)}
        << QVector<quint32>{0x80008000u, argb(255, 0, 0, 200)};
    // (100, 0, 1): HSL hue 0, HSV hue 359, saturation 255; back from HSV it is (100, 0, 2).
    QTest::newRow("weight 0 inside an active range still takes the HSV round trip")
        << with(page, {{"hue2", 40}, {"hr0_2", 0}, {"hr1_2", 30}, {"hr2_2", 40}, {"hr3_2", 50}})
        << QVector<quint32>{argb(255, 100, 0, 1)} << QVector<quint32>{argb(255, 100, 0, 2)};
    // Starting the range at 1 instead of 0 leaves HSL hue 0 outside, so the pixel skips the HSV
    // conversion in which blue 1 turns into 100 / 60, rounded to 2.
    QTest::newRow("the same pixel outside the range is left as it is")
        << with(page, {{"hue2", 40}, {"hr0_2", 1}, {"hr1_2", 30}, {"hr2_2", 40}, {"hr3_2", 50}})
        << QVector<quint32>{argb(255, 100, 0, 1)} << QVector<quint32>{argb(255, 100, 0, 1)};
    // Without a channel count no entry is read, so hue0 has no effect. What remains is the limit:
    // under alpha 0x40 red drops from 0xff to 0x40, while green 0x20 already fits.
    QTest::newRow("no channel: every colour limited to alpha")
        << QVariantMap{{"hue0", 90}, {"opacity", 100}} << QVector<quint32>{0x40ff2000u, red}
        << QVector<quint32>{0x40402000u, red};
    // An invalid QVariant converts to 0, so nothing of the half turn may show.
    QTest::newRow("no opacity: the source limited to alpha")
        << with(page, {{"hue0", 180}, {"opacity", QVariant()}}) << QVector<quint32>{0x40ff2000u, red}
        << QVector<quint32>{0x40402000u, red};
    QTest::newRow("hue +180 turns red to cyan") << with(page, {{"hue0", 180}}) << QVector<quint32>{red}
                                                << QVector<quint32>{argb(255, 0, 255, 255)};
    QTest::newRow("reds range +120 turns red to green, leaves blue")
        << with(page, {{"hue1", 120}}) << QVector<quint32>{red, argb(255, 0, 0, 255)}
        << QVector<quint32>{argb(255, 0, 255, 0), argb(255, 0, 0, 255)};
    // Red gets both shifts, 0 - 400, and one added turn leaves -40, still not a hue, so only the
    // value 255 survives as grey. Blue gets the master's shift alone: 240 - 200 = 40, whose green
    // is 200 x 40 / 60 = 133.
    QTest::newRow("shifts below -360 give grey at the value")
        << with(page, {{"hue0", -200}, {"hue1", -200}}) << QVector<quint32>{red, argb(255, 0, 0, 200)}
        << QVector<quint32>{grey(255), argb(255, 200, 133, 0)};
    // HSL lightness is the mean of the largest and smallest channel: 255 / 2 rounds to 128, and
    // (200 + 50) / 2 is 125.
    QTest::newRow("master saturation -100 gives grey at the HSL lightness")
        << with(page, {{"saturation0", -100}}) << QVector<quint32>{red, argb(255, 200, 100, 50)}
        << QVector<quint32>{grey(128), grey(125)};
    QTest::newRow("master lightness +100 makes white")
        << with(page, {{"lightness0", 100}}) << QVector<quint32>{red, grey(0), argb(255, 20, 100, 50)}
        << QVector<quint32>{grey(255), grey(255), grey(255)};
    // The translucent pixel becomes black too but keeps its alpha of 128.
    QTest::newRow("master lightness -100 makes black")
        << with(page, {{"lightness0", -100}}) << QVector<quint32>{red, grey(255), argb(128, 20, 100, 50)}
        << QVector<quint32>{grey(0), grey(0), grey(0, 128)};
    // Grey weighs 1 in the reds, yet none of the three settings may change it. A range's lightness
    // differs here from the master's, which turns even black into white.
    QTest::newRow("grey in the wrapping reds range stays grey under its hue and saturation")
        << with(page, {{"hue1", 90}, {"saturation1", 80}, {"lightness1", 50}}) << QVector<quint32>{grey(100), grey(230)}
        << QVector<quint32>{grey(100), grey(230)};
    // The full change is cyan. Half of it, cut to an integer, is 127: red goes from 255 to 128,
    // green and blue from 0 to 127.
    QTest::newRow("opacity 50 mixes half of the change in integers")
        << with(page, {{"hue0", 180}, {"opacity", 50}}) << QVector<quint32>{red}
        << QVector<quint32>{argb(255, 128, 127, 127)};
    // Reds lightness -100 at weight 1: every channel falls to the smallest, value 0.
    QTest::newRow("reds lightness -100 pulls the channels to the smallest")
        << with(page, {{"lightness1", -100}}) << QVector<quint32>{argb(255, 200, 20, 20)}
        << QVector<quint32>{argb(255, 20, 20, 20)};
    // Light class (entry 7) applies to pixels with every channel >= 128 only.
    QTest::newRow("light class")
        << QVariantMap{{"channel", 8}, {"opacity", 100}, {"lightness7", -100}, {"hr0_7", 0}, {"hr1_7", 0}, {"hr2_7", 359}, {"hr3_7", 359}}
        << QVector<quint32>{argb(255, 250, 128, 128), argb(255, 250, 127, 128)}
        << QVector<quint32>{grey(128), argb(255, 250, 127, 128)};
    // Dark class (entry 9) applies to pixels with every channel <= 127 only.
    QTest::newRow("dark class")
        << QVariantMap{{"channel", 10}, {"opacity", 100}, {"hue9", 120}, {"hr0_9", 0}, {"hr1_9", 0}, {"hr2_9", 359}, {"hr3_9", 359}}
        << QVector<quint32>{argb(255, 127, 0, 0), argb(255, 128, 0, 0)}
        << QVector<quint32>{argb(255, 0, 127, 0), argb(255, 128, 0, 0)};
}

void TestHueSaturationKernels::pixels()
{
    QFETCH(QVariantMap, params);
    QFETCH(QVector<quint32>, input);
    QFETCH(QVector<quint32>, expected);
    const QImage out = runKernel(3, "HueSaturation", row(input), params);
    // Comparing hexadecimal text makes a failure show the channels instead of one large decimal
    // number.
    for (int x = 0; x < expected.size(); ++x)
        QCOMPARE(QString::number(px(out, x, 0), 16), QString::number(expected[x], 16));
}

void TestHueSaturationKernels::saturationGains()
{
    // +100 multiplies the HSL saturation by 128: any colour reaches full saturation at its lightness.
    const QImage source = row({argb(255, 150, 100, 100), argb(255, 60, 70, 90)});
    // For (60, 70, 90) the lightness is 75, so full saturation spreads the channels to about 0 and
    // 150 while hue and lightness should stay.
    const QImage out = runKernel(1, "HueSaturation", source, with(pageParameters(), {{"saturation0", 100}}));
    for (int x = 0; x < source.width(); ++x) {
        const QColor in = QColor::fromRgb(px(source, x, 0));
        const QColor o = QColor::fromRgb(px(out, x, 0));
        int h0, s0, l0, h1, s1, l1;
        ColorUtil::rgbToHsl(in.red(), in.green(), in.blue(), &h0, &s0, &l0);
        ColorUtil::rgbToHsl(o.red(), o.green(), o.blue(), &h1, &s1, &l1);
        // Results are stored as 8-bit channels and converted back to HSL, so each component needs
        // a small tolerance instead of an exact match.
        QVERIFY2(s1 >= 250, qPrintable(QString::number(o.rgb(), 16)));
        QVERIFY(qAbs(l1 - l0) <= 1);
        QVERIFY(qAbs(h1 - h0) <= 3);
    }
    // +50 takes gain[50] = 1.9919: the HSL saturation grows by that factor (up to rounding).
    const QImage half = runKernel(1, "HueSaturation", source, with(pageParameters(), {{"saturation0", 50}}));
    const QColor o = QColor::fromRgb(px(half, 1, 0));
    int h, s, l;
    ColorUtil::rgbToHsl(o.red(), o.green(), o.blue(), &h, &s, &l);
    int h0, s0, l0;
    // The starting saturation is (90 - 60) / (90 + 60) = 0.2, or 51 of 255. Times 1.9919 that
    // gives about 101.
    ColorUtil::rgbToHsl(60, 70, 90, &h0, &s0, &l0);
    QVERIFY2(qAbs(s - int(s0 * 1.9919)) <= 3, qPrintable(QStringLiteral("%1 from %2").arg(s).arg(s0)));
}

void TestHueSaturationKernels::hsvDecoding_data()
{
    QTest::addColumn<quint32>("input");
    QTest::addColumn<quint32>("expected");
    // The input packs HSV into the colour bytes: hue in red, saturation in green, value in blue.
    // The hue byte covers 361 steps starting at -1, so byte 0 means no hue and gives grey whatever
    // the saturation says.
    QTest::newRow("hue byte 0 is grey at the value") << argb(255, 0, 200, 77) << grey(77);
    QTest::newRow("grey limited to alpha") << argb(50, 0, 200, 77) << grey(50, 50);
    QTest::newRow("hue byte 255 is hue 360, pure red") << argb(255, 255, 255, 255) << argb(255, 255, 0, 0);
    // 1 / 255 x 361 - 1 is about 0.4, which is cut to hue 0.
    QTest::newRow("hue byte 1 is hue 0") << argb(255, 1, 255, 200) << argb(255, 200, 0, 0);
    // 86 / 255 x 361 = 121.7: hue 120.
    QTest::newRow("hue byte 86 is green") << argb(255, 86, 255, 255) << argb(255, 0, 255, 0);
    QTest::newRow("saturation 0 is grey") << argb(255, 86, 0, 99) << grey(99);
    // The colour is computed first and limited afterwards: green comes out at 255 and is then cut
    // to the alpha of 100.
    QTest::newRow("colours limited to alpha") << argb(100, 86, 255, 255) << argb(100, 0, 100, 0);
}

void TestHueSaturationKernels::hsvDecoding()
{
    QFETCH(quint32, input);
    QFETCH(quint32, expected);
    const QImage out = runKernel(3, "HSV2Rgb", row({input, input}), {});
    QCOMPARE(QString::number(px(out, 1, 0), 16), QString::number(expected, 16));
}

void TestHueSaturationKernels::limits_data()
{
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QVariantMap>("same");
    const QVariantMap page = pageParameters();
    // An eleventh entry has no slot: it changes nothing.
    QTest::newRow("channel 11 ignores entry 10")
        << QVariantMap{{"channel", 11}, {"opacity", 100}, {"lightness10", -100}, {"hue10", 77}, {"saturation10", 100}}
        << QVariantMap{{"channel", 10}, {"opacity", 100}};
    // Ten entries, 0 to 9, is the upper limit. The changes to entries 10 and 12 must vanish, while
    // saturation0 shows that the valid ones are still applied.
    QTest::newRow("a huge channel count reads ten entries")
        << with(page, {{"channel", INT_MAX}, {"lightness10", 60}, {"hue12", 40}, {"saturation0", 30}})
        << with(page, {{"channel", 10}, {"saturation0", 30}});
    // A negative count must act like 0, so hue0 is ignored here as well.
    QTest::newRow("a negative channel count reads no entry")
        << QVariantMap{{"channel", -3}, {"opacity", 100}, {"hue0", 90}} << QVariantMap{{"channel", 0}, {"opacity", 100}};
    QTest::newRow("master saturation 150 counts as 100")
        << with(page, {{"saturation0", 150}}) << with(page, {{"saturation0", 100}});
    QTest::newRow("range saturation INT_MAX counts as 100")
        << with(page, {{"saturation3", INT_MAX}}) << with(page, {{"saturation3", 100}});
}

void TestHueSaturationKernels::limits()
{
    QFETCH(QVariantMap, params);
    QFETCH(QVariantMap, same);
    const QImage source = generatedPicture(31, 19, 6);
    // Comparing two runs tests the limit itself, without fixing the pixels that either set
    // produces.
    QCOMPARE(runKernel(3, "HueSaturation", source, params), runKernel(3, "HueSaturation", source, same));
}

void TestHueSaturationKernels::extremeValuesStayValid()
{
    const QImage source = generatedPicture(23, 17, 12);
    // The extremes of int would overflow in a plain addition or negation. Entry 5 combines an
    // ordinary hue shift with extreme range ends, so the weight calculation meets them too.
    const QVariantMap params = with(pageParameters(), {{"hue0", INT_MAX}, {"lightness0", INT_MIN}, {"hue2", INT_MIN},
                                                       {"saturation2", INT_MIN}, {"lightness3", INT_MAX},
                                                       {"lightness4", INT_MIN}, {"opacity", INT_MAX},
                                                       {"hr0_5", INT_MIN}, {"hr3_5", INT_MAX}, {"hue5", 30}});
    const QImage out = runKernel(3, "HueSaturation", source, params);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const quint32 p = px(out, x, y), a = p >> 24;
            // With no particular colour to expect, two rules remain: alpha passes through
            // unchanged, and every channel stays within it.
            QCOMPARE(a, px(source, x, y) >> 24);
            QVERIFY(((p >> 16) & 0xff) <= a && ((p >> 8) & 0xff) <= a && (p & 0xff) <= a);
        }
}

void TestHueSaturationKernels::hueTurnIsThePlainConversion_data()
{
    QTest::addColumn<int>("turn");
    // Covers both full turns, small steps in each direction and values that push many hues past
    // either end of the circle.
    for (int turn : {-360, -200, -45, -1, 1, 45, 179, 300, 360})
        QTest::newRow(qPrintable(QString::number(turn))) << turn;
}

// The master hue turned alone, every pixel against HSV out and back through ColorUtil, on an odd
// width: greys, primaries, ties, translucent pixels and channels above their alpha.
void TestHueSaturationKernels::hueTurnIsThePlainConversion()
{
    QFETCH(int, turn);
    QImage source = generatedPicture(67, 5, 11);
    const quint32 edges[] = {argb(255, 0, 0, 0),     argb(255, 255, 255, 255), argb(255, 255, 0, 0),
                             argb(255, 0, 255, 0),   argb(255, 0, 0, 255),     argb(255, 255, 255, 0),
                             argb(255, 0, 255, 255), argb(255, 255, 0, 255),   argb(255, 1, 0, 0),
                             argb(255, 128, 128, 127), argb(255, 254, 255, 255), argb(90, 200, 40, 10),
                             argb(0, 0, 0, 0),       argb(30, 250, 120, 60)};
    // The fourteen entries go to every fourth column, 0 to 52, and cycle through the five rows,
    // overwriting generated pixels.
    for (int i = 0; i < int(sizeof(edges) / sizeof(edges[0])); ++i)
        source.setPixel(i * 4 % source.width(), i % source.height(), edges[i]);
    const QImage out = runKernelOnAnyBands("HueSaturation", source, with(pageParameters(), {{"hue0", turn}}));
    QCOMPARE(out.size(), source.size());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const quint32 p = px(source, x, y);
            const int a = int(p >> 24);
            int h, s, v;
            ColorUtil::rgbToHsv((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff, &h, &s, &v);
            // Grey arrives with hue -1 and counts as 0 here; its saturation is 0, so the turn
            // cannot colour it.
            int hue = std::max(h, 0) + turn;
            if (hue < 0)
                hue += 360;
            // Exactly 360 is left alone, so red turned by 360 is converted at hue 360. One
            // correction is enough: the largest sum, 359 + 360 = 719, comes back to 359.
            if (hue > 360)
                hue -= 360;
            int r, g, b;
            ColorUtil::hsvToRgb(hue, s, v, &r, &g, &b);
            // The limit to alpha comes after the conversion. Applied before it, a pixel such as
            // (200, 40, 10) with alpha 90 would start from another hue.
            QCOMPARE(px(out, x, y), argb(a, std::min(r, a), std::min(g, a), std::min(b, a)));
        }
}

void TestHueSaturationKernels::sameResultForAnyBandCount_data()
{
    QTest::addColumn<QString>("kernel");
    QTest::addColumn<QVariantMap>("params");
    const QVariantMap page = pageParameters();
    QTest::newRow("HueSaturation master") << "HueSaturation"
                                          << with(page, {{"hue0", 35}, {"saturation0", 40}, {"lightness0", -20}});
    // Five different ranges and a partial opacity in one run bring the weights, the range
    // adjustments and the final mix together.
    QTest::newRow("HueSaturation ranges and opacity")
        << "HueSaturation"
        << with(page, {{"hue1", -50}, {"saturation2", -60}, {"lightness3", 30}, {"lightness5", -40}, {"saturation6", 70},
                       {"opacity", 65}});
    // Entries 7 to 9 depend on how light or dark a pixel is as well as on its hue. Leaving entries
    // 0 to 6 unset keeps the result to these classes.
    QTest::newRow("HueSaturation classes")
        << "HueSaturation"
        << QVariantMap{{"channel", 10}, {"opacity", 100}, {"saturation7", 20}, {"lightness8", -30}, {"hue9", 60},
                       {"hr0_8", 10}, {"hr1_8", 60}, {"hr2_8", 200}, {"hr3_8", 300}};
    QTest::newRow("HSV2Rgb") << "HSV2Rgb" << QVariantMap{};
}

void TestHueSaturationKernels::sameResultForAnyBandCount()
{
    QFETCH(QString, kernel);
    QFETCH(QVariantMap, params);
    const QImage src = generatedPicture(61, 47, 5);
    // A second, different picture is passed along so that a result nobody wrote can be told apart
    // from a computed one.
    const QImage dst = generatedPicture(61, 47, 13);
    const QImage one = runKernelOnAnyBands(kernel, src, params, KernelWorker::Rows, dst);
    QVERIFY(!one.isNull());
    // A kernel that did nothing would give the same picture for any number of bands. The result
    // must therefore differ from this second picture and, in its first row, from the source.
    QVERIFY(one != dst);
    QVERIFY(pixelsOf(one) != pixelsOf(src));
}

// Only images and colour values are used here, so the core application object is enough and no
// display is needed.
QTEST_GUILESS_MAIN(TestHueSaturationKernels)
#include "tst_huesaturationkernels.moc"
